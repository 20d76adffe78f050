// The motion sensors, game controllers and location of the shell. The accelerometer handler runs on the
// motion queue's thread: it reads the content orientation the main thread published at the sensors'
// start and at each frame's motion update, never the game view itself, which the termination frees
// while samples may still arrive.
#include "Classes/iPhone_Sensors.h"

#include "Classes/DirevEntryPoints.h"
#include "Classes/DirevViewController.h"
#include "Classes/SensorStores.h"
#include "Classes/ShellStepHooks.h"
#include "Platform/CoreMotion/CoreMotion.h"
#include "Platform/GameController/GameController.h"
#include "Platform/Shell/ShellApplication.h"
#include "Runtime/Logging/Assert.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

std::unique_ptr<CMOperationQueue> g_MotionQueue;
std::unique_ptr<CMMotionManager> g_MotionManager;
const float g_UpdateInterval = 0.0f; // gyroscope and device motion; nothing changes it
const bool g_SensorCompensation = true;
std::atomic<int32_t> g_SampleOrientation{0};

void PublishOrientation() {
    g_SampleOrientation.store(DirevCurrentOrientation(), std::memory_order_relaxed);
}

void CompensateVector(int32_t orientation, float* xyz) {
    if (g_SensorCompensation) {
        CompensateSensorVector(orientation, xyz[0], xyz[1]);
    }
}

void OnAccelerometerSample(const CMAccelerometerData* data, const void*) {
    if (data == nullptr) {
        return;
    }
    float xyz[3] = {float(data->acceleration.x), float(data->acceleration.y), float(data->acceleration.z)};
    CompensateVector(g_SampleOrientation.load(std::memory_order_relaxed), xyz);
    DirevQueueAccelerationSample(xyz[0], xyz[1], xyz[2], data->timestamp);
}

// ---- Controllers

constexpr int32_t BTN_COUNT = 17;
struct AggregatedButton {
    int32_t keyCode = 0;
    bool pressed = false;
};
struct Controllers {
    bool initialized = false;
    bool classLoaded = false;
    bool paused[4] = {false, false, false, false};
    AggregatedButton buttons[BTN_COUNT];
};
Controllers g_Controllers;

int32_t JoystickButtonKey(int32_t joystick, int32_t button) {
    char name[64];
    std::snprintf(name, sizeof name, "joystick %d button %d", joystick, button);
    return DirevStringToKey(name);
}

void InitializeControllers() {
    g_Controllers.initialized = true;
    g_Controllers.classLoaded = GCController::IsFrameworkAvailable();
    for (int32_t k = 0; k < BTN_COUNT; ++k) {
        char name[64];
        std::snprintf(name, sizeof name, "joystick button %d", k);
        g_Controllers.buttons[k] = {DirevStringToKey(name), false};
    }
}

void OnControllerPaused(GCController* controller) {
    const std::vector<GCController*>& list = GCController::KnownControllers();
    auto found = std::find(list.begin(), list.end(), controller);
    const size_t index = size_t(found - list.begin());
    if (found != list.end() && index < 4) {
        g_Controllers.paused[index] = !g_Controllers.paused[index];
    }
}

void ReportButton(int32_t joystick, int32_t button, const GCControllerButtonInput& input) {
    ReportAggregatedJoystickButton(joystick, button, input.pressed);
    DirevSetJoystickPosition(joystick, button, input.value != 0.0f ? 1.0f : 0.0f);
}

void ReportDirectionButtons(int32_t joystick, const GCControllerDirectionPad& dpad) {
    ReportButton(joystick, 4, dpad.up);
    ReportButton(joystick, 5, dpad.right);
    ReportButton(joystick, 6, dpad.down);
    ReportButton(joystick, 7, dpad.left);
}

void PollController(GCController* controller, int32_t joystick) {
    if (std::unique_ptr<GCExtendedGamepad> pad = controller->ExtendedGamepad()) {
        DirevSetJoystickPosition(joystick, 0, pad->leftThumbstick.xAxis.value);
        DirevSetJoystickPosition(joystick, 1, -pad->leftThumbstick.yAxis.value);
        DirevSetJoystickPosition(joystick, 2, pad->rightThumbstick.xAxis.value);
        DirevSetJoystickPosition(joystick, 3, -pad->rightThumbstick.yAxis.value);
        ReportDirectionButtons(joystick, pad->dpad);
        ReportButton(joystick, 8, pad->leftShoulder);
        ReportButton(joystick, 9, pad->rightShoulder);
        ReportButton(joystick, 10, pad->leftTrigger);
        ReportButton(joystick, 11, pad->rightTrigger);
        ReportButton(joystick, 12, pad->buttonY);
        ReportButton(joystick, 13, pad->buttonB);
        ReportButton(joystick, 14, pad->buttonA);
        ReportButton(joystick, 15, pad->buttonX);
    } else if (std::unique_ptr<GCGamepad> standard = controller->Gamepad()) {
        DirevSetJoystickPosition(joystick, 0, standard->dpad.xAxis.value);
        DirevSetJoystickPosition(joystick, 1, -standard->dpad.yAxis.value);
        ReportDirectionButtons(joystick, standard->dpad);
        ReportButton(joystick, 8, standard->leftShoulder);
        ReportButton(joystick, 9, standard->rightShoulder);
        ReportButton(joystick, 12, standard->buttonY);
        ReportButton(joystick, 13, standard->buttonB);
        ReportButton(joystick, 14, standard->buttonA);
        ReportButton(joystick, 15, standard->buttonX);
    }
    // Our framework has no controller motion data (axes 15-27 stay as they are).
}

