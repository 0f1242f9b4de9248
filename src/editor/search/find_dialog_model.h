#pragma once

#include <cstdint>
#include <string>

#include "editor/search/text_search.h"
#include "platform/geometry.h"
#include "platform/search_dialogs.h"

class CTextView;
class Profile;

// A view's last search: what F3 repeats. Forgotten when the view's text is replaced.
struct LastSearch {
    bool valid = false;
    std::uint32_t flags = 0;
    std::string text;
    // F3 has something to look for: an empty text would "find" itself at the caret forever.
    bool Repeatable() const { return valid && !text.empty(); }
};

// The lines of a view, as the search walks them.
class ViewSearchLines : public SearchLines {
public:
    explicit ViewSearchLines(const CTextView& view) : view(view) {}
    int LineCount() const override;
    std::string_view Line(int line) const override;
    int LinesInRow(int first, int last, std::string_view& bytes) const override;

private:
    const CTextView& view;
};

// The search fields' text in the view's encoding, and back; false when a character has no
// bytes there (it cannot match).
bool EncodeSearchText(const CTextView& view, std::u16string_view text, std::string& bytes);
std::u16string DecodeSearchText(const CTextView& view, std::string_view bytes);

// Selects from `start` to `end`: the caret and anchor stand at the end, which is
// scrolled into view.
void SelectAndShow(CTextView& view, CPoint start, CPoint end);

// Selects a found match of `length` bytes on one line, as SelectAndShow does.
void SelectFoundText(CTextView& view, CPoint pt, int length);

// "Text Not Found" with `text` (UTF-8) on its own line, put in by substitution: a "%" in
// the user's text is never read as a format. The message is UTF-8.
std::string TextNotFoundMessage(std::string_view text);

// Looks for the last search (or `what`) from the caret, upward from the selection's start,
// with one wrap. Returns whether it was found (and selected).
bool FindFromCaret(CTextView& view, const std::string& what, std::uint32_t flags);

// One run of the Find dialog over a view: the fields come from the view's last search or
// the stored settings, and from a selection on one line; whatever way the dialog closes,
// its fields become the last search and are stored.
class CFindDialogModel : public FindDialogDriver {
public:
    // `profile` may be null (nothing is read or stored).
    CFindDialogModel(CTextView& view, LastSearch& last, Profile* profile);

    FindFields& Fields() override { return fields; }
    Result FindNext() override;
    bool EncodeText(std::u16string_view text, std::string& bytes) const override;
    std::u16string DecodeText(std::string_view bytes) const override;

    // The dialog has closed: the fields become the last search and the stored settings.
    void Finish();

    static std::uint32_t FlagsOf(const FindFields& fields);

private:
    CTextView& view;
    LastSearch& last;
    Profile* profile;
    FindFields fields;
    // Where the next search starts; the top after a search that found nothing.
    CPoint startPos;
    bool fromTop = false;
};
