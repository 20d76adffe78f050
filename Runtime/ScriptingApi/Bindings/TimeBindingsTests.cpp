#include "Runtime/ScriptingApi/Bindings/TimeBindings.h"

#include "Runtime/ScriptingApi/ScriptSide/InputApi.h"
#include "Tests/Support/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ScriptingApiTest;
namespace Api = RododOzavud;

namespace {

constexpr const char* kOutOfRange = "Time.timeScale is out of range. Needs to be between 0 and 100.";

double gNow = 0.0;
double FakeClock() {
    return gNow;
}

class TimeApiTest : public ScriptingApiFixture {
protected:
    void SetUp() override {
        ScriptingApiFixture::SetUp();
        gNow = 50.0;
        m_Time->SetClockFunction(&FakeClock);
        m_Time->ResetTime();
    }
};

TEST_F(TimeApiTest, TheScaleTakesZeroToOneHundredAndReportsEverythingElseOnce) {
    for (float accepted : {0.0f, 100.0f, 2.5f}) {
        TestSupport::LogCapture log;
        Api::Time::set_timeScale(accepted);
        EXPECT_EQ(Api::Time::get_timeScale(), accepted);
        EXPECT_TRUE(log.Messages().empty());
    }
    for (float refused : {100.001f, -0.5f, std::numeric_limits<float>::quiet_NaN()}) {
        TestSupport::LogCapture log;
        Api::Time::set_timeScale(refused);
        EXPECT_EQ(log.Count(kOutOfRange), 1u) << refused;
        EXPECT_EQ(log.Messages().size(), 1u);
        EXPECT_EQ(Api::Time::get_timeScale(), 2.5f) << refused;
    }
}

TEST_F(TimeApiTest, TheFixedStepIsClampedAndOnlyEverRaisesTheMaximumStep) {
    struct Case {
        float value, stored;
    } cases[] = {{0.0f, 0.0001f}, {-1.0f, 0.0001f}, {25.0f, 10.0f}, {0.05f, 0.05f}};
    for (const Case& c : cases) {
        Api::Time::set_fixedDeltaTime(c.value);
        EXPECT_FLOAT_EQ(Api::Time::get_fixedDeltaTime(), c.stored) << c.value;
        EXPECT_FLOAT_EQ(m_Time->GetFixedClock().inverseDeltaTime, 1.0f / c.stored);
    }
    // Not a number would stall the fixed-step loop: the step stays.
    Api::Time::set_fixedDeltaTime(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(Api::Time::get_fixedDeltaTime(), 0.05f);

    m_Time->SetMaximumTimestep(1.0f / 3.0f);
    Api::Time::set_fixedDeltaTime(0.5f);
    EXPECT_FLOAT_EQ(m_Time->GetMaximumTimestep(), 0.5f);
    Api::Time::set_fixedDeltaTime(0.01f);
    EXPECT_FLOAT_EQ(m_Time->GetMaximumTimestep(), 0.5f);
    EXPECT_FLOAT_EQ(m_Time->GetFixedClock().smoothDeltaTime, 0.01f);
}

TEST_F(TimeApiTest, InsideAFixedStepTheClocksAreTheFixedOnes) {
    Api::Time::set_fixedDeltaTime(0.02f);
    // The first frame after a reset leaves the clocks alone, the second takes a fixed start-up step.
    m_Time->Update();
    EXPECT_EQ(Api::Time::get_frameCount(), 1);
    gNow += 0.1;
    m_Time->Update();
    gNow += 0.1;
    m_Time->Update();
    EXPECT_NEAR(Api::Time::get_deltaTime(), 0.1f, 1e-5);
    int steps = 0;
    while (m_Time->StepFixed()) {
        ++steps;
        EXPECT_EQ(Api::Time::get_deltaTime(), Api::Time::get_fixedDeltaTime());
        EXPECT_EQ(Api::Time::get_time(), float(m_Time->GetFixedClock().currentTime));
    }
    EXPECT_GT(steps, 0);
    EXPECT_NEAR(Api::Time::get_deltaTime(), 0.1f, 1e-5);
    EXPECT_EQ(Api::Time::get_frameCount(), 3);
    EXPECT_NEAR(Api::Time::get_unscaledTime(), 0.2f, 1e-5);
    EXPECT_NEAR(Api::Time::get_unscaledDeltaTime(), 0.1f, 1e-5);

    // Real time is read at the call; the frame's unscaled time waits for the next update.
    gNow += 0.25;
    EXPECT_NEAR(Api::Time::get_realtimeSinceStartup(), 0.45f, 1e-5);
    EXPECT_NEAR(Api::Time::get_unscaledTime(), 0.2f, 1e-5);

    // A completed load counts the level's time from 0 while the game's time goes on.
    const float before = Api::Time::get_time();
    m_Time->OnLevelLoaded();
    m_Time->Update();
    EXPECT_EQ(Api::Time::get_timeSinceLevelLoad(), 0.0f);
    EXPECT_EQ(Api::Time::get_time(), before);
}

} // namespace