// ---- Location

int32_t g_LocationStatus = 0;
int32_t g_HeadingStatus = 0;

} // namespace

// ---- Orientation compensation

void CompensateSensorVector(int32_t orientation, float& x, float& y) {
    const float ox = x, oy = y;
    switch (orientation) {
        case 2:
            x = -ox;
            y = -oy;
            break;
        case 3:
            x = -oy;
            y = ox;
            break;
        case 4:
            x = oy;
            y = -ox;
            break;
        default:
            break;
    }
}

void CompensateAttitude(int32_t orientation, float* q) {
    float r[4]; // x, y, z, w
    switch (orientation) {
        case 2:
            r[0] = 0, r[1] = 0, r[2] = 1, r[3] = 0;
            break;
        case 3:
            r[0] = 0, r[1] = 0, r[2] = 0.70710677f, r[3] = -0.70710677f;
            break;
        case 4:
            r[0] = 0, r[1] = 0, r[2] = -0.70710677f, r[3] = -0.70710677f;
            break;
        default:
            return;
    }
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    q[0] = w * r[0] + x * r[3] + y * r[2] - z * r[1];
    q[1] = w * r[1] - x * r[2] + y * r[3] + z * r[0];
    q[2] = w * r[2] + x * r[1] - y * r[0] + z * r[3];
    q[3] = w * r[3] - x * r[0] - y * r[1] - z * r[2];
}

float CompensateHeading(int32_t orientation, float degrees) {
    float d = 0;
    switch (orientation) {
        case 2:
            d = -180;
            break;
        case 3:
            d = -270;
            break;
        case 4:
            d = -90;
            break;
        default:
            break;
    }
    return std::fmod(degrees + 360.0f + d, 360.0f);
}

// ---- Motion sensors

void DirevStartMotionSensors() {
    PublishOrientation();
    if (g_MotionQueue == nullptr) {
        g_MotionQueue = std::make_unique<CMOperationQueue>();
    }
    const bool isNew = g_MotionManager == nullptr;
    if (isNew) {
        g_MotionManager = std::make_unique<CMMotionManager>();
    }
    CMMotionManager& manager = *g_MotionManager;
    if (gyroscopeEnabled) {
        if (manager.IsGyroAvailable()) {
            manager.StartGyroUpdates();
            manager.gyroUpdateInterval = g_UpdateInterval;
        }
        if (manager.IsDeviceMotionAvailable()) {
            manager.StartDeviceMotionUpdates();
            manager.deviceMotionUpdateInterval = g_UpdateInterval;
        }
    }
    if (isNew && manager.IsAccelerometerAvailable()) {
        const int32_t frequency = DirevAccelerometerFrequency();
        if (frequency >= 1) {
            manager.StartAccelerometerUpdatesToQueue(g_MotionQueue.get(), &OnAccelerometerSample);
            manager.accelerometerUpdateInterval = 1.0f / float(frequency);
        }
    }
}

void DirevStopGyroscopeSensors() {
    if (g_MotionManager != nullptr) {
        g_MotionManager->StopGyroUpdates();
        g_MotionManager->StopDeviceMotionUpdates();
    }
}

void DirevShutdownMotionSensors() {
    if (g_MotionManager != nullptr) {
        g_MotionManager->StopGyroUpdates();
        g_MotionManager->StopDeviceMotionUpdates();
        g_MotionManager->StopAccelerometerUpdates();
        g_MotionManager.reset();
    }
    g_MotionQueue.reset();
}

CMMotionManager* DirevGetMotionManager() {
    return g_MotionManager.get();
}

