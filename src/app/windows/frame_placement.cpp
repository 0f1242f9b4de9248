// Where a window was left: saved to the profile, loaded and shown again.
#include "app/windows/frame_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QWidget>
#include <optional>
#include <vector>

#include "app/windows/placement_fit.h"
#include "platform/profile.h"

namespace {
constexpr char kRectangle[] = "Rectangle";
constexpr char kIconized[] = "Iconized";
constexpr char kMaximized[] = "Maximized";
constexpr char kToolBar[] = "ToolBar";
constexpr char kStatusBar[] = "StatusBar";

bool IsNormal(const QWidget* w) {
    return !(w->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

CRect CRectOf(const QRect& r) {
    return CRect(r.left(), r.top(), r.x() + r.width(), r.y() + r.height());
}

QRect QRectOf(const CRect& r) { return QRect(QPoint(r.left, r.top), QSize(r.Width(), r.Height())); }

// The frame the window manager puts around a top-level window: known once the window has
// been shown; before that, a title bar as tall as the style draws one, which is what must
// stay on the screen.
FrameExtents FrameOf(const QWidget* w) {
    const QRect inner = w->geometry();
    const QRect outer = w->frameGeometry();
    if (w->testAttribute(Qt::WA_WState_Created) && outer != inner)
        return {inner.left() - outer.left(), inner.top() - outer.top(),
                outer.right() - inner.right(), outer.bottom() - inner.bottom()};
    return {0, w->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, w), 0, 0};
}
}  // namespace

CFramePlacement::CFramePlacement(QWidget* owner, std::string section, Profile* profile)
    : QObject(owner), owner(owner), sectionName(std::move(section)), profile(profile) {
    owner->installEventFilter(this);
}

std::string CFramePlacement::BarSection() const { return sectionName + "\\BarState"; }

QRect CFramePlacement::NormalRect() const {
    if (owner->isWindow()) {
        const QRect normal = owner->normalGeometry();
        return normal.isValid() ? normal : owner->geometry();
    }
    if (IsNormal(owner) || !trackedNormal.isValid()) return owner->geometry();
    return trackedNormal;
}

CRect CFramePlacement::Fitted(const CRect& placed) const {
    if (owner->isWindow()) {
        std::vector<CRect> areas;
        const QScreen* primary = QGuiApplication::primaryScreen();
        if (primary) areas.push_back(CRectOf(primary->availableGeometry()));
        for (const QScreen* screen : QGuiApplication::screens())
            if (screen != primary) areas.push_back(CRectOf(screen->availableGeometry()));
        return FitPlacement(placed, areas, kMainWindowMinimum, FrameOf(owner));
    }
    // In the MDI area, whose title bars are part of the windows' rectangles. Before the
    // area shows it has no size of its own yet: it is at most the screen.
    const QWidget* area = owner->parentWidget();
    if (!area) return placed;
    QRect room = area->rect();
    if (!area->isVisible()) {
        const QScreen* screen = area->window()->screen();
        if (!screen) screen = QGuiApplication::primaryScreen();
        if (screen) room = QRect(QPoint(0, 0), screen->availableGeometry().size());
    }
    return FitPlacement(placed, {CRectOf(room)}, kDocumentWindowMinimum);
}

bool CFramePlacement::eventFilter(QObject* watched, QEvent* event) {
    if (watched == areaToShow && event->type() == QEvent::Show) {
        areaToShow->removeEventFilter(this);
        areaToShow = nullptr;
        if (IsNormal(owner)) {
            const QRect r = owner->geometry();
            const QRect fitted = QRectOf(Fitted(CRectOf(r)));
            if (fitted != r) owner->setGeometry(fitted);
        }
        return false;
    }
    if (watched == owner && !owner->isWindow() &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize) && IsNormal(owner))
        trackedNormal = owner->geometry();
    return false;
}

PlacementShow CFramePlacement::LoadPlacement() {
    if (!profile) return PlacementShow::Normal;
    // A malformed text leaves the window where it goes by default; any other is brought
    // where it can be seen and used, and comes back unchanged when it already is.
    if (const std::optional<CRect> stored =
            ReadPlacementRect(profile->GetString(sectionName, kRectangle, ""))) {
        const QRect applied = QRectOf(Fitted(*stored));
        owner->setGeometry(applied);
        trackedNormal = applied;
        // A document window placed before the main window shows is fitted to its real
        // area once that shows.
        if (!owner->isWindow() && owner->parentWidget() && !owner->parentWidget()->isVisible()) {
            areaToShow = owner->parentWidget();
            areaToShow->installEventFilter(this);
        }
    }
    const PlacementShow show = ShowFromProfile(profile->GetInt(sectionName, kIconized, 0),
                                               profile->GetInt(sectionName, kMaximized, 0));
    if (saveBarState) {
        if (auto* frame = qobject_cast<QMainWindow*>(owner)) {
            const std::string bars = BarSection();
            for (QToolBar* bar : frame->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
                bar->setVisible(profile->GetInt(bars, kToolBar, 1) != 0);
            frame->statusBar()->setVisible(profile->GetInt(bars, kStatusBar, 1) != 0);
        }
    }
    return show;
}

void CFramePlacement::ShowOwner(PlacementShow show) {
    switch (show) {
        case PlacementShow::Maximized:
            owner->showMaximized();
            break;
        case PlacementShow::Minimized:
            owner->showMinimized();
            break;
        case PlacementShow::MinimizedFromMaximized:
            // Minimised without being activated, and restoring it maximises it.
            owner->setAttribute(Qt::WA_ShowWithoutActivating);
            owner->setWindowState(Qt::WindowMinimized | Qt::WindowMaximized);
            owner->show();
            owner->setAttribute(Qt::WA_ShowWithoutActivating, false);
            break;
        case PlacementShow::Normal:
            owner->showNormal();
            break;
    }
}

void CFramePlacement::SavePlacement() {
    if (!profile) return;
    const QRect r = NormalRect();
    const Qt::WindowStates state = owner->windowState();
    PlacementShow show = PlacementShow::Normal;
    if (state & Qt::WindowMinimized)
        show = (state & Qt::WindowMaximized) ? PlacementShow::MinimizedFromMaximized
                                             : PlacementShow::Minimized;
    else if (state & Qt::WindowMaximized)
        show = PlacementShow::Maximized;
    int iconized = 0;
    int maximized = 0;
    ProfileFromShow(show, iconized, maximized);
    profile->WriteString(sectionName, kRectangle, FormatPlacementRect(CRectOf(r)));
    profile->WriteInt(sectionName, kIconized, iconized);
    profile->WriteInt(sectionName, kMaximized, maximized);
    if (saveBarState) {
        if (auto* frame = qobject_cast<QMainWindow*>(owner)) {
            const std::string bars = BarSection();
            bool toolBarShown = false;
            for (QToolBar* bar : frame->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
                toolBarShown = toolBarShown || !bar->isHidden();
            profile->WriteInt(bars, kToolBar, toolBarShown ? 1 : 0);
            profile->WriteInt(bars, kStatusBar, frame->statusBar()->isHidden() ? 0 : 1);
        }
    }
}
