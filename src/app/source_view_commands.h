#pragma once

#include "commands/command_target.h"

class CEditView;

// Lets an editing view take part in the command route as the active view: the commands
// it has an update rule for are its own, the rest pass on along the route.
class SourceViewCommands : public CCommandTarget {
public:
    explicit SourceViewCommands(CEditView& view) : view(view) {}

    bool OnCmdMsg(int id) override;
    bool OnUpdateCmdUI(CmdUI& ui) override;
    bool HasHandler(int id) override;

private:
    CEditView& view;
};
