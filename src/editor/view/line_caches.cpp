#include "editor/view/line_caches.h"

#include <algorithm>
#include <cassert>

#include "editor/text/buffer_view.h"
#include "editor/text/tab_columns.h"
#include "editor/text/text_buffer.h"

void CLineCaches::Connect(CTextBuffer* buf, std::shared_ptr<CLineColoring> coloring) {
    // The old state goes first: it may be the one found again.
    state.reset();
    buffer = buf;
    if (buffer && coloring) state = CDocumentColoring::Share(*buffer, std::move(coloring));
    Forget();
}

void CLineCaches::SetTabWidth(int width) {
    assert(width >= tab_columns::kMinTabWidth && width <= tab_columns::kMaxTabWidth);
    if (width == tab) return;
    tab = width;
    // Widths and column marks were made with the old stops; the parse state knows no
    // columns and stays.
    Forget();
}

void CLineCaches::Forget() {
    asciiLine = -1;
    ForgetMarks(-1);
    widths.Release();
    widthsMade = false;
    widest = -1;
    ForgetWidthSummary();
}

// A buffer that has not been initialised yet has no lines; it shows like no buffer, as
// one empty line, and no line outside the buffer is ever read.
int CLineCaches::LineCount() const {
    int count = buffer ? buffer->LineCount() : 0;
    return count > 0 ? count : 1;
}

int CLineCaches::LineLength(int line) const {
    return buffer && line >= 0 && line < buffer->LineCount() ? buffer->LineLength(line) : 0;
}

const char* CLineCaches::LineText(int line) const {
    return buffer && line >= 0 && line < buffer->LineCount() ? buffer->LineText(line) : nullptr;
}

TextEncoding CLineCaches::Encoding() const {
    return buffer ? buffer->Encoding() : TextEncoding::Utf8;
}

int CLineCaches::Measure(int line) const {
    int length = LineLength(line);
    return length > 0 ? tab_columns::Advance(LineText(line), length, 0, tab, Encoding()) : 0;
}

std::size_t CLineCaches::Bytes() const {
    std::size_t bytes = widths.capacity() * sizeof(int) + (state ? state->Bytes() : 0);
    bytes += lineMarks.capacity() * sizeof(LineMarks);
    for (const LineMarks& entry : lineMarks) bytes += entry.marks.capacity() * sizeof(ColumnMark);
    return bytes;
}

int CLineCaches::CachedWidth(int line) const {
    if (!widthsMade) return -2;
    return line >= 0 && line < int(widths.size()) ? widths.Get(std::size_t(line)) : -1;
}

int CLineCaches::LineWidth(int line) {
    assert(IsLine(line));
    if (!widthsMade) {
        widths.Assign(std::size_t(LineCount()));
        widthsMade = true;
    }
    bool cached = line >= 0 && line < int(widths.size());
    if (cached) {
        const int known = widths.Get(std::size_t(line));
        if (known >= 0) return known;
    }
    const int width = MeasureWidth(line);
    if (cached) widths.Set(std::size_t(line), width);
    return width;
}

int CLineCaches::MeasureWidth(int line) {
    // A line whose bytes take one column each is as wide as it is long; a long UTF-8
    // line is walked once for its width and its column marks together.
    return buffer && line < buffer->LineCount() && buffer->LineIsPlain(line) ? LineLength(line)
           : Encoding() == TextEncoding::Utf8 && LineLength(line) >= kLongLine
               ? MarksOf(line).back().column
               : Measure(line);
}

bool CLineCaches::OneColumnPerChar(int line) {
    assert(IsLine(line));
    // Short lines are measured faster than looked up; a long line's width is measured
    // once and kept, and when it equals the length no tab widens anything. In UTF-8 a
    // line with tabs and multi-byte characters may come to its length by chance: only
    // an ASCII line counts, and the last line found so is remembered until a change.
    int length = LineLength(line);
    if (length < kLongLine || LineWidth(line) != length) return false;
    if (Encoding() == TextEncoding::Windows1252 || buffer->LineIsPlain(line)) return true;
    if (line != asciiLine) {
        asciiLine = line;
        asciiLineIsAscii = IsAscii(std::string_view(LineText(line), std::size_t(length)));
    }
    return asciiLineIsAscii;
}

void CLineCaches::ForgetMarks(int line) {
    if (line == -1) {
        std::vector<LineMarks>().swap(lineMarks);
        nextMarks = 0;
        return;
    }
    for (LineMarks& entry : lineMarks)
        if (entry.line == line) entry.line = -1;
}

