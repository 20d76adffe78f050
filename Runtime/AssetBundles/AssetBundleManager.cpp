#include "Runtime/AssetBundles/AssetBundleManager.h"

#include "Runtime/AssetBundles/BundleCache.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Managers/BuildSettings.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/SceneManager/PersistentManager.h"
#include "Runtime/SceneManager/PreloadData.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/StaticInitialize.h"
#include "Runtime/Utilities/StringUtility.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem.h"
#include "Runtime/VirtualFileSystem/FileHelpers.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <unordered_set>

namespace {

RegisteredStaticObject<AssetBundleManager> gManager(kMemManager, 16, "AssetBundle", "AssetBundleManager",
                                                    kCreateInInitPass, 1);

constexpr uint32_t kSerializedFileNode = 4;
constexpr int32_t kScriptClassID = 115;

// Scene names a streamed-scene bundle provides: its container keys without folders and extension.
std::vector<std::string> SceneNamesOf(const AssetBundle& bundle) {
    std::vector<std::string> names;
    if (!bundle.m_IsStreamedSceneAssetBundle) {
        return names;
    }
    for (const auto& [key, info] : bundle.m_Container) {
        names.push_back(DeletePathNameExtension(GetLastPathNameComponent(key.view())));
    }
    return names;
}

bool NameLess(const std::pair<SharedString, AssetBundle*>& entry, const char* name) {
    return std::strcmp(entry.first.c_str(), name) < 0;
}

bool IsInMemory(int32_t instanceID) {
    LockObjectRegistry();
    bool found = FindObjectByInstanceID(instanceID) != nullptr;
    UnlockObjectRegistry();
    return found;
}

struct ObjectToLoad {
    int32_t instanceID;
    int32_t fileIndex;
    int64_t localID;
    int32_t scriptRank;
};

// The serialized files of a bundle's archive, in directory order.
std::vector<std::string> BundleFilePaths(const ArchiveStorageReader& storage) {
    std::vector<std::string> paths;
    const ArchiveDirectory& nodes = storage.GetNodes();
    if (nodes.empty()) {
        return paths;
    }
    std::string mount = GetArchiveMountPath(nodes[0].path.view());
    for (const ArchiveNode& node : nodes) {
        if ((node.flags & kSerializedFileNode) != 0) {
            paths.push_back(AppendPathName(mount, node.path.view()));
        }
    }
    return paths;
}

} // namespace

AssetBundleManager& GetAssetBundleManager() {
    return gManager.GetOrCreate();
}

AssetBundle* AssetBundleManager::FindByNameLocked(const char* name) {
    auto it = std::lower_bound(m_Names.begin(), m_Names.end(), name, NameLess);
    return it != m_Names.end() && std::strcmp(it->first.c_str(), name) == 0 ? it->second : nullptr;
}

AssetBundle* AssetBundleManager::FindBundleByName(const char* name) {
    Mutex::AutoLock lock(m_Lock);
    return FindByNameLocked(name);
}

void AssetBundleManager::RegisterBundle(AssetBundle& bundle) {
    std::vector<std::string> scenes = SceneNamesOf(bundle);
    Mutex::AutoLock lock(m_Lock);
    const char* name = bundle.m_AssetBundleName.c_str();
    if (name[0] != '\0') {
        auto it = std::lower_bound(m_Names.begin(), m_Names.end(), name, NameLess);
        if (it == m_Names.end() || std::strcmp(it->first.c_str(), name) != 0) {
            it = m_Names.insert(it, {bundle.m_AssetBundleName, nullptr});
        }
        it->second = &bundle;
    }
    for (const std::string& scene : scenes) {
        if (!m_Scenes.emplace(scene, &bundle).second) {
            ReportWarning(
                FormatString("Level '%s' is already registered with another AssetBundle", scene.c_str()).c_str());
        }
    }
}

