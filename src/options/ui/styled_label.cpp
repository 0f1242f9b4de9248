/*
 * Paints a caption in a chosen font and colours, with optional edges, blinking, embossing and
 * rotation, and turns a left click into an opened link or a signal. Setters store state, and those
 * that edit `record` rebuild both fonts from it at once. paintEvent reads that state: it draws the
 * edges on the widget, then the caption either straight onto it (transparent) or into a buffer
 * that is copied over in one step. The timer just flips `blinkPhase`, which paintEvent turns into
 * a missing caption or swapped colours. `cellFont` sets the grid and `font` the glyphs, so both
 * must exist before painting or sizeHint.
 */
#include "options/ui/styled_label.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/qt/qt_color.h"
#include "platform/qt/qt_font.h"
#include "platform/qt/qt_surface.h"
#include "platform/system_colors.h"
#include "platform/text_encoding.h"

namespace {

constexpr int kBlinkInterval = 500;


// A caption with CR LF pairs is several lines; one without is a single centred line.
std::vector<std::string_view> SplitLines(std::string_view text) {
    // The views point into `text`, so the caption must outlive them. "ab\r\ncd" gives "ab" and
    // "cd"; a trailing pair adds an empty last line, and empty text still gives one empty line, so
    // the result is never empty.
    std::vector<std::string_view> lines;
    for (;;) {
        const std::size_t end = text.find("\r\n");
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) return lines;
        text.remove_prefix(end + 2);
    }
}

}  // namespace

CStyledLabel::CStyledLabel(std::string caption, QWidget* parent)
    : QWidget(parent), caption(std::move(caption)), textColor(GetSysColor(COLOR_WINDOWTEXT)) {
    // An empty face of no fixed pitch is the desktop's general font.
    record.lfWeight = FW_NORMAL;
    // sizeHint and the drawing code dereference both fonts without a check, so they are made here
    // and not at the first setter.
    RecreateFont();
    blinkTimer.setInterval(kBlinkInterval);
    connect(&blinkTimer, &QTimer::timeout, this, &CStyledLabel::ToggleBlink);
}

// Defined here because the header merely declares QtFont, and the unique_ptr members need the
// complete type to delete it.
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

CStyledLabel& CStyledLabel::SetCaption(std::string text) {
    caption = std::move(text);
    update();
    return *this;
}

CStyledLabel& CStyledLabel::SetBold(bool bold) {
    record.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    RecreateFont();
    update();
    return *this;
}

CStyledLabel& CStyledLabel::SetFaceName(std::string_view face) {
    // One byte is held back for the terminating zero. Clearing the whole field first supplies that
    // zero and keeps the tail of a longer earlier name from showing up after a shorter one.
    const std::size_t n = std::min(face.size(), sizeof record.lfFaceName - 1);
    std::memset(record.lfFaceName, 0, sizeof record.lfFaceName);
    std::memcpy(record.lfFaceName, face.data(), n);
    RecreateFont();
    update();
    return *this;
}

