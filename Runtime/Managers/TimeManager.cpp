#include "Runtime/Managers/TimeManager.h"
#include "Runtime/Objects/ObjectTransfer.h"

#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Threads/Clock.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kMinFixedTimestep = 0.0001f;
constexpr float kMaxFixedTimestep = 10.0f;
constexpr float kMinFrameStep = 0.00001f;
// The step of a first frame after a pause, and of the first frame after a reset.
constexpr float kStartupStep = 0.02f;

} // namespace

TimeManager* GetTimeManagerPtr() {
    return static_cast<TimeManager*>(GetManagerFromTable(kTimeManager));
}

TimeManager& GetTimeManager() {
    return *GetTimeManagerPtr();
}

TimeManager::TimeManager(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_Clock(&GetTimeSinceStartupSeconds) {
    m_FixedTime.deltaTime = 0.02f;
    ResetTime();
}

void TimeManager::Reset() {
    m_FixedTime.deltaTime = 0.02f;
    m_TimeScale = 1.0f;
    m_MaximumTimestep = 0.33333334f;
}

void TimeManager::AfterLoad(AwakeFromLoadMode mode) {
    GlobalGameManager::AfterLoad(mode);
    // Stored steps come from a file: a step of zero, a negative one or one that is not a number would
    // never let the fixed-step loop catch up with the frame.
    if (!std::isfinite(m_FixedTime.deltaTime)) {
        m_FixedTime.deltaTime = 0.02f;
    }
    if (!std::isfinite(m_MaximumTimestep)) {
        m_MaximumTimestep = 0.33333334f;
    }
    if (!std::isfinite(m_TimeScale)) {
        m_TimeScale = 1.0f;
    }
    m_TimeScale = std::clamp(m_TimeScale, 0.0f, 100.0f);
    CheckConsistency();
    m_FixedTime.inverseDeltaTime = 1.0f / m_FixedTime.deltaTime;
    m_FixedTime.smoothDeltaTime = m_FixedTime.deltaTime;
}

void TimeManager::CheckConsistency() {
    m_FixedTime.deltaTime = std::clamp(m_FixedTime.deltaTime, kMinFixedTimestep, kMaxFixedTimestep);
    m_MaximumTimestep = std::max(m_MaximumTimestep, m_FixedTime.deltaTime);
}

void TimeManager::ResetTime() {
    m_FixedTime.currentTime = 0;
    m_FixedTime.previousTime = 0;
    m_FixedTime.inverseDeltaTime = 1.0f / m_FixedTime.deltaTime;
    m_DynamicTime = FrameClock{};
    m_DynamicTime.deltaTime = kStartupStep;
    m_DynamicTime.inverseDeltaTime = 50.0f;
    m_ActiveTime = m_DynamicTime;
    m_FirstFrameAfterReset = true;
    m_FirstFrameAfterPause = true;
    m_FirstFixedFrameAfterReset = true;
    m_FrameCount = 0;
    m_RenderFrameCount = 0;
    m_ZeroTime = m_RealZeroTime = m_Clock();
    m_LevelLoadOffset = 0;
    m_UnscaledTime = 0;
    m_UnscaledDeltaTime = 0;
}

void TimeManager::Update() {
    ++m_FrameCount;
    ++m_RenderFrameCount;
    const double now = m_Clock();
    m_UnscaledDeltaTime = (now - m_RealZeroTime) - m_UnscaledTime;
    m_UnscaledTime = now - m_RealZeroTime;
    if (m_FirstFrameAfterReset) {
        m_FirstFrameAfterReset = false;
        return;
    }

    const double previous = m_DynamicTime.currentTime;
    double next;
    if (m_FirstFrameAfterPause) {
        next = previous + static_cast<float>(m_TimeScale * kStartupStep);
    } else {
        const double elapsed = (now - m_ZeroTime) - previous;
        if (elapsed > m_MaximumTimestep) {
            next = previous + static_cast<float>(m_MaximumTimestep * m_TimeScale);
        } else if (elapsed < static_cast<double>(kMinFrameStep)) {
            next = previous + static_cast<float>(m_TimeScale * kMinFrameStep);
        } else if (std::fabs(m_TimeScale - 1.0f) <= 0.000001f) {
            next = now - m_ZeroTime;
        } else {
            next = previous + static_cast<float>(m_TimeScale * static_cast<float>(elapsed));
        }
    }

    m_DynamicTime.previousTime = previous;
    m_DynamicTime.currentTime = next;
    m_DynamicTime.deltaTime = static_cast<float>(next - previous);
    m_DynamicTime.inverseDeltaTime = m_DynamicTime.deltaTime > kMinFrameStep ? 1.0f / m_DynamicTime.deltaTime : 1.0f;
    m_DynamicTime.smoothingWeight = m_DynamicTime.smoothingWeight * 0.8f + 0.2f;
    const float k = 0.2f / m_DynamicTime.smoothingWeight;
    m_DynamicTime.smoothDeltaTime = (1.0f - k) * m_DynamicTime.smoothDeltaTime + k * m_DynamicTime.deltaTime;
    m_ActiveTime = m_DynamicTime;
    // Time that the clamp or the scale dropped is forgotten, not made up later.
    m_ZeroTime = now - next;
    if (m_FirstFrameAfterPause) {
        m_FirstFrameAfterPause = false;
        m_DynamicTime.smoothingWeight = 0;
    }
}

bool TimeManager::StepFixed() {
    const double next = m_FixedTime.currentTime + static_cast<double>(m_FixedTime.deltaTime);
    if (next > m_DynamicTime.currentTime) {
        if (!m_FirstFixedFrameAfterReset) {
            m_ActiveTime = m_DynamicTime;
            m_IsInFixedTimeStep = false;
            return false;
        }
        m_FixedTime.previousTime = m_FixedTime.currentTime;
    } else {
        m_FixedTime.previousTime = m_FixedTime.currentTime;
        // The first step after a reset runs at the unchanged fixed time.
        if (!m_FirstFixedFrameAfterReset) {
            m_FixedTime.currentTime = next;
        }
    }
    m_ActiveTime = m_FixedTime;
    m_IsInFixedTimeStep = true;
    m_FirstFixedFrameAfterReset = false;
    return true;
}

void TimeManager::OnLevelLoaded() {
    m_LevelLoadOffset = -m_DynamicTime.currentTime;
    m_FirstFrameAfterReset = true;
    m_FirstFrameAfterPause = true;
}

void TimeManager::NotifyPauseChanged() {
    m_FirstFrameAfterPause = true;
}

void TimeManager::SetFixedDeltaTime(float seconds) {
    seconds = std::clamp(seconds, kMinFixedTimestep, kMaxFixedTimestep);
    m_FixedTime.deltaTime = seconds;
    m_FixedTime.smoothDeltaTime = seconds;
    m_FixedTime.inverseDeltaTime = 1.0f / seconds;
    m_MaximumTimestep = std::max(m_MaximumTimestep, seconds);
}

void TimeManager::SetTimeScale(float scale) {
    if (scale >= 0.0f && scale <= 100.0f) {
        m_TimeScale = scale;
        return;
    }
    ReportLogMessage("Time.timeScale is out of range. Needs to be between 0 and 100.", 0, "", 385, kLogModeError, 0, 0,
                     0);
}

double TimeManager::GetRealtimeSinceStartup() const {
    return m_Clock() - m_RealZeroTime;
}

template <class K>
void TimeManager::Transfer(K& transfer) {
    GlobalGameManager::Transfer(transfer);
    transfer.Transfer(m_FixedTime.deltaTime, "Fixed Timestep", 0x800);
    transfer.Transfer(m_MaximumTimestep, "Maximum Allowed Timestep", 0x800);
    transfer.Transfer(m_TimeScale, "m_TimeScale", 0x800);
}

IMPLEMENT_OBJECT_TRANSFER(TimeManager)
