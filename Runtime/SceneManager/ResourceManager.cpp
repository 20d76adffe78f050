#include "Runtime/SceneManager/ResourceManager.h"

#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/SceneManager/BuiltinResources.h"
#include "Runtime/SceneManager/LoadOperation.h"
#include "Runtime/SceneManager/LoadingHooks.h"
#include "Runtime/SceneManager/PersistentManager.h"
#include "Runtime/Utilities/StringUtility.h"

#include <algorithm>
#include <set>

namespace {

EngineString ToLowerKey(const char* path) {
    EngineString key(path);
    char* bytes = key.data();
    for (size_t i = 0; i < key.size(); ++i) {
        bytes[i] = ToLowerAscii(bytes[i]);
    }
    return key;
}

EngineString WithSlashes(const char* path) {
    EngineString converted(path != nullptr ? path : "");
    std::replace(converted.data(), converted.data() + converted.size(), '\\', '/');
    return converted;
}

int32_t ClassOfInstance(int32_t instanceID) {
    if (Object* object = FindObjectByInstanceID(instanceID)) {
        return object->GetClassID();
    }
    PersistentManager* manager = GetPersistentManager();
    return manager != nullptr ? manager->StoredClassIDOf(instanceID) : 0;
}

// The object when it is of the class; for a game object its first component of the class.
Object* MatchResource(Object* object, int32_t classID) {
    if (object == nullptr) {
        return nullptr;
    }
    if (object->IsDerivedFromClassID(classID)) {
        return object;
    }
    if (object->IsDerivedFromClassID(kGameObjectClassID)) {
        return static_cast<GameObject*>(object)->QueryComponentDerivedFrom(classID);
    }
    return nullptr;
}

// The key lies in the folder the path names (or is named like it).
bool IsInFolder(const EngineString& key, const EngineString& path) {
    if (key.size() < path.size()) {
        return false;
    }
    for (size_t i = 0; i < path.size(); ++i) {
        if (ToLowerAscii(key[i]) != ToLowerAscii(path[i])) {
            return false;
        }
    }
    return key.size() == path.size() || path.empty() || key[path.size()] == '/' || path[path.size() - 1] == '/';
}

Object* ResolveWithDependencies(ResourceManager& manager, int32_t instanceID, int32_t classID) {
    Object* object = PPtr<Object>(instanceID).Dereference();
    if (object == nullptr) {
        return nullptr;
    }
    manager.PreloadDependencies(instanceID);
    return MatchResource(object, classID);
}

void FinishProceduralWork() {
    if (GetLoadingHooks().proceduralFinishPending != nullptr) {
        GetLoadingHooks().proceduralFinishPending();
    }
}

} // namespace

template <class TransferFunction>
void ResourceManager::Transfer(TransferFunction& transfer) {
    GlobalGameManager::Transfer(transfer);
    if constexpr (TransferFunction::kIsReading) {
        m_Container.clear();
    }
    transfer.Transfer(m_Container, "m_Container");
    transfer.Transfer(m_DependentAssets, "m_DependentAssets");
    if constexpr (TransferFunction::kIsReading) {
        SortDependencies();
    }
}
IMPLEMENT_OBJECT_TRANSFER(ResourceManager)

void ResourceManager::SortDependencies() {
    std::sort(m_DependentAssets.begin(), m_DependentAssets.end(),
              [](const ResourceManager_Dependency& a, const ResourceManager_Dependency& b) {
                  return a.m_Object.GetInstanceID() < b.m_Object.GetInstanceID();
              });
}

void ResourceManager::AddResource(const char* path, int32_t instanceID) {
    m_Container.emplace(EngineString(path), PPtr<Object>(instanceID));
}

void ResourceManager::AddDependencies(int32_t instanceID, std::initializer_list<int32_t> dependencies) {
    ResourceManager_Dependency record;
    record.m_Object = PPtr<Object>(instanceID);
    for (int32_t dependency : dependencies) {
        record.m_Dependencies.emplace_back(dependency);
    }
    m_DependentAssets.push_back(std::move(record));
    SortDependencies();
}

ResourceManager::Range ResourceManager::GetPathRange(const char* path) const {
    return m_Container.equal_range(ToLowerKey(path));
}

