#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor/text/line_break.h"
#include "editor/text/line_store.h"
#include "platform/geometry.h"
#include "platform/text_encoding.h"

// Undo entry flags.
enum : std::uint32_t {
    UE_INSERT = 0x0001,
    UE_GROUP_START = 0x0100,
    // Nothing may merge into the group ending with this entry, so the next keystroke is
    // an undo step of its own.
    UE_NO_MERGE = 0x0200,
    // A batch of same-length replacements within lines (Replace All): one entry.
    UE_REPLACE = 0x0400,
    // The whole text replaced by a new read of its file: the entry holds the other text.
    UE_RELOAD = 0x0800,
};

// The occurrences one Replace All changed, kept for its undo and redo: a position and
// the old bytes of each (case may differ between them), and the one new text.
struct ReplaceBatch {
    std::vector<CPoint> at;  // starts in the text before the change, ascending
    int oldLength = 0;
    std::string oldBytes;  // the occurrences one after another, oldLength bytes each
    std::string newText;
};

// A whole text put aside by a reload: its lines with their own storage, until the undo
// entry holding it goes.
struct TextState {
    CLineStore store;
    LineBreak lineBreakStyle = LineBreak::Lf;
    TextEncoding encoding = TextEncoding::Utf8;
};

struct UndoEntry {
    std::uint32_t flags;
    CPoint start;
    CPoint end;
    // The text with each line's own break, as RangeText gives it.
    std::string text;
    // UE_REPLACE entries only.
    std::shared_ptr<const ReplaceBatch> batch;
    // UE_RELOAD entries only: the text that undoing (or redoing) the entry swaps in.
    std::shared_ptr<TextState> other;
    // Offsets in `text` of CRs that end a line by themselves although an LF follows
    // them: a line ending in CR before an empty line ending in LF. Read as bytes, that
    // CR LF would be one break and the undo would bring back one line too few.
    // Empty but for that rare case.
    std::vector<std::size_t> loneCrs;
};

// The undo history of one text: its entries, grouped into steps, the position between
// the done and the undone ones, and the entry the text on disk is at. It changes no
// text; the buffer applies the entries it steps over.
class CUndoHistory {
public:
    static constexpr int kLimit = 1024;

    // As for a new text: at the start, which is the saved state, no group open. The
    // entries stay until Clear.
    void Restart();
    void Clear() { std::vector<UndoEntry>().swap(entries); }

    // Entries recorded from now on up to CloseGroup are one step; with
    // `mergeWithPrevious`, part of the step before unless that was sealed.
    void OpenGroup(bool mergeWithPrevious);
    void CloseGroup() { inGroup = false; }
    bool InGroup() const { return inGroup; }
    // The next entry starts a step, in a group or not.
    void StartStepAtNext() { groupStartPending = true; }
    // Closes the current step to merging (see UE_NO_MERGE).
    void Seal();
    // A new entry after the current position, forgetting what was undone; the oldest
    // step goes at the limit.
    UndoEntry& Record(bool insertion, CPoint start, CPoint end, std::string text,
                      std::vector<std::size_t> loneCrs = {});

    bool CanUndo() const { return position > 0; }
    bool CanRedo() const { return position < static_cast<int>(entries.size()); }
    // Undo: moves back over one entry and gives it; the step is undone once AtStepStart.
    const UndoEntry& StepBack() { return entries[std::size_t(--position)]; }
    bool AtStepStart() const {
        return position == 0 || (entries[std::size_t(position)].flags & UE_GROUP_START);
    }
    // Redo: the entry after the position, then StepForward past it; the step is redone
    // once AtStepEnd.
    const UndoEntry& NextToRedo() const { return entries[std::size_t(position)]; }
    void StepForward() { ++position; }
    bool AtStepEnd() const {
        return position == static_cast<int>(entries.size()) ||
               (entries[std::size_t(position)].flags & UE_GROUP_START);
    }

    // The save point: where the text on disk is, -1 when no position reaches it.
    void SetSavePoint() { savePoint = position; }
    void ForgetSavePoint() { savePoint = -1; }
    bool AtSavePoint() const { return position == savePoint; }
    // A loaded text is the base of the history: at its start, and saved.
    void StartAtBase() {
        position = 0;
        savePoint = 0;
    }

    int Position() const { return position; }
    int SavePoint() const { return savePoint; }
    const std::vector<UndoEntry>& Entries() const { return entries; }

private:
    int limit = kLimit;
    std::vector<UndoEntry> entries;
    int position = 0;
    // -1 when the saved state can no longer be reached through undo and redo.
    int savePoint = 0;
    bool inGroup = false;
    bool groupStartPending = false;
};
