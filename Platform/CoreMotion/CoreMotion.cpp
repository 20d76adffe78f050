#include "Platform/CoreMotion/CoreMotion.h"

#include <algorithm>
#include <vector>

namespace {

struct Sensors {
    bool accelerometer = false;
    bool gyro = false;
    bool deviceMotion = false;
    std::optional<CMGyroData> gyroData;
    std::optional<CMDeviceMotion> deviceMotionData;
};
Sensors g_Sensors;

// Guards the live managers and their accelerometer queues and handlers, which the delivery reads from
// any thread.
std::mutex& ManagersMutex() {
    static std::mutex mutex;
    return mutex;
}
std::vector<CMMotionManager*>& LiveManagers() {
    static std::vector<CMMotionManager*> managers;
    return managers;
}

} // namespace

// ---- CMOperationQueue

CMOperationQueue::CMOperationQueue() : m_Thread([this] { Run(); }) {}

CMOperationQueue::~CMOperationQueue() {
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stopping = true;
    }
    m_Changed.notify_all();
    m_Thread.join();
}

void CMOperationQueue::AddOperation(std::function<void()> operation) {
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Operations.push_back(std::move(operation));
    }
    m_Changed.notify_all();
}

void CMOperationQueue::WaitUntilAllOperationsAreFinished() {
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Changed.wait(lock, [this] { return m_Operations.empty() && !m_Running; });
}

void CMOperationQueue::Run() {
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;) {
        m_Changed.wait(lock, [this] { return m_Stopping || !m_Operations.empty(); });
        if (m_Operations.empty()) {
            return;
        }
        std::function<void()> operation = std::move(m_Operations.front());
        m_Operations.pop_front();
        m_Running = true;
        lock.unlock();
        operation();
        lock.lock();
        m_Running = false;
        m_Changed.notify_all();
    }
}

// ---- CMMotionManager

CMMotionManager::CMMotionManager() {
    std::lock_guard<std::mutex> lock(ManagersMutex());
    LiveManagers().push_back(this);
}

CMMotionManager::~CMMotionManager() {
    std::lock_guard<std::mutex> lock(ManagersMutex());
    std::vector<CMMotionManager*>& managers = LiveManagers();
    managers.erase(std::remove(managers.begin(), managers.end(), this), managers.end());
}

bool CMMotionManager::IsAccelerometerAvailable() const {
    return g_Sensors.accelerometer;
}
bool CMMotionManager::IsGyroAvailable() const {
    return g_Sensors.gyro;
}
bool CMMotionManager::IsDeviceMotionAvailable() const {
    return g_Sensors.deviceMotion;
}

void CMMotionManager::StartAccelerometerUpdatesToQueue(CMOperationQueue* queue, AccelerometerHandler handler) {
    if (!IsAccelerometerAvailable() || queue == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> lock(ManagersMutex());
    m_AccelerometerQueue = queue;
    m_AccelerometerHandler = std::move(handler);
}

void CMMotionManager::StopAccelerometerUpdates() {
    std::lock_guard<std::mutex> lock(ManagersMutex());
    m_AccelerometerQueue = nullptr;
    m_AccelerometerHandler = nullptr;
}

bool CMMotionManager::IsAccelerometerActive() const {
    std::lock_guard<std::mutex> lock(ManagersMutex());
    return m_AccelerometerQueue != nullptr;
}

void CMMotionManager::StartGyroUpdates() {
    m_GyroActive = IsGyroAvailable();
}
void CMMotionManager::StopGyroUpdates() {
    m_GyroActive = false;
}
void CMMotionManager::StartDeviceMotionUpdates() {
    m_DeviceMotionActive = IsDeviceMotionAvailable();
}
void CMMotionManager::StopDeviceMotionUpdates() {
    m_DeviceMotionActive = false;
}

std::optional<CMGyroData> CMMotionManager::GyroData() const {
    return m_GyroActive ? g_Sensors.gyroData : std::nullopt;
}
std::optional<CMDeviceMotion> CMMotionManager::DeviceMotion() const {
    return m_DeviceMotionActive ? g_Sensors.deviceMotionData : std::nullopt;
}

// ---- The test form

struct CoreMotionTestAccess {
    static int32_t Deliver(const CMAccelerometerData& data) {
        std::lock_guard<std::mutex> lock(ManagersMutex());
        int32_t delivered = 0;
        for (CMMotionManager* manager : LiveManagers()) {
            if (manager->m_AccelerometerQueue != nullptr && manager->m_AccelerometerHandler) {
                manager->m_AccelerometerQueue->AddOperation(
                    [handler = manager->m_AccelerometerHandler, data] { handler(&data, nullptr); });
                ++delivered;
            }
        }
        return delivered;
    }
};

namespace CoreMotionTesting {

void SetSensorsAvailable(bool accelerometer, bool gyro, bool deviceMotion) {
    g_Sensors.accelerometer = accelerometer;
    g_Sensors.gyro = gyro;
    g_Sensors.deviceMotion = deviceMotion;
}

void Reset() {
    g_Sensors = Sensors{};
}

int32_t DeliverAccelerometerSample(double x, double y, double z, double timestamp) {
    CMAccelerometerData data;
    data.acceleration = {x, y, z};
    data.timestamp = timestamp;
    return CoreMotionTestAccess::Deliver(data);
}

void SetGyroData(const CMGyroData& data) {
    g_Sensors.gyroData = data;
}

void SetDeviceMotion(const CMDeviceMotion& motion) {
    g_Sensors.deviceMotionData = motion;
}

int32_t LiveManagerCount() {
    std::lock_guard<std::mutex> lock(ManagersMutex());
    return int32_t(LiveManagers().size());
}

} // namespace CoreMotionTesting
