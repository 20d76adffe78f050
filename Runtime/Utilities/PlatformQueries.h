#pragma once

#include <cstdint>

// The runtime-platform value of this build: 8, the handheld player. Any thread.
int32_t GetRuntimePlatform();

// True exactly for the platform values 3, 4 and 5; negative values are false.
bool IsPlatformInRange3To5(int32_t platform);

// The two-letter ISO 639-1 code of a system-language value 0-39; "" for any other value. The text is
// static.
const char* SystemLanguageToISOCode(int32_t language);
