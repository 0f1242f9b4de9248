#include "editor/view/document_coloring.h"

#include <sched.h>

#include <algorithm>
#include <future>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "editor/text/position_update.h"
#include "editor/text/text_buffer.h"

// One load piece's cookies, fed by the load a batch at a time.
class CDocumentColoring::LoadPass final : public CLoadPass {
public:
    LoadPass(CLineColoring& coloring, std::uint32_t cookie)
        : coloring(coloring), start(cookie), cookie(cookie) {}

    void Found(const LineRef* lines, int count) override {
        std::uint32_t out[kBatch];
        coloring.EndCookies(cookie, int(cookies.size()), lines, count, out);
        for (int k = 0; k < count; ++k) cookies.push_back(out[k] & ~kDrawn);
        if (count > 0) cookie = out[count - 1] & ~kDrawn;
    }

    CLineColoring& coloring;
    std::uint32_t start;
    std::uint32_t cookie;
    BlockedVector<std::uint32_t> cookies;
};

std::shared_ptr<CDocumentColoring> CDocumentColoring::Share(
    CTextBuffer& buffer, std::shared_ptr<CLineColoring> coloring) {
    // Among the buffer's document listeners, in the order they attached; only a state
    // that views own can be shared.
    for (CDocumentListener* listener : buffer.DocumentListeners()) {
        auto* state = dynamic_cast<CDocumentColoring*>(listener);
        if (!state || !state->coloring->ParsesLike(*coloring)) continue;
        if (std::shared_ptr<CDocumentColoring> shared = state->weak_from_this().lock())
            return shared;
    }
    return std::make_shared<CDocumentColoring>(buffer, std::move(coloring));
}

CDocumentColoring::CDocumentColoring(CTextBuffer& buffer, std::shared_ptr<CLineColoring> coloring)
    : buffer(buffer), coloring(std::move(coloring)) {
    buffer.AttachListener(this);
}

CDocumentColoring::~CDocumentColoring() { buffer.DetachListener(this); }

// A buffer that has not been initialised yet has no lines; it shows as one empty line.
int CDocumentColoring::LineCount() const { return std::max(buffer.LineCount(), 1); }

int CDocumentColoring::LineLength(int line) const {
    return line < buffer.LineCount() ? buffer.LineLength(line) : 0;
}

const char* CDocumentColoring::LineText(int line) const {
    return line < buffer.LineCount() ? buffer.LineText(line) : nullptr;
}

void CDocumentColoring::EnsureEntries() {
    // Sized with the text and kept in step by the notices; it grows here only if the
    // line count got ahead of it, so that no entry beyond it is ever touched.
    std::size_t count = std::size_t(LineCount());
    if (entries.size() < count) entries.Resize(count, 0);
}

std::uint32_t CDocumentColoring::Parse(std::uint32_t cookie, int line, CharSpan shown,
                                       bool cookieWanted, TextBlock* out, int& count) {
    CLineColoring::Line request{LineText(line), LineLength(line), line, shown, cookieWanted};
    return coloring->ColorizeLine(cookie, request, out, count);
}

namespace {
// The cores this process may run on (taskset, a container's share), which
// hardware_concurrency does not follow: that many parts keep each core busy, and no more.
unsigned UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return unsigned(CPU_COUNT(&set));
    return std::max(std::thread::hardware_concurrency(), 1u);
}
}  // namespace

void CDocumentColoring::ParseCookies(int from, int to) {
    const std::uint32_t cookie = from == 0 ? 0 : CookieAt(from - 1);
    // A long pass (Ctrl+End on a text just opened) is shared among the cores: each part
    // after the first starts from a guess the colouring makes, the cookie most lines end
    // in. Once the parts before it are done, a part that began from the wrong cookie is
    // parsed again from the right one, only until its cookies agree with those found:
    // from a line ending alike, every line below ends alike. There are at least two parts
    // even on one core, so that the pass goes the same way everywhere.
    constexpr int kLinesPerPart = 1 << 16;
    constexpr unsigned kMostParts = 4;
    const int lines = to + 1 - from;
    int parts = 1;
    if (coloring->EndCookiesShareNothing() && lines >= 2 * kLinesPerPart)
        parts = int(
            std::min({std::max(UsableCores(), 2u), kMostParts, unsigned(lines / kLinesPerPart)}));
    if (parts < 2) {
        ParseRange(from, to, cookie, false);
        return;
    }
    std::vector<int> starts;
    for (int p = 0; p <= parts; ++p) starts.push_back(from + int(std::int64_t(lines) * p / parts));
    const std::uint32_t guess = coloring->LikelyCookieBelow(cookie) & ~kDrawn;
    // The futures wait for their parts however this one ends.
    std::vector<std::future<void>> workers;
    try {
        for (int p = 1; p < parts; ++p)
            workers.push_back(std::async(std::launch::async, [this, &starts, p, guess] {
                ParseRange(starts[p], starts[p + 1] - 1, guess, false);
            }));
    } catch (const std::system_error&) {
        // No more threads: the parts not started are parsed here, in order, below.
    }
    ParseRange(starts[0], starts[1] - 1, cookie, false);
    for (std::future<void>& worker : workers) worker.get();
    for (int p = 1; p < parts; ++p) {
        const std::uint32_t before = CookieAt(starts[p] - 1);
        const bool started = p <= int(workers.size());
        if (!started || before != guess) ParseRange(starts[p], starts[p + 1] - 1, before, started);
    }
}

