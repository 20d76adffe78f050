#include "Platform/Reactive/IScheduler.h"
#include "Platform/Reactive/ReactiveTestSupport.h"
#include "Platform/Reactive/VirtualTimeScheduler.h"

#include "Platform/ScriptRuntime/System/Threading/Thread.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace Reactive;
using ReactiveTestSupport::Error;

TEST(VirtualTimeScheduler, RunsWorkInDueOrderAtItsTimeAndKeepsSchedulingOrderForTies) {
    auto* clock = new VirtualTimeScheduler();
    std::string log;
    auto note = [&](const char* name) {
        return [&log, clock, name] { log += std::to_string(clock->get_Now()) + ":" + name + " "; };
    };
    Scheduler::Schedule(clock, 30, note("c"));
    Scheduler::Schedule(clock, 10, note("a"));
    Scheduler::Schedule(clock, 10, note("b"));
    IDisposable* cancelled = Scheduler::Schedule(clock, 20, note("x"));
    Scheduler::Schedule(clock, 20, [&, clock] {
        // Work scheduled by running work for now runs in the same advance.
        Scheduler::Schedule(clock, note("now"));
    });
    cancelled->Dispose();
    clock->AdvanceTo(25);
    EXPECT_EQ(log, "10:a 10:b 20:now ");
    EXPECT_EQ(clock->get_Now(), 25);
    clock->Start();
    EXPECT_EQ(log, "10:a 10:b 20:now 30:c ");
    EXPECT_FALSE(clock->HasPending());
}

TEST(VirtualTimeScheduler, AnErrorOfWorkLeavesTheAdvancingCall) {
    auto* clock = new VirtualTimeScheduler();
    Scheduler::Schedule(clock, 5, [] { ScriptRaise(Error("work failed")); });
    EXPECT_EQ(ReactiveTestSupport::RaisedMessage([&] { clock->AdvanceBy(10); }), "work failed");
}

TEST(CurrentThreadScheduler, RecursiveWorkRunsAfterTheCurrentWorkNotInsideIt) {
    std::string log;
    EXPECT_TRUE(Scheduler::IsCurrentThreadScheduleRequired());
    Scheduler::Schedule(Scheduler::CurrentThread(), [&] {
        EXPECT_FALSE(Scheduler::IsCurrentThreadScheduleRequired());
        Scheduler::Schedule(Scheduler::CurrentThread(), [&] { log += "inner "; });
        log += "outer ";
    });
    EXPECT_EQ(log, "outer inner ");
    EXPECT_TRUE(Scheduler::IsCurrentThreadScheduleRequired());
}

TEST(MainThreadScheduler, WorkPostedFromFourThreadsRunsOnTheDrainingThreadInPostingOrderPerThread) {
    Scheduler::DrainMainThread();
    constexpr int kThreads = 4;
    constexpr int kItems = 100;
    // Each item appends (thread, index) to the log; only the draining thread writes to it.
    std::string order;
    std::thread::id drainer = std::this_thread::get_id();
    bool offThread = false;
    std::thread threads[kThreads];
    for (int t = 0; t < kThreads; ++t) {
        threads[t] = std::thread([&, t] {
            System::Threading::Thread* attached = ScriptThreadAttach(ScriptRuntime::GetRootDomain());
            for (int i = 0; i < kItems; ++i) {
                Scheduler::Schedule(Scheduler::MainThread(), [&, t, i] {
                    offThread |= std::this_thread::get_id() != drainer;
                    order += static_cast<char>('a' + t);
                    order += std::to_string(i) + ' ';
                });
            }
            ScriptThreadDetach(attached);
        });
    }
    // Drain while the threads post, as frames do.
    int32_t ran = 0;
    for (bool joined = false; !joined;) {
        ran += Scheduler::DrainMainThread();
        joined = ran == kThreads * kItems;
        std::this_thread::yield();
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_FALSE(offThread);
    for (int t = 0; t < kThreads; ++t) {
        int expected = 0;
        for (size_t at = 0; at < order.size();) {
            size_t end = order.find(' ', at);
            if (order[at] == 'a' + t) {
                EXPECT_EQ(std::stoi(order.substr(at + 1, end - at - 1)), expected);
                ++expected;
            }
            at = end + 1;
        }
        EXPECT_EQ(expected, kItems);
    }
}

TEST(MainThreadScheduler, WorkPostedWhileDrainingWaitsForTheNextDrainAndErrorsAreReported) {
    Scheduler::DrainMainThread();
    static std::string reported;
    reported.clear();
    Scheduler::SetUnhandledErrorHandler([](System::Exception* error) { reported += ReactiveTestSupport::Text(error); });
    std::string log;
    Scheduler::Schedule(Scheduler::MainThread(), [&] {
        log += "first ";
        Scheduler::Schedule(Scheduler::MainThread(), [&] { log += "next-frame "; });
        ScriptRaise(Error("bad work"));
    });
    Scheduler::Schedule(Scheduler::MainThread(), [&] { log += "second "; });
    EXPECT_EQ(Scheduler::DrainMainThread(), 2);
    EXPECT_EQ(log, "first second ");
    EXPECT_EQ(reported, "bad work");
    EXPECT_EQ(Scheduler::DrainMainThread(), 1);
    EXPECT_EQ(log, "first second next-frame ");
    Scheduler::SetUnhandledErrorHandler(nullptr);
}

TEST(TimerScheduler, RunsDueWorkOnItsOwnThread) {
    std::atomic<bool> done{false};
    std::thread::id ranOn;
    Scheduler::Schedule(Scheduler::Timer(), kTicksPerMillisecond, [&] {
        ranOn = std::this_thread::get_id();
        done.store(true);
    });
    while (!done.load()) {
        std::this_thread::yield();
    }
    EXPECT_NE(ranOn, std::this_thread::get_id());
}

} // namespace
