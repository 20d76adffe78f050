#include "Platform/Reactive/Disposable.h"
#include "Platform/Reactive/ReactiveTestSupport.h"

#include "Platform/ScriptRuntime/System/Action.h"
#include "Platform/ScriptRuntime/System/Threading/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace Reactive;

TEST(Disposable, CreateRunsItsActionOnceAlsoForADelegate) {
    int32_t runs = 0;
    IDisposable* lambda = Disposable::Create([&runs] { ++runs; });
    IDisposable* bound = Disposable::Create(System::Action<>::New([&runs] { runs += 10; }));
    lambda->Dispose();
    lambda->Dispose();
    bound->Dispose();
    bound->Dispose();
    EXPECT_EQ(runs, 11);
    EXPECT_FALSE(ReactiveTestSupport::RaisedMessage([] {
                     Disposable::Create(static_cast<System::Action<>*>(nullptr));
                 }).empty());
}

TEST(CompositeDisposable, DisposesMembersOnceAndLateMembersAtOnce) {
    int32_t a = 0, b = 0, late = 0;
    IDisposable* first = Disposable::Create([&a] { ++a; });
    auto* group = new CompositeDisposable(first, Disposable::Create([&b] { ++b; }));
    EXPECT_EQ(group->get_Count(), 2);
    EXPECT_TRUE(group->Contains(first));
    EXPECT_TRUE(group->Remove(first));
    EXPECT_FALSE(group->Remove(first));
    EXPECT_EQ(a, 1);
    group->Dispose();
    group->Dispose();
    EXPECT_EQ(b, 1);
    group->Add(Disposable::Create([&late] { ++late; }));
    EXPECT_EQ(late, 1);
    EXPECT_EQ(group->get_Count(), 0);
}

TEST(SerialDisposable, ReplacingDisposesThePreviousAndAfterDisposalEveryNewOne) {
    std::string log;
    auto* serial = new SerialDisposable();
    serial->set_Disposable(Disposable::Create([&log] { log += "1 "; }));
    serial->set_Disposable(Disposable::Create([&log] { log += "2 "; }));
    EXPECT_EQ(log, "1 ");
    serial->Dispose();
    serial->set_Disposable(Disposable::Create([&log] { log += "3 "; }));
    EXPECT_EQ(log, "1 2 3 ");
    EXPECT_EQ(serial->get_Disposable(), nullptr);
}

TEST(SingleAssignmentDisposable, RefusesASecondAssignmentAndDisposesOneMadeAfterDisposal) {
    int32_t runs = 0;
    auto* single = new SingleAssignmentDisposable();
    single->set_Disposable(Disposable::Empty());
    EXPECT_EQ(ReactiveTestSupport::RaisedMessage([&] { single->set_Disposable(Disposable::Empty()); }),
              "Disposable is already assigned.");

    auto* early = new SingleAssignmentDisposable();
    early->Dispose();
    early->set_Disposable(Disposable::Create([&runs] { ++runs; }));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(early->get_IsDisposed());
}

TEST(CompositeDisposable, AddsFromManyThreadsLoseNoMember) {
    auto* group = new CompositeDisposable();
    std::atomic<int32_t> disposed{0};
    std::thread threads[4];
    for (auto& thread : threads) {
        thread = std::thread([&] {
            System::Threading::Thread* attached = ScriptThreadAttach(ScriptRuntime::GetRootDomain());
            for (int i = 0; i < 200; ++i) {
                group->Add(Disposable::Create([&disposed] { disposed.fetch_add(1); }));
            }
            ScriptThreadDetach(attached);
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(group->get_Count(), 800);
    group->Dispose();
    EXPECT_EQ(disposed.load(), 800);
}

} // namespace
