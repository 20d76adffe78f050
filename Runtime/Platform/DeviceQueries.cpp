#include "Runtime/Platform/DeviceQueries.h"

#include "Runtime/Platform/ShellPaths.h"

namespace {

DeviceQueryHooks g_Hooks{};

EngineString Ask(const char* (*query)()) {
    const char* text = query != nullptr ? query() : nullptr;
    return EngineString(text != nullptr ? text : "");
}

} // namespace

void SetDeviceQueryHooks(const DeviceQueryHooks& hooks) {
    g_Hooks = hooks;
}

EngineString GetDeviceModel() {
    return Ask(g_Hooks.deviceModel);
}
EngineString GetDeviceName() {
    return Ask(g_Hooks.deviceName);
}
EngineString GetSystemName() {
    return Ask(g_Hooks.systemName);
}
EngineString GetVendorIdentifier() {
    return Ask(g_Hooks.vendorIdentifier);
}
EngineString GetDocumentsDirectory() {
    return EngineString(ShellDocumentsPath());
}
EngineString GetCachesDirectory() {
    return EngineString(ShellCachesPath());
}