CStyledLabel& CStyledLabel::SetUnderline(bool underline) {
    record.lfUnderline = underline ? 1 : 0;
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

CStyledLabel& CStyledLabel::SetPointSize(int points) {
    // The character height of that many points on this screen, width left to the face.
    const int dpi = logicalDpiY() > 0 ? logicalDpiY() : 96;
    // Adding 36, half of 72, rounds to the nearest pixel: 10 points at 96 dpi is (960 + 36) / 72 =
    // 13, stored as -13. A negative height means character height in a LOGFONT, and 0 would mean a
    // default size, hence the minimum of 1.
    record.lfHeight = -std::max(1, (points * dpi + 36) / 72);
    record.lfWidth = 0;
    RecreateFont();
    update();
    return *this;
}

CStyledLabel& CStyledLabel::SetStaticEdge(bool on) {
    staticEdge = on;
    UpdateMargins();
    return *this;
}

CStyledLabel& CStyledLabel::SetFrame(bool on) {
    frame = on;
    UpdateMargins();
    return *this;
}

CStyledLabel& CStyledLabel::SetTransparent(bool on) {
    transparent = on;
    update();
    return *this;
}

// There is a single blink state, so starting this blink replaces a background blink, and switching
// it off stops whichever kind is running.
CStyledLabel& CStyledLabel::BlinkText(bool on) {
    if (on)
        StartBlinking(Blink::Text);
    else
        StopBlinking();
    return *this;
}

CStyledLabel& CStyledLabel::BlinkBackground(bool on) {
    if (on)
        StartBlinking(Blink::Background);
    else
        StopBlinking();
    return *this;
}

// When both flags are set, mousePressEvent tests the link first, so the caption opens and Clicked
// is not emitted.
CStyledLabel& CStyledLabel::SetHyperlink(bool notify, bool openOnClick) {
    notifies = notify;
    hyperlink = openOnClick;
    return *this;
}

CStyledLabel& CStyledLabel::SetHoverCursor(std::optional<QCursor> cursor) {
    hoverCursor = std::move(cursor);
    if (hoverCursor)
        setCursor(*hoverCursor);
    else
        unsetCursor();
    return *this;
}

CStyledLabel& CStyledLabel::SetEmbossed(bool on, int direction) {
    embossed = on;
    embossDirection = direction;
    update();
    return *this;
}

CStyledLabel& CStyledLabel::SetAngle(int degrees, bool isAngled) {
    // The record counts tenths of a degree, so 45 becomes 450. DrawCaption reads the angle back
    // from lfEscapement, while `angled` decides whether the turned drawing is used at all.
    record.lfEscapement = degrees * 10;
    record.lfOrientation = degrees * 10;
    angled = isAngled;
    RecreateFont();
    update();
    return *this;
}

CStyledLabel& CStyledLabel::SetEmbossColor(COLORREF color) {
    embossColor = color;
    update();
    return *this;
}

CStyledLabel& CStyledLabel::SetLogFont(const LOGFONTA& lf) {
    // This also replaces the escapement that SetAngle stored; `angled` keeps its value, so a
    // turned caption takes its angle from the new record.
    record = lf;
    RecreateFont();
    return *this;
}

void CStyledLabel::SetOpener(Opener newOpener) { opener = std::move(newOpener); }

// Must follow every change to `record`, because painting uses the font objects. The second font
// drops weight and italics, so a bold or italic caption keeps the same cell width as a plain one.
void CStyledLabel::RecreateFont() {
    font = std::make_unique<QtFont>(QtFont::FromLogFont(record));
    LOGFONTA plain = record;
    plain.lfWeight = FW_NORMAL;
    plain.lfItalic = 0;
    cellFont = std::make_unique<QtFont>(QtFont::FromLogFont(plain));
}

void CStyledLabel::StartBlinking(Blink kind) {
    // The hidden phase comes first, so the blink shows at once.
    blinkKind = kind;
    blinkPhase = false;
    blinkTimer.start();
    update();
}

void CStyledLabel::StopBlinking() {
    // A blink stopped in its hidden phase would otherwise leave the caption hidden.
    blinkTimer.stop();
    blinkKind = Blink::None;
    blinkPhase = true;
    update();
}

void CStyledLabel::ToggleBlink() {
    blinkPhase = !blinkPhase;
    update();
}

// Each border takes one pixel on every side, so both together give margins of 2. paintEvent relies
// on this: contentsRect then leaves out the pixels that DrawEdges fills.
void CStyledLabel::UpdateMargins() {
    const int m = (staticEdge ? 1 : 0) + (frame ? 1 : 0);
    setContentsMargins(m, m, m, m);
    update();
}

void CStyledLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && hyperlink) {
        OpenCaption();
    } else if (event->button() == Qt::LeftButton && notifies) {
        Q_EMIT Clicked();
    } else {
        // A plain label lets the click through to what holds it.
        event->ignore();
        return;
    }
    event->accept();
}

void CStyledLabel::OpenCaption() {
    // The address goes to the desktop as a URL, never through a shell.
    const QUrl url = QUrl::fromUserInput(
        QString::fromStdU32String(DecodeText(caption, TextEncoding::Windows1252)).trimmed());
    // An empty caption ends here, as does text that cannot be read as a URL, so neither reaches
    // the opener.
    if (!url.isValid() || url.isEmpty()) return;
    if (opener)
        opener(url);
    else
        QDesktopServices::openUrl(url);
}

