#include "html/open_element.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

#include "editor/text/text_buffer.h"
#include "html/void_elements.h"
#include "options/tag_list.h"

namespace {

bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == ':' || c == '_';
}

using Kind = TagToken::Kind;

// Whether `line` has a "<name" or "</name" of this upper-case name: looked at without
// making tokens, so that the many lines without one cost a scan for '<' only.
bool MayHoldTag(std::string_view line, const std::string& upper) {
    for (std::size_t i = line.find('<'); i != std::string_view::npos; i = line.find('<', i + 1)) {
        std::size_t p = i + 1;
        if (p < line.size() && line[p] == '/') ++p;
        if (line.size() - p < upper.size()) continue;
        std::size_t k = 0;
        while (k < upper.size() &&
               std::toupper(static_cast<unsigned char>(line[p + k])) ==
                   static_cast<unsigned char>(upper[k]))
            ++k;
        if (k == upper.size()) return true;
    }
    return false;
}
}  // namespace

std::vector<TagToken> TagTokensOf(std::string_view line) {
    std::vector<TagToken> tokens;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line.compare(i, 3, "-->") == 0) {
            tokens.push_back({Kind::CommentClose, {}, {}, int(i), int(i)});
            i += 2;
            continue;
        }
        if (line[i] != '<') continue;
        if (line.compare(i, 4, "<!--") == 0) {
            tokens.push_back({Kind::CommentOpen, {}, {}, int(i), int(i)});
            i += 3;
            continue;
        }
        const bool end = i + 1 < line.size() && line[i + 1] == '/';
        std::size_t n = i + (end ? 2 : 1);
        const std::size_t from = n;
        while (n < line.size() && IsNameChar(line[n])) ++n;
        if (n == from || !std::isalpha(static_cast<unsigned char>(line[from]))) continue;
        const std::string written(line.substr(from, n - from));
        TagToken token{end ? Kind::End : Kind::Start, UpperTagName(written), written, int(from),
                       int(n)};
        if (!end) {
            // A start tag closed by "/>" on its own line opens nothing.
            const std::size_t close = line.find('>', n);
            if (close != std::string_view::npos && close > 0 && line[close - 1] == '/') {
                i = close;
                continue;
            }
        }
        tokens.push_back(std::move(token));
        i = n - 1;
    }
    return tokens;
}

std::string OpenElementBefore(const CTextBuffer& buffer, CPoint at, int maxLines) {
    std::vector<std::string> closed;  // end tags met, innermost last
    bool inComment = false;
    std::string rawEnd;  // inside style or script contents: the element to get out of
    const int stop = std::max(0, at.y - maxLines);
    for (int line = at.y; line >= stop; --line) {
        std::string_view text = buffer.Line(line);
        if (line == at.y) text = text.substr(0, std::size_t(std::clamp(at.x, 0, int(text.size()))));
        const std::vector<TagToken> tokens = TagTokensOf(text);
        for (auto it = tokens.rbegin(); it != tokens.rend(); ++it) {
            if (inComment) {
                if (it->kind == Kind::CommentOpen) inComment = false;
                continue;
            }
            if (!rawEnd.empty()) {
                if (it->kind == Kind::Start && it->name == rawEnd) rawEnd.clear();
                continue;
            }
            switch (it->kind) {
                case Kind::CommentClose:
                    inComment = true;
                    break;
                case Kind::CommentOpen:
                    break;
                case Kind::End:
                    // Back through a style or script element's contents, to its start.
                    if (it->name == "SCRIPT" || it->name == "STYLE") {
                        rawEnd = it->name;
                        break;
                    }
                    closed.push_back(it->name);
                    break;
                case Kind::Start: {
                    if (IsVoidElement(it->name)) break;
                    if (closed.empty()) return it->written;
                    // Its end tag, or one further out that closed it with what it held
                    // (HTML closes a <p> left open inside a </div>).
                    auto match = std::find(closed.rbegin(), closed.rend(), it->name);
                    if (match != closed.rend()) closed.erase(std::next(match).base(), closed.end());
                    break;
                }
            }
        }
    }
    return {};
}

bool MatchingTagAt(const CTextBuffer& buffer, CPoint at, TagPair& pair, int maxLines,
                   const std::function<bool(std::string_view)>& known) {
    if (at.y < 0 || at.y >= buffer.LineCount()) return false;
    // Most caret places are in no tag name: told from the bytes just before the caret,
    // without reading the line (which may be a megabyte).
    const std::string_view line = buffer.Line(at.y);
    int from = std::clamp(at.x, 0, int(line.size()));
    while (from > 0 && IsNameChar(line[std::size_t(from - 1)])) --from;
    if (from > 0 && line[std::size_t(from - 1)] == '/') --from;
    if (from == 0 || line[std::size_t(from - 1)] != '<') return false;
    // What is read for the partner is bounded in bytes too, so that a caret on a long
    // minified line costs little: a window of the caret's line, then whole lines while
    // they fit in what is left.
    constexpr std::size_t kBudget = 256 * 1024;
    const std::size_t windowStart = std::size_t(from - 1) > kBudget / 2 ? from - 1 - kBudget / 2 : 0;
    const std::size_t windowEnd = std::min(line.size(), std::size_t(from) + kBudget / 2);
    std::vector<TagToken> here = TagTokensOf(line.substr(windowStart, windowEnd - windowStart));
    for (TagToken& t : here) {
        t.nameBegin += int(windowStart);
        t.nameEnd += int(windowStart);
    }
    std::size_t budget = kBudget;
    const TagToken* tag = nullptr;
    for (const TagToken& t : here)
        if ((t.kind == Kind::Start || t.kind == Kind::End) && t.nameBegin <= at.x &&
            at.x <= t.nameEnd)
            tag = &t;
    if (!tag || IsVoidElement(tag->name)) return false;
    // A name being typed is mostly no element yet: no search for its partner.
    if (known && !known(tag->written)) return false;
    pair = TagPair{at.y, tag->nameBegin, tag->nameEnd};
    const bool forward = tag->kind == Kind::Start;
    const Kind same = tag->kind;
    const Kind other = forward ? Kind::End : Kind::Start;
    int depth = 0;
    bool started = false;  // past the tag itself on its own line
    const int last = forward ? std::min(buffer.LineCount() - 1, at.y + maxLines)
                             : std::max(0, at.y - maxLines);
    for (int line = at.y; forward ? line <= last : line >= last; line += forward ? 1 : -1) {
        if (line != at.y && std::size_t(buffer.LineLength(line)) > budget) break;
        if (line != at.y) budget -= std::size_t(buffer.LineLength(line));
        if (line != at.y && !MayHoldTag(buffer.Line(line), tag->name)) continue;
        std::vector<TagToken> tokens = line == at.y ? here : TagTokensOf(buffer.Line(line));
        if (!forward) std::reverse(tokens.begin(), tokens.end());
        for (const TagToken& t : tokens) {
            if (line == at.y && !started) {
                if (t.nameBegin == tag->nameBegin && t.kind == tag->kind) started = true;
                continue;
            }
            if ((t.kind != same && t.kind != other) || t.name != tag->name) continue;
            if (t.kind == same) {
                ++depth;
            } else if (depth == 0) {
                pair.partnerLine = line;
                pair.partnerBegin = t.nameBegin;
                pair.partnerEnd = t.nameEnd;
                return true;
            } else {
                --depth;
            }
        }
    }
    return true;
}