void AssetBundleManager::UnregisterBundle(AssetBundle& bundle) {
    std::vector<std::string> scenes = SceneNamesOf(bundle);
    Mutex::AutoLock lock(m_Lock);
    const char* name = bundle.m_AssetBundleName.c_str();
    auto it = std::lower_bound(m_Names.begin(), m_Names.end(), name, NameLess);
    // Only this bundle's own entry: a later bundle of the same name stays findable.
    if (it != m_Names.end() && std::strcmp(it->first.c_str(), name) == 0 && it->second == &bundle) {
        m_Names.erase(it);
    }
    for (const std::string& scene : scenes) {
        auto found = m_Scenes.find(scene);
        if (found != m_Scenes.end() && found->second == &bundle) {
            m_Scenes.erase(found);
        }
    }
}

AssetBundle* AssetBundleManager::FindBundleContainingAsset(int32_t instanceID, AssetBundle* bundle,
                                                           const BundleDependencyNames& dependencies,
                                                           dynamic_array<int32_t>& out) {
    Mutex::AutoLock lock(m_Lock);
    if (bundle != nullptr && bundle->GetAssetPreloadRange(instanceID, out)) {
        return bundle;
    }
    for (const SharedString& dependency : dependencies) {
        AssetBundle* candidate = FindByNameLocked(dependency.c_str());
        if (candidate != nullptr && candidate->GetAssetPreloadRange(instanceID, out)) {
            return candidate;
        }
    }
    return nullptr;
}

void AssetBundleManager::CollectPreloadObjects(AssetBundle* bundle, const BundleDependencyNames& dependencies,
                                               bool scriptsOnly, dynamic_array<int32_t>& instanceIDs) {
    if (instanceIDs.empty()) {
        return;
    }
    dynamic_array<int32_t> candidates(kMemTempAlloc);
    if (dependencies.empty()) {
        candidates = instanceIDs;
    } else {
        std::unordered_set<int32_t> seen;
        struct Pending {
            int32_t id;
            AssetBundle* bundle;
            const BundleDependencyNames* dependencies;
        };
        std::vector<Pending> stack;
        for (size_t i = instanceIDs.size(); i-- > 0;) {
            stack.push_back({instanceIDs[i], bundle, &dependencies});
        }
        while (!stack.empty()) {
            Pending next = stack.back();
            stack.pop_back();
            if (next.id == 0 || !seen.insert(next.id).second) {
                continue;
            }
            candidates.push_back(next.id);
            if (IsInMemory(next.id)) {
                continue;
            }
            dynamic_array<int32_t> range(kMemTempAlloc);
            AssetBundle* owner = FindBundleContainingAsset(next.id, next.bundle, *next.dependencies, range);
            if (owner == nullptr) {
                continue;
            }
            for (size_t i = range.size(); i-- > 0;) {
                stack.push_back({range[i], owner, &owner->m_Dependencies});
            }
        }
    }

    std::vector<ObjectToLoad> records;
    records.reserve(candidates.size());
    PersistentManager* manager = GetPersistentManager();
    for (int32_t id : candidates) {
        int32_t classID = manager != nullptr ? manager->StoredClassIDOf(id) : -1;
        if (classID == -1) {
            // A run-time object has no stored class; this may run on the loading thread.
            LockObjectRegistry();
            if (Object* live = FindObjectByInstanceID(id)) {
                classID = live->GetClassID();
            }
            UnlockObjectRegistry();
        }
        if (scriptsOnly && classID != kScriptClassID) {
            continue;
        }
        FileObjectKey key{};
        if (manager == nullptr || !manager->FileKeyOf(id, key)) {
            key = FileObjectKey{};
        }
        records.push_back({id, key.serializedFileIndex, key.localID, classID == kScriptClassID ? -1 : 0});
    }
    std::stable_sort(records.begin(), records.end(), [](const ObjectToLoad& a, const ObjectToLoad& b) {
        if (a.scriptRank != b.scriptRank) {
            return a.scriptRank < b.scriptRank;
        }
        if (a.fileIndex != b.fileIndex) {
            return a.fileIndex < b.fileIndex;
        }
        return a.localID < b.localID;
    });
    instanceIDs.clear();
    for (const ObjectToLoad& record : records) {
        instanceIDs.push_back(record.instanceID);
    }
}

