#pragma once

#include <cstdint>
#include <string>

class ScriptClass;

// The runtime's element-type codes, as fields, parameters and results report them.
enum class ScriptTypeCode : int32_t {
    Void = 1,
    Boolean = 2,
    Char = 3,
    I1 = 4,
    U1 = 5,
    I2 = 6,
    U2 = 7,
    I4 = 8,
    U4 = 9,
    I8 = 10,
    U8 = 11,
    R4 = 12,
    R8 = 13,
    String = 14,
    ValueType = 17,
    Class = 18,
    Array = 20,
    GenericInstance = 21,
    IntPtr = 24,
    UIntPtr = 25,
    Object = 28,
    SZArray = 29,
};

// A type as a field, parameter or result uses it: its code, its class and whether it is passed by
// reference. Each class owns its two types; they live as long as the class.
class ScriptType {
public:
    ScriptTypeCode GetCode() const { return m_Code; }
    ScriptClass* GetClass() const { return m_Class; }
    bool IsByRef() const { return m_ByRef; }
    // True for the codes whose values are script references (the collector and the liveness walk follow them).
    bool IsReference() const;
    // "System.Int32", "RododOzavud.Vector3&", "System.Byte[]", "RododOzavud.GUI+WindowFunction".
    std::string GetFullName() const;
    // The underlying type of an enum; null for other types.
    const ScriptType* GetEnumBaseType() const;

private:
    friend class ScriptClass;
    ScriptTypeCode m_Code = ScriptTypeCode::Class;
    ScriptClass* m_Class = nullptr;
    bool m_ByRef = false;
};

using ScriptTypeResolver = const ScriptType* (*)();
