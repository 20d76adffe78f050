// The handlers of the engine's transfer kinds for script fields: single values, arrays and lists of
// them, engine-object references, nested classes and structs and arrays of them, and the
// serialisation callbacks. Each value is reached in place at its field address; arrays go through a
// native vector of the element's record.

#include "Platform/ScriptRuntime/System/Array.h"
#include "Platform/ScriptRuntime/System/String.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Objects/ScriptingObjectBridge.h"
#include "Runtime/Serialize/BinaryStreamReader.h"
#include "Runtime/Serialize/BinaryStreamWriter.h"
#include "Runtime/Serialize/ReferenceRemapper.h"
#include "Runtime/Serialize/SwappedBinaryStreamReader.h"
#include "Runtime/Serialize/TolerantReader.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"
#include "Runtime/Utilities/BitField.h"
#include "Runtime/Vela/ScriptFieldValues.h"
#include "Runtime/Vela/ScriptingBridge.h"
#include "Runtime/Vela/ScriptingInvocation.h"

#include <type_traits>
#include <vector>

namespace {

template <class T>
T& FieldAt(const CommandExecutionContext& context, const SerializationCommandData& data) {
    return *static_cast<T*>(ScriptFieldAddress(context, data));
}

// 1- and 2-byte values are padded to 4 bytes after them.
template <class T>
constexpr bool kAlignAfter = std::is_arithmetic_v<T> && sizeof(T) <= 2;
// Records whose field node carries the plain-value mark.
template <class T>
constexpr uint32_t kNodeMarks =
    std::is_same_v<T, Vector2f> || std::is_same_v<T, Vector3f> || std::is_same_v<T, Vector4f> ||
            std::is_same_v<T, Quaternionf> || std::is_same_v<T, ColorRGBAf>
        ? 0x200000u
        : 0u;
// The least stored bytes of one element, which a stored count is checked against.
template <class T>
constexpr uint64_t kMinStoredElementSize = sizeof(T);
template <>
constexpr uint64_t kMinStoredElementSize<EngineString> = 4;

template <class Reader>
constexpr bool kIsSwapped = std::is_same_v<Reader, SwappedBinaryStreamReader>;

template <class T>
using ElementVector = std::conditional_t<std::is_same_v<T, EngineString>, std::vector<EngineString>, dynamic_array<T>>;

// ---- stored counts and strings of the stream readers

// A stored element count. A count the remaining bytes cannot hold is refused: the reader's error is
// raised and it is put past its end. After an earlier error the count reads 0 and is taken as such.
template <class Reader>
bool ReadElementCount(Reader& reader, int32_t& count, uint64_t minElementSize) {
    CachedReader& cached = reader.GetCachedReader();
    bool hadError = cached.HasError();
    reader.ReadBasic(count);
    if (hadError || cached.HasError()) {
        count = 0;
        return true;
    }
    if (!cached.CheckCount(count, minElementSize)) {
        cached.Exhaust();
        count = 0;
        return false;
    }
    return true;
}

template <class Reader>
bool ReadStoredString(Reader& reader, EngineString& text) {
    int32_t length = 0;
    if (!ReadElementCount(reader, length, 1)) {
        text.clear();
        return false;
    }
    text.resize(static_cast<size_t>(length));
    if (length > 0) {
        reader.ReadBytes(text.data(), static_cast<uint64_t>(length));
    }
    reader.Align();
    return true;
}

void WriteStoredString(BinaryStreamWriter& writer, const EngineString& text) {
    auto length = static_cast<int32_t>(text.size());
    writer.GetCachedWriter().Write(length);
    if (length > 0) {
        writer.GetCachedWriter().WriteBytes(text.data(), static_cast<uint64_t>(length));
    }
    writer.Align();
}

System::String*& StringField(const CommandExecutionContext& context, const SerializationCommandData& data) {
    return FieldAt<System::String*>(context, data);
}

// ---- single values of every kind

template <class Kind, class T>
void TransferValue(const SerializationCommandData& data, CommandExecutionContext& context) {
    Kind& transfer = context.Transfer<Kind>();
    T& value = FieldAt<T>(context, data);
    transfer.TransferWithTypeString(value, data.fieldName, SerializeTraits<T>::GetTypeString(),
                                    data.metaFlags | kNodeMarks<T>);
    if constexpr (kAlignAfter<T>) {
        transfer.Align();
    }
}

void NoValueToVisit(const SerializationCommandData&, CommandExecutionContext&) {}

void WriteString(const SerializationCommandData& data, CommandExecutionContext& context) {
    WriteStoredString(context.Transfer<BinaryStreamWriter>(), ScriptingStringToUtf8(StringField(context, data)));
}

template <class Reader>
void ReadString(const SerializationCommandData& data, CommandExecutionContext& context) {
    EngineString text;
    ReadStoredString(context.Transfer<Reader>(), text);
    StringField(context, data) = System::String::NewUtf8(text.view());
}

void TypeTreeString(const SerializationCommandData& data, CommandExecutionContext& context) {
    EngineString text;
    context.Transfer<TypeTreeBuilder>().Transfer(text, data.fieldName, data.metaFlags);
}

void TolerantString(const SerializationCommandData& data, CommandExecutionContext& context) {
    TolerantReader& reader = context.Transfer<TolerantReader>();
    EngineString text;
    reader.Transfer(text, data.fieldName);
    if (reader.DidReadLastField()) {
        StringField(context, data) = System::String::NewUtf8(text.view());
    }
}

void WriteReference(const SerializationCommandData& data, CommandExecutionContext& context) {
    int32_t instanceID = ScriptingObjectGetInstanceID(FieldAt<System::Object*>(context, data));
    context.Transfer<BinaryStreamWriter>().TransferPPtr(instanceID);
}

void ReadReference(const SerializationCommandData& data, CommandExecutionContext& context) {
    BinaryStreamReader& reader = context.Transfer<BinaryStreamReader>();
    int32_t instanceID = 0;
    reader.TransferPPtr(instanceID);
    FieldAt<System::Object*>(context, data) = ScriptObjectForInstanceID(instanceID, data.fieldClass, reader.GetFlags());
}

// ---- arrays of every kind

template <class T>
void WriteArray(const SerializationCommandData&, CommandExecutionContext& context) {
    BinaryStreamWriter& writer = context.Transfer<BinaryStreamWriter>();
    if constexpr (IsBulkCopyElement<T>()) {
        // The script array's elements are the stored bytes already: no native copy needed.
        const ArraySlot& slot = *context.slot;
        int32_t count = slot.array != nullptr && slot.length > 0 ? slot.length : 0;
        writer.GetCachedWriter().Write(count);
        if (count > 0) {
            writer.GetCachedWriter().WriteBytes(slot.array->GetElementAddress(0),
                                                static_cast<uint64_t>(count) * sizeof(T));
        }
        if constexpr (kAlignAfter<T>) {
            writer.Align();
        }
        return;
    }
    ElementVector<T> elements;
    ScriptArrayToVector(elements, *context.slot);
    writer.GetCachedWriter().Write(static_cast<int32_t>(elements.size()));
    if constexpr (std::is_same_v<T, EngineString>) {
        for (EngineString& element : elements) {
            WriteStoredString(writer, element);
        }
    } else {
        for (T& element : elements) {
            writer.Transfer(element, "data");
        }
    }
    if constexpr (kAlignAfter<T>) {
        writer.Align();
    }
}

template <class Reader, class T>
bool ReadStoredElements(Reader& reader, ElementVector<T>& elements) {
    int32_t count = 0;
    if (!ReadElementCount(reader, count, kMinStoredElementSize<T>)) {
        return false;
    }
    if constexpr (std::is_same_v<T, EngineString>) {
        elements.resize(static_cast<size_t>(count));
        for (EngineString& element : elements) {
            if (!ReadStoredString(reader, element)) {
                return false;
            }
        }
    } else {
        elements.set_label(reader.GetMemoryLabel());
        elements.resize_initialized(static_cast<size_t>(count), T());
        if constexpr (!kIsSwapped<Reader> && IsBulkCopyElement<T>()) {
            if (count > 0) {
                reader.ReadBytes(elements.data(), static_cast<uint64_t>(count) * sizeof(T));
            }
        } else {
            for (T& element : elements) {
                reader.Transfer(element, "data");
            }
        }
    }
    return true;
}

template <class Reader, class T>
void ReadArray(const SerializationCommandData& data, CommandExecutionContext& context) {
    Reader& reader = context.Transfer<Reader>();
    if constexpr (!kIsSwapped<Reader> && IsBulkCopyElement<T>()) {
        // An array of the stored length takes the bytes in place, as copying through a vector would.
        ArraySlot& slot = *context.slot;
        int32_t count = 0;
        if (!ReadElementCount(reader, count, sizeof(T))) {
            return;
        }
        if (slot.array == nullptr || slot.length != count || slot.array->GetLength() < static_cast<size_t>(count)) {
            slot.array = System::Array::New(data.elementClass, count);
            slot.length = count;
        }
        if (count > 0) {
            reader.ReadBytes(slot.array->GetElementAddress(0), static_cast<uint64_t>(count) * sizeof(T));
        }
        if constexpr (kAlignAfter<T>) {
            reader.Align();
        }
        return;
    }
    ElementVector<T> elements;
    if (!ReadStoredElements<Reader, T>(reader, elements)) {
        return; // a refused count leaves the array as it was
    }
    VectorToScriptArray(elements, *context.slot, data.elementClass);
    if constexpr (kAlignAfter<T>) {
        reader.Align();
    }
}

void WriteReferenceArray(const SerializationCommandData&, CommandExecutionContext& context) {
    BinaryStreamWriter& writer = context.Transfer<BinaryStreamWriter>();
    dynamic_array<int32_t> instanceIDs(kMemTempAlloc);
    ScriptArrayToInstanceIDs(instanceIDs, *context.slot);
    writer.GetCachedWriter().Write(static_cast<int32_t>(instanceIDs.size()));
    for (int32_t& instanceID : instanceIDs) {
        writer.TransferPPtr(instanceID);
    }
}

void ReadReferenceArray(const SerializationCommandData& data, CommandExecutionContext& context) {
    BinaryStreamReader& reader = context.Transfer<BinaryStreamReader>();
    int32_t count = 0;
    if (!ReadElementCount(reader, count, 12)) {
        return;
    }
    dynamic_array<int32_t> instanceIDs(static_cast<size_t>(count), 0, reader.GetMemoryLabel());
    for (int32_t& instanceID : instanceIDs) {
        reader.TransferPPtr(instanceID);
    }
    InstanceIDsToScriptArray(instanceIDs, *context.slot, data.elementClass, reader.GetFlags());
}

// The type tree of an array: "vector" over "Array" ("size", "data" = the element record).
template <class T>
void TypeTreeArray(const SerializationCommandData& data, CommandExecutionContext& context) {
    TypeTreeBuilder& builder = context.Transfer<TypeTreeBuilder>();
    builder.BeginNode(data.fieldName, "vector", nullptr, data.metaFlags);
    builder.BeginArrayNode("Array", "Array", nullptr, 0);
    T element{};
    builder.TransferWithTypeString(element, "data", SerializeTraits<T>::GetTypeString(), kNodeMarks<T>);
    builder.EndArrayNode();
    if constexpr (std::is_same_v<T, uint8_t>) {
        builder.Align();
    }
    builder.EndNode();
    if constexpr (kAlignAfter<T>) {
        builder.Align();
    }
}

template <class T>
void TolerantArray(const SerializationCommandData& data, CommandExecutionContext& context) {
    TolerantReader& reader = context.Transfer<TolerantReader>();
    bool hadError = reader.GetCachedReader().HasError();
    ElementVector<T> elements;
    reader.TransferWithTypeString(elements, data.fieldName, "vector");
    // A damaged stored array (its count refused) leaves the field's array as it was.
    if (reader.DidReadLastField() && (hadError || !reader.GetCachedReader().HasError())) {
        VectorToScriptArray(elements, *context.slot, data.elementClass);
    }
}

void WriterArrayCommand(const SerializationCommandData& data, CommandExecutionContext& context) {
    RunArrayCommand(data, context, false, true);
}
void ReaderArrayCommand(const SerializationCommandData& data, CommandExecutionContext& context) {
    RunArrayCommand(data, context, true, false);
}
void TypeTreeArrayCommand(const SerializationCommandData& data, CommandExecutionContext& context) {
    RunArrayCommand(data, context, false, false);
}

// ---- nested classes and structs

void RunNestedCommands(const SerializationCommand* first, const SerializationCommandData& data,
                       const CommandExecutionContext& context, const FieldHolder& holder) {
    // A class the runtime cannot instantiate (abstract) leaves nothing to transfer into.
    if (holder.address != nullptr) {
        RunSerializationCommands(first, static_cast<size_t>(data.subCommandCount), context.transfer, holder);
    }
}

void StreamNestedClass(const SerializationCommandData& data, CommandExecutionContext& context) {
    const SerializationCommand* first = TakeSubCommands(data, context);
    RunNestedCommands(first, data, context, ResolveNestedFieldHolder(data, context));
}

void WriteNestedClassArray(const SerializationCommandData& data, CommandExecutionContext& context) {
    const SerializationCommand* first = TakeSubCommands(data, context);
    const ArraySlot& slot = *context.slot;
    context.Transfer<BinaryStreamWriter>().GetCachedWriter().Write(slot.length > 0 ? slot.length : 0);
    NestedScriptArrayIterator elements(slot, data.elementClass);
    FieldHolder holder;
    while (elements.Next(holder)) {
        RunNestedCommands(first, data, context, holder);
    }
}

template <class Reader>
void ReadNestedClassArray(const SerializationCommandData& data, CommandExecutionContext& context) {
    const SerializationCommand* first = TakeSubCommands(data, context);
    int32_t count = 0;
    // Every element takes at least one stored byte, however small its class.
    if (!ReadElementCount(context.Transfer<Reader>(), count, 1)) {
        return;
    }
    ResizeNestedScriptArray(*context.slot, data.elementClass, count);
    NestedScriptArrayIterator elements(*context.slot, data.elementClass);
    FieldHolder holder;
    while (elements.Next(holder)) {
        RunNestedCommands(first, data, context, holder);
    }
}

// ---- the remapper

// Pushes a field's meta flags for the visit of the field and its contents, when it has any.
class ScopedRemapMetaFlags {
public:
    ScopedRemapMetaFlags(ReferenceRemapper& remapper, uint32_t metaFlags)
        : m_Remapper(metaFlags != 0 ? &remapper : nullptr) {
        if (m_Remapper != nullptr) {
            m_Remapper->PushMetaFlag(metaFlags);
        }
    }
    ~ScopedRemapMetaFlags() {
        if (m_Remapper != nullptr) {
            m_Remapper->PopMetaFlag();
        }
    }
    ScopedRemapMetaFlags(const ScopedRemapMetaFlags&) = delete;
    ScopedRemapMetaFlags& operator=(const ScopedRemapMetaFlags&) = delete;

private:
    ReferenceRemapper* m_Remapper;
};

// The field is stored in every case: without write-back it gets the object of the same identifier.
void RemapScriptObjectReference(const SerializationCommandData& data, CommandExecutionContext& context) {
    ReferenceRemapper& remapper = context.Transfer<ReferenceRemapper>();
    System::Object*& field = FieldAt<System::Object*>(context, data);
    int32_t instanceID = ScriptingObjectGetInstanceID(field);
    RemapReference(remapper, instanceID, data.metaFlags);
    field = ScriptObjectForInstanceID(instanceID, data.fieldClass, remapper.GetFlags());
}

// The length does not change, so the slot's array is reused for the remapped elements.
void RemapReferenceArrayElements(const SerializationCommandData& data, CommandExecutionContext& context) {
    ReferenceRemapper& remapper = context.Transfer<ReferenceRemapper>();
    dynamic_array<int32_t> instanceIDs(kMemTempAlloc);
    ScriptArrayToInstanceIDs(instanceIDs, *context.slot);
    RemapReferenceArray(remapper, instanceIDs, data.metaFlags);
    InstanceIDsToScriptArray(instanceIDs, *context.slot, data.elementClass, remapper.GetFlags());
}

// A null array or list field is visited as empty and stays null.
void RemapperArrayCommand(const SerializationCommandData& data, CommandExecutionContext& context) {
    bool isNull = context.holderAddress == nullptr || FieldAt<System::Object*>(context, data) == nullptr;
    RunArrayCommand(data, context, !isNull && context.Transfer<ReferenceRemapper>().IsWriteBack(), true);
}

void RemapNestedClass(const SerializationCommandData& data, CommandExecutionContext& context) {
    FieldHolder holder = ResolveNestedFieldHolder(data, context);
    const SerializationCommand* first = TakeSubCommands(data, context);
    ScopedRemapMetaFlags scope(context.Transfer<ReferenceRemapper>(), data.metaFlags);
    RunNestedCommands(first, data, context, holder);
}

// Class elements that are null get a new default object stored into the array; struct elements are
// visited in place.
void VisitNestedClassArrayForRemap(const SerializationCommandData& data, CommandExecutionContext& context) {
    const SerializationCommand* first = TakeSubCommands(data, context);
    ScopedRemapMetaFlags scope(context.Transfer<ReferenceRemapper>(), data.metaFlags);
    NestedScriptArrayIterator elements(*context.slot, data.elementClass);
    FieldHolder holder;
    while (elements.Next(holder)) {
        RunNestedCommands(first, data, context, holder);
    }
}

// ---- serialisation callbacks

void InvokeCallback(const SerializationCommandData& data, const CommandExecutionContext& context) {
    if (context.holderAddress == nullptr || data.callbackMethod == nullptr) {
        return;
    }
    if (context.isObject != 0) {
        ScriptingInvocationNoArgs invocation(data.callbackMethod);
        invocation.object = static_cast<System::Object*>(context.holderAddress);
        invocation.Invoke();
        return;
    }
    // An embedded struct: its methods take the address of the value.
    System::Exception* exception = nullptr;
    data.callbackMethod->Invoke(context.holderAddress, nullptr, &exception);
    if (exception != nullptr) {
        LogScriptException(exception, 0);
    }
}

void WriterCallback(const SerializationCommandData& data, CommandExecutionContext& context) {
    if (data.isBeforeSerialize != 0) {
        InvokeCallback(data, context);
    }
}
void ReaderCallback(const SerializationCommandData& data, CommandExecutionContext& context) {
    if (data.isAfterDeserialize != 0) {
        InvokeCallback(data, context);
    }
}
void RemapperCallback(const SerializationCommandData& data, CommandExecutionContext& context) {
    if (data.isBeforeSerialize != 0 ||
        (data.isAfterDeserialize != 0 && context.Transfer<ReferenceRemapper>().IsWriteBack())) {
        InvokeCallback(data, context);
    }
}
void TypeTreeCallback(const SerializationCommandData&, CommandExecutionContext&) {}

// ---- booleans

// Stored booleans are bytes; a script boolean must hold 0 or 1 whatever byte was stored.
void NormaliseBooleans(const ArraySlot& slot) {
    if (slot.array != nullptr && slot.length > 0) {
        auto* values = static_cast<uint8_t*>(slot.array->GetElementAddress(0));
        for (int32_t i = 0; i < slot.length; ++i) {
            values[i] = values[i] != 0 ? 1 : 0;
        }
    }
}

template <class Kind>
void ReadBoolean(const SerializationCommandData& data, CommandExecutionContext& context) {
    TransferValue<Kind, uint8_t>(data, context);
    uint8_t& value = FieldAt<uint8_t>(context, data);
    value = value != 0 ? 1 : 0;
}

template <SerializationCommandHandler kRead>
void ReadBooleanArray(const SerializationCommandData& data, CommandExecutionContext& context) {
    kRead(data, context);
    NormaliseBooleans(*context.slot);
}

// ---- the tables

#define VESPRIN_SCRIPT_VALUE_RECORDS(X)                                                                                \
    X(kScriptValueBoolean, uint8_t)                                                                                    \
    X(kScriptValueChar, uint16_t)                                                                                      \
    X(kScriptValueSInt8, int8_t)                                                                                       \
    X(kScriptValueUInt8, uint8_t)                                                                                      \
    X(kScriptValueSInt16, int16_t)                                                                                     \
    X(kScriptValueUInt16, uint16_t)                                                                                    \
    X(kScriptValueSInt32, int32_t)                                                                                     \
    X(kScriptValueUInt32, uint32_t)                                                                                    \
    X(kScriptValueSInt64, int64_t)                                                                                     \
    X(kScriptValueUInt64, uint64_t)                                                                                    \
    X(kScriptValueFloat, float)                                                                                        \
    X(kScriptValueDouble, double)                                                                                      \
    X(kScriptValueVector3, Vector3f)                                                                                   \
    X(kScriptValueVector2, Vector2f)                                                                                   \
    X(kScriptValueVector4, Vector4f)                                                                                   \
    X(kScriptValueRect, Rectf)                                                                                         \
    X(kScriptValueQuaternion, Quaternionf)                                                                             \
    X(kScriptValueMatrix4x4, Matrix4x4f)                                                                               \
    X(kScriptValueBounds, AABB)                                                                                        \
    X(kScriptValueColor, ColorRGBAf)                                                                                   \
    X(kScriptValueColor32, ColorRGBA32)                                                                                \
    X(kScriptValueLayerMask, BitField)

template <class Reader>
void FillStreamReader(ScriptFieldKindHandlers& handlers) {
#define VESPRIN_SET(category, T)                                                                                       \
    handlers.value[category] = &TransferValue<Reader, T>;                                                              \
    handlers.element[category] = &ReadArray<Reader, T>;
    VESPRIN_SCRIPT_VALUE_RECORDS(VESPRIN_SET)
#undef VESPRIN_SET
    handlers.value[kScriptValueBoolean] = &ReadBoolean<Reader>;
    handlers.element[kScriptValueBoolean] = &ReadBooleanArray<&ReadArray<Reader, uint8_t>>;
    handlers.value[kScriptValueString] = &ReadString<Reader>;
    handlers.element[kScriptValueString] = &ReadArray<Reader, EngineString>;
    handlers.arrayCommand = &ReaderArrayCommand;
    handlers.nestedClass = &StreamNestedClass;
    handlers.nestedClassArray = &ReadNestedClassArray<Reader>;
    handlers.callback = &ReaderCallback;
}

} // namespace

