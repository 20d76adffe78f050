#pragma once

// The Time class's calls: the time manager's clocks and its two settings, no state of their own.

#include <cstdint>

namespace TimeBindings {

float get_time();
float get_timeSinceLevelLoad();
float get_deltaTime();
float get_unscaledTime();
float get_unscaledDeltaTime();
float get_fixedDeltaTime();
// A value that is not a number keeps the step: the fixed-step loop needs a finite positive one.
void set_fixedDeltaTime(float value);
float get_timeScale();
void set_timeScale(float value);
int32_t get_frameCount();
float get_realtimeSinceStartup();

} // namespace TimeBindings
