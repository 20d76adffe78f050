#include "Runtime/Vela/ScriptFieldValues.h"

#include "Platform/ScriptRuntime/System/Array.h"
#include "Platform/ScriptRuntime/System/String.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Logging/Assert.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Objects/ScriptingObjectBridge.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Utilities/BitField.h"
#include "Runtime/Vela/CommonScriptingClasses.h"
#include "Runtime/Vela/GUIStyle.h"
#include "Runtime/Vela/ScriptingBridge.h"
#include "Runtime/Vela/ScriptingInvocation.h"
#include "Runtime/Vela/ScriptingWrappers.h"

#include <cstring>

namespace {

ScriptFieldKindHandlers gKindHandlers[kSerializeKindCodeCount];

// The ten engine value classes in the order the classification tests them.
struct EngineValueClass {
    CommonScriptingEntry entry;
    ScriptValueCategory category;
};
constexpr EngineValueClass kEngineValueClasses[] = {
    {kCommonVector3, kScriptValueVector3},       {kCommonVector2, kScriptValueVector2},
    {kCommonVector4, kScriptValueVector4},       {kCommonRect, kScriptValueRect},
    {kCommonQuaternion, kScriptValueQuaternion}, {kCommonMatrix4x4, kScriptValueMatrix4x4},
    {kCommonBounds, kScriptValueBounds},         {kCommonColor, kScriptValueColor},
    {kCommonColor32, kScriptValueColor32},       {kCommonLayerMask, kScriptValueLayerMask},
};

} // namespace

uint32_t ScriptValueMetaFlagAddition(ScriptValueCategory category) {
    if (category == kScriptValueBoolean) {
        return 0x100;
    }
    return category == kScriptValueChar ? 0x2000000 : 0;
}

ScriptClass* GetScriptGUIStyleClass() {
    IIMGUI* gui = GetIMGUIModule();
    return gui != nullptr ? gui->GetGUIStyleClass() : nullptr;
}

ScriptValueCategory ClassifyScriptValue(int32_t typeCode, ScriptClass* klass, const ScriptField* field,
                                        const CommonScriptingClasses* commonClasses) {
    if (typeCode >= static_cast<int32_t>(ScriptTypeCode::Boolean) &&
        typeCode <= static_cast<int32_t>(ScriptTypeCode::String)) {
        return static_cast<ScriptValueCategory>(kScriptValueBoolean + typeCode -
                                                static_cast<int32_t>(ScriptTypeCode::Boolean));
    }
    if (klass == nullptr || commonClasses == nullptr) {
        return kScriptValueNone;
    }
    for (const EngineValueClass& value : kEngineValueClasses) {
        if (klass == commonClasses->Class(value.entry)) {
            return value.category;
        }
    }
    if (klass->IsEnum()) {
        const ScriptType* base = klass->GetEnumBaseType();
        ScriptTypeCode code = base != nullptr ? base->GetCode() : ScriptTypeCode::Void;
        if (code == ScriptTypeCode::I4) {
            return kScriptValueSInt32;
        }
        if (code == ScriptTypeCode::U1) {
            return kScriptValueUInt8;
        }
        if (field != nullptr) {
            ReportError(FormatUnsupportedEnumTypeError(*field).c_str());
        }
        return kScriptValueNone;
    }
    if (klass == commonClasses->Class(kCommonAnimationCurve)) {
        return kScriptValueAnimationCurve;
    }
    if (klass == commonClasses->Class(kCommonGradient)) {
        return kScriptValueGradient;
    }
    if (klass == commonClasses->Class(kCommonRectOffset)) {
        return kScriptValueRectOffset;
    }
    if (ScriptClass* style = GetScriptGUIStyleClass(); style != nullptr && klass == style) {
        return kScriptValueGUIStyle;
    }
    ScriptClass* engineObject = commonClasses->Class(kCommonObject);
    if (typeCode == static_cast<int32_t>(ScriptTypeCode::Class) && engineObject != nullptr &&
        klass->HasParent(engineObject)) {
        return kScriptValueObjectReference;
    }
    return kScriptValueNone;
}

ScriptFieldKindHandlers& GetScriptFieldKindHandlers(uint8_t kind) {
    VESPRIN_ASSERT(kind < kSerializeKindCodeCount, "serialization kind code out of range");
    return gKindHandlers[kind < kSerializeKindCodeCount ? kind : 0];
}

