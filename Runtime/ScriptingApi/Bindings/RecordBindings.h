#pragma once

#include "Runtime/ScriptingApi/ScriptSide/NativeRecords.h"

// The engine halves of the script classes that own engine records.
namespace RecordBindings {

// The native record of a RectOffset: four signed integers.
struct RectOffsetRecord {
    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;
};

void RectOffset_Init(RododOzavud::RectOffset* self);
// Frees the record; the script side calls it only for a record of its own.
void RectOffset_Cleanup(RododOzavud::RectOffset* self);
// Every accessor raises the null-reference error "GetRef" without an object or a record.
int32_t RectOffset_get_left(RododOzavud::RectOffset* self);
void RectOffset_set_left(RododOzavud::RectOffset* self, int32_t value);
int32_t RectOffset_get_right(RododOzavud::RectOffset* self);
void RectOffset_set_right(RododOzavud::RectOffset* self, int32_t value);
int32_t RectOffset_get_top(RododOzavud::RectOffset* self);
void RectOffset_set_top(RododOzavud::RectOffset* self, int32_t value);
int32_t RectOffset_get_bottom(RododOzavud::RectOffset* self);
void RectOffset_set_bottom(RododOzavud::RectOffset* self, int32_t value);
int32_t RectOffset_get_horizontal(RododOzavud::RectOffset* self);
int32_t RectOffset_get_vertical(RododOzavud::RectOffset* self);
void RectOffset_Add(RododOzavud::RectOffset* self, RododOzavud::Rect& rect, RododOzavud::Rect& result);
void RectOffset_Remove(RododOzavud::RectOffset* self, RododOzavud::Rect& rect, RododOzavud::Rect& result);

// The engine's default gradient: white and opaque at both ends.
void Gradient_Init(RododOzavud::Gradient* self);
void Gradient_Cleanup(RododOzavud::Gradient* self);
// A new curve; with keys, the finite ones sorted by time.
void AnimationCurve_Init(RododOzavud::AnimationCurve* self, System::ArrayOf<RododOzavud::Keyframe>* keys);
void AnimationCurve_Cleanup(RododOzavud::AnimationCurve* self);

} // namespace RecordBindings
