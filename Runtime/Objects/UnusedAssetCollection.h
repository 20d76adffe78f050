#pragma once

#include "Runtime/Objects/Object.h"
#include "Runtime/Serialize/ReferenceRemapper.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

// The unused-asset collection: a mark-and-sweep pass over every live object of the instance-identifier
// map. Scene components, objects with the keep hide flag (32) and the project-wide managers are roots;
// marking follows each object's references through a fast path for common classes, the reference-visiting
// transfer for the rest, the loaded scenes (global callback list 7) and, when asked, the script heap.
// Unmarked objects are deleted through delete batches. Main thread only.

class Component;
class GenericSlowGarbageCollector;
struct UnusedAssetCollection;

// Marks what an object of one class references (onto the collector's stack). `persistent` is the
// object's persistent bit as the collection saw it.
using UnusedAssetFastPath = void (*)(Object& object, bool persistent, GenericSlowGarbageCollector& collector);

// The fast path of one exact class; null goes back to the generic reference visit. The layers that build
// a class with a fast path register it at start-up.
void SetUnusedAssetFastPath(int32_t classID, UnusedAssetFastPath path);

// What the collection asks of the layers above the object model: the manager table and delete batches.
// Without them no manager is marked and unreferenced objects are destroyed one by one.
struct UnusedAssetCollectionHooks {
    Object* (*getManager)(int32_t slot); // slots 0-22; null when empty
    void (*deleteObjects)(const int32_t* instanceIDs, size_t count);
};
void SetUnusedAssetCollectionHooks(const UnusedAssetCollectionHooks& hooks);

// One marking pass; list-7 callbacks and fast paths mark through it.
class GenericSlowGarbageCollector : public GenerateIDFunctor {
public:
    GenericSlowGarbageCollector(UnusedAssetCollection& collection, bool scanScriptHeap);
    ~GenericSlowGarbageCollector() override;
    GenericSlowGarbageCollector(const GenericSlowGarbageCollector&) = delete;
    GenericSlowGarbageCollector& operator=(const GenericSlowGarbageCollector&) = delete;

    // The reference callback of the generic visit: marks the identifier and keeps it.
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override;

    // Marks an object of the snapshot (0, unknown and already marked identifiers are ignored) and, unless
    // its class is a leaf class, queues it for a visit.
    void MarkByInstanceID(int32_t instanceID);
    void MarkObject(const Object* object) {
        if (object != nullptr) {
            MarkByInstanceID(object->GetInstanceID());
        }
    }
    // Marks every engine object the script heap reaches from `root`; nothing without the scan.
    void MarkFromScriptObject(ScriptingObjectPtr root);
    bool IsScanningScriptHeap() const { return m_LivenessState != nullptr; }

    // Visits queued entries until the root stack and the pending stack are both exhausted.
    void MarkAll();
    void EndScriptScan();
    void ScanStatics();
    // Entries marked but not visited yet; a later pass takes them over.
    bool HasPending() const { return !m_Pending.empty(); }
    void TakePending(GenericSlowGarbageCollector& other);

private:
    static void OnReachableScriptObjects(ScriptingObjectPtr* objects, int32_t count, void* userData);
    void Visit(uint32_t entryIndex);
    void VisitScriptComponent(Component& component, bool persistent);

    UnusedAssetCollection& m_Collection;
    dynamic_array<uint32_t> m_Pending;
    ReferenceRemapper m_Transfer;
    void* m_LivenessState = nullptr;
};

// Runs one whole collection; with `scanScriptHeap` the script heap keeps what it references alive (when
// the scripting glue provides the liveness calculation).
void CollectUnusedAssets(bool scanScriptHeap);
