#pragma once

#include "editor/view/line_caches.h"
#include "platform/geometry.h"

class CTextView;
class WindowHost;
class CPositionUpdate;

// Which part of the text a view shows: its top line and first column, moved by scrolling
// (the window's pixels move by whole rows or columns) and kept in step with the scroll
// bars; where a text position lies in the window and back; which rows a change repaints.
// The text's extent, the cell metrics and the caret it reaches through the view.
class CViewScroller {
public:
    CViewScroller(CTextView& view, WindowHost& host) : view(view), host(host) {}

    int TopLine() const { return topLine; }
    int FirstColumn() const { return firstColumn; }
    // Back to the top left, the horizontal bar free.
    void Reset() {
        topLine = firstColumn = 0;
        horzBarLocked = false;
    }
    // While set, a change of the widest line leaves the horizontal bar alone (a block of
    // changes updates it once at the end).
    void LockHorzBar(bool locked) { horzBarLocked = locked; }
    bool HorzBarLocked() const { return horzBarLocked; }

    void SetTopLine(int newTop, bool updateNow);
    // Scrolls so that `line` (clamped to the text) is the top line.
    void ScrollToTopLine(int line);
    // Scrolls to the first column `newFirst`, clamped to the text, moving the pixels and
    // the caret; false when the column stays. The caller updates the scroll bar.
    bool ScrollToColumn(int newFirst, bool updateNow);
    void ScrollLineUp();
    void ScrollLineDown();
    void ScrollIntoView(CPoint pt);
    // While the mouse selects outside the window: a step towards the client point `p`;
    // false when nothing moved.
    bool ScrollTowards(CPoint p);

    void SyncVertScrollBar(bool positionOnly);
    void SyncHorzScrollBar(bool positionOnly);
    void OnVScroll(int code, int pos);
    void OnHScroll(int code, int pos);

    // A change of the text: the rows it made stale move or repaint, and the top line
    // keeps its text.
    void FollowChange(CLineCaches::Rows stale);
    void AdjustTopLine(const CPositionUpdate& adjust);
    // Rows `first` to `last` (-1: to the bottom of the window) repaint.
    void InvalidateLineSpan(int first, int last);

    // A text position in client pixels, and the text position at a client point (the
    // point taken into the text first).
    CPoint TextToPoint(CPoint pt);
    CPoint PointToText(CPoint p);

private:
    void ScrollRows(int oldTop, int newTop);
    // Lines came (shift > 0) or went (shift < 0) at a change ending at `last`: the rows
    // below it move with their lines.
    void MoveRowsBelow(int last, int shift);
    void ScrollColumns(int oldFirst, int newFirst);

    CTextView& view;
    WindowHost& host;
    int topLine = 0;
    int firstColumn = 0;
    bool horzBarLocked = false;
};
