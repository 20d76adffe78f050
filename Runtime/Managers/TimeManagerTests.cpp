#include "Runtime/Managers/TimeManager.h"

#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ObjectModel.h"

#include <gtest/gtest.h>

namespace {

double gNow = 100.0;
double FakeClock() {
    return gNow;
}

class TimeManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestSupport::EnsureObjectModel();
        gNow = 100.0;
        time = static_cast<TimeManager*>(ProduceObject(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        time->SetClockFunction(&FakeClock);
        time->ResetTime();
    }
    void TearDown() override { DestroySingleObject(time); }

    // Advances the clock, runs one frame and answers the number of fixed steps it ran.
    int Frame(double seconds) {
        gNow += seconds;
        time->Update();
        int steps = 0;
        while (time->StepFixed()) {
            ++steps;
            EXPECT_TRUE(time->IsUsingFixedTimeStep());
            EXPECT_EQ(time->GetDeltaTime(), time->GetFixedDeltaTime());
        }
        EXPECT_FALSE(time->IsUsingFixedTimeStep());
        return steps;
    }

    TimeManager* time = nullptr;
};

} // namespace

TEST_F(TimeManagerTest, FirstFramesAfterAResetRunOneStepAtZeroThenAFixedStartupStep) {
    EXPECT_EQ(Frame(0.5), 1);
    EXPECT_EQ(time->GetCurTime(), 0.0);
    EXPECT_FLOAT_EQ(time->GetDeltaTime(), 0.02f);
    EXPECT_EQ(time->GetFixedClock().currentTime, 0.0);
    Frame(0.5);
    EXPECT_NEAR(time->GetCurTime(), 0.02, 1e-6);
    EXPECT_EQ(time->GetFrameCount(), 2);
    EXPECT_NEAR(time->GetUnscaledTime(), 1.0, 1e-9);
}

TEST_F(TimeManagerTest, AStallAdvancesByTheMaximumStepWithAtMostSeventeenFixedSteps) {
    Frame(0.016);
    Frame(0.016);
    Frame(0.016);
    const double before = time->GetCurTime();
    int steps = Frame(2.0);
    EXPECT_NEAR(time->GetCurTime() - before, 1.0 / 3.0, 1e-6);
    EXPECT_LE(steps, 17);
    EXPECT_GE(steps, 16);
    // Real time dropped by the clamp is not made up later.
    Frame(0.016);
    EXPECT_NEAR(time->GetDeltaTime(), 0.016, 1e-6);
}

TEST_F(TimeManagerTest, ScaleAndTinyFramesShapeTheDelta) {
    Frame(0.016);
    Frame(0.016);
    // At scale 1 the frame time is the real time since the zero time, not a sum of rounded steps.
    Frame(0.01);
    EXPECT_NEAR(time->GetDeltaTime(), 0.01, 1e-6);
    time->SetTimeScale(2.0f);
    Frame(0.01);
    EXPECT_NEAR(time->GetDeltaTime(), 0.02, 1e-6);
    Frame(0.000001);
    EXPECT_NEAR(time->GetDeltaTime(), 2 * 0.00001, 1e-7);
    time->SetTimeScale(0.0f);
    EXPECT_EQ(Frame(0.5), 0);
    EXPECT_EQ(time->GetDeltaTime(), 0.0f);
}

TEST_F(TimeManagerTest, PauseAndLevelLoadRestartTheFramePattern) {
    Frame(0.016);
    Frame(0.016);
    Frame(0.016);
    time->NotifyPauseChanged();
    Frame(5.0);
    EXPECT_NEAR(time->GetDeltaTime(), 0.02, 1e-6);
    time->OnLevelLoaded();
    const double atLoad = time->GetCurTime();
    Frame(0.1);
    EXPECT_EQ(time->GetCurTime(), atLoad);
    EXPECT_NEAR(time->GetTimeSinceLevelLoad(), 0.0, 1e-9);
}

TEST_F(TimeManagerTest, SettersClampOrRefuse) {
    TestSupport::LogCapture log;
    for (float accepted : {0.0f, 100.0f}) {
        time->SetTimeScale(accepted);
        EXPECT_EQ(time->GetTimeScale(), accepted);
    }
    time->SetTimeScale(100.5f);
    time->SetTimeScale(-0.1f);
    EXPECT_EQ(time->GetTimeScale(), 100.0f);
    EXPECT_EQ(log.Count("Time.timeScale is out of range. Needs to be between 0 and 100."), 2u);

    time->SetFixedDeltaTime(0);
    EXPECT_FLOAT_EQ(time->GetFixedDeltaTime(), 0.0001f);
    time->SetFixedDeltaTime(20);
    EXPECT_FLOAT_EQ(time->GetFixedDeltaTime(), 10.0f);
    time->SetMaximumTimestep(1.0f / 3.0f);
    time->SetFixedDeltaTime(0.5f);
    EXPECT_FLOAT_EQ(time->GetMaximumTimestep(), 0.5f);
}
