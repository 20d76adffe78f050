// The accelerometer queue and motion stores, the motion sensors on the test form of our motion
// framework (samples on its queue thread), the orientation rules, the location delegate and the game
// controllers on SDL's virtual joysticks.
#include "Classes/DirevAppController.h"
#include "Classes/DirevEntryPoints.h"
#include "Classes/DirevView.h"
#include "Classes/DirevViewController.h"
#include "Classes/SensorStores.h"
#include "Classes/TouchStore.h"
#include "Classes/iPhone_Sensors.h"
#include "Platform/CoreMotion/CoreMotion.h"
#include "Platform/GameController/GameController.h"
#include "Runtime/Managers/InputManager.h"
#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Managers/PlayerSettings.h"
#include "Tests/Support/AssertCapture.h"
#include "Tests/Support/ManagerFixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using TestSupport::MakeManagerInSlot;
using TestSupport::ObjectHandle;

std::vector<DirevAccelerationSample> QueuedSamples() {
    std::vector<DirevAccelerationSample> samples(kAccelerationQueueCapacity + 1);
    samples.resize(size_t(DirevCopyAccelerationSamples(samples.data(), int32_t(samples.size()))));
    return samples;
}

// An input manager and player settings in their slots, and an application controller with a game view
// in a chosen content orientation; the sensor stores as at start.
class SensorTest : public testing::Test {
protected:
    void SetUp() override {
        input = MakeManagerInSlot<InputManager>(kInputManager);
        settings = MakeManagerInSlot<PlayerSettings>(kPlayerSettings);
        controller = CreateAppDelegate("DirevAppController");
        SetAppController(controller.get());
        controller->SetDirevView(std::make_unique<DirevView>(ShellRect{0, 0, 320, 480}, 1.0f));
        SetOrientation(1);
        CoreMotionTesting::Reset();
        DirevStartTouchInput();
        DirevResetSensorStores();
        ResetLocationServiceStatus();
        DirevResetGameControllers();
        gyroscopeEnabled = true;
    }
    void TearDown() override {
        DirevShutdownMotionSensors();
        CoreMotionTesting::Reset();
        DirevResetGameControllers();
        DirevResetTouches();
        SetAppController(nullptr);
        controller.reset();
        gyroscopeEnabled = false;
    }
    void SetOrientation(int32_t orientation) {
        controller->GetDirevView()->WillRotateToOrientation(orientation, 0);
        ASSERT_EQ(DirevCurrentOrientation(), orientation);
    }
    // The sensors of a device with all three, started as the graphics start does.
    void StartDeviceSensors() {
        CoreMotionTesting::SetSensorsAvailable(true, true, true);
        DirevStartMotionSensors();
        ASSERT_NE(DirevGetMotionManager(), nullptr);
    }
    // Delivers on the queue thread and waits until the handler ran.
    void DeliverAndWait(double x, double y, double z, double timestamp) {
        ASSERT_EQ(CoreMotionTesting::DeliverAccelerometerSample(x, y, z, timestamp), 1);
        DirevShutdownMotionSensors(); // runs what the queue holds
    }

    ObjectHandle<InputManager> input;
    ObjectHandle<PlayerSettings> settings;
    std::unique_ptr<DirevAppController> controller;
};

TEST_F(SensorTest, TheQueueHoldsOneInputFrameOfAtMost120Samples) {
    DirevQueueAccelerationSample(1, 2, 3, 10.0);
    DirevQueueAccelerationSample(4, 5, 6, 10.25);
    std::vector<DirevAccelerationSample> samples = QueuedSamples();
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_EQ(samples[0].deltaTime, 0.0f);
    EXPECT_EQ(samples[1].deltaTime, 0.25f);
    EXPECT_EQ(samples[1].x, 4.0f);

    for (int i = 2; i < 121; ++i) {
        DirevQueueAccelerationSample(float(i), 0, 0, 10.25 + i);
    }
    EXPECT_EQ(QueuedSamples().size(), 120u);
    float last[3];
    double time = 0;
    DirevGetLastAcceleration(last, &time);
    EXPECT_EQ(last[0], 120.0f) << "the dropped 121st sample is still the last one";
    EXPECT_EQ(time, 130.25);

    DirevAdvanceTouchFrame();
    DirevQueueAccelerationSample(7, 8, 9, 131.25);
    samples = QueuedSamples();
    ASSERT_EQ(samples.size(), 1u) << "a later input frame empties the queue first";
    EXPECT_EQ(samples[0].x, 7.0f);
    EXPECT_EQ(samples[0].deltaTime, 1.0f);

    DirevResetAccelerationQueue();
    EXPECT_TRUE(QueuedSamples().empty());
    DirevGetLastAcceleration(last, &time);
    EXPECT_EQ(last[2], 0.0f);
    EXPECT_EQ(time, 131.25) << "a reset keeps the last timestamp";
}

