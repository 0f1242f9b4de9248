#pragma once

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/text/blocked_vector.h"
#include "editor/text/buffer_view.h"
#include "editor/text/line_break.h"
#include "editor/text/position_update.h"
#include "platform/geometry.h"
#include "platform/text_encoding.h"

// A document's line-break style by its old names: CR LF, LF and CR.
enum LineEnding { LE_DOS = 0, LE_UNIX = 1, LE_MAC = 2 };
LineBreak LineBreakOf(LineEnding style);
LineEnding LineEndingOf(LineBreak style);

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

class LineAllocator;
class CDocumentColoring;
struct TextState;

// Told of every change to a buffer's bytes, in the terms of the buffer's own primitive
// edits, so that replaying the same calls on the same text gives the same bytes: how the
// recovery journal keeps a document's edits as they are made. Called after the change.
class CTextEditObserver {
public:
    virtual ~CTextEditObserver() = default;
    // `text` went in at (pos, line) with its breaks as they are: a CR LF is one break but
    // for the CRs at the offsets in `loneCrs`.
    virtual void TextInserted(int line, int pos, std::string_view text,
                              const std::vector<std::size_t>& loneCrs) = 0;
    virtual void TextDeleted(int startLine, int startChar, int endLine, int endChar) = 0;
    // The `oldLength` bytes at each of `at` became `pieces` [i * pieceLength, +pieceLength),
    // or all of `pieces` when `repeated`.
    virtual void TextReplaced(const std::vector<CPoint>& at, int oldLength, std::string_view pieces,
                              int pieceLength, bool repeated) = 0;
    // The whole text was replaced by a load.
    virtual void TextLoaded() = 0;
};

// The text of one document as an array of lines, with change notices to attached
// views and a bounded undo history. A line holds bytes without CR, LF or NUL and
// remembers the break that ended it; the last line has none.
//
// Positions passed in must exist: a line index in 0 .. LineCount() - 1 and a character
// index in 0 .. that line's length, a range's start not after its end. Debug builds
// assert this at the entry of every operation, so a bad caller fails where it goes wrong.
class CTextBuffer {
public:
    static constexpr int kUndoLimit = 1024;

    // Sixteen bytes a line: a file of a million lines spends 16 MB on them.
    struct TextLine {
        char* text;
        int length;
        std::uint32_t flags : 24;
        LineBreak lineBreak : 2;
        // The text is a block of the line's own, with its capacity kept just before it.
        // A line as loaded points into the loaded text instead and has no room to grow:
        // it gets a block of its own when it does.
        std::uint32_t owned : 1;
        // For a line as loaded: every byte is ASCII other than tab, so that each takes one
        // column in any encoding. Cleared when the line's bytes are rewritten in place.
        std::uint32_t plain : 1;
    };
    static constexpr std::uint32_t kLineFlagBits = 0xFFFFFFu;

    struct UndoEntry {
        std::uint32_t flags;
        CPoint start;
        CPoint end;
        // The text with each line's own break, as RangeText gives it.
        std::string text;
        // UE_REPLACE entries only.
        std::shared_ptr<const ReplaceBatch> batch;
        // UE_RELOAD entries only: the text that undoing (or redoing) the entry swaps in.
        std::shared_ptr<struct TextState> other;
        // Offsets in `text` of CRs that end a line by themselves although an LF follows
        // them: a line ending in CR before an empty line ending in LF. Read as bytes, that
        // CR LF would be one break and the undo would bring back one line too few.
        // Empty but for that rare case.
        std::vector<std::size_t> loneCrs;
    };

    CTextBuffer();
    ~CTextBuffer();
    CTextBuffer(const CTextBuffer&) = delete;
    CTextBuffer& operator=(const CTextBuffer&) = delete;