namespace {

SerializationCommandHandler SelectFrom(const SerializationCommandHandler* handlers, int32_t typeCode,
                                       ScriptClass* klass, SerializationCommandData& data, bool& handlesReferences,
                                       ScriptValueCategory* categoryOut) {
    ScriptValueCategory category = ClassifyScriptValue(typeCode, klass, data.field, &GetCommonScriptingClasses());
    handlesReferences = category != kScriptValueNone && ScriptValueHandlesReferences(category);
    if (categoryOut != nullptr) {
        *categoryOut = category;
    }
    if (category == kScriptValueNone) {
        return nullptr;
    }
    data.metaFlags |= ScriptValueMetaFlagAddition(category);
    return handlers[category];
}

} // namespace

SerializationCommandHandler SelectValueHandler(uint8_t kind, SerializationCommandData& data, bool& handlesReferences,
                                               ScriptValueCategory* category) {
    return SelectFrom(GetScriptFieldKindHandlers(kind).value, data.typeCode, data.fieldClass, data, handlesReferences,
                      category);
}

SerializationCommandHandler SelectArrayValueHandler(uint8_t kind, SerializationCommandData& data,
                                                    bool& handlesReferences, ScriptValueCategory* category) {
    return SelectFrom(GetScriptFieldKindHandlers(kind).element, data.elementTypeCode, data.elementClass, data,
                      handlesReferences, category);
}

// ---- arrays and lists

bool IsScriptArrayOrList(int32_t typeCode, const ScriptClass* fieldClass) {
    return typeCode == static_cast<int32_t>(ScriptTypeCode::SZArray) || IsGenericListClass(fieldClass);
}

ScriptClass* GetScriptArrayElementClass(int32_t typeCode, ScriptClass* fieldClass) {
    if (fieldClass == nullptr) {
        return nullptr;
    }
    if (typeCode == static_cast<int32_t>(ScriptTypeCode::SZArray)) {
        return fieldClass->GetElementClass();
    }
    ScriptField* items = GetGenericListItemsField(fieldClass);
    const ScriptType* type = items != nullptr ? items->GetType() : nullptr;
    return type != nullptr && type->GetClass() != nullptr ? type->GetClass()->GetElementClass() : nullptr;
}

namespace {

// The list's count: the 32-bit field declared after its item array.
int32_t ListSizeOffset(const ScriptClass* listClass, const ScriptField* items) {
    auto fields = listClass->GetFields();
    for (size_t i = 0; i + 1 < fields.size(); ++i) {
        if (fields[i] == items) {
            return fields[i + 1]->GetOffset();
        }
    }
    return items->GetOffset() + static_cast<int32_t>(sizeof(void*));
}

template <class T>
T& At(void* base, int32_t offset) {
    return *reinterpret_cast<T*>(static_cast<char*>(base) + offset);
}

} // namespace

ScriptArrayAccessor::ScriptArrayAccessor(const SerializationCommandData& data, const FieldHolder& holder)
    : m_Data(&data), m_Holder(holder), m_ElementClass(data.elementClass),
      m_IsArray(data.typeCode == static_cast<int32_t>(ScriptTypeCode::SZArray)) {
    if (m_IsArray || holder.address == nullptr) {
        return;
    }
    ScriptField* items = GetGenericListItemsField(data.fieldClass);
    if (items == nullptr) {
        return;
    }
    m_ItemsOffset = items->GetOffset();
    m_SizeOffset = ListSizeOffset(data.fieldClass, items);
    m_List = *static_cast<System::Object**>(ScriptFieldAddress(holder, data.fieldOffset));
    if (m_List == nullptr) {
        m_List = NewConstructedScriptObject(data.fieldClass);
    }
}

ArraySlot ScriptArrayAccessor::GetArray() const {
    if (m_Holder.address == nullptr) {
        return {};
    }
    ArraySlot slot;
    if (m_IsArray) {
        slot.array = *static_cast<System::Array**>(ScriptFieldAddress(m_Holder, m_Data->fieldOffset));
        slot.length = slot.array != nullptr ? static_cast<int32_t>(slot.array->GetLength()) : -1;
        return slot;
    }
    if (m_List == nullptr) {
        return {};
    }
    slot.array = At<System::Array*>(m_List, m_ItemsOffset);
    slot.length = slot.array != nullptr ? At<int32_t>(m_List, m_SizeOffset) : -1;
    // A size beyond the item array would send the element copies past it.
    if (slot.array != nullptr && (slot.length < 0 || static_cast<size_t>(slot.length) > slot.array->GetLength())) {
        slot.length = static_cast<int32_t>(slot.array->GetLength());
    }
    return slot;
}

