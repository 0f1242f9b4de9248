// The text model: loads, edits with their notices and undo, replays and line flags, over
// the line store and the undo history.
#include "editor/text/text_buffer.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <climits>
#include <cstring>
#include <utility>

#include "editor/text/declared_charset.h"

namespace {
// The text ends at its first NUL.
std::string_view UpToNul(std::string_view text) {
    // An empty view may hold a null pointer, which memchr must not be given.
    const void* nul = text.empty() ? nullptr : std::memchr(text.data(), '\0', text.size());
    return nul ? text.substr(0, std::size_t(static_cast<const char*>(nul) - text.data())) : text;
}

// The breaks of an inserted text in order, with the CRs an undo entry lists as lone
// ones read as CR although an LF follows.
class BreakCursor {
public:
    // `loneCrs` holds ascending offsets from the start of `text`, and the list has to outlive the
    // cursor.
    BreakCursor(std::string_view text, const std::vector<std::size_t>* loneCrs)
        : base_(text.data()), finder_(text.data(), text.data() + text.size()), loneCrs_(loneCrs) {}

    // For "a\r\nb" with offset 1 listed, the first call reports a CR at 1. The caller then goes on
    // from offset 2 and gets the LF there as a break of its own, so the text reads as three lines.
    // Calls must move forward, as neither the finder nor `nextLone_` goes back.
    const char* Next(const char* from, LineBreak& kind) {
        const char* at = finder_.Next(from, kind);
        if (kind == LineBreak::CrLf && loneCrs_) {
            const std::size_t offset = std::size_t(at - base_);
            while (nextLone_ < loneCrs_->size() && (*loneCrs_)[nextLone_] < offset) ++nextLone_;
            if (nextLone_ < loneCrs_->size() && (*loneCrs_)[nextLone_] == offset)
                kind = LineBreak::Cr;
        }
        return at;
    }

private:
    const char* base_;
    LineBreakFinder finder_;
    const std::vector<std::size_t>* loneCrs_;
    std::size_t nextLone_ = 0;
};

const char* AfterBreak(const char* at, LineBreak kind) { return at + LineBreakLength(kind); }
// Where the occurrences stand once each has changed length by `delta`.
std::vector<CPoint> ShiftedPositions(const std::vector<CPoint>& at, int delta) {
    // Needs the positions in ascending order, grouped by line. With `delta` 2, occurrences at
    // columns 3 and 10 of one line move to 3 and 12; the shift starts again at 0 on the next line.
    std::vector<CPoint> moved(at.size());
    int line = -1;
    int shift = 0;
    for (std::size_t i = 0; i < at.size(); ++i) {
        if (at[i].y != line) {
            line = at[i].y;
            shift = 0;
        }
        moved[i] = CPoint(at[i].x + shift, line);
        shift += delta;
    }
    return moved;
}
}  // namespace

LineBreak LineBreakOf(LineEnding style) {
    switch (style) {
        case LE_DOS:
            return LineBreak::CrLf;
        case LE_MAC:
            return LineBreak::Cr;
        case LE_UNIX:
            break;
    }
    return LineBreak::Lf;
}

// None maps to LE_UNIX, so a text without breaks still has a style.
LineEnding LineEndingOf(LineBreak style) {
    switch (style) {
        case LineBreak::CrLf:
            return LE_DOS;
        case LineBreak::Cr:
            return LE_MAC;
        case LineBreak::Lf:
        case LineBreak::None:
            break;
    }
    return LE_UNIX;
}

CTextBuffer::CTextBuffer() = default;

CTextBuffer::~CTextBuffer() { ClearAll(); }

bool CTextBuffer::InitEmpty(LineEnding style) {
    // Callers clear the buffer first; lines kept before the new one need a break.
    lineBreakStyle = LineBreakOf(style);
    if (!Lines().empty()) Lines().back().lineBreak = lineBreakStyle;
    store.InsertLine(nullptr, 0, -1);
    encoding = TextEncoding::Utf8;
    readOnly = false;
    modified = false;
    history.Restart();
    NotifyViews(nullptr, nullptr, UF_RESET, -1);
    return true;
}

