#include "Runtime/Threads/Thread.h"

#include "Runtime/Threads/Clock.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/ThreadInternal.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>

namespace {

void* SpinUntilQuit(void* data) {
    auto* thread = static_cast<Thread*>(data);
    while (!thread->IsQuitSignaled()) {
        Thread::Sleep(0.001);
    }
    return nullptr;
}

} // namespace

TEST(Thread, WaitForExitSignalsQuitJoinsAndCanRunAgain) {
    Thread thread;
    for (int round = 0; round < 2; ++round) {
        thread.Run(&SpinUntilQuit, &thread);
        EXPECT_TRUE(thread.IsRunning());
        EXPECT_FALSE(thread.IsQuitSignaled());
        thread.WaitForExit(true);
        EXPECT_FALSE(thread.IsRunning());
        EXPECT_TRUE(thread.IsQuitSignaled());
    }
}

TEST(Thread, RunningFlagClearsWhenTheEntryReturns) {
    Thread thread;
    Semaphore done;
    thread.Run(
        [](void* data) -> void* {
            static_cast<Semaphore*>(data)->Signal();
            return nullptr;
        },
        &done);
    done.WaitForSignal();
    while (thread.IsRunning()) {
        Thread::Sleep(0.0005);
    }
    thread.WaitForExit(false);
    EXPECT_FALSE(thread.IsQuitSignaled());
}

TEST(Thread, WaitForExitOnANeverStartedThreadDoesNothing) {
    Thread thread;
    thread.WaitForExit(true);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_FALSE(thread.IsQuitSignaled());
}

TEST(Thread, LongNamesAreCutToWhatThePlatformShowsAndKeptWhole) {
    struct Probe {
        char seen[32] = {};
    } probe;
    Thread thread;
    thread.SetName("BackgroundWorker");
    thread.Run(
        [](void* data) -> void* {
            pthread_getname_np(pthread_self(), static_cast<Probe*>(data)->seen, sizeof(Probe::seen));
            return nullptr;
        },
        &probe);
    thread.WaitForExit(false);
    EXPECT_STREQ(probe.seen, "BackgroundWorke");
    EXPECT_STREQ(thread.GetName(), "BackgroundWorker");
}

TEST(Thread, LifetimeHooksRunOnTheThreadItself) {
    static std::atomic<int> starts{0};
    static std::atomic<int> ends{0};
    static std::atomic<ThreadID> hookedThread{};
    starts = 0;
    ends = 0;
    SetThreadLifetimeHooks(
        [] {
            hookedThread = GetCurrentThreadID();
            ++starts;
        },
        [] { ++ends; });
    std::atomic<ThreadID> bodyThread{};
    Thread thread;
    thread.Run(
        [](void* data) -> void* {
            static_cast<std::atomic<ThreadID>*>(data)->store(GetCurrentThreadID());
            return nullptr;
        },
        &bodyThread);
    thread.WaitForExit(false);
    SetThreadLifetimeHooks(nullptr, nullptr);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(pthread_equal(hookedThread.load(), bodyThread.load()));
    EXPECT_FALSE(pthread_equal(bodyThread.load(), GetCurrentThreadID()));
}

TEST(Thread, MainThreadIsTheOneRecordedAtStartUp) {
    EXPECT_TRUE(CurrentThreadIsMainThread());
    std::atomic<bool> onMain{true};
    Thread thread;
    thread.Run(
        [](void* data) -> void* {
            static_cast<std::atomic<bool>*>(data)->store(CurrentThreadIsMainThread());
            return nullptr;
        },
        &onMain);
    thread.WaitForExit(false);
    EXPECT_FALSE(onMain);
}

TEST(ThreadPriority, EnginePrioritiesMapOntoThePolicyRange) {
    struct Case {
        int32_t priority;
        int expected;
    };
    // Range 10..50, created at 30.
    const Case cases[] = {
        {kHighPriority, 50}, {kNormalPriority, 30}, {kBelowNormalPriority, 20}, {kLowPriority, 10}, {3, 10}, {-7, 10}};
    for (const Case& c : cases) {
        EXPECT_EQ(ComputePlatformPriority(c.priority, 30, {10, 50}), c.expected) << c.priority;
    }
    // Half the distance to the minimum rounds toward zero.
    EXPECT_EQ(ComputePlatformPriority(kBelowNormalPriority, 15, {10, 50}), 12);
}

