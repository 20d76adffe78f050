#include "Runtime/Vela/ScriptingWrappers.h"

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/System/Array.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/PersistentManagerServices.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Vela/ScriptingBridge.h"

System::Object* BindScriptingWrapper(System::Object* wrapper, Object& object) {
    Mutex::AutoLock lock(GetObjectRegistryLock());
    if (ScriptingObjectPtr existing = object.GetCachedScriptWrapper()) {
        return static_cast<System::Object*>(existing);
    }
    ScriptingObjectSetCachedPtr(wrapper, &object);
    ScriptingObjectSetInstanceID(wrapper, object.GetInstanceID());
    object.SetCachedScriptWrapper(wrapper);
    return wrapper;
}

System::Object* GetOrCreateManagedWrapper(Object& object) {
    if (ScriptingObjectPtr existing = object.GetCachedScriptWrapper()) {
        return static_cast<System::Object*>(existing);
    }
    const int32_t classID = object.GetClassID();
    if (classID == kVelaBehaviourClassID) {
        return nullptr;
    }
    System::Object* wrapper = CreateScriptingObjectForClassID(classID);
    return wrapper != nullptr ? BindScriptingWrapper(wrapper, object) : nullptr;
}

System::Object* ScriptingObjectFromInstanceID(int32_t instanceID) {
    if (instanceID == 0) {
        return nullptr;
    }
    Object* object = PPtr<Object>(instanceID).Dereference();
    return object != nullptr ? GetOrCreateManagedWrapper(*object) : nullptr;
}

System::Object* ScriptingObjectFromInstanceIDWithOptions(int32_t instanceID, int32_t options) {
    if ((options & kScriptingObjectNoLoading) == 0) {
        return ScriptingObjectFromInstanceID(instanceID);
    }
    if (instanceID == 0) {
        return nullptr;
    }
    {
        Mutex::AutoLock lock(GetObjectRegistryLock());
        if (Object* live = FindObjectByInstanceID(instanceID)) {
            return GetOrCreateManagedWrapper(*live);
        }
    }
    PersistentManagerServices* services = GetPersistentManagerServices();
    Object* held = services != nullptr ? services->FindObjectForLoadingThread(instanceID) : nullptr;
    return held != nullptr ? GetOrCreateManagedWrapper(*held) : nullptr;
}

System::Array* MakeScriptObjectArray(Object* const* objects, int32_t count, ScriptClass* klass) {
    System::Array* array = System::Array::New(klass, count);
    for (int32_t i = 0; i < count; ++i) {
        ScriptingArraySetElement(array, static_cast<size_t>(i), GetOrCreateManagedWrapper(objects[i]));
    }
    return array;
}
