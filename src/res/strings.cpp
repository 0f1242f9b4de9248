/*
 * Holds the program's texts in one constant table, sorted by number, and cuts them into fields.
 * LoadString finds an entry by binary search, and StringField picks one part of a text whose parts
 * are separated by line feeds. StatusPrompt, ToolTipText and DocTemplateField combine the two: for
 * a command the first field is the status bar prompt and the second the tool tip. The results are
 * views into string literals, so nothing is allocated and they stay valid while the program runs.
 * An unknown number or a missing field gives an empty view, not an error.
 */
#include "res/strings.h"

#include <algorithm>
#include <array>

#include "res/command_ids.h"

namespace {

// Some texts have a single field, and in others the line feed is part of the message, as in
// IDS_TEXT_NOT_FOUND; the table does not tell these apart, so the caller must know which function
// suits a number.
struct StringEntry {
    int id;
    std::string_view text;
};

// Shared by the sixteen recent-file commands. It has no line feed, so these commands have a prompt
// but an empty tool tip.
constexpr std::string_view kRecentFile = "Open this document";

// Kept in ascending order of number: looked up by binary search.
constexpr std::array kStrings = std::to_array<StringEntry>({
    {IDR_MAINFRAME, "Tagvane"},
    {IDR_TAGVNTYPE, "\nTagvn\nTagvn\nTagvn Files (*.htm)\n.htm\nTagvane.Document\nTagvn Document"},
    {IDS_TEXT_NOT_FOUND, "Text Not Found\n%s"},
    {ID_VIEW_SOURCE, "View the HTML source\nView the HTML source"},
    {ID_VIEW_PREVIEW, "Preview the HTML as in browser\nPreview the HTML as in browser"},
    {IDS_HTML_FILTER_PATTERNS, "*.htm;*.html;*.htx;*.shtm;*.shtml;*.asp;*.aspx;*.ascx"},
    {ID_OPTIONS, "Open program Options\nOptions"},
    {ID_VIEW_TOGGLE, "Toggle Source and Preview windows\nToggle Source and Preview (Ctrl+Q)"},
    {ID_VIEW_REFRESH,
     "Refresh Preview Window by reloading HTML source code\nRefresh Preview Window (F5)"},
    {ID_EDIT_REPEAT_PREVIOUS, "Find the last searched text again, the other way\nFind Previous"},
    {ID_EDIT_GOTO_LINE, "Move to a line of the document by its number\nGo To Line"},
    {ID_WINDOW_TABS, "Show the document windows as tabs across the top\nTabs"},
    {ID_VIEW_LINE_NUMBERS, "Show the line numbers beside the source\nLine Numbers"},
    {ID_VIEW_BESIDE,
     "Show the preview beside the source, refreshed as you type\nPreview Beside Source "
     "(Ctrl+Shift+Q)"},
    {ID_VIEW_FOLLOW_CARET,
     "Mark the element at the caret in the preview beside the source\nFollow the Caret"},
    {IDS_APP_NAME, "Tagvane"},
    {IDS_IDLE_MESSAGE, "Ready"},
    {ID_FILE_NEW, "Create a new document\nNew (Ctrl+N)"},
    {ID_FILE_OPEN, "Open an existing document\nOpen (Ctrl+O)"},
    {ID_FILE_CLOSE, "Close the active document\nClose"},
    {ID_FILE_SAVE, "Save the active document\nSave"},
    {ID_FILE_SAVE_AS, "Save the active document with a new name\nSave As"},
    {ID_FILE_PAGE_SETUP, "Change the printing options\nPage Setup"},
    {ID_FILE_PRINT_SETUP, "Change the printer and printing options\nPrint Setup"},
    {ID_FILE_PRINT, "Print the active document\nPrint"},
    {ID_FILE_PRINT_PREVIEW, "Display full pages\nPrint Preview"},
    {ID_FILE_MRU_FILE1 + 0, kRecentFile},
    {ID_FILE_MRU_FILE1 + 1, kRecentFile},
    {ID_FILE_MRU_FILE1 + 2, kRecentFile},
    {ID_FILE_MRU_FILE1 + 3, kRecentFile},
    {ID_FILE_MRU_FILE1 + 4, kRecentFile},
    {ID_FILE_MRU_FILE1 + 5, kRecentFile},
    {ID_FILE_MRU_FILE1 + 6, kRecentFile},
    {ID_FILE_MRU_FILE1 + 7, kRecentFile},
    {ID_FILE_MRU_FILE1 + 8, kRecentFile},
    {ID_FILE_MRU_FILE1 + 9, kRecentFile},
    {ID_FILE_MRU_FILE1 + 10, kRecentFile},
    {ID_FILE_MRU_FILE1 + 11, kRecentFile},
    {ID_FILE_MRU_FILE1 + 12, kRecentFile},
    {ID_FILE_MRU_FILE1 + 13, kRecentFile},
    {ID_FILE_MRU_FILE1 + 14, kRecentFile},
    {ID_FILE_MRU_FILE1 + 15, kRecentFile},
    {ID_EDIT_CLEAR, "Erase the selection\nErase"},
    {ID_EDIT_CLEAR_ALL, "Erase everything\nErase All"},
    {ID_EDIT_COPY, "Copy the selection and put it on the Clipboard\nCopy (Ctrl+C)"},
    {ID_EDIT_CUT, "Cut the selection and put it on the Clipboard\nCut (Ctrl+X)"},
    {ID_EDIT_FIND, "Find the specified text\nFind"},
    {ID_EDIT_PASTE, "Insert Clipboard contents\nPaste (Ctrl+V)"},
    {ID_EDIT_REPEAT, "Repeat the last action\nRepeat"},
    {ID_EDIT_REPLACE, "Replace specific text with different text\nReplace"},
    {ID_EDIT_SELECT_ALL, "Select the entire document\nSelect All"},
    {ID_EDIT_UNDO, "Undo the last action\nUndo (Ctrl+Z)"},
    {ID_EDIT_REDO, "Redo the previously undone action\nRedo (Ctrl+Y)"},
    {ID_WINDOW_NEW, "Open another window for the active document\nNew Window"},
    {ID_WINDOW_ARRANGE, "Arrange icons at the bottom of the window\nArrange Icons"},
    {ID_WINDOW_CASCADE, "Arrange windows so they overlap\nCascade Windows"},
    {ID_WINDOW_TILE_HORZ, "Arrange windows as non-overlapping tiles\nTile Windows"},
    {ID_WINDOW_TILE_VERT, "Arrange windows as non-overlapping tiles\nTile Windows"},
    {ID_WINDOW_SPLIT, "Split the active window into panes\nSplit"},
    {ID_APP_ABOUT, "Display program information, version number and copyright\nAbout"},
    {ID_APP_EXIT, "Quit the application; prompts to save documents\nExit"},
    {ID_NEXT_PANE, "Switch to the next window pane\nNext Pane"},
    {ID_PREV_PANE, "Switch back to the previous window pane\nPrevious Pane"},
    {ID_INDICATOR_EXT, "EXT"},
    {ID_INDICATOR_CAPS, "CAP"},
    {ID_INDICATOR_NUM, "NUM"},
    {ID_INDICATOR_SCRL, "SCRL"},
    {ID_INDICATOR_OVR, "OVR"},
    {ID_INDICATOR_REC, "REC"},
    {ID_VIEW_TOOLBAR, "Show or hide the toolbar\nToggle ToolBar"},
    {ID_VIEW_STATUS_BAR, "Show or hide the status bar\nToggle StatusBar"},
    {IDS_SC_SIZE, "Change the window size"},
    {IDS_SC_MOVE, "Change the window position"},
    {IDS_SC_MINIMIZE, "Reduce the window to an icon"},
    {IDS_SC_MAXIMIZE, "Enlarge the window to full size"},
    {IDS_SC_NEXT_WINDOW, "Switch to the next document window"},
    {IDS_SC_PREV_WINDOW, "Switch to the previous document window"},
    {IDS_SC_CLOSE, "Close the active window and prompts to save the documents"},
    {IDS_SC_RESTORE, "Restore the window to normal size"},
    {IDS_SC_TASK_LIST, "Activate Task List"},
    {IDS_SC_ACTIVATE_CHILD, "Activate this window"},
    {IDS_OPEN_FILE_TITLE, "Open"},
    {IDS_SAVE_FILE_TITLE, "Save As"},
    {IDS_ALL_FILES_FILTER, "All Files (*.*)"},
    {IDS_PREVIEW_CLOSE, "Close print preview mode\nCancel Preview"},
});

// Compares each entry with the one before it, hence the start at 1. The >= refuses repeats as well
// as wrong order: numbers 5, 7, 7 fail at the third entry.
constexpr bool StrictlyAscending() {
    for (size_t i = 1; i < kStrings.size(); ++i)
        if (kStrings[i - 1].id >= kStrings[i].id) return false;
    return true;
}
// The order depends on the values in command_ids.h, so renumbering a command there can stop the
// build here until its row is moved. Without this check a misplaced row could be missed by the
// binary search at run time.
static_assert(StrictlyAscending(), "string numbers must ascend without repeats");

}  // namespace