    // --- storage and text model
    // One empty line; a new document breaks lines with LF and is UTF-8.
    bool InitEmpty(LineEnding style = LE_UNIX);
    void ClearAll();
    int LineCount() const { return static_cast<int>(lines.size()); }
    int LineLength(int line) const { return At(line).length; }
    const char* LineText(int line) const { return At(line).text; }
    std::string_view Line(int line) const {
        const TextLine& record = At(line);
        return {record.text, std::size_t(record.length)};
    }
    std::uint32_t LineFlags(int line) const { return At(line).flags; }
    // Whether every byte of the line takes one column (ASCII other than tab), known for
    // lines as loaded: its width is its length. False when not known.
    bool LineIsPlain(int line) const {
        const TextLine& record = At(line);
        return !record.owned && record.plain;
    }
    // Calls f(index, record) for lines [first, last) in order, straight through the
    // records: for passes over every line of a huge text.
    template <typename F>
    void ForEachLine(int first, int last, F&& f) const {
        assert(first >= 0 && first <= last && last <= LineCount());
        int index = first;
        lines.ForRange(std::size_t(first), std::size_t(last),
                       [&](const TextLine& record) { f(index++, record); });
    }
    // Bytes the line holds without moving its text.
    int LineCapacity(int line) const { return CapacityOf(At(line)); }
    // Bytes from the line's text on that may be read, at least its length: its block, or
    // for a line as loaded the rest of the loaded text, so that a scan may read whole
    // blocks of bytes past the line's end and mask them off.
    int LineReadable(int line) const { return ReadableOf(At(line)); }
    int ReadableOf(const TextLine& record) const {
        if (record.owned) return CapacityOf(record);
        const std::size_t rest = std::size_t(loadedText.data() + loadedText.size() - record.text);
        return int(std::min<std::size_t>(rest, std::size_t(INT_MAX)));
    }
    // What the load found of the widest lines, for as long as the text is as loaded: the
    // longest of the lines whose bytes take one column each and (the first thousands of)
    // the lines that long, and the other lines long enough in bytes to be wider (no
    // character is wider than a tab). Null once anything changed, or when the others were
    // too many to list.
    struct LoadedWidths {
        int widestPlain = 0;
        std::vector<int> widestPlainLines;
        std::vector<int> others;
    };
    const LoadedWidths* UnchangedLoadedWidths() const {
        return loadedWidthsAt == changes ? &loadedWidths : nullptr;
    }
    // The break that ends the line: None for the last line only.
    LineBreak LineBreakAt(int line) const { return At(line).lineBreak; }
    bool IsReadOnly() const { return readOnly; }
    void SetReadOnly(bool value) { readOnly = value; }

    // The break every inserted line break is written as: the one the loaded file uses
    // most (the first found on a tie), LF for a new document or a file of one line.
    LineBreak LineBreakStyle() const { return lineBreakStyle; }
    void SetLineBreakStyle(LineBreak style) {
        assert(style != LineBreak::None);
        lineBreakStyle = style;
    }
    LineEnding GetLineEnding() const { return LineEndingOf(lineBreakStyle); }
    // Decided when a text is loaded: UTF-8 when all of it is valid UTF-8; a new document
    // is UTF-8. The buffer itself never looks at it.
    TextEncoding Encoding() const { return encoding; }
    void SetEncoding(TextEncoding value) { encoding = value; }
    bool IsTextModified() const { return modified; }
    virtual void SetTextModified(bool value) {
        if (modified == value) return;
        modified = value;
        if (modifiedChanged) modifiedChanged();
    }
    // Called whenever the modified state turns, so that the windows can show it.
    void SetModifiedChangedHook(std::function<void()> hook) { modifiedChanged = std::move(hook); }

    // Lines from (startChar, startLine) to (endChar, endLine), each followed by its own
    // break; nothing follows the end.
    void RangeText(int startLine, int startChar, int endLine, int endChar, std::string& out) const;

    // The whole-text load: clears everything, re-initialises (views reset) and inserts
    // `text` as the base of an empty history, not modified, keeping every break as it is.
    // Text stops at a NUL. Sets the line-break style and the encoding from the text.
    void LoadWholeText(CBufferView* source, std::string_view text);
    // Finds the lines of a text while the text is still being read, on a thread of its own,
    // so that the load after the read has only the last bytes left to go through. Made
    // before the read, with the parse states that follow the buffer then; told of each
    // block as it arrives; handed to TakeWholeText with the text read. What it found is
    // used only if the text is still in the memory it found the lines in.
    class LoadAhead {
    public:
        // The thread starts once `startAt` bytes have arrived: a file read in one block has
        // nothing to gain from it.
        explicit LoadAhead(CTextBuffer& buffer, std::size_t startAt = std::size_t(1) << 20);
        ~LoadAhead();
        LoadAhead(const LoadAhead&) = delete;
        LoadAhead& operator=(const LoadAhead&) = delete;
        // On the reading thread: `text` holds the bytes read so far. Its memory must not move
        // or be freed while lines are found in it: call Stop before that.
        void Arrived(std::string& text);
        // Stops and forgets what was found.
        void Stop();
        // Waits until the lines of every block arrived are found, and gives the bytes whose
        // lines are found (for tests).
        std::size_t Settle();

    private:
        friend class CTextBuffer;
        struct State;
        std::unique_ptr<State> state;
    };

    // The same, keeping `text` itself as the lines' storage instead of copying it.
    // `nulFree` says the caller has made sure the text holds no NUL; only then are the lines
    // `ahead` found while the text was read taken over.
    void TakeWholeText(CBufferView* source, std::string&& text, bool nulFree = false,
                       LoadAhead* ahead = nullptr);
    // The same as one undo step: the history stays, and Undo brings back the text as it
    // was, line for line, bookmarks with it. For a file read again after another program
    // changed it. The caller sets the save point.
    void ReloadWholeText(CBufferView* source, std::string&& text, bool nulFree = false,
                         LoadAhead* ahead = nullptr);
    // All lines, each followed by its own break: the loaded bytes come back unchanged.
    std::string GetWholeText() const;
    // The same text handed to `write` in pieces of about a mebibyte (a longer line in a
    // piece of its own), so that a save never holds it whole; false as soon as `write`
    // returns false.
    bool WriteWholeText(const std::function<bool(std::string_view)>& write) const;