void ScriptArrayAccessor::StoreArray(const ArraySlot& slot) const {
    if (m_Holder.address == nullptr) {
        return;
    }
    void* field = ScriptFieldAddress(m_Holder, m_Data->fieldOffset);
    if (m_IsArray) {
        *static_cast<System::Array**>(field) = slot.array;
        return;
    }
    if (m_List == nullptr) {
        return;
    }
    At<System::Array*>(m_List, m_ItemsOffset) = slot.array;
    At<int32_t>(m_List, m_SizeOffset) = slot.length;
    *static_cast<System::Object**>(field) = m_List;
}

void AddScriptArrayFieldCommand(const ScriptFieldInfo& field, SerializationCommandList& list) {
    const ScriptFieldKindHandlers& handlers = GetScriptFieldKindHandlers(field.key.kind);
    SerializationCommand command;
    FillSerializationCommandData(command.data, field);
    command.data.metaFlags = field.metaFlags;
    ScriptClass* element = GetScriptArrayElementClass(field.typeCode, field.fieldClass);
    if (element == nullptr) {
        return;
    }
    command.data.elementClass = element;
    command.data.elementTypeCode = static_cast<int32_t>(element->GetType()->GetCode());
    command.data.elementClassName = element->GetName().c_str();
    bool handlesReferences = false;
    ScriptValueCategory category = kScriptValueNone;
    SerializationCommandHandler elementHandler =
        SelectArrayValueHandler(field.key.kind, command.data, handlesReferences, &category);
    if (category != kScriptValueNone) {
        if (elementHandler == nullptr || handlers.arrayCommand == nullptr ||
            (field.key.referencesOnly != 0 && !handlesReferences)) {
            return;
        }
        command.handler = handlers.arrayCommand;
        command.data.elementHandler = elementHandler;
        list.commands.push_back(command);
        return;
    }
    if ((command.data.elementTypeCode == static_cast<int32_t>(ScriptTypeCode::ValueType) ||
         command.data.elementTypeCode == static_cast<int32_t>(ScriptTypeCode::Class)) &&
        !element->IsEnum() && IsSerializableNestedClass(element)) {
        AddNestedClassArrayCommand(field, command, list);
    }
}

void AddNestedClassArrayCommand(const ScriptFieldInfo& field, SerializationCommand& command,
                                SerializationCommandList& list) {
    const ScriptFieldKindHandlers& handlers = GetScriptFieldKindHandlers(field.key.kind);
    if (handlers.nestedClassArray == nullptr || handlers.arrayCommand == nullptr) {
        return;
    }
    // Element builds start with a clear flag and keep it to themselves.
    SerializationCommandList scratch;
    if (!BuildNestedClassCommands(field, command.data.elementClass, scratch)) {
        return;
    }
    command.handler = handlers.arrayCommand;
    command.data.elementHandler = handlers.nestedClassArray;
    AppendNestedCommand(list, command, scratch);
}

void RunArrayCommand(const SerializationCommandData& data, CommandExecutionContext& context, bool store,
                     bool emptyForNone) {
    ScriptArrayAccessor accessor(data, context.Holder());
    ArraySlot slot = accessor.GetArray();
    if (emptyForNone && slot.length == -1) {
        slot.array = System::Array::New(accessor.GetElementClass(), 0);
        slot.length = 0;
        store = false;
    }
    ArraySlot* outer = context.slot;
    context.slot = &slot;
    data.elementHandler(data, context);
    context.slot = outer;
    if (store && slot.length != -1) {
        accessor.StoreArray(slot);
    }
}

// ---- element copies

namespace {

void PlaceArray(ArraySlot& slot, ScriptClass* elementClass, size_t count) {
    if (slot.array == nullptr || slot.length < 0 || static_cast<size_t>(slot.length) != count ||
        slot.array->GetLength() < count) {
        slot.array = System::Array::New(elementClass, static_cast<int64_t>(count));
    }
    slot.length = static_cast<int32_t>(count);
}

size_t SlotLength(const ArraySlot& slot) {
    return slot.array != nullptr && slot.length > 0 ? static_cast<size_t>(slot.length) : 0;
}

} // namespace

