#pragma once

#include "Runtime/Memory/MemoryLabel.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

// The six transfer kinds; their machinery belongs to serialization.
class BinaryStreamWriter;
class BinaryStreamReader;
class ReferenceRemapper;
class TypeTreeBuilder;
class SwappedBinaryStreamReader;
class TolerantReader;

// A script-side object of the script runtime; engine code only passes it on.
using ScriptingObjectPtr = void*;
// A strong garbage-collector handle; 0 = none.
using ScriptingGCHandle = uint32_t;

// How a factory is asked to make an object.
enum ObjectCreationMode : int32_t {
    kCreateObjectDefault = 0,
    kCreateObjectFromNonMainThread = 1, // made on a loading thread; the loader registers it later
    kCreateObjectDefaultNoLock = 2,     // the caller already holds the object-registry lock
};

// Awake-mode flags passed to AfterLoad (the loaders and the activation pass name them).
using AwakeFromLoadMode = int32_t;
enum : int32_t {
    kDefaultAwakeFromLoad = 0,
    kDidLoadFromDisk = 1,
    kInstantiateOrCreateFromCodeAwakeFromLoad = 4,
    kActivateAwakeFromLoad = 8,
};

// Hide flags the engine itself tests or sets.
enum : uint32_t {
    kHideFlagNotEditable = 8,
    kHideFlagDontUnloadUnusedAsset = 32,
    kHideFlagHiddenHelper = 61,
};

// Kinds of object events.
enum ObjectEventKind : int32_t {
    kObjectEventBecameVisible = 0,
    kObjectEventBecameInvisible = 1,
    kObjectEventWillDestroy = 2,
    kObjectEventAnimator = 3,
};

class Object;
using ObjectEventCallback = void (*)(void* userData, Object* object, int32_t kind);

struct ObjectEventEntry {
    void* userData;
    ObjectEventEntry* next;
    ObjectEventCallback callback;
};

class NonCopyable {
protected:
    NonCopyable() = default;
    ~NonCopyable() = default;

public:
    NonCopyable(const NonCopyable&) = delete;
    NonCopyable& operator=(const NonCopyable&) = delete;
};

// Declares a class's field routine and the six transfer operations that reach it; the class's .cpp
// defines Transfer and then says IMPLEMENT_OBJECT_TRANSFER (Runtime/Objects/ObjectTransfer.h).
#define DECLARE_OBJECT_TRANSFER()                                                                                      \
public:                                                                                                                \
    template <class TransferFunction>                                                                                  \
    void Transfer(TransferFunction& transfer);                                                                         \
    void VirtualRedirectTransfer(BinaryStreamWriter& transfer) override;                                               \
    void VirtualRedirectTransfer(BinaryStreamReader& transfer) override;                                               \
    void VirtualRedirectTransfer(ReferenceRemapper& transfer) override;                                                \
    void VirtualRedirectTransfer(TypeTreeBuilder& transfer) override;                                                  \
    void VirtualRedirectTransfer(SwappedBinaryStreamReader& transfer) override;                                        \
    void VirtualRedirectTransfer(TolerantReader& transfer) override;

// Base of every engine object. Objects are made by their class factory (ProduceObject) and go away only
// through the deletion paths below, which unregister first; destructors never unregister.
class Object : public NonCopyable {
public:
    static constexpr int32_t kClassID = kObjectClassID;
    static constexpr const char* kClassName = "Object";

    // Flag word layout: bits 0-11 memory label, 14-19 hide flags, 20 persistent, 21-31 class identifier.
    static constexpr uint32_t kLabelMask = 0xFFF;
    static constexpr int kHideFlagsShift = 14;
    static constexpr uint32_t kHideFlagsMask = 0x3Fu << kHideFlagsShift;
    static constexpr uint32_t kPersistentBit = 1u << 20;
    static constexpr int kClassIDShift = 21;

    Object(MemoryLabel label, ObjectCreationMode mode);
    virtual ~Object();

    // Called while the object is being unregistered, before its identifier is cleared.
    virtual void CleanupBeforeDestroy() {}
    // Main thread, after the object was created or loaded.
    virtual void AfterLoad(AwakeFromLoadMode) {}
    // On the thread that read the object, before the main thread sees it.
    virtual void AfterLoadOnLoadingThread() {}
    virtual void CheckConsistency() {}
    virtual void Reset() {}
    virtual void SmartReset() {}
    // Never null.
    virtual const char* GetName() const { return ""; }
    virtual void SetName(const char*) {}
    virtual bool IsAssetExcludedFromDependencyWalk() const { return false; }
    // Six bits.
    virtual void SetHideFlags(uint32_t flags);
    // Bytes owned beyond the instance.
    virtual size_t GetOwnedMemorySize() const { return 0; }
    virtual int32_t GetClassID() const { return kClassID; }
    // A wrapper gets a strong handle; null releases the cached one (and clears its native pointer).
    virtual void SetCachedScriptWrapper(ScriptingObjectPtr wrapper);
    virtual bool NeedsTypeTreeForCopy(const Object&) const { return false; }

