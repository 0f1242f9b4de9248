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
#include "editor/text/document_listener.h"
#include "editor/text/line_break.h"
#include "editor/text/line_store.h"
#include "editor/text/position_update.h"
#include "editor/text/text_loader.h"
#include "editor/text/undo_history.h"
#include "platform/geometry.h"
#include "platform/text_encoding.h"

// A document's line-break style by its old names: CR LF, LF and CR.
enum LineEnding { LE_DOS = 0, LE_UNIX = 1, LE_MAC = 2 };
LineBreak LineBreakOf(LineEnding style);
LineEnding LineEndingOf(LineBreak style);

// Line flag bits: bits 0..9 are the numbered bookmarks.
constexpr std::uint32_t LN_BOOKMARK(int n) { return 1u << n; }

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
// document listeners and views and a bounded undo history. A line holds bytes without
// CR, LF or NUL and remembers the break that ended it; the last line has none. The lines
// live in a CLineStore, the history in a CUndoHistory, and a load finds its lines with a
// CLineLoader; the buffer makes the edits on them and tells everyone attached.
//
// Positions passed in must exist: a line index in 0 .. LineCount() - 1 and a character
// index in 0 .. that line's length, a range's start not after its end. Debug builds
// assert this at the entry of every operation, so a bad caller fails where it goes wrong.
class CTextBuffer {
public:
    static constexpr int kUndoLimit = CUndoHistory::kLimit;
    using TextLine = ::TextLine;
    static constexpr std::uint32_t kLineFlagBits = CLineStore::kFlagBits;
    using UndoEntry = ::UndoEntry;
    using LoadedWidths = ::LoadedWidths;
    using LoadAhead = CLoadAhead;

    CTextBuffer();
    ~CTextBuffer();
    CTextBuffer(const CTextBuffer&) = delete;
    CTextBuffer& operator=(const CTextBuffer&) = delete;

    // --- storage and text model
    // One empty line; a new document breaks lines with LF and is UTF-8.
    bool InitEmpty(LineEnding style = LE_UNIX);
    void ClearAll();
    int LineCount() const { return store.Count(); }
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
        store.Lines().ForRange(std::size_t(first), std::size_t(last),
                               [&](const TextLine& record) { f(index++, record); });
    }
    // Lines [first, first + n) that lie one after another in the loaded text, each as far
    // from the next as its break is long: their bytes from the start of `first` to the end
    // of the last one. n >= 1, the last no further than `last`, and no more lines once
    // `most` bytes are in. Lets a pass over many short lines scan them at once. The bytes
    // between two lines are their break as loaded, or (for a line cut short and given
    // another break) what was there; a match found in a row must lie within one line.
    int LinesInRow(int first, int last, std::size_t most, std::string_view& bytes) const;
    // Bytes the line holds without moving its text.
    int LineCapacity(int line) const { return CLineStore::CapacityOf(At(line)); }
    // Bytes from the line's text on that may be read, at least its length: its block, or
    // for a line as loaded the rest of the loaded text, so that a scan may read whole
    // blocks of bytes past the line's end and mask them off.
    int LineReadable(int line) const { return ReadableOf(At(line)); }
    int ReadableOf(const TextLine& record) const { return store.ReadableOf(record); }
    // What the load found of the widest lines, for as long as the text is as loaded: the
    // longest of the lines whose bytes take one column each and (the first thousands of)
    // the lines that long, and the other lines long enough in bytes to be wider at any
    // tab width. Null once anything changed, or when the others were too many to list.
    const LoadedWidths* UnchangedLoadedWidths() const { return store.LoadedWidthsAt(changes); }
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
    // Decided when a text is loaded, as DocumentEncoding reads its bytes (valid UTF-8, a
    // byte order mark, a charset the page declares); a new document is UTF-8. The buffer
    // itself never looks at it.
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
    // The same, keeping `text` itself as the lines' storage instead of copying it.
    // `nulFree` says the caller has made sure the text holds no NUL; only then are the lines
    // `ahead` found while the text was read taken over (see CLoadAhead).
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
    bool WriteWholeText(const std::function<bool(std::string_view)>& write) const {
        return store.Write(write);
    }

    // --- changes
    // Inserting accepts CR LF, LF and CR alike and writes every break in the inserted
    // text as the document's style; the text stops at a NUL.
    bool InsertString(CBufferView* source, int line, int pos, std::string_view text, int& endLine,
                      int& endChar);
    bool DeleteRange(CBufferView* source, int startLine, int startChar, int endLine, int endChar);
    bool ApplyInsert(CBufferView* source, int line, int pos, std::string_view text, int& endLine,
                     int& endChar);
    // Replaces the `length` bytes at each of `at` (ascending, not overlapping, each inside
    // one line) with `text`, which holds no line break, as one undo step. Everyone attached
    // gets one notice from the first changed line on.
    bool ReplaceOccurrences(CBufferView* source, std::vector<CPoint> at, int length,
                            std::string_view text);
    bool ApplyDelete(CBufferView* source, int startLine, int startChar, int endLine, int endChar);

    // --- notices
    // Every change is told first to each document listener, in the order they attached,
    // then to each view, in the order they attached: a view may ask a document listener
    // about the change in its own notice. Either may detach itself while it is told.
    void AttachListener(CDocumentListener* listener);
    void DetachListener(CDocumentListener* listener);
    const std::list<CDocumentListener*>& DocumentListeners() const { return listeners; }
    void AttachView(CBufferView* view);
    void DetachView(CBufferView* view);
    void NotifyViews(CBufferView* source, const CPositionUpdate* adjust, std::uint32_t flags,
                     int line);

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
    void OpenUndoGroup(bool mergeWithPrevious) { history.OpenGroup(mergeWithPrevious); }
    void CloseUndoGroup() { history.CloseGroup(); }
    bool IsInUndoGroup() const { return history.InGroup(); }
    bool CanUndo() const { return history.CanUndo(); }
    bool CanRedo() const { return history.CanRedo(); }
    bool Undo(CPoint& caret);
    bool Redo(CPoint& caret);

    // Marks the current state as the one on disk: called after loading and saving.
    void SetSavePoint();
    // No state of the history is the one on disk any more (a text brought back from
    // recovery): modified until the next save.
    void ForgetSavePoint() {
        history.ForgetSavePoint();
        SetTextModified(true);
    }
    // Closes the current undo step to merging (see UE_NO_MERGE).
    void SealUndoGroup() { history.Seal(); }

    // For tests and diagnostics.
    int UndoPosition() const { return history.Position(); }
    int SavePoint() const { return history.SavePoint(); }
    const std::vector<UndoEntry>& UndoEntries() const { return history.Entries(); }