void CTextBuffer::ClearAll() {
    store.Clear();
    history.Clear();
}

// The lone CRs are not reported here, so a caller that splits the result again may read a CR and
// an LF from two lines as one break.
void CTextBuffer::RangeText(int startLine, int startChar, int endLine, int endChar,
                            std::string& out) const {
    JoinRange(startLine, startChar, endLine, endChar, out, nullptr);
}

void CTextBuffer::JoinRange(int startLine, int startChar, int endLine, int endChar,
                            std::string& out, std::vector<std::size_t>* loneCrs) const {
    assert(IsRange(startLine, startChar, endLine, endChar));
    store.JoinRange(startLine, startChar, endLine, endChar, out, loneCrs);
}

// The copy already stops at the first NUL, which is why the text can be passed on as free of them.
void CTextBuffer::LoadWholeText(CBufferView* source, std::string_view text) {
    TakeWholeText(source, std::string(UpToNul(text)), true);
}

void CTextBuffer::TakeWholeText(CBufferView* source, std::string&& text, bool nulFree,
                                LoadAhead* ahead) {
    if (ahead) ahead->Finish();
    ClearAll();
    // The views are reset while the buffer holds one empty line, so that notice never shows them a
    // text without lines. That line is then released and its record dropped, because LoadLines
    // needs an empty list.
    InitEmpty(LE_UNIX);
    // A loaded text is the base of the history, not a step in it: undoing it would empty
    // the document, and nothing would be left to save but an empty file.
    store.ReleaseLine(Lines()[0]);
    Lines().Clear();
    LoadLines(source, std::move(text), nulFree, ahead);
    history.StartAtBase();
    // The windows hear that the text is unmodified, whatever it was before.
    modified = false;
    if (modifiedChanged) modifiedChanged();
}

// Shared by a first load and a reload. It leaves the undo history and the modified flag to the
// caller, and the list of lines must be empty on entry.
void CTextBuffer::LoadLines(CBufferView* source, std::string&& text, bool nulFree,
                            LoadAhead* ahead) {
    assert(Lines().empty());
    // The lines point into the text as it came: no copy, no room kept but for lines
    // that change.
    store.TakeLoadedText(std::move(text));
    std::string& loaded = store.LoadedText();
    // The view is taken from the string after its move into the store, as the lines will point
    // into that one.
    const std::string_view whole = nulFree ? std::string_view(loaded) : UpToNul(loaded);
    CLineLoader loader(std::vector<CDocumentListener*>(listeners.begin(), listeners.end()));
    loader.Find(loaded.data(), whole.size(), nulFree, ahead, std::move(Lines()));
    Lines() = loader.TakeLines();
    lineBreakStyle = loader.Style();
    encoding =
        DocumentEncoding(whole, loader.AllUtf8() ? TextEncoding::Utf8 : TextEncoding::Windows1252);
    // NotifyViews raises `changes` before it tells anyone. If the count is 7 now, the widths are
    // stored for 8, match during the notice below, and stop matching with the notice after it.
    if (LoadedWidths* widths = loader.Widths())
        store.SetLoadedWidths(std::move(*widths), changes + 1);  // the notice below

    const int last = LineCount() - 1;
    // The load is announced as one insertion from the start of the text to the end of its last
    // line.
    CInsertPositionUpdate adjust(CPoint(0, 0), CPoint(Lines()[std::size_t(last)].length, last));
    loader.HandOverPasses();
    NotifyViews(source, &adjust,
                last > 0 ? UF_HORZRANGE | UF_VERTRANGE : UF_SINGLELINE | UF_HORZRANGE, 0);
    if (editObserver) editObserver->TextLoaded();
}

// Sends no notice and leaves the history, the read-only state and the modified flag alone; the
// callers reset the views themselves.
void CTextBuffer::SwapText(TextState& other) {
    store.Swap(other.store);
    std::swap(lineBreakStyle, other.lineBreakStyle);
    std::swap(encoding, other.encoding);
}

