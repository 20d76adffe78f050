#include "Runtime/Graphics/Drawing/SplashScreen.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Drawing/ScreenDrawing.h"
#include "Runtime/Graphics/Texture/ScreenManager.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Managers/BuildSettings.h"
#include "Runtime/Managers/PlayerSettings.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/SceneManager/BuiltinResources.h"
#include "Runtime/Threads/Clock.h"

#include <algorithm>

namespace {

GUIDrawingHooks gHooks = {};
Texture2D* gWatermark = nullptr;
int32_t gWatermarkInstanceID = 0;

constexpr float kSplashClear[4] = {0.13333334f, 0.17254902f, 0.21568628f, 1.0f};

uint8_t ToByte(float v) {
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

ColorRGBA32 ToColor(float r, float g, float b, float a) {
    return {ToByte(r), ToByte(g), ToByte(b), ToByte(a)};
}

Texture2D* LoadBuiltinTexture(const char* name) {
    return static_cast<Texture2D*>(GetBuiltinResources().GetResource(kTexture2DClassID, name));
}

void Draw(float x, float y, float width, float height, Texture* texture, ColorRGBA32 tint) {
    if (gHooks.drawGUITexture != nullptr) {
        gHooks.drawGUITexture(x, y, width, height, texture, tint);
    }
}

void ScreenSize(int32_t& width, int32_t& height) {
    ScreenManager* screen = GetScreenManagerOrNull();
    width = screen != nullptr ? screen->GetWidth() : 0;
    height = screen != nullptr ? screen->GetHeight() : 0;
}

} // namespace

void SetGUIDrawingHooks(const GUIDrawingHooks& hooks) {
    gHooks = hooks;
}

const GUIDrawingHooks& GetGUIDrawingHooks() {
    return gHooks;
}

float SplashAlpha(float t) {
    const float c = std::clamp((t - kSplashFadeStart) / kSplashFadeLength, 0.0f, 1.0f);
    return 1.0f - (3.0f * c * c - 2.0f * c * c * c);
}

int32_t DrawWatermark(Texture2D* texture, int32_t top) {
    if (texture == nullptr) {
        return 0;
    }
    int32_t width = 0, height = 0;
    ScreenSize(width, height);
    const int32_t textureWidth = texture->GetDataWidth();
    const int32_t textureHeight = texture->GetDataHeight();
    const int32_t x = width - textureWidth - 1;
    const int32_t y = top >= 0 ? top : height + top + 1 - textureHeight;
    Draw(float(x), float(y), float(textureWidth), float(textureHeight), texture, ToColor(0.5f, 0.5f, 0.5f, 0.5f));
    return textureHeight;
}

void DrawSplashScreen(float t) {
    Texture2D* logo = LoadBuiltinTexture("DirevSplash-cube.png");
    Texture2D* text = LoadBuiltinTexture("DirevSplash-text.png");
    if (logo == nullptr || text == nullptr) {
        return;
    }
    int32_t width = 0, height = 0;
    ScreenSize(width, height);
    const int32_t m = std::min(width, height);
    const int32_t u = float(m) >= 512.0f * 2.3f ? 512 : 256;

    GfxDevice& device = GetGfxDevice();
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame) {
        device.BeginFrame();
    }
    if (!device.IsValidState()) {
        device.HandleInvalidState();
        return;
    }
    ClearRenderTarget(kGfxClearAll, kSplashClear, 1.0f, 0);
    const Matrix4x4f world = device.GetWorldMatrix();
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f projection = device.GetProjectionMatrix();
    if (gHooks.loadFullScreenPixelMatrix != nullptr) {
        gHooks.loadFullScreenPixelMatrix();
    }
    const float alpha = SplashAlpha(t);
    Draw(float(width / 2 - u / 2), float(u / 9 + height / 2 + u / 2), float(u), float(-u), logo,
         ToColor(0.5f, 0.5f, 0.5f, alpha));
    const auto g = static_cast<int32_t>(float(u) * 1.2f);
    const auto j = static_cast<int32_t>(float(g) * 0.213f);
    Draw(float(width / 2 - g / 2), float(u / -3 + height / 2 + j / 2), float(g), float(-j), text,
         ToColor(1.0f, 1.0f, 1.0f, alpha));
    if (beganFrame) {
        device.EndFrame();
        device.NotifyDynamicVBOFrame(static_cast<uint16_t>(DynamicVBO::AdvanceFrame()));
    }
    device.SetWorldMatrix(world);
    device.SetViewMatrix(view);
    device.SetProjectionMatrix(projection);
}

void DrawSplashAndWatermarks() {
    const BuildSettings* build = GetBuildSettings();
    if (build != nullptr && build->isDebugBuild) {
        // Kept once loaded; looked up again only when it went away.
        if (gWatermark == nullptr || FindObjectByInstanceID(gWatermarkInstanceID) != gWatermark) {
            gWatermark = LoadBuiltinTexture("DirevWaterMark-dev.png");
            gWatermarkInstanceID = gWatermark != nullptr ? gWatermark->GetInstanceID() : 0;
        }
        DrawWatermark(gWatermark, 3);
    }
    const PlayerSettings* settings = GetPlayerSettings();
    const auto t = static_cast<float>(GetTimeSinceStartupSeconds());
    if (settings != nullptr && settings->m_ShowDirevSplashScreen && t < kSplashDuration) {
        DrawSplashScreen(t);
    }
}
