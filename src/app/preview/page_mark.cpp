// The outline of the element at the caret, drawn over the page.
#include "app/preview/page_mark.h"

#include <QEvent>
#include <QPainter>

namespace {
// Width of the outline, in this widget's pixels. paintEvent insets by half of it in whole numbers,
// so it has to stay even.
constexpr int kPen = 2;
}

PageMark::PageMark(QWidget* browser) : QWidget(browser) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    browser->installEventFilter(this);
    setGeometry(browser->rect());
    hide();
}

void PageMark::Show(const QRectF& box, double zoom) {
    if (box.width() <= 0 && box.height() <= 0) {
        hide();
        return;
    }
    const QRectF scaled(box.x() * zoom, box.y() * zoom, box.width() * zoom, box.height() * zoom);
    // Just outside the element's box, so that its own border stays to be seen.
    outline = scaled.toAlignedRect().adjusted(-kPen, -kPen, kPen, kPen);
    raise();
    show();
    update();
}

void PageMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor colour = palette().color(QPalette::Highlight);
    painter.setPen(QPen(colour, kPen));
    // A pen paints half its width on either side of the line, so an inset of 1 keeps the stroke
    // inside the outline.
    painter.drawRect(outline.adjusted(kPen / 2, kPen / 2, -kPen / 2, -kPen / 2));
    colour.setAlpha(40);
    painter.fillRect(outline.adjusted(kPen, kPen, -kPen, -kPen), colour);
}

bool PageMark::eventFilter(QObject* watched, QEvent* event) {
    // A child added to the browser later would be stacked above the mark, hence the raise.
    if (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded) {
        setGeometry(static_cast<QWidget*>(watched)->rect());
        raise();
    }
    return QWidget::eventFilter(watched, event);
}