EngineString AssetBundleManager::GetStreamedScenePath(const char* sceneName) {
    Mutex::AutoLock lock(m_Lock);
    auto it = m_Scenes.find(sceneName);
    if (it == m_Scenes.end() || it->second->m_Storage == nullptr || !it->second->m_Storage->IsDirectoryComplete() ||
        it->second->m_Storage->GetNodes().empty()) {
        return EngineString();
    }
    std::string mount = GetArchiveMountPath(it->second->m_Storage->GetNodes()[0].path.view());
    return EngineString(AppendPathName(mount, std::string("BuildPlayer-") + sceneName));
}

void LoadPreloadRange(AssetBundle& bundle, const AssetBundle::AssetInfo& info, bool scriptsOnly) {
    dynamic_array<int32_t> ids(kMemTempAlloc);
    if (info.preloadIndex < 0 || info.preloadSize < 0 ||
        static_cast<uint64_t>(info.preloadIndex) + static_cast<uint64_t>(info.preloadSize) >
            bundle.m_PreloadTable.size()) {
        return;
    }
    for (int32_t i = 0; i < info.preloadSize; ++i) {
        ids.push_back(bundle.m_PreloadTable[static_cast<size_t>(info.preloadIndex + i)].GetInstanceID());
    }
    GetAssetBundleManager().CollectPreloadObjects(&bundle, bundle.m_Dependencies, scriptsOnly, ids);
    for (int32_t id : ids) {
        PPtr<Object>(id).Dereference();
    }
}

namespace {

// The walk of LoadAssetByName and LoadAssetWithSubAssets; stops at the first match when `firstOnly`.
void LoadMatchingAssets(AssetBundle& bundle, const char* name, int32_t classID, bool firstOnly,
                        dynamic_array<Object*>& out) {
    AssetBundle::Range range = name[0] == '\0' ? bundle.GetAllContainerEntries() : bundle.FindContainerEntries(name);
    for (auto it = range.first; it != range.second; ++it) {
        const AssetBundle::AssetInfo info = it->second;
        LoadPreloadRange(bundle, info, true);
        Object* asset = info.asset.Dereference();
        if (asset == nullptr || !asset->IsDerivedFromClassID(classID)) {
            continue;
        }
        LoadPreloadRange(bundle, info, false);
        out.push_back(asset);
        if (firstOnly) {
            return;
        }
    }
}

} // namespace

Object* LoadAssetByName(AssetBundle& bundle, const char* name, int32_t classID) {
    dynamic_array<Object*> found(kMemTempAlloc);
    LoadMatchingAssets(bundle, name != nullptr ? name : "", classID, true, found);
    return found.empty() ? nullptr : found[0];
}

void LoadAssetWithSubAssets(AssetBundle& bundle, const char* name, int32_t classID, dynamic_array<Object*>& out) {
    LoadMatchingAssets(bundle, name != nullptr ? name : "", classID, false, out);
}

namespace {

bool RefuseStreamedScenes(const AssetBundle& bundle) {
    if (!bundle.m_IsStreamedSceneAssetBundle) {
        return false;
    }
    ReportError("This method cannot be used on a streamed scene AssetBundle.");
    return true;
}

} // namespace

Object* AssetBundleLoadAsset(AssetBundle& bundle, const char* name, int32_t classID) {
    return RefuseStreamedScenes(bundle) ? nullptr : LoadAssetByName(bundle, name, classID);
}

void AssetBundleLoadAssetWithSubAssets(AssetBundle& bundle, const char* name, int32_t classID,
                                       dynamic_array<Object*>& out) {
    if (!RefuseStreamedScenes(bundle)) {
        LoadAssetWithSubAssets(bundle, name, classID, out);
    }
}

std::string GetArchiveMountPrefix(std::string_view firstFilePath) {
    if (firstFilePath.substr(0, 17) == "CustomAssetBundle" || firstFilePath.substr(0, 3) == "CAB") {
        return std::string(firstFilePath) + "/";
    }
    if (firstFilePath.substr(0, 11) == "BuildPlayer") {
        return DeletePathNameExtension(GetLastPathNameComponent(firstFilePath)) + "/";
    }
    return std::string();
}

std::string GetArchiveMountPath(std::string_view firstFilePath) {
    return "archive:/" + GetArchiveMountPrefix(firstFilePath);
}

bool IsSerializedFileName(std::string_view fileName) {
    std::string extension = GetPathNameExtension(fileName);
    return extension.empty() || extension == "assets" || extension == "sharedAssets";
}

