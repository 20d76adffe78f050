#pragma once

// The native ends of the device and advertisement calls of "RododOzavud.iOS", and what they and
// Application.OpenURL ask of the platform shell, which sits above the bindings and installs its actions
// at start-up. Until it does, opening a URL and releasing an advertisement object do nothing.

#include <cstdint>

struct PlatformServiceHooks {
    void (*openURL)(const char* url);                // the text as it stands (UTF-8)
    void (*releaseBanner)(void* banner);             // the platform banner object
    void (*releaseInterstitial)(void* interstitial); // never called with null
};
void SetPlatformServiceHooks(const PlatformServiceHooks& hooks);

namespace PlatformServiceBindings {

void OpenURLInPlatform(const char* url);

// The device generation of the hardware model (the shell's rule, computed once); 0 without a shell.
int32_t Device_get_generation();
void Native_DestroyBanner(void* banner);
// A null pointer is ignored.
void Native_DestroyInterstitial(void* interstitial);

} // namespace PlatformServiceBindings