    // The transfer operations, one per kind, each reaching the class's Transfer routine. The type-tree
    // and tolerant-reader kinds wrap the fields in a node "Base" of the registered class name.
    virtual void VirtualRedirectTransfer(BinaryStreamWriter& transfer);
    virtual void VirtualRedirectTransfer(BinaryStreamReader& transfer);
    virtual void VirtualRedirectTransfer(ReferenceRemapper& transfer);
    virtual void VirtualRedirectTransfer(TypeTreeBuilder& transfer);
    virtual void VirtualRedirectTransfer(SwappedBinaryStreamReader& transfer);
    virtual void VirtualRedirectTransfer(TolerantReader& transfer);
    // Object has no fields of its own; every routine starts with its base class's.
    template <class TransferFunction>
    void Transfer(TransferFunction&) {}

    int32_t GetInstanceID() const { return m_InstanceID; }
    // Only the registration and deletion paths and the loaders write it.
    void SetInstanceIDInternal(int32_t id) { m_InstanceID = id; }
    MemoryLabel GetMemoryLabel() const { return static_cast<MemoryLabel>(m_Flags & kLabelMask); }
    uint32_t GetHideFlags() const { return (m_Flags & kHideFlagsMask) >> kHideFlagsShift; }
    bool IsPersistent() const { return (m_Flags & kPersistentBit) != 0; }
    void SetPersistent(bool persistent);
    // Class identifier as written at registration; 0 before.
    int32_t GetCachedClassID() const { return static_cast<int32_t>(m_Flags >> kClassIDShift); }
    void SetCachedClassID(int32_t classID);
    uint32_t GetFlagWord() const { return m_Flags; }

    ObjectEventEntry* GetEventList() const { return m_EventList; }
    ScriptingObjectPtr GetCachedScriptWrapper() const { return m_ScriptWrapper; }
    ScriptingGCHandle GetScriptWrapperHandle() const { return static_cast<ScriptingGCHandle>(m_ScriptWrapperHandle); }

    // True when this object's class is `classID` or derives from it.
    bool IsDerivedFromClassID(int32_t classID) const;

private:
    friend void ClearObjectEvents(Object& object);
    friend void AddEvent(Object& object, ObjectEventCallback callback, void* userData);
    friend void RemoveEvent(Object& object, ObjectEventCallback callback, void* userData);

    int32_t m_InstanceID;
    uint32_t m_Flags;
    ObjectEventEntry* m_EventList;
    uint64_t m_ScriptWrapperHandle; // 32-bit handle
    ScriptingObjectPtr m_ScriptWrapper;
};

// Creates class `classID` and registers it: under `instanceID` when non-zero, else with a run-time
// identifier. Null for unknown or abstract classes. See ObjectCreationMode.
Object* ProduceObject(int32_t classID, int32_t instanceID, MemoryLabel label, ObjectCreationMode mode);

// Gives a new object the next run-time identifier, writes its class bits and enters it into the map.
Object* RegisterRuntimeObject(Object* object);

// The live object of an identifier; no loading.
Object* FindObjectByInstanceID(int32_t instanceID);
// Live object, else loads positive identifiers through the persistent manager.
Object* FindOrLoadObjectByInstanceID(int32_t instanceID);
bool IsObjectAvailable(int32_t instanceID);

// Live objects whose class derives from `classID` (the lock is not taken here).
void FindAllObjectsOfClass(int32_t classID, dynamic_array<Object*>& out, bool sortByInstanceID);
void FindAllInstanceIDsOfClass(int32_t classID, dynamic_array<int32_t>& out, bool sort);
// Sets to 0 every identifier of the array that has a live object.
void ClearLiveInstanceIDs(int32_t* ids, size_t count);

// Deletion. DestroySingleObject also drops the persistent file link first.
void DestroySingleObject(Object* object);
void DeleteObject(Object* object);
void UnloadObjectByInstanceID(int32_t instanceID);

void SetImmediateDestroyForbidden(bool forbidden);
bool IsImmediateDestroyForbidden();

// Event callbacks: newest first; a callback may remove its own entry while being invoked.
void AddEvent(Object& object, ObjectEventCallback callback, void* userData);
void RemoveEvent(Object& object, ObjectEventCallback callback, void* userData);
bool HasEvent(const Object& object, ObjectEventCallback callback, void* userData);
void InvokeEvent(Object& object, int32_t kind);
// Returns every entry to the pool without calling it.
void ClearObjectEvents(Object& object);

inline MemoryLabel GetMemoryLabel(const Object& object) {
    return object.GetMemoryLabel();
}
inline bool IsPersistent(const Object& object) {
    return object.IsPersistent();
}
inline void SetPersistent(Object& object, bool persistent) {
    object.SetPersistent(persistent);
}
