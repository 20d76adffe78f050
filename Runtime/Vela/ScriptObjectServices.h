#pragma once

// Small services of the glue: the wrapper of a native object that has no instance identifier, lookups by
// instance identifier, the kind test of the method search, and the attachment of other threads to the
// script runtime for native callbacks that reach scripts.

#include "Platform/ScriptRuntime/ScriptGCHandle.h"

#include <cstddef>
#include <cstdint>

class Object;
class Behaviour;
class ScriptClass;
class ScriptDomain;
namespace System {
class Object;
}

// The first field of its native object, so its address is the object's. Holds 0 or a strong handle.
struct ScriptingObjectHolder {
    uintptr_t handle = 0;

    // The wrapper of the holder's object (made without a constructor on first use, and again when the
    // handle lost its target); null for a null holder and when no wrapper can be made.
    static System::Object* GetOrCreate(ScriptingObjectHolder* holder, ScriptClass* wrapperClass);
    // The owner's part when the native object goes: the wrapper sees a dead object, the handle is freed.
    static void Release(ScriptingObjectHolder* holder);
};

// The wrapper's first field after the object header: the native object's address.
constexpr size_t kHolderWrapperNativeOffset = 16;

// Live object, else the map entry, else loaded through the persistent manager; null for nothing.
Object* InstanceIDToObject(const int32_t& instanceID);
// The object when it derives from Behaviour, else null.
Behaviour* InstanceIDToBehaviour(const int32_t& instanceID);

namespace MethodSearchFilter {
constexpr int32_t kInstanceMethodsOnly = 1;
constexpr int32_t kStaticMethodsOnly = 2;
constexpr int32_t kParameterlessOnly = 4;
constexpr int32_t kNoBaseClassSearch = 8;

inline bool HasKindFilter(int32_t filter) {
    return (filter & (kInstanceMethodsOnly | kStaticMethodsOnly | kParameterlessOnly)) != 0;
}
inline bool Accepts(int32_t filter, bool isInstance, int32_t parameterCount) {
    if ((filter & kStaticMethodsOnly) && isInstance) {
        return false;
    }
    if ((filter & kInstanceMethodsOnly) && !isInstance) {
        return false;
    }
    return !((filter & kParameterlessOnly) && parameterCount >= 1);
}
} // namespace MethodSearchFilter

constexpr int kScriptThreadAttachSlots = 4;
// The calling thread's identifier (as a pointer-wide value), or 0 when four other threads hold the slots.
uintptr_t AttachScriptThread(ScriptDomain* domain);
// True when the calling thread held a slot; the runtime is detached when its count reaches 0.
bool DetachScriptThread();
