// One line driven through edits and drawing calls with a memo, as the source view keeps
// one per long line: every answer must be what a whole parse of the line gives now.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "editor/view/text_block.h"
#include "html/html_parser.h"
#include "options/syntax_settings.h"

namespace {

constexpr std::size_t kLongestLine = 4096;
constexpr int kMostSteps = 400;

const SyntaxSettings& Settings(bool oddNames) {
    static const std::array<SyntaxSettings, 2> settings = [] {
        std::array<SyntaxSettings, 2> s;
        for (SyntaxSettings& one : s) SyntaxSettings::ResetTags(one.tagNames);
        // Names a user may enter that are not words, and one longer than the usual ones.
        s[1].tagNames.insert({"XYZ B", "XYZ X=\"", "B -->", "XYZ", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"});
        return s;
    }();
    return settings[oddNames ? 1 : 0];
}

// Bytes below 0x80 stand for themselves, so that HTML seeds read as HTML; the others
// stand for the bytes that move the parser, so that random input is rich in them, and
// for the tags of a <style> or <script>, whose contents move it otherwise.
std::string TextOf(const std::string& bytes) {
    static constexpr char kMoving[32] = {'<', '>', '"', '\'', '-', '!', '{',  '}', '<', '-', '-',
                                         '>', 'a', 'b', ' ',  '=', '/', '*',  '/', '*', '`', '\\',
                                         ':', '@', '1', '.',  'i', 'f', '\'', '"', '<', '/'};
    static constexpr const char* kTags[4] = {"<script>", "</script>", "<style>", "</style>"};
    std::string text;
    for (char c : bytes) {
        auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            text += c;
        else if (b < 0xF0)
            text += kMoving[b & 31];
        else
            text += kTags[b & 3];
    }
    return text;
}

// The slot of each character, as the view reads runs: normal text up to the first run,
// then each run up to the next one's start.
std::vector<int> SlotsOf(const std::vector<TextBlock>& blocks, int count, std::size_t length) {
    std::vector<int> slots(length, 0);
    for (int r = 0; r < count; ++r) {
        auto from = std::size_t(std::clamp(blocks[std::size_t(r)].startChar, 0, int(length)));
        auto to =
            r + 1 < count
                ? std::size_t(std::clamp(blocks[std::size_t(r) + 1].startChar, 0, int(length)))
                : length;
        for (std::size_t i = from; i < to; ++i) slots[i] = blocks[std::size_t(r)].colorIndex;
    }
    return slots;
}

[[noreturn]] void Fail(const std::string& steps, const std::string& line, const char* what,
                       int at) {
    std::fprintf(stderr,
                 "memo answer differs from a whole parse: %s (at %d)\nsteps: %s\nline: '%s'\n",
                 what, at, steps.c_str(), line.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    static constexpr int kSpacings[8] = {1, 2, 3, 5, 8, 16, 64, HtmlLineMemo::kPointSpacing};
    int spacing = kSpacings[input.ConsumeIntegralInRange(0, 7)];
    // The view keeps two memos a line, for the last two start states; or just one.
    bool pair = input.ConsumeBool();
    const SyntaxSettings& settings = Settings(input.ConsumeBool());

    std::string line = TextOf(input.ConsumeRandomLengthString(kLongestLine));
    std::array<HtmlLineMemo, 2> memos;
    for (HtmlLineMemo& memo : memos) memo.pointSpacing = spacing;
    std::uint32_t cookie = 0;
    std::string steps = "spacing " + std::to_string(spacing) + (pair ? ", pair" : "");

    for (int step = 0; step < kMostSteps && input.remaining_bytes() > 0; ++step) {
        int length = int(line.size());
        int op = input.ConsumeIntegralInRange(0, 9);
        if (op <= 3) {
            int at = input.ConsumeIntegralInRange(0, length);
            int removed = input.ConsumeIntegralInRange(0, std::min(8, length - at));
            std::string inserted = TextOf(input.ConsumeRandomLengthString(8));
            if (line.size() - std::size_t(removed) + inserted.size() > kLongestLine) continue;
            line.replace(std::size_t(at), std::size_t(removed), inserted);
            for (HtmlLineMemo& memo : memos) memo.Edited(at, removed, int(inserted.size()));
            steps += "; replace " + std::to_string(removed) + " at " + std::to_string(at) +
                     " by '" + inserted + "'";
            continue;
        }
        if (op == 4) {
            // A start state outside the two elements, or one the parser returns inside them.
            static constexpr std::uint32_t kInside[] = {
                HC_IN_SCRIPT,
                HC_IN_SCRIPT | HC_INNER_COMMENT,
                HC_IN_SCRIPT | HC_INNER_SQUOTE,
                HC_IN_SCRIPT | HC_INNER_DQUOTE,
                HC_IN_SCRIPT | HC_INNER_TEMPLATE,
                HC_IN_SCRIPT | HC_START_TAG | HC_TAG,
                HC_IN_SCRIPT | HC_START_TAG | HC_TAG | HC_STRING,
                HC_IN_STYLE,
                HC_IN_STYLE | HC_CSS_BLOCK,
                HC_IN_STYLE | HC_CSS_BLOCK | HC_INNER_COMMENT,
                HC_IN_STYLE | HC_INNER_DQUOTE,
                HC_IN_STYLE | HC_START_TAG | HC_TAG};
            cookie =
                input.ConsumeBool()
                    ? input.ConsumeIntegralInRange<std::uint32_t>(0, 15)
                    : kInside[input.ConsumeIntegralInRange<std::size_t>(0, std::size(kInside) - 1)];
            steps += "; cookie " + std::to_string(cookie);
            continue;
        }
        int begin = input.ConsumeIntegralInRange(0, length);
        int end = std::min(length, begin + input.ConsumeIntegralInRange(0, 80));
        bool wantCookie = input.ConsumeBool();
        steps += "; colour [" + std::to_string(begin) + "," + std::to_string(end) + ")" +
                 (wantCookie ? "" : " only");

        HtmlLineMemo* memo = &memos[0];
        if (pair && !memos[0].StartsFrom(cookie)) std::swap(memos[0], memos[1]);

        std::size_t room = line.empty() ? 1 : line.size() * 3;
        std::vector<TextBlock> whole(room);
        int wholeCount = -1;
        std::uint32_t wholeCookie =
            ColorizeHtmlLine(cookie, line.data(), length, whole.data(), wholeCount, settings);
        std::vector<TextBlock> span(room);
        int spanCount = -1;
        std::uint32_t spanCookie =
            ColorizeHtmlSpan(cookie, line.data(), length, span.data(), spanCount, settings, begin,
                             end, memo, wantCookie);
        if (spanCount < 0 || std::size_t(spanCount) > room)
            Fail(steps, line, "run count", spanCount);
        for (int r = 1; r < spanCount; ++r) {
            if (span[std::size_t(r)].startChar < span[std::size_t(r) - 1].startChar)
                Fail(steps, line, "runs out of order", r);
        }
        if (wantCookie && spanCookie != wholeCookie) Fail(steps, line, "end cookie", length);
        std::vector<int> expected = SlotsOf(whole, wholeCount, line.size());
        std::vector<int> got = SlotsOf(span, spanCount, line.size());
        for (int i = begin; i < end; ++i) {
            if (got[std::size_t(i)] != expected[std::size_t(i)]) Fail(steps, line, "colour", i);
        }
    }
    return 0;
}