const std::vector<CLineCaches::ColumnMark>& CLineCaches::MarksOf(int line) {
    LineMarks* entry = nullptr;
    for (LineMarks& e : lineMarks) {
        if (e.line == line) return e.marks;
        if (e.line == -1 && !entry) entry = &e;
    }
    if (!entry && lineMarks.size() < kMarkedLines) entry = &lineMarks.emplace_back();
    if (!entry) entry = &lineMarks[nextMarks++ % kMarkedLines];

    const char* chars = LineText(line);
    const int length = LineLength(line);
    const std::string_view bytes(chars, std::size_t(length));
    const TextEncoding encoding = Encoding();
    std::vector<ColumnMark>& marks = entry->marks;
    marks.clear();
    marks.push_back({0, 0});
    for (int pos = 0; pos < length;) {
        // Marks stand at character starts, so that a walk from one decodes as from the
        // line's start.
        int next = CharStartAt(bytes, std::min(pos + kMarkStride, length), encoding);
        if (next <= pos) next = NextCharBoundary(bytes, pos, encoding);
        int column =
            tab_columns::Advance(chars + pos, next - pos, marks.back().column, tab, encoding);
        marks.push_back({next, column});
        pos = next;
    }
    entry->line = line;
    return marks;
}

int CLineCaches::ColumnAt(int line, int pos) {
    assert(IsLine(line));
    const int length = LineLength(line);
    assert(pos >= 0 && pos <= length);
    if (pos == 0) return 0;
    if (OneColumnPerChar(line)) return pos;
    const char* chars = LineText(line);
    // Windows-1252 is walked at the byte pace anyway.
    if (length < kLongLine || Encoding() == TextEncoding::Windows1252)
        return tab_columns::Advance(chars, pos, 0, tab, Encoding());
    const std::vector<ColumnMark>& marks = MarksOf(line);
    const ColumnMark mark =
        *std::prev(std::upper_bound(marks.begin(), marks.end(), pos,
                                    [](int value, const ColumnMark& m) { return value < m.pos; }));
    return tab_columns::Advance(chars + mark.pos, pos - mark.pos, mark.column, tab, Encoding());
}

int CLineCaches::CharAtColumn(int line, int column, ColumnSnap snap, int& col) {
    assert(IsLine(line));
    const int length = LineLength(line);
    col = 0;
    if (length == 0 || column <= 0) return 0;
    if (OneColumnPerChar(line)) return col = std::min(column, length);
    const char* chars = LineText(line);
    const TextEncoding encoding = Encoding();
    int i = 0;
    if (length >= kLongLine && encoding != TextEncoding::Windows1252) {
        // Every character before the mark taken ends at or before its column: a holding
        // character starts at the last mark not past the column, a vertical move's
        // boundary after the last mark before it.
        const std::vector<ColumnMark>& marks = MarksOf(line);
        const auto after =
            snap == ColumnSnap::HoldingChar
                ? std::upper_bound(marks.begin(), marks.end(), column,
                                   [](int value, const ColumnMark& m) { return value < m.column; })
                : std::lower_bound(marks.begin(), marks.end(), column,
                                   [](const ColumnMark& m, int value) { return m.column < value; });
        const ColumnMark mark = *std::prev(after);
        i = mark.pos;
        col = mark.column;
    }
    if (snap == ColumnSnap::HoldingChar)
        return i + tab_columns::SkipTo(chars + i, length - i, tab, encoding, col, column);
    while (i < length) {
        int width = 1;
        const int next = i + tab_columns::Step(chars, length, i, col, tab, encoding, width);
        const int end = col + width;
        if (end >= column) {
            // Within half a stop of the tab's end (rounded up) the end is the nearer
            // side; a tab one column wide ends where the column is.
            if (chars[i] == '\t' && column <= end - (tab + 1) / 2) return i;
            col = end;
            return next;
        }
        col = end;
        i = next;
    }
    return length;
}

// Lines of one column a byte are as wide as they are long without a measure: of them,
// only so many at the widest go into the cache to be counted, so that lines of one width
// all over a huge text do not fill it. The count comes too low then, which is safe.
constexpr std::size_t kMostPlainCounted = 256;

