// Insertion and deletion with change notices, the view list and the line flags.
#include <algorithm>
#include <bit>
#include <cassert>
#include <climits>
#include <cstring>

#include "editor/text/line_allocator.h"
#include "editor/text/text_buffer.h"

namespace {
// The inserted text ends at its first NUL.
std::string_view UpToNul(std::string_view text) {
    // An empty view may hold a null pointer, which memchr must not be given.
    if (text.empty()) return {};
    const void* nul = std::memchr(text.data(), '\0', text.size());
    if (nul) text = text.substr(0, std::size_t(static_cast<const char*>(nul) - text.data()));
    return text;
}

// The breaks of an inserted text in order, with the CRs an undo entry lists as lone
// ones read as CR although an LF follows.
class BreakCursor {
public:
    BreakCursor(std::string_view text, const std::vector<std::size_t>* loneCrs)
        : base_(text.data()), finder_(text.data(), text.data() + text.size()), loneCrs_(loneCrs) {}

    // Calls must pass ascending positions, because nextLone_ only moves forward. With the text
    // "a\r\nb" and a lone CR listed at offset 1, the break found there turns from CRLF into CR, so
    // the caller goes on at offset 2 and finds the LF as a second break, with an empty line
    // between the two.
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
    // Borrowed, so the list must outlive the cursor. When it is null, breaks are reported just as
    // the finder reads them.
    const std::vector<std::size_t>* loneCrs_;
    std::size_t nextLone_ = 0;
};

const char* AfterBreak(const char* at, LineBreak kind) { return at + LineBreakLength(kind); }
}  // namespace

// Changes the text without recording an undo entry, unlike InsertString. On a read-only buffer it
// returns false and leaves endLine and endChar untouched.
bool CTextBuffer::ApplyInsert(CBufferView* source, int line, int pos, std::string_view text,
                              int& endLine, int& endChar) {
    assert(IsPosition(line, pos));
    if (readOnly) return false;
    InsertText(source, line, pos, WithLineBreaks(UpToNul(text), lineBreakStyle), endLine, endChar);
    return true;
}

