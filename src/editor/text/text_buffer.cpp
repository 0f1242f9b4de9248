// Line storage, the text model and the whole-text load and save.
#include "editor/text/text_buffer.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include "editor/text/declared_charset.h"
#include "editor/view/document_coloring.h"
#include "editor/text/line_allocator.h"
#include "editor/text/tab_columns.h"

namespace {
// The text ends at its first NUL.
std::string_view UpToNul(std::string_view text) {
    const void* nul = text.empty() ? nullptr : std::memchr(text.data(), '\0', text.size());
    return nul ? text.substr(0, std::size_t(static_cast<const char*>(nul) - text.data())) : text;
}

// A new line, or a line that outgrows its block, gets room for at least one more
// character, rounded to 16 bytes, so typing reallocates at most every 16 characters.
int CapacityFor(int length) {
    return (length / LineAllocator::kGranule + 1) * LineAllocator::kGranule;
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

CTextBuffer::CTextBuffer() : allocator(std::make_unique<LineAllocator>()) {}

CTextBuffer::~CTextBuffer() { ClearAll(); }

namespace {
// An owned line's block starts with its capacity; the text follows it, 16-byte aligned.
constexpr int kHeader = LineAllocator::kGranule;

char* BlockOf(const CTextBuffer::TextLine& line) { return line.text - kHeader; }

// What a load finds in a piece of the text: its lines, their breaks, whether the lines not
// plain are valid UTF-8, and the widest lines as far as the bytes tell (line numbers
// counted from the piece's first line).
struct FoundLines {
    BlockedVector<CTextBuffer::TextLine> lines;
    LineBreakTally tally;
    bool utf8 = true;
    CTextBuffer::LoadedWidths widths;
    bool listed = true;
    // The parse states' cookie passes over the piece, fed as the lines are found.
    std::vector<std::unique_ptr<CDocumentColoring::LoadPass>> passes;
};

// Lists no more lines than these, so that a text of long lines that are not plain keeps
// no list as long as itself; a line left out of `others` makes the list useless.
constexpr std::size_t kMostOthers = std::size_t(1) << 16;
constexpr std::size_t kMostAtWidest = 4096;

// One pass over [begin, end) finds the lines, the ones whose bytes take one column each,
// and whether the others are valid UTF-8 (a sequence never spans a break), while they
// are fresh in the cache. A piece that is not the last ends just after a break. A line
// left out of the widths' `others` is too short to be wider than a plain line found
// before it. The lines go to the cookie passes in batches, each readable up to
// `readableEnd` (the end of the bytes there are).
void FindLines(const char* readableEnd, char* begin, const char* end, bool last,
               FoundLines& found) {
    LineBreakFinder finder(begin, end, true);
    CTextBuffer::LoadedWidths& widths = found.widths;
    LineRef batch[CDocumentColoring::kLoadBatch];
    int batched = 0;
    const bool passing = !found.passes.empty();
    auto handOver = [&] {
        for (auto& pass : found.passes) pass->Found(batch, batched);
        batched = 0;
    };
    for (char* p = begin;;) {
        if (!last && p == end) break;
        LineBreak kind;
        bool plain = false;
        const char* at = finder.NextLine(p, kind, plain);
        const int length = int(at - p);
        const int index = int(found.lines.size());
        if (plain && length >= widths.widestPlain) {
            if (length > widths.widestPlain) widths.widestPlainLines.clear();
            widths.widestPlain = length;
            if (widths.widestPlainLines.size() < kMostAtWidest)
                widths.widestPlainLines.push_back(index);
        } else if (!plain && found.listed &&
                   std::int64_t(length) * tab_columns::kTabSize > widths.widestPlain) {
            found.listed = widths.others.size() < kMostOthers;
            if (found.listed) widths.others.push_back(index);
        }
        const CTextBuffer::TextLine record{p, length, 0, kind, 0, plain};
        found.lines.push_back(record);
        if (!plain && found.utf8)
            found.utf8 = IsValidUtf8(std::string_view(p, std::size_t(length)));
        if (passing) {
            const std::size_t readable = std::size_t(readableEnd - p);
            batch[batched++] = LineRef{p, length, int(std::min<std::size_t>(readable, INT_MAX))};
            if (batched == CDocumentColoring::kLoadBatch) handOver();
        }
        if (kind == LineBreak::None) break;
        found.tally.Add(kind);
        p = begin + (at - begin) + LineBreakLength(kind);
    }
    if (batched > 0) handOver();
}

// `tail` found after `head`, into `head`.
void MergeFound(FoundLines& head, FoundLines&& tail) {
    const int offset = int(head.lines.size());
    CTextBuffer::LoadedWidths& widths = head.widths;
    const CTextBuffer::LoadedWidths& later = tail.widths;
    if (later.widestPlain > widths.widestPlain) widths.widestPlainLines.clear();
    if (later.widestPlain >= widths.widestPlain) {
        widths.widestPlain = later.widestPlain;
        for (int line : later.widestPlainLines) {
            if (widths.widestPlainLines.size() >= kMostAtWidest) break;
            widths.widestPlainLines.push_back(offset + line);
        }
    }
    head.listed =
        head.listed && tail.listed && widths.others.size() + later.others.size() <= kMostOthers;
    if (head.listed)
        for (int line : later.others) widths.others.push_back(offset + line);
    head.lines.Append(std::move(tail.lines));
    head.tally.Add(tail.tally);
    head.utf8 = head.utf8 && tail.utf8;
}

// The parse states among a buffer's views.
std::vector<CDocumentColoring*> ParseStatesOf(const std::list<CBufferView*>& views) {
    std::vector<CDocumentColoring*> states;
    for (CBufferView* view : views)
        if (auto* state = dynamic_cast<CDocumentColoring*>(view)) states.push_back(state);
    return states;
}
}  // namespace

struct CTextBuffer::LoadAhead::State {
    static constexpr std::size_t kStep = std::size_t(1) << 20;
    // Lines of [base, base + done), which ends just after a line feed, found by `worker`.
    FoundLines found;
    // The parse states among the views, and those of them that follow the load.
    std::vector<CDocumentColoring*> states;
    std::vector<CDocumentColoring*> followers;
    char* base = nullptr;
    std::size_t done = 0;
    std::size_t startAt = 0;
    std::thread worker;
    bool stopped = false;
    bool broken = false;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable settled;
    // Under the mutex: the bytes arrived, and those looked through for a line feed.
    std::size_t available = 0;
    std::size_t scanned = 0;
    bool stopping = false;

    void Run() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return stopping || available > scanned; });
            if (stopping) return;
            // A block at a time, so that a stop is heard soon: the load then shares what is
            // left between two threads.
            const std::size_t from = scanned;
            const std::size_t arrived = std::min(available, from + kStep);
            lock.unlock();
            // Up to the last line feed that arrived: a line feed always ends a line.
            const void* feed = memrchr(base + from, '\n', arrived - from);
            if (feed) {
                char* to = static_cast<char*>(const_cast<void*>(feed)) + 1;
                try {
                    FindLines(base + arrived, base + done, to, false, found);
                } catch (const std::bad_alloc&) {
                    broken = true;  // the load finds the lines itself, or says why not
                }
                done = std::size_t(to - base);
            }
            lock.lock();
            scanned = arrived;
            settled.notify_all();
            if (broken) return;
        }
    }

    void Finish() {
        if (worker.joinable()) {
            {
                const std::lock_guard lock(mutex);
                stopping = true;
            }
            wake.notify_one();
            worker.join();
        }
    }
};

