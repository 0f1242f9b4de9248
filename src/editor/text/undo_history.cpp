#include "editor/text/undo_history.h"

#include <utility>

void CUndoHistory::Restart() {
    position = 0;
    savePoint = 0;
    inGroup = false;
    groupStartPending = false;
    limit = kLimit;
}

void CUndoHistory::OpenGroup(bool mergeWithPrevious) {
    inGroup = true;
    groupStartPending = position == 0 || !mergeWithPrevious ||
                        (entries[std::size_t(position - 1)].flags & UE_NO_MERGE) != 0;
}

void CUndoHistory::Seal() {
    if (position > 0) entries[std::size_t(position - 1)].flags |= UE_NO_MERGE;
}

UndoEntry& CUndoHistory::Record(bool insertion, CPoint start, CPoint end, std::string text,
                                std::vector<std::size_t> loneCrs) {
    // A new change forgets what was undone; a save point among the forgotten entries
    // can never be reached again.
    if (position < int(entries.size())) {
        if (savePoint > position) savePoint = -1;
        entries.erase(entries.begin() + position, entries.end());
    }

    // At the limit the oldest group goes; the save point moves down with the entries
    // that stay, or becomes unreachable when it lay within the dropped ones.
    if (int(entries.size()) >= limit) {
        std::size_t dropped = 1;
        while (dropped < entries.size() && !(entries[dropped].flags & UE_GROUP_START)) ++dropped;
        entries.erase(entries.begin(), entries.begin() + std::ptrdiff_t(dropped));
        savePoint = savePoint >= int(dropped) ? savePoint - int(dropped) : -1;
    }

    std::uint32_t flags = insertion ? std::uint32_t(UE_INSERT) : 0u;
    if (groupStartPending) {
        flags |= UE_GROUP_START;
        groupStartPending = false;
    }
    if (entries.empty()) flags |= UE_GROUP_START;
    entries.push_back(
        UndoEntry{flags, start, end, std::move(text), nullptr, nullptr, std::move(loneCrs)});
    position = int(entries.size());
    return entries.back();
}
