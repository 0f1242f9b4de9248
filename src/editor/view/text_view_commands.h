#pragma once

#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "commands/command_target.h"
#include "res/accelerators.h"

class CTextView;

// A text view's commands: the table of its handlers and update handlers, and the keys
// that give them while the view has its window. The view's own commands (caret moves,
// copy, select all, bookmarks) are put in on construction; the editing view and the
// parts above the view (the search) add theirs. The application's route takes the table
// as the active view's target, and the view's keys go through the same table.
class TextViewCommands final : public CCommandTarget {
public:
    explicit TextViewCommands(CTextView& view);

    // The accelerator table the view's keys are looked up in; empty without a window.
    void SetKeys(std::span<const Accelerator> table) { keys = table; }
    // The command of a key of the table, or 0.
    int KeyCommand(int key, int modifiers) const;
    // True when `id` has an update handler, which then sets `enabled`.
    bool RuleEnables(int id, bool& enabled);
    // True when the update handler of `id` gives it a check mark state, then in `checked`.
    bool RuleChecks(int id, bool& checked);
    // Offers a key: a key of the table is consumed (true) even when no one carries out
    // its command, and its command is carried out as CarryOut does.
    bool TranslateKey(int key, int modifiers);
    // Carries out `id` unless its update handler says it is disabled; without a handler
    // nothing happens. The view may be gone when this returns.
    void CarryOut(int id);

    // What a command remembers of the view's text (the last search) goes when the view
    // is reset to a new text or buffer.
    void AddResetHandler(std::function<void()> forget) {
        resetHandlers.push_back(std::move(forget));
    }
    // The view was reset: runs the reset handlers.
    void ViewReset();

private:
    // The state the update handler of `id` gives; none without one.
    std::optional<CmdUI> RuleState(int id);

    std::span<const Accelerator> keys;
    std::vector<std::function<void()>> resetHandlers;
};
