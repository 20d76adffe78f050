#pragma once

#include "Runtime/Utilities/EngineString.h"

#include <cstdint>

class Object;

// Slots of the manager table. 0-22 hold project-wide managers, 23-26 per-scene ones.
enum ManagerSlot : int32_t {
    kPlayerSettings = 0,
    kInputManager = 1,
    kTagManager = 2,
    kAudioManager = 3,
    kScriptMapper = 4,
    kVelaManager = 5,
    kGraphicsSettings = 6,
    kTimeManager = 7,
    kDelayedCallManager = 8,
    kPhysicsManager = 9,
    kBuildSettings = 10,
    kQualitySettings = 11,
    kResourceManager = 12,
    kNetworkManager = 13,
    kMasterServerInterface = 14,
    kNavMeshAreas = 15,
    kPhysics2DSettings = 16,
    kDirevAdsSettings = 17,
    kClusterInputManager = 18,
    kRuntimeInitializeOnLoadManager = 19,
    kCloudWebServicesManager = 20,
    kDirevAnalyticsManager = 21,
    kDirevConnectSettings = 22,
    kGlobalManagerCount = 23,
    kSceneSettings = 23,
    kRenderSettings = 24,
    kLightmapSettings = 25,
    kNavMeshSettings = 26,
    kManagerCount = 27,
};

struct ManagerTable {
    Object* managers[kManagerCount];
    int32_t classIDs[kManagerCount]; // -1 for classes this engine does not have
};

// Looks every slot's class name up; after the classes are registered.
void InitManagerTableClassIDs();
// Slot 0-26; null when empty.
Object* GetManagerFromTable(int32_t slot);
void* GetManagerPtrFromTable(int32_t slot);
bool HasManagerInTable(int32_t slot);
void SetManagerInTable(int32_t slot, Object* manager);
ManagerTable& GetManagerTable();
// The class name looked up for a slot.
const char* ManagerSlotClassName(int32_t slot);
// Always true in the player.
bool IsPlayModeActive();

// After the managers' assets: the failure text when a manager every frame uses is missing (a damaged
// "globalgamemanagers"), empty otherwise.
EngineString CheckFrameManagers();

// Loads the six start-up managers from "globalgamemanagers"; the failure text, empty on success.
EngineString LoadGlobalGameManagers(const char* path);
// Loads every project-wide manager of the mask, the preload data's assets and the assets file.
EngineString LoadGameManagerAssets(const char* managersPath, const char* assetsPath, uint32_t slotMask);
