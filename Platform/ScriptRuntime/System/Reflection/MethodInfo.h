#pragma once

#include "Platform/ScriptRuntime/System/Object.h"

class ScriptMethod;

namespace System {
class String;
class Type;
} // namespace System

namespace System::Reflection {

// The script face of a method's metadata. Two objects of the same method are equal.
class MethodInfo final : public Object {
    SCRIPT_OBJECT(MethodInfo, Object)

public:
    // Null for a null method.
    static MethodInfo* For(const ScriptMethod* method);
    const ScriptMethod* GetScriptMethod() const { return m_Method; }

    String* get_Name();
    Type* get_DeclaringType();
    bool get_IsStatic();
    bool Equals(Object* other) override;
    int32_t GetHashCode() override;
    String* ToString() override { return get_Name(); }

private:
    MethodInfo() = default;
    const ScriptMethod* m_Method = nullptr; // metadata lives outside the heap and is never collected
};

} // namespace System::Reflection
