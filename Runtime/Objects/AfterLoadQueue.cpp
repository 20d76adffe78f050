#include "Runtime/Objects/AfterLoadQueue.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Threads/Mutex.h"

#include <algorithm>
#include <atomic>

namespace {

// Classes the ordering names that are not in the engine's class list keep their place by number.
enum : int32_t {
    kListed50Class = 50,
    kListed54Class = 54,
    kListed156Class = 156,
};

constexpr AwakeFromLoadMode kLoadedAwakeMode = 3;

std::atomic<ScriptExecutionOrderFunction> gScriptExecutionOrder{nullptr};

} // namespace

AfterLoadQueue::AfterLoadQueue(MemoryLabel label) {
    for (auto& list : m_Lists) {
        list.set_label(label);
    }
}

int AfterLoadQueue::QueueForClass(int32_t classID) {
    if (classID == kAnimatorClassID) {
        return 8;
    }
    if (classID == kVelaBehaviourClassID) {
        return 9;
    }
    if (classID == kListed156Class) {
        return 1;
    }
    if (classID == kListed50Class || classID == kListed54Class) {
        return 5;
    }
    if (IsDerivedFrom(classID, kCollider2DClassID)) {
        return 6;
    }
    if (classID == kGameObjectClassID) {
        return 7;
    }
    if (classID == kCanvasClassID) {
        return 3;
    }
    if (classID == kRectTransformClassID) {
        return 4;
    }
    if (IsDerivedFrom(classID, kComponentClassID)) {
        return 7;
    }
    if (IsDerivedFrom(classID, kGameManagerClassID)) {
        return 0;
    }
    return 2;
}

void AfterLoadQueue::Reserve(size_t count) {
    for (auto& list : m_Lists) {
        list.reserve(count);
    }
}

void AfterLoadQueue::Add(Object& object) {
    int32_t classID = object.GetCachedClassID();
    m_Lists[QueueForClass(classID)].push_back(Entry{&object, object.GetInstanceID(), classID});
}

void AfterLoadQueue::RegisterAll() {
    Mutex::AutoLock lock(GetObjectRegistryLock());
    for (auto& list : m_Lists) {
        for (const Entry& entry : list) {
            InsertObjectWithInstanceIDNoLock(entry.object);
        }
    }
}

void AfterLoadQueue::CallAfterLoad(const dynamic_array<Entry>& list, AwakeFromLoadMode mode) {
    // Resolved again per call: an earlier call may have destroyed a later entry's object.
    for (size_t i = 0; i < list.size(); ++i) {
        if (Object* object = PPtr<Object>(list[i].instanceID).Dereference()) {
            object->AfterLoad(mode);
        }
    }
}

void AfterLoadQueue::AfterLoadAllSorted() {
    for (auto& list : m_Lists) {
        std::sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) { return a.instanceID < b.instanceID; });
        CallAfterLoad(list, kLoadedAwakeMode);
    }
}

void AfterLoadQueue::AfterLoadAll(AwakeFromLoadMode mode) {
    dynamic_array<Entry>& scripts = m_Lists[QueueForClass(kVelaBehaviourClassID)];
    if (scripts.size() > 1) {
        struct Keyed {
            int32_t order;
            Entry entry;
        };
        dynamic_array<Keyed> keyed(kMemTempAlloc);
        keyed.reserve(scripts.size());
        for (const Entry& entry : scripts) {
            keyed.push_back(Keyed{GetScriptExecutionOrder(entry.instanceID), entry});
        }
        std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
            return a.order != b.order ? a.order < b.order : a.entry.instanceID > b.entry.instanceID;
        });
        for (size_t i = 0; i < keyed.size(); ++i) {
            scripts[i] = keyed[i].entry;
        }
    }
    for (auto& list : m_Lists) {
        CallAfterLoad(list, mode);
    }
}

void AfterLoadQueue::Clear() {
    for (auto& list : m_Lists) {
        list.clear();
        list.shrink_to_fit();
    }
}

size_t AfterLoadQueue::Size() const {
    size_t size = 0;
    for (const auto& list : m_Lists) {
        size += list.size();
    }
    return size;
}

int32_t GetScriptExecutionOrder(int32_t instanceID) {
    Object* object = FindObjectByInstanceID(instanceID);
    ScriptExecutionOrderFunction function = gScriptExecutionOrder.load(std::memory_order_acquire);
    if (object == nullptr || function == nullptr || !object->IsDerivedFromClassID(kVelaBehaviourClassID)) {
        return 0;
    }
    return function(*object);
}

void SetScriptExecutionOrderFunction(ScriptExecutionOrderFunction function) {
    gScriptExecutionOrder.store(function, std::memory_order_release);
}