void CStyledLabel::changeEvent(QEvent* event) {
    // The button face the label shows without a background of its own follows the theme.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) update();
    QWidget::changeEvent(event);
}

// Asks for one spare cell on either side and two rows of height. The caption is measured as a
// single run of bytes: 8 bytes in 7-pixel cells with a static edge give (8 + 2) * 7 + 2 = 72
// pixels.
QSize CStyledLabel::sizeHint() const {
    QFontMetrics fm(cellFont->qfont(), this);
    const int cells = static_cast<int>(caption.size()) + 2;
    const int m = 2 * ((staticEdge ? 1 : 0) + (frame ? 1 : 0));
    return QSize(std::max(1, fm.horizontalAdvance(QLatin1Char('X'))) * cells + m,
                 fm.height() * 2 + m);
}

void CStyledLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawEdges(painter);
    const QRect area = contentsRect();
    if (area.isEmpty()) return;

    const COLORREF face = ToColorRef(palette().color(QPalette::Button));
    COLORREF back = backColor.value_or(face);
    COLORREF ink = textColor;
    // In its hidden phase a blinking caption is not drawn at all, so that nothing of it
    // shows on a transparent label or through an embossed copy either.
    const bool captionShown = blinkPhase || blinkKind != Blink::Text;
    // Swaps local copies, so the colours the getters report do not change while blinking.
    if (!blinkPhase && blinkKind == Blink::Background) std::swap(ink, back);

    if (transparent) {
        // Nothing else bounds the text when it is drawn straight onto the widget; without the clip
        // a long caption would run over the edges. In the other path the buffer's own size does
        // this.
        painter.setClipRect(area);
        if (captionShown) DrawCaption(painter, area, ink, back, false);
        return;
    }
    QtSurface screen(painter);
    std::unique_ptr<OffscreenSurface> buffer = screen.CreateCompatible(area.width(), area.height());
    // The caption code needs a QPainter, which the Qt kind of off-screen surface gives access to.
    auto* image = dynamic_cast<QtOffscreenSurface*>(buffer.get());
    if (!image) return;
    // The buffer has its own origin, so the caption is laid out from (0, 0); the position of
    // `area` comes in with the final copy.
    const QRect client(0, 0, area.width(), area.height());
    buffer->FillSolidRect(CRect(0, 0, area.width(), area.height()), back);
    if (captionShown) DrawCaption(image->Painter(), client, ink, back, true);
    screen.Blit(*buffer, area.left(), area.top());
}

void CStyledLabel::DrawEdges(QPainter& painter) const {
    QRect r = rect();
    if (staticEdge) {
        // Sunken: shadow above and to the left, light below and to the right.
        const QColor dark = palette().color(QPalette::Dark);
        const QColor light = palette().color(QPalette::Light);
        painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), dark);
        painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), dark);
        painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), light);
        // Starts one pixel down so that the top right corner stays dark, while the bottom row,
        // drawn after the left column, makes the bottom left corner light.
        painter.fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 1), light);
        // Moves the frame inside the edge, matching the two pixels that UpdateMargins reserves
        // when both are on.
        r.adjust(1, 1, -1, -1);
    }
    if (frame && !r.isEmpty()) {
        const QColor line = palette().color(QPalette::WindowText);
        painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), line);
        painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), line);
        painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), line);
        painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), line);
    }
}