void UnloadBundleFiles(const std::vector<std::string>& paths) {
    PersistentManager* manager = GetPersistentManager();
    if (manager == nullptr) {
        return;
    }
    for (const std::string& path : paths) {
        manager->CloseStream(path.c_str(), true);
    }
}

bool CheckRuntimeCompatibility(const AssetBundle& bundle, const char* loadName, EngineString& message) {
    if (bundle.m_RuntimeCompatibility != 0) {
        return true;
    }
    message = EngineString(
        FormatString("The AssetBundle '%s' could not be loaded because it is not compatible with this newer "
                     "version of the Direv runtime. Rebuild the AssetBundle to fix this error.",
                     loadName));
    return false;
}

bool CheckTypeCompatibility(const char* path, const char* loadName, EngineString& message) {
    PersistentManager* manager = GetPersistentManager();
    if (manager == nullptr) {
        return true;
    }
    manager->LockStreams();
    SerializedFile* file = manager->FileOfStream(path);
    bool passed = true;
    if (file != nullptr && !file->HasTypeTrees()) {
        const BuildSettings* settings = GetBuildSettings();
        for (const auto& [classID, type] : file->GetTypes()) {
            Hash128 expected;
            if (settings != nullptr) {
                if (classID < 0) {
                    Hash128 script;
                    std::memcpy(script.words, type.scriptID, sizeof(script.words));
                    expected = settings->GetScriptHash(script);
                } else {
                    expected = settings->GetRuntimeClassHash(classID);
                }
            }
            if (std::memcmp(expected.words, type.typeHash, sizeof(type.typeHash)) == 0) {
                continue;
            }
            message = EngineString(FormatString(
                classID < 0 ? "The AssetBundle '%s' could not be loaded because it references scripts that "
                              "are not compatible with the currently loaded ones. Rebuild the AssetBundle "
                              "to fix this error."
                            : "The AssetBundle '%s' could not be loaded because it contains run-time "
                              "classes of incompatible version. Rebuild the AssetBundle to fix this error.",
                loadName));
            passed = false;
            break;
        }
    }
    manager->UnlockStreams();
    return passed;
}

void UnloadAssetBundle(AssetBundle& bundle, bool unloadObjects) {
    GetAssetBundleManager().UnregisterBundle(bundle);
    ArchiveStorageReader* storage = bundle.m_Storage;
    if (storage == nullptr) {
        ReportError("Resource file has already been unloaded.");
        return;
    }
    std::string folder(bundle.m_FolderPath.view());
    bool folderIsCache = bundle.m_FolderIsCache;
    std::vector<std::string> files = BundleFilePaths(*storage);
    PersistentManager* manager = GetPersistentManager();
    for (const std::string& path : files) {
        if (manager == nullptr) {
            break;
        }
        if (unloadObjects) {
            std::set<int32_t> ids;
            manager->CollectLiveStreamObjects(path.c_str(), ids);
            LockObjectRegistry();
            for (int32_t id : ids) {
                if (id != bundle.GetInstanceID()) {
                    DeleteObject(FindObjectByInstanceID(id));
                }
            }
            UnlockObjectRegistry();
        }
        manager->ForgetStreamInstanceIDs(path.c_str());
    }
    bundle.m_Storage = nullptr;
    DestroySingleObject(&bundle);
    UnloadBundleFiles(files);
    AssetBundleFileSystem::Get().RemoveArchive(storage);
    ThreadSharedObject::Release(storage);
    if (folder.empty()) {
        return;
    }
    if (folderIsCache) {
        GetBundleCache().ReleaseInUse(folder.c_str());
    } else {
        DeletePathRecursively(folder);
    }
}

bool AssetBundleStreamedScenePath(const char* sceneName, EngineString& path) {
    path = GetAssetBundleManager().GetStreamedScenePath(sceneName);
    return !path.empty();
}

void CollectAssetBundlePreloadObjects(const PreloadData& preload, dynamic_array<int32_t>& instanceIDs) {
    GetAssetBundleManager().CollectPreloadObjects(nullptr, preload.m_Dependencies, false, instanceIDs);
}