CTextBuffer::LoadAhead::LoadAhead(CTextBuffer& buffer, std::size_t startAt)
    : state(std::make_unique<State>()) {
    state->startAt = startAt;
    state->states = ParseStatesOf(buffer.views);
    for (CDocumentColoring* follower : state->states) {
        std::unique_ptr<CDocumentColoring::LoadPass> pass = follower->StartLoadPass(true);
        if (!pass) continue;
        state->found.passes.push_back(std::move(pass));
        state->followers.push_back(follower);
    }
}

CTextBuffer::LoadAhead::~LoadAhead() { Stop(); }

void CTextBuffer::LoadAhead::Arrived(std::string& text) {
    if (!state || state->stopped) return;
    if (!state->worker.joinable()) {
        if (text.size() < state->startAt) return;
        state->base = text.data();
        try {
            state->worker = std::thread([s = state.get()] { s->Run(); });
        } catch (const std::system_error&) {
            state->stopped = true;  // no thread to be had: the load finds every line
            return;
        }
    } else if (text.data() != state->base) {
        Stop();
        return;
    }
    {
        const std::lock_guard lock(state->mutex);
        state->available = text.size();
    }
    state->wake.notify_one();
}

std::size_t CTextBuffer::LoadAhead::Settle() {
    if (!state || state->stopped || !state->worker.joinable()) return 0;
    std::unique_lock lock(state->mutex);
    state->settled.wait(lock, [&] { return state->broken || state->scanned >= state->available; });
    return state->done;
}

