// The collection takes a snapshot of the live objects as entries (object and a packed class word),
// picks the roots in one pass, then maps the remaining candidates' identifiers to their entries in an
// open-addressing table. Marking never recurses: a marked entry that may hold references goes onto an
// index stack and is visited when popped, so deep hierarchies and long reference chains cost no stack.
// With the script heap scan, what the heap reaches is reported by the runtime (possibly only when its
// calculation ends); entries reported after the marking loop are visited in one more round each, so
// that what they reference survives with them.
#include "Runtime/Objects/UnusedAssetCollection.h"

#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/ScriptingObjectBridge.h"
#include "Runtime/Threads/Clock.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

#include <sparsehash/dense_hash_map>

#include <atomic>

namespace {

constexpr uint32_t kClassMask = (1u << 29) - 1;
constexpr uint32_t kMarkedBit = 1u << 29;
constexpr uint32_t kPersistentBit = 1u << 30;
constexpr uint32_t kKeepBit = 1u << 31;
constexpr uint32_t kReferenceTransferFlags = 0x2002000;
constexpr int32_t kProjectManagerSlots = 23;

UnusedAssetFastPath gFastPaths[kClassCount] = {};
UnusedAssetCollectionHooks gHooks{};

// Classes whose references are never followed.
bool IsLeafClass(uint32_t classID) {
    switch (classID) {
        case kTextureClassID:
        case kTexture2DClassID:
        case kMeshClassID:
        case kTagManagerClassID:
        case kRenderTextureClassID:
        case kCubemapClassID:
        case kVelaScriptClassID:
        case kTexture3DClassID:
        case kAssetBundleClassID:
        case kResourceManagerClassID:
        case kNetworkManagerClassID:
        case kPreloadDataClassID:
            return true;
        default:
            return false;
    }
}

double NowMs() {
    return GetTimeSinceStartupSeconds() * 1000.0;
}

void WorldStopped() {
    GetMemoryManager().BeforeUnusedAssetScan();
}

void WorldStarted() {
    GetMemoryManager().AfterUnusedAssetScan();
}

} // namespace

struct UnusedAssetCollection {
    struct Entry {
        Object* object;
        uint32_t bits; // class identifier (0-28), marked (29), persistent (30), keep (31)
    };

    dynamic_array<Entry> entries{kMemGarbageCollector};
    dynamic_array<uint32_t> roots{kMemGarbageCollector};
    std::atomic<int32_t> rootCountdown{0};
    google::dense_hash_map<int32_t, uint32_t, InstanceIDHash> mapping;

    void Mark(int32_t instanceID, dynamic_array<uint32_t>& stack) {
        if (instanceID == 0) {
            return;
        }
        auto found = mapping.find(instanceID);
        if (found == mapping.end()) {
            return;
        }
        Entry& entry = entries[found->second];
        if ((entry.bits & kMarkedBit) != 0) {
            return;
        }
        entry.bits |= kMarkedBit;
        if (!IsLeafClass(entry.bits & kClassMask)) {
            stack.push_back(found->second);
        }
    }
};

void SetUnusedAssetFastPath(int32_t classID, UnusedAssetFastPath path) {
    if (classID >= 0 && classID < kClassCount) {
        gFastPaths[classID] = path;
    }
}

void SetUnusedAssetCollectionHooks(const UnusedAssetCollectionHooks& hooks) {
    gHooks = hooks;
}

GenericSlowGarbageCollector::GenericSlowGarbageCollector(UnusedAssetCollection& collection, bool scanScriptHeap)
    : m_Collection(collection), m_Pending(kMemGarbageCollector), m_Transfer(kReferenceTransferFlags, false) {
    m_Pending.reserve(collection.entries.size());
    m_Transfer.SetGenerateIDFunctor(this);
    if (scanScriptHeap) {
        m_LivenessState =
            ScriptingLivenessBegin(ScriptingEngineObjectClass(), static_cast<int32_t>(collection.entries.size()),
                                   &OnReachableScriptObjects, this, &WorldStopped, &WorldStarted);
    }
}

GenericSlowGarbageCollector::~GenericSlowGarbageCollector() {
    EndScriptScan();
}

int32_t GenericSlowGarbageCollector::GenerateInstanceID(int32_t instanceID, uint32_t) {
    MarkByInstanceID(instanceID);
    return instanceID;
}

void GenericSlowGarbageCollector::MarkByInstanceID(int32_t instanceID) {
    m_Collection.Mark(instanceID, m_Pending);
}

void GenericSlowGarbageCollector::MarkFromScriptObject(ScriptingObjectPtr root) {
    ScriptingLivenessFromRoot(root, m_LivenessState);
}