TEST_F(SensorTest, SamplesFromTheQueueThreadWhileFramesStepStayConsistent) {
    StartDeviceSensors();
    constexpr int kSamples = 2000;
    std::thread feeder([] {
        for (int i = 1; i <= kSamples; ++i) {
            CoreMotionTesting::DeliverAccelerometerSample(0, 0, double(i), 1.0 + i * 0.01);
        }
    });
    for (int frame = 0; frame < 200; ++frame) {
        const std::vector<DirevAccelerationSample> samples = QueuedSamples();
        for (size_t i = 1; i < samples.size(); ++i) {
            ASSERT_EQ(samples[i].z, samples[i - 1].z + 1) << "one frame's samples, in order, none lost";
            ASSERT_NEAR(samples[i].deltaTime, 0.01f, 1e-4f);
        }
        DirevAdvanceTouchFrame();
    }
    feeder.join();
    DirevShutdownMotionSensors();
    float last[3];
    double time = 0;
    DirevGetLastAcceleration(last, &time);
    EXPECT_EQ(last[2], float(kSamples));
}

TEST_F(SensorTest, AccelerationIsTurnedIntoTheContentOrientation) {
    struct Case {
        int32_t orientation;
        float x, y;
    } cases[] = {{1, 1, 0}, {2, -1, 0}, {3, 0, 1}, {4, 0, -1}};
    for (const Case& c : cases) {
        SetOrientation(c.orientation);
        StartDeviceSensors();
        DirevUpdateMotionSensors(); // the frame publishes the orientation
        DirevAdvanceTouchFrame();
        DeliverAndWait(1, 0, 0.5, 5.0);
        const std::vector<DirevAccelerationSample> samples = QueuedSamples();
        ASSERT_EQ(samples.size(), 1u) << c.orientation;
        EXPECT_EQ(samples[0].x, c.x) << c.orientation;
        EXPECT_EQ(samples[0].y, c.y) << c.orientation;
        EXPECT_EQ(samples[0].z, 0.5f) << c.orientation;
    }
}

TEST_F(SensorTest, MotionValuesAreCompensatedEachFrame) {
    StartDeviceSensors();
    CoreMotionTesting::SetGyroData({{1, 2, 3}, 0});
    CMDeviceMotion motion;
    motion.attitude = {1, 0, 0, 0};
    motion.rotationRate = {4, 5, 6};
    motion.gravity = {1, 0, -1};
    motion.userAcceleration = {0, 1, 0};
    CoreMotionTesting::SetDeviceMotion(motion);
    SetOrientation(3);
    DirevUpdateMotionSensors();

    float v[3], q[4];
    DirevGetRotationRate(v);
    EXPECT_EQ(v[0], -2.0f);
    EXPECT_EQ(v[1], 1.0f);
    EXPECT_EQ(v[2], 3.0f);
    DirevGetUnbiasedRotationRate(v);
    EXPECT_EQ(v[0], -5.0f);
    DirevGetGravity(v);
    EXPECT_EQ(v[0], 0.0f);
    EXPECT_EQ(v[1], 1.0f);
    EXPECT_EQ(v[2], -1.0f);
    DirevGetUserAcceleration(v);
    EXPECT_EQ(v[0], -1.0f);
    // (1, 0, 0, 0) times (0, 0, 0.70710677, -0.70710677) on the right.
    DirevGetAttitude(q);
    EXPECT_FLOAT_EQ(q[0], -0.70710677f);
    EXPECT_FLOAT_EQ(q[1], -0.70710677f);
    EXPECT_FLOAT_EQ(q[2], 0.0f);
    EXPECT_FLOAT_EQ(q[3], 0.0f);

    // In portrait the identity attitude stays; another attitude times the half turn of orientation 2.
    float identity[4] = {0, 0, 0, 1};
    CompensateAttitude(1, identity);
    EXPECT_EQ(identity[3], 1.0f);
    float turned[4] = {0, 0, 0, 1};
    CompensateAttitude(2, turned);
    EXPECT_EQ(turned[2], 1.0f);
    EXPECT_EQ(turned[3], 0.0f);
}

