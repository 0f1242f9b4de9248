#pragma once

class CCommandTarget;
class CEditView;

// Puts the editing view's commands into its command table: Delete, Backspace, Tab and
// Untab, overwrite mode (with its check mark), cut and paste, undo and redo.
void AddEditViewCommands(CCommandTarget& table, CEditView& view);
