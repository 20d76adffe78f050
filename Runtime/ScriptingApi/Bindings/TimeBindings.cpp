#include "Runtime/ScriptingApi/Bindings/TimeBindings.h"

#include "Runtime/Managers/TimeManager.h"

#include <cmath>

namespace TimeBindings {

float get_time() {
    return static_cast<float>(GetTimeManager().GetCurTime());
}

float get_timeSinceLevelLoad() {
    return static_cast<float>(GetTimeManager().GetTimeSinceLevelLoad());
}

float get_deltaTime() {
    return GetTimeManager().GetDeltaTime();
}

float get_unscaledTime() {
    return static_cast<float>(GetTimeManager().GetUnscaledTime());
}

float get_unscaledDeltaTime() {
    return static_cast<float>(GetTimeManager().GetUnscaledDeltaTime());
}

float get_fixedDeltaTime() {
    return GetTimeManager().GetFixedDeltaTime();
}

void set_fixedDeltaTime(float value) {
    if (std::isnan(value)) {
        return;
    }
    GetTimeManager().SetFixedDeltaTime(value);
}

float get_timeScale() {
    return GetTimeManager().GetTimeScale();
}

void set_timeScale(float value) {
    GetTimeManager().SetTimeScale(value);
}

int32_t get_frameCount() {
    return GetTimeManager().GetFrameCount();
}

float get_realtimeSinceStartup() {
    return static_cast<float>(GetTimeManager().GetRealtimeSinceStartup());
}

} // namespace TimeBindings
