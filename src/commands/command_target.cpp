/*
 * Keeps two tables in the order they were filled, one of handlers and one of update handlers. A
 * lookup scans its table from the front and stops at the first entry whose range, both ends
 * included, holds the number.
 */
#include "commands/command_target.h"

#include <utility>

CCommandTarget::~CCommandTarget() = default;

void CCommandTarget::Handle(int id, std::function<void()> handler) {
    // One command is stored as the range id..id, so lookups need a single test; the empty last
    // member makes OnCmdMsg call `command`.
    handlers.push_back({id, id, std::move(handler), nullptr});
}

void CCommandTarget::HandleRange(int first, int last, RangeHandler handler) {
    handlers.push_back({first, last, nullptr, std::move(handler)});
}

void CCommandTarget::Update(int id, UpdateHandler update) {
    updates.push_back({id, id, std::move(update)});
}

void CCommandTarget::UpdateRange(int first, int last, UpdateHandler update) {
    updates.push_back({first, last, std::move(update)});
}

bool CCommandTarget::OnCmdMsg(int id) {
    for (const auto& entry : handlers) {
        if (id < entry.first || id > entry.last) continue;
        // A copy: the handler may close the window that owns this table.
        if (entry.range) {
            RangeHandler handler = entry.range;
            handler(id);
        } else {
            std::function<void()> handler = entry.command;
            handler();
        }
        return true;
    }
    return false;
}

bool CCommandTarget::OnUpdateCmdUI(CmdUI& ui) {
    for (const auto& entry : updates) {
        if (ui.id < entry.first || ui.id > entry.last) continue;
        // Runs in place, not from a copy, so an update handler must not add to `updates` or
        // destroy this target.
        entry.function(ui);
        return true;
    }
    return false;
}

bool CCommandTarget::HasHandler(int id) {
    for (const auto& entry : handlers)
        if (id >= entry.first && id <= entry.last) return true;
    return false;
}
