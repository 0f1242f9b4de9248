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
    Buffer()->OpenUndoGroup(c != kSpace);
    CPoint at;
    if (HasSelection()) {
        CPoint end;
        SelectionBounds(at, end);
        DeleteSelection();
    } else {
        at = CursorPos();
        if (overwriteMode && at.x < ViewLineLength(at.y))
            Buffer()->DeleteRange(this, at.y, at.x, at.y, at.x + 1);
    }
    const char text[1] = {static_cast<char>(c & 0xFF)};
    int endLine = at.y;
    int endChar = at.x;
    Buffer()->InsertString(this, at.y, at.x, std::string_view(text, 1), endLine, endChar);
    CollapseAt(CPoint(endChar, endLine));
    Buffer()->CloseUndoGroup();
}

void CEditView::InsertLineBreak() {
    // Overwrite mode does not split lines: Enter only goes to the next line's start,
    // except on the last line, where there is no next line to go to.
    if (overwriteMode && CursorPos().y < ViewLineCount() - 1) {
        CollapseAt(CPoint(0, CursorPos().y + 1));
        return;
    }
    if (!Buffer()) return;
    Buffer()->OpenUndoGroup(false);
    if (!QueryEditable()) {
        Buffer()->CloseUndoGroup();
        return;
    }
    DeleteSelection();
    CPoint at = CursorPos();
    int endLine = at.y;
    int endChar = at.x;
    Buffer()->InsertString(this, at.y, at.x, "\r\n", endLine, endChar);
    CollapseAt(CPoint(endChar, endLine));
    Buffer()->CloseUndoGroup();
}
