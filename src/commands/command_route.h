#pragma once

#include <vector>

#include "commands/command_target.h"

// The targets a command passes, in order: the active view, its document window, the
// document, the main window, the application. A command goes to the first target that
// handles it, and only when it is enabled: the first update handler along the route
// decides; without one, a command is enabled when some target handles it.
class CommandRoute {
public:
    explicit CommandRoute(std::vector<CCommandTarget*> targets);

    CmdUI Query(int id) const;
    // Carries out `id` if it is enabled; false when it is disabled or nobody handles it.
    bool Execute(int id) const;

private:
    std::vector<CCommandTarget*> targets;
};