void CTextBuffer::LoadAhead::Stop() {
    if (!state) return;
    state->Finish();
    state->stopped = true;
}

int CTextBuffer::CapacityOf(const TextLine& line) {
    if (!line.owned) return line.length;
    int capacity;
    std::memcpy(&capacity, BlockOf(line), sizeof capacity);
    return capacity;
}

CTextBuffer::TextLine CTextBuffer::MakeLine(const char* bytes, int count) {
    assert(count >= 0);
    const int capacity = CapacityFor(count);
    char* block = allocator->Allocate(capacity + kHeader);
    std::memcpy(block, &capacity, sizeof capacity);
    TextLine line{block + kHeader, count, 0, LineBreak::None, 1, 0};
    if (count > 0) std::memcpy(line.text, bytes, std::size_t(count));
    return line;
}

void CTextBuffer::ReleaseLine(TextLine& line) {
    if (line.owned) allocator->Free(BlockOf(line), CapacityOf(line) + kHeader);
    line.text = nullptr;
    line.owned = 0;
}

void CTextBuffer::ReserveInLine(TextLine& line, int needed, int used) {
    assert(used >= 0 && used <= line.length && used <= needed);
    const int old = CapacityOf(line);
    if (needed <= old) return;
    const int capacity = CapacityFor(needed);
    char* block;
    if (line.owned) {
        block = allocator->Grow(BlockOf(line), old + kHeader, capacity + kHeader, kHeader + used);
    } else {
        // A loaded line moves out of the loaded text into a block of its own.
        block = allocator->Allocate(capacity + kHeader);
        if (used > 0) std::memcpy(block + kHeader, line.text, std::size_t(used));
        line.owned = 1;
    }
    std::memcpy(block, &capacity, sizeof capacity);
    line.text = block + kHeader;
}

void CTextBuffer::InsertLineRecord(const char* bytes, int count, int position) {
    assert(position == -1 || (position >= 0 && position <= LineCount()));
    lines.Insert(position == -1 ? lines.size() : std::size_t(position), MakeLine(bytes, count));
}

void CTextBuffer::AppendToLine(int lineIndex, const char* bytes, int count) {
    assert(lineIndex >= 0 && lineIndex < LineCount() && count >= 0);
    if (count == 0) return;
    TextLine& line = lines[std::size_t(lineIndex)];
    ReserveInLine(line, line.length + count, line.length);
    std::memcpy(line.text + line.length, bytes, std::size_t(count));
    line.length += count;
}

