#include "Runtime/Player/PlayerHooks.h"

namespace {

ScreenManagerHooks gScreen{};
PlatformShellHooks gShell{};
PlayerGraphicsHooks gGraphics{};

} // namespace

void SetScreenManagerHooks(const ScreenManagerHooks& hooks) {
    gScreen = hooks;
}
const ScreenManagerHooks& GetScreenManagerHooks() {
    return gScreen;
}
float GetScreenRefreshRate() {
    return gScreen.refreshRate != nullptr ? gScreen.refreshRate() : 60.0f;
}
int32_t GetScreenWidth() {
    return gScreen.width != nullptr ? gScreen.width() : 1280;
}
int32_t GetScreenHeight() {
    return gScreen.height != nullptr ? gScreen.height() : 720;
}

void SetPlatformShellHooks(const PlatformShellHooks& hooks) {
    gShell = hooks;
}
const PlatformShellHooks& GetPlatformShellHooks() {
    return gShell;
}

void SetPlayerGraphicsHooks(const PlayerGraphicsHooks& hooks) {
    gGraphics = hooks;
}
const PlayerGraphicsHooks& GetPlayerGraphicsHooks() {
    return gGraphics;
}
