#pragma once

// Where a window was left, kept in the profile and brought back.

#include <QObject>
#include <QRect>
#include <string>

#include "app/windows/placement_text.h"

class Profile;
class QWidget;

// Keeps where a window was: its normal rectangle and whether it was minimised or
// maximised, in a profile section ("Rectangle", "Iconized", "Maximized"). Top-level
// windows are placed in screen coordinates, MDI document windows in the coordinates of
// the MDI area; a stored rectangle that would leave a window off the screen (the area),
// out of reach or too small to use is brought onto it (see FitPlacement). With
// `saveBarState` on (main window only), the visibility of the window's toolbar and status
// bar goes to the section's "BarState" subsection.
class CFramePlacement : public QObject {
public:
    CFramePlacement(QWidget* owner, std::string sectionName, Profile* profile);

    void SetSaveBarState(bool on) { saveBarState = on; }
    const std::string& SectionName() const { return sectionName; }

    // Reads the saved placement and applies its rectangle (when there is one) and bar
    // state; returns how to show the window, which ShowOwner does.
    PlacementShow LoadPlacement();
    void ShowOwner(PlacementShow show);
    // Writes the window's placement as it is now.
    void SavePlacement();

    // The rectangle the window has when neither minimised nor maximised.
    QRect NormalRect() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::string BarSection() const;
    // A stored rectangle as it is applied: on the screens, or inside the MDI area.
    CRect Fitted(const CRect& placed) const;

    QWidget* owner;
    std::string sectionName;
    Profile* profile;
    bool saveBarState = false;
    // Document windows have no normal geometry of their own in Qt: kept here from their
    // moves and resizes while they are neither minimised nor maximised.
    QRect trackedNormal;
    // The MDI area a document window was placed in before it showed, watched until it does.
    QWidget* areaToShow = nullptr;
};
