// Typed characters and the Enter key.
#include <string>

#include "editor/edit_view.h"
#include "editor/text_buffer.h"

namespace {
constexpr unsigned kEnter = 13;
constexpr unsigned kSpace = 32;
}  // namespace

void CEditView::OnChar(unsigned c) {
    if (IsMouseButtonDown()) return;
    if (c == kEnter) {
        InsertLineBreak();
        return;
    }
    if (c < kSpace) return;
    if (!QueryEditable()) return;

    // Letters join the step before them, so a word typed after a space undoes in one
    // go with that space; a space starts a new step.
    buffer->OpenUndoGroup(c != kSpace);
    CPoint at;
    if (HasSelection()) {
        CPoint end;
        SelectionBounds(at, end);
        DeleteSelection();
    } else {
        at = cursorPos;
        if (overwriteMode && at.x < ViewLineLength(at.y))
            buffer->DeleteRange(this, at.y, at.x, at.y, at.x + 1);
    }
    const char text[1] = {static_cast<char>(c & 0xFF)};
    int endLine = at.y;
    int endChar = at.x;
    buffer->InsertString(this, at.y, at.x, std::string_view(text, 1), endLine, endChar);
    CollapseAt(CPoint(endChar, endLine));
    buffer->CloseUndoGroup();
}

void CEditView::InsertLineBreak() {
    // Overwrite mode does not split lines: Enter only goes to the next line's start,
    // except on the last line, where there is no next line to go to.
    if (overwriteMode && cursorPos.y < ViewLineCount() - 1) {
        CollapseAt(CPoint(0, cursorPos.y + 1));
        return;
    }
    if (!buffer) return;
    buffer->OpenUndoGroup(false);
    if (!QueryEditable()) {
        buffer->CloseUndoGroup();
        return;
    }
    DeleteSelection();
    CPoint at = cursorPos;
    int endLine = at.y;
    int endChar = at.x;
    buffer->InsertString(this, at.y, at.x, "\r\n", endLine, endChar);
    CollapseAt(CPoint(endChar, endLine));
    buffer->CloseUndoGroup();
}
