#include "editor/text/text_buffer.h"
#include "editor/view/text_view.h"
#include "res/command_ids.h"

bool CTextView::PreTranslateKey(int key, int modifiers) {
    if (accelerators.empty()) return false;
    int command = TranslateAccelerator(accelerators, key, modifiers);
    if (command == 0) return false;
    // A key of the table is consumed even when no one carries out its command; a
    // command reported disabled is not carried out.
    bool enabled = true;
    if (OnUpdateCommand(command, enabled) && !enabled) return true;
    OnCommand(command);
    return true;
}

void CTextView::ShowInactiveSelection(bool show) {
    if (showInactiveSelection == show) return;
    showInactiveSelection = show;
    if (host.WindowExists() && HasSelection()) host.InvalidateRect(nullptr, false);
}

bool CTextView::OnCommand(int id) {
    if (search.OnCommand(*this, id)) return true;
    switch (id) {
        case ID_EDIT_CHAR_LEFT:
            CaretLeft(false);
            return true;
        case ID_EDIT_EXT_CHAR_LEFT:
            CaretLeft(true);
            return true;
        case ID_EDIT_CHAR_RIGHT:
            CaretRight(false);
            return true;
        case ID_EDIT_EXT_CHAR_RIGHT:
            CaretRight(true);
            return true;
        case ID_EDIT_WORD_LEFT:
            CaretWordLeft(false);
            return true;
        case ID_EDIT_EXT_WORD_LEFT:
            CaretWordLeft(true);
            return true;
        case ID_EDIT_WORD_RIGHT:
            CaretWordRight(false);
            return true;
        case ID_EDIT_EXT_WORD_RIGHT:
            CaretWordRight(true);
            return true;
        case ID_EDIT_LINE_UP:
            CaretUp(false);
            return true;
        case ID_EDIT_EXT_LINE_UP:
            CaretUp(true);
            return true;
        case ID_EDIT_LINE_DOWN:
            CaretDown(false);
            return true;
        case ID_EDIT_EXT_LINE_DOWN:
            CaretDown(true);
            return true;
        case ID_EDIT_SCROLL_UP:
            ScrollLineUp();
            return true;
        case ID_EDIT_SCROLL_DOWN:
            ScrollLineDown();
            return true;
        case ID_EDIT_PAGE_UP:
            CaretPageUp(false);
            return true;
        case ID_EDIT_EXT_PAGE_UP:
            CaretPageUp(true);
            return true;
        case ID_EDIT_PAGE_DOWN:
            CaretPageDown(false);
            return true;
        case ID_EDIT_EXT_PAGE_DOWN:
            CaretPageDown(true);
            return true;
        case ID_EDIT_LINE_END:
            CaretLineEnd(false);
            return true;
        case ID_EDIT_EXT_LINE_END:
            CaretLineEnd(true);
            return true;
        case ID_EDIT_HOME:
            CaretLineStart(false);
            return true;
        case ID_EDIT_EXT_HOME:
            CaretLineStart(true);
            return true;
        case ID_EDIT_TEXT_BEGIN:
            CaretTextStart(false);
            return true;
        case ID_EDIT_EXT_TEXT_BEGIN:
            CaretTextStart(true);
            return true;
        case ID_EDIT_TEXT_END:
            CaretTextEnd(false);
            return true;
        case ID_EDIT_EXT_TEXT_END:
            CaretTextEnd(true);
            return true;
        case ID_EDIT_COPY:
            CopySelection();
            return true;
        case ID_EDIT_SELECT_ALL:
            SelectWholeText();
            return true;
        case ID_EDIT_CLEAR_BOOKMARKS:
            return true;  // bound to a key, deliberately inert
        default:
            if (id >= ID_EDIT_TOGGLE_BOOKMARK0 && id < ID_EDIT_TOGGLE_BOOKMARK0 + 10) {
                ToggleBookmark(id - ID_EDIT_TOGGLE_BOOKMARK0);
                return true;
            }
            if (id >= ID_EDIT_GO_BOOKMARK0 && id < ID_EDIT_GO_BOOKMARK0 + 10) {
                GoToBookmark(id - ID_EDIT_GO_BOOKMARK0);
                return true;
            }
            return false;
    }
}

void CTextView::ToggleBookmark(int n) {
    if (!buffer) return;
    const std::uint32_t bit = LN_BOOKMARK(n);
    const int line = CursorPos().y;
    // Exclusive: setting a number takes it off the line that had it. The buffer tells
    // every view which lines changed, so the margins repaint.
    buffer->ChangeLineFlag(line, bit, (ViewLineFlags(line) & bit) == 0, true);
}

void CTextView::GoToBookmark(int n) {
    if (!buffer) return;
    const int line = buffer->FindLineWithBit(LN_BOOKMARK(n));
    if (line < 0) return;
    const CPoint pt(0, line);
    PlaceCursor(pt);
    SelectRange(pt, pt);
    PlaceAnchor(pt);
    ScrollIntoView(pt);
}

bool CTextView::OnUpdateCommand(int id, bool& enabled) {
    if (search.OnUpdateCommand(id, enabled)) return true;
    switch (id) {
        case ID_EDIT_COPY:
            enabled = HasSelection();
            return true;
        case ID_EDIT_SELECT_ALL:
            enabled = true;
            return true;
        default:
            return false;
    }
}
