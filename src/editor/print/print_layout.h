#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/geometry.h"
#include "platform/logfont.h"

class Profile;
class Surface;

// Page margins in hundredths of a millimetre, kept in the settings.
struct PageMargins {
    int left = 1000;
    int top = 1000;
    int right = 1000;
    int bottom = 1000;
    bool operator==(const PageMargins&) const = default;
};

PageMargins ReadPageMargins(Profile& profile);
void WritePageMargins(Profile& profile, const PageMargins& margins);

// The font text is printed in: half the size the screen font would have at the
// printer's resolution. `screenHeight` is the screen font's real height in pixels, for
// a font of the default size (height 0), which has no size of its own to halve.
LOGFONTA PrintFontFor(const LOGFONTA& screenFont, int screenHeight, CSize screenDpi,
                      CSize printerDpi);

// Where a page starts: a line, and the first of its wrapped rows on the page (not 0
// only when the line is taller than a page and continues from the page before).
struct PageStart {
    int line = 0;
    int row = 0;
    bool operator==(const PageStart&) const = default;
};

// Splits a document into printed pages: each line word-wrapped in the text rectangle, a
// line never split across pages unless it is taller than a page, and a footer band with
// "Page n/m" kept inside the bottom margin. Measured and drawn through a Surface, so the
// same pages go to the screen's preview, to paper and to PDF.
class CPrintLayout {
public:
    // The text of line i, tabs expanded.
    using LineText = std::function<std::string(int line)>;

    // Measures every line in the font selected into `dc`. `printArea` is the page's
    // drawing rectangle in device pixels, `dpi` the device's resolution.
    void LayoutPages(Surface& dc, const CRect& printArea, CSize dpi, const PageMargins& margins,
                     int lineCount, const LineText& text);
    // Draws page `page` (1-based); a page beyond the count draws nothing.
    void PrintPage(Surface& dc, int page, const LineText& text) const;

    int PageCount() const { return static_cast<int>(pageStarts.size()); }
    const std::vector<PageStart>& PageStarts() const { return pageStarts; }
    const CRect& TextRect() const { return textRect; }
    int LineHeight() const { return lineHeight; }
    std::string MakeFooterText(int page) const;

    bool printFooter = true;

private:
    CRect FooterBand() const;

    CRect textRect;
    int lineHeight = 0;
    int lineCount = 0;
    // Rows of each line as printed; an empty line takes one.
    std::vector<int> lineRows;
    std::vector<PageStart> pageStarts;
};
