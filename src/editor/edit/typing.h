#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class CEditView;

// What the typing keys do to the text of an editing view: a typed character, Enter,
// Delete and Backspace, Tab and Shift+Tab (block indent and outdent over a selection of
// lines), each in insert or overwrite mode. Every change is one undo step of its own or
// joins the typing before it.
class Typing {
public:
    explicit Typing(CEditView& view) : view(view) {}

    // A typed character (a code point; 13 for Enter).
    void TypeChar(char32_t c);
    // A string an input method composed, typed as one undo step (each character over one
    // under the caret in overwrite mode); control characters are left out.
    void TypeText(std::u32string_view chars);
    void DeleteChar();      // Delete
    void DeleteCharBack();  // Backspace
    // Ctrl+Delete and Ctrl+Backspace: to where Ctrl+Right and Ctrl+Left go; a selection
    // is deleted as Delete deletes it.
    void DeleteWord();
    void DeleteWordBack();
    void InsertTab();       // Tab: a tab character, or block indent
    void RemoveTab();       // Shift+Tab: back to the previous tab stop, or block outdent

private:
    // `text` (`chars` characters, in the document's encoding) in place of the selection,
    // or over as many characters in overwrite mode, as one step or joining the last.
    void Put(const std::string& text, std::size_t chars, bool mergeWithPrevious);
    void InsertLineBreak();
    // Block indent and outdent work on a selection over more than one line.
    bool IsBlockSelection() const;
    // Widens the selection to whole lines and gives the lines a block command changes:
    // the selection's first to its last, except that a selection ending at a line's
    // start leaves that line alone.
    void SelectBlock(int& first, int& last);
    void IndentLines(int first, int last);
    void OutdentLines(int first, int last);
    // Indents or outdents the selected block of lines as one undo step.
    void ChangeBlockIndent(void (Typing::*change)(int, int));

    CEditView& view;
};