template <class T>
void ScriptArrayToVector(dynamic_array<T>& vector, const ArraySlot& slot) {
    size_t count = SlotLength(slot);
    vector.resize_uninitialized(count);
    if (count != 0) {
        VESPRIN_ASSERT(slot.array->GetElementSize() == sizeof(T), "script array element size mismatch");
        std::memcpy(static_cast<void*>(vector.data()), slot.array->GetElementAddress(0), count * sizeof(T));
    }
}

void ScriptArrayToVector(std::vector<EngineString>& vector, const ArraySlot& slot) {
    size_t count = SlotLength(slot);
    vector.resize(count);
    for (size_t i = 0; i < count; ++i) {
        vector[i] = ScriptingStringToUtf8(static_cast<System::String*>(ScriptingArrayGetElement(slot.array, i)));
    }
}

void ScriptArrayToInstanceIDs(dynamic_array<int32_t>& vector, const ArraySlot& slot) {
    size_t count = SlotLength(slot);
    vector.resize_uninitialized(count);
    for (size_t i = 0; i < count; ++i) {
        vector[i] = ScriptingObjectGetInstanceID(ScriptingArrayGetElement(slot.array, i));
    }
}

template <class T>
void VectorToScriptArray(const dynamic_array<T>& vector, ArraySlot& slot, ScriptClass* elementClass) {
    PlaceArray(slot, elementClass, vector.size());
    if (!vector.empty()) {
        VESPRIN_ASSERT(slot.array->GetElementSize() == sizeof(T), "script array element size mismatch");
        std::memcpy(slot.array->GetElementAddress(0), vector.data(), vector.size() * sizeof(T));
    }
}

void VectorToScriptArray(const std::vector<EngineString>& vector, ArraySlot& slot, ScriptClass* elementClass) {
    PlaceArray(slot, elementClass, vector.size());
    for (size_t i = 0; i < vector.size(); ++i) {
        ScriptingArraySetElement(slot.array, i, System::String::NewUtf8(vector[i].view()));
    }
}

System::Object* ScriptObjectForInstanceID(int32_t instanceID, ScriptClass* expected, uint32_t transferFlags) {
    if (instanceID == 0) {
        return nullptr;
    }
    System::Object* object = ScriptingObjectFromInstanceIDWithOptions(instanceID, static_cast<int32_t>(transferFlags));
    // A stored identifier of an object of another class must not land in a field typed for this one.
    if (object != nullptr && expected != nullptr && !object->GetClass()->IsSubclassOf(expected)) {
        return nullptr;
    }
    return object;
}

void InstanceIDsToScriptArray(const dynamic_array<int32_t>& vector, ArraySlot& slot, ScriptClass* elementClass,
                              uint32_t transferFlags) {
    PlaceArray(slot, elementClass, vector.size());
    for (size_t i = 0; i < vector.size(); ++i) {
        ScriptingArraySetElement(slot.array, i, ScriptObjectForInstanceID(vector[i], elementClass, transferFlags));
    }
}

void ResizeNestedScriptArray(ArraySlot& slot, ScriptClass* elementClass, int32_t count) {
    if (slot.length != count || slot.array == nullptr) {
        slot.array = System::Array::New(elementClass, count);
        slot.length = count;
    }
}

NestedScriptArrayIterator::NestedScriptArrayIterator(const ArraySlot& slot, ScriptClass* elementClass)
    : m_Array(slot.array), m_ElementClass(elementClass), m_Length(SlotLength(slot)) {}

bool NestedScriptArrayIterator::Next(FieldHolder& holder) {
    if (m_Index >= m_Length) {
        return false;
    }
    size_t index = m_Index++;
    if (m_ElementClass->IsValueType()) {
        holder = {0, m_Array->GetElementAddress(index), m_ElementClass};
        return true;
    }
    System::Object* element = ScriptingArrayGetElement(m_Array, index);
    if (element == nullptr) {
        element = NewConstructedScriptObject(m_ElementClass);
        ScriptingArraySetElement(m_Array, index, element);
    }
    holder = {1, element, m_ElementClass};
    return true;
}

// ---- engine value objects

template <class Native>
void CopyValueObjectToNative(ScriptClass* klass, System::Object*& slot, Native& temporary) {
    if (slot == nullptr) {
        slot = NewConstructedScriptObject(klass);
    }
    if (const Native* native = GetValueObjectNative<Native>(slot)) {
        temporary = *native;
    }
}

