#pragma once

#include "Runtime/Managers/GameManager.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/LabelAllocator.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <utility>
#include <vector>

// The built player: its scenes in build order, their level files, the hashes the build was made with
// and a few rendering switches. Manager table slot 10.
class BuildSettings : public GlobalGameManager {
public:
    static constexpr int32_t kClassID = kBuildSettingsClassID;
    static constexpr const char* kClassName = "BuildSettings";

    template <typename T>
    using Array = std::vector<T, LabelAllocator<T, kMemManager>>;
    using ClassHash = std::pair<int32_t, Hash128>;
    using ScriptHash = std::pair<Hash128, Hash128>;

    BuildSettings(MemoryLabel label, ObjectCreationMode mode);

    int32_t GetClassID() const override { return kClassID; }
    void AfterLoad(AwakeFromLoadMode mode) override;
    DECLARE_OBJECT_TRANSFER()

    // "level<i>" for a scene index below the scene count, else empty.
    EngineString GetLevelFileName(int32_t index) const;
    // The first scene whose file name without extension, or whose path without extension and without
    // its first folder, equals `name` ignoring ASCII case; -1 when none.
    int32_t FindSceneIndex(const char* name) const;
    // All zero when absent. The tables must be in key order (as the build writes them).
    Hash128 GetRuntimeClassHash(int32_t classID) const;
    Hash128 GetScriptHash(const Hash128& key) const;
    uint32_t GetContentVersionNumber() const { return m_VersionNumber; }

    Array<EngineString> scenes;
    Array<EngineString> levels; // not stored; rebuilt after loading
    Array<EngineString> preloadedPlugins;
    Array<ClassHash> runtimeClassHashes; // sorted by class identifier
    Array<ScriptHash> scriptHashes;      // sorted by key, halves compared as unsigned numbers
    bool enableDynamicBatching = true;
    bool hasShadows = true;
    bool hasSoftShadows = true;
    bool hasLocalLightShadows = true;
    bool isDebugBuild = true;
    bool usesOnMouseEvents = true;
    bool hasClusterRendering = false;
    // Grants access to the build's online services: never logged or shown.
    EngineString m_AuthToken;
    EngineString m_Version{"1.6.0"};
    dynamic_array<int32_t> m_GraphicsAPIs{kMemManager};

private:
    uint32_t m_VersionNumber; // numeric form of m_Version
};

// Null before the global managers are loaded.
BuildSettings* GetBuildSettings();
// Orders script-hash keys: first 64-bit half, then the second, both unsigned.
bool ScriptHashKeyLess(const Hash128& a, const Hash128& b);
