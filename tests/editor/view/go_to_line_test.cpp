// Ctrl+G asks for a line number and puts the caret at the start of that line.
#include <gtest/gtest.h>

#include "editor/text/text_buffer.h"
#include "editor/view/text_view.h"
#include "res/accelerators.h"
#include "res/command_ids.h"
#include "support/recording_host.h"

namespace testing_host {
namespace {

TEST(GoToLineTest, TheCaretGoesToTheStartOfTheLineAskedForAndCancelMovesNothing) {
    RecordingHost host;
    CTextBuffer buffer;
    std::string text;
    for (int i = 1; i <= 200; ++i) text += "line " + std::to_string(i) + "\n";
    buffer.LoadWholeText(nullptr, text);
    CTextView view(host);
    view.OnCreate();
    view.ConnectBuffer(&buffer);
    view.OnSetFocus();
    view.SelectRange(CPoint(2, 4), CPoint(3, 4));
    view.PlaceCursor(CPoint(3, 4));

    struct Step {
        int answer;
        CPoint caret;
        bool lineShown;
    };
    const Step steps[] = {
        {150, CPoint(0, 149), true},
        {0, CPoint(0, 149), true},     // cancelled: nothing moves
        {9999, CPoint(0, 200), true},  // past the end: the last line (empty, after the break)
        {1, CPoint(0, 0), true},
    };
    for (const Step& s : steps) {
        host.lineAnswer = s.answer;
        EXPECT_TRUE(view.PreTranslateKey('G', ACC_CTRL));
        EXPECT_EQ(view.CursorPos(), s.caret) << s.answer;
        EXPECT_FALSE(view.HasSelection()) << s.answer;
        EXPECT_GE(s.caret.y, view.TopLine()) << s.answer;
        EXPECT_LT(s.caret.y, view.TopLine() + view.VisibleLineCount()) << s.answer;
    }
    ASSERT_EQ(host.lineQuestions.size(), 4u);
    EXPECT_EQ(host.lineQuestions[0], std::make_pair(5, 201)) << "offers the caret's line";
    EXPECT_EQ(host.lineQuestions[1], std::make_pair(150, 201));
}

}  // namespace
}  // namespace testing_host
