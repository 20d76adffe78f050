#pragma once

#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Object;
class PreloadData;

// What loading, scene activation and the shutdown unload ask of subsystems that sit above this layer
// (graphics device, renderers, procedural materials, keyboard, scripting, text rendering, shaders).
// Each subsystem fills its members at start-up; a null member means the subsystem is absent and its
// step is skipped.
struct LoadingHooks {
    // Renderers and device: the quality level's upload time slice and buffer size go to the device.
    void (*applyAsyncUploadSettings)();
    // Whether a just-read object waits for an asynchronous upload, and its fence.
    bool (*pendingUpload)(Object& object, void** fence, int64_t* fenceValue);
    bool (*isUploadFenceDone)(void* fence, int64_t fenceValue);
    // The temporary render-texture pool, when it exists.
    void (*releaseUnusedTemporaryTextures)(int32_t unusedFrames);
    void (*deleteAllTemporaryTextures)();
    void (*registerPendingRenderers)();

    // Procedural materials: present only when the system exists.
    void (*countProceduralLoad)();
    bool (*proceduralHasPendingWork)();
    void (*proceduralUpdate)(bool stopping);
    void (*proceduralFinishPending)();

    // Asset bundles: the path of a streamed scene of a loaded bundle (false when none), and the
    // assets of the bundles a preload list depends on.
    bool (*streamedScenePath)(const char* sceneName, EngineString& path);
    void (*collectBundlePreloadObjects)(const PreloadData& preload, dynamic_array<int32_t>& instanceIDs);

    // Platform shell.
    void (*hideKeyboard)();
    // Scripting runtime: the loading thread joins the main domain while it runs.
    void* (*scriptingCurrentDomain)();
    void (*scriptingAttachThread)(void* domain);
    void (*scriptingDetachThread)();
    void (*garbageCollectScriptHeap)();

    // Scene post-load steps of other modules.
    void (*animationSceneLoaded)();
    void (*applyCurrentQualityLevel)();

    // Shutdown unload.
    void (*releaseTextRendering)();
    void (*clearShaderCachedObjects)();
    void (*resetMaterialSharedData)(Object& material);
    void (*waitForScreenshot)();
};

// Start-up (and tests); an empty record removes every neighbour.
void SetLoadingHooks(const LoadingHooks& hooks);
const LoadingHooks& GetLoadingHooks();
