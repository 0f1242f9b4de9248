#pragma once

#include <string>
#include <string_view>

// What the Find dialog shows and edits. The texts are the document's bytes.
struct FindFields {
    std::string findText;
    bool matchCase = false;
    bool wholeWord = false;
    bool upward = false;
};

// The Find dialog's partner in the core: it seeds the fields and searches when asked.
// The window only shows the fields and hands the buttons on.
class FindDialogDriver {
public:
    enum class Result { Found, NotFound };

    virtual ~FindDialogDriver() = default;
    virtual FindFields& Fields() = 0;
    // "Find Next" with the fields as shown: Found closes the dialog, NotFound leaves it
    // open (after the "Text Not Found" message) and searches from the top next time.
    virtual Result FindNext() = 0;
    // Typed text in the document's encoding; false when a character has no bytes there,
    // so it cannot match (it is kept as a character reference the text cannot hold).
    virtual bool EncodeText(std::u16string_view text, std::string& bytes) const = 0;
    virtual std::u16string DecodeText(std::string_view bytes) const = 0;
};

// What the Replace dialog shows and edits. The texts are the document's bytes.
struct ReplaceFields {
    std::string findText;
    std::string replaceText;
    bool matchCase = false;
    bool wholeWord = false;
    enum Scope { Selection = 0, WholeFile = 1 };
    int scope = WholeFile;
    // A selection existed when the dialog opened, so "Selection" may be chosen.
    bool selectionAllowed = false;
};

// The Replace dialog's partner in the core.
class ReplaceDialogDriver {
public:
    enum class Result { Found, NotFound };

    virtual ~ReplaceDialogDriver() = default;
    virtual ReplaceFields& Fields() = 0;
    // The next occurrence after the selected one (or from where the search stands).
    // NotFound: the window says "Text Not Found"; the next search starts at the range's top.
    virtual Result FindNext() = 0;
    // Replaces the selected occurrence and selects the next; the first press only finds.
    virtual Result Replace() = 0;
    // Replaces every occurrence in the scope as one undo step; the number replaced.
    virtual int ReplaceAll() = 0;
    virtual bool EncodeText(std::u16string_view text, std::string& bytes) const = 0;
    virtual std::u16string DecodeText(std::string_view bytes) const = 0;
};