bool CTextBuffer::InitEmpty(LineEnding style) {
    // Callers clear the buffer first; lines kept before the new one need a break.
    lineBreakStyle = LineBreakOf(style);
    if (!lines.empty()) lines.back().lineBreak = lineBreakStyle;
    InsertLineRecord(nullptr, 0, -1);
    encoding = TextEncoding::Utf8;
    readOnly = false;
    modified = false;
    undoPosition = 0;
    savePoint = 0;
    inGroup = false;
    groupStartPending = false;
    undoLimit = kUndoLimit;
    NotifyViews(nullptr, nullptr, UF_RESET, -1);
    return true;
}

void CTextBuffer::ClearAll() {
    // Chunked blocks go back all at once; only blocks of long lines are freed singly,
    // so clearing a large file stays linear and cheap.
    lines.ForRange(0, lines.size(), [this](TextLine& line) {
        if (line.owned && LineAllocator::IsLarge(CapacityOf(line) + kHeader)) ReleaseLine(line);
    });
    allocator->ReleaseAll();
    lines.Release();
    std::string().swap(loadedText);
    loadedWidths = LoadedWidths{};
    loadedWidthsAt = ~std::uint64_t(0);
    std::vector<UndoEntry>().swap(undoEntries);
}

void CTextBuffer::RangeText(int startLine, int startChar, int endLine, int endChar,
                            std::string& out) const {
    JoinRange(startLine, startChar, endLine, endChar, out, nullptr);
}

void CTextBuffer::JoinRange(int startLine, int startChar, int endLine, int endChar,
                            std::string& out, std::vector<std::size_t>* loneCrs) const {
    assert(IsRange(startLine, startChar, endLine, endChar));
    out.clear();
    if (startLine == endLine) {
        const TextLine& line = lines[std::size_t(startLine)];
        if (endChar > startChar)
            out.assign(line.text + startChar, std::size_t(endChar - startChar));
        return;
    }
    std::size_t size = 0;
    for (int i = startLine; i <= endLine; ++i)
        size += std::size_t(lines[std::size_t(i)].length) + 2;
    out.reserve(size);

    auto appendBreak = [&](int i) {
        const TextLine& line = lines[std::size_t(i)];
        assert(line.lineBreak != LineBreak::None);
        // A lone CR straight before the LF of an empty line that the range holds whole.
        if (loneCrs && line.lineBreak == LineBreak::Cr && i + 1 < endLine) {
            const TextLine& next = lines[std::size_t(i) + 1];
            if (next.length == 0 && next.lineBreak == LineBreak::Lf) loneCrs->push_back(out.size());
        }
        out.append(LineBreakBytes(line.lineBreak));
    };
    const TextLine& first = lines[std::size_t(startLine)];
    out.append(first.text + startChar, std::size_t(first.length - startChar));
    appendBreak(startLine);
    for (int i = startLine + 1; i < endLine; ++i) {
        const TextLine& line = lines[std::size_t(i)];
        out.append(line.text, std::size_t(line.length));
        appendBreak(i);
    }
    out.append(lines[std::size_t(endLine)].text, std::size_t(endChar));
}

void CTextBuffer::LoadWholeText(CBufferView* source, std::string_view text) {
    TakeWholeText(source, std::string(UpToNul(text)), true);
}

void CTextBuffer::TakeWholeText(CBufferView* source, std::string&& text, bool nulFree,
                                LoadAhead* ahead) {
    if (ahead && ahead->state) ahead->state->Finish();
    ClearAll();
    InitEmpty(LE_UNIX);
    // A loaded text is the base of the history, not a step in it: undoing it would empty
    // the document, and nothing would be left to save but an empty file.
    ReleaseLine(lines[0]);
    lines.Clear();
    LoadLines(source, std::move(text), nulFree, ahead);
    undoPosition = 0;
    savePoint = 0;
    // The windows hear that the text is unmodified, whatever it was before.
    modified = false;
    if (modifiedChanged) modifiedChanged();
}

