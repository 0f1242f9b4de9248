#pragma once

// A CTextView with its insides reachable, on a recording host, for the view's tests.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/text_buffer.h"
#include "editor/text_view.h"
#include "recording_host.h"

namespace testing_host {

class ProbeView : public CTextView {
public:
    using CTextView::CTextView;

    using CTextView::anchorPos;
    using CTextView::CharSpan;
    using CTextView::DrawnChars;
    using CTextView::kWholeLine;
    using CTextView::CachedCookie;
    using CTextView::cookieCount;
    using CTextView::cursorPos;
    using CTextView::draggedBegin;
    using CTextView::draggedEnd;
    using CTextView::draggingText;
    using CTextView::dragSelecting;
    using CTextView::drawSelEnd;
    using CTextView::drawSelStart;
    using CTextView::firstColumn;
    using CTextView::focused;
    using CTextView::horzBarLocked;
    using CTextView::idealColumn;
    using CTextView::lineCache;
    using CTextView::lineSelecting;
    using CTextView::lineWidthCount;
    using CTextView::lineWidths;
    using CTextView::preparingDrag;
    using CTextView::selEnd;
    using CTextView::selStart;
    using CTextView::showInactiveSelection;
    using CTextView::topLine;
    using CTextView::widestLine;
    using CTextView::wordSelecting;

    struct ParseCall {
        std::uint32_t cookie;
        int line;
        bool withBlocks;
        CharSpan shown;  // the characters the window can show, when drawing
    };
    std::vector<ParseCall> parseCalls;
    // Replaces the base parser when set.
    std::function<std::uint32_t(std::uint32_t, int, TextBlock*, int&)> parser;
    std::vector<int> boldSlots;
    std::vector<int> finishedDrags;

    std::uint32_t ColorizeLine(std::uint32_t cookie, int line, TextBlock* blocks,
                               int& count) override {
        parseCalls.push_back({cookie, line, blocks != nullptr, DrawnChars()});
        if (parser) return parser(cookie, line, blocks, count);
        return CTextView::ColorizeLine(cookie, line, blocks, count);
    }
    bool IsBoldIndex(int slot) const override {
        for (int s : boldSlots)
            if (s == slot) return true;
        return false;
    }
    void OnDragFinished(int effect) override { finishedDrags.push_back(effect); }

    // A line's cached width, or -2 when the cache does not exist.
    int CachedWidth(int line) const { return lineWidths ? lineWidths[line] : -2; }
};

inline std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) text += "\r\n";
        text += lines[i];
    }
    return text;
}

// Rows are 16 pixels (an "X" of 8 x 14 raised to 16), cells 8; the client area shows
// 30 rows and 40 columns right of the 20-pixel margin.
class TextViewTest : public ::testing::Test {
protected:
    RecordingHost host;
    CTextBuffer buffer;
    ProbeView view{host};

    void Load(const std::vector<std::string>& lines) { LoadText(JoinLines(lines)); }
    void LoadText(std::string_view text) {
        buffer.LoadWholeText(nullptr, text);
        view.OnCreate();
        view.ConnectBuffer(&buffer);
        view.OnSetFocus();
        host.ClearRecords();
    }
    // n lines "line 0", "line 1", ...
    void LoadNumbered(int n) {
        std::vector<std::string> lines;
        for (int i = 0; i < n; ++i) lines.push_back("line " + std::to_string(i));
        Load(lines);
    }
    // 20 numbered lines with every width and cookie known (line n ends with cookie
    // n + 1), the horizontal bar held so that a change does not measure every line again.
    void LoadWithBothCachesFilled() {
        LoadNumbered(20);
        view.parser = [](std::uint32_t c, int, TextBlock*, int&) { return c + 1; };
        view.WidestLine();
        view.EndCookie(19);
        view.horzBarLocked = true;
    }
    // The client point of the left half of the cell of a display column on a line.
    CPoint CellPoint(int column, int line) const {
        return CPoint(20 + (column - view.firstColumn) * 8 + 1, (line - view.topLine) * 16 + 4);
    }
    void Select(CPoint start, CPoint end) {
        view.PlaceAnchor(start);
        view.cursorPos = end;
        view.SelectRange(start, end);
    }
};

}  // namespace testing_host
