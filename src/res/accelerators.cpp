/*
 * Turns a key press into a command number by looking it up in one of two constant tables. One
 * table serves the text views, the other the main window and document windows; callers get a table
 * as a span and hand it to TranslateAccelerator with the key and its modifier bits. No state is
 * kept, and a key without an entry gives 0, so a caller can go on to another table.
 */
#include "res/accelerators.h"

#include <array>

#include "res/command_ids.h"

namespace {

// Short forms for the rows below. Each is a separate bit, so C | S is 2 | 1 = 3.
constexpr int S = ACC_SHIFT;
constexpr int C = ACC_CTRL;
constexpr int A = ACC_ALT;

// The bookmark rows add the digit to a base number: Ctrl+Shift+3 gives ID_EDIT_TOGGLE_BOOKMARK0 +
// 3 and Alt+3 gives ID_EDIT_GO_BOOKMARK0 + 3. Both id ranges must therefore stay ten consecutive
// numbers.
constexpr std::array kTextView = std::to_array<Accelerator>({
    {VK_DELETE, 0, ID_EDIT_DELETE},
    {VK_BACK, 0, ID_EDIT_DELETE_BACK},
    {VK_BACK, C, ID_EDIT_DELETE_WORD_BACK},
    {VK_DELETE, C, ID_EDIT_DELETE_WORD},
    {VK_TAB, 0, ID_EDIT_TAB},
    {VK_TAB, S, ID_EDIT_UNTAB},
    {VK_INSERT, 0, ID_EDIT_SWITCH_OVRMODE},
    {VK_LEFT, 0, ID_EDIT_CHAR_LEFT},
    {VK_LEFT, S, ID_EDIT_EXT_CHAR_LEFT},
    {VK_RIGHT, 0, ID_EDIT_CHAR_RIGHT},
    {VK_RIGHT, S, ID_EDIT_EXT_CHAR_RIGHT},
    {VK_LEFT, C, ID_EDIT_WORD_LEFT},
    {VK_LEFT, C | S, ID_EDIT_EXT_WORD_LEFT},
    {VK_RIGHT, C, ID_EDIT_WORD_RIGHT},
    {VK_RIGHT, C | S, ID_EDIT_EXT_WORD_RIGHT},
    {VK_UP, 0, ID_EDIT_LINE_UP},
    {VK_UP, S, ID_EDIT_EXT_LINE_UP},
    {VK_DOWN, 0, ID_EDIT_LINE_DOWN},
    {VK_DOWN, S, ID_EDIT_EXT_LINE_DOWN},
    {VK_UP, C, ID_EDIT_SCROLL_UP},
    {VK_DOWN, C, ID_EDIT_SCROLL_DOWN},
    {VK_PRIOR, 0, ID_EDIT_PAGE_UP},
    {VK_PRIOR, S, ID_EDIT_EXT_PAGE_UP},
    {VK_NEXT, 0, ID_EDIT_PAGE_DOWN},
    {VK_NEXT, S, ID_EDIT_EXT_PAGE_DOWN},
    {VK_END, 0, ID_EDIT_LINE_END},
    {VK_END, S, ID_EDIT_EXT_LINE_END},
    {VK_HOME, 0, ID_EDIT_HOME},
    {VK_HOME, S, ID_EDIT_EXT_HOME},
    {VK_HOME, C, ID_EDIT_TEXT_BEGIN},
    {VK_HOME, C | S, ID_EDIT_EXT_TEXT_BEGIN},
    {VK_END, C, ID_EDIT_TEXT_END},
    {VK_END, C | S, ID_EDIT_EXT_TEXT_END},
    {'0', C | S, ID_EDIT_TOGGLE_BOOKMARK0 + 0},
    {'1', C | S, ID_EDIT_TOGGLE_BOOKMARK0 + 1},
    {'2', C | S, ID_EDIT_TOGGLE_BOOKMARK0 + 2},
    {'3', C | S, ID_EDIT_TOGGLE_BOOKMARK0 + 3},
    {'4', C | S, ID_EDIT_TOGGLE_BOOKMARK0 + 4},
    {'5', C | S, ID_EDIT_TOGGLE_BOOKMARK0 + 5},
    {'6', C | S, ID_EDIT_TOGGLE_BOOKMARK0 + 6},
    {'7', C | S, ID_EDIT_TOGGLE_BOOKMARK0 + 7},
    {'8', C | S, ID_EDIT_TOGGLE_BOOKMARK0 + 8},
    {'9', C | S, ID_EDIT_TOGGLE_BOOKMARK0 + 9},
    {'0', A, ID_EDIT_GO_BOOKMARK0 + 0},
    {'1', A, ID_EDIT_GO_BOOKMARK0 + 1},
    {'2', A, ID_EDIT_GO_BOOKMARK0 + 2},
    {'3', A, ID_EDIT_GO_BOOKMARK0 + 3},
    {'4', A, ID_EDIT_GO_BOOKMARK0 + 4},
    {'5', A, ID_EDIT_GO_BOOKMARK0 + 5},
    {'6', A, ID_EDIT_GO_BOOKMARK0 + 6},
    {'7', A, ID_EDIT_GO_BOOKMARK0 + 7},
    {'8', A, ID_EDIT_GO_BOOKMARK0 + 8},
    {'9', A, ID_EDIT_GO_BOOKMARK0 + 9},
    {VK_F2, C | S, ID_EDIT_CLEAR_BOOKMARKS},
    {'C', C, ID_EDIT_COPY},
    {VK_INSERT, C, ID_EDIT_COPY},
    {'X', C, ID_EDIT_CUT},
    {VK_DELETE, S, ID_EDIT_CUT},
    {'F', C, ID_EDIT_FIND},
    {'V', C, ID_EDIT_PASTE},
    {VK_INSERT, S, ID_EDIT_PASTE},
    {VK_F3, 0, ID_EDIT_REPEAT},
    {VK_F3, S, ID_EDIT_REPEAT_PREVIOUS},
    {'G', C, ID_EDIT_GOTO_LINE},
    {'H', C, ID_EDIT_REPLACE},
    {'A', C, ID_EDIT_SELECT_ALL},
    {'Z', C, ID_EDIT_UNDO},
    {VK_BACK, A, ID_EDIT_UNDO},
    {'Y', C, ID_EDIT_REDO},
    {'Z', C | S, ID_EDIT_REDO},
});

// The copy, cut, paste, undo and redo rows repeat rows of kTextView, so a change to one of these
// keys has to be made in both tables to hold in both.
constexpr std::array kMain = std::to_array<Accelerator>({
    {'N', C, ID_FILE_NEW},
    {'O', C, ID_FILE_OPEN},
    {'S', C, ID_FILE_SAVE},
    {'S', C | S, ID_FILE_SAVE_AS},
    {'P', C, ID_FILE_PRINT},
    {'Q', C, ID_VIEW_TOGGLE},
    {'Q', C | S, ID_VIEW_BESIDE},
    {VK_F5, 0, ID_VIEW_REFRESH},
    {'C', C, ID_EDIT_COPY},
    {VK_INSERT, C, ID_EDIT_COPY},
    {'X', C, ID_EDIT_CUT},
    {VK_DELETE, S, ID_EDIT_CUT},
    {'V', C, ID_EDIT_PASTE},
    {VK_INSERT, S, ID_EDIT_PASTE},
    {VK_BACK, A, ID_EDIT_UNDO},
    {'Y', C, ID_EDIT_REDO},
    {'Z', C | S, ID_EDIT_REDO},
    {VK_F6, 0, ID_NEXT_PANE},
    {VK_F6, S, ID_PREV_PANE},
});

}  // namespace

// The span refers to a constant array that lives as long as the program, so it may be kept.
std::span<const Accelerator> TextViewAccelerators() { return kTextView; }
std::span<const Accelerator> MainAccelerators() { return kMain; }

// The first row that matches wins. Modifiers are compared whole, not bit by bit: in the text view
// table 'Z' with 2 gives undo, with 3 redo, and with 7 nothing.
int TranslateAccelerator(std::span<const Accelerator> table, int key, int modifiers) {
    for (const Accelerator& a : table)
        if (a.key == key && a.modifiers == modifiers) return a.command;
    // 0 means "no command", so no row may use 0 as its command.
    return 0;
}
