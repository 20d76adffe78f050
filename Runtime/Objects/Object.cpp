#include "Runtime/Objects/Object.h"

#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Memory/MemoryPool.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Objects/PersistentManagerServices.h"
#include "Runtime/Objects/ScriptingObjectBridge.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/StaticInitialize.h"

#include <algorithm>
#include <atomic>

namespace {

constexpr int32_t kFirstRuntimeCounter = -10;

RegisteredStaticObject<Mutex> gObjectRegistryLock(kMemBaseObject, 16, "Object", "RegistryLock", kCreateInInitPass);
RegisteredStaticObject<InstanceIDMap> gInstanceIDMap(kMemBaseObject, 16, "Object", "InstanceIDMap", kCreateInInitPass);

// One entry per block, in 4 KiB bubbles.
struct EventPool : MemoryPool {
    EventPool() : MemoryPool(true, "EventManager", sizeof(ObjectEventEntry), 4096, kMemPoolAlloc, 16) {}
};
RegisteredStaticObject<EventPool> gEventPool(kMemManager, 16, "Object", "EventManager", kCreateInInitPass);

int32_t gLowestInstanceID = kFirstRuntimeCounter;
std::atomic<bool> gImmediateDestroyForbidden{false};

PersistentManagerServices* gPersistentManager = nullptr;

// Always under the object-registry lock.
void DeleteRegisteredObject(Object* object) {
    UnregisterObjectNoLock(object);
    DeleteUnregisteredObject(object);
}

} // namespace

void UnregisterObjectNoLock(Object* object) {
    if (object->GetEventList() != nullptr) {
        InvokeEvent(*object, kObjectEventWillDestroy);
        ClearObjectEvents(*object);
    }
    GetInstanceIDMap().Erase(object->GetInstanceID());
    object->CleanupBeforeDestroy();
    object->SetInstanceIDInternal(0);
    if (ScriptingObjectPtr wrapper = object->GetCachedScriptWrapper()) {
        ScriptingObjectSetInstanceID(wrapper, 0);
        object->SetCachedScriptWrapper(nullptr);
    }
}

Mutex& GetObjectRegistryLock() {
    return gObjectRegistryLock.GetOrCreate();
}

InstanceIDMap& GetInstanceIDMap() {
    return gInstanceIDMap.GetOrCreate();
}

PersistentManagerServices* GetPersistentManagerServices() {
    return gPersistentManager;
}

void SetPersistentManagerServices(PersistentManagerServices* services) {
    gPersistentManager = services;
}

Object::Object(MemoryLabel label, ObjectCreationMode)
    : m_InstanceID(0), m_Flags(static_cast<uint32_t>(label) & kLabelMask), m_EventList(nullptr),
      m_ScriptWrapperHandle(0), m_ScriptWrapper(nullptr) {}

Object::~Object() = default;

IMPLEMENT_OBJECT_TRANSFER(Object)

void Object::SetHideFlags(uint32_t flags) {
    m_Flags = (m_Flags & ~kHideFlagsMask) | ((flags << kHideFlagsShift) & kHideFlagsMask);
}

void Object::SetPersistent(bool persistent) {
    m_Flags = persistent ? (m_Flags | kPersistentBit) : (m_Flags & ~kPersistentBit);
}

void Object::SetCachedClassID(int32_t classID) {
    m_Flags = (m_Flags & ((1u << kClassIDShift) - 1)) | (static_cast<uint32_t>(classID) << kClassIDShift);
}

bool Object::IsDerivedFromClassID(int32_t classID) const {
    return IsDerivedFrom(GetCachedClassID(), classID);
}

void Object::SetCachedScriptWrapper(ScriptingObjectPtr wrapper) {
    if (wrapper != nullptr) {
        m_ScriptWrapperHandle = ScriptingGCHandleNew(wrapper);
        m_ScriptWrapper = wrapper;
        return;
    }
    if (m_ScriptWrapper != nullptr) {
        ScriptingObjectSetCachedPtr(m_ScriptWrapper, nullptr);
        ScriptingGCHandleFree(static_cast<ScriptingGCHandle>(m_ScriptWrapperHandle));
        m_ScriptWrapperHandle = 0;
        m_ScriptWrapper = nullptr;
    }
}