void CTextBuffer::ReloadWholeText(CBufferView* source, std::string&& text, bool nulFree,
                                  LoadAhead* ahead) {
    if (ahead) ahead->Finish();
    // The text as it is goes aside whole, into the undo entry: nothing of it is copied.
    auto before = std::make_shared<TextState>();
    SwapText(*before);
    // The views start afresh on the new text, as after an open.
    store.InsertLine(nullptr, 0, -1);
    NotifyViews(nullptr, nullptr, UF_RESET, -1);
    store.ReleaseLine(Lines()[0]);
    Lines().Clear();
    LoadLines(source, std::move(text), nulFree, ahead);

    // One undo step of its own, which nothing merges into.
    history.StartStepAtNext();
    // The entry carries no text or range of its own. UE_RELOAD makes Undo and Redo trade the whole
    // text with `other` instead of replaying an edit.
    UndoEntry& entry = history.Record(false, CPoint(0, 0), CPoint(0, 0), {});
    entry.flags |= UE_RELOAD | UE_NO_MERGE;
    entry.other = std::move(before);
    if (!IsTextModified()) SetTextModified(true);
}

// Serves undo and redo alike, because a swap reverses itself: after an undo `other` holds the
// newer text, and a redo trades it back.
void CTextBuffer::SwapInOther(TextState& other, CPoint& caret) {
    SwapText(other);
    NotifyViews(nullptr, nullptr, UF_RESET, -1);
    const int last = LineCount() - 1;
    CInsertPositionUpdate adjust(CPoint(0, 0), CPoint(Lines()[std::size_t(last)].length, last));
    NotifyViews(nullptr, &adjust,
                last > 0 ? UF_HORZRANGE | UF_VERTRANGE : UF_SINGLELINE | UF_HORZRANGE, 0);
    if (editObserver && !replaying) editObserver->TextLoaded();
    caret = CPoint(0, 0);
}

// Returns how many lines from `first` on lie one behind the other in memory, with `bytes` spanning
// them and the breaks between them, but not the last one's break. The first line is always taken,
// even an edited one. `most` is tested after a line is taken, so the span may exceed it: with
// `most` 100 and lines of 60 bytes ending in LF, two lines are taken, 121 bytes.
int CTextBuffer::LinesInRow(int first, int last, std::size_t most, std::string_view& bytes) const {
    assert(first >= 0 && first <= last && last < LineCount());
    const char* begin = At(first).text;
    const char* end = begin;
    // Where the next line's text starts if it follows in the loaded text.
    const char* next = nullptr;
    bool head = true;
    const std::size_t taken = store.Lines().ForRangeWhile(
        std::size_t(first), std::size_t(last) + 1, [&](const TextLine& record) {
            // An edited line has its own block; a line cut short in place leaves a gap. The
            // bytes between are not read: a search checks that a match lies within a line.
            if (!head && (!next || record.owned || record.text != next)) return false;
            head = false;
            end = record.text + record.length;
            next = nullptr;
            if (!record.owned && record.lineBreak != LineBreak::None &&
                std::size_t(end - begin) < most)
                next = end + LineBreakLength(record.lineBreak);
            return true;
        });
    bytes = std::string_view(begin, std::size_t(end - begin));
    return int(taken);
}

std::string CTextBuffer::GetWholeText() const {
    std::string text;
    // Without this test a buffer with no lines would go on to ask for line -1.
    if (LineCount() == 0 || (LineCount() == 1 && At(0).length == 0)) return text;
    int last = LineCount() - 1;
    RangeText(0, 0, last, At(last).length, text);
    return text;
}

// Changes the text without recording an undo entry, unlike InsertString. On a read-only text
// `endLine` and `endChar` are left untouched.
bool CTextBuffer::ApplyInsert(CBufferView* source, int line, int pos, std::string_view text,
                              int& endLine, int& endChar) {
    assert(IsPosition(line, pos));
    if (readOnly) return false;
    InsertText(source, line, pos, WithLineBreaks(UpToNul(text), lineBreakStyle), endLine, endChar);
    return true;
}

