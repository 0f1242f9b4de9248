/*
 * Shows a caption as one centred row of equal cells, using two colours and a font record. Setters
 * that change the record rebuild both fonts through RecreateFont, so sizeHint and paintEvent find
 * fonts that match it; the colour setters only ask for a repaint. Painting fills and draws an
 * off-screen buffer, then copies it to the widget in one step.
 */
#include "options/ui/styled_label.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <utility>

#include "platform/qt/qt_font.h"
#include "platform/qt/qt_surface.h"
#include "platform/system_colors.h"
#include "platform/text_encoding.h"

namespace {
COLORREF ToColorRef(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }
}  // namespace

CStyledLabel::CStyledLabel(std::string caption, QWidget* parent)
    : QWidget(parent), caption(std::move(caption)), textColor(GetSysColor(COLOR_WINDOWTEXT)) {
    // An empty face of no fixed pitch is the desktop's general font.
    record.lfWeight = FW_NORMAL;
    RecreateFont();
}

// Defined here because the header only forward-declares QtFont, and unique_ptr needs the complete
// type to delete it.
CStyledLabel::~CStyledLabel() = default;

CStyledLabel& CStyledLabel::SetBackgroundColor(COLORREF color) {
    backColor = color;
    update();
    return *this;
}

CStyledLabel& CStyledLabel::SetForegroundColor(COLORREF color) {
    textColor = color;
    update();
    return *this;
}

CStyledLabel& CStyledLabel::SetBold(bool bold) {
    record.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    RecreateFont();
    update();
    return *this;
}

CStyledLabel& CStyledLabel::SetItalic(bool italic) {
    record.lfItalic = italic ? 1 : 0;
    RecreateFont();
    update();
    return *this;
}

// Weight and italic are replaced along with the rest, so SetBold and SetItalic take effect only
// when called after this.
CStyledLabel& CStyledLabel::SetLogFont(const LOGFONTA& lf) {
    record = lf;
    RecreateFont();
    return *this;
}

void CStyledLabel::RecreateFont() {
    font = std::make_unique<QtFont>(QtFont::FromLogFont(record));
    // Only weight and slant are reset in the copy: bold or italic text keeps the cell size of the
    // plain font.
    LOGFONTA plain = record;
    plain.lfWeight = FW_NORMAL;
    plain.lfItalic = 0;
    cellFont = std::make_unique<QtFont>(QtFont::FromLogFont(plain));
}

QSize CStyledLabel::sizeHint() const {
    QFontMetrics fm(cellFont->qfont(), this);
    // Two spare cells, one for each side: a 10-byte caption asks for 12 cells, or 96 pixels when
    // "X" is 8 wide.
    const int cells = static_cast<int>(caption.size()) + 2;
    return QSize(std::max(1, fm.horizontalAdvance(QLatin1Char('X'))) * cells, fm.height() * 2);
}

void CStyledLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QtSurface screen(painter);
    const CRect client(0, 0, width(), height());
    std::unique_ptr<OffscreenSurface> buffer = screen.CreateCompatible(width(), height());
    const COLORREF back = backColor.value_or(ToColorRef(palette().color(QPalette::Button)));
    buffer->FillSolidRect(client, back);
    buffer->SetTextColor(textColor);
    buffer->SetBkColor(back);
    buffer->SelectFont(font.get());

    // The view's grid: cells as wide as the plain font's "X", rows as tall as its line.
    QFontMetrics fm(cellFont->qfont(), this);
    const int cellWidth = std::max(1, fm.horizontalAdvance(QLatin1Char('X')));
    const int rowHeight = fm.height();
    // One byte decodes to one character, so the byte count is the cell count. Five bytes at 8
    // pixels take 40, and start at x = 30 in a widget 100 wide.
    const int textWidth = cellWidth * static_cast<int>(caption.size());
    // Every character of the code page takes one cell.
    buffer->DrawCellText((width() - textWidth) / 2, (height() - rowHeight) / 2, cellWidth,
                         rowHeight, DecodeText(caption, TextEncoding::Windows1252), client);
    buffer->SelectFont(nullptr);
    screen.Blit(*buffer, 0, 0);
}
