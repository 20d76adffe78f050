#pragma once

// The engine's device queries and folders. The facts belong to the platform shell, which sits above the
// engine: it installs the hook record at start-up. Before that (and in tests without a shell) each text
// query answers an empty text.

#include "Runtime/Utilities/EngineString.h"

// GetProcessorCount and GetSystemVersion are the platform's own (Platform/Shell).

struct DeviceQueryHooks {
    const char* (*deviceModel)(); // the hardware model text
    const char* (*deviceName)();
    const char* (*systemName)();
    const char* (*vendorIdentifier)(); // the per-installation identifier
};
void SetDeviceQueryHooks(const DeviceQueryHooks& hooks);

EngineString GetDeviceModel();
EngineString GetDeviceName();
EngineString GetSystemName();
EngineString GetVendorIdentifier();
EngineString GetDocumentsDirectory();
EngineString GetCachesDirectory();
