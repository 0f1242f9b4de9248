/*
 * Connects command numbers to the view and its typing through small lambdas. They hold references,
 * so both objects must live as long as the table may call them. A command without an update rule
 * here gets false from the table's OnUpdateCmdUI.
 */
#include "editor/edit/edit_view_commands.h"

#include "commands/command_target.h"
#include "editor/edit/edit_view.h"
#include "editor/edit/typing.h"
#include "editor/text/text_buffer.h"
#include "res/command_ids.h"

void AddEditViewCommands(CCommandTarget& table, CEditView& view, Typing& typing) {
    table.Handle(ID_EDIT_DELETE, [&typing] { typing.DeleteChar(); });
    table.Handle(ID_EDIT_DELETE_BACK, [&typing] { typing.DeleteCharBack(); });
    table.Handle(ID_EDIT_DELETE_WORD, [&typing] { typing.DeleteWord(); });
    table.Handle(ID_EDIT_DELETE_WORD_BACK, [&typing] { typing.DeleteWordBack(); });
    table.Handle(ID_EDIT_TAB, [&typing] { typing.InsertTab(); });
    table.Handle(ID_EDIT_UNTAB, [&typing] { typing.RemoveTab(); });
    table.Handle(ID_EDIT_SWITCH_OVRMODE, [&view] { view.ToggleOverwriteMode(); });
    // The rule sets the check mark; the command itself is always available.
    table.Update(ID_EDIT_SWITCH_OVRMODE, [&view](CmdUI& ui) {
        // CmdUI starts out disabled, so a rule that only set the check mark would leave the
        // command off.
        ui.Enable();
        ui.SetCheck(view.IsOverwriteMode());
    });
    table.Handle(ID_EDIT_CUT, [&view] { view.Cut(); });
    // The rule looks at the selection alone; whether the buffer may change is tested in Cut
    // itself.
    table.Update(ID_EDIT_CUT, [&view](CmdUI& ui) { ui.Enable(view.HasSelection()); });
    table.Handle(ID_EDIT_PASTE, [&view] { view.Paste(); });
    table.Update(ID_EDIT_PASTE, [&view](CmdUI& ui) { ui.Enable(view.ClipboardHasText()); });
    table.Handle(ID_EDIT_UNDO, [&view] { view.UndoStep(); });
    // The view may have no buffer; testing that first leaves the command disabled.
    table.Update(ID_EDIT_UNDO,
                 [&view](CmdUI& ui) { ui.Enable(view.Buffer() && view.Buffer()->CanUndo()); });
    table.Handle(ID_EDIT_REDO, [&view] { view.RedoStep(); });
    table.Update(ID_EDIT_REDO,
                 [&view](CmdUI& ui) { ui.Enable(view.Buffer() && view.Buffer()->CanRedo()); });
}