TEST_F(SensorTest, WithoutSensorsEveryValueIsZeroAndTheAttitudeTheIdentity) {
    DirevSetGravity(1, 1, 1);
    DirevSetAttitude(1, 0, 0, 0);
    DirevStartMotionSensors(); // the desktop: nothing available
    ASSERT_NE(DirevGetMotionManager(), nullptr);
    EXPECT_FALSE(DirevGetMotionManager()->IsAccelerometerActive());
    DirevUpdateMotionSensors();
    float v[3], q[4];
    DirevGetGravity(v);
    EXPECT_EQ(v[0], 0.0f);
    DirevGetAttitude(q);
    EXPECT_EQ(q[0], 0.0f);
    EXPECT_EQ(q[3], 1.0f);
    EXPECT_EQ(CoreMotionTesting::DeliverAccelerometerSample(1, 1, 1, 1), 0);
}

TEST_F(SensorTest, TheAccelerometerFollowsItsFrequencyAndOutlivesTheGyroscope) {
    settings->accelerometerFrequency = 0;
    StartDeviceSensors();
    EXPECT_FALSE(DirevGetMotionManager()->IsAccelerometerActive()) << "0 per second leaves it off";
    DirevShutdownMotionSensors();

    settings->accelerometerFrequency = 60;
    StartDeviceSensors();
    CMMotionManager& manager = *DirevGetMotionManager();
    EXPECT_TRUE(manager.IsAccelerometerActive());
    EXPECT_EQ(manager.accelerometerUpdateInterval, double(1.0f / 60.0f));
    EXPECT_TRUE(manager.IsGyroActive());
    EXPECT_TRUE(manager.IsDeviceMotionActive());

    DirevEnableGyroscope(false);
    EXPECT_FALSE(manager.IsGyroActive());
    EXPECT_FALSE(manager.IsDeviceMotionActive());
    EXPECT_TRUE(manager.IsAccelerometerActive());
    EXPECT_EQ(CoreMotionTesting::DeliverAccelerometerSample(0, 0, 1, 2.0), 1) << "samples keep coming";

    settings->accelerometerFrequency = 10;
    DirevEnableGyroscope(true);
    EXPECT_EQ(DirevGetMotionManager(), &manager);
    EXPECT_TRUE(manager.IsGyroActive());
    EXPECT_EQ(manager.accelerometerUpdateInterval, double(1.0f / 60.0f)) << "the accelerometer is not restarted";
    EXPECT_EQ(DirevMainGyroIndex(), 0);
}

TEST_F(SensorTest, TheLocationDelegateStoresTheLastLocationAndTheTurnedHeading) {
    LocationServiceDelegate delegate;
    delegate.LocationManagerDidUpdateLocations({{100, 1, 2, 3, 4, 5}, {200, 10, 20, 30, 40, 50}});
    EXPECT_EQ(GetLocationServiceStatus(), 2);
    const DirevLocation location = DirevGetLastLocation();
    EXPECT_EQ(location.timestamp, 200.0);
    EXPECT_EQ(location.latitude, 10.0f);
    EXPECT_EQ(location.verticalAccuracy, 50.0f);

    SetOrientation(3);
    delegate.LocationManagerDidUpdateHeading({10, 350, 1, 2, 3, 300});
    EXPECT_EQ(GetHeadingServiceStatus(), 2);
    const DirevHeading heading = DirevGetLastHeading();
    EXPECT_EQ(heading.magneticHeading, 100.0f);
    EXPECT_EQ(heading.trueHeading, 80.0f);
    EXPECT_EQ(heading.raw[0], -2.0f);
    EXPECT_EQ(heading.raw[1], 1.0f);
    EXPECT_EQ(heading.raw[2], 3.0f);
    EXPECT_FALSE(delegate.LocationManagerShouldDisplayHeadingCalibration());

    delegate.LocationManagerDidFailWithError(nullptr);
    EXPECT_EQ(GetLocationServiceStatus(), 3);
    EXPECT_EQ(GetHeadingServiceStatus(), 3);
    EXPECT_EQ(CompensateHeading(2, 10), 190.0f);
    EXPECT_EQ(CompensateHeading(4, 10), 280.0f);
}

