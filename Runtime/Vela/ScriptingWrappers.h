#pragma once

// The script-side wrappers of engine objects and the lookups of script objects by instance identifier.

#include "Runtime/Objects/Object.h"

#include <cstdint>

class Object;
class ScriptClass;
namespace System {
class Object;
class Array;
} // namespace System

// Null for null; the cached wrapper; null for a script component without instance; else a new object of
// the nearest script class, bound.
System::Object* GetOrCreateManagedWrapper(Object& object);
// The cached wrapper is read inline: the component lookups of the script API hand back one each call.
inline System::Object* GetOrCreateManagedWrapper(Object* object) {
    if (object == nullptr) {
        return nullptr;
    }
    if (ScriptingObjectPtr cached = object->GetCachedScriptWrapper()) {
        return static_cast<System::Object*>(cached);
    }
    return GetOrCreateManagedWrapper(*object);
}
// Under the object-registry lock: the wrapper another thread bound meanwhile (the new one stays unbound),
// else the new one, bound to the object.
System::Object* BindScriptingWrapper(System::Object* wrapper, Object& object);
// 0 gives null; otherwise the object (loaded when it is not in memory) and its wrapper.
System::Object* ScriptingObjectFromInstanceID(int32_t instanceID);
// Option bit 0x800000: live objects and objects the persistent manager already holds only, no loading.
constexpr int32_t kScriptingObjectNoLoading = 0x800000;
System::Object* ScriptingObjectFromInstanceIDWithOptions(int32_t instanceID, int32_t options);
// A script array of the class and length holding the objects' wrappers.
System::Array* MakeScriptObjectArray(Object* const* objects, int32_t count, ScriptClass* klass);
