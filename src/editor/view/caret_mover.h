#pragma once

class CaretText;
class CCaretSelection;
class CTextView;
class CViewScroller;

// The caret movement commands: each steps the caret (extend: the anchor stays, so the
// selection grows), then brings it into sight, shows it and selects from the anchor.
class CCaretMover {
public:
    CCaretMover(CTextView& view, CaretText& text, CCaretSelection& caret, CViewScroller& scroller)
        : view(view), text(text), caret(caret), scroller(scroller) {}

    void Left(bool extend);
    void Right(bool extend);
    void WordLeft(bool extend);
    void WordRight(bool extend);
    void Up(bool extend);
    void Down(bool extend);
    void PageUp(bool extend);
    void PageDown(bool extend);
    void LineEnd(bool extend);
    void LineStart(bool extend);
    void TextStart(bool extend);
    void TextEnd(bool extend);

private:
    void FinishMove(bool extend, bool setIdealColumn);

    CTextView& view;
    CaretText& text;
    CCaretSelection& caret;
    CViewScroller& scroller;
};
