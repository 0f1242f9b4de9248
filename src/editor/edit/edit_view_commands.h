#pragma once

class CCommandTarget;
class CEditView;
class Typing;

// Puts the editing view's commands into its command table: Delete, Backspace, Tab and
// Untab (done by the view's typing), overwrite mode (with its check mark), cut and
// paste, undo and redo.
void AddEditViewCommands(CCommandTarget& table, CEditView& view, Typing& typing);
