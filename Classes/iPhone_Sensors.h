#pragma once

#include <cstdint>
#include <vector>

class CMMotionManager;

// The motion sensors (accelerometer samples into the accelerometer queue, gyroscope and device-motion
// values once per frame), the game controllers (polled once per frame into joystick axes and keys) and
// the location delegate. Vectors, attitudes and headings are turned into the frame of the game view's
// content orientation. Main thread, but for the accelerometer handler on the motion queue's thread.

// Creates the operation queue and motion manager when missing; with `gyroscopeEnabled`, starts the
// gyroscope and device motion; a new manager starts the accelerometer at "accelerometerFrequency" (none
// below 1 per second).
void DirevStartMotionSensors();
void DirevStopGyroscopeSensors();
// Stops every update and releases the manager and its queue (which first runs what it holds).
void DirevShutdownMotionSensors();
// The frame's motion values; zero vectors and the identity attitude without a manager.
void DirevUpdateMotionSensors();
// The frame's controller poll.
void DirevUpdateGameControllers();
// Joystick n (from 1), button k (0-16).
void ReportAggregatedJoystickButton(int32_t joystick, int32_t button, bool pressed);
// The motion manager, or null (tests).
CMMotionManager* DirevGetMotionManager();
// Forgets the controller table and pause flags, as before the first poll (tests).
void DirevResetGameControllers();

// The orientation rules for content orientation o (1-4; other values change nothing).
void CompensateSensorVector(int32_t orientation, float& x, float& y);
// The quaternion (x, y, z, w) multiplied on the right by the orientation's rotation.
void CompensateAttitude(int32_t orientation, float* xyzw);
float CompensateHeading(int32_t orientation, float degrees);

// What the location service hands its delegate.
struct CLLocation {
    double timestamp = 0; // seconds since 1970
    double latitude = 0, longitude = 0, altitude = 0, horizontalAccuracy = 0, verticalAccuracy = 0;
};
struct CLHeading {
    double magneticHeading = 0, trueHeading = 0; // degrees
    double x = 0, y = 0, z = 0;                  // the raw geomagnetic vector, microtesla
    double timestamp = 0;                        // seconds since 1970
};
constexpr double kCLLocationAccuracyKilometer = 1000.0;
constexpr double kLocationDistanceFilter = 500.0;

// The location service's delegate. Nothing in this system starts the service, so nothing calls it
// but tests; it keeps the statuses (0 at start, 2 running, 3 failed) and feeds the stores.
class LocationServiceDelegate {
public:
    void LocationManagerDidUpdateLocations(const std::vector<CLLocation>& locations);
    void LocationManagerDidUpdateHeading(const CLHeading& heading);
    bool LocationManagerShouldDisplayHeadingCalibration() { return false; }
    void LocationManagerDidFailWithError(const void* error);
};
int32_t GetLocationServiceStatus();
int32_t GetHeadingServiceStatus();
void ResetLocationServiceStatus();

// Installs the motion start and stop and the per-frame motion update in the shell's step hooks and the
// controllers' Start button in the window's events. Before the launch.
void InstallSensorServices();