void CDocumentColoring::ParseRange(int from, int to, std::uint32_t cookie, bool untilAlike) {
    // Enough lines per call that the call costs nothing beside them, few enough that
    // the batch stays in the first-level cache.
    constexpr int kBatch = 256;
    LineRef lines[kBatch];
    std::uint32_t out[kBatch];
    for (int i = from; i <= to;) {
        int n = std::min(kBatch, to + 1 - i);
        // Straight through the records and the entries, with no lookup per line.
        int k = 0;
        buffer.ForEachLine(
            std::min(i, buffer.LineCount()), std::min(i + n, buffer.LineCount()),
            [&](int, const CTextBuffer::TextLine& record) {
                lines[k++] = LineRef{record.text, record.length, buffer.ReadableOf(record)};
            });
        for (; k < n; ++k) lines[k] = LineRef{};
        coloring->EndCookies(cookie, i, lines, n, out);
        cookie = out[n - 1] & ~kDrawn;
        const bool alike = untilAlike && CookieAt(i + n - 1) == cookie;
        k = 0;
        entries.ForRange(std::size_t(i), std::size_t(i + n),
                         [&](std::uint32_t& entry) { entry = out[k++] & ~kDrawn; });
        if (alike) return;
        i += n;
    }
}

std::unique_ptr<CLoadPass> CDocumentColoring::StartLoadPass(bool firstPiece) {
    if (!coloring->EndCookiesShareNothing()) return nullptr;
    const std::uint32_t cookie = firstPiece ? 0 : coloring->LikelyCookieBelow(0) & ~kDrawn;
    return std::make_unique<LoadPass>(*coloring, cookie);
}

void CDocumentColoring::AdoptLoadPasses(std::unique_ptr<CLoadPass> headPass,
                                        std::unique_ptr<CLoadPass> tailPass) {
    // The passes are those this state made.
    auto* head = static_cast<LoadPass*>(headPass.get());
    auto* tail = static_cast<LoadPass*>(tailPass.get());
    if (!head) return;
    const std::size_t headLines = head->cookies.size();
    const std::size_t found = headLines + (tail ? tail->cookies.size() : 0);
    if (found != std::size_t(LineCount()) || headLines == 0) return;
    entries = std::move(head->cookies);
    if (tail) entries.Append(std::move(tail->cookies));
    known = int(found);
    loadAdopted = true;
    const std::uint32_t before = CookieAt(int(headLines) - 1);
    if (tail && before != tail->start) ParseRange(int(headLines), known - 1, before, true);
}

std::uint32_t CDocumentColoring::EndCookie(int line) {
    EnsureEntries();
    if (line < 0) return 0;
    if (line < known) return CookieAt(line);
    int last = std::min(line, int(entries.size()) - 1);
    if (known <= last) {
        ParseCookies(known, last);
        known = last + 1;
    }
    return line < known ? CookieAt(line) : 0;
}

std::uint32_t CDocumentColoring::ParseToDraw(int line, CharSpan shown, bool cookieWanted,
                                             int& count) {
    std::uint32_t before = EndCookie(line - 1);
    // At least one, so that even an empty line goes through the drawing pass.
    std::size_t room = std::max<std::size_t>(std::size_t(LineLength(line)) * 3, 1);
    if (blockRoom < room) {
        blocks = std::make_unique_for_overwrite<TextBlock[]>(room);
        blockRoom = room;
    }
    count = 0;
    std::uint32_t after = Parse(before, line, shown, cookieWanted, blocks.get(), count);
    count = std::clamp(count, 0, int(room));
    return after;
}

