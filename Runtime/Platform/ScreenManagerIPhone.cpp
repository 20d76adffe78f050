#include "Runtime/Platform/ScreenManagerIPhone.h"

#include "Platform/Shell/ShellViewController.h"
#include "Runtime/Logging/LogReporter.h"

#include <cstdio>
#include <utility>

namespace {
ShellScreenState g_State;
ScreenManagerIPhoneHooks g_Hooks = {};
} // namespace

ShellScreenState& GetShellScreenState() {
    return g_State;
}

void ResetShellScreenState() {
    g_State = {};
}

void AlignRequestedSizeWithOrientation(int32_t orientation) {
    ShellScreenState& s = g_State;
    if (s.requestedWidth <= 0 || s.requestedHeight <= 0) {
        return;
    }
    const bool portrait = orientation == 1 || orientation == 2;
    const bool landscape = orientation == 3 || orientation == 4;
    if ((portrait && s.requestedHeight < s.requestedWidth) || (landscape && s.requestedWidth < s.requestedHeight)) {
        std::swap(s.requestedWidth, s.requestedHeight);
    }
}

int32_t ReportShellSurfaceSize(int32_t width, int32_t height, int32_t orientation) {
    ShellScreenState& s = g_State;
    s.surfaceWidth = width;
    s.surfaceHeight = height;
    s.contentOrientation = orientation;
    if (orientation == 0) {
        return 0;
    }
    if (height < width && (orientation == 1 || orientation == 2)) {
        s.contentOrientation = orientation == 1 ? 3 : 4;
    } else if (width < height && (orientation == 3 || orientation == 4)) {
        s.contentOrientation = orientation == 3 ? 2 : 1;
    }
    AlignRequestedSizeWithOrientation(s.contentOrientation);
    if (s.requestedOrientation != 5) {
        s.requestedOrientation = s.contentOrientation;
    }
    s.screenWidth = s.requestedWidth > 0 ? s.requestedWidth : width;
    s.screenHeight = s.requestedHeight > 0 ? s.requestedHeight : height;
    return s.contentOrientation;
}

int32_t RequestedShellOrientation() {
    return g_State.requestedOrientation == 5 ? g_State.contentOrientation : g_State.requestedOrientation;
}

void SetScreenManagerIPhoneHooks(const ScreenManagerIPhoneHooks& hooks) {
    g_Hooks = hooks;
}

void ScreenManagerIPhone::SetRequestedResolution(int32_t width, int32_t height, int32_t fullscreen,
                                                 int32_t refreshRate) {
    ScreenManager::SetRequestedResolution(width, height, fullscreen, refreshRate);
    g_State.requestedWidth = width;
    g_State.requestedHeight = height;
    AlignRequestedSizeWithOrientation(RequestedShellOrientation());
}

ScreenResolution ScreenManagerIPhone::GetCurrentResolution() const {
    return {g_State.screenWidth, g_State.screenHeight, 60};
}

int32_t ScreenManagerIPhone::GetSleepTimeout() const {
    return IsIdleTimerDisabled() ? -1 : 15;
}

void ScreenManagerIPhone::SetSleepTimeout(int32_t timeout) {
    SetIdleTimerDisabled(timeout == -1);
}

// A request shows at once, before the next surface report applies it.
int32_t ScreenManagerIPhone::GetWidth() const {
    return g_State.requestedWidth > 0 ? g_State.requestedWidth : g_State.screenWidth;
}

int32_t ScreenManagerIPhone::GetHeight() const {
    return g_State.requestedHeight > 0 ? g_State.requestedHeight : g_State.screenHeight;
}

float ScreenManagerIPhone::GetDPI() const {
    return g_Hooks.deviceDPI != nullptr ? g_Hooks.deviceDPI() : 0.0f;
}

void ScreenManagerIPhone::RequestOrientation(int32_t orientation) {
    ScreenManager::RequestOrientation(orientation);
    g_State.requestedOrientation = orientation;
    AlignRequestedSizeWithOrientation(RequestedShellOrientation());
}

int32_t ScreenManagerIPhone::GetScreenOrientation() const {
    return g_State.contentOrientation;
}

void ScreenManagerIPhone::SetScreenOrientation(int32_t) {
    LogToConsoleF("DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
}

ScreenManager* CreateScreenManagerIPhone() {
    return new ScreenManagerIPhone();
}
