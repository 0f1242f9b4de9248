// The undo history: grouping, the entry limit, undo, redo and the save point.
#include <cassert>
#include <utility>

#include "editor/text/text_buffer.h"

// Only notes that a group start is due; the next RecordUndo puts the flag on its entry. When
// merging, no start is due, and new entries extend the group before them unless its last entry is
// sealed.
void CTextBuffer::OpenUndoGroup(bool mergeWithPrevious) {
    inGroup = true;
    groupStartPending = undoPosition == 0 || !mergeWithPrevious ||
                        (undoEntries[std::size_t(undoPosition - 1)].flags & UE_NO_MERGE) != 0;
}

// Keeps a later OpenUndoGroup(true) from extending the group that ends here. Without an applied
// entry there is nothing to seal.
void CTextBuffer::SealUndoGroup() {
    if (undoPosition > 0) undoEntries[std::size_t(undoPosition - 1)].flags |= UE_NO_MERGE;
}

void CTextBuffer::SetSavePoint() {
    savePoint = undoPosition;
    SetTextModified(false);
}

void CTextBuffer::RecordUndo(bool insertion, CPoint start, CPoint end, std::string text,
                             std::vector<std::size_t> loneCrs) {
    // A new change forgets what was undone; a save point among the forgotten entries
    // can never be reached again.
    if (undoPosition < int(undoEntries.size())) {
        if (savePoint > undoPosition) savePoint = -1;
        undoEntries.erase(undoEntries.begin() + undoPosition, undoEntries.end());
    }

    // At the limit the oldest group goes; the save point moves down with the entries
    // that stay, or becomes unreachable when it lay within the dropped ones.
    if (int(undoEntries.size()) >= undoLimit) {
        std::size_t dropped = 1;
        while (dropped < undoEntries.size() && !(undoEntries[dropped].flags & UE_GROUP_START))
            ++dropped;
        undoEntries.erase(undoEntries.begin(), undoEntries.begin() + std::ptrdiff_t(dropped));
        // With groups of three and two entries at a limit of five, the first three go: a save
        // point of 4 becomes 1, and one of 2 becomes -1.
        savePoint = savePoint >= int(dropped) ? savePoint - int(dropped) : -1;
    }

    std::uint32_t flags = insertion ? std::uint32_t(UE_INSERT) : 0u;
    if (groupStartPending) {
        flags |= UE_GROUP_START;
        groupStartPending = false;
    }
    // Dropping the oldest group can empty the history while that same group is still being
    // recorded. The entry then has to start a group itself.
    if (undoEntries.empty()) flags |= UE_GROUP_START;
    undoEntries.push_back(
        UndoEntry{flags, start, end, std::move(text), nullptr, nullptr, std::move(loneCrs)});
    undoPosition = int(undoEntries.size());
}

// Keeps the modified mark in line with the save point in both directions. After a save at position
// 3, undoing to 2 marks the text modified and redoing to 3 clears the mark. A save point of -1
// matches no position, so the text stays modified.
void CTextBuffer::AfterUndoStep() {
    if (IsTextModified() && undoPosition == savePoint) SetTextModified(false);
    if (!IsTextModified() && undoPosition != savePoint) SetTextModified(true);
}

// Steps back until the entry that starts the group has been undone, so the whole group goes at
// once, last change first.
bool CTextBuffer::Undo(CPoint& caret) {
    // A refused change would leave the history out of step with the text.
    if (readOnly || undoPosition == 0) return false;
    for (;;) {
        --undoPosition;
        const UndoEntry& entry = undoEntries[std::size_t(undoPosition)];
        // The reload and replace flags are tested first, because a replacement is recorded without
        // UE_INSERT and would otherwise pass for an empty deletion.
        if (entry.flags & UE_RELOAD) {
            SwapInOther(*entry.other, caret);
        } else if (entry.flags & UE_REPLACE) {
            UndoReplace(*entry.batch, caret);
        } else if (entry.flags & UE_INSERT) {
            ApplyDelete(nullptr, entry.start.y, entry.start.x, entry.end.y, entry.end.x);
            caret = entry.start;
        } else {
            if (!entry.text.empty()) {
                int endLine = 0;
                int endChar = 0;
                // ApplyInsert would convert the breaks to the document's style; InsertText brings
                // the deleted ones back as they were, lone CRs included, and so ends exactly at
                // entry.end.
                InsertText(nullptr, entry.start.y, entry.start.x, entry.text, endLine, endChar,
                           &entry.loneCrs);
                assert(CPoint(endChar, endLine) == entry.end);
            }
            caret = entry.end;
        }
        if ((entry.flags & UE_GROUP_START) || undoPosition == 0) break;
    }
    AfterUndoStep();
    return true;
}

bool CTextBuffer::Redo(CPoint& caret) {
    if (readOnly || undoPosition >= int(undoEntries.size())) return false;
    for (;;) {
        const UndoEntry& entry = undoEntries[std::size_t(undoPosition)];
        if (entry.flags & UE_RELOAD) {
            SwapInOther(*entry.other, caret);
        } else if (entry.flags & UE_REPLACE) {
            RedoReplace(*entry.batch, caret);
        } else if (entry.flags & UE_INSERT) {
            if (!entry.text.empty()) {
                int endLine = 0;
                int endChar = 0;
                InsertText(nullptr, entry.start.y, entry.start.x, entry.text, endLine, endChar,
                           &entry.loneCrs);
                assert(CPoint(endChar, endLine) == entry.end);
            }
            caret = entry.end;
        } else {
            ApplyDelete(nullptr, entry.start.y, entry.start.x, entry.end.y, entry.end.x);
            caret = entry.start;
        }
        ++undoPosition;
        // Looks ahead to the next entry: the group is complete when that one starts another group
        // or the history ends.
        if (undoPosition == int(undoEntries.size()) ||
            (undoEntries[std::size_t(undoPosition)].flags & UE_GROUP_START))
            break;
    }
    AfterUndoStep();
    return true;
}