TEST(ThreadPriority, ChangesOnARunningThreadReadTheInjectedRange) {
    static std::atomic<int> rangeReads{0};
    rangeReads = 0;
    SetThreadPriorityRangeFunction([](int policy) -> ThreadPriorityRange {
        ++rangeReads;
        return {sched_get_priority_min(policy), sched_get_priority_max(policy)};
    });
    Thread thread;
    thread.Run(&SpinUntilQuit, &thread);
    thread.SetPriority(kLowPriority);
    thread.SetPriority(kNormalPriority);
    int policy = 0;
    sched_param parameters{};
    pthread_getschedparam(pthread_self(), &policy, &parameters);
    int own = parameters.sched_priority;
    thread.WaitForExit(true);
    SetThreadPriorityRangeFunction(nullptr);
    EXPECT_EQ(rangeReads, 2);
    EXPECT_EQ(thread.GetPriority(), kNormalPriority);
    EXPECT_EQ(own, parameters.sched_priority);
}

TEST(ThreadSleep, DurationSplitsIntoWholeSecondsAndMicroseconds) {
    struct Case {
        double seconds;
        long wholeSeconds;
        long nanoseconds;
    };
    const Case cases[] = {{1.5, 1, 500000000}, {0.0, 0, 0}, {0.0000015, 0, 1000}, {2.25, 2, 250000000}};
    for (const Case& c : cases) {
        timespec split = SplitSleepDuration(c.seconds);
        EXPECT_EQ(split.tv_sec, c.wholeSeconds) << c.seconds;
        EXPECT_EQ(split.tv_nsec, c.nanoseconds) << c.seconds;
    }
    Thread::Sleep(0);
}

TEST(Mutex, RecursiveLockNeedsEveryUnlockBeforeAnotherThreadGetsIt) {
    Mutex mutex;
    mutex.Lock();
    mutex.Lock();
    struct Attempt {
        Mutex* mutex;
        bool taken = false;
    };
    auto tryFromOtherThread = [](Mutex& m) {
        Attempt attempt{&m};
        Thread thread;
        thread.Run(
            [](void* data) -> void* {
                auto* a = static_cast<Attempt*>(data);
                a->taken = a->mutex->TryLock();
                if (a->taken) {
                    a->mutex->Unlock();
                }
                return nullptr;
            },
            &attempt);
        thread.WaitForExit(false);
        return attempt.taken;
    };
    EXPECT_TRUE(mutex.TryLock()); // the owner may take it again
    mutex.Unlock();
    mutex.Unlock();
    EXPECT_FALSE(tryFromOtherThread(mutex));
    mutex.Unlock();
    EXPECT_TRUE(tryFromOtherThread(mutex));
}

TEST(Semaphore, EachSignalReleasesOneWaitAndResetStartsFromZero) {
    struct Shared {
        Semaphore request;
        Semaphore reply;
        std::atomic<int> served{0};
    } shared;
    Thread thread;
    thread.Run(
        [](void* data) -> void* {
            auto* s = static_cast<Shared*>(data);
            for (int i = 0; i < 3; ++i) {
                s->request.WaitForSignal();
                ++s->served;
                s->reply.Signal();
            }
            return nullptr;
        },
        &shared);
    for (int i = 1; i <= 3; ++i) {
        shared.request.Signal();
        shared.reply.WaitForSignal();
        EXPECT_EQ(shared.served, i);
    }
    thread.WaitForExit(false);

    PlatformSemaphore semaphore;
    semaphore.Create();
    semaphore.Signal();
    semaphore.Reset();
    semaphore.Signal();
    semaphore.WaitForSignal(); // only the signal after the reset is there
    semaphore.Destroy();
    EXPECT_FALSE(semaphore.IsCreated());
}

TEST(Clock, StartsNearZeroAndNeverDecreases) {
    // Earlier tests of the program may have started the clock already.
    ResetTimeSinceStartupForTests();
    double previous = GetTimeSinceStartupSeconds();
    EXPECT_GE(previous, 0.0);
    EXPECT_LT(previous, 0.001); // the instant is taken within the first call
    for (int i = 0; i < 1000; ++i) {
        double now = GetTimeSinceStartupSeconds();
        ASSERT_GE(now, previous);
        previous = now;
    }
    Thread::Sleep(0.002);
    EXPECT_GT(GetTimeSinceStartupSeconds(), previous);
}