// Splits the line at `pos`, adds the text, and puts the split-off tail behind it. Inserting "1\n2"
// at column 2 of "abXY" gives "ab1" and "2XY", with the end reported at column 1 of the second
// line. The breaks go in as they are: callers convert the text first if they want the document's
// style, while undo must restore the bytes exactly.
void CTextBuffer::InsertText(CBufferView* source, int line, int pos, std::string_view text,
                             int& endLine, int& endChar, const std::vector<std::size_t>* loneCrs,
                             LineBreakTally* tally) {
    assert(IsPosition(line, pos));
    CInsertPositionUpdate adjust(CPoint(pos, line), CPoint(pos, line));

    // The tail needs a copy, since the append below may write over it in place.
    std::string tail;
    {
        TextLine& target = Lines()[std::size_t(line)];
        if (target.length > pos) {
            tail.assign(target.text + pos, std::size_t(target.length - pos));
            // Appending starts at the line's length, so it has to be cut first. For a loaded line
            // the cut also lowers its capacity to `pos`, so added bytes go to a new block and not
            // over the loaded text.
            target.length = pos;
        }
    }

    const char* p = text.data();
    const char* end = p + text.size();
    BreakCursor cursor(text, loneCrs);
    LineBreak kind;
    const char* at = cursor.Next(p, kind);
    int lastLine = line;
    if (at == end) {
        store.AppendToLine(line, p, int(end - p));
    } else {
        store.AppendToLine(line, p, int(at - p));
        // The line's own break moves to the end of the inserted text.
        const LineBreak lastBreak = Lines()[std::size_t(line)].lineBreak;
        Lines()[std::size_t(line)].lineBreak = kind;
        // Count the breaks first, so the new records go in with one move of the lines
        // behind them however many there are.
        std::size_t added = 1;
        if (tally) tally->Add(kind);
        {
            // Counting uses a second cursor because a cursor cannot go back; `at` and `kind` must
            // still stand at the first break for the loop that fills the records.
            BreakCursor counter(text, loneCrs);
            LineBreak k = kind;
            for (const char* q = counter.Next(AfterBreak(at, kind), k); q != end;
                 q = counter.Next(AfterBreak(q, k), k)) {
                ++added;
                if (tally) tally->Add(k);
            }
        }
        const std::size_t first = std::size_t(line) + 1;
        // These records own nothing yet, so overwriting them below loses no block.
        Lines().Insert(first, added, TextLine{nullptr, 0, 0, LineBreak::None, 0, 0});
        for (std::size_t i = 0; i < added; ++i) {
            p = AfterBreak(at, kind);
            at = cursor.Next(p, kind);
            TextLine& made = Lines()[first + i];
            made = store.MakeLine(p, int(at - p));
            // The piece after the last break takes over the break the split line had. If the text
            // ends with a break, that piece is empty and receives just the tail.
            made.lineBreak = at == end ? lastBreak : kind;
        }
        assert(at == end);
        lastLine = line + int(added);
    }

    endLine = lastLine;
    // Taken before the tail is appended, so the end marks where the inserted text stops.
    endChar = Lines()[std::size_t(lastLine)].length;
    adjust.end = CPoint(endChar, endLine);
    store.AppendToLine(lastLine, tail.data(), int(tail.size()));

    // Replayed edits are not reported to the observer, whereas those made by Undo and Redo are.
    if (editObserver && !replaying) {
        static const std::vector<std::size_t> kNone;
        editObserver->TextInserted(line, pos, text, loneCrs ? *loneCrs : kNone);
    }
    NotifyViews(source, &adjust,
                lastLine != line ? UF_HORZRANGE | UF_VERTRANGE : UF_SINGLELINE | UF_HORZRANGE,
                line);
    if (!IsTextModified()) SetTextModified(true);
}