const ResourceManager_Dependency* ResourceManager::FindDependency(int32_t instanceID) const {
    auto found = std::lower_bound(
        m_DependentAssets.begin(), m_DependentAssets.end(), instanceID,
        [](const ResourceManager_Dependency& record, int32_t id) { return record.m_Object.GetInstanceID() < id; });
    if (found == m_DependentAssets.end() || found->m_Object.GetInstanceID() != instanceID) {
        return nullptr;
    }
    return &*found;
}

void ResourceManager::CollectDependencies(int32_t instanceID, dynamic_array<int32_t>& list) const {
    if (std::find(list.begin(), list.end(), instanceID) != list.end()) {
        return;
    }
    list.push_back(instanceID);
    if (const ResourceManager_Dependency* record = FindDependency(instanceID)) {
        for (const PPtr<Object>& dependency : record->m_Dependencies) {
            CollectDependencies(dependency.GetInstanceID(), list);
        }
    }
}

void ResourceManager::PreloadDependencies(int32_t instanceID, const std::function<void(int32_t)>& load) {
    auto loadOne = [&](int32_t id) {
        if (load) {
            load(id);
        } else {
            PPtr<Object>(id).Dereference();
        }
    };
    // Two walks with their own visited sets: scripts first, then everything.
    for (int pass = 0; pass < 2; ++pass) {
        std::set<int32_t> visited;
        std::function<void(int32_t)> visit = [&](int32_t id) {
            if (visited.count(id) != 0) {
                return;
            }
            const ResourceManager_Dependency* record = FindDependency(id);
            if (record == nullptr) {
                return;
            }
            visited.insert(id);
            for (const PPtr<Object>& dependency : record->m_Dependencies) {
                int32_t dependencyID = dependency.GetInstanceID();
                if (pass == 1 || ClassOfInstance(dependencyID) == kVelaScriptClassID) {
                    loadOne(dependencyID);
                }
                visit(dependencyID);
            }
        };
        visit(instanceID);
    }
}

ResourceManager* GetResourceManager() {
    return static_cast<ResourceManager*>(GetManagerFromTable(kResourceManager));
}

Object* LoadResource(const char* path, int32_t classID) {
    ResourceManager* manager = GetResourceManager();
    if (manager == nullptr) {
        return nullptr;
    }
    EngineString converted = WithSlashes(path);
    Object* result = nullptr;
    for (auto [it, end] = manager->GetPathRange(converted.c_str()); it != end && result == nullptr; ++it) {
        result = ResolveWithDependencies(*manager, it->second.GetInstanceID(), classID);
    }
    FinishProceduralWork();
    return result;
}

void LoadAllResources(const char* path, int32_t classID, dynamic_array<Object*>& out) {
    ResourceManager* manager = GetResourceManager();
    if (manager == nullptr || path == nullptr) {
        return;
    }
    EngineString folder = WithSlashes(path);
    for (const auto& [key, reference] : manager->m_Container) {
        if (!IsInFolder(key, folder)) {
            continue;
        }
        if (Object* match = ResolveWithDependencies(*manager, reference.GetInstanceID(), classID)) {
            out.push_back(match);
        }
    }
}

LoadResourceOperation* LoadResourceAsync(const char* path) {
    return CreateLoadResourceOperation(WithSlashes(path).c_str());
}

Object* GetBuiltinResource(int32_t classID, const char* path) {
    if (path == nullptr || path[0] == '\0') {
        return nullptr;
    }
    Object* object = GetBuiltinResources().GetResource(classID, path);
    return object != nullptr && object->IsDerivedFromClassID(classID) ? object : nullptr;
}

LoadResourceOperation* CreateLoadResourceOperation(const char* path) {
    auto* operation = new LoadResourceOperation();
    ResourceManager* manager = GetResourceManager();
    ResourceManager::Range range{};
    if (manager != nullptr) {
        range = path[0] == '\0' ? manager->GetAll() : manager->GetPathRange(path);
    }
    if (manager == nullptr || range.first == range.second) {
        operation->SetProgress(1.0f);
        operation->SetState(PreloadManagerOperation::kPerformed);
        operation->SetState(PreloadManagerOperation::kFinished);
        return operation;
    }
    for (auto it = range.first; it != range.second; ++it) {
        manager->CollectDependencies(it->second.GetInstanceID(), operation->GetInstanceIDs());
    }
    GetPreloadManager().Enqueue(operation);
    return operation;
}
