#pragma once

#include <memory>

#include "platform/logfont.h"
#include "platform/surface.h"
#include "platform/window_host.h"

// The cell grid of a view: its fonts (a face in four styles, made on first use), the
// height of a row and width of a cell measured from them, how many rows and columns the
// window shows, and the one-row off-screen surface rows are drawn into. What is measured
// is kept until the font or the window's size changes (-1: not measured yet).
class CViewMetrics {
public:
    // The selection margin left of the text, in pixels.
    static constexpr int kMarginWidth = 20;

    explicit CViewMetrics(WindowHost& host) : host(host) {}

    // The face a new window starts with.
    void SetDefaultFont();
    const LOGFONTA& BaseFont() const { return baseFont; }
    // A new face: everything measured goes.
    void ApplyFont(const LOGFONTA& lf);
    Font* FontFor(bool italic, bool bold);

    int LineHeight() {
        if (lineHeight == -1) MeasureCharCell();
        return lineHeight;
    }
    int CharWidth() {
        if (charWidth == -1) MeasureCharCell();
        return charWidth;
    }
    int VisibleLineCount();
    int VisibleColumnCount();
    // The margin left of the text: the selection margin, and the line numbers' column
    // when they are shown (`numbers` pixels wide).
    int MarginWidth() const { return kMarginWidth + numbersWidth; }
    int NumbersWidth() const { return numbersWidth; }
    void SetNumbersWidth(int numbers) {
        if (numbers == numbersWidth) return;
        numbersWidth = numbers;
        visibleColumns = -1;
    }

    // The row surface for `dc`, made as wide as the window and a row high when missing;
    // null when it cannot be made.
    OffscreenSurface* RowSurface(Surface& dc, int width);

    // The window's size changed: its counts of rows and columns and its row surface go.
    void ForgetSize();
    // Fonts and everything measured go, the face stays.
    void Forget();
    // The fonts and the row surface go (the window is going); what was measured stays.
    void Release();

private:
    void MeasureCharCell();
    void ReleaseFonts();

    WindowHost& host;
    LOGFONTA baseFont{};
    std::unique_ptr<Font> fonts[4];
    int lineHeight = -1;
    int charWidth = -1;
    int visibleLines = -1;
    int visibleColumns = -1;
    int numbersWidth = 0;
    std::unique_ptr<OffscreenSurface> rowSurface;
};
