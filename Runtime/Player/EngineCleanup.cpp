#include "Runtime/Player/EngineCleanup.h"

#include "Runtime/AssetBundles/BackgroundJobQueue.h"
#include "Runtime/GameObjects/GameObjectUtility.h"
#include "Runtime/Managers/GraphicsDeviceHooks.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Player/ModuleLifecycle.h"
#include "Runtime/SceneManager/BuiltinResources.h"
#include "Runtime/SceneManager/UnloadAllObjects.h"

namespace {

EngineCleanupHooks gHooks{};
bool gGraphicsInitialized = false;

void Call(void (*function)()) {
    if (function != nullptr) {
        function();
    }
}

} // namespace

void SetEngineCleanupHooks(const EngineCleanupHooks& hooks) {
    gHooks = hooks;
}

const EngineCleanupHooks& GetEngineCleanupHooks() {
    return gHooks;
}

void SetEngineGraphicsInitialized(bool initialized) {
    gGraphicsInitialized = initialized;
}

bool IsEngineGraphicsInitialized() {
    return gGraphicsInitialized;
}

void CleanupEngine() {
    if (IsGraphicsDeviceCreated()) {
        Call(GetGraphicsDeviceHooks().finishRendering);
    }
    UnloadAllObjectsAtShutdown();
    CleanupAllClasses();
    RunModuleCleanupHooks(GetModuleLifecycleCallbacks());
    Call(gHooks.releaseLightingDeviceResources);
    Call(gHooks.destroyTemporaryTexturePool);
    CleanupEngineGraphicsResources();
    StopBatchDeleteThread();
    GetBackgroundJobQueue().Stop();
    Call(gHooks.releaseJobWorkers);
    Call(gHooks.deleteScreenManager);
}

void CleanupEngineGraphicsResources() {
    if (!gGraphicsInitialized) {
        return;
    }
    Call(gHooks.releaseShaderDefaults);
    GetBuiltinResources().UnloadAll();
    gGraphicsInitialized = false;
}