// Removes the range without recording it for undo; DeleteRange saves the text first. It returns
// false, with nothing changed, on a read-only text.
bool CTextBuffer::ApplyDelete(CBufferView* source, int startLine, int startChar, int endLine,
                              int endChar) {
    assert(IsRange(startLine, startChar, endLine, endChar));
    if (readOnly) return false;
    CDeletePositionUpdate adjust(CPoint(startChar, startLine), CPoint(endChar, endLine));
    std::uint32_t hint;
    if (startLine == endLine) {
        TextLine& target = Lines()[std::size_t(startLine)];
        // The two stretches may overlap, hence memmove. Deleting columns 1 to 3 of "abcdef" moves
        // "def" to column 1 and leaves "adef" with length 4. A loaded line is shortened within the
        // loaded text and needs no block.
        std::memmove(target.text + startChar, target.text + endChar,
                     std::size_t(target.length - endChar));
        target.length -= endChar - startChar;
        hint = UF_SINGLELINE | UF_HORZRANGE;
    } else {
        // The last line's rest is joined straight from its own block, which is
        // released only afterwards.
        Lines()[std::size_t(startLine)].length = startChar;
        const TextLine& last = Lines()[std::size_t(endLine)];
        store.AppendToLine(startLine, last.text + endChar, last.length - endChar);
        // The break of the start line was inside the range, so the joined line ends as the last
        // one did.
        Lines()[std::size_t(startLine)].lineBreak = last.lineBreak;
        // A record has no destructor that frees its block, so each must be released before Erase
        // drops it.
        for (int i = startLine + 1; i <= endLine; ++i) store.ReleaseLine(Lines()[std::size_t(i)]);
        Lines().Erase(std::size_t(startLine) + 1, std::size_t(endLine - startLine));
        hint = UF_HORZRANGE | UF_VERTRANGE;
    }
    if (editObserver && !replaying)
        editObserver->TextDeleted(startLine, startChar, endLine, endChar);
    NotifyViews(source, &adjust, hint, startLine);
    if (!IsTextModified()) SetTextModified(true);
    return true;
}

bool CTextBuffer::InsertString(CBufferView* source, int line, int pos, std::string_view text,
                               int& endLine, int& endChar) {
    assert(IsPosition(line, pos));
    if (readOnly) return false;
    // Written in the document's style, the text holds one kind of break only and reads
    // back the same way on redo.
    std::string inserted = WithLineBreaks(UpToNul(text), lineBreakStyle);
    // The insertion comes before the record because the entry needs the end position it finds.
    InsertText(source, line, pos, inserted, endLine, endChar);
    // Outside a group the call opens one for its single entry; inside one, the entry joins the
    // caller's step.
    bool ownGroup = !history.InGroup();
    if (ownGroup) OpenUndoGroup(false);
    history.Record(true, CPoint(pos, line), CPoint(endChar, endLine), std::move(inserted));
    if (ownGroup) CloseUndoGroup();
    return true;
}

bool CTextBuffer::DeleteRange(CBufferView* source, int startLine, int startChar, int endLine,
                              int endChar) {
    assert(IsRange(startLine, startChar, endLine, endChar));
    if (readOnly) return false;
    std::string text;
    std::vector<std::size_t> loneCrs;
    // The bytes and the lone CRs must be collected while the lines still exist. Without the CR
    // list, an undo would turn a CR line followed by an empty LF line into one CR LF line.
    JoinRange(startLine, startChar, endLine, endChar, text, &loneCrs);
    if (!ApplyDelete(source, startLine, startChar, endLine, endChar)) return false;
    bool ownGroup = !history.InGroup();
    if (ownGroup) OpenUndoGroup(false);
    history.Record(false, CPoint(startChar, startLine), CPoint(endChar, endLine), std::move(text),
                   std::move(loneCrs));
    if (ownGroup) CloseUndoGroup();
    return true;
}

// Checks its arguments and returns false where InsertString asserts. The list must be sorted
// because BreakCursor walks it forward once. The breaks are kept as given and no undo entry is
// made.
bool CTextBuffer::ReplayInsert(int line, int pos, std::string_view text,
                               const std::vector<std::size_t>& loneCrs) {
    if (!IsPosition(line, pos) || std::memchr(text.data(), '\0', text.size()) ||
        !std::is_sorted(loneCrs.begin(), loneCrs.end()))
        return false;
    // A line may not grow past what an int holds.
    if (text.size() > std::size_t(INT_MAX / 2) ||
        std::size_t(LineLength(line)) + text.size() > std::size_t(INT_MAX / 2))
        return false;
    int endLine = 0;
    int endChar = 0;
    replaying = true;
    InsertText(nullptr, line, pos, text, endLine, endChar, &loneCrs);
    replaying = false;
    return true;
}

