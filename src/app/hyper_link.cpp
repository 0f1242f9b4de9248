// A label that is a link: its colours, pointer, tooltip and opening.
#include "app/hyper_link.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPalette>

namespace {

// These are the starting colours. SetLinkColors overwrites them for the whole program, not for one
// link.
struct LinkColours {
    QColor link{0, 0, 255};
    QColor active{0, 128, 128};
    QColor visited{128, 0, 128};
    QColor hover{255, 0, 0};
};

// Made at the first call and kept until the program ends, so every link reads and changes the same
// set.
LinkColours& Colours() {
    static LinkColours colours;
    return colours;
}

}  // namespace

// The text doubles as the address until SetTarget gives another. ApplyFont comes before
// UpdateColour but does not depend on it: one sets the font and size, the other only the palette.
CHyperLink::CHyperLink(const QString& text, QWidget* parent, std::uint32_t flags)
    : QLabel(text, parent), styleFlags(flags), target(text) {
    // Without this, QLabel would guess the format, and a text that looks like markup would be
    // rendered instead of shown as written.
    setTextFormat(Qt::PlainText);
    setFocusPolicy((styleFlags & HLS_FOCUSONCLICK) ? Qt::ClickFocus : Qt::NoFocus);
    if (!(styleFlags & HLS_NOHANDCURSOR)) setCursor(Qt::PointingHandCursor);
    setToolTip(target);
    ApplyFont();
    UpdateColour();
}

void CHyperLink::SetLinkColors(QColor link, QColor active, QColor visited, QColor hover) {
    LinkColours& c = Colours();
    c.link = link;
    c.active = active;
    c.visited = visited;
    c.hover = hover.isValid() ? hover : QApplication::palette().color(QPalette::Highlight);
}

QColor CHyperLink::LinkColor() { return Colours().link; }
QColor CHyperLink::ActiveColor() { return Colours().active; }
QColor CHyperLink::VisitedColor() { return Colours().visited; }
QColor CHyperLink::HoverColor() { return Colours().hover; }

// A label that already has a text keeps it, so the words shown and the address opened can differ;
// the tooltip then tells the address.
void CHyperLink::SetTarget(const QString& address) {
    target = address;
    if (text().isEmpty()) setText(address);
    setToolTip(address);
    FitToText();
    UpdateColour();
}

void CHyperLink::SetOpener(Opener newOpener) { opener = std::move(newOpener); }

// The first state that applies wins: hover over active, active over visited. A followed link under
// the pointer therefore shows the hover colour if HLS_HOVERCOLOUR is set, and the visited colour
// again once neither hover nor active applies.
QColor CHyperLink::TextColor() const {
    if (isOver && (styleFlags & HLS_HOVERCOLOUR)) return Colours().hover;
    if (isActive && !(styleFlags & HLS_PLAINWHENACTIVE)) return Colours().active;
    return wasFollowed ? Colours().visited : Colours().link;
}

// Called for a click and for Space. fromUserInput completes a bare host, so "example.com" becomes
// an http address. An invalid address reaches neither the opener nor the desktop, and any failure
// leaves the link unvisited.
void CHyperLink::FollowLink() {
    const QUrl url = QUrl::fromUserInput(target);
    const bool opened = url.isValid() && (opener ? opener(url) : QDesktopServices::openUrl(url));
    if (!opened) {
        QApplication::beep();
        QMessageBox::warning(
            window(), QApplication::applicationName(),
            QStringLiteral("Can't open link:\n\nNo program could open %1.").arg(target));
        return;
    }
    wasFollowed = true;
    UpdateColour();
}

void CHyperLink::ApplyFont() {
    QFont linkFont = font();
    linkFont.setUnderline(styleFlags & HLS_UNDERLINE);
    setFont(linkFont);
    FitToText();
}

// Shrinks or grows the widget to its text. With left 10, width 100 and a fitted width of 60, a
// centred text moves the left edge to 30 and a right-aligned one to 50, so the right edge stays at
// 109.
void CHyperLink::FitToText() {
    if (!(styleFlags & HLS_AUTOSIZE)) return;
    const QFontMetrics metrics(font());
    const QMargins m = contentsMargins();
    const QSize fitted(metrics.horizontalAdvance(text()) + m.left() + m.right(),
                       metrics.height() + m.top() + m.bottom());
    // The text keeps its place as the control's alignment says.
    QRect r = geometry();
    const Qt::Alignment a = alignment();
    if (a & Qt::AlignHCenter)
        r.setLeft(r.left() + (r.width() - fitted.width()) / 2);
    else if (a & Qt::AlignRight)
        r.setLeft(r.right() + 1 - fitted.width());
    if (a & Qt::AlignVCenter) r.setTop(r.top() + (r.height() - fitted.height()) / 2);
    // Only the corner of r counts here: setLeft and setTop also changed its size, which the fitted
    // size replaces.
    setGeometry(QRect(r.topLeft(), fitted));
}

void CHyperLink::UpdateColour() {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, TextColor());
    setPalette(p);
}

void CHyperLink::enterEvent(QEnterEvent* e) {
    QLabel::enterEvent(e);
    isOver = true;
    UpdateColour();
}

void CHyperLink::leaveEvent(QEvent* e) {
    QLabel::leaveEvent(e);
    isOver = false;
    UpdateColour();
}

void CHyperLink::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QLabel::mousePressEvent(e);
    if (styleFlags & HLS_FOCUSONCLICK) setFocus(Qt::MouseFocusReason);
    if (styleFlags & HLS_OPENONDOWN) FollowLink();
    isActive = true;
    UpdateColour();
}

// With HLS_OPENONDOWN the press has already opened the link, so the release must not open it a
// second time.
void CHyperLink::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QLabel::mouseReleaseEvent(e);
    // Letting go away from the link is a change of mind.
    if (isActive && !(styleFlags & HLS_OPENONDOWN) && rect().contains(e->position().toPoint()))
        FollowLink();
}

void CHyperLink::focusInEvent(QFocusEvent* e) {
    QLabel::focusInEvent(e);
    isActive = true;
    UpdateColour();
}

// Hover ends here as well, so the link falls back to its visited or plain colour even if no leave
// event has come.
void CHyperLink::focusOutEvent(QFocusEvent* e) {
    QLabel::focusOutEvent(e);
    isActive = false;
    isOver = false;
    UpdateColour();
}

// A held Space repeats its key event; only the first one opens the link, and the repeats go on to
// QLabel.
void CHyperLink::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Space && !e->isAutoRepeat()) {
        FollowLink();
        e->accept();
        return;
    }
    QLabel::keyPressEvent(e);
}
