#pragma once

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/SharedString.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class PreloadData;

using BundleDependencyNames = std::vector<SharedString, LabelAllocator<SharedString, kMemDefault>>;

// The loaded bundles by bundle name and the scenes that streamed-scene bundles provide. Bundles are
// plain pointers: registration and unregistration bracket a bundle's life.
class AssetBundleManager {
public:
    void RegisterBundle(AssetBundle& bundle);
    void UnregisterBundle(AssetBundle& bundle);
    // The bundle among `bundle` and the registered bundles named in `dependencies` whose assets include
    // the object, after appending that asset's preload range to `out`; null when none.
    AssetBundle* FindBundleContainingAsset(int32_t instanceID, AssetBundle* bundle,
                                           const BundleDependencyNames& dependencies, dynamic_array<int32_t>& out);
    // Replaces the list by the objects to load, dependencies included: scripts first, then file order.
    void CollectPreloadObjects(AssetBundle* bundle, const BundleDependencyNames& dependencies, bool scriptsOnly,
                               dynamic_array<int32_t>& instanceIDs);
    // The virtual path of a scene's file in a loaded streamed-scene bundle; empty when none.
    EngineString GetStreamedScenePath(const char* sceneName);
    // The registered bundle of a name (null when none).
    AssetBundle* FindBundleByName(const char* name);

private:
    AssetBundle* FindByNameLocked(const char* name);

    std::vector<std::pair<SharedString, AssetBundle*>> m_Names; // strcmp order
    std::map<std::string, AssetBundle*> m_Scenes;
    Mutex m_Lock;
};

AssetBundleManager& GetAssetBundleManager();

// Loading from a loaded bundle (main thread). The requested type is an engine class: the asset must
// derive from it.
Object* LoadAssetByName(AssetBundle& bundle, const char* name, int32_t classID);
void LoadAssetWithSubAssets(AssetBundle& bundle, const char* name, int32_t classID, dynamic_array<Object*>& out);
void LoadPreloadRange(AssetBundle& bundle, const AssetBundle::AssetInfo& info, bool scriptsOnly);
// The script-facing forms: a streamed-scene bundle is refused with an error.
Object* AssetBundleLoadAsset(AssetBundle& bundle, const char* name, int32_t classID);
void AssetBundleLoadAssetWithSubAssets(AssetBundle& bundle, const char* name, int32_t classID,
                                       dynamic_array<Object*>& out);

// Where an archive's files are mounted, from the path of its first file.
std::string GetArchiveMountPrefix(std::string_view firstFilePath);
std::string GetArchiveMountPath(std::string_view firstFilePath);
bool IsSerializedFileName(std::string_view fileName);
// Unloads each of the serialized files from the persistent manager.
void UnloadBundleFiles(const std::vector<std::string>& paths);

// The compatibility checks of an opening bundle; false fills `message`.
bool CheckRuntimeCompatibility(const AssetBundle& bundle, const char* loadName, EngineString& message);
bool CheckTypeCompatibility(const char* path, const char* loadName, EngineString& message);

// Closes the bundle's files, deletes its loaded objects (with `unloadObjects`) or cuts them loose from
// their files, destroys the bundle object, unmounts its archive and releases its folder.
void UnloadAssetBundle(AssetBundle& bundle, bool unloadObjects);

// The loading hooks of the streamed-scene path and of the bundle objects a preload list depends on,
// for the start-up code to install.
bool AssetBundleStreamedScenePath(const char* sceneName, EngineString& path);
void CollectAssetBundlePreloadObjects(const PreloadData& preload, dynamic_array<int32_t>& instanceIDs);
