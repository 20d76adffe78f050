#include "Platform/Reactive/IScheduler.h"
#include "Platform/Reactive/ReactiveTestSupport.h"
#include "Platform/Reactive/VirtualTimeScheduler.h"

#include "Platform/Reactive/ObservableCreation.h"

#include "Platform/ScriptRuntime/ScriptRuntimeTestSupport.h"
#include "Platform/ScriptRuntime/System/Threading/Thread.h"
#include "Platform/ScriptRuntime/System/Threading/ThreadPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace Reactive;
using ReactiveTestSupport::Error;
using System::TimeSpan;

// Whether `counter` reached `value` within a few seconds; a test that misses it fails instead of hanging.
bool WaitFor(const std::atomic<int32_t>& counter, int32_t value) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (counter.load() < value) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(VirtualTimeScheduler, RunsWorkInDueOrderAtItsTimeAndKeepsSchedulingOrderForTies) {
    auto* clock = new VirtualTimeScheduler();
    std::string log;
    auto note = [&](const char* name) {
        return [&log, clock, name] { log += std::to_string(clock->get_Now()) + ":" + name + " "; };
    };
    Scheduler::Schedule(clock, TimeSpan(30), note("c"));
    Scheduler::Schedule(clock, TimeSpan(10), note("a"));
    Scheduler::Schedule(clock, TimeSpan(10), note("b"));
    IDisposable* cancelled = Scheduler::Schedule(clock, TimeSpan(20), note("x"));
    Scheduler::Schedule(clock, TimeSpan(20), [&, clock] {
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
    Scheduler::Schedule(clock, TimeSpan(5), [] { ScriptRaise(Error("work failed")); });
    EXPECT_EQ(ReactiveTestSupport::RaisedMessage([&] { clock->AdvanceBy(TimeSpan(10)); }), "work failed");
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
    Scheduler::Schedule(Scheduler::Timer(), TimeSpan::FromMilliseconds(1), [&] {
        ranOn = std::this_thread::get_id();
        done.store(true);
    });
    while (!done.load()) {
        std::this_thread::yield();
    }
    EXPECT_NE(ranOn, std::this_thread::get_id());
}

TEST(ThreadPoolScheduler, RunsWorkOnAttachedPoolThreadsAndKeepsWaitingWorkThroughCollections) {
    // Every pool thread is held by a blocker, so the work below waits in the pool's queue (or, with a due
    // time, on the timer thread) while the collector runs; only its own captures keep its strings alive.
    std::atomic<int32_t> blocked{0}, unblocked{0};
    std::atomic<bool> release{false};
    auto block = [&] {
        ++blocked;
        for (int waited = 0; !release.load() && waited < 10000; ++waited) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ++unblocked;
    };
    Scheduler::Schedule(Scheduler::ThreadPool(), block);
    const int32_t workers = System::Threading::ThreadPool::GetWorkerCount();
    for (int32_t i = 1; i < workers; ++i) {
        Scheduler::Schedule(Scheduler::ThreadPool(), block);
    }
    ASSERT_TRUE(WaitFor(blocked, workers));

    constexpr int32_t kItems = 64;
    std::atomic<int32_t> done{0}, wrong{0}, detached{0}, onCaller{0};
    const std::thread::id caller = std::this_thread::get_id();
    IDisposable* cancelled = nullptr;
    [&] {
        for (int32_t i = 0; i < kItems; ++i) {
            System::String* text = System::String::NewUtf8(std::to_string(i));
            TimeSpan due = i % 2 == 0 ? TimeSpan::Zero() : TimeSpan::FromMilliseconds(5);
            Scheduler::Schedule(Scheduler::ThreadPool(), due, [&, text, i] {
                wrong += text->ToUtf8() != std::to_string(i);
                detached += ScriptThreadCurrent() == nullptr;
                onCaller += std::this_thread::get_id() == caller;
                ++done;
            });
        }
        cancelled = Scheduler::Schedule(Scheduler::ThreadPool(), TimeSpan::FromMilliseconds(1), [&] { ++wrong; });
    }();
    cancelled->Dispose();
    for (int round = 0; round < 3; ++round) {
        ScriptRuntimeTestSupport::ClearStack();
        ScriptRuntime::Collect();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10)); // the timed half reaches the pool's queue
    ScriptRuntime::Collect();
    release.store(true);
    ASSERT_TRUE(WaitFor(done, kItems));
    std::this_thread::sleep_for(std::chrono::milliseconds(10)); // room for the cancelled item to misfire
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(detached.load(), 0);
    EXPECT_EQ(onCaller.load(), 0);
    // The blockers read this frame until they see the release; other workers may have run every item first.
    EXPECT_TRUE(WaitFor(unblocked, workers));
}

TEST(ThreadPoolScheduler, IsTheDefaultForStartAndReportsErrorsOfItsWork) {
    static std::atomic<int32_t> reported{0};
    reported.store(0);
    Scheduler::SetUnhandledErrorHandler([](System::Exception*) { ++reported; });
    Scheduler::Schedule(Scheduler::ThreadPool(), [] { ScriptRaise(Error("pool work failed")); });
    EXPECT_TRUE(WaitFor(reported, 1));
    Scheduler::SetUnhandledErrorHandler(nullptr);

    // Two started functions that wait for each other finish only when they run at the same time.
    std::atomic<int32_t> arrived{0}, met{0}, finished{0};
    for (int i = 0; i < 2; ++i) {
        auto* started = Observable::Start<Unit>([&] {
            ++arrived;
            met += WaitFor(arrived, 2) && ScriptThreadCurrent() != nullptr;
        });
        Subscribe(
            started, [](Unit) {}, [](System::Exception*) {}, [&] { ++finished; });
    }
    ASSERT_TRUE(WaitFor(finished, 2));
    EXPECT_EQ(met.load(), 2);
}

} // namespace
