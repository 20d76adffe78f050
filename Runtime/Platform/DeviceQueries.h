#pragma once

// The engine's device queries and folders. The facts belong to the platform shell, which sits above the
// engine: it installs the hook record at start-up. Before that (and in tests without a shell) each text
// query answers an empty text.

#include "Runtime/Utilities/EngineString.h"

#include <cstdint>

// GetProcessorCount and GetSystemVersion are the platform's own (Platform/Shell).

struct DeviceQueryHooks {
    const char* (*deviceModel)(); // the hardware model text
    const char* (*deviceName)();
    const char* (*systemName)();
    const char* (*vendorIdentifier)(); // the per-installation identifier
    int32_t (*deviceGeneration)();     // computed once from the model by the shell
    int32_t (*systemLanguage)();       // the language number, computed at the first call and kept
    int32_t (*internetReachability)(); // read afresh: 0 none, 1 carrier network, 2 local network
};
void SetDeviceQueryHooks(const DeviceQueryHooks& hooks);

EngineString GetDeviceModel();
EngineString GetDeviceName();
EngineString GetSystemName();
EngineString GetVendorIdentifier();
// Without a shell: generation 0, language 42 (unknown), not reachable.
int32_t GetDeviceGeneration();
int32_t GetSystemLanguage();
int32_t GetInternetReachability();
EngineString GetDocumentsDirectory();
EngineString GetCachesDirectory();