void RemapReference(ReferenceRemapper& remapper, int32_t& instanceID, uint32_t metaFlags) {
    ScopedRemapMetaFlags scope(remapper, metaFlags);
    remapper.TransferPPtr(instanceID);
}

void RemapReferenceArray(ReferenceRemapper& remapper, dynamic_array<int32_t>& instanceIDs, uint32_t metaFlags) {
    ScopedRemapMetaFlags scope(remapper, metaFlags);
    for (int32_t& instanceID : instanceIDs) {
        remapper.TransferPPtr(instanceID);
    }
}

void InstallBinaryScriptFieldHandlers() {
    ScriptFieldKindHandlers& writer = GetScriptFieldKindHandlers(kSerializeBinaryWrite);
#define VESPRIN_SET(category, T)                                                                                       \
    writer.value[category] = &TransferValue<BinaryStreamWriter, T>;                                                    \
    writer.element[category] = &WriteArray<T>;
    VESPRIN_SCRIPT_VALUE_RECORDS(VESPRIN_SET)
#undef VESPRIN_SET
    writer.value[kScriptValueString] = &WriteString;
    writer.element[kScriptValueString] = &WriteArray<EngineString>;
    writer.value[kScriptValueObjectReference] = &WriteReference;
    writer.element[kScriptValueObjectReference] = &WriteReferenceArray;
    writer.arrayCommand = &WriterArrayCommand;
    writer.nestedClass = &StreamNestedClass;
    writer.nestedClassArray = &WriteNestedClassArray;
    writer.callback = &WriterCallback;

    ScriptFieldKindHandlers& reader = GetScriptFieldKindHandlers(kSerializeBinaryRead);
    FillStreamReader<BinaryStreamReader>(reader);
    reader.value[kScriptValueObjectReference] = &ReadReference;
    reader.element[kScriptValueObjectReference] = &ReadReferenceArray;
}

