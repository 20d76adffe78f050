#pragma once

// The built-in values of script fields: the one classification of a field's (or an array element's)
// type, shared by every transfer kind, and each kind's table of handlers for the classified values,
// arrays, nested classes and callbacks. Kinds and modules that come later fill their own slots; a value
// whose kind has no handler gets no command.

#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Vela/SerializationCommands.h"

#include <vector>

enum ScriptValueCategory : int32_t {
    kScriptValueNone = -1,
    kScriptValueBoolean = 0,
    kScriptValueChar,
    kScriptValueSInt8,
    kScriptValueUInt8, // enums over a byte too
    kScriptValueSInt16,
    kScriptValueUInt16,
    kScriptValueSInt32, // enums over an int too
    kScriptValueUInt32,
    kScriptValueSInt64,
    kScriptValueUInt64,
    kScriptValueFloat,
    kScriptValueDouble,
    kScriptValueString,
    kScriptValueVector3,
    kScriptValueVector2,
    kScriptValueVector4,
    kScriptValueRect,
    kScriptValueQuaternion,
    kScriptValueMatrix4x4,
    kScriptValueBounds,
    kScriptValueColor,
    kScriptValueColor32,
    kScriptValueLayerMask,
    kScriptValueAnimationCurve,
    kScriptValueGradient,
    kScriptValueRectOffset,
    kScriptValueGUIStyle,
    kScriptValueObjectReference,
    kScriptValueCategoryCount,
};

// True for the categories whose handlers can touch an object reference.
inline bool ScriptValueHandlesReferences(ScriptValueCategory category) {
    return category == kScriptValueObjectReference || category == kScriptValueGUIStyle;
}
// Meta flags a category adds to its command's copy of the field's flags.
uint32_t ScriptValueMetaFlagAddition(ScriptValueCategory category);

// The classification, first match wins: primitives by type code, the ten engine value classes by
// identity, enums over int or byte, the engine value objects, GUIStyle (through the GUI module's class
// query), engine-object references. An enum over another type reports "Unsupported enum type ..." and
// gives none. `field` names the field in that report.
ScriptValueCategory ClassifyScriptValue(int32_t typeCode, ScriptClass* klass, const ScriptField* field,
                                        const CommonScriptingClasses* commonClasses);

// The GUIStyle script class of the immediate-mode GUI module; null without the module (then no field is
// a style).
ScriptClass* GetScriptGUIStyleClass();

struct ScriptFieldKindHandlers {
    SerializationCommandHandler value[kScriptValueCategoryCount] = {};
    // Element handlers, run by the array command with the context's ArraySlot.
    SerializationCommandHandler element[kScriptValueCategoryCount] = {};
    // RunArrayCommand of the kind.
    SerializationCommandHandler arrayCommand = nullptr;
    SerializationCommandHandler nestedClass = nullptr;
    // Element handler of arrays of nested classes and structs.
    SerializationCommandHandler nestedClassArray = nullptr;
    SerializationCommandHandler callback = nullptr;
};
// The handlers of a kind code; the built-in kinds are filled at start-up, other slots are left to the
// modules that own them (and are read only while command lists are built).
ScriptFieldKindHandlers& GetScriptFieldKindHandlers(uint8_t kind);

// The value handler of the kind for the command's field, or null; adds the category's meta flags to
// the command's copy. `handlesReferences` tells the references-only lists whether to keep it.
SerializationCommandHandler SelectValueHandler(uint8_t kind, SerializationCommandData& data, bool& handlesReferences,
                                               ScriptValueCategory* category = nullptr);
// The same over the command's element class and type code.
SerializationCommandHandler SelectArrayValueHandler(uint8_t kind, SerializationCommandData& data,
                                                    bool& handlesReferences, ScriptValueCategory* category = nullptr);

// ---- arrays and lists

// Type code 29 or the core library's List`1.
bool IsScriptArrayOrList(int32_t typeCode, const ScriptClass* fieldClass);
// The element class of an array or list field's class.
ScriptClass* GetScriptArrayElementClass(int32_t typeCode, ScriptClass* fieldClass);

// One array or list field of one holder, for one run of an array command.
class ScriptArrayAccessor {
public:
    ScriptArrayAccessor(const SerializationCommandData& data, const FieldHolder& holder);
    // (array, length) or (item array, size); length -1 for a null array, (null, -1) without holder data.
    ArraySlot GetArray() const;
    // Array fields get the array; lists get the item array and size, and the list goes into the field.
    void StoreArray(const ArraySlot& slot) const;
    ScriptClass* GetElementClass() const { return m_ElementClass; }

private:
    const SerializationCommandData* m_Data;
    FieldHolder m_Holder;
    ScriptClass* m_ElementClass;
    bool m_IsArray;
    System::Object* m_List = nullptr;
    int32_t m_ItemsOffset = 0;
    int32_t m_SizeOffset = 0;
};