void GenericSlowGarbageCollector::ScanStatics() {
    ScriptingLivenessFromStatics(m_LivenessState);
}

void GenericSlowGarbageCollector::EndScriptScan() {
    void* state = m_LivenessState;
    m_LivenessState = nullptr;
    ScriptingLivenessEnd(state);
}

void GenericSlowGarbageCollector::TakePending(GenericSlowGarbageCollector& other) {
    for (uint32_t entry : other.m_Pending) {
        m_Pending.push_back(entry);
    }
    other.m_Pending.clear();
}

void GenericSlowGarbageCollector::OnReachableScriptObjects(ScriptingObjectPtr* objects, int32_t count, void* userData) {
    auto* collector = static_cast<GenericSlowGarbageCollector*>(userData);
    for (int32_t i = 0; i < count; ++i) {
        collector->MarkByInstanceID(ScriptingObjectGetInstanceID(objects[i]));
    }
}

void GenericSlowGarbageCollector::MarkAll() {
    for (;;) {
        const int32_t index = m_Collection.rootCountdown.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (index >= 0) {
            Visit(m_Collection.roots[static_cast<size_t>(index)]);
        }
        while (!m_Pending.empty()) {
            const uint32_t entry = m_Pending.back();
            m_Pending.pop_back();
            Visit(entry);
        }
        if (index < 0) {
            return;
        }
    }
}

void GenericSlowGarbageCollector::Visit(uint32_t entryIndex) {
    const UnusedAssetCollection::Entry entry = m_Collection.entries[entryIndex];
    Object& object = *entry.object;
    const uint32_t classID = entry.bits & kClassMask;
    const bool persistent = (entry.bits & kPersistentBit) != 0;
    switch (classID) {
        case kGameObjectClassID:
            if (persistent) {
                for (const GameObject::ComponentPair& pair :
                     static_cast<GameObject&>(object).GetComponentContainerInternal()) {
                    MarkObject(pair.component);
                }
            }
            return;
        case kVelaBehaviourClassID:
            VisitScriptComponent(static_cast<Component&>(object), persistent);
            if (IsScanningScriptHeap()) {
                return;
            }
            break;
        default:
            if (UnusedAssetFastPath path =
                    classID < static_cast<uint32_t>(kClassCount) ? gFastPaths[classID] : nullptr) {
                path(object, persistent, *this);
                return;
            }
            break;
    }
    object.VirtualRedirectTransfer(m_Transfer);
}

void GenericSlowGarbageCollector::VisitScriptComponent(Component& component, bool persistent) {
    if (persistent) {
        MarkObject(component.GetGameObjectPtr());
    }
    if (!IsScanningScriptHeap()) {
        return;
    }
    MarkByInstanceID(GetScriptComponentScriptInstanceID(component));
    MarkFromScriptObject(GetScriptComponentInstance(component));
    dynamic_array<ScriptingObjectPtr> enumerators(kMemGarbageCollector);
    GetScriptComponentCoroutineEnumerators(component, enumerators);
    for (ScriptingObjectPtr enumerator : enumerators) {
        MarkFromScriptObject(enumerator);
    }
}

