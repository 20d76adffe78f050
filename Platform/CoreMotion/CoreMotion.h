#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// The motion-sensor framework as the shell's sensors use it. On Linux no sensor is available: the
// managers start nothing and have no data. The test form (CoreMotionTesting) makes sensors available,
// delivers accelerometer samples on the queue a manager's updates were started on and sets the
// gyroscope and device-motion values a manager reads back.

struct CMAcceleration {
    double x = 0, y = 0, z = 0; // in g
};
struct CMRotationRate {
    double x = 0, y = 0, z = 0; // radians per second
};
struct CMQuaternion {
    double x = 0, y = 0, z = 0, w = 1;
};
struct CMAccelerometerData {
    CMAcceleration acceleration;
    double timestamp = 0; // seconds since the device booted
};
struct CMGyroData {
    CMRotationRate rotationRate;
    double timestamp = 0;
};
struct CMDeviceMotion {
    CMQuaternion attitude;
    CMRotationRate rotationRate; // unbiased
    CMAcceleration gravity;
    CMAcceleration userAcceleration;
    double timestamp = 0;
};

// An operation queue: one thread of its own runs the added operations in order. Destroying it runs what
// was added, then joins the thread, so nothing it holds runs afterwards.
class CMOperationQueue {
public:
    CMOperationQueue();
    ~CMOperationQueue();
    CMOperationQueue(const CMOperationQueue&) = delete;
    CMOperationQueue& operator=(const CMOperationQueue&) = delete;

    void AddOperation(std::function<void()> operation);
    // Any thread but the queue's own.
    void WaitUntilAllOperationsAreFinished();

private:
    void Run();

    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::deque<std::function<void()>> m_Operations;
    bool m_Running = false;
    bool m_Stopping = false;
    std::thread m_Thread;
};

// The motion manager. Main thread, but for the accelerometer handler, which runs on its queue.
class CMMotionManager {
public:
    // (data, error): the error is always null here.
    using AccelerometerHandler = std::function<void(const CMAccelerometerData*, const void*)>;

    CMMotionManager();
    ~CMMotionManager(); // stops every update
    CMMotionManager(const CMMotionManager&) = delete;
    CMMotionManager& operator=(const CMMotionManager&) = delete;

    bool IsAccelerometerAvailable() const;
    bool IsGyroAvailable() const;
    bool IsDeviceMotionAvailable() const;

    // Unavailable sensors start nothing. The queue must outlive the updates.
    void StartAccelerometerUpdatesToQueue(CMOperationQueue* queue, AccelerometerHandler handler);
    void StopAccelerometerUpdates();
    bool IsAccelerometerActive() const;
    double accelerometerUpdateInterval = 0; // seconds

    void StartGyroUpdates();
    void StopGyroUpdates();
    bool IsGyroActive() const { return m_GyroActive; }
    double gyroUpdateInterval = 0;

    void StartDeviceMotionUpdates();
    void StopDeviceMotionUpdates();
    bool IsDeviceMotionActive() const { return m_DeviceMotionActive; }
    double deviceMotionUpdateInterval = 0;

    // The latest values while their updates run; none before the first value or while stopped.
    std::optional<CMGyroData> GyroData() const;
    std::optional<CMDeviceMotion> DeviceMotion() const;

private:
    friend struct CoreMotionTestAccess;
    bool m_GyroActive = false;
    bool m_DeviceMotionActive = false;
    // Under the framework's lock: the sample delivery runs on the tests' thread.
    CMOperationQueue* m_AccelerometerQueue = nullptr;
    AccelerometerHandler m_AccelerometerHandler;
};

namespace CoreMotionTesting {

// Which sensors the device has (all three false: the desktop). Main thread, with no manager alive.
void SetSensorsAvailable(bool accelerometer, bool gyro, bool deviceMotion);
// Back to the desktop: no sensors and no values.
void Reset();
// Queues the sample to the handler of every manager whose accelerometer updates run, on its queue;
// answers how many handlers it went to. Any thread.
int32_t DeliverAccelerometerSample(double x, double y, double z, double timestamp);
// The values managers read while their gyroscope or device-motion updates run. Main thread.
void SetGyroData(const CMGyroData& data);
void SetDeviceMotion(const CMDeviceMotion& motion);
// Managers alive now.
int32_t LiveManagerCount();

} // namespace CoreMotionTesting