private:
    const TextLine& At(int line) const {
        assert(line >= 0 && line < LineCount());
        return store.Lines()[std::size_t(line)];
    }
    bool IsPosition(int line, int pos) const {
        return line >= 0 && line < LineCount() && pos >= 0 &&
               pos <= store.Lines()[std::size_t(line)].length;
    }
    bool IsRange(int startLine, int startChar, int endLine, int endChar) const {
        return IsPosition(startLine, startChar) && IsPosition(endLine, endChar) &&
               (startLine < endLine || (startLine == endLine && startChar <= endChar));
    }
    BlockedVector<TextLine>& Lines() { return store.Lines(); }
    void AfterUndoStep();
    // Rewrites the lines holding the occurrences at `at`, each `oldLength` bytes long:
    // occurrence i becomes `pieces` [i * pieceLength, +pieceLength), or all of `pieces`
    // when `repeated`.
    void RewriteOccurrences(CBufferView* source, const std::vector<CPoint>& at, int oldLength,
                            std::string_view pieces, int pieceLength, bool repeated);
    void UndoReplace(const ReplaceBatch& batch, CPoint& caret);
    // Builds the lines of `text` into the (empty) line array, as a load does, and tells
    // everyone attached and the observer.
    void LoadLines(CBufferView* source, std::string&& text, bool nulFree, LoadAhead* ahead);
    // Trades the whole text (lines, their storage, style and encoding) with `other`.
    void SwapText(TextState& other);
    // Undo and redo of a reload: the other text comes back, and the views start afresh.
    void SwapInOther(TextState& other, CPoint& caret);
    void RedoReplace(const ReplaceBatch& batch, CPoint& caret);
    // Inserts a text already cut at its first NUL with its breaks as they are (a CR LF
    // is one break, but for the CRs listed in `loneCrs`). `tally`, when given, counts the
    // breaks of the text.
    void InsertText(CBufferView* source, int line, int pos, std::string_view text, int& endLine,
                    int& endChar, const std::vector<std::size_t>* loneCrs = nullptr,
                    LineBreakTally* tally = nullptr);
    // RangeText, also listing the CRs that would read back as part of a CR LF.
    void JoinRange(int startLine, int startChar, int endLine, int endChar, std::string& out,
                   std::vector<std::size_t>* loneCrs) const;

    bool readOnly = false;
    bool modified = false;
    std::function<void()> modifiedChanged;
    LineBreak lineBreakStyle = LineBreak::Lf;
    TextEncoding encoding = TextEncoding::Utf8;
    CLineStore store;
    // Notices given so far; the loaded widths hold while no notice came after the load's.
    std::uint64_t changes = 0;
    CUndoHistory history;
    // Lists, so that one told of a change may detach itself while it is told.
    std::list<CDocumentListener*> listeners;
    std::list<CBufferView*> views;
    CTextEditObserver* editObserver = nullptr;
    // Set while a replay runs, so that it is not told back to the observer.
    bool replaying = false;
};