void CTextBuffer::LoadLines(CBufferView* source, std::string&& text, bool nulFree,
                            LoadAhead* ahead) {
    assert(lines.empty());
    // The lines point into the text as it came: no copy, no room kept but for lines
    // that change.
    loadedText = std::move(text);
    const std::string_view whole = nulFree ? std::string_view(loadedText) : UpToNul(loadedText);
    char* const base = loadedText.data();
    const char* const end = base + whole.size();
    const std::vector<CDocumentColoring*> states = ParseStatesOf(views);
    // The lines found while the text was read count only if they were found in this very
    // memory, for the same parse states, and the text has no NUL to end it earlier.
    std::unique_ptr<LoadAhead::State> found;
    if (ahead && ahead->state) {
        LoadAhead::State& pre = *ahead->state;
        if (!pre.stopped && !pre.broken && nulFree && pre.base == base &&
            pre.done <= whole.size() && pre.states == states)
            found = std::move(ahead->state);
        else
            ahead->Stop();
    }
    char* const from = found ? base + found->done : base;
    // A large rest is read in two pieces at once, split after a line feed near the middle
    // (a line feed always ends a line).
    constexpr std::size_t kSplitBytes = std::size_t(8) << 20;
    const std::size_t rest = std::size_t(end - from);
    char* split = nullptr;
    if (rest >= kSplitBytes) {
        const void* feed = std::memchr(from + rest / 2, '\n', rest / 2);
        if (feed && static_cast<const char*>(feed) + 1 < end)
            split = static_cast<char*>(const_cast<void*>(feed)) + 1;
    }
    FoundLines head = found ? std::move(found->found) : FoundLines{};
    FoundLines tail;
    // The parse states that can follow the load parse its lines in it, each piece with
    // the piece's thread.
    std::vector<CDocumentColoring*> followers;
    if (found) {
        followers = found->followers;
        if (split)
            for (CDocumentColoring* state : followers)
                tail.passes.push_back(state->StartLoadPass(false));
    } else {
        for (CDocumentColoring* state : states) {
            std::unique_ptr<CDocumentColoring::LoadPass> pass = state->StartLoadPass(true);
            if (!pass) continue;
            head.passes.push_back(std::move(pass));
            if (split) tail.passes.push_back(state->StartLoadPass(false));
            followers.push_back(state);
        }
    }
    // The second piece's future waits for it however the first piece ends.
    std::future<void> tailFound;
    if (split) {
        try {
            tailFound =
                std::async(std::launch::async, [&] { FindLines(end, split, end, true, tail); });
        } catch (const std::system_error&) {
            // No thread to be had: the second piece is read here after the first.
        }
    }
    if (!found) head.lines = std::move(lines);
    FindLines(end, from, split ? split : end, !split, head);
    if (tailFound.valid())
        tailFound.get();
    else if (split)
        FindLines(end, split, end, true, tail);
    MergeFound(head, std::move(tail));
    lines = std::move(head.lines);
    lineBreakStyle = head.tally.Style();
    encoding = DocumentEncoding(whole, head.utf8 ? TextEncoding::Utf8 : TextEncoding::Windows1252);

    if (head.listed) {
        loadedWidths = std::move(head.widths);
        loadedWidthsAt = changes + 1;  // the notice below
    }

    const int last = LineCount() - 1;
    CInsertPositionUpdate adjust(CPoint(0, 0), CPoint(lines[std::size_t(last)].length, last));
    for (std::size_t i = 0; i < followers.size(); ++i)
        followers[i]->AdoptLoadPasses(std::move(head.passes[i]),
                                      split ? std::move(tail.passes[i]) : nullptr);
    NotifyViews(source, &adjust,
                last > 0 ? UF_HORZRANGE | UF_VERTRANGE : UF_SINGLELINE | UF_HORZRANGE, 0);
    if (editObserver) editObserver->TextLoaded();
}