namespace {

// Steps 2-3: one entry per live object, then the roots picked out and the entries that take no part
// (scene game objects and transforms, asset bundles) dropped.
void FindLiveObjects(UnusedAssetCollection& collection) {
    auto& entries = collection.entries;
    entries.reserve(GetInstanceIDMap().Size());
    GetInstanceIDMap().ForEach([&entries](int32_t, Object* object) {
        uint32_t bits = static_cast<uint32_t>(object->GetCachedClassID()) & kClassMask;
        if (object->IsPersistent()) {
            bits |= kPersistentBit;
        }
        if ((object->GetHideFlags() & kHideFlagDontUnloadUnusedAsset) != 0) {
            bits |= kKeepBit;
        }
        entries.push_back({object, bits});
    });
    size_t i = 0;
    while (i < entries.size()) {
        UnusedAssetCollection::Entry& entry = entries[i];
        const uint32_t classID = entry.bits & kClassMask;
        const bool persistent = (entry.bits & kPersistentBit) != 0;
        bool remove = false;
        bool root = false;
        if (classID == kGameObjectClassID || classID == kTransformClassID) {
            remove = !persistent;
        } else if (classID == kAssetBundleClassID) {
            remove = true;
        } else if (classID == kVelaBehaviourClassID && !persistent &&
                   static_cast<Component*>(entry.object)->GetGameObjectPtr() != nullptr) {
            root = true;
        } else if (classID != kVelaBehaviourClassID && !persistent &&
                   IsDerivedFrom(static_cast<int32_t>(classID), kComponentClassID)) {
            root = true;
        } else {
            root = (entry.bits & kKeepBit) != 0;
        }
        if (remove) {
            entry = entries.back();
            entries.pop_back();
            continue;
        }
        if (root) {
            entry.bits |= kMarkedBit;
            if (!IsLeafClass(classID)) {
                collection.roots.push_back(static_cast<uint32_t>(i));
            }
        }
        ++i;
    }
}

void CreateObjectMapping(UnusedAssetCollection& collection) {
    auto& mapping = collection.mapping;
    mapping.set_empty_key(InstanceIDMap::kEmptyKey);
    mapping.set_deleted_key(InstanceIDMap::kDeletedKey);
    mapping.set_resizing_parameters(0.2f, 0.5f);
    mapping.resize(collection.entries.size());
    for (size_t i = 0; i < collection.entries.size(); ++i) {
        const UnusedAssetCollection::Entry& entry = collection.entries[i];
        if ((entry.bits & kMarkedBit) == 0) {
            mapping.insert({entry.object->GetInstanceID(), static_cast<uint32_t>(i)});
        }
    }
}

// Steps 5-10.
void MarkObjects(UnusedAssetCollection& collection, bool scanScriptHeap) {
    if (gHooks.getManager != nullptr) {
        for (int32_t slot = 0; slot < kProjectManagerSlots; ++slot) {
            if (Object* manager = gHooks.getManager(slot)) {
                collection.Mark(manager->GetInstanceID(), collection.roots);
            }
        }
    }
    const bool scan = scanScriptHeap && IsScriptingLivenessAvailable();
    GenericSlowGarbageCollector collector(collection, scan);
    collection.rootCountdown.store(static_cast<int32_t>(collection.roots.size()), std::memory_order_release);
    if (scan) {
        WorldStopped();
    }
    GetGlobalCallbacks().unusedAssetScan.Invoke(collector);
    collector.ScanStatics();
    collector.MarkAll();
    if (scan) {
        WorldStarted();
    }
    collector.EndScriptScan();
    // Objects the calculation reported only as it ended have not been visited yet; each further round
    // visits them with a calculation of its own, until nothing new is reached.
    while (scan && collector.HasPending()) {
        GenericSlowGarbageCollector round(collection, true);
        round.TakePending(collector);
        round.MarkAll();
        round.EndScriptScan();
        collector.TakePending(round);
    }
}

void DeleteUnmarked(UnusedAssetCollection& collection) {
    dynamic_array<int32_t> deleted(kMemGarbageCollector);
    dynamic_array<int32_t> scripts(kMemGarbageCollector);
    for (const UnusedAssetCollection::Entry& entry : collection.entries) {
        if ((entry.bits & kMarkedBit) != 0) {
            continue;
        }
        const int32_t id = entry.object->GetInstanceID();
        deleted.push_back(id);
        if ((entry.bits & kClassMask) == kVelaBehaviourClassID) {
            scripts.push_back(id);
        }
    }
    for (int32_t id : scripts) {
        if (Object* object = FindObjectByInstanceID(id)) {
            NotifyScriptComponentUnload(static_cast<Component&>(*object));
        }
    }
    if (gHooks.deleteObjects != nullptr) {
        gHooks.deleteObjects(deleted.data(), deleted.size());
        return;
    }
    for (int32_t id : deleted) {
        if (Object* object = FindObjectByInstanceID(id)) {
            DestroySingleObject(object);
        }
    }
}

} // namespace

void CollectUnusedAssets(bool scanScriptHeap) {
    const double start = NowMs();
    const size_t before = GetInstanceIDMap().Size();
    UnusedAssetCollection collection;

    FindLiveObjects(collection);
    const double found = NowMs();
    CreateObjectMapping(collection);
    const double mapped = NowMs();
    MarkObjects(collection, scanScriptHeap);
    const double marked = NowMs();

    if (GetInstanceIDMap().Size() != before) {
        ReportLogMessage("UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or "
                         "crashes.",
                         0, "", 0, kLogModeError, 0, 0, 0);
    }
    DeleteUnmarked(collection);
    const double end = NowMs();

    const size_t now = GetInstanceIDMap().Size();
    LogToConsoleF("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n",
                  static_cast<int>(before) - static_cast<int>(now), static_cast<int>(now));
    LogToConsoleF("Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  DeleteObjects: "
                  "%f ms)\n\n",
                  end - start, found - start, mapped - found, marked - mapped, end - marked);
}
