#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/buffer_view.h"
#include "editor/position_update.h"
#include "platform/geometry.h"

enum LineEnding { LE_DOS = 0, LE_UNIX = 1, LE_MAC = 2 };

// Line flag bits: bits 0..9 are the numbered bookmarks.
constexpr std::uint32_t LN_BOOKMARK(int n) { return 1u << n; }

// Undo entry flags.
enum : std::uint32_t {
    UE_INSERT = 0x0001,
    UE_GROUP_START = 0x0100,
    // Nothing may merge into the group ending with this entry, so the next keystroke is
    // an undo step of its own.
    UE_NO_MERGE = 0x0200,
    // A batch of same-length replacements within lines (Replace All): one entry.
    UE_REPLACE = 0x0400,
};

// The occurrences one Replace All changed, kept for its undo and redo: a position and
// the old bytes of each (case may differ between them), and the one new text.
struct ReplaceBatch {
    std::vector<CPoint> at;  // starts in the text before the change, ascending
    int oldLength = 0;
    std::string oldBytes;  // the occurrences one after another, oldLength bytes each
    std::string newText;
};

class LineAllocator;
class CDocumentColoring;

// The text of one document as an array of lines, with change notices to attached
// views and a bounded undo history.
class CTextBuffer {
public:
    static constexpr int kUndoLimit = 1024;

    struct TextLine {
        char* text;
        int length;
        int capacity;
        std::uint32_t flags;
    };

    struct UndoEntry {
        std::uint32_t flags;
        CPoint start;
        CPoint end;
        std::string text;
        // UE_REPLACE entries only.
        std::shared_ptr<const ReplaceBatch> batch;
    };

    CTextBuffer();
    ~CTextBuffer();
    CTextBuffer(const CTextBuffer&) = delete;
    CTextBuffer& operator=(const CTextBuffer&) = delete;

    // --- storage and text model
    bool InitEmpty(LineEnding style = LE_DOS);
    void ClearAll();
    int LineCount() const { return static_cast<int>(lines.size()); }
    int LineLength(int line) const { return lines[line].length; }
    const char* LineText(int line) const { return lines[line].text; }
    std::string_view Line(int line) const {
        return {lines[line].text, std::size_t(lines[line].length)};
    }
    std::uint32_t LineFlags(int line) const { return lines[line].flags; }
    int LineCapacity(int line) const { return lines[line].capacity; }
    bool IsReadOnly() const { return readOnly; }
    void SetReadOnly(bool value) { readOnly = value; }
    LineEnding GetLineEnding() const { return lineEnding; }
    bool IsTextModified() const { return modified; }
    virtual void SetTextModified(bool value) {
        if (modified == value) return;
        modified = value;
        if (modifiedChanged) modifiedChanged();
    }
    // Called whenever the modified state turns, so that the windows can show it.
    void SetModifiedChangedHook(std::function<void()> hook) { modifiedChanged = std::move(hook); }

    // Lines from (startChar, startLine) to (endChar, endLine) joined with CR LF.
    void RangeText(int startLine, int startChar, int endLine, int endChar, std::string& out) const;

    // The whole-text load: clears everything, re-initialises (views reset) and inserts
    // `text` as the base of an empty history, not modified. Text stops at a NUL.
    void LoadWholeText(CBufferView* source, std::string_view text);
    // All lines joined with CR LF; empty for a buffer that is one empty line.
    std::string GetWholeText() const;

    // --- changes
    bool InsertString(CBufferView* source, int line, int pos, std::string_view text, int& endLine,
                      int& endChar);
    bool DeleteRange(CBufferView* source, int startLine, int startChar, int endLine, int endChar);
    bool ApplyInsert(CBufferView* source, int line, int pos, std::string_view text, int& endLine,
                     int& endChar);
    // Replaces the `length` bytes at each of `at` (ascending, not overlapping, each inside
    // one line) with `text`, which holds no line break, as one undo step. The views get
    // one notice from the first changed line on.
    bool ReplaceOccurrences(CBufferView* source, std::vector<CPoint> at, int length,
                            std::string_view text);
    bool ApplyDelete(CBufferView* source, int startLine, int startChar, int endLine, int endChar);

    // --- views
    void AttachView(CBufferView* view);
    void DetachView(CBufferView* view);
    void NotifyViews(CBufferView* source, const CPositionUpdate* adjust, std::uint32_t flags,
                     int line);
    // The parse states its views share, one per way of colouring; the views own them.
    std::vector<std::weak_ptr<CDocumentColoring>>& Colorings() { return colorings; }

    // --- line flags
    void ChangeLineFlag(int line, std::uint32_t flag, bool set, bool exclusive);
    int FindLineWithFlag(std::uint32_t mask) const;
    int FindLineWithBit(std::uint32_t flag) const;

    // --- undo
    void OpenUndoGroup(bool mergeWithPrevious);
    void CloseUndoGroup() { inGroup = false; }
    bool IsInUndoGroup() const { return inGroup; }
    bool CanUndo() const { return undoPosition > 0; }
    bool CanRedo() const { return undoPosition < static_cast<int>(undoEntries.size()); }
    bool Undo(CPoint& caret);
    bool Redo(CPoint& caret);

    // Marks the current state as the one on disk: called after loading and saving.
    void SetSavePoint();
    // No state of the history is the one on disk any more (a text brought back from
    // recovery): modified until the next save.
    void ForgetSavePoint() {
        savePoint = -1;
        SetTextModified(true);
    }
    // Closes the current undo step to merging (see UE_NO_MERGE).
    void SealUndoGroup();

    // For tests and diagnostics.
    int UndoPosition() const { return undoPosition; }
    int SavePoint() const { return savePoint; }
    const std::vector<UndoEntry>& UndoEntries() const { return undoEntries; }

private:
    void RecordUndo(bool insertion, CPoint start, CPoint end, std::string text);
    void InsertLineRecord(const char* bytes, int count, int position);
    void AppendToLine(int line, const char* bytes, int count);
    void AfterUndoStep();
    // Rewrites the lines holding the occurrences at `at`, each `oldLength` bytes long:
    // occurrence i becomes `pieces` [i * pieceLength, +pieceLength), or all of `pieces`
    // when `repeated`.
    void RewriteOccurrences(CBufferView* source, const std::vector<CPoint>& at, int oldLength,
                            std::string_view pieces, int pieceLength, bool repeated);
    void UndoReplace(const ReplaceBatch& batch, CPoint& caret);
    void RedoReplace(const ReplaceBatch& batch, CPoint& caret);
    // ApplyInsert for a text already cut at its first NUL.
    void InsertText(CBufferView* source, int line, int pos, std::string_view text, int& endLine,
                    int& endChar);
    TextLine MakeLine(const char* bytes, int count);
    void ReleaseLine(TextLine& line);

    bool readOnly = false;
    bool modified = false;
    std::function<void()> modifiedChanged;
    LineEnding lineEnding = LE_DOS;
    int undoLimit = kUndoLimit;
    std::vector<TextLine> lines;
    std::vector<UndoEntry> undoEntries;
    int undoPosition = 0;
    // -1 when the saved state can no longer be reached through undo and redo.
    int savePoint = 0;
    bool inGroup = false;
    bool groupStartPending = false;
    // A list, so that a view may detach itself while it is being notified.
    std::list<CBufferView*> views;
    std::vector<std::weak_ptr<CDocumentColoring>> colorings;
    std::unique_ptr<LineAllocator> allocator;
};