int CDocumentColoring::ParseForDrawing(int line, CharSpan shown) {
    EnsureEntries();
    // A line drawn before, from the same cookie, ends in the state it ended in then.
    bool knownDrawn = line < known && DrawnAt(line);
    int count = 0;
    std::uint32_t after = ParseToDraw(line, shown, !knownDrawn, count);
    // The drawn line's entry is refreshed with what this pass returned.
    if (!knownDrawn && line < int(entries.size()) && line <= known) StoreDrawnCookie(line, after);
    return count;
}

void CDocumentColoring::RefreshDrawn(int line) {
    // A cookie the drawing pass gave from the entry before it would only be stored again.
    if (line < known && DrawnAt(line)) return;
    ParseForDrawing(line, CharSpan{0, 0});
}

bool CDocumentColoring::KeepsDrawnCookie(int line) {
    if (line < 0 || line >= known || !DrawnAt(line)) return false;
    int count = 0;
    return ParseToDraw(line, CharSpan{0, 0}, true, count) == CookieAt(line);
}

void CDocumentColoring::StoreDrawnCookie(int line, std::uint32_t cookie) {
    // A new value for this line changes what the drawing pass gives for the next one.
    if (line + 1 < known && CookieAt(line) != cookie) entries[std::size_t(line + 1)] &= ~kDrawn;
    entries[std::size_t(line)] = (cookie & ~kDrawn) | kDrawn;
    known = std::max(known, line + 1);
}

bool CDocumentColoring::FollowLines(const CPositionUpdate& change) {
    const int first = change.start.y;
    const int moved = change.end.y - change.start.y;
    const std::size_t size = entries.size();
    const std::size_t count = std::size_t(LineCount());
    if (first < 0 || moved < 0) return false;
    if (change.kind == CPositionUpdate::Kind::Insert && size + std::size_t(moved) == count &&
        std::size_t(first) < size) {
        // Line `first` was cut at the insertion: its end, and the state there, is now
        // that of line first + moved.
        bool had = first < known;
        std::uint32_t before = had ? entries[std::size_t(first)] : 0;
        entries.Insert(std::size_t(first) + 1, std::size_t(moved), 0);
        if (!had) return true;
        known += moved;
        SettleChangedLines(first, first + moved, before);
        return true;
    }
    if (change.kind == CPositionUpdate::Kind::Delete && size == count + std::size_t(moved) &&
        std::size_t(first + moved) < size) {
        // Line `first` now ends as line first + moved did.
        bool had = first + moved < known;
        std::uint32_t before = had ? entries[std::size_t(first + moved)] : 0;
        entries.Erase(std::size_t(first) + 1, std::size_t(moved));
        if (!had) {
            ForgetFrom(first);
            return true;
        }
        known -= moved;
        SettleChangedLines(first, first, before);
        return true;
    }
    return false;
}

void CDocumentColoring::SettleChangedLines(int first, int last, std::uint32_t before) {
    ParseCookies(first, last);
    bool same;
    if (before & kDrawn) {
        // The entry below was drawn from a drawn value: compare like with like.
        int count = 0;
        std::uint32_t now = ParseToDraw(last, CharSpan{0, 0}, true, count);
        same = now == (before & ~kDrawn);
        if (same) entries[std::size_t(last)] = before;
    } else {
        same = CookieAt(last) == before;
    }
    keptBelow = same;
    if (!same) known = last + 1;
}

void CDocumentColoring::OnBufferChanged(CBufferView*, const CPositionUpdate* adjust,
                                        std::uint32_t flags, int line) {
    // What the parser remembers follows the text first: the check below parses the line.
    coloring->OnTextChanged(adjust, flags, line);
    keptBelow = false;
    if (std::exchange(loadAdopted, false)) return;
    if (flags & UF_RESET) {
        entries.Release();
        known = 0;
        return;
    }
    if (flags & UF_SINGLELINE) {
        // The parse state may change for every line after this one; but typing seldom
        // changes the state a line ends in, and while it stays the lines below keep
        // their colours. A change of flags alone leaves the text as it was.
        keptBelow = (flags & UF_FLAGSONLY) || KeepsDrawnCookie(line);
        if (!keptBelow) ForgetFrom(line);
        return;
    }
    // Lines were added or removed from `line` on.
    if (line == -1) line = 0;
    if (entries.empty() || (adjust && FollowLines(*adjust))) return;
    entries.Resize(std::size_t(LineCount()), 0);
    known = std::min(known, int(entries.size()));
    ForgetFrom(line);
}
