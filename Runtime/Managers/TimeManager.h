#pragma once

#include "Runtime/Managers/GameManager.h"
#include "Runtime/Objects/ClassIDs.h"

#include <cstdint>

// One clock of the time manager. Seconds.
struct FrameClock {
    double currentTime = 0;
    double previousTime = 0;
    float deltaTime = 0;
    float smoothDeltaTime = 0;
    float smoothingWeight = 0;
    float inverseDeltaTime = 0;
};

// The game's clocks: the frame (dynamic) clock follows real time scaled by the time scale and limited
// per frame; the fixed clock advances in equal steps behind it. The active clock, which everything
// reads, holds the fixed clock while a fixed step runs and the frame clock otherwise. Main thread only.
class TimeManager : public GlobalGameManager {
public:
    static constexpr int32_t kClassID = kTimeManagerClassID;
    static constexpr const char* kClassName = "TimeManager";
    using ClockFunction = double (*)();

    TimeManager(MemoryLabel label, ObjectCreationMode mode);

    int32_t GetClassID() const override { return kClassID; }
    void Reset() override;
    void AfterLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;

    // Once per frame, before the fixed-step loop.
    virtual void Update();
    // True when a fixed step is due and has been entered; false (frame clock restored) otherwise.
    bool StepFixed();
    void ResetTime();
    void OnLevelLoaded();
    void NotifyPauseChanged();

    // Clamped to [0.0001, 10] seconds.
    void SetFixedDeltaTime(float seconds);
    // 0 to 100; other values are refused with a report.
    void SetTimeScale(float scale);
    double GetRealtimeSinceStartup() const;

    const FrameClock& GetActiveClock() const { return m_ActiveTime; }
    const FrameClock& GetDynamicClock() const { return m_DynamicTime; }
    const FrameClock& GetFixedClock() const { return m_FixedTime; }
    double GetCurTime() const { return m_ActiveTime.currentTime; }
    float GetDeltaTime() const { return m_ActiveTime.deltaTime; }
    float GetSmoothDeltaTime() const { return m_ActiveTime.smoothDeltaTime; }
    double GetTimeSinceLevelLoad() const { return m_ActiveTime.currentTime + m_LevelLoadOffset; }
    float GetFixedDeltaTime() const { return m_FixedTime.deltaTime; }
    float GetTimeScale() const { return m_TimeScale; }
    float GetMaximumTimestep() const { return m_MaximumTimestep; }
    void SetMaximumTimestep(float seconds) { m_MaximumTimestep = seconds; }
    int32_t GetFrameCount() const { return m_FrameCount; }
    int32_t GetRenderFrameCount() const { return m_RenderFrameCount; }
    double GetUnscaledTime() const { return m_UnscaledTime; }
    double GetUnscaledDeltaTime() const { return m_UnscaledDeltaTime; }
    bool IsUsingFixedTimeStep() const { return m_IsInFixedTimeStep; }
    int32_t GetVSyncFrameRate() const { return m_VSyncFrameRate; }
    // Written by the frame's time step before every Update; 0 without vertical sync.
    void SetVSyncFrameRate(int32_t rate) { m_VSyncFrameRate = rate; }

    // The monotonic clock in seconds; tests install their own.
    void SetClockFunction(ClockFunction clock) { m_Clock = clock; }

    DECLARE_OBJECT_TRANSFER()

private:
    FrameClock m_FixedTime;
    FrameClock m_DynamicTime;
    FrameClock m_ActiveTime;
    bool m_FirstFrameAfterReset = true;
    bool m_FirstFrameAfterPause = true;
    bool m_FirstFixedFrameAfterReset = true;
    int32_t m_FrameCount = 0;
    int32_t m_RenderFrameCount = 0;
    double m_ZeroTime = 0;
    double m_RealZeroTime = 0;
    double m_LevelLoadOffset = 0;
    double m_UnscaledTime = 0;
    double m_UnscaledDeltaTime = 0;
    bool m_IsInFixedTimeStep = false;
    float m_TimeScale = 1.0f;
    float m_MaximumTimestep = 0.33333334f;
    int32_t m_VSyncFrameRate = -1;
    ClockFunction m_Clock;
};

// The manager of table slot 7; null before the managers are loaded.
TimeManager* GetTimeManagerPtr();
TimeManager& GetTimeManager();