int CLineCaches::WidestLine() {
    if (widest != -1) return widest;
    int result = 0;
    int count = LineCount();
    LineWidth(0);  // makes the width cache on first use
    bool direct = int(widths.size()) == count;
    if (direct && WidestFromSummary(result)) return widest = result;
    int atWidest = 0;
    // The cache and the buffer's records are in step, one entry a line.
    const bool records = direct && buffer && buffer->LineCount() == count;
    const CTextBuffer::LoadedWidths* loaded = records ? buffer->UnchangedLoadedWidths() : nullptr;
    // The lines that may be wider only at a wide tab are listed while they are few.
    const bool wideTab = tab > tab_columns::kDefaultTabWidth;
    if (loaded && (!wideTab || loaded->wideTabsListed)) {
        // A text as loaded: the load listed the only lines that may be wider than its
        // widest plain line. The lines counted at the widest go into the cache, so that
        // a change to one of them takes it off the count; the other lines measured stay
        // out of it, which keeps the cache to the lines drawn.
        result = loaded->widestPlain;
        const auto& plain = loaded->widestPlainLines;
        const std::size_t kept = std::min(plain.size(), kMostPlainCounted);
        std::vector<int> counted(plain.begin(), plain.begin() + std::ptrdiff_t(kept));
        const auto measure = [&](int line) {
            if (std::int64_t(LineLength(line)) * tab <= result) return;
            const int w = MeasureWidth(line);
            if (w > result) {
                result = w;
                counted.clear();
            }
            if (w == result) counted.push_back(line);
        };
        for (int line : loaded->others) measure(line);
        if (wideTab)
            for (int line : loaded->othersAtWideTabs) measure(line);
        for (int line : counted) widths.Set(std::size_t(line), result);
        return KeepWidest(result, int(counted.size()), direct);
    }
    // Known widths are read straight from the cache: after an edit only the changed
    // lines are measured again. No byte takes more columns than a tab (a wide character
    // has three bytes or more for its two), so a line shorter in bytes than the widest
    // width found over the tab width cannot be wider: measuring the longest line first
    // leaves the rest of a huge file mostly unmeasured. Such lines are counted as
    // narrower, which is safe: a count that comes too low only sends the search here
    // again.
    int longest = 0;
    if (records) {
        // One pass over the line records: a line whose bytes take one column each is as
        // wide as it is long (it goes into the cache only if counted at the widest below);
        // of the others, the longest in bytes is measured first.
        int longestLength = -1;
        buffer->ForEachLine(0, count, [&](int line, const CTextBuffer::TextLine& record) {
            int width = widths.Get(std::size_t(line));
            if (width < 0 && !record.owned && record.plain) width = record.length;
            if (width < 0 && record.length > longestLength) {
                longest = line;
                longestLength = record.length;
            }
            result = std::max(result, width);
        });
    } else {
        for (int line = 1; line < count; ++line)
            if (LineLength(line) > LineLength(longest)) longest = line;
    }
    if (std::int64_t(LineLength(longest)) * tab > result)
        result = std::max(result, LineWidth(longest));
    std::vector<int> plainCounted;
    for (int line = 0; line < count; ++line) {
        const int known = direct ? widths.Get(std::size_t(line)) : -1;
        if (known < 0 && std::int64_t(LineLength(line)) * tab <= result) continue;
        const bool plain = known < 0 && records && buffer->LineIsPlain(line);
        const int w = known >= 0 ? known : plain ? LineLength(line) : LineWidth(line);
        if (w > result) {
            result = w;
            atWidest = 0;
            plainCounted.clear();
        }
        if (w != result) continue;
        if (!plain)
            ++atWidest;
        else if (plainCounted.size() < kMostPlainCounted)
            plainCounted.push_back(line);
    }
    for (int line : plainCounted) widths.Set(std::size_t(line), result);
    return KeepWidest(result, atWidest + int(plainCounted.size()), direct);
}

int CLineCaches::KeepWidest(int result, int atWidest, bool summarise) {
    widest = result;
    // Every line is known to be at most this wide now; the next change to a line starts
    // from here.
    ForgetWidthSummary();
    if (summarise) {
        summaryValid = true;
        summaryMax = result;
        summaryCount = atWidest;
    }
    return widest;
}

void CLineCaches::ForgetWidthSummary() {
    summaryValid = false;
    widthsToAdd.clear();
}

void CLineCaches::ForgetWidthOf(int line) {
    int old = widths.Get(std::size_t(line));
    widths.Set(std::size_t(line), -1);
    if (!summaryValid) return;
    // A line changed again before it was measured is in the list once, and counted
    // in the summary not at all.
    if (std::find(widthsToAdd.begin(), widthsToAdd.end(), line) != widthsToAdd.end()) return;
    if (old >= 0 && old == summaryMax && --summaryCount == 0) {
        ForgetWidthSummary();  // the widest line may be any other one now
        return;
    }
    widthsToAdd.push_back(line);
    // Typing changes one line at a time; a longer list is cheaper to measure afresh.
    constexpr std::size_t kMaxChangedLines = 64;
    if (widthsToAdd.size() > kMaxChangedLines) ForgetWidthSummary();
}

bool CLineCaches::WidestFromSummary(int& result) {
    if (!summaryValid) return false;
    for (int line : widthsToAdd) {
        int w = LineWidth(line);
        if (w > summaryMax) {
            summaryMax = w;
            summaryCount = 0;
        }
        if (w == summaryMax) ++summaryCount;
    }
    widthsToAdd.clear();
    result = summaryMax;
    return true;
}

