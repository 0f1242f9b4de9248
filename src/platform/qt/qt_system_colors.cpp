/*
 * Answers system colour indexes from the Qt application palette. The install call registers a
 * lookup with SetSysColorProvider, and GetSysColor then runs that lookup on each request.
 */
#include "platform/qt/qt_system_colors.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>

#include "platform/system_colors.h"

namespace {
COLORREF PaletteColor(int index) {
    const QPalette palette = QGuiApplication::palette();
    QColor color;
    switch (index) {
        case COLOR_WINDOW:
            // The Active group is named in each case, so the answer does not depend on the
            // palette's current group.
            color = palette.color(QPalette::Active, QPalette::Base);
            break;
        case COLOR_WINDOWTEXT:
            color = palette.color(QPalette::Active, QPalette::Text);
            break;
        case COLOR_SCROLLBAR:
            color = palette.color(QPalette::Active, QPalette::Button);
            break;
        case COLOR_HIGHLIGHT:
            color = palette.color(QPalette::Active, QPalette::Highlight);
            break;
        case COLOR_HIGHLIGHTTEXT:
            color = palette.color(QPalette::Active, QPalette::HighlightedText);
            break;
        default:
            // An index outside the five cases gives black, as the fallback scheme does.
            return RGB(0, 0, 0);
    }
    return RGB(color.red(), color.green(), color.blue());
}
}  // namespace

void InstallQtSystemColors() { SetSysColorProvider(PaletteColor); }
