#pragma once

#include <cstdint>
#include <string>

// The device's facts as the engine and the game ask for them. Texts are copies the shell keeps for the
// life of the process (callers never free them); null when the device does not offer the value. Values
// that cannot change are computed once. Main thread (the processor count: any thread).

const char* DirevAdvertisingIdentifier(); // read anew on every call
bool DirevAdvertisingTrackingEnabled();
// Made once per installation and kept in the library folder.
const char* DirevVendorIdentifier();
const char* DirevDeviceUniqueIdentifier();
const char* DirevDeviceName();
const char* DirevSystemName();
const char* DirevSystemVersion();
// "<system name> <system version>".
std::string DirevOperatingSystem();
// The hardware model ("x86_64", "aarch64", or a phone's "iPhone8,1").
const char* DirevDeviceModel();
uint32_t DirevProcessorCount();
std::string DirevProcessorTypeName();
inline uint32_t DirevProcessorFrequency() {
    return 0;
}
// DirevPhysicalMemoryMB: Platform/Shell/DeviceServices.h.
const char* DirevSystemLanguageCode();
// The engine's language number of the system language; 42 when unknown.
int32_t DirevSystemLanguage();
// The engine's device generation of the model; 0 (computed again next time) for unknown models.
int32_t DirevDeviceGeneration();
bool DirevDeviceSupportsStylus();
float DirevDeviceDPI();
// 0 not reachable, 1 carrier data network, 2 local network.
int32_t DirevInternetReachability();
// kind 1 video, 2 audio; 0 not determined, 1 authorised, 2 denied or restricted.
int32_t DirevCapturePermission(int32_t kind);
// UTF-16 text.
bool DirevStringContainsEmoji(const std::u16string& text);
// Marks the file excluded from backups when the mask and values ask for it (bits 1 and 8 matter).
bool DirevSetNoBackupFlag(const char* path, uint32_t mask, uint32_t values);

// The rules behind the cached values.
int32_t LanguageValueForCode(const char* code);
int32_t DeviceGenerationForModel(const char* model);
float DotsPerInchForGeneration(int32_t generation);
// Forgets every cached value (tests; the next call computes it again).
void ResetDeviceInformationCaches();
// Tests: the model and the language code the caches are filled from (null: the system's).
void SetDeviceModelForTests(const char* model);
void SetSystemLanguageCodeForTests(const char* code);

// Lets the engine's device queries (Runtime/Platform/DeviceQueries.h) reach the facts above.
void InstallDeviceQueries();