void CLineCaches::LinesInserted(int line, int count) {
    ForgetWidthOf(line);
    widths.Insert(std::size_t(line) + 1, std::size_t(count));
    if (!summaryValid) return;
    for (int& changed : widthsToAdd)
        if (changed > line) changed += count;
    constexpr std::size_t kMaxChangedLines = 64;
    if (widthsToAdd.size() + std::size_t(count) <= kMaxChangedLines) {
        for (int i = 1; i <= count; ++i) widthsToAdd.push_back(line + i);
        return;
    }
    // Many new lines (a paste) go into the summary now, so that the widest line costs
    // what they cost and not a pass over the whole text: only those long enough in bytes
    // to be wider are measured (one as wide and shorter leaves the count low, which is
    // safe).
    for (int added = line + 1; added <= line + count; ++added) {
        if (std::int64_t(LineLength(added)) * tab <= summaryMax) continue;
        const int w = LineWidth(added);
        if (w > summaryMax) {
            summaryMax = w;
            summaryCount = 0;
        }
        if (w == summaryMax) ++summaryCount;
    }
}

void CLineCaches::LinesRemoved(int line, int count) {
    if (summaryValid) {
        // A removed line that was among the widest no longer counts.
        for (int removed = line + 1; removed <= line + count && summaryValid; ++removed) {
            const int width = widths.Get(std::size_t(removed));
            const bool pending =
                std::find(widthsToAdd.begin(), widthsToAdd.end(), removed) != widthsToAdd.end();
            if (!pending && width >= 0 && width == summaryMax && --summaryCount == 0)
                ForgetWidthSummary();
        }
        std::erase_if(widthsToAdd,
                      [&](int changed) { return changed > line && changed <= line + count; });
        for (int& changed : widthsToAdd)
            if (changed > line + count) changed -= count;
    }
    widths.Erase(std::size_t(line) + 1, std::size_t(count));
    ForgetWidthOf(line);
}

CLineCaches::Rows CLineCaches::OnTextChanged(std::uint32_t flags, int line,
                                             const CPositionUpdate* adjust) {
    if (!(flags & UF_SINGLELINE) || line == asciiLine) asciiLine = -1;
    ForgetMarks(flags & UF_SINGLELINE ? line : -1);
    if (flags & UF_SINGLELINE) {
        if (widthsMade && line >= 0 && line < int(widths.size())) ForgetWidthOf(line);
        // The shared state has heard of the change already. A plain text colours no line
        // by the lines above it.
        bool keptBelow = !state || state->LastChangeKeptLinesBelow();
        return Rows{line, keptBelow ? line : -1};
    }
    if (line == -1) line = 0;
    const int moved = adjust ? adjust->end.y - adjust->start.y : 0;
    // Lines that came or went: the ones after them only move, unless their colours
    // depend on the changed lines.
    const bool keptBelow = !state || state->LastChangeKeptLinesBelow();
    if (adjust && adjust->kind == CPositionUpdate::Kind::Insert && moved > 0) {
        if (widthsMade && int(widths.size()) + moved == LineCount())
            LinesInserted(adjust->start.y, moved);
        else
            ForgetWidthsFrom(line);
        return keptBelow ? Rows{line, adjust->end.y, moved} : Rows{line, -1};
    }
    if (adjust && adjust->kind == CPositionUpdate::Kind::Delete && moved > 0) {
        if (widthsMade && int(widths.size()) - moved == LineCount())
            LinesRemoved(adjust->start.y, moved);
        else
            ForgetWidthsFrom(line);
        return keptBelow ? Rows{line, adjust->start.y, -moved} : Rows{line, -1};
    }
    if (widthsMade && adjust && adjust->kind == CPositionUpdate::Kind::Replace &&
        int(widths.size()) == LineCount()) {
        // Replacements within lines: those lines only are measured again.
        int last = -1;
        for (CPoint at : *adjust->replaced)
            if (at.y != last) ForgetWidthOf(last = at.y);
        return Rows{line, -1};
    }
    ForgetWidthsFrom(line);
    return Rows{line, -1};
}

void CLineCaches::ForgetWidthsFrom(int line) {
    if (!widthsMade) return;
    std::size_t count = std::size_t(LineCount());
    std::size_t keep = std::size_t(std::clamp(line, 0, int(std::min(count, widths.size()))));
    if (widths.size() != count) ForgetWidthSummary();
    // Lines from `line` on have other numbers now: their widths go.
    widths.Resize(count);
    widths.Reset(keep, count);
    if (keep < count) ForgetWidthSummary();
}
