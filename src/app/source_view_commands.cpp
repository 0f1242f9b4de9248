/*
 * Routes commands to an editing view, asking its OnUpdateCommand first: the return value claims
 * the id, while the enabled flag is separate, so HasHandler accepts a disabled command too.
 */
#include "app/source_view_commands.h"

#include "editor/edit/edit_view.h"

bool SourceViewCommands::OnCmdMsg(int id) { return HasHandler(id) && view.OnCommand(id); }

bool SourceViewCommands::OnUpdateCmdUI(CmdUI& ui) {
    bool enabled = false;
    if (!view.OnUpdateCommand(ui.id, enabled)) return false;
    ui.Enable(enabled);
    bool checked = false;
    if (view.OnUpdateCommandCheck(ui.id, checked)) ui.SetCheck(checked);
    return true;
}

bool SourceViewCommands::HasHandler(int id) {
    bool enabled = false;
    return view.OnUpdateCommand(id, enabled);
}
