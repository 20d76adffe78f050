// What the texture layer installs at start-up: its classes, the quality settings' texture controls and
// the device's reload of every texture, the half-float tables of the pixel converters, and the temporary
// render-texture pool's steps of start-up, frame, scene loading and shutdown.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/ScreenManager.h"
#include "Runtime/Graphics/Texture/TemporaryTexturePool.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/Texture3D.h"
#include "Runtime/Managers/QualitySettings.h"
#include "Runtime/Math/FloatToHalfConverter.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Player/EngineCleanup.h"
#include "Runtime/Player/PlayerHooks.h"
#include "Runtime/SceneManager/LoadingHooks.h"
#include "Runtime/Utilities/StaticInitialize.h"

namespace {

constexpr BuiltClass kClasses[] = {
    BuiltAbstractClassOf<Texture>(), BuiltClassOf<Texture2D>(),     BuiltClassOf<Cubemap>(),
    BuiltClassOf<Texture3D>(),       BuiltClassOf<RenderTexture>(),
};

const bool gRegistered = [] {
    // The pixel converters read half floats through the tables from here on.
    InitializeHalfFloatTables();
    AddBuiltClasses(kClasses);
    QualitySettingsTargets targets = GetQualitySettingsTargets();
    targets.setAnisotropicFiltering = [](int32_t mode) { Texture::SetAnisotropicFilteringMode(mode, false); };
    targets.setMasterTextureLimit = &Texture::SetMasterTextureLimit;
    SetQualitySettingsTargets(targets);
    GfxTextureHooks hooks = GetGfxTextureHooks();
    hooks.reloadAllTextures = [] { Texture::ReloadAllTextures(true, true); };
    hooks.createRenderTextureMap = &RenderTexture::CreateRenderTextureMap;
    hooks.activateBackBuffer = [] { RenderTexture::SetActive(nullptr); };
    hooks.recreateAllRenderTextures = &RenderTexture::ReleaseAll;
    hooks.defaultTextureForDimension = [](int32_t dimension) {
        return static_cast<uint32_t>(GetDefaultTextureID(dimension));
    };
    SetGfxTextureHooks(hooks);

    // The screen manager answers the player's screen questions once it exists; before, the player's
    // headless answers stand.
    ScreenManagerHooks screen = GetScreenManagerHooks();
    screen.create = &CreateScreenManager;
    screen.destroy = &DestroyScreenManager;
    screen.refreshRate = [] {
        ScreenManager* manager = GetScreenManagerOrNull();
        return manager != nullptr ? float(manager->GetCurrentResolution().refreshRate) : 60.0f;
    };
    screen.width = [] {
        ScreenManager* manager = GetScreenManagerOrNull();
        return manager != nullptr ? manager->GetWidth() : 1280;
    };
    screen.height = [] {
        ScreenManager* manager = GetScreenManagerOrNull();
        return manager != nullptr ? manager->GetHeight() : 720;
    };
    screen.setPointerInside = [](bool inside) {
        if (ScreenManager* manager = GetScreenManagerOrNull()) {
            manager->SetPointerInsideScreen(inside);
        }
    };
    screen.applyPendingResolution = [] {
        ScreenManager* manager = GetScreenManagerOrNull();
        return manager != nullptr && manager->ApplyRequestedResolution();
    };
    screen.releaseCursor = [] {
        if (ScreenManager* manager = GetScreenManagerOrNull()) {
            manager->SetRequestedFlagB(false);
        }
    };
    SetScreenManagerHooks(screen);
    RenderTextureHooks renderTextures = GetRenderTextureHooks();
    renderTextures.screenSize = [](int32_t& width, int32_t& height) {
        ScreenManager* manager = GetScreenManagerOrNull();
        width = manager != nullptr ? manager->GetWidth() : 0;
        height = manager != nullptr ? manager->GetHeight() : 0;
    };
    SetRenderTextureHooks(renderTextures);

    PlayerGraphicsHooks graphics = GetPlayerGraphicsHooks();
    graphics.createTemporaryTexturePool = &CreateTemporaryTexturePool;
    graphics.ageTemporaryTextures = [](int32_t frames) {
        if (TemporaryTexturePool* pool = GetTemporaryTexturePool()) {
            pool->AgeOut(frames);
        }
    };
    SetPlayerGraphicsHooks(graphics);
    EngineCleanupHooks cleanup = GetEngineCleanupHooks();
    cleanup.destroyTemporaryTexturePool = &DestroyTemporaryTexturePool;
    SetEngineCleanupHooks(cleanup);
    LoadingHooks loading = GetLoadingHooks();
    loading.releaseUnusedTemporaryTextures = [](int32_t unusedFrames) {
        if (TemporaryTexturePool* pool = GetTemporaryTexturePool()) {
            pool->AgeOut(unusedFrames);
        }
    };
    loading.deleteAllTemporaryTextures = [] {
        if (TemporaryTexturePool* pool = GetTemporaryTexturePool()) {
            pool->ReleaseAll();
        }
    };
    SetLoadingHooks(loading);
    return true;
}();

} // namespace

// Reached from the library's registration file (Runtime/Graphics/Mesh/MeshRegistration.cpp), which the
// linker is asked for.
extern "C" const int VesprinTextureRegistration = 0;

// The asynchronous upload manager's start-up and shutdown are linked along with this file.
extern "C" const int VesprinAsyncUploadRegistration;
extern "C" const int* const VesprinTextureUsesAsyncUploadRegistration = &VesprinAsyncUploadRegistration;
