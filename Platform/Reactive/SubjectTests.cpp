#include "Platform/Reactive/AsyncSubject.h"
#include "Platform/Reactive/BehaviorSubject.h"
#include "Platform/Reactive/Observer.h"
#include "Platform/Reactive/ReactiveTestSupport.h"
#include "Platform/Reactive/ReplaySubject.h"
#include "Platform/Reactive/Subject.h"

#include <gtest/gtest.h>

namespace {

using namespace Reactive;
using ReactiveTestSupport::Error;
using ReactiveTestSupport::Log;

TEST(Subject, DeliversToCurrentObserversAndNothingAfterCompletion) {
    auto* subject = new Subject<int32_t>();
    std::string first, second, late;
    subject->Subscribe(Log<int32_t>(first));
    subject->OnNext(1);
    IDisposable* secondHandle = subject->Subscribe(Log<int32_t>(second));
    subject->OnNext(2);
    secondHandle->Dispose();
    subject->OnNext(3);
    subject->OnCompleted();
    subject->OnNext(4);
    subject->OnError(Error("late"));
    subject->OnCompleted();
    subject->Subscribe(Log<int32_t>(late));
    EXPECT_EQ(first, "1 2 3 done");
    EXPECT_EQ(second, "2");
    EXPECT_EQ(late, "done");
    EXPECT_FALSE(subject->get_HasObservers());
}

TEST(Subject, ALateObserverOfAFailedSubjectGetsTheSameError) {
    auto* subject = new Subject<int32_t>();
    System::Exception* error = Error("broken");
    subject->OnError(error);
    std::string late;
    subject->Subscribe(Log<int32_t>(late));
    EXPECT_EQ(late, "error(broken)");
}

TEST(Subject, AnObserverThatUnsubscribesAnotherDuringDeliveryDoesNotDisturbTheRound) {
    // The round walks the observers of its moment; the removed one still gets this value, not the next.
    auto* subject = new Subject<int32_t>();
    std::string log;
    IDisposable* second = nullptr;
    Subscribe(subject, [&](int32_t value) {
        log += "a" + std::to_string(value) + ' ';
        second->Dispose();
    });
    second = Subscribe(subject, [&](int32_t value) { log += "b" + std::to_string(value) + ' '; });
    subject->OnNext(1);
    subject->OnNext(2);
    EXPECT_EQ(log, "a1 b1 a2 ");
}

TEST(BehaviorSubject, StartsObserversWithTheCurrentValueAndKeepsTheTerminalState) {
    auto* subject = new BehaviorSubject<int32_t>(7);
    std::string early, afterValue, late;
    subject->Subscribe(Log<int32_t>(early));
    subject->OnNext(8);
    subject->Subscribe(Log<int32_t>(afterValue));
    EXPECT_EQ(subject->get_Value(), 8);
    subject->OnCompleted();
    subject->OnNext(9);
    subject->Subscribe(Log<int32_t>(late));
    EXPECT_EQ(early, "7 8 done");
    EXPECT_EQ(afterValue, "8 done");
    EXPECT_EQ(late, "done");
    EXPECT_EQ(subject->get_Value(), 8);

    auto* failed = new BehaviorSubject<int32_t>(1);
    failed->OnError(Error("gone"));
    EXPECT_EQ(ReactiveTestSupport::RaisedMessage([&] { failed->get_Value(); }), "gone");
}

TEST(ReplaySubject, ReplaysTheBufferedValuesBeforeLiveOnesAndAfterTheEnd) {
    auto* all = new ReplaySubject<int32_t>();
    auto* lastTwo = new ReplaySubject<int32_t>(2);
    for (int32_t value = 1; value <= 3; ++value) {
        all->OnNext(value);
        lastTwo->OnNext(value);
    }
    std::string allLog, lastTwoLog;
    all->Subscribe(Log<int32_t>(allLog));
    lastTwo->Subscribe(Log<int32_t>(lastTwoLog));
    all->OnNext(4);
    all->OnError(Error("end"));
    lastTwo->OnCompleted();
    EXPECT_EQ(allLog, "1 2 3 4 error(end)");
    EXPECT_EQ(lastTwoLog, "2 3 done");

    std::string late;
    all->Subscribe(Log<int32_t>(late));
    EXPECT_EQ(late, "1 2 3 4 error(end)");
    EXPECT_EQ(ReactiveTestSupport::RaisedMessage([] { new ReplaySubject<int32_t>(-1); }),
              "The buffer size must not be negative.");
}

TEST(AsyncSubject, DeliversOnlyTheLastValueAtCompletionAlsoToLateObservers) {
    auto* subject = new AsyncSubject<int32_t>();
    std::string early, late;
    subject->Subscribe(Log<int32_t>(early));
    subject->OnNext(1);
    subject->OnNext(2);
    EXPECT_EQ(early, "");
    EXPECT_FALSE(ReactiveTestSupport::RaisedMessage([&] { subject->get_Value(); }).empty());
    subject->OnCompleted();
    subject->OnNext(3);
    subject->Subscribe(Log<int32_t>(late));
    EXPECT_EQ(early, "2 done");
    EXPECT_EQ(late, "2 done");
    EXPECT_EQ(subject->get_Value(), 2);

    auto* empty = new AsyncSubject<int32_t>();
    empty->OnCompleted();
    std::string emptyLog;
    empty->Subscribe(Log<int32_t>(emptyLog));
    EXPECT_EQ(emptyLog, "done");

    auto* failed = new AsyncSubject<int32_t>();
    failed->OnNext(5);
    failed->OnError(Error("no"));
    std::string failedLog;
    failed->Subscribe(Log<int32_t>(failedLog));
    EXPECT_EQ(failedLog, "error(no)");
}

} // namespace