    // --- changes
    // Inserting accepts CR LF, LF and CR alike and writes every break in the inserted
    // text as the document's style; the text stops at a NUL.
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

    // --- edit observer (one at most; none: nobody is told)
    void SetEditObserver(CTextEditObserver* value) { editObserver = value; }
    CTextEditObserver* EditObserver() const { return editObserver; }
    // The same primitive edits again, as a replay of what an observer was told: they
    // record no undo, tell the observer nothing and refuse (false, nothing changed)
    // positions that do not exist in this text, since they come from outside.
    bool ReplayInsert(int line, int pos, std::string_view text,
                      const std::vector<std::size_t>& loneCrs);
    bool ReplayDelete(int startLine, int startChar, int endLine, int endChar);
    bool ReplayReplace(const std::vector<CPoint>& at, int oldLength, std::string_view pieces,
                       int pieceLength, bool repeated);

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
    const TextLine& At(int line) const {
        assert(line >= 0 && line < LineCount());
        return lines[std::size_t(line)];
    }
    bool IsPosition(int line, int pos) const {
        return line >= 0 && line < LineCount() && pos >= 0 &&
               pos <= lines[std::size_t(line)].length;
    }
    bool IsRange(int startLine, int startChar, int endLine, int endChar) const {
        return IsPosition(startLine, startChar) && IsPosition(endLine, endChar) &&
               (startLine < endLine || (startLine == endLine && startChar <= endChar));
    }
    void RecordUndo(bool insertion, CPoint start, CPoint end, std::string text,
                    std::vector<std::size_t> loneCrs = {});
    void InsertLineRecord(const char* bytes, int count, int position);
    void AppendToLine(int line, const char* bytes, int count);
    void AfterUndoStep();
    // Rewrites the lines holding the occurrences at `at`, each `oldLength` bytes long:
    // occurrence i becomes `pieces` [i * pieceLength, +pieceLength), or all of `pieces`
    // when `repeated`.
    void RewriteOccurrences(CBufferView* source, const std::vector<CPoint>& at, int oldLength,
                            std::string_view pieces, int pieceLength, bool repeated);
    void UndoReplace(const ReplaceBatch& batch, CPoint& caret);
    // Builds the lines of `text` into the (empty) line array, as a load does, and tells the
    // views and the observer.
    void LoadLines(CBufferView* source, std::string&& text, bool nulFree, LoadAhead* ahead);
    // Trades the whole text (lines, their storage, style and encoding) with `other`.
    void SwapText(TextState& other);
    // Undo and redo of a reload: the other text comes back, and the views start afresh.
    void SwapInOther(TextState& other, CPoint& caret);
    void RedoReplace(const ReplaceBatch& batch, CPoint& caret);
    // ApplyInsert for a text already cut at its first NUL.
    // Inserts a text already cut at its first NUL with its breaks as they are (a CR LF
    // is one break, but for the CRs listed in `loneCrs`).
    // `tally`, when given, counts the breaks of the text.
    void InsertText(CBufferView* source, int line, int pos, std::string_view text, int& endLine,
                    int& endChar, const std::vector<std::size_t>* loneCrs = nullptr,
                    LineBreakTally* tally = nullptr);
    // RangeText, also listing the CRs that would read back as part of a CR LF.
    void JoinRange(int startLine, int startChar, int endLine, int endChar, std::string& out,
                   std::vector<std::size_t>* loneCrs) const;
    TextLine MakeLine(const char* bytes, int count);
    void ReleaseLine(TextLine& line);
    static int CapacityOf(const TextLine& line);
    // Makes room for `needed` bytes in the line, keeping its first `used` bytes.
    void ReserveInLine(TextLine& line, int needed, int used);

    bool readOnly = false;
    bool modified = false;
    std::function<void()> modifiedChanged;
    LineBreak lineBreakStyle = LineBreak::Lf;
    TextEncoding encoding = TextEncoding::Utf8;
    int undoLimit = kUndoLimit;
    BlockedVector<TextLine> lines;
    // The text of the last load: the lines point into it until they change.
    std::string loadedText;
    LoadedWidths loadedWidths;
    // Notices given so far; the loaded widths hold while no notice came after the load's.
    std::uint64_t changes = 0;
    std::uint64_t loadedWidthsAt = ~std::uint64_t(0);
    std::vector<UndoEntry> undoEntries;
    int undoPosition = 0;
    // -1 when the saved state can no longer be reached through undo and redo.
    int savePoint = 0;
    bool inGroup = false;
    bool groupStartPending = false;
    // A list, so that a view may detach itself while it is being notified.
    std::list<CBufferView*> views;
    CTextEditObserver* editObserver = nullptr;
    // Set while a replay runs, so that it is not told back to the observer.
    bool replaying = false;
    std::vector<std::weak_ptr<CDocumentColoring>> colorings;
    std::unique_ptr<LineAllocator> allocator;
};