// Picks one of three ways to draw: turned text in one call, the view's cell drawing for a plain
// caption on a filled background, or single glyphs for the rest. The embossed copy goes first so
// that the caption lies on top of it.
void CStyledLabel::DrawCaption(QPainter& painter, const QRect& client, COLORREF ink, COLORREF back,
                               bool opaque) const {
    if (angled) {
        // Turned about the centre, on its baseline, as a rotated font draws.
        const QString text =
            QString::fromStdU32String(DecodeText(caption, TextEncoding::Windows1252));
        painter.save();
        painter.setFont(font->qfont());
        painter.translate(client.left() + client.width() / 2, client.top() + client.height() / 2);
        // Escapement runs counter-clockwise and QPainter::rotate clockwise, hence the sign: 450
        // turns the painter by -45 degrees. The emboss offset below is applied after the turn, so
        // it follows the text's own axes.
        painter.rotate(-record.lfEscapement / 10.0);
        if (embossed) {
            const int d = embossDirection == 0 ? -1 : 1;
            painter.setPen(ToQColor(embossColor));
            painter.drawText(QPoint(d, d), text);
        }
        painter.setPen(ToQColor(ink));
        painter.drawText(QPoint(0, 0), text);
        painter.restore();
        return;
    }
    if (embossed) {
        const int d = embossDirection == 0 ? -1 : 1;
        DrawCaptionCells(painter, client, QPoint(d, d), embossColor);
    }
    // An embossed caption must not come this way: the glyph path leaves the copy beneath it
    // visible, whereas this call also carries a background colour.
    if (opaque && !embossed && ink != back) {
        // The plain sample goes through the view's own text drawing, cell for cell.
        QtSurface surface(painter);
        surface.SetTextColor(ink);
        surface.SetBkColor(back);
        surface.SelectFont(font.get());
        QFontMetrics fm(cellFont->qfont(), painter.device());
        const int cellWidth = std::max(1, fm.horizontalAdvance(QLatin1Char('X')));
        const int rowHeight = fm.height();
        const std::vector<std::string_view> lines = SplitLines(caption);
        // A single line is centred vertically, several start at the top: with a height of 40 and
        // rows of 16, one line starts at 12.
        int y = lines.size() == 1 ? client.top() + (client.height() - rowHeight) / 2 : client.top();
        // QRect::right() and bottom() name the last pixel inside, while CRect ends one past it: a
        // width of 100 from 0 has right() 99 and needs 100 here.
        const CRect clip(client.left(), client.top(), client.right() + 1, client.bottom() + 1);
        for (std::string_view line : lines) {
            const int textWidth = cellWidth * static_cast<int>(line.size());
            surface.DrawCellText(client.left() + (client.width() - textWidth) / 2, y, cellWidth,
                                 rowHeight, DecodeText(line, TextEncoding::Windows1252), clip);
            y += rowHeight;
        }
        surface.SelectFont(nullptr);
        return;
    }
    DrawCaptionCells(painter, client, QPoint(0, 0), ink);
}

// Repeats the layout of the cell drawing in DrawCaption, so a change to the centring or line
// spacing there has to be made here too, or captions would shift when embossing or transparency is
// switched on.
void CStyledLabel::DrawCaptionCells(QPainter& painter, const QRect& client, QPoint offset,
                                    COLORREF ink) const {
    // Glyph by glyph on the cell grid, leaving what is behind them as it is.
    QFontMetrics fm(cellFont->qfont(), painter.device());
    const int cellWidth = std::max(1, fm.horizontalAdvance(QLatin1Char('X')));
    const int rowHeight = fm.height();
    // drawText places the baseline, so the ascent of the font actually drawn is added to the top
    // of the row; the row height itself still comes from `cellFont`.
    const int ascent = QFontMetrics(font->qfont(), painter.device()).ascent();
    painter.save();
    painter.setFont(font->qfont());
    painter.setPen(ToQColor(ink));
    const std::vector<std::string_view> lines = SplitLines(caption);
    int y = lines.size() == 1 ? client.top() + (client.height() - rowHeight) / 2 : client.top();
    for (std::string_view line : lines) {
        const std::u32string cells = DecodeText(line, TextEncoding::Windows1252);
        const int textWidth = cellWidth * static_cast<int>(cells.size());
        int x = client.left() + (client.width() - textWidth) / 2 + offset.x();
        for (char32_t c : cells) {
            painter.drawText(QPoint(x, y + ascent + offset.y()), QString::fromUcs4(&c, 1));
            // Steps by the cell, not by the glyph's own width, which keeps columns aligned even in
            // a proportional face.
            x += cellWidth;
        }
        y += rowHeight;
    }
    painter.restore();
}
