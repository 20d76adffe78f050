#include "Platform/Shell/ShellRunLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

double gNow = 0;

TEST(ShellRunLoopTest, WorkRunsOnTheTurnItIsDueAndWorkAddedDuringATurnWaits) {
    ShellRunLoop loop;
    loop.SetClock([] { return gNow; });
    gNow = 10;
    std::vector<std::string> ran;
    loop.PerformAfterDelay([&] { ran.push_back("later"); }, 0.5);
    loop.PerformAfterDelay(
        [&] {
            ran.push_back("delay 0");
            loop.PerformAfterDelay([&] { ran.push_back("next turn"); }, 0);
        },
        0);
    loop.PostToMainQueue([&] {
        ran.push_back("posted");
        loop.PostToMainQueue([&] { ran.push_back("posted next turn"); });
    });
    EXPECT_EQ(loop.RunOnce(), 2u);
    EXPECT_EQ(ran, (std::vector<std::string>{"posted", "delay 0"}));
    EXPECT_EQ(loop.RunOnce(), 2u);
    EXPECT_EQ(ran.back(), "next turn");
    EXPECT_EQ(loop.RunOnce(), 0u);
    gNow = 10.5;
    EXPECT_EQ(loop.RunOnce(), 1u);
    EXPECT_EQ(ran.back(), "later");
    EXPECT_FALSE(loop.HasPendingWork());

    int pumped = 0;
    loop.AcceptInputBeforeDate(); // no input source: nothing
    loop.SetInputSource([&] { ++pumped; });
    loop.AcceptInputBeforeDate();
    EXPECT_EQ(pumped, 1);
}

TEST(ShellRunLoopTest, TheDisplayLinkTicksOnlyWhenAddedAndRunningAtItsInterval) {
    int frames = 0;
    ShellDisplayLink link([&] { ++frames; });
    EXPECT_FALSE(link.Tick()); // not on a run loop yet
    link.AddToRunLoop();
    EXPECT_TRUE(link.Tick());
    link.SetPaused(true);
    EXPECT_FALSE(link.Tick());
    link.SetPaused(false);
    EXPECT_EQ(frames, 1);

    link.SetFrameInterval(0);
    EXPECT_EQ(link.GetFrameInterval(), 1);
    link.SetFrameInterval(2);
    EXPECT_TRUE(link.Poll(1.0));
    EXPECT_FALSE(link.Poll(1.0 + 1.5 / 60));
    EXPECT_NEAR(link.SecondsUntilDue(1.0 + 1.5 / 60), 0.5 / 60, 1e-9);
    EXPECT_TRUE(link.Poll(1.0 + 2.0 / 60));
    EXPECT_EQ(frames, 3);
}

TEST(ShellRunLoopTest, AssertionHandlerReplacesTheAbort) {
    static std::string seen;
    SetPlatformAssertionHandler([](const char* description) { seen = description; });
    PlatformAssertionFailure("called twice");
    EXPECT_EQ(seen, "called twice");
    SetPlatformAssertionHandler(nullptr);
    EXPECT_DEATH(PlatformAssertionFailure("called twice"), "\\*\\*\\* Assertion failure: called twice");
}

} // namespace
