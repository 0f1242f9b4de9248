#pragma once

#include "platform/geometry.h"
#include "platform/text_encoding.h"

// What caret movement reads of the text and its layout.
class CaretText {
public:
    virtual int LineCount() const = 0;
    virtual int LineLength(int line) const = 0;
    virtual const char* LineText(int line) const = 0;
    virtual TextEncoding Encoding() const = 0;
    virtual int ColumnOf(int line, int charIndex) = 0;
    virtual int CharAtColumn(int line, int column) = 0;

protected:
    ~CaretText() = default;
};

// The caret and the selection of a view, as text positions (byte offsets, always at the
// start of a character): where the caret is, the
// anchor a selection is extended from, the selection's two ends as set (the start may
// come after the end) and the display column Up and Down aim for. The steps below move
// the caret only; the view scrolls, shows the caret and sets the selection after them.
class CCaretSelection {
public:
    CPoint Cursor() const { return cursor; }
    CPoint Anchor() const { return anchor; }
    void SetCursor(CPoint pt) { cursor = pt; }
    void SetAnchor(CPoint pt) { anchor = pt; }
    // The ends of the selection as set, and in text order.
    CPoint SelStart() const { return selStart; }
    CPoint SelEnd() const { return selEnd; }
    void SetSelection(CPoint start, CPoint end) {
        selStart = start;
        selEnd = end;
    }
    void Bounds(CPoint& start, CPoint& end) const;
    bool HasSelection() const { return selStart != selEnd; }
    bool Contains(CPoint pt) const;
    // -1 when none is set: the next vertical move takes the caret's column.
    int IdealColumn() const { return idealColumn; }
    void SetIdealColumn(int column) { idealColumn = column; }
    // Everything back to the start of the text.
    void Reset();

    // With a selection and not extending, the caret goes to its start or end and the
    // move is used up by that: true then.
    bool CollapseTo(bool toStart, bool extend);
    void StepLeft(const CaretText& text);
    void StepRight(const CaretText& text);
    // False when there is nowhere to go.
    bool WordLeft(const CaretText& text);
    // False when there is nowhere to go; `emptyLine` when it reached an empty line,
    // which the caller steps over like Right does.
    bool WordRight(const CaretText& text, bool& emptyLine);
    void LineUp(CaretText& text);
    void LineDown(CaretText& text);
    // Repeated Home toggles between the first non-blank character and column 0.
    void Home(const CaretText& text);

    // The character boundaries around `x` in a line (the line's ends past it).
    static int NextChar(const CaretText& text, int line, int x);
    static int PrevChar(const CaretText& text, int line, int x);
    // `x` moved back to the start of the character it lies in, and into the line.
    static int CharStart(const CaretText& text, int line, int x);

    // Whole-word ends around a position.
    static CPoint WordStartAt(const CaretText& text, CPoint pt);
    static CPoint WordEndAt(const CaretText& text, CPoint pt);

private:
    CPoint cursor;
    CPoint anchor;
    CPoint selStart;
    CPoint selEnd;
    int idealColumn = -1;
};
