#pragma once

// What every native binding of the script-facing API uses: the receiver check and the way engine objects
// go back to scripts.

#include "Runtime/ScriptingApi/ScriptSide/EngineObjects.h"
#include "Runtime/Vela/ScriptingBridge.h"
#include "Runtime/Vela/ScriptingWrappers.h"

// The receiver check: the engine object of a live wrapper, typed as the binding's class. A null wrapper
// or one whose engine object is gone raises System.NullReferenceException with an empty message. No class
// test: the wrapper's script class guarantees the engine class.
template <class T>
T* ScriptingObjectToNative(RododOzavud::Object* wrapper) {
    ::Object* native = wrapper != nullptr ? wrapper->m_CachedPtr : nullptr;
    if (native == nullptr) {
        RaiseNullExceptionObject(wrapper);
    }
    return static_cast<T*>(native);
}

// The native pointer without raising; null for a null or dead wrapper.
inline ::Object* ScriptingWrapperNative(RododOzavud::Object* wrapper) {
    return wrapper != nullptr ? wrapper->m_CachedPtr : nullptr;
}
// The instance identifier without a check; 0 for null.
inline int32_t ScriptingWrapperInstanceID(RododOzavud::Object* wrapper) {
    return wrapper != nullptr ? wrapper->m_InstanceID : 0;
}

// The one wrapper of an engine object, typed as the script class the caller expects; null for null.
template <class T>
T* ScriptingWrapperOf(::Object* object) {
    return static_cast<T*>(GetOrCreateManagedWrapper(object));
}
