#include "editor/text/text_loader.h"

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <future>
#include <mutex>
#include <new>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "editor/text/tab_columns.h"
#include "editor/text/text_buffer.h"
#include "platform/text_encoding.h"

namespace {
// Lists no more lines than these, so that a text of long lines that are not plain keeps
// no list as long as itself; a line left out of `others` makes the list useless.
constexpr std::size_t kMostOthers = std::size_t(1) << 16;
constexpr std::size_t kMostAtWidest = 4096;

// One pass over [begin, end) finds the lines, the ones whose bytes take one column each,
// and whether the others are valid UTF-8 (a sequence never spans a break), while they
// are fresh in the cache. A piece that is not the last ends just after a break. A line
// left out of the widths' lists is too short to be wider than a plain line found before
// it, at any tab width. The lines go to the listeners' passes in batches, each readable up to
// `readableEnd` (the end of the bytes there are).
void FindLines(const char* readableEnd, char* begin, const char* end, bool last,
               FoundLines& found) {
    LineBreakFinder finder(begin, end, true);
    LoadedWidths& widths = found.widths;
    LineRef batch[CLoadPass::kBatch];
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
        } else if (!plain && found.listed) {
            if (std::int64_t(length) * tab_columns::kDefaultTabWidth > widths.widestPlain) {
                found.listed = widths.others.size() < kMostOthers;
                if (found.listed) widths.others.push_back(index);
            } else if (widths.wideTabsListed &&
                       std::int64_t(length) * tab_columns::kMaxTabWidth > widths.widestPlain) {
                widths.wideTabsListed = widths.othersAtWideTabs.size() < kMostOthers;
                if (widths.wideTabsListed)
                    widths.othersAtWideTabs.push_back(index);
                else
                    std::vector<int>().swap(widths.othersAtWideTabs);  // of no use now
            }
        }
        const TextLine record{p, length, 0, kind, 0, plain};
        found.lines.push_back(record);
        if (!plain && found.utf8)
            found.utf8 = IsValidUtf8(std::string_view(p, std::size_t(length)));
        if (passing) {
            const std::size_t readable = std::size_t(readableEnd - p);
            batch[batched++] = LineRef{p, length, int(std::min<std::size_t>(readable, INT_MAX))};
            if (batched == CLoadPass::kBatch) handOver();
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
    LoadedWidths& widths = head.widths;
    const LoadedWidths& later = tail.widths;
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
    widths.wideTabsListed =
        widths.wideTabsListed && later.wideTabsListed &&
        widths.othersAtWideTabs.size() + later.othersAtWideTabs.size() <= kMostOthers;
    if (widths.wideTabsListed)
        for (int line : later.othersAtWideTabs) widths.othersAtWideTabs.push_back(offset + line);
    else
        std::vector<int>().swap(widths.othersAtWideTabs);
    head.lines.Append(std::move(tail.lines));
    head.tally.Add(tail.tally);
    head.utf8 = head.utf8 && tail.utf8;
}
}  // namespace

struct CLoadAhead::State {
    // The load waits for the step under way when the read ends: a quarter of a MiB is a
    // few tens of microseconds of lines.
    static constexpr std::size_t kStep = std::size_t(1) << 18;
    // Lines of [base, base + done), which ends just after a line feed, found by `worker`.
    FoundLines found;
    // The document listeners of the buffer, and those of them that follow the load.
    std::vector<CDocumentListener*> listeners;
    std::vector<CDocumentListener*> followers;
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

CLoadAhead::CLoadAhead(CTextBuffer& buffer, std::size_t startAt)
    : state(std::make_unique<State>()) {
    state->startAt = startAt;
    const auto& listeners = buffer.DocumentListeners();
    state->listeners.assign(listeners.begin(), listeners.end());
    for (CDocumentListener* follower : state->listeners) {
        std::unique_ptr<CLoadPass> pass = follower->StartLoadPass(true);
        if (!pass) continue;
        state->found.passes.push_back(std::move(pass));
        state->followers.push_back(follower);
    }
}

CLoadAhead::~CLoadAhead() { Stop(); }

void CLoadAhead::Arrived(std::string& text) {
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

std::size_t CLoadAhead::Settle() {
    if (!state || state->stopped || !state->worker.joinable()) return 0;
    std::unique_lock lock(state->mutex);
    state->settled.wait(lock, [&] { return state->broken || state->scanned >= state->available; });
    return state->done;
}

void CLoadAhead::Stop() {
    if (!state) return;
    state->Finish();
    state->stopped = true;
}

void CLoadAhead::Finish() {
    if (state) state->Finish();
}

CLineLoader::CLineLoader(std::vector<CDocumentListener*> listeners)
    : listeners(std::move(listeners)) {}

CLineLoader::~CLineLoader() = default;

void CLineLoader::Find(char* base, std::size_t size, bool nulFree, CLoadAhead* ahead,
                       BlockedVector<TextLine>&& room) {
    const char* const end = base + size;
    // The lines found while the text was read count only if they were found in this very
    // memory, for the same listeners, and the text has no NUL to end it earlier.
    std::unique_ptr<CLoadAhead::State> pre;
    if (ahead && ahead->state) {
        CLoadAhead::State& state = *ahead->state;
        if (!state.stopped && !state.broken && nulFree && state.base == base &&
            state.done <= size && state.listeners == listeners)
            pre = std::move(ahead->state);
        else
            ahead->Stop();
    }
    char* const from = pre ? base + pre->done : base;
    // A large rest is read in two pieces at once, split after a line feed near the middle
    // (a line feed always ends a line).
    constexpr std::size_t kSplitBytes = std::size_t(1) << 20;
    const std::size_t rest = std::size_t(end - from);
    char* middle = nullptr;
    if (rest >= kSplitBytes) {
        const void* feed = std::memchr(from + rest / 2, '\n', rest / 2);
        if (feed && static_cast<const char*>(feed) + 1 < end)
            middle = static_cast<char*>(const_cast<void*>(feed)) + 1;
    }
    split = middle != nullptr;
    FoundLines& head = found;
    if (pre) head = std::move(pre->found);
    FoundLines tail;
    // The listeners that can follow the load take its lines in it, each piece with the
    // piece's thread.
    if (pre) {
        followers = pre->followers;
        if (split)
            for (CDocumentListener* follower : followers)
                tail.passes.push_back(follower->StartLoadPass(false));
    } else {
        for (CDocumentListener* listener : listeners) {
            std::unique_ptr<CLoadPass> pass = listener->StartLoadPass(true);
            if (!pass) continue;
            head.passes.push_back(std::move(pass));
            if (split) tail.passes.push_back(listener->StartLoadPass(false));
            followers.push_back(listener);
        }
    }
    // The second piece's future waits for it however the first piece ends.
    std::future<void> tailFound;
    if (split) {
        try {
            tailFound =
                std::async(std::launch::async, [&] { FindLines(end, middle, end, true, tail); });
        } catch (const std::system_error&) {
            // No thread to be had: the second piece is read here after the first.
        }
    }
    if (!pre) head.lines = std::move(room);
    FindLines(end, from, split ? middle : end, !split, head);
    if (tailFound.valid())
        tailFound.get();
    else if (split)
        FindLines(end, middle, end, true, tail);
    tailPasses = std::move(tail.passes);
    MergeFound(head, std::move(tail));
}

void CLineLoader::HandOverPasses() {
    for (std::size_t i = 0; i < followers.size(); ++i)
        followers[i]->AdoptLoadPasses(std::move(found.passes[i]),
                                      split ? std::move(tailPasses[i]) : nullptr);
}
