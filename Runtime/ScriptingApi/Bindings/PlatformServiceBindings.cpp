#include "Runtime/ScriptingApi/Bindings/PlatformServiceBindings.h"

#include "Runtime/Platform/DeviceQueries.h"
#include "Runtime/Vela/Coroutine.h"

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
    // The advertisement objects are the shell's views, main thread only.
    if (g_Hooks.releaseBanner != nullptr) {
        ReleaseOnMainThread(g_Hooks.releaseBanner, banner);
    }
}

void Native_DestroyInterstitial(void* interstitial) {
    if (interstitial != nullptr && g_Hooks.releaseInterstitial != nullptr) {
        ReleaseOnMainThread(g_Hooks.releaseInterstitial, interstitial);
    }
}

} // namespace PlatformServiceBindings
