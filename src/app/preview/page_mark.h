#pragma once

// The outline of the element at the caret, drawn over the page.

#include <QRectF>
#include <QWidget>

// An outline drawn over the browser, not in the page: the page's layout, its tree and its
// scripts know nothing of it. It lets every click through to the page.
class PageMark : public QWidget {
public:
    // Covers `browser`, following its size.
    explicit PageMark(QWidget* browser);

    // The element's box in the page's own pixels (CSS pixels of its viewport), drawn at
    // `zoom`; an empty box hides the mark.
    void Show(const QRectF& box, double zoom);
    // Where the outline is, in this widget; empty when hidden.
    QRect Outline() const { return isVisible() ? outline : QRect(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRect outline;
};
