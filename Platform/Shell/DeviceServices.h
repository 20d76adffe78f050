#pragma once

#include <cstdint>
#include <string>

// Device facts and stores the engine asks the platform for.

// Number of processors, at least 1.
uint32_t GetProcessorCount();
// Physical memory in MiB, read once from the system (sysconf) and cached; 0 when it cannot be read.
uint32_t DirevPhysicalMemoryMB();
// The engine's name for the same value.
uint32_t GetPhysicalMemoryMB();

// The advertising identifier. This build has no advertising service: the identifier is the fixed
// all-zero value the platform reports when tracking is limited, and tracking is never enabled.
const char* GetAdvertisingIdentifier();
bool IsAdvertisingTrackingEnabled();

// The preference store (in memory for now; any thread).
// The string stored under `key`, or `defaultValue` when it is missing or holds no string.
std::string ReadPreferenceString(const char* key, const char* defaultValue);
void WritePreferenceString(const char* key, const char* value);
// The integer stored under `key`, or `defaultValue` when it is missing or holds no integer.
int64_t ReadPreferenceInteger(const char* key, int64_t defaultValue);
void WritePreferenceInteger(const char* key, int64_t value);
void DeletePreference(const char* key);