void DirevUpdateMotionSensors() {
    const int32_t orientation = DirevCurrentOrientation();
    g_SampleOrientation.store(orientation, std::memory_order_relaxed);
    float rotation[3] = {0, 0, 0}, unbiased[3] = {0, 0, 0}, user[3] = {0, 0, 0}, gravity[3] = {0, 0, 0};
    float attitude[4] = {0, 0, 0, 1};
    if (g_MotionManager != nullptr) {
        if (std::optional<CMGyroData> gyro = g_MotionManager->GyroData()) {
            rotation[0] = float(gyro->rotationRate.x);
            rotation[1] = float(gyro->rotationRate.y);
            rotation[2] = float(gyro->rotationRate.z);
        }
        if (std::optional<CMDeviceMotion> motion = g_MotionManager->DeviceMotion()) {
            attitude[0] = float(motion->attitude.x);
            attitude[1] = float(motion->attitude.y);
            attitude[2] = float(motion->attitude.z);
            attitude[3] = float(motion->attitude.w);
            unbiased[0] = float(motion->rotationRate.x);
            unbiased[1] = float(motion->rotationRate.y);
            unbiased[2] = float(motion->rotationRate.z);
            user[0] = float(motion->userAcceleration.x);
            user[1] = float(motion->userAcceleration.y);
            user[2] = float(motion->userAcceleration.z);
            gravity[0] = float(motion->gravity.x);
            gravity[1] = float(motion->gravity.y);
            gravity[2] = float(motion->gravity.z);
        }
    }
    for (float* vector : {rotation, unbiased, user, gravity}) {
        CompensateVector(orientation, vector);
    }
    DirevSetRotationRate(rotation[0], rotation[1], rotation[2]);
    DirevSetUnbiasedRotationRate(unbiased[0], unbiased[1], unbiased[2]);
    DirevSetUserAcceleration(user[0], user[1], user[2]);
    DirevSetGravity(gravity[0], gravity[1], gravity[2]);
    if (g_SensorCompensation) {
        CompensateAttitude(orientation, attitude);
    }
    DirevSetAttitude(attitude[0], attitude[1], attitude[2], attitude[3]);
}

// ---- Game controllers

void ReportAggregatedJoystickButton(int32_t joystick, int32_t buttonNum, bool pressed) {
    VESPRIN_ASSERT(buttonNum < BTN_COUNT, "buttonNum < BTN_COUNT");
    const int32_t key = JoystickButtonKey(joystick, buttonNum);
    if (key != 0) {
        DirevSetKeyState(key, pressed);
    }
    if (buttonNum >= 0 && buttonNum < BTN_COUNT) {
        g_Controllers.buttons[buttonNum].pressed |= pressed;
    }
}

void DirevUpdateGameControllers() {
    if (!g_Controllers.initialized) {
        InitializeControllers();
    }
    for (AggregatedButton& button : g_Controllers.buttons) {
        button.pressed = false;
    }
    static const std::vector<GCController*> kNone;
    const std::vector<GCController*>& list = g_Controllers.classLoaded ? GCController::Controllers() : kNone;
    for (size_t i = 0; i < list.size(); ++i) {
        GCController* controller = list[i];
        const int32_t joystick = int32_t(i) + 1;
        if (!controller->controllerPausedHandler) {
            controller->controllerPausedHandler = &OnControllerPaused;
        }
        PollController(controller, joystick);
        if (i < 4) {
            ReportAggregatedJoystickButton(joystick, 0, g_Controllers.paused[i]);
            g_Controllers.paused[i] = false;
        } else {
            ReportAggregatedJoystickButton(joystick, 0, false);
        }
    }
    for (const AggregatedButton& button : g_Controllers.buttons) {
        DirevSetKeyState(button.keyCode, button.pressed);
    }
}

void DirevResetGameControllers() {
    g_Controllers = Controllers{};
}

// ---- Location

void LocationServiceDelegate::LocationManagerDidUpdateLocations(const std::vector<CLLocation>& locations) {
    g_LocationStatus = 2;
    if (locations.empty()) {
        return;
    }
    const CLLocation& last = locations.back();
    DirevSetLastLocation(last.timestamp, float(last.latitude), float(last.longitude), float(last.altitude),
                         float(last.horizontalAccuracy), float(last.verticalAccuracy));
}

void LocationServiceDelegate::LocationManagerDidUpdateHeading(const CLHeading& heading) {
    g_HeadingStatus = 2;
    const int32_t orientation = DirevCurrentOrientation();
    float x = float(heading.x), y = float(heading.y);
    float magnetic = float(heading.magneticHeading), trueHeading = float(heading.trueHeading);
    if (g_SensorCompensation) {
        CompensateSensorVector(orientation, x, y);
        magnetic = CompensateHeading(orientation, magnetic);
        trueHeading = CompensateHeading(orientation, trueHeading);
    }
    DirevSetLastHeading(magnetic, trueHeading, x, y, float(heading.z), heading.timestamp);
}

void LocationServiceDelegate::LocationManagerDidFailWithError(const void*) {
    g_LocationStatus = 3;
    g_HeadingStatus = 3;
}

int32_t GetLocationServiceStatus() {
    return g_LocationStatus;
}
int32_t GetHeadingServiceStatus() {
    return g_HeadingStatus;
}
void ResetLocationServiceStatus() {
    g_LocationStatus = g_HeadingStatus = 0;
}

// ---- Installation

void InstallSensorServices() {
    ShellStepHooks steps = GetShellStepHooks();
    steps.startMotionSensors = &DirevStartMotionSensors;
    steps.stopMotionSensors = &DirevShutdownMotionSensors;
    steps.updateMotionSensors = &DirevUpdateMotionSensors;
    SetShellStepHooks(steps);
    SetShellControllerEventHook(&GCControllerHandleEvent);
}