Object* ProduceObject(int32_t classID, int32_t instanceID, MemoryLabel label, ObjectCreationMode mode) {
    const ClassRecord* record = FindClassRecord(classID);
    if (record == nullptr || record->factory == nullptr) {
        return nullptr;
    }
    Object* object = record->factory(label, mode);
    if (object == nullptr) {
        return nullptr;
    }
    if (instanceID != 0) {
        object->SetInstanceIDInternal(instanceID);
        object->SetCachedClassID(object->GetClassID());
        if (mode == kCreateObjectDefault) {
            InsertObjectWithInstanceID(object);
        } else if (mode == kCreateObjectDefaultNoLock) {
            GetInstanceIDMap().Insert(instanceID, object);
        }
        return object;
    }
    if (mode == kCreateObjectDefaultNoLock) {
        object->SetInstanceIDInternal(AllocateNextLowestInstanceID());
        InsertObjectWithInstanceIDNoLock(object);
        return object;
    }
    return RegisterRuntimeObject(object);
}

Object* RegisterRuntimeObject(Object* object) {
    Mutex::AutoLock lock(GetObjectRegistryLock());
    object->SetInstanceIDInternal(AllocateNextLowestInstanceID());
    InsertObjectWithInstanceIDNoLock(object);
    return object;
}

int32_t AllocateNextLowestInstanceID() {
    gLowestInstanceID -= 2;
    return gLowestInstanceID;
}

void InsertObjectWithInstanceID(Object* object) {
    Mutex::AutoLock lock(GetObjectRegistryLock());
    GetInstanceIDMap().Insert(object->GetInstanceID(), object);
}

void InsertObjectWithInstanceIDNoLock(Object* object) {
    object->SetCachedClassID(object->GetClassID());
    GetInstanceIDMap().Insert(object->GetInstanceID(), object);
}

void RaiseInstanceIDCounter() {
    Mutex::AutoLock lock(GetObjectRegistryLock());
    // Only ever lowered.
    if (gLowestInstanceID >= -9999) {
        gLowestInstanceID = -10000;
    }
}

void ResetInstanceIDCounterForTests() {
    Mutex::AutoLock lock(GetObjectRegistryLock());
    gLowestInstanceID = kFirstRuntimeCounter;
}

Object* FindObjectByInstanceID(int32_t instanceID) {
    if (instanceID == 0) {
        return nullptr;
    }
    return GetInstanceIDMap().Find(instanceID);
}

Object* FindOrLoadObjectByInstanceID(int32_t instanceID) {
    // A run-time object that is gone stays gone.
    if (instanceID <= 0 || gPersistentManager == nullptr) {
        return nullptr;
    }
    return gPersistentManager->LoadObjectByInstanceID(instanceID);
}

Object* FindObjectForLoadingThreadInternal(int32_t instanceID) {
    {
        Mutex::AutoLock lock(GetObjectRegistryLock());
        if (Object* object = GetInstanceIDMap().Find(instanceID)) {
            return object;
        }
    }
    // The loader may produce the object here, unread: the running read reads it before it ends.
    return gPersistentManager != nullptr ? gPersistentManager->FindObjectForLoadingThread(instanceID) : nullptr;
}

bool IsObjectAvailable(int32_t instanceID) {
    if (FindObjectByInstanceID(instanceID) != nullptr) {
        return true;
    }
    return gPersistentManager != nullptr && instanceID != 0 && gPersistentManager->IsFileObjectAvailable(instanceID);
}

int32_t FileReferenceToInstanceID(int32_t fileID, int64_t pathID) {
    return gPersistentManager != nullptr ? gPersistentManager->TranslateFileReference(fileID, pathID) : 0;
}

void InstanceIDToFileReference(int32_t instanceID, int32_t& fileID, int64_t& pathID) {
    fileID = 0;
    pathID = 0;
    if (gPersistentManager != nullptr && instanceID != 0) {
        gPersistentManager->TranslateInstanceID(instanceID, fileID, pathID);
    }
}

