#include "Runtime/Vela/ScriptObjectServices.h"

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/System/Threading/Thread.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

#include <cstring>

namespace {
void*& WrapperNativeField(System::Object* wrapper) {
    return *reinterpret_cast<void**>(reinterpret_cast<char*>(wrapper) + kHolderWrapperNativeOffset);
}
} // namespace

System::Object* ScriptingObjectHolder::GetOrCreate(ScriptingObjectHolder* holder, ScriptClass* wrapperClass) {
    if (holder == nullptr) {
        return nullptr;
    }
    if (holder->handle != 0) {
        if (System::Object* target = ScriptGCHandleGetTarget(static_cast<ScriptGCHandle>(holder->handle))) {
            return target;
        }
        ScriptGCHandleFree(static_cast<ScriptGCHandle>(holder->handle));
        holder->handle = 0;
    }
    System::Object* wrapper = wrapperClass != nullptr ? wrapperClass->NewObject() : nullptr;
    if (wrapper == nullptr) {
        return nullptr;
    }
    holder->handle = ScriptGCHandleNew(wrapper);
    WrapperNativeField(wrapper) = holder;
    return wrapper;
}

void ScriptingObjectHolder::Release(ScriptingObjectHolder* holder) {
    if (holder == nullptr || holder->handle == 0) {
        return;
    }
    if (System::Object* target = ScriptGCHandleGetTarget(static_cast<ScriptGCHandle>(holder->handle))) {
        WrapperNativeField(target) = nullptr;
    }
    ScriptGCHandleFree(static_cast<ScriptGCHandle>(holder->handle));
    holder->handle = 0;
}

Object* InstanceIDToObject(const int32_t& instanceID) {
    if (Object* object = GetInstanceIDMap().Find(instanceID)) {
        return object;
    }
    return FindOrLoadObjectByInstanceID(instanceID);
}

Behaviour* InstanceIDToBehaviour(const int32_t& instanceID) {
    Object* object = PPtr<Object>(instanceID).Dereference();
    if (object == nullptr || !IsDerivedFrom(object->GetCachedClassID(), kBehaviourClassID)) {
        return nullptr;
    }
    return static_cast<Behaviour*>(object);
}

namespace {
struct ScriptThreadSlot {
    uintptr_t thread = 0;
    System::Threading::Thread* scriptThread = nullptr;
    int32_t count = 0;
};
struct ScriptThreadAttachTable {
    Mutex mutex;
    ScriptThreadSlot slots[kScriptThreadAttachSlots];
};
ScriptThreadAttachTable g_ThreadTable;

uintptr_t CallingThread() {
    ThreadID id = GetCurrentThreadID();
    uintptr_t value = 0;
    static_assert(sizeof(id) <= sizeof(value));
    std::memcpy(&value, &id, sizeof(id));
    return value;
}
} // namespace

uintptr_t AttachScriptThread(ScriptDomain* domain) {
    Mutex::AutoLock lock(g_ThreadTable.mutex);
    const uintptr_t self = CallingThread();
    ScriptThreadSlot* free = nullptr;
    for (ScriptThreadSlot& slot : g_ThreadTable.slots) {
        if (slot.thread == self) {
            ++slot.count;
            return self;
        }
        if (slot.thread == 0 && free == nullptr) {
            free = &slot;
        }
    }
    if (free == nullptr) {
        return 0;
    }
    free->thread = self;
    free->scriptThread = ScriptThreadAttach(domain);
    free->count = 1;
    return self;
}

bool DetachScriptThread() {
    Mutex::AutoLock lock(g_ThreadTable.mutex);
    const uintptr_t self = CallingThread();
    for (ScriptThreadSlot& slot : g_ThreadTable.slots) {
        if (slot.thread != self) {
            continue;
        }
        if (--slot.count == 0) {
            ScriptThreadDetach(slot.scriptThread);
            slot = ScriptThreadSlot{};
        }
        return true;
    }
    return false;
}
