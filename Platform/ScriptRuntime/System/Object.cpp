#include "Platform/ScriptRuntime/System/Object.h"

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/System/String.h"

namespace System {

String* Object::ToString() {
    ScriptClass* klass = GetClass();
    return String::NewUtf8(klass ? klass->GetFullName() : std::string("System.Object"));
}

int32_t Object::GetHashCode() {
    // Objects never move, so the address is a stable identity.
    auto address = reinterpret_cast<uintptr_t>(this);
    return static_cast<int32_t>((address >> 4) ^ (address >> 36));
}

} // namespace System
