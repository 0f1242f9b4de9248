/*
 * Fills a text view's command table and carries out the commands its keys stand for. A key goes
 * from TranslateKey through KeyCommand to CarryOut, which asks the command's update rule before
 * running its handler. The handlers keep a reference to the view, so the view must outlive the
 * table.
 */
#include "editor/view/text_view_commands.h"

#include <algorithm>

#include "editor/view/text_view.h"
#include "res/command_ids.h"

namespace {
// A caret move's two commands, plain and extending the selection. The move is a template
// argument so that each handler captures the view alone: a handler that fits in
// std::function's own storage runs (at every key press) without allocating.
template <void (CTextView::*Step)(bool extend)>
void AddMove(CCommandTarget& table, CTextView& view, int plain, int extended) {
    table.Handle(plain, [&view] { (view.*Step)(false); });
    table.Handle(extended, [&view] { (view.*Step)(true); });
}

// Ctrl+G: the caret to the start of the line asked for, shown.
void GoToLine(CTextView& view) {
    const int count = view.ViewLineCount();
    // People count lines from 1 and the view from 0, hence the added one here and the one taken
    // off below.
    const int asked = view.Host().AskLineNumber(view.CursorPos().y + 1, count);
    if (asked <= 0) return;
    // A number past the end goes to the last line: 250 asked of 100 lines gives index 99.
    const CPoint pt(0, std::min(asked, count) - 1);
    view.PlaceCursor(pt);
    // Equal ends empty the selection and repaint the lines it covered; the anchor then follows so
    // that a later extending move starts here.
    view.SelectRange(pt, pt);
    view.PlaceAnchor(pt);
    view.ScrollIntoView(pt);
}
}  // namespace

// Runs while the view itself is being constructed, so it only stores handlers and calls nothing on
// the view.
TextViewCommands::TextViewCommands(CTextView& view) {
    AddMove<&CTextView::CaretLeft>(*this, view, ID_EDIT_CHAR_LEFT, ID_EDIT_EXT_CHAR_LEFT);
    AddMove<&CTextView::CaretRight>(*this, view, ID_EDIT_CHAR_RIGHT, ID_EDIT_EXT_CHAR_RIGHT);
    AddMove<&CTextView::CaretWordLeft>(*this, view, ID_EDIT_WORD_LEFT, ID_EDIT_EXT_WORD_LEFT);
    AddMove<&CTextView::CaretWordRight>(*this, view, ID_EDIT_WORD_RIGHT, ID_EDIT_EXT_WORD_RIGHT);
    AddMove<&CTextView::CaretUp>(*this, view, ID_EDIT_LINE_UP, ID_EDIT_EXT_LINE_UP);
    AddMove<&CTextView::CaretDown>(*this, view, ID_EDIT_LINE_DOWN, ID_EDIT_EXT_LINE_DOWN);
    Handle(ID_EDIT_SCROLL_UP, [&view] { view.ScrollLineUp(); });
    Handle(ID_EDIT_SCROLL_DOWN, [&view] { view.ScrollLineDown(); });
    AddMove<&CTextView::CaretPageUp>(*this, view, ID_EDIT_PAGE_UP, ID_EDIT_EXT_PAGE_UP);
    AddMove<&CTextView::CaretPageDown>(*this, view, ID_EDIT_PAGE_DOWN, ID_EDIT_EXT_PAGE_DOWN);
    AddMove<&CTextView::CaretLineEnd>(*this, view, ID_EDIT_LINE_END, ID_EDIT_EXT_LINE_END);
    AddMove<&CTextView::CaretLineStart>(*this, view, ID_EDIT_HOME, ID_EDIT_EXT_HOME);
    AddMove<&CTextView::CaretTextStart>(*this, view, ID_EDIT_TEXT_BEGIN, ID_EDIT_EXT_TEXT_BEGIN);
    AddMove<&CTextView::CaretTextEnd>(*this, view, ID_EDIT_TEXT_END, ID_EDIT_EXT_TEXT_END);

    Handle(ID_EDIT_COPY, [&view] { view.CopySelection(); });
    Update(ID_EDIT_COPY, [&view](CmdUI& ui) { ui.Enable(view.HasSelection()); });
    Handle(ID_EDIT_SELECT_ALL, [&view] { view.SelectWholeText(); });
    Handle(ID_EDIT_GOTO_LINE, [&view] { GoToLine(view); });
    Update(ID_EDIT_GOTO_LINE, [&view](CmdUI& ui) { ui.Enable(view.ViewLineCount() > 0); });
    Update(ID_EDIT_SELECT_ALL, [](CmdUI& ui) { ui.Enable(); });

    Handle(ID_EDIT_CLEAR_BOOKMARKS, [] {});  // bound to a key, deliberately inert
    // The ten ids must be consecutive, as the offset from the first is the bookmark's number:
    // first id plus 3 is bookmark 3.
    HandleRange(ID_EDIT_TOGGLE_BOOKMARK0, ID_EDIT_TOGGLE_BOOKMARK0 + 9,
                [&view](int id) { view.ToggleBookmark(id - ID_EDIT_TOGGLE_BOOKMARK0); });
    HandleRange(ID_EDIT_GO_BOOKMARK0, ID_EDIT_GO_BOOKMARK0 + 9,
                [&view](int id) { view.GoToBookmark(id - ID_EDIT_GO_BOOKMARK0); });
}

int TextViewCommands::KeyCommand(int key, int modifiers) const {
    // 0 means no command, so no command in the table can use it as its id.
    return keys.empty() ? 0 : TranslateAccelerator(keys, key, modifiers);
}

std::optional<CmdUI> TextViewCommands::RuleState(int id) {
    CmdUI ui;
    ui.id = id;
    // An empty result keeps "no rule" apart from "disabled", which CarryOut treats differently.
    if (!OnUpdateCmdUI(ui)) return std::nullopt;
    return ui;
}

bool TextViewCommands::RuleEnables(int id, bool& enabled) {
    const std::optional<CmdUI> ui = RuleState(id);
    // Without a rule the caller's `enabled` keeps its value.
    if (ui) enabled = ui->enabled;
    return ui.has_value();
}

bool TextViewCommands::RuleChecks(int id, bool& checked) {
    const std::optional<CmdUI> ui = RuleState(id);
    // A rule that only enables or disables leaves `checkSet` unset, and `checked` is then not
    // touched.
    if (!ui || !ui->checkSet) return false;
    checked = ui->checked;
    return true;
}

bool TextViewCommands::TranslateKey(int key, int modifiers) {
    const int command = KeyCommand(key, modifiers);
    if (command == 0) return false;
    // No member may be used after this call, because the command can destroy the view and this
    // table with it.
    CarryOut(command);
    return true;
}

void TextViewCommands::CarryOut(int id) {
    // Without an update handler the command is carried out, if anyone handles it.
    const std::optional<CmdUI> ui = RuleState(id);
    if (ui && !ui->enabled) return;
    OnCmdMsg(id);
}

void TextViewCommands::ViewReset() {
    // A handler must not add another one from here: growing the vector would invalidate the loop's
    // iterators.
    for (const auto& forget : resetHandlers) forget();
}
