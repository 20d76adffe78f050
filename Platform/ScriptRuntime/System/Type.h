#pragma once

#include "Platform/ScriptRuntime/System/Object.h"

namespace System {

namespace Reflection {
class MethodInfo;
}

// The script-side description of a class; one per class (ScriptClass::GetTypeObject).
class Type final : public Object {
    SCRIPT_OBJECT(Type, Object)

public:
    ScriptClass* GetScriptClass() const { return m_Class; }
    String* get_Name();
    String* get_FullName();
    String* ToString() override { return get_FullName(); }
    // The nearest method named `name` (any parameter count, the first declared of overloads); null when
    // there is none.
    Reflection::MethodInfo* GetMethod(String* name);

    static Type* ForClass(ScriptClass* klass);

private:
    friend class ::ScriptClass;
    Type() = default;
    ScriptClass* m_Class = nullptr; // metadata lives outside the heap and is never collected
};

} // namespace System
