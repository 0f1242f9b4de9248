#pragma once

// A CTextView on a recording host, coloured by a probe that records every parse, for
// the view's tests.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "editor/text/text_buffer.h"
#include "editor/view/text_view.h"
#include "support/recording_host.h"

namespace testing_host {

// A colouring that records every parse, answering with `parser` when set (and as a
// plain text otherwise).
class ProbeColoring : public CLineColoring {
public:
    struct Call {
        std::uint32_t cookie;
        int line;
        bool withBlocks;
        CharSpan shown;  // the characters the window can show, when drawing
    };
    std::vector<Call> calls;
    std::function<std::uint32_t(std::uint32_t, int, TextBlock*, int&)> parser;

    std::uint32_t ColorizeLine(std::uint32_t cookie, const Line& line, TextBlock* blocks,
                               int& count) override {
        calls.push_back({cookie, line.index, blocks != nullptr, line.shown});
        return parser ? parser(cookie, line.index, blocks, count) : 0;
    }
    // Only views handed the same probe share its parse state.
    bool ParsesLike(const CLineColoring& other) const override { return &other == this; }
};

// A text view coloured by a probe, with the instruments the view's tests read.
class ProbeView : public CTextView {
public:
    explicit ProbeView(WindowHost& host, std::shared_ptr<ProbeColoring> probe = nullptr)
        : CTextView(host), coloring(probe ? probe : std::make_shared<ProbeColoring>()) {
        SetLineColoring(coloring);
    }

    using CTextView::LockHorzBar;

    std::shared_ptr<ProbeColoring> coloring;
    std::vector<ProbeColoring::Call>& parseCalls = coloring->calls;
    // Replaces the plain parser when set.
    std::function<std::uint32_t(std::uint32_t, int, TextBlock*, int&)>& parser = coloring->parser;
    std::vector<int> boldSlots;
    std::vector<int> finishedDrags;

    bool IsBoldIndex(int slot) const override {
        for (int s : boldSlots)
            if (s == slot) return true;
        return false;
    }
    void OnDragFinished(int effect) override { finishedDrags.push_back(effect); }
    // The range a drag took out, as the view keeps it for the end of the drag.
    std::pair<CPoint, CPoint> DraggedRange() const {
        std::pair<CPoint, CPoint> range;
        CTextView::DraggedRange(range.first, range.second);
        return range;
    }

    // A line's cached width (-1 unknown, -2 no cache) and cookie entry.
    int CachedWidth(int line) const { return Caches().CachedWidth(line); }
    std::uint32_t CachedCookie(int line) const { return Caches().CachedCookie(line); }
    CPoint SelStart() const { return Selection().SelStart(); }
    CPoint SelEnd() const { return Selection().SelEnd(); }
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
        for (int line = 0; line < 20; ++line) view.Caches().LineWidth(line);
        view.WidestLine();
        view.EndCookie(19);
        view.LockHorzBar(true);
    }
    // The client point of the left half of the cell of a display column on a line.
    CPoint CellPoint(int column, int line) const {
        return CPoint(20 + (column - view.FirstColumn()) * 8 + 1, (line - view.TopLine()) * 16 + 4);
    }
    void Select(CPoint start, CPoint end) {
        view.PlaceAnchor(start);
        view.PlaceCursor(end);
        view.SelectRange(start, end);
    }
};

}  // namespace testing_host