namespace {

std::atomic<int> gTimebaseReads{0};
uint32_t gTimebaseNumer = 0;
uint32_t gTimebaseDenom = 0;

void CountedTimebase(uint32_t* numerator, uint32_t* denominator) {
    ++gTimebaseReads;
    Thread::Sleep(0.001); // widen the window in which the other first calls arrive
    *numerator = gTimebaseNumer;
    *denominator = gTimebaseDenom;
}

struct TimebaseScope {
    TimebaseScope(uint32_t numerator, uint32_t denominator) {
        gTimebaseNumer = numerator;
        gTimebaseDenom = denominator;
        gTimebaseReads = 0;
        SetTimebaseSourceForTests(&CountedTimebase);
    }
    ~TimebaseScope() { SetTimebaseSourceForTests(nullptr); }
};

} // namespace

TEST(Clock, TicksToNanosecondsUsesTheTimebaseReadOnce) {
    {
        TimebaseScope timebase(125, 3);
        EXPECT_EQ(MachTicksToNanoseconds(24000000), 1000000000u);
        // Multiplied first, in 64 bits: 1 tick of 125/3 is 41, not 0 or 125 / 3 rounded before.
        EXPECT_EQ(MachTicksToNanoseconds(1), 41u);
        EXPECT_EQ(gTimebaseReads.load(), 1);
    }
    {
        TimebaseScope timebase(1, 0);
        EXPECT_EQ(MachTicksToNanoseconds(24000000), 0u);
    }
    // The platform's timebase: ticks are nanoseconds.
    EXPECT_EQ(MachTicksToNanoseconds(123456789), 123456789u);
    uint64_t before = GetTicks();
    Thread::Sleep(0.002);
    EXPECT_GE(MachTicksToNanoseconds(GetTicks() - before), 2000000u);
}

TEST(Clock, ConcurrentFirstConversionsReadTheTimebaseOnce) {
    TimebaseScope timebase(125, 3);
    constexpr int kThreads = 8;
    std::atomic<int> waiting{kThreads};
    std::atomic<uint64_t> answers[kThreads];
    Thread threads[kThreads];
    struct Start {
        std::atomic<int>* waiting;
        std::atomic<uint64_t>* answer;
    } starts[kThreads];
    for (int i = 0; i < kThreads; ++i) {
        starts[i] = {&waiting, &answers[i]};
        threads[i].Run(
            [](void* data) -> void* {
                auto* start = static_cast<Start*>(data);
                start->waiting->fetch_sub(1);
                while (start->waiting->load() > 0) {
                }
                start->answer->store(MachTicksToNanoseconds(24000000));
                return nullptr;
            },
            &starts[i], 0, -1);
    }
    for (Thread& thread : threads) {
        thread.WaitForExit(false);
    }
    for (auto& answer : answers) {
        EXPECT_EQ(answer.load(), 1000000000u);
    }
    EXPECT_EQ(gTimebaseReads.load(), 1);
}

TEST(Thread, JoiningItselfIsReportedAndTheJoinFailureToo) {
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer forgets a thread once a join on it was tried, even a refused one, and then stops
    // on the detach that follows.
    GTEST_SKIP() << "a failed join followed by a detach stops ThreadSanitizer";
#endif
    TestSupport::LogCapture capture;
    // The failed join leaves the thread detached and still finishing: the object must outlive it.
    static Thread thread;
    thread.SetName("Selfish");
    thread.Run(
        [](void* data) -> void* {
            static_cast<Thread*>(data)->WaitForExit(false);
            return nullptr;
        },
        &thread);
    for (int wait = 0; wait < 10000 && capture.Messages().size() < 2; ++wait) {
        Thread::Sleep(0.0005);
    }
    thread.WaitForExit(false); // nothing left to join
    EXPECT_EQ(capture.Count("***Thread 'Selfish' tried to join itself!***"), 1u);
    EXPECT_EQ(capture.Count("Error joining threads: "), 1u);
    EXPECT_EQ(capture.Messages().size(), 2u);
}