// Returns the whole text with its line feeds. An empty result means that the number has no entry.
std::string_view LoadString(int id) {
    // The {} keeps the default less-than comparison, and the projection makes it compare each
    // entry's id with `id`.
    const auto it = std::ranges::lower_bound(kStrings, id, {}, &StringEntry::id);
    // lower_bound gives the first entry whose number is not below `id`. That may be the next
    // higher number, or the end when `id` is above them all, so both cases are ruled out before
    // the text is used.
    return it != kStrings.end() && it->id == id ? it->text : std::string_view{};
}

// Fields count from 0. With the IDR_TAGVNTYPE text, index 0 is empty because the text begins with
// a line feed, index 1 is "Tagvn", index 4 is ".htm" and index 7 is past the last field, so empty.
// An empty field and a missing one look the same to the caller.
std::string_view StringField(std::string_view text, int index) {
    // Each pass drops one field and its line feed. A negative index skips the loop and so acts
    // like 0.
    for (; index > 0; --index) {
        const size_t lf = text.find('\n');
        if (lf == std::string_view::npos) return {};
        // Shortens only the local view; the table's text is untouched.
        text.remove_prefix(lf + 1);
    }
    // The last field has no line feed after it; find then gives npos and substr takes all that is
    // left.
    return text.substr(0, text.find('\n'));
}

// A text without a line feed, such as "Ready", comes back whole.
std::string_view StatusPrompt(int id) { return StringField(LoadString(id), 0); }

// For ID_FILE_NEW this gives "New (Ctrl+N)". The shortcut is typed into the text, so it has to be
// kept in step with the accelerator tables by hand.
std::string_view ToolTipText(int id) { return StringField(LoadString(id), 1); }

// The numeric value of `field` is used as the position in the text, so the DocField values and the
// order of the fields in the IDR_TAGVNTYPE entry must change together.
std::string_view DocTemplateField(DocField field) {
    return StringField(LoadString(IDR_TAGVNTYPE), static_cast<int>(field));
}