void InstallBuiltinScriptFieldHandlers() {
    InstallBinaryScriptFieldHandlers();
    FillStreamReader<SwappedBinaryStreamReader>(GetScriptFieldKindHandlers(kSerializeSwappedRead));

    ScriptFieldKindHandlers& typeTree = GetScriptFieldKindHandlers(kSerializeTypeTree);
    ScriptFieldKindHandlers& tolerant = GetScriptFieldKindHandlers(kSerializeTolerantRead);
#define VESPRIN_SET(category, T)                                                                                       \
    typeTree.value[category] = &TransferValue<TypeTreeBuilder, T>;                                                     \
    typeTree.element[category] = &TypeTreeArray<T>;                                                                    \
    tolerant.value[category] = &TransferValue<TolerantReader, T>;                                                      \
    tolerant.element[category] = &TolerantArray<T>;
    VESPRIN_SCRIPT_VALUE_RECORDS(VESPRIN_SET)
#undef VESPRIN_SET
    typeTree.value[kScriptValueString] = &TypeTreeString;
    typeTree.element[kScriptValueString] = &TypeTreeArray<EngineString>;
    typeTree.arrayCommand = &TypeTreeArrayCommand;
    typeTree.callback = &TypeTreeCallback;
    tolerant.value[kScriptValueBoolean] = &ReadBoolean<TolerantReader>;
    tolerant.element[kScriptValueBoolean] = &ReadBooleanArray<&TolerantArray<uint8_t>>;
    tolerant.value[kScriptValueString] = &TolerantString;
    tolerant.element[kScriptValueString] = &TolerantArray<EngineString>;
    tolerant.arrayCommand = &ReaderArrayCommand;
    tolerant.callback = &ReaderCallback;

    // Built-in values hold no references: the remapper visits none of them.
    ScriptFieldKindHandlers& remapper = GetScriptFieldKindHandlers(kSerializeRemap);
    for (int32_t category = 0; category < kScriptValueAnimationCurve; ++category) {
        remapper.value[category] = &NoValueToVisit;
    }
    remapper.value[kScriptValueObjectReference] = &RemapScriptObjectReference;
    remapper.element[kScriptValueObjectReference] = &RemapReferenceArrayElements;
    remapper.arrayCommand = &RemapperArrayCommand;
    remapper.nestedClass = &RemapNestedClass;
    remapper.nestedClassArray = &VisitNestedClassArrayForRemap;
    remapper.callback = &RemapperCallback;
}