// Returns false for a range that does not fit the text, and also when the text is read-only.
bool CTextBuffer::ReplayDelete(int startLine, int startChar, int endLine, int endChar) {
    if (!IsRange(startLine, startChar, endLine, endChar)) return false;
    replaying = true;
    const bool done = ApplyDelete(nullptr, startLine, startChar, endLine, endChar);
    replaying = false;
    return done;
}

void CTextBuffer::AttachListener(CDocumentListener* listener) { listeners.push_back(listener); }

// Takes out the first match only, so a listener attached twice stays attached once; an unknown one
// is ignored.
void CTextBuffer::DetachListener(CDocumentListener* listener) {
    const auto it = std::find(listeners.begin(), listeners.end(), listener);
    if (it != listeners.end()) listeners.erase(it);
}

void CTextBuffer::AttachView(CBufferView* view) { views.push_back(view); }

void CTextBuffer::DetachView(CBufferView* view) {
    const auto it = std::find(views.begin(), views.end(), view);
    if (it != views.end()) views.erase(it);
}

void CTextBuffer::NotifyViews(CBufferView* source, const CPositionUpdate* adjust,
                              std::uint32_t flags, int line) {
    // Every notice counts, also one for flags alone, so widths stored for an earlier count no
    // longer match. The count is raised first, so that those being told already see the new one.
    ++changes;
    // Each next one taken first: the one told may detach itself.
    for (auto it = listeners.begin(); it != listeners.end();) {
        CDocumentListener* listener = *it;
        // `it` now stands at the next listener, which therefore must not be detached until its own
        // turn; the same holds for the views below.
        ++it;
        listener->OnBufferChanged(source, adjust, flags, line);
    }
    for (auto it = views.begin(); it != views.end();) {
        CBufferView* view = *it;
        ++it;
        view->OnBufferChanged(source, adjust, flags, line);
    }
}

// Takes exactly one flag bit. Line -1 stands for the first line that has the flag, which is useful
// for clearing it wherever it is; nothing happens if no line has it. Flags touch neither the undo
// history nor the modified flag.
void CTextBuffer::ChangeLineFlag(int line, std::uint32_t flag, bool set, bool exclusive) {
    assert(line == -1 || (line >= 0 && line < LineCount()));
    if (!std::has_single_bit(flag) || (flag & ~kLineFlagBits)) return;
    if (line == -1) {
        line = FindLineWithFlag(flag);
        if (line == -1) return;
        exclusive = false;
    }
    std::uint32_t old = Lines()[std::size_t(line)].flags;
    std::uint32_t now = set ? (old | flag) : (old & ~flag);
    if (now == old) return;
    if (exclusive && set) {
        int holder = FindLineWithFlag(flag);
        if (holder != -1) {
            Lines()[std::size_t(holder)].flags &= ~flag;
            NotifyViews(nullptr, nullptr, UF_SINGLELINE | UF_FLAGSONLY, holder);
        }
    }
    Lines()[std::size_t(line)].flags = now;
    NotifyViews(nullptr, nullptr, UF_SINGLELINE | UF_FLAGSONLY, line);
}

int CTextBuffer::FindLineWithFlag(std::uint32_t mask) const { return store.FindLineWithFlag(mask); }

// Refuses a mask of no bits or several, which FindLineWithFlag would accept.
int CTextBuffer::FindLineWithBit(std::uint32_t flag) const {
    if (!std::has_single_bit(flag) || (flag & ~kLineFlagBits)) return -1;
    return FindLineWithFlag(flag);
}

