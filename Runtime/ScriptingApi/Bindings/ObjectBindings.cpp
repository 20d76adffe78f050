#include "Runtime/ScriptingApi/Bindings/ObjectBindings.h"

#include "Runtime/GameObjects/CloneObject.h"
#include "Runtime/GameObjects/GameObjectUtility.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/SceneManager/PersistentManager.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/ScriptingApi/Bindings/BindingsUtility.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Vela/ScriptingObjectQueries.h"

namespace ObjectBindings {

namespace {

// FindAllObjectsOfType's modes.
constexpr int32_t kEverything = 0;
constexpr int32_t kSceneObjects = 1;

} // namespace

RododOzavud::Object* Internal_CloneSingle(RododOzavud::Object* data) {
    ::Object* source = ScriptingObjectToNative<::Object>(data);
    return ScriptingWrapperOf<RododOzavud::Object>(CloneObject(*source));
}

RododOzavud::Object* INTERNAL_CALL_Internal_InstantiateSingle(RododOzavud::Object* data, Vector3f& position,
                                                              Quaternionf& rotation) {
    ::Object* source = ScriptingObjectToNative<::Object>(data);
    return ScriptingWrapperOf<RododOzavud::Object>(InstantiateObject(*source, position, rotation));
}

void Destroy(RododOzavud::Object* object, float delay) {
    DestroyObjectDelayed(ScriptingWrapperInstanceID(object), delay);
}

void DestroyObject(RododOzavud::Object* object, float delay) {
    DestroyObjectDelayed(ScriptingWrapperInstanceID(object), delay);
}

void DestroyImmediate(RododOzavud::Object* object, ScriptBool) {
    if (::Object* native = ScriptingWrapperNative(object)) {
        DestroyObjectImmediate(native);
    }
}

System::Array* FindObjectsOfType(System::Type* type) {
    return FindAllObjectsOfType(type, kSceneObjects);
}

System::Array* FindSceneObjectsOfType(System::Type* type) {
    return FindAllObjectsOfType(type, kSceneObjects);
}

System::Array* FindObjectsOfTypeIncludingAssets(System::Type* type) {
    return FindAllObjectsOfType(type, kEverything);
}

System::String* get_name(RododOzavud::Object* self) {
    return ScriptingStringNew(ScriptingObjectToNative<::Object>(self)->GetName());
}

void set_name(RododOzavud::Object* self, System::String* value) {
    ::Object* object = ScriptingObjectToNative<::Object>(self);
    object->SetName(ScriptingStringToCpp(value).c_str());
}

RododOzavud::HideFlags get_hideFlags(RododOzavud::Object* self) {
    return static_cast<RododOzavud::HideFlags>(ScriptingObjectToNative<::Object>(self)->GetHideFlags());
}

void set_hideFlags(RododOzavud::Object* self, RododOzavud::HideFlags value) {
    ScriptingObjectToNative<::Object>(self)->SetHideFlags(static_cast<uint32_t>(value));
}

void DontDestroyOnLoad(RododOzavud::Object* target) {
    if (::Object* object = ScriptingWrapperNative(target)) {
        GetRuntimeSceneManager().DontDestroyOnLoad(object);
    }
}

System::String* ToString(RododOzavud::Object* self) {
    return ScriptingStringNew(GetObjectDescription(ScriptingWrapperNative(self)).c_str());
}

ScriptBool DoesObjectWithInstanceIDExist(int32_t instanceID) {
    if (instanceID == 0) {
        return kScriptFalse;
    }
    {
        Mutex::AutoLock lock(GetObjectRegistryLock());
        if (FindObjectByInstanceID(instanceID) != nullptr) {
            return kScriptTrue;
        }
    }
    // The persistent manager takes its own lock.
    PersistentManager* persistent = GetPersistentManager();
    return ToScriptBool(persistent != nullptr && persistent->CanLoad(instanceID));
}

} // namespace ObjectBindings
