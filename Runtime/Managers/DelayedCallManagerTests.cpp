#include "Runtime/Managers/DelayedCallManager.h"

#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Managers/TimeManager.h"
#include "Tests/Support/ObjectModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

double gNow = 10.0;
double FakeClock() {
    return gNow;
}

std::vector<std::string> gLog;

void Record(Object*, void* userData) {
    gLog.push_back(static_cast<const char*>(userData));
}
void Other(Object*, void*) {
    gLog.push_back("other");
}
void Cleanup(void* userData) {
    gLog.push_back(std::string("cleanup ") + static_cast<const char*>(userData));
}

class DelayedCallTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestSupport::EnsureObjectModel();
        gLog.clear();
        gNow = 10.0;
        time = static_cast<TimeManager*>(ProduceObject(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        time->SetClockFunction(&FakeClock);
        time->ResetTime();
        calls = static_cast<DelayedCallManager*>(
            ProduceObject(DelayedCallManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerInTable(kTimeManager, time);
        SetManagerInTable(kDelayedCallManager, calls);
        target = calls; // any live object
        // Past the two start-up frames, so the frame time follows the clock.
        Frame();
        Frame();
    }
    void TearDown() override {
        DestroySingleObject(calls);
        DestroySingleObject(time);
    }

    // One frame as the player loop runs it, with the passes named in the log.
    void Frame(double seconds = 0.02) {
        gNow += seconds;
        time->Update();
        Pass(DelayedCallManager::kRunFrameStart, "start");
        while (time->StepFixed()) {
            Pass(DelayedCallManager::kRunFixedStep, "fixed");
        }
        Pass(DelayedCallManager::kRunUpdatePass, "update");
        Pass(DelayedCallManager::kRunUpdatePass, "late");
        Pass(DelayedCallManager::kRunEndOfFrame, "end");
    }
    void Pass(int32_t mask, const char* name) {
        size_t before = gLog.size();
        calls->Update(mask);
        if (gLog.size() != before) {
            gLog.insert(gLog.begin() + static_cast<long>(before), std::string("[") + name + "]");
        }
    }

public:
    TimeManager* time = nullptr;
    DelayedCallManager* calls = nullptr;
    Object* target = nullptr;
};

} // namespace

TEST_F(DelayedCallTest, NextFrameCallRunsInTheFirstUpdatePassOfTheNextFrame) {
    static DelayedCallTest* self;
    self = this;
    auto schedule = [](Object*, void*) {
        gLog.push_back("scheduling");
        self->calls->CallDelayed(&Record, self->target->GetInstanceID(), const_cast<char*>("yield"), nullptr, 0xA, 0,
                                 0);
    };
    calls->CallDelayed(schedule, target->GetInstanceID(), nullptr, nullptr, DelayedCallManager::kRunUpdatePass, 0, 0);
    Frame();
    EXPECT_EQ(gLog, (std::vector<std::string>{"[update]", "scheduling"}));
    gLog.clear();
    Frame();
    EXPECT_EQ(gLog, (std::vector<std::string>{"[update]", "yield"}));
}

TEST_F(DelayedCallTest, StartCallRunsOnceInTheFirstMatchingPass) {
    calls->CallDelayed(&Record, target->GetInstanceID(), const_cast<char*>("start"), &Cleanup, 0x7, -10, 0);
    Frame();
    Frame();
    EXPECT_EQ(gLog, (std::vector<std::string>{"[start]", "start", "cleanup start"}));
}

TEST_F(DelayedCallTest, CallsOfGoneObjectsOnlyCleanUp) {
    calls->CallDelayed(&Record, 0, const_cast<char*>("none"), &Cleanup, 0x2, 0, 0);
    Frame();
    EXPECT_EQ(gLog, (std::vector<std::string>{"[update]", "cleanup none"}));
}

TEST_F(DelayedCallTest, RepeatingCallsAndTheMask) {
    // Rate -1 runs once per frame in the first update pass; a small rate catches up within one pass.
    calls->CallDelayed(&Record, target->GetInstanceID(), const_cast<char*>("poll"), nullptr, 0xA, 0, -1);
    calls->CallDelayed(&Record, target->GetInstanceID(), const_cast<char*>("end"), nullptr, 0x20, -1, 0);
    Frame();
    EXPECT_EQ(gLog, (std::vector<std::string>{"[update]", "poll", "[end]", "end"}));
    gLog.clear();
    Frame();
    Frame();
    EXPECT_EQ(gLog, (std::vector<std::string>{"[update]", "poll", "[update]", "poll"}));
    calls->CancelCallDelayed(target->GetInstanceID(), &Record, nullptr, nullptr);
    EXPECT_EQ(calls->GetCallCount(), 0u);

    gLog.clear();
    // Each copy runs again in the same pass when it lands behind the record the pass visits next.
    calls->CallDelayed(&Record, target->GetInstanceID(), const_cast<char*>("tick"), nullptr, 0x2, 0, 0.005f);
    for (float delay : {0.001f, 0.006f, 0.011f}) {
        calls->CallDelayed(&Other, target->GetInstanceID(), nullptr, nullptr, 0x20, delay, 0);
    }
    calls->Update(DelayedCallManager::kRunFrameStart);
    gNow += 0.02;
    time->Update();
    calls->Update(DelayedCallManager::kRunUpdatePass);
    EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "tick"), 4);
    calls->CallDelayed(&Other, target->GetInstanceID(), nullptr, nullptr, 0x2, 100, 0);
    calls->CancelCallDelayedEither(target->GetInstanceID(), &Other, &Record);
    EXPECT_EQ(calls->GetCallCount(), 0u);
}

TEST_F(DelayedCallTest, EqualTimesRunInOrderAndCancellingTheNextRecordInsideACallbackIsSafe) {
    static DelayedCallTest* self;
    self = this;
    auto cancelNext = [](Object*, void*) {
        gLog.push_back("first");
        auto matchSecond = [](void* userData, void*) { return std::string(static_cast<char*>(userData)) == "second"; };
        self->calls->CancelCallDelayed(self->target->GetInstanceID(), &Record, matchSecond, nullptr);
    };
    calls->CallDelayed(cancelNext, target->GetInstanceID(), nullptr, nullptr, 0x2, 0, 0);
    calls->CallDelayed(&Record, target->GetInstanceID(), const_cast<char*>("second"), &Cleanup, 0x2, 0, 0);
    calls->CallDelayed(&Record, target->GetInstanceID(), const_cast<char*>("third"), nullptr, 0x2, 0, 0);
    EXPECT_TRUE(calls->HasDelayedCall(target->GetInstanceID(), &Record, nullptr, nullptr));
    Frame();
    EXPECT_EQ(gLog, (std::vector<std::string>{"[update]", "first", "cleanup second", "third"}));
}

TEST_F(DelayedCallTest, ClearRunsOnlyClearTimeCallbacksAndEveryCleanup) {
    calls->CallDelayed(&Record, target->GetInstanceID(), const_cast<char*>("destroy"), &Cleanup, 0x43, 100, 0);
    calls->CallDelayed(&Record, target->GetInstanceID(), const_cast<char*>("later"), &Cleanup, 0x2, 100, 0);
    calls->ClearAll();
    EXPECT_EQ(gLog, (std::vector<std::string>{"destroy", "cleanup destroy", "cleanup later"}));
    EXPECT_EQ(calls->GetCallCount(), 0u);
}
