#pragma once

#include "Runtime/Managers/GameManager.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/LabelAllocator.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

class LoadResourceOperation;

// The objects one resource depends on.
struct ResourceManager_Dependency {
    PPtr<Object> m_Object;
    std::vector<PPtr<Object>, LabelAllocator<PPtr<Object>, kMemManager>> m_Dependencies;

    static const char* GetTypeString() { return "ResourceManager_Dependency"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) {
        transfer.Transfer(m_Object, "m_Object");
        transfer.Transfer(m_Dependencies, "m_Dependencies");
    }
};

// Maps the paths of assets built from resource folders to their objects, with each object's
// dependencies. Manager table slot 12.
class ResourceManager : public GlobalGameManager {
public:
    static constexpr int32_t kClassID = kResourceManagerClassID;
    static constexpr const char* kClassName = "ResourceManager";

    using Container = std::multimap<EngineString, PPtr<Object>, std::less<>,
                                    LabelAllocator<std::pair<const EngineString, PPtr<Object>>, kMemManager>>;
    using Range = std::pair<Container::const_iterator, Container::const_iterator>;

    ResourceManager(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
    int32_t GetClassID() const override { return kClassID; }
    DECLARE_OBJECT_TRANSFER()

    // Entries whose key equals the path with its ASCII capitals lowered.
    Range GetPathRange(const char* path) const;
    Range GetAll() const { return {m_Container.begin(), m_Container.end()}; }
    // Loads the recorded dependencies of one object, scripts first. `load` (tests) replaces the load.
    void PreloadDependencies(int32_t instanceID, const std::function<void(int32_t)>& load = {});
    // The object, then recursively its dependencies (depth first), each once.
    void CollectDependencies(int32_t instanceID, dynamic_array<int32_t>& list) const;

    void AddResource(const char* path, int32_t instanceID);
    void AddDependencies(int32_t instanceID, std::initializer_list<int32_t> dependencies);
    // Restores binary-search order after records were added.
    void SortDependencies();

    Container m_Container;
    std::vector<ResourceManager_Dependency, LabelAllocator<ResourceManager_Dependency, kMemManager>> m_DependentAssets;

private:
    const ResourceManager_Dependency* FindDependency(int32_t instanceID) const;
};

// Null before the global managers are loaded.
ResourceManager* GetResourceManager();

// The resource calls the script bindings forward to (paths may use backslashes).
Object* LoadResource(const char* path, int32_t classID);
void LoadAllResources(const char* path, int32_t classID, dynamic_array<Object*>& out);
LoadResourceOperation* LoadResourceAsync(const char* path);
Object* GetBuiltinResource(int32_t classID, const char* path);