// `at` must be ascending, with occurrences that do not overlap, and `text` may hold no break or
// NUL. The whole batch becomes one undo entry.
bool CTextBuffer::ReplaceOccurrences(CBufferView* source, std::vector<CPoint> at, int length,
                                     std::string_view text) {
    if (readOnly || at.empty() || length <= 0) return false;
    assert(text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos);
    auto batch = std::make_shared<ReplaceBatch>();
    batch->oldLength = length;
    batch->newText.assign(text);
    // The old bytes are stored end to end, so those of occurrence i start at i * length. They have
    // to be copied before the rewrite.
    batch->oldBytes.reserve(at.size() * std::size_t(length));
    for (CPoint p : at) {
        assert(p.y >= 0 && p.y < LineCount() && p.x >= 0 && p.x + length <= LineLength(p.y));
        batch->oldBytes.append(LineText(p.y) + p.x, std::size_t(length));
    }
    batch->at = std::move(at);

    RewriteOccurrences(source, batch->at, length, batch->newText, int(text.size()), true);

    const bool ownGroup = !history.InGroup();
    if (ownGroup) OpenUndoGroup(false);
    // Read out before the batch is moved into the entry.
    CPoint first = batch->at.front();
    UndoEntry& entry = history.Record(false, first, first, {});
    entry.flags |= UE_REPLACE;
    entry.batch = std::move(batch);
    if (ownGroup) CloseUndoGroup();
    return true;
}

// Rebuilds each affected line once, however many occurrences it has, with all positions counted in
// the line before the change. In "foo bar foo", replacing 3 bytes at columns 0 and 8 by "go"
// appends "go", " bar " and "go", giving "go bar go". With `repeated` every occurrence gets all of
// `pieces`; otherwise occurrence i gets its own slice of `pieceLength` bytes.
void CTextBuffer::RewriteOccurrences(CBufferView* source, const std::vector<CPoint>& at,
                                     int oldLength, std::string_view pieces, int pieceLength,
                                     bool repeated) {
    std::string rebuilt;
    std::size_t i = 0;
    while (i < at.size()) {
        const int y = at[i].y;
        TextLine& line = Lines()[std::size_t(y)];
        rebuilt.clear();
        int copied = 0;
        for (; i < at.size() && at[i].y == y; ++i) {
            rebuilt.append(line.text + copied, std::size_t(at[i].x - copied));
            rebuilt.append(
                repeated ? pieces
                         : pieces.substr(i * std::size_t(pieceLength), std::size_t(pieceLength)));
            copied = at[i].x + oldLength;
        }
        rebuilt.append(line.text + copied, std::size_t(line.length - copied));
        const int length = int(rebuilt.size());
        // No old bytes need keeping, as `rebuilt` already holds the full line. A result that fits
        // is written in place, even inside the loaded text.
        store.ReserveInLine(line, length, 0);
        line.plain = 0;  // the replacements may hold anything
        std::memcpy(line.text, rebuilt.data(), rebuilt.size());
        line.length = length;
    }
    if (editObserver && !replaying)
        editObserver->TextReplaced(at, oldLength, pieces, pieceLength, repeated);
    CReplacePositionUpdate adjust(at, oldLength, pieceLength);
    NotifyViews(source, &adjust, UF_HORZRANGE | UF_VERTRANGE, at.front().y);
    if (!IsTextModified()) SetTextModified(true);
}

bool CTextBuffer::ReplayReplace(const std::vector<CPoint>& at, int oldLength,
                                std::string_view pieces, int pieceLength, bool repeated) {
    if (at.empty() || oldLength < 0 || pieceLength < 0) return false;
    if (pieces.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) return false;
    // Slicing below relies on this: one piece when repeated, else exactly one per occurrence.
    if (repeated ? pieces.size() != std::size_t(pieceLength)
                 : pieces.size() != at.size() * std::size_t(pieceLength))
        return false;
    // Within lines, ascending and apart, and no line grown past what an int holds.
    for (std::size_t i = 0; i < at.size(); ++i) {
        const CPoint p = at[i];
        // The sum is made in 64 bits, since a large column plus `oldLength` could overflow an int.
        if (p.y < 0 || p.y >= LineCount() || p.x < 0 ||
            std::int64_t(p.x) + oldLength > LineLength(p.y))
            return false;
        // With `oldLength` 3, an occurrence at column 4 allows the next on that line from column 7
        // on. Closer ones would make the rewrite copy a negative count.
        if (i > 0 && (p.y < at[i - 1].y || (p.y == at[i - 1].y && p.x < at[i - 1].x + oldLength)))
            return false;
    }
    if (std::int64_t(pieceLength) * std::int64_t(at.size()) > INT_MAX / 2) return false;
    replaying = true;
    RewriteOccurrences(nullptr, at, oldLength, pieces, pieceLength, repeated);
    replaying = false;
    return true;
}

