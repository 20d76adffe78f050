#include "Runtime/SceneManager/UnloadAllObjects.h"

#include "Runtime/GameObjects/GameObjectUtility.h"
#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/SceneManager/LoadingHooks.h"
#include "Runtime/SceneManager/PersistentManager.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace {

template <class Predicate>
void DestroyGameObjects(Predicate keep) {
    dynamic_array<int32_t> ids(kMemTempAlloc);
    FindAllInstanceIDsOfClass(kGameObjectClassID, ids, false);
    for (int32_t id : ids) {
        Object* object = FindObjectByInstanceID(id);
        if (object != nullptr && !keep(*object)) {
            DestroyObjectChecked(object);
        }
    }
}

template <class Predicate>
void DeleteObjects(Predicate keep) {
    dynamic_array<int32_t> ids(kMemTempAlloc);
    FindAllInstanceIDsOfClass(kObjectClassID, ids, false);
    for (int32_t id : ids) {
        Object* object = FindObjectByInstanceID(id);
        if (object != nullptr && !keep(*object)) {
            DeleteObject(object);
        }
    }
}

bool IsManager(const Object& object) {
    return object.IsDerivedFromClassID(kGameManagerClassID);
}

} // namespace

void UnloadAllObjectsAtShutdown() {
    const LoadingHooks& hooks = GetLoadingHooks();
    GetGlobalCallbacks().beforeObjectCleanup.Invoke();

    DestroyGameObjects([](const Object& object) { return HasKeepMark(object) || object.IsPersistent(); });
    DestroyGameObjects([](const Object& object) { return object.IsPersistent(); });

    Mutex::AutoLock lock(GetObjectRegistryLock());
    if (hooks.releaseTextRendering != nullptr) {
        hooks.releaseTextRendering();
    }
    if (hooks.deleteAllTemporaryTextures != nullptr) {
        hooks.deleteAllTemporaryTextures();
    }
    if (hooks.clearShaderCachedObjects != nullptr) {
        hooks.clearShaderCachedObjects();
    }

    DeleteObjects([](const Object& object) { return IsManager(object) || HasKeepMark(object); });
    GetGlobalCallbacks().afterObjectCleanup.Invoke();
    DeleteObjects([](const Object& object) { return IsManager(object); });

    PersistentManager* persistent = GetPersistentManager();
    for (int32_t slot = kManagerCount - 1; slot >= 1; --slot) {
        Object* manager = GetManagerFromTable(slot);
        if (manager == nullptr) {
            continue;
        }
        if (persistent != nullptr) {
            persistent->DetachFromFile(manager->GetInstanceID(), 0);
        }
        DeleteObject(manager);
        SetManagerInTable(slot, nullptr);
    }
    DeleteObjects([](const Object&) { return false; });

    if (hooks.resetMaterialSharedData != nullptr) {
        dynamic_array<Object*> materials(kMemTempAlloc);
        FindAllObjectsOfClass(kMaterialClassID, materials, false);
        for (Object* material : materials) {
            hooks.resetMaterialSharedData(*material);
        }
    }
    if (hooks.waitForScreenshot != nullptr) {
        hooks.waitForScreenshot();
    }
}