// ---- Game controllers on SDL's virtual joysticks

class ControllerTest : public SensorTest {
protected:
    void SetUp() override {
        SensorTest::SetUp();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    }
    void TearDown() override {
        GCController::CloseAll();
        for (int index : attached) {
            SDL_JoystickDetachVirtual(index);
        }
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        SensorTest::TearDown();
    }
    // A virtual game controller with SDL's buttons and axes in their enumeration order.
    SDL_Joystick* Attach() {
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                    SDL_CONTROLLER_BUTTON_MAX, 0);
        EXPECT_GE(index, 0) << SDL_GetError();
        EXPECT_TRUE(SDL_IsGameController(index));
        attached.insert(attached.begin(), index);
        SDL_Joystick* joystick = SDL_JoystickOpen(index);
        opened.push_back(joystick);
        // SDL's triggers run over the joystick's whole range: at rest they are at its bottom.
        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
        SDL_JoystickUpdate();
        return joystick;
    }
    void Press(SDL_Joystick* joystick, SDL_GameControllerButton button, bool down) {
        SDL_JoystickSetVirtualButton(joystick, button, down ? 1 : 0);
        SDL_JoystickUpdate();
    }
    // Hands SDL's waiting events to the framework, as the window's event loop does.
    void DispatchEvents() {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            GCControllerHandleEvent(&event);
        }
    }
    bool Held(const char* key) { return input->IsKeyHeld(DirevStringToKey(key)); }

    std::vector<int> attached;
    std::vector<SDL_Joystick*> opened;
};

TEST_F(ControllerTest, TheAggregatedButtonIsHeldWhileAnyControllerHoldsIt) {
    SDL_Joystick* first = Attach();
    SDL_Joystick* second = Attach();
    Press(first, SDL_CONTROLLER_BUTTON_A, true);
    Press(second, SDL_CONTROLLER_BUTTON_A, true);
    DirevUpdateGameControllers();
    ASSERT_EQ(GCController::KnownControllers().size(), 2u);
    EXPECT_TRUE(Held("joystick 1 button 14"));
    EXPECT_TRUE(Held("joystick 2 button 14"));
    EXPECT_TRUE(Held("joystick button 14"));
    EXPECT_EQ(input->GetJoystickAxisValue(1, 14), 1.0f);

    Press(first, SDL_CONTROLLER_BUTTON_A, false);
    DirevUpdateGameControllers();
    EXPECT_FALSE(Held("joystick 1 button 14"));
    EXPECT_TRUE(Held("joystick 2 button 14"));
    EXPECT_TRUE(Held("joystick button 14"));
    EXPECT_EQ(input->GetJoystickAxisValue(1, 14), 0.0f);

    Press(second, SDL_CONTROLLER_BUTTON_A, false);
    DirevUpdateGameControllers();
    EXPECT_FALSE(Held("joystick button 14"));
    for (SDL_Joystick* joystick : opened) {
        SDL_JoystickClose(joystick);
    }
}

TEST_F(ControllerTest, APauseShowsAsButtonZeroForOnePollAndTwoPressesCancel) {
    SDL_Joystick* pad = Attach();
    DirevUpdateGameControllers(); // installs the pause handler
    Press(pad, SDL_CONTROLLER_BUTTON_START, true);
    Press(pad, SDL_CONTROLLER_BUTTON_START, false);
    DispatchEvents();
    DirevUpdateGameControllers();
    EXPECT_TRUE(Held("joystick 1 button 0"));
    EXPECT_TRUE(Held("joystick button 0"));
    DirevUpdateGameControllers();
    EXPECT_FALSE(Held("joystick 1 button 0")) << "exactly one poll";

    for (int press = 0; press < 2; ++press) {
        Press(pad, SDL_CONTROLLER_BUTTON_START, true);
        Press(pad, SDL_CONTROLLER_BUTTON_START, false);
    }
    DispatchEvents();
    DirevUpdateGameControllers();
    EXPECT_FALSE(Held("joystick 1 button 0"));
    SDL_JoystickClose(pad);
}

