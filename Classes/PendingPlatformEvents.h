#pragma once

#include "Platform/Shell/SystemFonts.h"

#include <cstdint>

// Platform events raised between frames and delivered to scripts once per frame from inside the
// player loop (after the input update, before the fixed-step and script updates). A flag raised twice
// before a frame is delivered once. Main thread only.
void DirevDeliverPendingPlatformEvents();
void DirevRaiseDisplaysUpdated();
// The platform callbacks' arguments are not used.
void DirevRaiseBannerClicked(const void* banner = nullptr);
void DirevRaiseBannerLoaded(const void* banner = nullptr);
void DirevRaiseBannerFailed(const void* banner = nullptr, const void* error = nullptr);
void DirevRaiseInterstitialLoaded(const void* interstitial = nullptr);
void DirevRaiseInterstitialViewed(const void* interstitial = nullptr);
// "OnApplicationPause" with `paused` for every game object on the next frame.
void RaisePendingPauseMessage(bool paused);
// Drops every raised flag (a new launch in the same process; tests).
void ClearPendingPlatformEvents();
// Tests: whether the script event waits for the next delivery.
enum class PlatformScriptEvent {
    kBannerClicked,
    kBannerLoaded,
    kBannerFailed,
    kInterstitialLoaded,
    kInterstitialViewed
};
bool IsPlatformScriptEventPending(PlatformScriptEvent event);

// The installed font of that family closest to the asked traits; the empty record when the family is
// not installed. For the engine's dynamic fonts, on any thread.
SystemFontRecord DirevGetSystemFontInfo(const char* family, bool bold, bool italic);
// The platform's fallback font families, in order, ending with null.
const char* const* DirevPlatformFallbackFonts();
// False for every name with "-no-extensions"; otherwise whether the current OpenGL ES context lists
// the extension (as a whole name).
bool DirevIsGLExtensionSupported(const char* name);
// Binds through the device's GL state cache, which skips a binding it already holds.
void DirevBindGLFramebuffer(int32_t target, uint32_t name);
int32_t DirevGfxDeviceRenderingAPI();
// The engine's render loop draws only the cameras of display 0 itself.
bool DirevDisplayUsesMainRenderLoop(int32_t display);
int32_t RododOzavudInitFlag();