// The recorded positions belong to the old text, so they are first moved to where the replacements
// stand. If 2 bytes became 4 at columns 0 and 5, the replacements are at 0 and 7. The caret needs
// no shift, as nothing before the first occurrence changed length.
void CTextBuffer::UndoReplace(const ReplaceBatch& batch, CPoint& caret) {
    const int newLength = int(batch.newText.size());
    std::vector<CPoint> now = ShiftedPositions(batch.at, newLength - batch.oldLength);
    RewriteOccurrences(nullptr, now, newLength, batch.oldBytes, batch.oldLength, false);
    caret = batch.at.front();
}

void CTextBuffer::RedoReplace(const ReplaceBatch& batch, CPoint& caret) {
    RewriteOccurrences(nullptr, batch.at, batch.oldLength, batch.newText, int(batch.newText.size()),
                       true);
    const int delta = int(batch.newText.size()) - batch.oldLength;
    const CPoint last = batch.at.back();
    int before = 0;  // occurrences before the last on its line
    for (auto it = batch.at.rbegin() + 1; it != batch.at.rend() && it->y == last.y; ++it) ++before;
    // Earlier replacements on the line push the last one along. With 2 bytes becoming 4 at columns
    // 0 and 5, the caret lands at 5 + 2 + 4 = 11, just behind the last replacement.
    caret = CPoint(last.x + before * delta + int(batch.newText.size()), last.y);
}

void CTextBuffer::SetSavePoint() {
    history.SetSavePoint();
    SetTextModified(false);
}

// Brings the modified flag in line with the history. Edits set the flag but never clear it, so
// reaching the save point must do that here; swapping in another text does not set it, which the
// second test makes up for.
void CTextBuffer::AfterUndoStep() {
    if (IsTextModified() && history.AtSavePoint()) SetTextModified(false);
    if (!IsTextModified() && !history.AtSavePoint()) SetTextModified(true);
}

// Takes back the entries of one step from last to first. Each sets `caret`, so the one undone last
// decides where it ends up.
bool CTextBuffer::Undo(CPoint& caret) {
    // A refused change would leave the history out of step with the text.
    if (readOnly || !history.CanUndo()) return false;
    for (;;) {
        const UndoEntry& entry = history.StepBack();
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
                InsertText(nullptr, entry.start.y, entry.start.x, entry.text, endLine, endChar,
                           &entry.loneCrs);
                // Holds because the text and its lone CRs split into the same lines that were
                // deleted.
                assert(CPoint(endChar, endLine) == entry.end);
            }
            caret = entry.end;
        }
        if (history.AtStepStart()) break;
    }
    AfterUndoStep();
    return true;
}

// Applies the entries of one step in their first order. The history moves forward after each
// change, whereas Undo steps back before it.
bool CTextBuffer::Redo(CPoint& caret) {
    if (readOnly || !history.CanRedo()) return false;
    for (;;) {
        const UndoEntry& entry = history.NextToRedo();
        if (entry.flags & UE_RELOAD) {
            SwapInOther(*entry.other, caret);
        } else if (entry.flags & UE_REPLACE) {
            RedoReplace(*entry.batch, caret);
        } else if (entry.flags & UE_INSERT) {
            // An empty text changes nothing, so no notice goes out for it.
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
        history.StepForward();
        if (history.AtStepEnd()) break;
    }
    AfterUndoStep();
    return true;
}
