/*
 * Describes the program's three menus as constant tables and finds them by number. The tables are
 * built from the bottom up: item arrays first, then popups that refer to them, then kMenus, which
 * ties each list of popups to its menu number. A caller gets a menu from FindMenu, walks its
 * popups and items, and splits each text with MenuItemLabel and MenuItemShortcut. Everything is
 * built at compile time and never changes, so the pointers and views handed out stay valid while
 * the program runs.
 */
#include "res/menus.h"

#include <array>

#include "res/command_ids.h"

namespace {

// The last two fields leave the item enabled and without children; an item that starts out grayed
// is written out in full, as kRecentFilePlaceholder is.
constexpr MenuItem Item(int command, std::string_view text) {
    return {MenuItemKind::Command, command, text, false, {}};
}
constexpr MenuItem Separator() { return {MenuItemKind::Separator, 0, {}, false, {}}; }
// Keeps only a span, not a copy of the items, so `items` must be an array that outlives the menu
// and is defined above its use. A temporary array would leave the popup pointing at dead storage.
constexpr MenuItem Popup(std::string_view text, std::span<const MenuItem> items) {
    return {MenuItemKind::Popup, 0, text, false, items};
}
// Stands where the recent-file list goes; the list replaces it once it has entries.
constexpr MenuItem kRecentFilePlaceholder{
    MenuItemKind::Command, ID_FILE_MRU_FILE1, "Recent File", true, {}};

// Shared by menus 128 and 129: an item added here appears in both.
constexpr std::array kHelpItems = std::to_array<MenuItem>({
    Item(ID_APP_ABOUT, "&About Tagvane..."),
});

// Menu 128: no document open.
constexpr std::array kEmptyFileItems = std::to_array<MenuItem>({
    Item(ID_FILE_NEW, "&New\tCtrl+N"),
    Item(ID_FILE_OPEN, "&Open...\tCtrl+O"),
    Separator(),
    Item(ID_FILE_PRINT_SETUP, "P&rint Setup..."),
    Separator(),
    kRecentFilePlaceholder,
    Separator(),
    Item(ID_APP_EXIT, "E&xit"),
});

constexpr std::array kEmptyViewItems = std::to_array<MenuItem>({
    Item(ID_VIEW_TOOLBAR, "&Toolbar"),
    Item(ID_VIEW_STATUS_BAR, "&Status Bar"),
    Item(ID_OPTIONS, "Options"),
});

constexpr std::array kMainframePopups = std::to_array<MenuItem>({
    Popup("&File", kEmptyFileItems),
    Popup("&View", kEmptyViewItems),
    Popup("&Help", kHelpItems),
});

// Menu 129: a document window is active.
constexpr std::array kDocFileItems = std::to_array<MenuItem>({
    Item(ID_FILE_NEW, "&New\tCtrl+N"),
    Item(ID_FILE_OPEN, "&Open...\tCtrl+O"),
    Item(ID_FILE_CLOSE, "&Close"),
    Item(ID_FILE_SAVE, "&Save\tCtrl+S"),
    Item(ID_FILE_SAVE_AS, "Save &As...\tCtrl+Shift+S"),
    Separator(),
    Item(ID_FILE_PAGE_SETUP, "Page Set&up..."),
    Item(ID_FILE_PRINT, "&Print...\tCtrl+P"),
    Item(ID_FILE_PRINT_PREVIEW, "Print Pre&view"),
    Item(ID_FILE_PRINT_SETUP, "P&rint Setup..."),
    Separator(),
    kRecentFilePlaceholder,
    Separator(),
    Item(ID_APP_EXIT, "E&xit"),
});

// A text shows one shortcut even where the accelerator tables hold more: Redo shows Ctrl+Y, though
// Ctrl+Shift+Z gives the same command. Changing a key means changing both the table and the text
// here.
constexpr std::array kDocEditItems = std::to_array<MenuItem>({
    Item(ID_EDIT_UNDO, "&Undo\tCtrl+Z"),
    Item(ID_EDIT_REDO, "Redo\tCtrl+Y"),
    Separator(),
    Item(ID_EDIT_CUT, "Cu&t\tCtrl+X"),
    Item(ID_EDIT_COPY, "&Copy\tCtrl+C"),
    Item(ID_EDIT_PASTE, "&Paste\tCtrl+V"),
    Separator(),
    Item(ID_EDIT_FIND, "&Find...\tCtrl+F"),
    Item(ID_EDIT_REPEAT, "Find &Next\tF3"),
    Item(ID_EDIT_REPEAT_PREVIOUS, "Find Pre&vious\tShift+F3"),
    Item(ID_EDIT_REPLACE, "R&eplace...\tCtrl+H"),
    Separator(),
    Item(ID_EDIT_GOTO_LINE, "&Go To Line...\tCtrl+G"),
});

// The mnemonic letters in this popup (T, S, O, N, H, B) are all different; a new item needs a
// letter of its own or none, as with "Preview".
constexpr std::array kDocViewItems = std::to_array<MenuItem>({
    Item(ID_VIEW_TOOLBAR, "&Toolbar"),
    Item(ID_VIEW_STATUS_BAR, "&Status Bar"),
    Item(ID_OPTIONS, "&Options"),
    Separator(),
    Item(ID_VIEW_LINE_NUMBERS, "Line &Numbers"),
    Separator(),
    Item(ID_VIEW_SOURCE, "&HTML Source"),
    Item(ID_VIEW_PREVIEW, "Preview"),
    Item(ID_VIEW_TOGGLE, "Toggle Source and Preview\tCtrl+Q"),
    Item(ID_VIEW_REFRESH, "Refresh Preview\tF5"),
    Separator(),
    Item(ID_VIEW_BESIDE, "Preview &Beside Source\tCtrl+Shift+Q"),
    Item(ID_VIEW_FOLLOW_CARET, "Follow the Caret"),
});

// The window layer appends the list of open windows to this popup.
constexpr std::array kDocWindowItems = std::to_array<MenuItem>({
    Item(ID_WINDOW_NEW, "&New Window"),
    Item(ID_WINDOW_CASCADE, "&Cascade"),
    Item(ID_WINDOW_TILE_HORZ, "&Tile"),
    Item(ID_WINDOW_ARRANGE, "&Arrange Icons"),
    Separator(),
    Item(ID_WINDOW_TABS, "&Tabs"),
});

constexpr std::array kDocumentPopups = std::to_array<MenuItem>({
    Popup("&File", kDocFileItems),
    Popup("&Edit", kDocEditItems),
    Popup("&View", kDocViewItems),
    Popup("&Window", kDocWindowItems),
    Popup("&Help", kHelpItems),
});

// Menu 132: the source view shows the items of its first popup at the pointer.
constexpr std::array kContextItems = std::to_array<MenuItem>({
    Item(ID_EDIT_CUT, "Cut\tCtrl+X"),
    Item(ID_EDIT_COPY, "Copy\tCtrl+C"),
    Item(ID_EDIT_PASTE, "Paste\tCtrl+V"),
    Separator(),
    Item(ID_EDIT_UNDO, "Undo\tCtrl+Z"),
    Item(ID_EDIT_REDO, "Redo\tCtrl+Y"),
});

// A MenuResource holds popups, not items, so the context items need this one popup around them.
constexpr std::array kContextPopups = std::to_array<MenuItem>({
    Popup("HTML &Source", kContextItems),
});

// Searched from front to back by number, so the order of the rows is free, but each number should
// stand here once: a second row with it would never be found.
constexpr std::array kMenus = std::to_array<MenuResource>({
    {IDR_MAINFRAME, kMainframePopups},
    {IDR_TAGVNTYPE, kDocumentPopups},
    {IDR_SOURCE_CONTEXT_MENU, kContextPopups},
});

}  // namespace

// The result points into kMenus; the caller must not delete it.
const MenuResource* FindMenu(int id) {
    for (const MenuResource& menu : kMenus)
        if (menu.id == id) return &menu;
    return nullptr;
}

// Without a tab, find gives npos and substr takes the whole text, so a plain label comes back
// unchanged. The "&" stays in.
std::string_view MenuItemLabel(std::string_view text) { return text.substr(0, text.find('\t')); }

std::string_view MenuItemShortcut(std::string_view text) {
    const size_t tab = text.find('\t');
    // The test is needed because npos + 1 wraps round to 0, which would return the whole label as
    // its shortcut. In "&Save\tCtrl+S" the tab is at 5, so the shortcut starts at 6.
    return tab == std::string_view::npos ? std::string_view{} : text.substr(tab + 1);
}