void FindAllObjectsOfClass(int32_t classID, dynamic_array<Object*>& out, bool sortByInstanceID) {
    size_t first = out.size();
    GetInstanceIDMap().ForEach([&](int32_t, Object* object) {
        if (IsDerivedFrom(object->GetCachedClassID(), classID)) {
            out.push_back(object);
        }
    });
    if (sortByInstanceID) {
        std::sort(out.begin() + first, out.end(),
                  [](const Object* a, const Object* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    }
}

void FindAllInstanceIDsOfClass(int32_t classID, dynamic_array<int32_t>& out, bool sort) {
    size_t first = out.size();
    GetInstanceIDMap().ForEach([&](int32_t id, Object* object) {
        if (IsDerivedFrom(object->GetCachedClassID(), classID)) {
            out.push_back(id);
        }
    });
    if (sort) {
        std::sort(out.begin() + first, out.end());
    }
}

void ClearLiveInstanceIDs(int32_t* ids, size_t count) {
    InstanceIDMap& map = GetInstanceIDMap();
    for (size_t i = 0; i < count; ++i) {
        if (ids[i] != 0 && map.Find(ids[i]) != nullptr) {
            ids[i] = 0;
        }
    }
}

void DestroySingleObject(Object* object) {
    if (object == nullptr) {
        return;
    }
    if (object->IsPersistent() && gPersistentManager != nullptr) {
        gPersistentManager->MakeObjectUnpersistent(object->GetInstanceID(), 1);
    }
    Mutex::AutoLock lock(GetObjectRegistryLock());
    DeleteRegisteredObject(object);
}

void DeleteObject(Object* object) {
    if (object == nullptr) {
        return;
    }
    Mutex::AutoLock lock(GetObjectRegistryLock());
    DeleteRegisteredObject(object);
}

void UnloadObjectByInstanceID(int32_t instanceID) {
    if (gPersistentManager != nullptr) {
        gPersistentManager->MakeObjectUnpersistent(instanceID, 0);
    }
    Mutex::AutoLock lock(GetObjectRegistryLock());
    if (Object* object = GetInstanceIDMap().Find(instanceID)) {
        DeleteRegisteredObject(object);
    }
}

void DeleteUnregisteredObject(Object* object) {
    MemoryLabel label = object->GetMemoryLabel();
    object->~Object();
    EngineFree(object, label);
}

void SetImmediateDestroyForbidden(bool forbidden) {
    gImmediateDestroyForbidden.store(forbidden);
}

bool IsImmediateDestroyForbidden() {
    return gImmediateDestroyForbidden.load();
}

void AddEvent(Object& object, ObjectEventCallback callback, void* userData) {
    auto* entry = static_cast<ObjectEventEntry*>(gEventPool.GetOrCreate().Allocate());
    entry->userData = userData;
    entry->callback = callback;
    entry->next = object.m_EventList;
    object.m_EventList = entry;
}

void RemoveEvent(Object& object, ObjectEventCallback callback, void* userData) {
    for (ObjectEventEntry** link = &object.m_EventList; *link != nullptr; link = &(*link)->next) {
        ObjectEventEntry* entry = *link;
        if (entry->callback == callback && entry->userData == userData) {
            *link = entry->next;
            gEventPool.GetOrCreate().Deallocate(entry);
            return;
        }
    }
}

bool HasEvent(const Object& object, ObjectEventCallback callback, void* userData) {
    for (const ObjectEventEntry* entry = object.GetEventList(); entry != nullptr; entry = entry->next) {
        if (entry->callback == callback && entry->userData == userData) {
            return true;
        }
    }
    return false;
}

void InvokeEvent(Object& object, int32_t kind) {
    for (ObjectEventEntry* entry = object.GetEventList(); entry != nullptr;) {
        // Read first: the callback may remove its own entry.
        ObjectEventEntry* next = entry->next;
        entry->callback(entry->userData, &object, kind);
        entry = next;
    }
}

void ClearObjectEvents(Object& object) {
    for (ObjectEventEntry* entry = object.m_EventList; entry != nullptr;) {
        ObjectEventEntry* next = entry->next;
        gEventPool.GetOrCreate().Deallocate(entry);
        entry = next;
    }
    object.m_EventList = nullptr;
}
