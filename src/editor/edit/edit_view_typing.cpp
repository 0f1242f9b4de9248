// Typed characters and the Enter key.
#include <string>

#include "editor/edit/edit_view.h"
#include "editor/text/text_buffer.h"

namespace {
constexpr char32_t kEnter = 13;
constexpr char32_t kSpace = 32;

std::u16string Utf16Of(char32_t c) {
    if (c < 0x10000) return std::u16string(1, char16_t(c));
    c -= 0x10000;
    return {char16_t(0xD800 + (c >> 10)), char16_t(0xDC00 + (c & 0x3FF))};
}
}  // namespace

void CEditView::OnChar(char32_t c) {
    if (IsMouseButtonDown()) return;
    if (c == kEnter) {
        InsertLineBreak();
        return;
    }
    if (c < kSpace || c == 0x7F || c > 0x10FFFF) return;
    if (!QueryEditable()) return;
    // The character in the document's encoding: its UTF-8 bytes, or its windows-1252
    // byte (a character reference when it has none).
    std::string text;
    EncodeText(Utf16Of(c), Encoding(), text);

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
        // Overwrite mode replaces the whole character under the caret.
        if (overwriteMode && at.x < ViewLineLength(at.y))
            Buffer()->DeleteRange(this, at.y, at.x, at.y, NextCharPos(at.y, at.x));
    }
    int endLine = at.y;
    int endChar = at.x;
    Buffer()->InsertString(this, at.y, at.x, text, endLine, endChar);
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
