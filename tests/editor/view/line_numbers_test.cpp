// Line numbers left of the selection margin: as wide as the largest number, in the
// text's colour on the margin's, and the margin still the margin for clicks.
#include <gtest/gtest.h>

#include "support/text_view_fixture.h"

namespace testing_host {
namespace {

class NumberedView : public ProbeView {
public:
    using ProbeView::ProbeView;
    bool numbers = true;
    bool ShowsLineNumbers() const override { return numbers; }
};

TEST(LineNumbersTest, AColumnAsWideAsTheLargestNumberThatFollowsTheLineCount) {
    RecordingHost host;
    CTextBuffer buffer;
    std::string text;
    for (int i = 1; i < 99; ++i) text += "line\n";
    buffer.LoadWholeText(nullptr, text);  // 99 lines
    NumberedView view(host);
    view.OnCreate();
    view.ConnectBuffer(&buffer);
    view.OnSetFocus();
    const int cell = view.CharWidth();
    EXPECT_EQ(view.NumbersWidth(), 3 * cell) << "two digits and a cell's room";
    EXPECT_EQ(view.MarginWidth(), 20 + 3 * cell);
    EXPECT_EQ(view.TextToPoint(CPoint(0, 0)).x, view.MarginWidth());

    RecordingSurface window;
    view.OnDraw(window);
    bool drawn = false;
    for (const DrawOp& op : window.ops)
        if (op.kind == DrawOp::Text && op.text == "10") {  // the tenth row
            drawn = true;
            EXPECT_LT(op.x + 2 * cell, view.NumbersWidth() + 1) << "inside its column";
            EXPECT_EQ(op.textColor, view.ColorOf(CTextView::CI_NORMALTEXT));
        }
    EXPECT_TRUE(drawn);

    // The hundredth line takes a third digit; the repaint is whole.
    host.ClearRecords();
    int endLine = 0, endChar = 0;
    buffer.InsertString(nullptr, 98, 0, "\n", endLine, endChar);
    EXPECT_EQ(view.NumbersWidth(), 4 * cell);
    ASSERT_FALSE(host.invalidations.empty());
    EXPECT_TRUE(host.invalidations.back().all);

    // A click on a number selects its line, as the selection margin does.
    view.OnLButtonDown(CPoint(cell, 16 * 2 + 4));
    view.OnLButtonUp(CPoint(cell, 16 * 2 + 4));
    CPoint start, end;
    view.SelectionBounds(start, end);
    EXPECT_EQ(start, CPoint(0, 2));
    EXPECT_EQ(end, CPoint(0, 3));

    // Off: the margin is the selection margin alone.
    view.numbers = false;
    view.UpdateNumbersWidth();
    EXPECT_EQ(view.NumbersWidth(), 0);
    EXPECT_EQ(view.MarginWidth(), 20);
}

}  // namespace
}  // namespace testing_host
