#pragma once

#include "Runtime/Graphics/Texture/ScreenManager.h"

#include <cstdint>

// The screen as the platform shell sees it: the game view's surface size as last reported, the size the
// engine sees, the size and orientation the engine asked for, and the orientation of the content.
// Orientations: 1 portrait, 2 upside down, 3 and 4 landscape, 5 auto-rotation (requests only), 0 unknown.
// Process-wide, all 0 at start. Main thread.
struct ShellScreenState {
    int32_t surfaceWidth = 0, surfaceHeight = 0;
    int32_t screenWidth = 0, screenHeight = 0;
    int32_t requestedWidth = 0, requestedHeight = 0; // 0 or less: none
    int32_t contentOrientation = 0;
    int32_t requestedOrientation = 0;
};
ShellScreenState& GetShellScreenState();
// Back to all 0 (tests).
void ResetShellScreenState();

// The game view's report of its surface in pixels with its orientation: turns the content orientation to
// match the surface's aspect, aligns the requested size with it and sets the screen size. Answers the
// corrected orientation (0 changes nothing but the surface size).
int32_t ReportShellSurfaceSize(int32_t width, int32_t height, int32_t orientation);
// Swaps the requested width and height when they do not match the orientation's aspect.
void AlignRequestedSizeWithOrientation(int32_t orientation);
// The requested orientation, or the content orientation while auto-rotation is requested.
int32_t RequestedShellOrientation();

// What the screen manager asks of the shell; null members answer 0 and do nothing.
struct ScreenManagerIPhoneHooks {
    float (*deviceDPI)();
};
void SetScreenManagerIPhoneHooks(const ScreenManagerIPhoneHooks& hooks);

// The platform's screen manager: its sizes and orientation are the shell's screen state; a resolution
// request is applied through the game view's surface, not here.
class ScreenManagerIPhone : public ScreenManager {
public:
    void SetRequestedResolution(int32_t width, int32_t height, int32_t fullscreen, int32_t refreshRate) override;
    int32_t SetResolutionImmediate(int32_t, int32_t, bool, int32_t) override { return 1; }
    ScreenResolution GetCurrentResolution() const override;
    // 15 while the idle timer runs, -1 while it is disabled.
    int32_t GetSleepTimeout() const override;
    // -1 disables the idle timer, anything else enables it.
    void SetSleepTimeout(int32_t timeout) override;
    int32_t GetWidth() const override;
    int32_t GetHeight() const override;
    float GetDPI() const override;
    void RequestOrientation(int32_t orientation) override;
    int32_t GetScreenOrientation() const override;
    // Refused: the orientation follows the view controllers.
    void SetScreenOrientation(int32_t orientation) override;
};

// The factory the shell installs with SetScreenManagerFactory.
ScreenManager* CreateScreenManagerIPhone();
