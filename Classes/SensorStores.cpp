#include "Classes/SensorStores.h"

#include "Classes/TouchStore.h"
#include "Classes/iPhone_Sensors.h"
#include "Runtime/Managers/InputManager.h"
#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Managers/PlayerSettings.h"
#include "Runtime/Threads/Mutex.h"

#include <algorithm>
#include <vector>

namespace {

struct AccelerationQueue {
    Mutex mutex;
    std::vector<DirevAccelerationSample> samples;
    float lastSample[3] = {0, 0, 0};
    double lastSampleTime = -1.0;
    uint32_t queueFrame = 0;
};
AccelerationQueue& Queue() {
    static AccelerationQueue queue;
    return queue;
}

void ResetLocked(AccelerationQueue& queue) {
    queue.samples.clear(); // keeps its storage
    queue.lastSample[0] = queue.lastSample[1] = queue.lastSample[2] = 0;
}

struct MotionValues {
    float rotationRate[3] = {0, 0, 0};
    float unbiasedRotationRate[3] = {0, 0, 0};
    float userAcceleration[3] = {0, 0, 0};
    float gravity[3] = {0, 0, 0};
    float attitude[4] = {0, 0, 0, 1};
};
MotionValues g_Motion;
DirevLocation g_Location;
DirevHeading g_Heading;

void Store(float* to, float x, float y, float z) {
    to[0] = x;
    to[1] = y;
    to[2] = z;
}
void Load(const float* from, float* xyz) {
    std::copy(from, from + 3, xyz);
}

InputManager* Input() {
    return static_cast<InputManager*>(GetManagerFromTable(kInputManager));
}

} // namespace

void DirevQueueAccelerationSample(float x, float y, float z, double timestamp) {
    AccelerationQueue& queue = Queue();
    Mutex::AutoLock lock(queue.mutex);
    const uint32_t frame = DirevGetInputFrame();
    if (queue.queueFrame != frame) {
        ResetLocked(queue);
    }
    const float dt = queue.lastSampleTime > 0 ? float(timestamp - queue.lastSampleTime) : 0.0f;
    if (queue.samples.size() < size_t(kAccelerationQueueCapacity)) {
        if (queue.samples.capacity() == 0) {
            queue.samples.reserve(kAccelerationQueueCapacity);
        }
        queue.samples.push_back({x, y, z, dt});
    }
    Store(queue.lastSample, x, y, z);
    queue.lastSampleTime = timestamp;
    queue.queueFrame = frame;
}

void DirevResetAccelerationQueue() {
    AccelerationQueue& queue = Queue();
    Mutex::AutoLock lock(queue.mutex);
    ResetLocked(queue);
}

int32_t DirevCopyAccelerationSamples(DirevAccelerationSample* out, int32_t capacity) {
    AccelerationQueue& queue = Queue();
    Mutex::AutoLock lock(queue.mutex);
    const int32_t count = std::min<int32_t>(capacity, int32_t(queue.samples.size()));
    std::copy(queue.samples.begin(), queue.samples.begin() + std::max(count, 0), out);
    return std::max(count, 0);
}

void DirevGetLastAcceleration(float* xyz, double* timestamp) {
    AccelerationQueue& queue = Queue();
    Mutex::AutoLock lock(queue.mutex);
    Load(queue.lastSample, xyz);
    *timestamp = queue.lastSampleTime;
}

void DirevSetRotationRate(float x, float y, float z) {
    Store(g_Motion.rotationRate, x, y, z);
}
void DirevSetUnbiasedRotationRate(float x, float y, float z) {
    Store(g_Motion.unbiasedRotationRate, x, y, z);
}
void DirevSetUserAcceleration(float x, float y, float z) {
    Store(g_Motion.userAcceleration, x, y, z);
}
void DirevSetGravity(float x, float y, float z) {
    Store(g_Motion.gravity, x, y, z);
}
void DirevSetAttitude(float x, float y, float z, float w) {
    g_Motion.attitude[0] = x;
    g_Motion.attitude[1] = y;
    g_Motion.attitude[2] = z;
    g_Motion.attitude[3] = w;
}
void DirevGetRotationRate(float* xyz) {
    Load(g_Motion.rotationRate, xyz);
}
void DirevGetUnbiasedRotationRate(float* xyz) {
    Load(g_Motion.unbiasedRotationRate, xyz);
}
void DirevGetUserAcceleration(float* xyz) {
    Load(g_Motion.userAcceleration, xyz);
}
void DirevGetGravity(float* xyz) {
    Load(g_Motion.gravity, xyz);
}
void DirevGetAttitude(float* xyzw) {
    std::copy(g_Motion.attitude, g_Motion.attitude + 4, xyzw);
}
void DirevResetSensorStores() {
    {
        AccelerationQueue& queue = Queue();
        Mutex::AutoLock lock(queue.mutex);
        ResetLocked(queue);
        queue.lastSampleTime = -1.0;
        queue.queueFrame = 0;
    }
    g_Motion = MotionValues{};
    g_Location = DirevLocation{};
    g_Heading = DirevHeading{};
}

void DirevSetLastLocation(double timestamp, float latitude, float longitude, float altitude, float horizontalAccuracy,
                          float verticalAccuracy) {
    g_Location = {timestamp, latitude, longitude, altitude, horizontalAccuracy, verticalAccuracy};
}

void DirevSetLastHeading(float magneticHeading, float trueHeading, float rawX, float rawY, float rawZ,
                         double timestamp) {
    g_Heading = {magneticHeading, trueHeading, {rawX, rawY, rawZ}, timestamp};
}

DirevLocation DirevGetLastLocation() {
    return g_Location;
}
DirevHeading DirevGetLastHeading() {
    return g_Heading;
}

void DirevEnableGyroscope(bool enabled) {
    if (enabled) {
        DirevStartMotionSensors();
    } else {
        DirevStopGyroscopeSensors();
    }
}

int32_t DirevMainGyroIndex() {
    return 0;
}

int32_t DirevAccelerometerFrequency() {
    const PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr ? settings->accelerometerFrequency : 0;
}

void DirevSetJoystickPosition(int32_t joystick, int32_t axis, float value) {
    if (InputManager* input = Input()) {
        input->SetJoystickAxisValue(joystick, axis, value);
    }
}

void DirevSetKeyState(int32_t keyCode, bool down) {
    InputManager* input = Input();
    if (input != nullptr && keyCode >= 0 && keyCode < kKeyCodeCount) {
        input->SetKeyState(keyCode, down);
    }
}

int32_t DirevStringToKey(const char* name) {
    return name != nullptr ? KeyNameToCode(name) : 0;
}
