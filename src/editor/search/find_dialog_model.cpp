#include "editor/search/find_dialog_model.h"

#include "editor/text/text_buffer.h"
#include "editor/view/text_view.h"
#include "platform/code_page.h"
#include "platform/profile.h"
#include "res/command_ids.h"
#include "res/strings.h"

namespace {
constexpr char kSection[] = "Editor\\Find";
constexpr char kMatchCase[] = "MatchCase";
constexpr char kWholeWord[] = "WholeWord";
constexpr char kFindWhat[] = "FindWhat";
}  // namespace

int ViewSearchLines::LineCount() const { return view.ViewLineCount(); }

std::string_view ViewSearchLines::Line(int line) const {
    return {view.ViewLineText(line), std::size_t(view.ViewLineLength(line))};
}

int ViewSearchLines::LinesInRow(int first, int last, std::string_view& bytes) const {
    // A row stops at about 64 KiB: its bytes are still in the cache when they are scanned, and
    // finding the line of a match stays short.
    constexpr std::size_t kRowBytes = std::size_t(64) << 10;
    const CTextBuffer* buffer = view.Buffer();
    if (!buffer || last >= buffer->LineCount()) return SearchLines::LinesInRow(first, last, bytes);
    return buffer->LinesInRow(first, last, kRowBytes, bytes);
}

void SelectAndShow(CTextView& view, CPoint start, CPoint end) {
    view.PlaceCursor(end);
    view.PlaceAnchor(end);
    view.SelectRange(start, end);
    view.RefreshCaret();
    view.ScrollIntoView(end);
}

void SelectFoundText(CTextView& view, CPoint pt, int length) {
    // The match is selected as a click would place the caret: Up and Down after it aim at
    // the column of the last keyboard move, not at the match's.
    const CPoint end(pt.x + length, pt.y);
    view.MoveCursorKeepingColumn(end);
    view.PlaceAnchor(end);
    view.SelectRange(pt, end);
    view.RefreshCaret();
    view.ScrollIntoView(end);
}

std::string TextNotFoundMessage(std::string_view text) {
    std::string message(LoadString(IDS_TEXT_NOT_FOUND));
    const auto at = message.find("%s");
    if (at != std::string::npos) message.replace(at, 2, text);
    return message;
}

bool FindFromCaret(CTextView& view, const std::string& what, std::uint32_t flags) {
    CPoint start = view.CursorPos();
    // Upward starts before the selected match, so that each search steps one match back.
    if ((flags & SF_UPWARD) && view.HasSelection()) {
        CPoint end;
        view.SelectionBounds(start, end);
    }
    CPoint found;
    if (!LocateText(ViewSearchLines(view), what, start, flags, true, found)) return false;
    SelectFoundText(view, found, int(what.size()));
    return true;
}

CFindDialogModel::CFindDialogModel(CTextView& view, LastSearch& last, Profile* profile)
    : view(view), last(last), profile(profile) {
    if (last.valid) {
        fields.upward = last.flags & SF_UPWARD;
        fields.matchCase = last.flags & SF_MATCHCASE;
        fields.wholeWord = last.flags & SF_WHOLEWORD;
        fields.findText = last.text;
    } else if (profile) {
        fields.matchCase = profile->GetInt(kSection, kMatchCase, 0) != 0;
        fields.wholeWord = profile->GetInt(kSection, kWholeWord, 0) != 0;
        fields.findText = profile->GetString(kSection, kFindWhat, "");
    }
    if (view.HasSelection()) {
        CPoint start, end;
        view.SelectionBounds(start, end);
        if (start.y == end.y)
            fields.findText.assign(view.ViewLineText(start.y) + start.x,
                                   std::size_t(end.x - start.x));
    }
}

std::uint32_t CFindDialogModel::FlagsOf(const FindFields& fields) {
    return (fields.matchCase ? SF_MATCHCASE : 0u) | (fields.wholeWord ? SF_WHOLEWORD : 0u) |
           (fields.upward ? SF_UPWARD : 0u);
}

FindDialogDriver::Result CFindDialogModel::FindNext() {
    if (fields.findText.empty()) return Result::NotFound;
    const std::uint32_t flags = FlagsOf(fields);
    if (fromTop) {
        CPoint found;
        if (LocateText(ViewSearchLines(view), fields.findText, CPoint(0, 0), flags, true, found)) {
            SelectFoundText(view, found, int(fields.findText.size()));
            return Result::Found;
        }
    } else if (FindFromCaret(view, fields.findText, flags)) {
        return Result::Found;
    }
    fromTop = true;
    return Result::NotFound;
}

bool EncodeSearchText(const CTextView& view, std::u16string_view text, std::string& bytes) {
    // A character windows-1252 has no byte for is in such a document only as a character
    // reference, which is not what the field says: the dialog notes it.
    if (view.Encoding() == TextEncoding::Windows1252) {
        int unmapped = 0;
        bytes = Utf16ToBytes(text, &unmapped);
        return unmapped == 0;
    }
    return EncodeText(text, TextEncoding::Utf8, bytes) == EncodeStatus::Encoded;
}

std::u16string DecodeSearchText(const CTextView& view, std::string_view bytes) {
    return DecodeTextUtf16(bytes, view.Encoding());
}

bool CFindDialogModel::EncodeText(std::u16string_view text, std::string& bytes) const {
    return EncodeSearchText(view, text, bytes);
}

std::u16string CFindDialogModel::DecodeText(std::string_view bytes) const {
    return DecodeSearchText(view, bytes);
}

void CFindDialogModel::Finish() {
    last.valid = true;
    last.flags = FlagsOf(fields);
    last.text = fields.findText;
    if (!profile) return;
    profile->WriteInt(kSection, kMatchCase, fields.matchCase ? 1 : 0);
    profile->WriteInt(kSection, kWholeWord, fields.wholeWord ? 1 : 0);
    profile->WriteString(kSection, kFindWhat, fields.findText);
}
