#pragma once

// What the engine clean-up asks of subsystems above this layer; each fills its members at start-up, a
// null member is skipped.
struct EngineCleanupHooks {
    // Lighting and shadows: the two device resources they keep cached.
    void (*releaseLightingDeviceResources)();
    void (*destroyTemporaryTexturePool)();
    // Shader layer: its cached default shader and keyword cache.
    void (*releaseShaderDefaults)();
    void (*releaseJobWorkers)();
    void (*deleteScreenManager)();
};
void SetEngineCleanupHooks(const EngineCleanupHooks& hooks);
const EngineCleanupHooks& GetEngineCleanupHooks();

// Set at the end of the engine's graphics initialisation (which also fills the built-in resources).
void SetEngineGraphicsInitialized(bool initialized);
bool IsEngineGraphicsInitialized();

// Player shutdown, after the loading thread has stopped: destroys every object, then releases the engine
// services (module clean-up hooks, graphics resources, batch-delete worker, background job queue).
void CleanupEngine();
// Only while the graphics-initialised flag is set: releases the shader defaults and the built-in
// resources, then clears the flag.
void CleanupEngineGraphicsResources();
