#pragma once

#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/EngineString.h"

#include <cstdint>

// Parses "#" followed by 3, 4, 6 or 8 hexadecimal digits (short forms have every digit doubled; alpha is
// 0xFF when absent), or one of the 22 colour names, case-insensitively. out is opaque white first and
// stays so when the text is refused (false).
bool ParseHtmlColor(const EngineString& text, ColorRGBA32& out);

// The project's active colour space: -1 without a player-settings manager, else what the player settings
// desire for this device. Caches the answer; main thread.
int32_t GetActiveColorSpace();
// The value last stored by GetActiveColorSpace, -1 before the first answer.
int32_t GetCachedActiveColorSpace();
// Test support: empties the cache again, as before the first answer.
void ResetCachedActiveColorSpaceForTests();

// The player settings register their desired-colour-space answer here while they exist (null when gone).
using DesiredColorSpaceFunction = int32_t (*)();
void SetDesiredColorSpaceFunction(DesiredColorSpaceFunction function);