template <class Native>
void CopyValueObjectFromNative(ScriptClass* klass, const Native& temporary, System::Object*& slot) {
    if (slot == nullptr) {
        slot = NewConstructedScriptObject(klass);
    }
    if (Native* native = GetValueObjectNative<Native>(slot)) {
        *native = temporary;
    }
}

template <class Native>
void ScriptArrayToVector(std::vector<Native>& vector, const ArraySlot& slot) {
    size_t count = SlotLength(slot);
    vector.assign(count, Native());
    for (size_t i = 0; i < count; ++i) {
        if (const Native* native = GetValueObjectNative<Native>(ScriptingArrayGetElement(slot.array, i))) {
            vector[i] = *native;
        }
    }
}

template <class Native>
void VectorToScriptArray(const std::vector<Native>& vector, ArraySlot& slot, ScriptClass* elementClass) {
    PlaceArray(slot, elementClass, vector.size());
    for (size_t i = 0; i < vector.size(); ++i) {
        System::Object* element = ScriptingArrayGetElement(slot.array, i);
        if (element == nullptr) {
            element = NewConstructedScriptObject(elementClass);
            ScriptingArraySetElement(slot.array, i, element);
        }
        CopyValueObjectFromNative(elementClass, vector[i], element);
    }
}

void InvokeGUIStyleAfterDeserialize(System::Object* style) {
    ScriptClass* klass = GetScriptGUIStyleClass();
    if (style == nullptr || klass == nullptr) {
        return;
    }
    if (ScriptMethod* method = klass->FindMethod("InternalOnAfterDeserialize", 0)) {
        ScriptingInvocationNoArgs invocation(method);
        invocation.object = style;
        invocation.Invoke();
    }
}

#define VESPRIN_VALUE_OBJECT_COPIES(T)                                                                                 \
    template void CopyValueObjectToNative(ScriptClass*, System::Object*&, T&);                                         \
    template void CopyValueObjectFromNative(ScriptClass*, const T&, System::Object*&);                                 \
    template void ScriptArrayToVector(std::vector<T>&, const ArraySlot&);                                              \
    template void VectorToScriptArray(const std::vector<T>&, ArraySlot&, ScriptClass*);
VESPRIN_VALUE_OBJECT_COPIES(AnimationCurve)
VESPRIN_VALUE_OBJECT_COPIES(Gradient)
VESPRIN_VALUE_OBJECT_COPIES(RectOffset)
VESPRIN_VALUE_OBJECT_COPIES(GUIStyle)
#undef VESPRIN_VALUE_OBJECT_COPIES

#define VESPRIN_SCRIPT_ARRAY_COPIES(T)                                                                                 \
    template void ScriptArrayToVector(dynamic_array<T>&, const ArraySlot&);                                            \
    template void VectorToScriptArray(const dynamic_array<T>&, ArraySlot&, ScriptClass*);
VESPRIN_SCRIPT_ARRAY_COPIES(uint8_t)
VESPRIN_SCRIPT_ARRAY_COPIES(int8_t)
VESPRIN_SCRIPT_ARRAY_COPIES(uint16_t)
VESPRIN_SCRIPT_ARRAY_COPIES(int16_t)
VESPRIN_SCRIPT_ARRAY_COPIES(uint32_t)
VESPRIN_SCRIPT_ARRAY_COPIES(int32_t)
VESPRIN_SCRIPT_ARRAY_COPIES(uint64_t)
VESPRIN_SCRIPT_ARRAY_COPIES(int64_t)
VESPRIN_SCRIPT_ARRAY_COPIES(float)
VESPRIN_SCRIPT_ARRAY_COPIES(double)
VESPRIN_SCRIPT_ARRAY_COPIES(Vector2f)
VESPRIN_SCRIPT_ARRAY_COPIES(Vector3f)
VESPRIN_SCRIPT_ARRAY_COPIES(Vector4f)
VESPRIN_SCRIPT_ARRAY_COPIES(Quaternionf)
VESPRIN_SCRIPT_ARRAY_COPIES(Rectf)
VESPRIN_SCRIPT_ARRAY_COPIES(Matrix4x4f)
VESPRIN_SCRIPT_ARRAY_COPIES(AABB)
VESPRIN_SCRIPT_ARRAY_COPIES(ColorRGBAf)
VESPRIN_SCRIPT_ARRAY_COPIES(ColorRGBA32)
VESPRIN_SCRIPT_ARRAY_COPIES(BitField)
#undef VESPRIN_SCRIPT_ARRAY_COPIES