// A whole text put aside by a reload: its lines with their own storage, until the undo
// entry holding it goes.
struct TextState {
    BlockedVector<CTextBuffer::TextLine> lines;
    std::string loadedText;
    std::unique_ptr<LineAllocator> allocator = std::make_unique<LineAllocator>();
    LineBreak lineBreakStyle = LineBreak::Lf;
    TextEncoding encoding = TextEncoding::Utf8;

    TextState() = default;
    TextState(const TextState&) = delete;
    TextState& operator=(const TextState&) = delete;
    ~TextState() {
        // As the buffer clears: chunks go at once with the allocator, long lines singly.
        lines.ForRange(0, lines.size(), [this](CTextBuffer::TextLine& line) {
            if (!line.owned) return;
            int capacity;
            std::memcpy(&capacity, BlockOf(line), sizeof capacity);
            if (LineAllocator::IsLarge(capacity + kHeader))
                allocator->Free(BlockOf(line), capacity + kHeader);
        });
    }
};

void CTextBuffer::SwapText(TextState& other) {
    std::swap(lines, other.lines);
    std::swap(loadedText, other.loadedText);
    std::swap(allocator, other.allocator);
    std::swap(lineBreakStyle, other.lineBreakStyle);
    std::swap(encoding, other.encoding);
    loadedWidths = LoadedWidths{};
    loadedWidthsAt = ~std::uint64_t(0);
}

void CTextBuffer::ReloadWholeText(CBufferView* source, std::string&& text, bool nulFree,
                                  LoadAhead* ahead) {
    if (ahead && ahead->state) ahead->state->Finish();
    // The text as it is goes aside whole, into the undo entry: nothing of it is copied.
    auto before = std::make_shared<TextState>();
    SwapText(*before);
    // The views start afresh on the new text, as after an open.
    InsertLineRecord(nullptr, 0, -1);
    NotifyViews(nullptr, nullptr, UF_RESET, -1);
    ReleaseLine(lines[0]);
    lines.Clear();
    LoadLines(source, std::move(text), nulFree, ahead);

    // One undo step of its own, which nothing merges into.
    groupStartPending = true;
    RecordUndo(false, CPoint(0, 0), CPoint(0, 0), {});
    UndoEntry& entry = undoEntries.back();
    entry.flags |= UE_RELOAD | UE_NO_MERGE;
    entry.other = std::move(before);
    if (!IsTextModified()) SetTextModified(true);
}

void CTextBuffer::SwapInOther(TextState& other, CPoint& caret) {
    SwapText(other);
    NotifyViews(nullptr, nullptr, UF_RESET, -1);
    const int last = LineCount() - 1;
    CInsertPositionUpdate adjust(CPoint(0, 0), CPoint(lines[std::size_t(last)].length, last));
    NotifyViews(nullptr, &adjust,
                last > 0 ? UF_HORZRANGE | UF_VERTRANGE : UF_SINGLELINE | UF_HORZRANGE, 0);
    if (editObserver && !replaying) editObserver->TextLoaded();
    caret = CPoint(0, 0);
}

bool CTextBuffer::WriteWholeText(const std::function<bool(std::string_view)>& write) const {
    constexpr std::size_t kPiece = std::size_t(1) << 20;
    std::string piece;
    piece.reserve(kPiece + 2);
    const std::size_t count = lines.size();
    for (std::size_t i = 0; i < count; ++i) {
        const TextLine& line = lines[i];
        const std::string_view text(line.text, std::size_t(line.length));
        if (piece.size() + text.size() > kPiece && !piece.empty()) {
            if (!write(piece)) return false;
            piece.clear();
        }
        if (text.size() > kPiece) {
            if (!write(text)) return false;
        } else {
            piece.append(text);
        }
        piece.append(LineBreakBytes(line.lineBreak));
    }
    return piece.empty() || write(piece);
}

std::string CTextBuffer::GetWholeText() const {
    std::string text;
    if (lines.empty() || (lines.size() == 1 && lines[0].length == 0)) return text;
    int last = LineCount() - 1;
    RangeText(0, 0, last, lines[std::size_t(last)].length, text);
    return text;
}
