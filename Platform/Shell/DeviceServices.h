#pragma once

#include <cstdint>
#include <string>

// Device facts and stores the engine asks the platform for.

// Number of processors, at least 1: the system's, read once, unless a test set one.
uint32_t GetProcessorCount();
// 0 gives the system's count back (tests).
void SetProcessorCountForTests(uint32_t count);
// The hardware's machine name (uname: "x86_64", "aarch64"); empty when the system does not say.
std::string GetMachineName();
// The host's name; empty when the system does not say.
std::string GetHostName();
// The user's preferred language, from $LANGUAGE (its first entry), else $LC_ALL, else $LANG, with "_"
// turned into "-" and the encoding and modifier dropped ("en_GB.UTF-8" gives "en-GB"); empty for none
// or the "C" and "POSIX" locales.
std::string GetPreferredLanguage();
// 2 when a network interface other than loopback is up, else 0; a test may set the answer (-1 gives
// the system's back).
int32_t GetNetworkReachability();
void SetNetworkReachabilityForTests(int32_t reachability);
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
