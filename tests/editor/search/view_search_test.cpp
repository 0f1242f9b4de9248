// The search commands a view is given: through the view's command table, Find, F3 and
// Replace are there and enabled by their rules, and a new text leaves F3 nothing to repeat.
#include "editor/search/view_search.h"

#include <gtest/gtest.h>

#include "commands/command_route.h"
#include "editor/edit/edit_view.h"
#include "editor/text/text_buffer.h"
#include "res/accelerators.h"
#include "res/command_ids.h"
#include "support/recording_host.h"

namespace testing_host {
namespace {

// A host whose Find dialog looks for `findText` once and closes; counts the Replace runs.
class DialogHost : public RecordingHost {
public:
    std::string findText = "two";
    int replaceRuns = 0;
    bool RunFindDialog(FindDialogDriver& driver) override {
        driver.Fields().findText = findText;
        return driver.FindNext() == FindDialogDriver::Result::Found;
    }
    void RunReplaceDialog(ReplaceDialogDriver&) override { ++replaceRuns; }
};

class ViewSearchTest : public ::testing::Test {
protected:
    DialogHost host;
    CTextBuffer buffer;
    CEditView view{host};
    ViewSearch search;

    void SetUp() override {
        search.Attach(view);
        buffer.LoadWholeText(nullptr, "one two\r\ntwo three");
        view.OnCreate();
        view.ConnectBuffer(&buffer);
        view.OnSetFocus();
    }
    CmdUI Query(int id) { return CommandRoute({&view.Commands()}).Query(id); }
    CPoint SelectionStart() {
        CPoint start, end;
        view.SelectionBounds(start, end);
        return start;
    }
};

TEST_F(ViewSearchTest, FindThenF3RepeatsUntilTheTextIsReplaced) {
    EXPECT_TRUE(Query(ID_EDIT_FIND).enabled);
    EXPECT_FALSE(Query(ID_EDIT_REPEAT).enabled) << "nothing searched yet";
    EXPECT_TRUE(view.PreTranslateKey(VK_F3, 0)) << "a disabled key is still consumed";
    EXPECT_EQ(view.CursorPos(), CPoint(0, 0));

    EXPECT_TRUE(view.PreTranslateKey('F', ACC_CTRL));
    EXPECT_EQ(SelectionStart(), CPoint(4, 0));
    EXPECT_TRUE(Query(ID_EDIT_REPEAT).enabled);
    EXPECT_TRUE(view.PreTranslateKey(VK_F3, 0));
    EXPECT_EQ(SelectionStart(), CPoint(0, 1));

    // A new text in the view: F3 has nothing left to repeat.
    buffer.LoadWholeText(nullptr, "two two");
    EXPECT_FALSE(Query(ID_EDIT_REPEAT).enabled);
    EXPECT_EQ(search.Last().text, "");
}

TEST_F(ViewSearchTest, ShiftF3FindsThePreviousMatchAndF3TheNext) {
    EXPECT_FALSE(Query(ID_EDIT_REPEAT_PREVIOUS).enabled) << "nothing searched yet";
    EXPECT_TRUE(view.PreTranslateKey('F', ACC_CTRL));
    EXPECT_EQ(SelectionStart(), CPoint(4, 0));
    EXPECT_TRUE(Query(ID_EDIT_REPEAT_PREVIOUS).enabled);
    const std::pair<int, CPoint> steps[] = {
        {0, CPoint(0, 1)},          // F3: the next
        {ACC_SHIFT, CPoint(4, 0)},  // Shift+F3: back to the one before
        {ACC_SHIFT, CPoint(0, 1)},  // and round from the top to the last
        {0, CPoint(4, 0)},          // F3 goes on down, round to the first
    };
    for (const auto& [modifiers, start] : steps) {
        EXPECT_TRUE(view.PreTranslateKey(VK_F3, modifiers));
        EXPECT_EQ(SelectionStart(), start) << modifiers;
    }
    EXPECT_EQ(search.Last().flags & SF_UPWARD, 0u) << "the last search keeps its way";
}

TEST_F(ViewSearchTest, ReplaceRunsOnlyOnAnEditableText) {
    EXPECT_TRUE(view.PreTranslateKey('H', ACC_CTRL));
    EXPECT_EQ(host.replaceRuns, 1);
    buffer.SetReadOnly(true);
    EXPECT_FALSE(Query(ID_EDIT_REPLACE).enabled);
    EXPECT_FALSE(CommandRoute({&view.Commands()}).Execute(ID_EDIT_REPLACE));
    EXPECT_TRUE(view.PreTranslateKey('H', ACC_CTRL));
    EXPECT_EQ(host.replaceRuns, 1);
}

}  // namespace
}  // namespace testing_host
