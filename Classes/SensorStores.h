#pragma once

#include <cstdint>

// Where the platform's sensor and controller values land for the engine: the accelerometer queue of
// the current input frame, the latest device-motion values, location and heading, and the entries
// that feed controller keys and axes into the input manager.

// One accelerometer sample: x, y, z in g and the seconds since the previous sample (0 for the first).
struct DirevAccelerationSample {
    float x, y, z, deltaTime;
};
constexpr int32_t kAccelerationQueueCapacity = 120;

// Any thread (the motion queue's): under the queue's mutex. A sample of a later input frame than the
// queued ones empties the queue first; past 120 samples in one frame a sample is dropped but is still
// the last one.
void DirevQueueAccelerationSample(float x, float y, float z, double timestamp);
// Empties the queue and zeroes the last sample; the last timestamp stays.
void DirevResetAccelerationQueue();
// Copies at most `capacity` queued samples into `out`; answers how many. Any thread.
int32_t DirevCopyAccelerationSamples(DirevAccelerationSample* out, int32_t capacity);
// The latest sample's x, y, z (zero after a reset) and its platform timestamp (-1 before any).
void DirevGetLastAcceleration(float* xyz, double* timestamp);

// Device motion, main thread.
void DirevSetRotationRate(float x, float y, float z);
void DirevSetUnbiasedRotationRate(float x, float y, float z);
void DirevSetUserAcceleration(float x, float y, float z);
void DirevSetGravity(float x, float y, float z);
void DirevSetAttitude(float x, float y, float z, float w);
// Three floats each; the attitude four (x, y, z, w).
void DirevGetRotationRate(float* xyz);
void DirevGetUnbiasedRotationRate(float* xyz);
void DirevGetUserAcceleration(float* xyz);
void DirevGetGravity(float* xyz);
void DirevGetAttitude(float* xyzw);
// Every store as at start: no samples and no last timestamp, zero vectors and the identity attitude,
// zero location and heading (tests).
void DirevResetSensorStores();

struct DirevLocation {
    double timestamp = 0; // seconds since 1970
    float latitude = 0, longitude = 0, altitude = 0, horizontalAccuracy = 0, verticalAccuracy = 0;
};
struct DirevHeading {
    float magneticHeading = 0, trueHeading = 0; // degrees
    float raw[3] = {0, 0, 0};
    double timestamp = 0; // seconds since 1970
};
void DirevSetLastLocation(double timestamp, float latitude, float longitude, float altitude, float horizontalAccuracy,
                          float verticalAccuracy);
void DirevSetLastHeading(float magneticHeading, float trueHeading, float rawX, float rawY, float rawZ,
                         double timestamp);
DirevLocation DirevGetLastLocation();
DirevHeading DirevGetLastHeading();

// True starts the motion sensors; false stops the gyroscope and device motion, keeping the accelerometer.
void DirevEnableGyroscope(bool enabled);
// The only gyroscope is number 0.
int32_t DirevMainGyroIndex();
// The player setting "accelerometerFrequency" in samples per second (0 or less: none); 0 without settings.
int32_t DirevAccelerometerFrequency();

// The input manager's joystick axis table; indices outside it are ignored, as is a missing input manager.
void DirevSetJoystickPosition(int32_t joystick, int32_t axis, float value);
// The key's held state with its went-down or went-up mark for this frame; codes outside 0-569 are ignored.
void DirevSetKeyState(int32_t keyCode, bool down);
// 0 for a null, empty or unknown name.
int32_t DirevStringToKey(const char* name);
