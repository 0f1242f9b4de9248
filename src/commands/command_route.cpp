/*
 * Walks an ordered list of targets to find a command's state and to run it. Execute asks Query
 * first, so a disabled command is never sent to a target.
 */
#include "commands/command_route.h"

#include <utility>

CommandRoute::CommandRoute(std::vector<CCommandTarget*> route) : targets(std::move(route)) {
    // Callers may pass null for a missing target; the loops below rely on none being left.
    std::erase(targets, nullptr);
}

CmdUI CommandRoute::Query(int id) const {
    CmdUI ui;
    ui.id = id;
    for (CCommandTarget* target : targets)
        if (target->OnUpdateCmdUI(ui)) return ui;
    for (CCommandTarget* target : targets) {
        if (target->HasHandler(id)) {
            ui.enabled = true;
            return ui;
        }
    }
    return ui;
}

bool CommandRoute::Execute(int id) const {
    if (!Query(id).enabled) return false;
    for (CCommandTarget* target : targets)
        if (target->OnCmdMsg(id)) return true;  // the route may be gone now: stop here
    return false;
}
