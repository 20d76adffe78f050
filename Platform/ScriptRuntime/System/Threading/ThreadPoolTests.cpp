#include "Platform/ScriptRuntime/System/Threading/ThreadPool.h"

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/ScriptRuntime/System/Collections/Generic/List.h"
#include "Platform/ScriptRuntime/System/String.h"
#include "Platform/ScriptRuntime/System/Threading/Interlocked.h"
#include "Platform/ScriptRuntime/System/Threading/ManualResetEvent.h"
#include "Platform/ScriptRuntime/System/Threading/Monitor.h"
#include "Platform/ScriptRuntime/System/Threading/Thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>

namespace {

using namespace System;
using namespace System::Threading;
using Collections::Generic::List;

// Shared by the work items: results gathered under the object's monitor.
class Results final : public Object {
    SCRIPT_OBJECT(Results, Object)

public:
    Results() : items(new List<String*>()), done(new ManualResetEvent(false)) {}

    List<String*>* items;
    ManualResetEvent* done;
    int32_t pending = 0;
    int32_t detached = 0; // items that ran on a thread not attached to the runtime
};

void Register() {
    static bool registered = [] {
        ScriptClassBuilder<Results>(ScriptImage::Load("Assembly-ThreadPoolTest"), "Game", "Results");
        return true;
    }();
    (void)registered;
}

TEST(ScriptThreadPool, RunsAThousandItemsThatAllocateDuringCollections) {
    ScriptRuntime::Initialize("QORVEX Root Domain");
    Register();
    constexpr int32_t kItems = 1000;
    auto* results = new Results();
    results->pending = kItems;
    for (int32_t i = 0; i < kItems; ++i) {
        auto* work = WaitCallback::New([results](Object* state) {
            if (Thread::get_CurrentThread() == nullptr) {
                Interlocked::Increment(results->detached);
            }
            // Garbage and a kept string, so that collections run while items are in flight.
            String* text = nullptr;
            for (int j = 0; j < 50; ++j) {
                text = String::Format(String::NewUtf8("item {0} #{1}"), state, j);
            }
            {
                MonitorScope lock(results);
                results->items->Add(text);
            }
            if (Interlocked::Decrement(results->pending) == 0) {
                results->done->Set();
            }
        });
        ASSERT_TRUE(ThreadPool::QueueUserWorkItem(work, Box<int32_t>::New(i)));
        if (i % 100 == 0) {
            ScriptRuntime::Collect();
        }
    }
    while (!results->done->WaitOne(5)) {
        ScriptRuntime::Collect();
    }
    EXPECT_GE(ThreadPool::GetWorkerCount(), 2);
    EXPECT_EQ(results->detached, 0);
    ASSERT_EQ(results->items->get_Count(), kItems);
    ScriptRuntime::Collect();
    bool seen[kItems] = {};
    for (int32_t i = 0; i < kItems; ++i) {
        std::string text = results->items->get_Item(i)->ToUtf8();
        int32_t index = -1;
        int32_t last = -1;
        ASSERT_EQ(std::sscanf(text.c_str(), "item %d #%d", &index, &last), 2) << text;
        ASSERT_TRUE(index >= 0 && index < kItems);
        EXPECT_EQ(last, 49);
        seen[index] = true;
    }
    EXPECT_EQ(std::count(std::begin(seen), std::end(seen), true), kItems);
}

std::atomic<int> gReports{0};
char gLastReport[256];

TEST(ScriptThreadPool, AnItemThatThrowsIsReportedThroughTheLogHookAndThePoolGoesOn) {
    ScriptRuntime::Initialize("QORVEX Root Domain");
    gReports = 0;
    gLastReport[0] = '\0';
    ScriptRuntime::SetLogHook([](const char* message) {
        std::snprintf(gLastReport, sizeof gLastReport, "%s", message);
        gReports.fetch_add(1);
    });
    auto* done = new ManualResetEvent(false);
    ASSERT_TRUE(ThreadPool::QueueUserWorkItem(
        WaitCallback::New([](Object*) { throw std::runtime_error("item failed"); }), nullptr));
    ASSERT_TRUE(ThreadPool::QueueUserWorkItem(WaitCallback::New([done](Object*) { done->Set(); }), nullptr));
    ASSERT_TRUE(done->WaitOne(10000));
    for (int i = 0; i < 1000 && gReports.load() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ScriptRuntime::SetLogHook(nullptr);
    ASSERT_EQ(gReports.load(), 1);
    EXPECT_STREQ(gLastReport, "Exception in a thread pool work item: item failed");
}

TEST(ScriptMonitor, IsReentrantAndOwnedByOneThread) {
    Object* gate = String::NewUtf8("gate"); // strings can be locked too
    EXPECT_THROW(Monitor::Exit(gate), ScriptException);
    Monitor::Enter(gate);
    Monitor::Enter(gate);
    EXPECT_TRUE(Monitor::IsEntered(gate));
    bool otherGot = true;
    std::thread([&] { otherGot = Monitor::TryEnter(gate, 10); }).join();
    EXPECT_FALSE(otherGot);
    Monitor::Exit(gate);
    EXPECT_TRUE(Monitor::IsEntered(gate));
    Monitor::Exit(gate);
    EXPECT_FALSE(Monitor::IsEntered(gate));
    std::thread([&] {
        otherGot = Monitor::TryEnter(gate);
        Monitor::Exit(gate);
    }).join();
    EXPECT_TRUE(otherGot);
    try {
        Monitor::Enter(nullptr);
        ADD_FAILURE();
    } catch (const ScriptException& error) {
        EXPECT_EQ(error.GetException()->GetClass()->GetFullName(), "System.ArgumentNullException");
    }
    try {
        Monitor::Pulse(gate);
        ADD_FAILURE();
    } catch (const ScriptException& error) {
        EXPECT_EQ(error.GetException()->GetClass()->GetFullName(), "System.Threading.SynchronizationLockException");
    }
}

TEST(ScriptMonitor, WaitReleasesTheLockUntilPulsed) {
    Object* gate = String::NewUtf8("queue");
    int32_t stage = 0;
    std::thread consumer([&] {
        MonitorScope lock(gate);
        while (stage == 0) {
            Monitor::Wait(gate);
        }
        stage = 2;
        Monitor::PulseAll(gate);
    });
    {
        MonitorScope lock(gate);
        stage = 1;
        Monitor::Pulse(gate);
        while (stage != 2) {
            EXPECT_TRUE(Monitor::Wait(gate, 5000));
        }
    }
    consumer.join();
    MonitorScope lock(gate);
    EXPECT_FALSE(Monitor::Wait(gate, 1)); // nobody pulses: times out and holds the lock again
    EXPECT_TRUE(Monitor::IsEntered(gate));
}

TEST(ScriptInterlocked, ChangesSharedValuesAtomically) {
    int64_t counter = 0;
    std::thread threads[4];
    for (std::thread& thread : threads) {
        thread = std::thread([&] {
            for (int i = 0; i < 10000; ++i) {
                Interlocked::Increment(counter);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(Interlocked::Read(counter), 40000);
    int32_t value = 5;
    EXPECT_EQ(Interlocked::CompareExchange(value, 9, 4), 5);
    EXPECT_EQ(Interlocked::CompareExchange(value, 9, 5), 5);
    EXPECT_EQ(Interlocked::Exchange(value, 1), 9);
    EXPECT_EQ(Interlocked::Add(value, 2), 3);
}

TEST(ScriptManualResetEvent, StaysSetUntilReset) {
    auto* signal = new ManualResetEvent(false);
    EXPECT_FALSE(signal->WaitOne(1));
    std::thread setter([&] { signal->Set(); });
    EXPECT_TRUE(signal->WaitOne(5000));
    setter.join();
    EXPECT_TRUE(signal->WaitOne(0));
    signal->Reset();
    EXPECT_FALSE(signal->WaitOne(0));
}

} // namespace
