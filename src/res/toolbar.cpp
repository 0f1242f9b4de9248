/*
 * Holds the toolbar buttons and status-bar panes as constant tables in display order and hands
 * them out as spans, so reordering the rows reorders what the callers see.
 */
#include "res/toolbar.h"

#include <array>

#include "res/command_ids.h"

namespace {

// Recognised by its command number alone; both icon names stay empty.
constexpr ToolbarButton kSeparator{ID_SEPARATOR, {}, {}};

constexpr std::array kMainToolbar = std::to_array<ToolbarButton>({
    {ID_FILE_NEW, "toolbar/document-new.svg", "document-new"},
    {ID_FILE_OPEN, "toolbar/document-open.svg", "document-open"},
    {ID_FILE_SAVE, "toolbar/document-save.svg", "document-save"},
    kSeparator,
    {ID_EDIT_CUT, "toolbar/edit-cut.svg", "edit-cut"},
    {ID_EDIT_COPY, "toolbar/edit-copy.svg", "edit-copy"},
    {ID_EDIT_PASTE, "toolbar/edit-paste.svg", "edit-paste"},
    kSeparator,
    {ID_FILE_PRINT, "toolbar/document-print.svg", "document-print"},
    kSeparator,
    {ID_VIEW_REFRESH, "toolbar/view-refresh.svg", "view-refresh"},
    kSeparator,
    {ID_APP_ABOUT, "toolbar/help-about.svg", "help-about"},
});

constexpr std::array kStatusBarPanes = std::to_array<int>({
    ID_SEPARATOR,
    ID_INDICATOR_CAPS,
    ID_INDICATOR_NUM,
    ID_INDICATOR_SCRL,
});

}  // namespace

// The span refers to a table with static storage, so callers may keep it without copying.
std::span<const ToolbarButton> MainToolbar() { return kMainToolbar; }
std::span<const int> StatusBarPanes() { return kStatusBarPanes; }
