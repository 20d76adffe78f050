#include "Runtime/ScriptingApi/Bindings/PlatformServiceBindings.h"

#include "Runtime/Platform/DeviceQueries.h"

namespace {

PlatformServiceHooks g_Hooks{};

} // namespace

void SetPlatformServiceHooks(const PlatformServiceHooks& hooks) {
    g_Hooks = hooks;
}

namespace PlatformServiceBindings {

void OpenURLInPlatform(const char* url) {
    if (g_Hooks.openURL != nullptr) {
        g_Hooks.openURL(url);
    }
}

int32_t Device_get_generation() {
    return GetDeviceGeneration();
}

void Native_DestroyBanner(void* banner) {
    if (g_Hooks.releaseBanner != nullptr) {
        g_Hooks.releaseBanner(banner);
    }
}

void Native_DestroyInterstitial(void* interstitial) {
    if (interstitial != nullptr && g_Hooks.releaseInterstitial != nullptr) {
        g_Hooks.releaseInterstitial(interstitial);
    }
}

} // namespace PlatformServiceBindings
