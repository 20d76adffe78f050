#include "Platform/Reactive/ObservableTime.h"
#include "Platform/Reactive/ReactiveTestSupport.h"
#include "Platform/Reactive/Subject.h"

#include <gtest/gtest.h>

namespace {

using namespace Reactive;
using ReactiveTestSupport::Error;
using ReactiveTestSupport::Log;
using System::TimeSpan;

// Runs `at` on the clock at the given virtual time.
template <class F>
void At(VirtualTimeScheduler* clock, Ticks time, F at) {
    Scheduler::Schedule(clock, TimeSpan(time - clock->get_Now()), at);
}

TEST(ObservableTime, TimerAndIntervalDeliverAtExactVirtualTimes) {
    auto* clock = new VirtualTimeScheduler();
    std::string once, periodic, interval;
    Observable::Timer(TimeSpan(50), clock)->Subscribe(Log<int64_t>(once, clock));
    IDisposable* periodicHandle =
        Observable::Timer(TimeSpan(10), TimeSpan(30), clock)->Subscribe(Log<int64_t>(periodic, clock));
    IDisposable* intervalHandle = Observable::Interval(TimeSpan(20), clock)->Subscribe(Log<int64_t>(interval, clock));
    clock->AdvanceTo(70);
    periodicHandle->Dispose();
    intervalHandle->Dispose();
    clock->Start();
    EXPECT_EQ(once, "50:0 50:done");
    EXPECT_EQ(periodic, "10:0 40:1 70:2");
    EXPECT_EQ(interval, "20:0 40:1 60:2");
}

TEST(ObservableTime, ThrottlePassesAValueOnlyAfterItsQuietTime) {
    auto* clock = new VirtualTimeScheduler();
    auto* subject = new Subject<int32_t>();
    std::string log;
    Observable::Throttle<int32_t>(subject, TimeSpan(10), clock)->Subscribe(Log<int32_t>(log, clock));
    At(clock, 100, [=] { subject->OnNext(1); });
    At(clock, 105, [=] { subject->OnNext(2); }); // replaces 1 within its quiet time
    At(clock, 130, [=] { subject->OnNext(3); });
    At(clock, 135, [=] { subject->OnCompleted(); }); // 3 still waiting: passed on at completion
    clock->Start();
    EXPECT_EQ(log, "115:2 135:3 135:done");

    auto* failing = new Subject<int32_t>();
    std::string failed;
    Observable::Throttle<int32_t>(failing, TimeSpan(10), clock)->Subscribe(Log<int32_t>(failed, clock));
    failing->OnNext(1);
    failing->OnError(Error("dropped"));
    clock->Start();
    EXPECT_EQ(failed, "135:error(dropped)");
}

TEST(ObservableTime, DelayShiftsValuesAndCompletionButNotErrors) {
    auto* clock = new VirtualTimeScheduler();
    auto* subject = new Subject<int32_t>();
    std::string log;
    Observable::Delay<int32_t>(subject, TimeSpan(25), clock)->Subscribe(Log<int32_t>(log, clock));
    At(clock, 10, [=] { subject->OnNext(1); });
    At(clock, 20, [=] { subject->OnNext(2); });
    At(clock, 30, [=] { subject->OnCompleted(); });
    clock->Start();
    EXPECT_EQ(log, "35:1 45:2 55:done");

    auto* failing = new Subject<int32_t>();
    std::string failed;
    Observable::Delay<int32_t>(failing, TimeSpan(25), clock)->Subscribe(Log<int32_t>(failed, clock));
    At(clock, 60, [=] { failing->OnNext(1); });
    At(clock, 70, [=] { failing->OnError(Error("at once")); });
    clock->Start();
    EXPECT_EQ(failed, "70:error(at once)");
}

TEST(ObservableTime, TimeoutFailsWhenTheGapSinceTheLastValueIsTooLong) {
    auto* clock = new VirtualTimeScheduler();
    auto* subject = new Subject<int32_t>();
    std::string log;
    Observable::Timeout<int32_t>(subject, TimeSpan(20), clock)->Subscribe(Log<int32_t>(log, clock));
    System::Exception* timedOut = nullptr;
    Observable::Timeout<int32_t>(subject, TimeSpan(20), clock)
        ->Subscribe(Observer::Create<int32_t>([](int32_t) {}, [&timedOut](System::Exception* e) { timedOut = e; }));
    At(clock, 15, [=] { subject->OnNext(1); });
    At(clock, 30, [=] { subject->OnNext(2); });
    clock->Start();
    EXPECT_EQ(log, "15:1 30:2 50:error(The operation has timed out.)");
    ASSERT_NE(timedOut, nullptr);
    EXPECT_EQ(timedOut->GetClass()->GetFullName(), "System.TimeoutException");
    EXPECT_FALSE(subject->get_HasObservers());

    std::string inTime;
    auto* quick = new Subject<int32_t>();
    Observable::Timeout<int32_t>(quick, TimeSpan(20), clock)->Subscribe(Log<int32_t>(inTime, clock));
    At(clock, 60, [=] { quick->OnCompleted(); });
    clock->Start();
    EXPECT_EQ(inTime, "60:done");
}

TEST(ObservableTime, DisposingMidStreamStopsDelivery) {
    auto* clock = new VirtualTimeScheduler();
    std::string log;
    IDisposable* handle = Observable::Interval(TimeSpan(10), clock)->Subscribe(Log<int64_t>(log, clock));
    At(clock, 25, [=] { handle->Dispose(); });
    clock->AdvanceTo(100);
    EXPECT_EQ(log, "10:0 20:1");
    EXPECT_FALSE(clock->HasPending());
}

} // namespace
