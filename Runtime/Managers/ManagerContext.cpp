#include "Runtime/Managers/ManagerContext.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/PersistentManagerServices.h"

#include <cstdio>

namespace {

ManagerTable gManagerTable{};

constexpr const char* kSlotClassNames[kManagerCount] = {
    "PlayerSettings",
    "InputManager",
    "TagManager",
    "AudioManager",
    "ScriptMapper",
    "VelaManager",
    "GraphicsSettings",
    "TimeManager",
    "DelayedCallManager",
    "PhysicsManager",
    "BuildSettings",
    "QualitySettings",
    "ResourceManager",
    "NetworkManager",
    "MasterServerInterface",
    "NavMeshAreas",
    "Physics2DSettings",
    "DirevAdsSettings",
    "ClusterInputManager",
    "RuntimeInitializeOnLoadManager",
    "CloudWebServicesManager",
    "DirevAnalyticsManager",
    "DirevConnectSettings",
    "SceneSettings",
    "RenderSettings",
    "LightmapSettings",
    "NavMeshSettings",
};

// The object with local identifier `localID` of the file; null when nothing loads or its class is unknown.
Object* LoadFileObject(const char* path, int64_t localID) {
    PersistentManagerServices* persistent = GetPersistentManagerServices();
    if (persistent == nullptr) {
        return nullptr;
    }
    Object* object = PPtr<Object>(persistent->InstanceIDForFileObject(path, localID)).Dereference();
    if (object == nullptr || FindClassRecord(object->GetCachedClassID()) == nullptr) {
        return nullptr;
    }
    return object;
}

} // namespace

void InitManagerTableClassIDs() {
    for (int32_t slot = 0; slot < kManagerCount; ++slot) {
        gManagerTable.classIDs[slot] = -1;
    }
    for (int32_t slot = 0; slot < kManagerCount; ++slot) {
        gManagerTable.classIDs[slot] = ClassIDFromName(kSlotClassNames[slot]);
    }
}

Object* GetManagerFromTable(int32_t slot) {
    return gManagerTable.managers[slot];
}

void* GetManagerPtrFromTable(int32_t slot) {
    return gManagerTable.managers[slot];
}

bool HasManagerInTable(int32_t slot) {
    return gManagerTable.managers[slot] != nullptr;
}

void SetManagerInTable(int32_t slot, Object* manager) {
    gManagerTable.managers[slot] = manager;
}

ManagerTable& GetManagerTable() {
    return gManagerTable;
}

const char* ManagerSlotClassName(int32_t slot) {
    return kSlotClassNames[slot];
}

bool IsPlayModeActive() {
    return true;
}

namespace {

EngineString FailedToLoadManagerText(int32_t slot) {
    char text[512];
    std::snprintf(text, sizeof(text),
                  "Failed to load %s (internal index #%i).\r\nMost likely data file is corrupted, or built "
                  "with mismatching\r\neditor and platform support versions.",
                  ClassNameOf(gManagerTable.classIDs[slot]), slot);
    return EngineString(text);
}

} // namespace

EngineString LoadGlobalGameManagers(const char* path) {
    constexpr int32_t kStartupSlots[] = {kPlayerSettings,   kInputManager,    kBuildSettings,
                                         kGraphicsSettings, kQualitySettings, kRuntimeInitializeOnLoadManager};
    for (int32_t slot : kStartupSlots) {
        Object* manager = LoadFileObject(path, slot + 1);
        gManagerTable.managers[slot] = manager;
        if (manager == nullptr || !manager->IsDerivedFromClassID(gManagerTable.classIDs[slot])) {
            return FailedToLoadManagerText(slot);
        }
    }
    return EngineString();
}

EngineString CheckFrameManagers() {
    for (int32_t slot : {kTimeManager, kDelayedCallManager}) {
        if (gManagerTable.classIDs[slot] != -1 && gManagerTable.managers[slot] == nullptr) {
            return FailedToLoadManagerText(slot);
        }
    }
    return EngineString();
}

EngineString LoadGameManagerAssets(const char* managersPath, const char* assetsPath, uint32_t slotMask) {
    for (int32_t slot = 0; slot < kGlobalManagerCount; ++slot) {
        if ((slotMask & (1u << slot)) == 0 || gManagerTable.classIDs[slot] == -1) {
            continue;
        }
        Object* manager = LoadFileObject(managersPath, slot + 1);
        // A damaged file may hold another class at a manager's place: it is never taken for the manager.
        const bool ofItsClass = manager != nullptr && manager->IsDerivedFromClassID(gManagerTable.classIDs[slot]);
        gManagerTable.managers[slot] = ofItsClass ? manager : nullptr;
        if (manager != nullptr && !ofItsClass) {
            return FailedToLoadManagerText(slot);
        }
    }
    Object* preload = LoadFileObject(assetsPath, 1);
    if (preload == nullptr || preload->GetCachedClassID() != kPreloadDataClassID) {
        return EngineString("PreloadData is missing. It should always be there.");
    }
    PersistentManagerServices* persistent = GetPersistentManagerServices();
    dynamic_array<int32_t> assets(kMemTempAlloc);
    persistent->GetPreloadDataAssets(*preload, assets);
    persistent->LoadObjects(assets);
    if (persistent->LoadFile(assetsPath) != 0) {
        return EngineString("PlayerInitEngineGraphics: Loading game manager assets failed");
    }
    persistent->RaiseIdentifierCounters();
    // The run-time counter must move even when the manager does not raise it itself.
    RaiseInstanceIDCounter();
    return EngineString();
}
