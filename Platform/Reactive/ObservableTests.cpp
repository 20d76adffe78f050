#include "Platform/Reactive/ObservableCombine.h"
#include "Platform/Reactive/ObservableScheduling.h"
#include "Platform/Reactive/ReactiveTestSupport.h"
#include "Platform/Reactive/Subject.h"

#include "Platform/ScriptRuntime/System/Action.h"
#include "Platform/ScriptRuntime/System/Func.h"

#include <gtest/gtest.h>

namespace {

using namespace Reactive;
using ReactiveTestSupport::Error;
using ReactiveTestSupport::Log;

TEST(Observable, CreateKeepsTheContractAndDisposesItsResourceAfterTheEnd) {
    std::string log;
    int32_t released = 0;
    IObservable<int32_t>* source = Observable::Create<int32_t>([&released](IObserver<int32_t>* observer) {
        observer->OnNext(1);
        observer->OnCompleted();
        observer->OnNext(2);
        observer->OnError(Error("after the end"));
        return Disposable::Create([&released] { ++released; });
    });
    source->Subscribe(Log<int32_t>(log));
    EXPECT_EQ(log, "1 done");
    EXPECT_EQ(released, 1);
}

TEST(Observable, AnErrorRaisedInsideCreateOrDeferReachesTheObserver) {
    std::string created, deferred, nullStream;
    Observable::Create<int32_t>([](IObserver<int32_t>*) -> IDisposable* {
        ScriptRaise(Error("create"));
    })->Subscribe(Log<int32_t>(created));
    Observable::Defer<int32_t>([]() -> IObservable<int32_t>* {
        ScriptRaise(Error("defer"));
    })->Subscribe(Log<int32_t>(deferred));
    Observable::Defer<int32_t>([]() -> IObservable<int32_t>* { return nullptr; })->Subscribe(Log<int32_t>(nullStream));
    EXPECT_EQ(created, "error(create)");
    EXPECT_EQ(deferred, "error(defer)");
    EXPECT_EQ(nullStream.substr(0, 6), "error(");
}

TEST(Observable, AnErrorOfASubscribersOnNextGoesToTheChainsErrorPath) {
    // Inside Create the raise comes back to the producer, which hands it to the error path; a subscriber
    // without an error handler then raises it at the producer.
    std::string log;
    auto* source = Observable::Create<int32_t>([](IObserver<int32_t>* observer) {
        observer->OnNext(1);
        observer->OnNext(2);
        return Disposable::Empty();
    });
    Subscribe(
        source,
        [&](int32_t value) {
            log += std::to_string(value) + ' ';
            ScriptRaise(Error("subscriber failed"));
        },
        [&](System::Exception* error) { log += "error(" + ReactiveTestSupport::Text(error) + ")"; });
    EXPECT_EQ(log, "1 error(subscriber failed)");

    auto* subject = new Subject<int32_t>();
    Subscribe(Observable::Select(subject, [](int32_t v) { return v; }),
              [](int32_t) { ScriptRaise(Error("raised to the producer")); });
    EXPECT_EQ(ReactiveTestSupport::RaisedMessage([&] { subject->OnNext(1); }), "raised to the producer");
}

TEST(Observable, ReturnThrowEmptyAndNeverSignalEachSubscription) {
    System::Exception* error = Error("same");
    IObservable<int32_t>* failing = Observable::Throw<int32_t>(error);
    System::Exception* first = nullptr;
    System::Exception* second = nullptr;
    Subscribe(
        failing, [](int32_t) {}, [&](System::Exception* e) { first = e; });
    Subscribe(
        failing, [](int32_t) {}, [&](System::Exception* e) { second = e; });
    EXPECT_EQ(first, error);
    EXPECT_EQ(second, error);

    std::string value, empty, never;
    Observable::Return<int32_t>(4)->Subscribe(Log<int32_t>(value));
    Observable::Empty<int32_t>()->Subscribe(Log<int32_t>(empty));
    Observable::Never<int32_t>()->Subscribe(Log<int32_t>(never));
    EXPECT_EQ(value, "4 done");
    EXPECT_EQ(empty, "done");
    EXPECT_EQ(never, "");
}

TEST(Observable, StartRunsItsFunctionOnTheSchedulerOnlyAfterSubscription) {
    auto* clock = new VirtualTimeScheduler();
    int32_t calls = 0;
    IObservable<int32_t>* started = Observable::Start<int32_t>([&calls] { return ++calls * 10; }, clock);
    clock->Start();
    EXPECT_EQ(calls, 0);
    std::string log;
    started->Subscribe(Log<int32_t>(log));
    clock->Start();
    EXPECT_EQ(log, "10 done");
}

TEST(Observable, OperatorsTakeDelegatesAndRouteTheirErrorsDownstream) {
    auto* subject = new Subject<int32_t>();
    std::string log;
    auto* doubled = System::Func<int32_t, int32_t>::New([](int32_t v) {
        if (v == 3) {
            ScriptRaise(Error("selector"));
        }
        return v * 2;
    });
    auto* odd = System::Func<int32_t, bool>::New([](int32_t v) { return v % 2 == 1; });
    Observable::Select(Observable::Where(subject, odd), doubled)->Subscribe(Log<int32_t>(log));
    for (int32_t v = 1; v <= 5; ++v) {
        subject->OnNext(v);
    }
    EXPECT_EQ(log, "2 error(selector)");
    EXPECT_FALSE(subject->get_HasObservers());
}

TEST(Observable, FirstTakeAndSkipCountPerSubscription) {
    struct Case {
        const char* name;
        IObservable<int32_t>* (*apply)(IObservable<int32_t>*);
        const char* expected;
    };
    const Case cases[] = {
        {"first", [](IObservable<int32_t>* s) { return Observable::First(s); }, "1 done"},
        {"first match", [](IObservable<int32_t>* s) { return Observable::First(s, [](int32_t v) { return v > 2; }); },
         "3 done"},
        {"take 2", [](IObservable<int32_t>* s) { return Observable::Take(s, 2); }, "1 2 done"},
        {"take 0", [](IObservable<int32_t>* s) { return Observable::Take(s, 0); }, "done"},
        {"skip 2", [](IObservable<int32_t>* s) { return Observable::Skip(s, 2); }, "3 4 done"},
    };
    for (const Case& c : cases) {
        auto* subject = new Subject<int32_t>();
        IObservable<int32_t>* stream = c.apply(subject);
        std::string once, twice;
        stream->Subscribe(Log<int32_t>(once));
        stream->Subscribe(Log<int32_t>(twice));
        for (int32_t v = 1; v <= 4; ++v) {
            subject->OnNext(v);
        }
        subject->OnCompleted();
        EXPECT_EQ(once, c.expected) << c.name;
        EXPECT_EQ(twice, c.expected) << c.name;
    }

    std::string empty;
    Observable::First(Observable::Empty<int32_t>())->Subscribe(Log<int32_t>(empty));
    EXPECT_EQ(empty, "error(Sequence contains no elements.)");
}

TEST(Observable, DoAndFinallyRunInOrderAndFinallyAlsoOnDisposal) {
    std::string log;
    auto* subject = new Subject<int32_t>();
    auto* chain = Observable::Finally(Observable::Do(
                                          subject, [&](int32_t v) { log += "do" + std::to_string(v) + ' '; },
                                          [&](System::Exception*) { log += "do-error "; }, [&] { log += "do-done "; }),
                                      [&] { log += "finally "; });
    Subscribe(
        chain, [&](int32_t v) { log += std::to_string(v) + ' '; }, [](System::Exception*) {}, [&] { log += "done "; });
    subject->OnNext(1);
    subject->OnCompleted();
    EXPECT_EQ(log, "do1 1 do-done done finally ");

    log.clear();
    auto* live = new Subject<int32_t>();
    IDisposable* handle = Subscribe(Observable::Finally(live, [&] { log += "finally "; }),
                                    [&](int32_t v) { log += std::to_string(v) + ' '; });
    live->OnNext(1);
    handle->Dispose();
    live->OnNext(2);
    handle->Dispose();
    EXPECT_EQ(log, "1 finally ");
}

TEST(Observable, CatchSwitchesOnlyForItsErrorClass) {
    std::string caught, passed;
    auto* subject = new Subject<int32_t>();
    Observable::Catch<System::InvalidOperationException>(subject, [](System::InvalidOperationException*) {
        return Observable::Return<int32_t>(99);
    })->Subscribe(Log<int32_t>(caught));
    subject->OnNext(1);
    subject->OnError(Reactive::Internal::NewInvalidOperation("bad state"));
    EXPECT_EQ(caught, "1 99 done");

    Observable::Catch<System::InvalidOperationException>(
        Observable::Throw<int32_t>(Error("other")),
        [](System::InvalidOperationException*) { return Observable::Return<int32_t>(99); })
        ->Subscribe(Log<int32_t>(passed));
    EXPECT_EQ(passed, "error(other)");
}

TEST(Observable, SelectManyAndContinueWithSubscribeTheStreamsTheyAreGiven) {
    std::string many, continued, emptyContinued;
    auto* subject = new Subject<int32_t>();
    Observable::SelectMany(subject, [](int32_t v) {
        return Observable::Return<int32_t>(v * 10);
    })->Subscribe(Log<int32_t>(many));
    Observable::ContinueWith(subject, [](int32_t last) {
        return Observable::Return<int32_t>(last + 100);
    })->Subscribe(Log<int32_t>(continued));
    subject->OnNext(1);
    subject->OnNext(2);
    subject->OnCompleted();
    EXPECT_EQ(many, "10 20 done");
    EXPECT_EQ(continued, "102 done");
    Observable::ContinueWith(Observable::Empty<int32_t>(), [](int32_t) {
        return Observable::Return<int32_t>(1);
    })->Subscribe(Log<int32_t>(emptyContinued));
    EXPECT_EQ(emptyContinued, "done");
}

TEST(Observable, MergeHoldsBackStreamsBeyondItsLimitAndConcatRunsThemInTurn) {
    auto* a = new Subject<int32_t>();
    auto* b = new Subject<int32_t>();
    auto* c = new Subject<int32_t>();
    auto* sources = new Subject<IObservable<int32_t>*>();
    std::string limited, concatenated;
    Observable::Merge<int32_t>(sources, 2)->Subscribe(Log<int32_t>(limited));
    Observable::Concat<int32_t>(a, b)->Subscribe(Log<int32_t>(concatenated));
    sources->OnNext(a);
    sources->OnNext(b);
    sources->OnNext(c);
    sources->OnCompleted();
    c->OnNext(30); // not subscribed yet
    a->OnNext(1);
    b->OnNext(2);
    a->OnCompleted(); // frees a place for c
    c->OnNext(31);
    b->OnCompleted();
    EXPECT_EQ(limited, "1 2 31");
    c->OnCompleted();
    EXPECT_EQ(limited, "1 2 31 done");
    EXPECT_EQ(concatenated, "1 done");

    std::string failed;
    auto* d = new Subject<int32_t>();
    Observable::Merge<int32_t>(d, Observable::Never<int32_t>())->Subscribe(Log<int32_t>(failed));
    d->OnError(Error("first failure"));
    EXPECT_EQ(failed, "error(first failure)");
}

TEST(Observable, ObserveOnAndSubscribeOnMoveWorkToTheScheduler) {
    auto* clock = new VirtualTimeScheduler();
    auto* subject = new Subject<int32_t>();
    std::string observed;
    Observable::ObserveOn<int32_t>(subject, clock)->Subscribe(Log<int32_t>(observed));
    subject->OnNext(1);
    subject->OnNext(2);
    subject->OnCompleted();
    EXPECT_EQ(observed, "");
    clock->Start();
    EXPECT_EQ(observed, "1 2 done");

    int32_t subscriptions = 0;
    auto* counted = Observable::Create<int32_t>([&subscriptions](IObserver<int32_t>*) {
        ++subscriptions;
        return Disposable::Empty();
    });
    Observable::SubscribeOn(counted, clock)->Subscribe(Log<int32_t>(observed));
    IDisposable* cancelled = Observable::SubscribeOn(counted, clock)->Subscribe(Log<int32_t>(observed));
    EXPECT_EQ(subscriptions, 0);
    cancelled->Dispose();
    clock->Start();
    EXPECT_EQ(subscriptions, 1);
}

TEST(Observable, PublishSharesOneSubscriptionFromConnect) {
    int32_t subscriptions = 0;
    auto* subject = new Subject<int32_t>();
    auto* source = Observable::Defer<int32_t>([&subscriptions, subject]() -> IObservable<int32_t>* {
        ++subscriptions;
        return subject;
    });
    IConnectableObservable<int32_t>* shared = Observable::Publish(source);
    std::string first, second;
    shared->Subscribe(Log<int32_t>(first));
    shared->Subscribe(Log<int32_t>(second));
    subject->OnNext(0);
    IDisposable* connection = shared->Connect();
    EXPECT_EQ(shared->Connect(), connection);
    subject->OnNext(1);
    connection->Dispose();
    subject->OnNext(2);
    EXPECT_EQ(subscriptions, 1);
    EXPECT_EQ(first, "1");
    EXPECT_EQ(second, "1");
}

// An event as script code keeps one: a combined delegate of its handlers.
template <class H>
class TestEvent final : public System::Object {
    SCRIPT_OBJECT(TestEvent, System::Object)

public:
    void Add(H* handler) { m_Handlers = H::Combine(m_Handlers, handler); }
    void Remove(H* handler) { m_Handlers = H::Remove(m_Handlers, handler); }
    size_t Count() { return m_Handlers ? m_Handlers->GetInvocationList()->GetLength() : 0; }
    H* m_Handlers = nullptr; // may be null
};

TEST(Observable, FromEventAddsOneHandlerPerSubscriptionAndDisposalRemovesExactlyThatOne) {
    using Handler = System::Action<int32_t>;
    auto* event = new TestEvent<Handler>();
    auto* values = Observable::FromEvent<int32_t>([event](Handler* h) { event->Add(h); },
                                                  [event](Handler* h) { event->Remove(h); });
    std::string first, second;
    IDisposable* firstHandle = values->Subscribe(Log<int32_t>(first));
    values->Subscribe(Log<int32_t>(second));
    EXPECT_EQ(event->Count(), 2u);
    event->m_Handlers->Invoke(1);
    firstHandle->Dispose();
    firstHandle->Dispose();
    EXPECT_EQ(event->Count(), 1u);
    event->m_Handlers->Invoke(2);
    EXPECT_EQ(first, "1");
    EXPECT_EQ(second, "1 2");
}

TEST(Observable, FromEventConvertsToTheEventsOwnHandlerTypeAndUnitEventsSignal) {
    // A sender-and-value handler type, as events of script classes have.
    using Handler = System::Action<System::Object*, int32_t>;
    auto* event = new TestEvent<Handler>();
    auto* values = Observable::FromEvent<Handler, int32_t>(
        [](System::Action<int32_t>* pass) {
            return Handler::New([pass](System::Object*, int32_t value) { pass->Invoke(value); });
        },
        System::Action<Handler*>::Bind<&TestEvent<Handler>::Add>(event),
        System::Action<Handler*>::Bind<&TestEvent<Handler>::Remove>(event));
    std::string log;
    IDisposable* handle = values->Subscribe(Log<int32_t>(log));
    event->m_Handlers->Invoke(event, 7);
    handle->Dispose();
    EXPECT_EQ(event->Count(), 0u);
    EXPECT_EQ(log, "7");

    auto* signal = new TestEvent<System::Action<>>();
    int32_t signals = 0;
    IDisposable* signalHandle = Subscribe(Observable::FromEvent([signal](System::Action<>* h) { signal->Add(h); },
                                                                [signal](System::Action<>* h) { signal->Remove(h); }),
                                          [&signals](Unit) { ++signals; });
    signal->m_Handlers->Invoke();
    signal->m_Handlers->Invoke();
    signalHandle->Dispose();
    EXPECT_EQ(signals, 2);
    EXPECT_EQ(signal->Count(), 0u);
}

TEST(Observable, FromEventFailsTheSubscriptionWhenAddingTheHandlerRaises) {
    int32_t removed = 0;
    std::string log;
    auto* values = Observable::FromEvent<int32_t>([](System::Action<int32_t>*) { ScriptRaise(Error("no such event")); },
                                                  [&removed](System::Action<int32_t>*) { ++removed; });
    values->Subscribe(Log<int32_t>(log))->Dispose();
    EXPECT_EQ(log, "error(no such event)");
    EXPECT_EQ(removed, 0);
}

} // namespace
