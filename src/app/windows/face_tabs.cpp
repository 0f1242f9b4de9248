// The tab bar of a document window's faces, which can show both as chosen.
#include "app/windows/face_tabs.h"

#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStylePainter>

FaceTabs::FaceTabs(QWidget* parent) : QTabBar(parent) {}

void FaceTabs::SetBothChosen(bool both) {
    if (both == bothChosen) return;
    bothChosen = both;
    update();
}

void FaceTabs::paintEvent(QPaintEvent* event) {
    if (!bothChosen) {
        QTabBar::paintEvent(event);
        return;
    }
    // The style draws the tabs it is told are selected as chosen; here that is every one.
    QStylePainter painter(this);
    QStyleOptionTabBarBase base;
    base.initFrom(this);
    base.shape = shape();
    base.rect = rect();
    base.selectedTabRect = tabRect(currentIndex());
    base.tabBarRect = tabRect(0).united(tabRect(count() - 1));
    if (drawBase()) painter.drawPrimitive(QStyle::PE_FrameTabBarBase, base);
    for (int i = 0; i < count(); ++i) {
        QStyleOptionTab tab;
        initStyleOption(&tab, i);
        tab.state |= QStyle::State_Selected;
        painter.drawControl(QStyle::CE_TabBarTab, tab);
    }
}

void FaceTabs::mousePressEvent(QMouseEvent* event) {
    if (bothChosen && event->button() == Qt::LeftButton) {
        const int index = tabAt(event->position().toPoint());
        if (index >= 0) {
            Q_EMIT faceAskedAlone(index);
            return;
        }
    }
    QTabBar::mousePressEvent(event);
}
