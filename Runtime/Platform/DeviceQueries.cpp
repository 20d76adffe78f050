#include "Runtime/Platform/DeviceQueries.h"

#include "Runtime/Platform/ShellPaths.h"

namespace {

DeviceQueryHooks g_Hooks{};

EngineString Ask(const char* (*query)()) {
    const char* text = query != nullptr ? query() : nullptr;
    return EngineString(text != nullptr ? text : "");
}

int32_t AskNumber(int32_t (*query)(), int32_t fallback) {
    return query != nullptr ? query() : fallback;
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
int32_t GetDeviceGeneration() {
    return AskNumber(g_Hooks.deviceGeneration, 0);
}
int32_t GetSystemLanguage() {
    return AskNumber(g_Hooks.systemLanguage, 42);
}
int32_t GetInternetReachability() {
    return AskNumber(g_Hooks.internetReachability, 0);
}
EngineString GetDocumentsDirectory() {
    return EngineString(ShellDocumentsPath());
}
EngineString GetCachesDirectory() {
    return EngineString(ShellCachesPath());
}
