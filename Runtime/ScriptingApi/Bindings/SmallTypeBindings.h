#pragma once

#include "Runtime/ScriptingApi/ScriptSide/GeometryTypes.h"

// The engine halves of the hash text, the layer lookup and the global random generator.
namespace SmallTypeBindings {

// The 16 bytes of the words in memory order, two lowercase hexadecimal digits each.
System::String* Hash128ToString(uint32_t u0, uint32_t u1, uint32_t u2, uint32_t u3);
// The tag manager's exact lookup: 0-31, or -1.
int32_t NameToLayer(System::String* name);

// (w AND 0x7FFFFF) times 1.1920930e-07: 0 and 1 can both come out.
float Random_get_value();
float Random_Range(float min, float max);
// From min to max - 1 (or from max + 1 to min); min when they are equal, without a draw.
int32_t RandomRangeInt(int32_t min, int32_t max);

} // namespace SmallTypeBindings