// Converting breaks, checking readOnly and recording undo are left to the callers. The line is cut
// at pos, the first piece of the text goes onto its end, each further piece becomes a new line,
// and the cut-off tail joins the last one. Inserting "X\nY" at column 2 of "abcd" gives "abX" and
// "Ycd", and the reported end is column 1 of the second line.
void CTextBuffer::InsertText(CBufferView* source, int line, int pos, std::string_view text,
                             int& endLine, int& endChar, const std::vector<std::size_t>* loneCrs,
                             LineBreakTally* tally) {
    assert(IsPosition(line, pos));
    CInsertPositionUpdate adjust(CPoint(pos, line), CPoint(pos, line));

    std::string tail;
    {
        TextLine& target = lines[std::size_t(line)];
        if (target.length > pos) {
            // The tail needs its own copy, because the first inserted piece is written where these
            // bytes stand.
            tail.assign(target.text + pos, std::size_t(target.length - pos));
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
        AppendToLine(line, p, int(end - p));
    } else {
        AppendToLine(line, p, int(at - p));
        // The line's own break moves to the end of the inserted text.
        const LineBreak lastBreak = lines[std::size_t(line)].lineBreak;
        lines[std::size_t(line)].lineBreak = kind;
        // Count the breaks first, so the new records go in with one move of the lines
        // behind them however many there are.
        std::size_t added = 1;
        if (tally) tally->Add(kind);
        {
            // Counting takes a second cursor, since one that has passed the later lone CRs could
            // not report them again to the loop that fills the records. It starts behind the first
            // break, which `added` and the tally already include.
            BreakCursor counter(text, loneCrs);
            LineBreak k = kind;
            for (const char* q = counter.Next(AfterBreak(at, kind), k); q != end;
                 q = counter.Next(AfterBreak(q, k), k)) {
                ++added;
                if (tally) tally->Add(k);
            }
        }
        const std::size_t first = std::size_t(line) + 1;
        lines.Insert(first, added, TextLine{nullptr, 0, 0, LineBreak::None, 0, 0});
        for (std::size_t i = 0; i < added; ++i) {
            p = AfterBreak(at, kind);
            at = cursor.Next(p, kind);
            TextLine& made = lines[first + i];
            made = MakeLine(p, int(at - p));
            made.lineBreak = at == end ? lastBreak : kind;
        }
        assert(at == end);
        lastLine = line + int(added);
    }

    endLine = lastLine;
    // Read before the tail is joined on, so the end lies just behind the inserted text and not at
    // the end of the whole line.
    endChar = lines[std::size_t(lastLine)].length;
    adjust.end = CPoint(endChar, endLine);
    AppendToLine(lastLine, tail.data(), int(tail.size()));

    // A replayed change is kept from the observer, while the views are still told of it below.
    if (editObserver && !replaying) {
        static const std::vector<std::size_t> kNone;
        editObserver->TextInserted(line, pos, text, loneCrs ? *loneCrs : kNone);
    }
    NotifyViews(source, &adjust,
                lastLine != line ? UF_HORZRANGE | UF_VERTRANGE : UF_SINGLELINE | UF_HORZRANGE,
                line);
    if (!IsTextModified()) SetTextModified(true);
}

// Leaves the undo history alone; a caller that wants to undo the deletion must save the text
// first, as DeleteRange does.
bool CTextBuffer::ApplyDelete(CBufferView* source, int startLine, int startChar, int endLine,
                              int endChar) {
    assert(IsRange(startLine, startChar, endLine, endChar));
    if (readOnly) return false;
    CDeletePositionUpdate adjust(CPoint(startChar, startLine), CPoint(endChar, endLine));
    std::uint32_t hint;
    if (startLine == endLine) {
        TextLine& target = lines[std::size_t(startLine)];
        // The ranges can overlap, hence memmove. Deleting columns 3 to 5 of a 10-byte line moves
        // the 5 bytes at 5 down to 3 and leaves a length of 8.
        std::memmove(target.text + startChar, target.text + endChar,
                     std::size_t(target.length - endChar));
        target.length -= endChar - startChar;
        hint = UF_SINGLELINE | UF_HORZRANGE;
    } else {
        // The last line's rest is joined straight from its own block, which is
        // released only afterwards.
        lines[std::size_t(startLine)].length = startChar;
        const TextLine& last = lines[std::size_t(endLine)];
        AppendToLine(startLine, last.text + endChar, last.length - endChar);
        lines[std::size_t(startLine)].lineBreak = last.lineBreak;
        for (int i = startLine + 1; i <= endLine; ++i) ReleaseLine(lines[std::size_t(i)]);
        lines.Erase(std::size_t(startLine) + 1, std::size_t(endLine - startLine));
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
    InsertText(source, line, pos, inserted, endLine, endChar);
    // Inside an open group the entry joins that group; otherwise it gets a group to itself, so
    // that one Undo takes back just this insertion.
    bool ownGroup = !inGroup;
    if (ownGroup) OpenUndoGroup(false);
    RecordUndo(true, CPoint(pos, line), CPoint(endChar, endLine), std::move(inserted));
    if (ownGroup) CloseUndoGroup();
    return true;
}

bool CTextBuffer::DeleteRange(CBufferView* source, int startLine, int startChar, int endLine,
                              int endChar) {
    assert(IsRange(startLine, startChar, endLine, endChar));
    if (readOnly) return false;
    std::string text;
    std::vector<std::size_t> loneCrs;
    // The text has to be gathered before ApplyDelete releases its lines. The offsets in loneCrs
    // keep a line ending in CR apart from a following empty line ending in LF, which would read as
    // one CRLF once joined.
    JoinRange(startLine, startChar, endLine, endChar, text, &loneCrs);
    if (!ApplyDelete(source, startLine, startChar, endLine, endChar)) return false;
    bool ownGroup = !inGroup;
    if (ownGroup) OpenUndoGroup(false);
    RecordUndo(false, CPoint(startChar, startLine), CPoint(endChar, endLine), std::move(text),
               std::move(loneCrs));
    if (ownGroup) CloseUndoGroup();
    return true;
}

// Input that does not fit the text is refused before anything changes, where the editing methods
// merely assert. The offsets must be sorted because BreakCursor walks them once, front to back.
// The text goes in with its breaks unconverted, and no undo entry is made.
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

bool CTextBuffer::ReplayDelete(int startLine, int startChar, int endLine, int endChar) {
    if (!IsRange(startLine, startChar, endLine, endChar)) return false;
    replaying = true;
    const bool done = ApplyDelete(nullptr, startLine, startChar, endLine, endChar);
    replaying = false;
    return done;
}

// The list holds plain pointers, and a view attached twice is told twice. DetachView takes out one
// entry per call.
void CTextBuffer::AttachView(CBufferView* view) { views.push_back(view); }

void CTextBuffer::DetachView(CBufferView* view) {
    for (auto it = views.begin(); it != views.end(); ++it) {
        if (*it == view) {
            views.erase(it);
            return;
        }
    }
}

void CTextBuffer::NotifyViews(CBufferView* source, const CPositionUpdate* adjust,
                              std::uint32_t flags, int line) {
    // Raised before the views are called, so a view that reads the count already sees the new one.
    ++changes;
    for (auto it = views.begin(); it != views.end();) {
        CBufferView* view = *it;
        ++it;  // taken first: the view may detach itself
        view->OnBufferChanged(source, adjust, flags, line);
    }
}

// A line of -1 stands for the first line that has the flag, and nothing happens when there is
// none. With `exclusive`, setting the flag also takes it from the line that held it. Values
// without exactly one bit, zero included, or with a bit outside kLineFlagBits are ignored.
void CTextBuffer::ChangeLineFlag(int line, std::uint32_t flag, bool set, bool exclusive) {
    assert(line == -1 || (line >= 0 && line < LineCount()));
    if (!std::has_single_bit(flag) || (flag & ~kLineFlagBits)) return;
    if (line == -1) {
        line = FindLineWithFlag(flag);
        if (line == -1) return;
        exclusive = false;
    }
    std::uint32_t old = lines[std::size_t(line)].flags;
    std::uint32_t now = set ? (old | flag) : (old & ~flag);
    if (now == old) return;
    if (exclusive && set) {
        // The holder cannot be `line` itself: the flag is being set and now differs from old, so
        // `line` did not have it.
        int holder = FindLineWithFlag(flag);
        if (holder != -1) {
            lines[std::size_t(holder)].flags &= ~flag;
            NotifyViews(nullptr, nullptr, UF_SINGLELINE | UF_FLAGSONLY, holder);
        }
    }
    lines[std::size_t(line)].flags = now;
    NotifyViews(nullptr, nullptr, UF_SINGLELINE | UF_FLAGSONLY, line);
}

// Takes the topmost line that has at least one bit of the mask.
int CTextBuffer::FindLineWithFlag(std::uint32_t mask) const {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].flags & mask) return int(i);
    }
    return -1;
}

// An unsuitable flag gives -1, the same answer as a flag that no line has.
int CTextBuffer::FindLineWithBit(std::uint32_t flag) const {
    if (!std::has_single_bit(flag) || (flag & ~kLineFlagBits)) return -1;
    return FindLineWithFlag(flag);
}