TEST_F(ControllerTest, SticksAndTriggersBecomeAxes) {
    SDL_Joystick* pad = Attach();
    DirevUpdateGameControllers();
    EXPECT_FALSE(Held("joystick 1 button 10"));
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, -32767);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 16384);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0); // half way
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
    SDL_JoystickUpdate();
    DirevUpdateGameControllers();
    ASSERT_EQ(GCController::KnownControllers().size(), 1u);
    const float stickY = GCController::KnownControllers()[0]->ExtendedGamepad()->leftThumbstick.yAxis.value;
    EXPECT_LT(stickY, 0.0f) << "the framework's y grows upwards";
    EXPECT_EQ(input->GetJoystickAxisValue(1, 1), -stickY);
    EXPECT_EQ(input->GetJoystickAxisValue(1, 0), -1.0f);
    EXPECT_EQ(input->GetJoystickAxisValue(1, 10), 1.0f) << "a half-pulled trigger";
    EXPECT_TRUE(Held("joystick 1 button 10"));
    EXPECT_EQ(input->GetJoystickAxisValue(1, 7), 1.0f);
    EXPECT_TRUE(Held("joystick 1 button 7"));
    EXPECT_EQ(input->GetJoystickAxisValue(1, 11), 0.0f);
    SDL_JoystickClose(pad);
}

TEST_F(SensorTest, WithoutTheFrameworkTheAggregatedKeysAreReleasedEachPoll) {
    DirevSetKeyState(DirevStringToKey("joystick button 3"), true);
    DirevUpdateGameControllers();
    EXPECT_FALSE(input->IsKeyHeld(DirevStringToKey("joystick button 3")));
    EXPECT_TRUE(GCController::KnownControllers().empty());
}

TEST_F(SensorTest, AButtonPastTheTableIsAnAssertAndLeavesTheTableAlone) {
    if (!kAssertsEnabled) {
        GTEST_SKIP() << "asserts are compiled out";
    }
    TestSupport::AssertCapture asserts;
    ReportAggregatedJoystickButton(1, 17, true);
    ASSERT_EQ(asserts.Count(), 1u);
    EXPECT_EQ(asserts.Failures()[0].condition, "buttonNum < BTN_COUNT");
    EXPECT_NE(asserts.Failures()[0].file.find("Classes/iPhone_Sensors"), std::string::npos);
    ReportAggregatedJoystickButton(2, 16, true);
    EXPECT_EQ(asserts.Count(), 1u);
    EXPECT_TRUE(input->IsKeyHeld(DirevStringToKey("joystick 2 button 16")));
}

TEST_F(SensorTest, JoystickAndKeyEntriesIgnoreWhatIsOutsideTheirTables) {
    DirevSetJoystickPosition(3, 27, 0.5f);
    EXPECT_EQ(input->GetJoystickAxisValue(3, 27), 0.5f);
    DirevSetJoystickPosition(12, 0, 1.0f);
    DirevSetJoystickPosition(1, 28, 1.0f);
    DirevSetJoystickPosition(-1, 0, 1.0f);
    DirevSetKeyState(570, true);
    DirevSetKeyState(-1, true);
    EXPECT_FALSE(input->GetAnyKey());
    EXPECT_EQ(DirevStringToKey(""), 0);
    EXPECT_EQ(DirevStringToKey(nullptr), 0);
    EXPECT_EQ(DirevStringToKey("no such key"), 0);
    EXPECT_EQ(DirevStringToKey("joystick 1 button 0"), kFirstJoystickKeyCode);
    EXPECT_EQ(DirevStringToKey("joystick button 16"), kJoystickButtonKeyCode + 16);
    EXPECT_EQ(DirevAccelerometerFrequency(), 60);
}

} // namespace
