#include "Runtime/Graphics/Texture/ScreenManager.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Managers/PlayerSettings.h"
#include "Runtime/Objects/ClassRegistry.h"

namespace {

ScreenManager* gScreenManager = nullptr;
ScreenManagerFactory gFactory = nullptr;
ScreenShellHooks gShellHooks = {};

constexpr uint32_t kRuntimeHiddenFlags = 61;

} // namespace

void LowerResBlitTexture::CleanupBeforeDestroy() {
    if (IsGfxDeviceCreated()) {
        GetGfxDevice().UnregisterNativeTexture(GetTextureID());
    }
    // The ID stays reserved: skip the texture's own clean-up, keep the object's.
    NamedObject::CleanupBeforeDestroy();
}

// --- Requests.

void ScreenManager::SetRequestedResolution(int32_t width, int32_t height, int32_t fullscreen, int32_t refreshRate) {
    m_RequestedWidth = width;
    m_RequestedHeight = height;
    m_RequestedFullscreen = fullscreen;
    m_RequestedRefreshRate = refreshRate;
}

ScreenResolution ScreenManager::ResolveRequest(bool& fullscreen) const {
    ScreenResolution resolution;
    resolution.width = m_RequestedWidth != -1 ? m_RequestedWidth : GetWidth();
    resolution.height = m_RequestedHeight != -1 ? m_RequestedHeight : GetHeight();
    fullscreen = m_RequestedFullscreen != -1 ? m_RequestedFullscreen == 1 : IsFullscreen();
    resolution.refreshRate = m_RequestedRefreshRate != -1 ? m_RequestedRefreshRate : GetCurrentResolution().refreshRate;
    return resolution;
}

bool ScreenManager::ApplyRequestedResolution() {
    if (m_RequestedWidth == -1 && m_RequestedHeight == -1 && m_RequestedFullscreen == -1 &&
        m_RequestedRefreshRate == -1) {
        return false;
    }
    bool fullscreen = false;
    const ScreenResolution resolution = ResolveRequest(fullscreen);
    SetResolutionImmediate(resolution.width, resolution.height, fullscreen, resolution.refreshRate);
    m_RequestedWidth = m_RequestedHeight = m_RequestedFullscreen = m_RequestedRefreshRate = -1;
    return true;
}

void ScreenManager::RequestCurrentResolution() {
    bool fullscreen = false;
    const ScreenResolution resolution = ResolveRequest(fullscreen);
    SetRequestedResolution(resolution.width, resolution.height, fullscreen ? 1 : 0, resolution.refreshRate);
}

void ScreenManager::SetPointerInsideScreen(bool inside) {
    m_PointerInsideScreen = inside;
    ApplyPlatformFlagA(QueryPlatformFlagA() && QueryPlatformModeA() != 1);
}

void ScreenManager::SetRequestedFlagB(bool value) {
    m_RequestedFlagB = value;
    if (!value) {
        ApplyPlatformFlagB(false);
    }
}

// --- Orientation.

void ScreenManager::SetAutorotationEnabled(int32_t orientationBit, bool enabled) {
    m_AutorotationMask = enabled ? (m_AutorotationMask | orientationBit) : (m_AutorotationMask & ~orientationBit);
    if (gShellHooks.attemptRotationToDeviceOrientation != nullptr) {
        gShellHooks.attemptRotationToDeviceOrientation();
    }
}

void ScreenManager::InitAutorotationFromPlayerSettings() {
    const PlayerSettings* settings = GetPlayerSettings();
    if (settings == nullptr) {
        return;
    }
    SetAutorotationEnabled(kRotatePortrait, settings->allowedAutorotateToPortrait);
    SetAutorotationEnabled(kRotatePortraitUpsideDown, settings->allowedAutorotateToPortraitUpsideDown);
    SetAutorotationEnabled(kRotateLandscapeRight, settings->allowedAutorotateToLandscapeRight);
    SetAutorotationEnabled(kRotateLandscapeLeft, settings->allowedAutorotateToLandscapeLeft);
}

void ScreenManager::InitOrientationFromPlayerSettings(int32_t defaultOrientation) {
    static constexpr int32_t kOrientations[4] = {kPortrait, kPortraitUpsideDown, kLandscapeRight, kLandscapeLeft};
    if (defaultOrientation >= 0 && defaultOrientation < 4) {
        RequestOrientation(kOrientations[defaultOrientation]);
    }
}

LowerResBlitTexture* ScreenManager::GetLowerResBlitTexture() {
    if (m_LowerResBlitTexture == nullptr) {
        auto* texture = static_cast<LowerResBlitTexture*>(
            ProduceObjectOfClass<LowerResBlitTexture>(kMemTexture, kCreateObjectDefault));
        RegisterRuntimeObject(texture);
        texture->Reset();
        texture->AfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        texture->SetHideFlags(kRuntimeHiddenFlags);
        m_LowerResBlitTexture = texture;
    }
    return m_LowerResBlitTexture;
}

// --- The instance.

void SetScreenManagerFactory(ScreenManagerFactory factory) {
    gFactory = factory;
}

void CreateScreenManager() {
    gScreenManager = gFactory != nullptr ? gFactory() : new HeadlessScreenManager();
}

void DestroyScreenManager() {
    if (gScreenManager != nullptr) {
        delete gScreenManager;
        gScreenManager = nullptr;
    }
}

ScreenManager& GetScreenManager() {
    return *gScreenManager;
}

ScreenManager* GetScreenManagerOrNull() {
    return gScreenManager;
}

void SetScreenShellHooks(const ScreenShellHooks& hooks) {
    gShellHooks = hooks;
}
