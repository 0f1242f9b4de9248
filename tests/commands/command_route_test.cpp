#include "commands/command_route.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CommandRouteTest, UpdateHandlersDecideAndOnlyEnabledCommandsRun) {
    CCommandTarget view;
    CCommandTarget frame;
    CCommandTarget app;
    std::vector<std::string> ran;
    bool cutEnabled = false;
    // The view handles 1 and says when; the frame handles 2 without a rule; the app
    // handles 1 too (never reached) and a range with a rule for part of it.
    view.Handle(1, [&] { ran.push_back("view 1"); });
    view.Update(1, [&](CmdUI& ui) { ui.Enable(cutEnabled); });
    frame.Handle(2, [&] { ran.push_back("frame 2"); });
    frame.Update(3, [](CmdUI& ui) {
        ui.Enable();
        ui.SetCheck(true);
    });
    app.Handle(1, [&] { ran.push_back("app 1"); });
    app.Handle(3, [&] { ran.push_back("app 3"); });
    app.HandleRange(10, 19, [&](int id) { ran.push_back("app " + std::to_string(id)); });
    app.UpdateRange(10, 19, [](CmdUI& ui) { ui.Enable(ui.id < 15); });
    const CommandRoute route({&view, nullptr, &frame, &app});

    EXPECT_FALSE(route.Query(1).enabled);
    EXPECT_FALSE(route.Execute(1));  // disabled: not even the app's handler runs
    cutEnabled = true;
    EXPECT_TRUE(route.Execute(1));
    EXPECT_TRUE(route.Query(2).enabled);
    EXPECT_FALSE(route.Query(2).checkSet);
    EXPECT_TRUE(route.Execute(2));
    EXPECT_TRUE(route.Query(3).checked);
    EXPECT_TRUE(route.Execute(3));  // the rule sits in the frame, the handler in the app
    EXPECT_TRUE(route.Execute(12));
    EXPECT_FALSE(route.Execute(17));
    EXPECT_FALSE(route.Query(4).enabled);  // nobody handles it
    EXPECT_FALSE(route.Execute(4));
    EXPECT_EQ(ran, (std::vector<std::string>{"view 1", "frame 2", "app 3", "app 12"}));
}

}  // namespace
