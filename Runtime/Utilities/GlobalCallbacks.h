#pragma once

#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Utilities/CallbackArray.h"

#include <cstddef>
#include <cstdint>

// Types of the subsystems that fire or listen to these lists.
class RuntimeScene;
struct LoadedSceneData;
class GenericSlowGarbageCollector;
class Camera;
struct CameraMatrices;
struct CullResults;
class BaseRenderer;

// The fixed lists through which modules hook into start-up, loading, rendering, culling, logging and
// shutdown. Members are in list-number order (0-41); unnamed slots are never registered into or fired.
struct GlobalCallbacks {
    CallbackArray<void()> sceneReplaced;                                           // 0
    CallbackArray<void()> animationModules;                                        // 1
    CallbackArray<void(RuntimeScene* scene)> sceneUnloading;                       // 2
    CallbackArray<void()> assetsUnloaded;                                          // 3
    CallbackArray<void()> loadingThreadWake;                                       // 4
    CallbackArray<void(RuntimeScene*, LoadedSceneData*, int32_t)> sceneLoaded;     // 5 (scene, data, load mode)
    CallbackArray<void(RuntimeScene*, LoadedSceneData*, int32_t)> sceneLoadedLate; // 6
    CallbackArray<void(GenericSlowGarbageCollector& collector)> unusedAssetScan;   // 7
    CallbackArray<void()> sceneLoadFinished;                                       // 8
    CallbackArray<void()> unused9;                                                 // 9
    CallbackArray<void()> managersLoaded;                                          // 10
    CallbackArray<void()> beforeGraphicsDevice;                                    // 11
    CallbackArray<void()> graphicsInitialized;                                     // 12
    CallbackArray<void()> beforeObjectCleanup;                                     // 13
    CallbackArray<void()> afterObjectCleanup;                                      // 14
    CallbackArray<void()> unused15;                                                // 15
    CallbackArray<void()> unused16;                                                // 16
    CallbackArray<void()> unused17;                                                // 17
    CallbackArray<void()> unused18;                                                // 18
    CallbackArray<void()> unused19;                                                // 19
    CallbackArray<void(bool paused)> pauseChanged;                                 // 20 (true for pause state 2)
    CallbackArray<void()> beforeShutdown;                                          // 21
    CallbackArray<void()> unused22;                                                // 22
    CallbackArray<void()> unused23;                                                // 23
    CallbackArray<void()> graphicsFrame;                                           // 24
    CallbackArray<void(Camera&, const CameraMatrices&)> cameraRender;              // 25 (view values)
    CallbackArray<void(Camera&)> cameraRenderOnRequest;                            // 26
    CallbackArray<void(CullResults&)> cullingDone;                                 // 27
    // 28 + t: visible renderers of renderer type t (0-10), their count, the camera.
    CallbackArray<void(BaseRenderer* const*, size_t, Camera&)> rendererTypeCulling[11]; // 28-38
    CallbackArray<LogMessageListenerSignature> logMessage;                              // 39
    CallbackArray<void(RuntimeScene* previous, RuntimeScene* next)> activeSceneChanged; // 40
    CallbackArray<void(bool released, void* context)> graphicsContext;                  // 41
};

// The one record; exists from static initialisation to the end of the process.
GlobalCallbacks& GetGlobalCallbacks();
