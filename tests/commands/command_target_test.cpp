/*
 * Checks how one command table chooses among overlapping entries, and that a handler may delete
 * the very table it is stored in while it runs.
 */
#include "commands/command_target.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

TEST(CommandTargetTest, EarlierEntriesWinAndAHandlerMayDestroyItsTable) {
    auto table = std::make_unique<CCommandTarget>();
    std::vector<std::string> ran;
    // A capture too big for std::function's own storage: it lives with the entry.
    const std::string closing = "closed its own window, then went on";
    table->Handle(5, [&, closing] {
        table.reset();
        ran.push_back(closing);
    });
    // This range covers 5 as well; if later entries won, running 5 would record "range 5".
    table->HandleRange(1, 9, [&](int id) { ran.push_back("range " + std::to_string(id)); });
    table->Update(5, [](CmdUI& ui) { ui.SetCheck(true); });
    table->UpdateRange(1, 9, [](CmdUI& ui) { ui.Enable(); });

    CmdUI six{6};
    ASSERT_TRUE(table->OnUpdateCmdUI(six));
    EXPECT_TRUE(six.enabled);
    CmdUI five{5};
    ASSERT_TRUE(table->OnUpdateCmdUI(five));
    EXPECT_FALSE(five.enabled) << "the range's rule is later: the first rule decides alone";
    EXPECT_TRUE(five.checked);
    CmdUI ten{10};
    EXPECT_FALSE(table->OnUpdateCmdUI(ten));
    EXPECT_FALSE(table->HasHandler(10));

    EXPECT_TRUE(table->OnCmdMsg(6));
    EXPECT_FALSE(table->OnCmdMsg(10));
    // Run last, because the table is gone afterwards. The handler still reads its captured text
    // after the reset, so its entry has to outlive the table.
    EXPECT_TRUE(table->OnCmdMsg(5));
    EXPECT_EQ(table, nullptr);
    EXPECT_EQ(ran, (std::vector<std::string>{"range 6", closing}));
}

}  // namespace