// The array branch of the field adder.
void AddScriptArrayFieldCommand(const ScriptFieldInfo& field, SerializationCommandList& list);
// Arrays of nested classes and structs: the element class's commands follow inline.
void AddNestedClassArrayCommand(const ScriptFieldInfo& field, SerializationCommand& command,
                                SerializationCommandList& list);

// RunArrayCommand: sets up the accessor, reads the slot when the holder has data and runs the element
// handler; the readers store the slot back (`store`), the writer writes an empty array for none.
void RunArrayCommand(const SerializationCommandData& data, CommandExecutionContext& context, bool store,
                     bool emptyForNone);

// Element copies between a slot's script array and native vectors (the JSON kinds share them).
// Numbers and value records by their bytes, strings as engine strings (null empty), references as
// instance identifiers (null 0).
template <class T>
void ScriptArrayToVector(dynamic_array<T>& vector, const ArraySlot& slot);
void ScriptArrayToVector(std::vector<EngineString>& vector, const ArraySlot& slot);
void ScriptArrayToInstanceIDs(dynamic_array<int32_t>& vector, const ArraySlot& slot);
// Reuses the slot's array when its length equals the vector's size, else puts a new one into the slot;
// then sets every element. References are looked up with the transfer's flags; an object of a class
// the element class does not admit is stored as null.
template <class T>
void VectorToScriptArray(const dynamic_array<T>& vector, ArraySlot& slot, ScriptClass* elementClass);
void VectorToScriptArray(const std::vector<EngineString>& vector, ArraySlot& slot, ScriptClass* elementClass);
void InstanceIDsToScriptArray(const dynamic_array<int32_t>& vector, ArraySlot& slot, ScriptClass* elementClass,
                              uint32_t transferFlags);
// A new array of the element class and length when the slot's length differs.
void ResizeNestedScriptArray(ArraySlot& slot, ScriptClass* elementClass, int32_t count);

// Walks the elements of a nested-class array: struct elements give their storage (is-object 0); class
// elements the object, a null one replaced by a new constructed object stored into the array.
class NestedScriptArrayIterator {
public:
    NestedScriptArrayIterator(const ArraySlot& slot, ScriptClass* elementClass);
    // False past the last element.
    bool Next(FieldHolder& holder);

private:
    System::Array* m_Array;
    ScriptClass* m_ElementClass;
    size_t m_Length;
    size_t m_Index = 0;
};

// ---- engine value objects

// AnimationCurve, Gradient, RectOffset and GUIStyle script objects keep their native record's pointer in
// their first field.
constexpr size_t kValueObjectNativeOffset = 16;
// The native record of such an object; null for a null object or one without a record.
template <class Native>
Native* GetValueObjectNative(System::Object* object) {
    return object != nullptr ? *reinterpret_cast<Native**>(reinterpret_cast<char*>(object) + kValueObjectNativeOffset)
                             : nullptr;
}
// Both first give a null slot a new object of the class whose default constructor has run; then the
// record is copied to or from the temporary (an object without a record is skipped).
template <class Native>
void CopyValueObjectToNative(ScriptClass* klass, System::Object*& slot, Native& temporary);
template <class Native>
void CopyValueObjectFromNative(ScriptClass* klass, const Native& temporary, System::Object*& slot);
// Array forms: a null element leaves its entry at the default value; on the way back the slot's array is
// reused when its length matches, null elements get new objects and every element its entry.
template <class Native>
void ScriptArrayToVector(std::vector<Native>& vector, const ArraySlot& slot);
template <class Native>
void VectorToScriptArray(const std::vector<Native>& vector, ArraySlot& slot, ScriptClass* elementClass);
// Runs "InternalOnAfterDeserialize" (searched in base classes too) of the GUI module's style class on the
// object; nothing without the module, the method or the object.
void InvokeGUIStyleAfterDeserialize(System::Object* style);

// The script object of an instance identifier when its class is the expected one or derives from it;
// null otherwise.
System::Object* ScriptObjectForInstanceID(int32_t instanceID, ScriptClass* expected, uint32_t transferFlags);

// ---- the remapper

// Hands the identifier to the remap function under the field's meta flags (pushed when not 0); with
// write-back the answer replaces it.
void RemapReference(ReferenceRemapper& remapper, int32_t& instanceID, uint32_t metaFlags);
// The same for every identifier, under one push of the meta flags.
void RemapReferenceArray(ReferenceRemapper& remapper, dynamic_array<int32_t>& instanceIDs, uint32_t metaFlags);

// ---- the built-in kinds

// Fills the handler tables of the six engine kinds (binary, swapped, tolerant, type tree, remapper).
void InstallBuiltinScriptFieldHandlers();
void InstallBinaryScriptFieldHandlers(); // the writer and the plain reader
// The engine value objects' handlers of every kind.
void InstallValueObjectScriptFieldHandlers();
