#include "html/html_coloring.h"

#include <typeinfo>

#include "editor/text/buffer_view.h"
#include "editor/text/position_update.h"
#include "html/html_parser.h"

std::uint32_t CHtmlColoring::ColorizeLine(std::uint32_t cookie, const Line& line, TextBlock* blocks,
                                          int& count) {
    HtmlLineMemo* memo = nullptr;
    if (blocks && line.length >= kMemoLineLength) {
        if (memos.size() >= kMaxMemos && !memos.count(line.index)) memos.clear();
        auto& both = memos[line.index];
        // The older one is given up for a new start state (the parser may find it holds).
        if (!both[0].StartsFrom(cookie)) std::swap(both[0], both[1]);
        memo = &both[0];
    }
    return ColorizeHtmlSpan(cookie, line.text, line.length, blocks, count, settings,
                            line.shown.begin, line.shown.end, memo, line.cookieWanted,
                            styleAndScript);
}

void CHtmlColoring::EndCookies(std::uint32_t cookie, int, const LineRef* lines, int count,
                               std::uint32_t* out) {
    HtmlLineEndCookies(cookie, lines, count, out, styleAndScript);
}

std::uint32_t CHtmlColoring::LikelyCookieBelow(std::uint32_t cookie) const {
    // ... and the contents of a <style> or <script> mostly go on for lines.
    return cookie & (HC_TAG | HC_IN_STYLE | HC_IN_SCRIPT | HC_CSS_BLOCK);
}

bool CHtmlColoring::ParsesLike(const CLineColoring& other) const {
    return typeid(other) == typeid(*this) &&
           &static_cast<const CHtmlColoring&>(other).settings == &settings &&
           static_cast<const CHtmlColoring&>(other).styleAndScript == styleAndScript;
}

void CHtmlColoring::OnTextChanged(const CPositionUpdate* adjust, std::uint32_t flags, int line) {
    if (flags & UF_RESET) {
        memos.clear();
        return;
    }
    if (flags & UF_SINGLELINE) {
        if (flags & UF_FLAGSONLY) return;  // only the line's flags changed
        auto it = memos.find(line);
        if (it == memos.end()) return;
        // An edit within the line moves what the memo found after it; anything else
        // leaves nothing of it to trust.
        bool within = adjust && adjust->start.y == line && adjust->end.y == line;
        for (HtmlLineMemo& memo : it->second) {
            if (!within)
                memo.Clear();
            else if (adjust->kind == CPositionUpdate::Kind::Insert)
                memo.Edited(adjust->start.x, 0, adjust->end.x - adjust->start.x);
            else
                memo.Edited(adjust->start.x, adjust->end.x - adjust->start.x, 0);
        }
        return;
    }
    // Lines were added or removed: the memos of the lines below move with them, those of
    // the lines changed go.
    if (adjust && line >= 0 && adjust->start.y >= 0 && adjust->end.y >= adjust->start.y &&
        adjust->kind != CPositionUpdate::Kind::Replace) {
        const int first = adjust->start.y;
        const int last = adjust->end.y;
        const bool inserted = adjust->kind == CPositionUpdate::Kind::Insert;
        // Insert: lines first .. last hold the changed text now. Delete: line first does,
        // where lines first .. last did.
        const int shift = inserted ? last - first : first - last;
        std::unordered_map<int, std::array<HtmlLineMemo, 2>> moved;
        for (auto& [index, memo] : memos) {
            if (index < first)
                moved.emplace(index, std::move(memo));
            else if (index > (inserted ? first : last))
                moved.emplace(index + shift, std::move(memo));
        }
        memos = std::move(moved);
        return;
    }
    std::erase_if(memos, [&](const auto& entry) { return line < 0 || entry.first >= line; });
}
