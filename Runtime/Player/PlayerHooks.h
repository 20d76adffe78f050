#pragma once

#include "Runtime/Utilities/EngineString.h"

#include <cstdint>

class HardwareInfoReporter;
class JobQueue;

// The screen manager, which sits with the platform shell above this layer. Until the shell installs its
// screen, every question is answered as a headless screen: 1280 x 720 at 60 Hz, no resolution pending.
// Any member may be null.
struct ScreenManagerHooks {
    void (*create)();
    void (*destroy)();
    float (*refreshRate)();
    int32_t (*width)();
    int32_t (*height)();
    void (*setPointerInside)(bool inside);
    // True when it applied a requested resolution.
    bool (*applyPendingResolution)();
    void (*releaseCursor)();
};
void SetScreenManagerHooks(const ScreenManagerHooks& hooks);
const ScreenManagerHooks& GetScreenManagerHooks();
float GetScreenRefreshRate();
int32_t GetScreenWidth();
int32_t GetScreenHeight();

// What start-up, the frame and shutdown ask of the platform shell. The defaults are headless: nothing
// to report, deliver, sync or release, one display.
struct PlatformShellHooks {
    void (*reportHardwareInfo)(HardwareInfoReporter& reporter);
    void (*releaseHardwareInfo)(HardwareInfoReporter& reporter);
    void (*deliverPendingApplicationEvents)();
    void (*deliverQueuedPlatformScriptCall)();
    void (*syncPreferences)();
    void (*releasePlatformInput)();
    void (*notifyFrameRateChange)(int32_t rate);
    int32_t (*displayCount)();
    // Whether a display is active, and its rendering size (false when it does not exist).
    bool (*isDisplayActive)(int32_t display);
    bool (*displayRenderingSize)(int32_t display, int32_t& width, int32_t& height);
    // Ends the process at once, abnormally, for the crash reporter; it does not return. Null: abort(3).
    void (*stopProcess)();
};
void SetPlatformShellHooks(const PlatformShellHooks& hooks);
const PlatformShellHooks& GetPlatformShellHooks();

// The graphics modules above this layer that start-up and the frame call: shaders, materials, render
// textures, the temporary texture pool, skinning, dynamic geometry, renderers, particles and cameras.
// Each module fills its members; a null member is a module that is absent and its step is skipped.
struct PlayerGraphicsHooks {
    void (*initializeShaders)();
    // Prepares every shader of the graphics settings' always-included list.
    void (*prepareAlwaysIncludedShaders)();
    // -1 takes the time from the time manager.
    void (*initializeShaderTime)(float time);
    void (*updateMaterialPropertySheets)();
    void (*setActiveRenderTextureNone)();
    void (*updateProceduralMaterials)();
    void (*createTemporaryTexturePool)();
    void (*ageTemporaryTextures)(int32_t frames);
    void (*updateAllSkinnedMeshes)();
    uint16_t (*nextDynamicGeometryFrame)();
    void (*updateRendererVisibility)();
    void (*clearPerFrameSceneEntries)();
    void (*syncParticleJobsAndUpdateRenderers)();
    void (*renderOffscreenCameras)();
    void (*renderCameras)(int32_t display);
    // Rebuilds or resets the shaders whose programs failed this frame.
    void (*processShaderQueues)();
    // Warms up the shader variant collections the graphics settings preload.
    void (*warmUpPreloadedShaders)();
};
void SetPlayerGraphicsHooks(const PlayerGraphicsHooks& hooks);
const PlayerGraphicsHooks& GetPlayerGraphicsHooks();
