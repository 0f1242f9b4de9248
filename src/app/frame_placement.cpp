/*
 * Restores a window's place from a profile section and writes it back when asked. LoadPlacement
 * applies the rectangle and hands back a show state for ShowOwner, so the rectangle is in place
 * before the window is maximised or minimised. SavePlacement reads the live window state and takes
 * the rectangle from NormalRect, which for a document window relies on what the event filter has
 * recorded. Without a profile, loading gives Normal and saving does nothing.
 */
#include "app/frame_placement.h"

#include <QEvent>
#include <QMainWindow>
#include <QStatusBar>
#include <QToolBar>
#include <QWidget>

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
}  // namespace

CFramePlacement::CFramePlacement(QWidget* owner, std::string section, Profile* profile)
    : QObject(owner), owner(owner), sectionName(std::move(section)), profile(profile) {
    owner->installEventFilter(this);
}

std::string CFramePlacement::BarSection() const { return sectionName + "\\BarState"; }

// A top-level window has Qt's own normalGeometry, with the current geometry as the fallback while
// that is invalid. A document window uses its live geometry when normal and the last tracked one
// otherwise.
QRect CFramePlacement::NormalRect() const {
    if (owner->isWindow()) {
        const QRect normal = owner->normalGeometry();
        return normal.isValid() ? normal : owner->geometry();
    }
    if (IsNormal(owner) || !trackedNormal.isValid()) return owner->geometry();
    return trackedNormal;
}

bool CFramePlacement::eventFilter(QObject* watched, QEvent* event) {
    if (watched == owner && !owner->isWindow() &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize) && IsNormal(owner))
        trackedNormal = owner->geometry();
    // False lets the owner go on to handle the event as usual.
    return false;
}

PlacementShow CFramePlacement::LoadPlacement() {
    if (!profile) return PlacementShow::Normal;
    const std::string rect = profile->GetString(sectionName, kRectangle, "");
    if (!rect.empty()) {
        // Applied as read: a rectangle off the screen stays off the screen.
        const CRect r = ParsePlacementRect(rect);
        const QRect applied(QPoint(r.left, r.top), QSize(r.Width(), r.Height()));
        owner->setGeometry(applied);
        // Set by hand because a widget that is still hidden gets its move and resize events only
        // when it is about to be shown.
        trackedNormal = applied;
    }
    const PlacementShow show = ShowFromProfile(profile->GetInt(sectionName, kIconized, 0),
                                               profile->GetInt(sectionName, kMaximized, 0));
    if (saveBarState) {
        if (auto* frame = qobject_cast<QMainWindow*>(owner)) {
            const std::string bars = BarSection();
            // One stored value covers every direct toolbar; a missing value counts as shown.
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
            // Cleared again so that later shows can activate the window.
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
    // Minimised is tested first, since a minimised window can carry the maximised flag too, and
    // that pair has its own state.
    if (state & Qt::WindowMinimized)
        show = (state & Qt::WindowMaximized) ? PlacementShow::MinimizedFromMaximized
                                             : PlacementShow::Minimized;
    else if (state & Qt::WindowMaximized)
        show = PlacementShow::Maximized;
    int iconized = 0;
    int maximized = 0;
    ProfileFromShow(show, iconized, maximized);
    // Right and bottom are stored one past the last pixel: x 10 and width 100 give 110, where
    // QRect::right() would give 109, so that the width comes back as 100 on loading.
    profile->WriteString(
        sectionName, kRectangle,
        FormatPlacementRect(CRect(r.left(), r.top(), r.x() + r.width(), r.y() + r.height())));
    profile->WriteInt(sectionName, kIconized, iconized);
    profile->WriteInt(sectionName, kMaximized, maximized);
    if (saveBarState) {
        if (auto* frame = qobject_cast<QMainWindow*>(owner)) {
            const std::string bars = BarSection();
            bool toolBarShown = false;
            // isHidden() is the bar's own flag, so hiding the whole window does not make its bars
            // count as hidden. One shown toolbar is enough to store 1.
            for (QToolBar* bar : frame->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
                toolBarShown = toolBarShown || !bar->isHidden();
            profile->WriteInt(bars, kToolBar, toolBarShown ? 1 : 0);
            profile->WriteInt(bars, kStatusBar, frame->statusBar()->isHidden() ? 0 : 1);
        }
    }
}
