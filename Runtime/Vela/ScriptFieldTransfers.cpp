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
#include "Runtime/Vela/GUIStyle.h"
#include "Runtime/Vela/ScriptFieldTransfersInternal.h"
#include "Runtime/Vela/ScriptFieldValues.h"
#include "Runtime/Vela/ScriptingBridge.h"
#include "Runtime/Vela/ScriptingInvocation.h"

#include <type_traits>
#include <vector>

namespace {

using namespace ScriptFieldTransfers;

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

template <class T>
using ElementVector = std::conditional_t<std::is_same_v<T, EngineString>, std::vector<EngineString>, dynamic_array<T>>;

// ---- strings of the stream readers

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
    T scratch{};
    // A type tree without a holder (the element of an array of nested classes) describes types alone.
    T& value =
        std::is_same_v<Kind, TypeTreeBuilder> && context.holderAddress == nullptr ? scratch : FieldAt<T>(context, data);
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

template <class Reader>
void ReadReference(const SerializationCommandData& data, CommandExecutionContext& context) {
    Reader& reader = context.Transfer<Reader>();
    int32_t instanceID = 0;
    reader.TransferPPtr(instanceID);
    FieldAt<System::Object*>(context, data) = ScriptObjectForInstanceID(instanceID, data.fieldClass, reader.GetFlags());
}

// A stored reference of any class: the stored type name is not compared.
inline constexpr char kAnyScriptReferenceType[] = "PPtr<$>";
using ScriptReferenceRecord = StoredObjectReference<kAnyScriptReferenceType>;

// The tolerant read of one reference: "m_FileID" and "m_PathID" by name, turned into an instance
// identifier; a field that is not stored leaves the record as it was.
void TransferScriptObjectReferenceForTolerantRead(TolerantReader& reader, ScriptReferenceRecord& record,
                                                  const char* fieldName) {
    reader.Transfer(record, fieldName);
}

void TolerantReference(const SerializationCommandData& data, CommandExecutionContext& context) {
    TolerantReader& reader = context.Transfer<TolerantReader>();
    ScriptReferenceRecord record;
    TransferScriptObjectReferenceForTolerantRead(reader, record, data.fieldName);
    if (reader.DidReadLastField()) {
        FieldAt<System::Object*>(context, data) =
            ScriptObjectForInstanceID(record.instanceID, data.fieldClass, reader.GetFlags());
    }
}

// "PPtr<$" + the class name + ">" with the two children of every persistent pointer.
void TypeTreeScriptReferenceNode(TypeTreeBuilder& builder, const char* name, const char* className, const void* address,
                                 uint32_t metaFlags) {
    EngineString type("PPtr<$");
    type.append(className, std::strlen(className));
    type.append(">", 1);
    builder.BeginNode(name, type.c_str(), address, metaFlags);
    int32_t instanceID = 0;
    builder.TransferPPtr(instanceID);
    builder.EndNode();
}

void TypeTreeReference(const SerializationCommandData& data, CommandExecutionContext& context) {
    TypeTreeScriptReferenceNode(context.Transfer<TypeTreeBuilder>(), data.fieldName, data.typeName,
                                TypeTreeFieldAddress(context, data), data.metaFlags);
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

template <class Reader>
void ReadReferenceArray(const SerializationCommandData& data, CommandExecutionContext& context) {
    Reader& reader = context.Transfer<Reader>();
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

void TolerantReferenceArray(const SerializationCommandData& data, CommandExecutionContext& context) {
    TolerantReader& reader = context.Transfer<TolerantReader>();
    ScopedNewReadError error(reader.GetCachedReader());
    dynamic_array<ScriptReferenceRecord> records(kMemTempAlloc);
    reader.TransferWithTypeString(records, data.fieldName, "vector");
    if (!reader.DidReadLastField() || error.Raised()) {
        return; // not stored, or its count refused: the field keeps its array
    }
    dynamic_array<int32_t> instanceIDs(records.size(), 0, kMemTempAlloc);
    for (size_t i = 0; i < records.size(); ++i) {
        instanceIDs[i] = records[i].instanceID;
    }
    InstanceIDsToScriptArray(instanceIDs, *context.slot, data.elementClass, reader.GetFlags());
}

void TypeTreeReferenceArray(const SerializationCommandData& data, CommandExecutionContext& context) {
    TypeTreeBuilder& builder = context.Transfer<TypeTreeBuilder>();
    builder.BeginNode(data.fieldName, "vector", nullptr, data.metaFlags);
    builder.BeginArrayNode("Array", "Array", nullptr, 0);
    TypeTreeScriptReferenceNode(builder, "data", data.elementClassName, nullptr, 0);
    builder.EndArrayNode();
    builder.EndNode();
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
    ScopedNewReadError error(reader.GetCachedReader());
    ElementVector<T> elements;
    reader.TransferWithTypeString(elements, data.fieldName, "vector");
    // A damaged stored array (its count refused) leaves the field's array as it was.
    if (reader.DidReadLastField() && !error.Raised()) {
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

// Runs a command's inline sub-commands against a holder; a type tree runs them without one.
void RunCommandSublist(const SerializationCommand* first, const SerializationCommandData& data,
                       const CommandExecutionContext& context, const FieldHolder& holder) {
    RunSerializationCommands(first, static_cast<size_t>(data.subCommandCount), context.transfer, holder);
}

void RunNestedCommands(const SerializationCommand* first, const SerializationCommandData& data,
                       const CommandExecutionContext& context, const FieldHolder& holder) {
    // A class the runtime cannot instantiate (abstract) leaves nothing to transfer into.
    if (holder.address != nullptr) {
        RunCommandSublist(first, data, context, holder);
    }
}

void StreamNestedClass(const SerializationCommandData& data, CommandExecutionContext& context) {
    const SerializationCommand* first = TakeSubCommands(data, context);
    RunNestedCommands(first, data, context, ResolveNestedFieldHolder(data, context));
}

void TypeTreeNestedClass(const SerializationCommandData& data, CommandExecutionContext& context) {
    FieldHolder holder = ResolveNestedFieldHolder(data, context);
    const SerializationCommand* first = TakeSubCommands(data, context);
    TypeTreeBuilder& builder = context.Transfer<TypeTreeBuilder>();
    builder.BeginNode(data.fieldName, data.typeName, TypeTreeFieldAddress(context, data), data.metaFlags);
    RunCommandSublist(first, data, context, holder);
    builder.EndNode();
}

// Found under any stored type name; a nested class that is not stored keeps its values and its
// sub-commands (its OnAfterDeserialize too) do not run.
void TolerantNestedClass(const SerializationCommandData& data, CommandExecutionContext& context) {
    FieldHolder holder = ResolveNestedFieldHolder(data, context);
    const SerializationCommand* first = TakeSubCommands(data, context);
    TolerantReader& reader = context.Transfer<TolerantReader>();
    if (reader.BeginField(data.fieldName, data.typeName, nullptr, true) == 0) {
        return;
    }
    RunNestedCommands(first, data, context, holder);
    reader.EndField();
}

// The element sub-commands on every element of the slot's array in order; class elements that are null
// first get a new constructed object.
void RunNestedClassArrayElements(const SerializationCommand* first, const SerializationCommandData& data,
                                 const CommandExecutionContext& context) {
    NestedScriptArrayIterator elements(*context.slot, data.elementClass);
    FieldHolder holder;
    while (elements.Next(holder)) {
        RunNestedCommands(first, data, context, holder);
    }
}

void WriteNestedClassArray(const SerializationCommandData& data, CommandExecutionContext& context) {
    const SerializationCommand* first = TakeSubCommands(data, context);
    const ArraySlot& slot = *context.slot;
    context.Transfer<BinaryStreamWriter>().GetCachedWriter().Write(slot.length > 0 ? slot.length : 0);
    RunNestedClassArrayElements(first, data, context);
}

// The plain and the swapped reader: a count (reversed by the swapped one), an array of that length (the
// old elements dropped when it differs), then the elements in order; no alignment.
template <class Reader>
void TransferNestedClassArrayForSwappedRead(const SerializationCommandData& data, CommandExecutionContext& context) {
    const SerializationCommand* first = TakeSubCommands(data, context);
    int32_t count = 0;
    // Every element takes at least one stored byte, however small its class.
    if (!ReadElementCount(context.Transfer<Reader>(), count, 1)) {
        return;
    }
    ResizeNestedScriptArray(*context.slot, data.elementClass, count);
    RunNestedClassArrayElements(first, data, context);
}

// The stored "Array" of a nested-class array field already entered: its size, an array of that length (the
// old elements dropped when it differs, as the stream readers do), then the elements in order, found
// under any stored type name.
void TransferNestedClassArrayForTolerantRead(TolerantReader& reader, const SerializationCommand* first,
                                             const SerializationCommandData& data, CommandExecutionContext& context) {
    ArraySlot& slot = *context.slot;
    int32_t count = slot.length;
    ScopedNewReadError error(reader.GetCachedReader());
    if (!reader.BeginArray("Array", "Array", count)) {
        return;
    }
    // A refused count (or no stored size for a field without an array) keeps the field's array.
    if (!error.Raised() && count >= 0) {
        ResizeNestedScriptArray(slot, data.elementClass, count);
        const char* typeName = data.elementClass != nullptr ? data.elementClassName : "Generic Vela";
        NestedScriptArrayIterator elements(slot, data.elementClass);
        reader.ReadArrayElements(count, typeName, true, [&](int32_t, bool entered) {
            FieldHolder holder;
            if (!elements.Next(holder)) {
                return;
            }
            if (entered) {
                RunNestedCommands(first, data, context, holder);
            } else if (reader.BeginField("data", typeName, nullptr, true) != 0) {
                RunNestedCommands(first, data, context, holder);
                reader.EndField();
            }
        });
    }
    reader.EndArray();
}

void TolerantNestedClassArray(const SerializationCommandData& data, CommandExecutionContext& context) {
    const SerializationCommand* first = TakeSubCommands(data, context);
    TolerantReader& reader = context.Transfer<TolerantReader>();
    if (reader.BeginField(data.fieldName, data.elementClassName, nullptr, true) == 0) {
        return; // not stored: the field is left as it is
    }
    TransferNestedClassArrayForTolerantRead(reader, first, data, context);
    reader.EndField();
}

// "data" ("Generic Vela") holds the element class's nodes, described once without a holder.
void TypeTreeGenericScriptArrayData(const SerializationCommand* first, const SerializationCommandData& data,
                                    const CommandExecutionContext& context) {
    TypeTreeBuilder& builder = context.Transfer<TypeTreeBuilder>();
    builder.BeginNode("data", "Generic Vela", nullptr, 0);
    RunCommandSublist(first, data, context, FieldHolder{1, nullptr, data.elementClass});
    builder.EndNode();
}

void TypeTreeNestedClassArray(const SerializationCommandData& data, CommandExecutionContext& context) {
    const SerializationCommand* first = TakeSubCommands(data, context);
    TypeTreeBuilder& builder = context.Transfer<TypeTreeBuilder>();
    builder.BeginNode(data.fieldName, data.elementClassName, nullptr, data.metaFlags);
    builder.BeginArrayNode("Array", "Array", nullptr, 0);
    TypeTreeGenericScriptArrayData(first, data, context);
    builder.EndArrayNode();
    builder.EndNode();
}

// ---- the remapper

// The field is stored in every case: without write-back it gets the object of the same identifier.
// A wrapper still bound to its object (unregistering and rebinding clear the native pointer) is
// already the script object of its identifier, so an unchanged identifier keeps it without a lookup.
void RemapScriptObjectReference(const SerializationCommandData& data, CommandExecutionContext& context) {
    ReferenceRemapper& remapper = context.Transfer<ReferenceRemapper>();
    System::Object*& field = FieldAt<System::Object*>(context, data);
    const int32_t original = ScriptingObjectGetInstanceID(field);
    int32_t instanceID = original;
    RemapReference(remapper, instanceID, data.metaFlags);
    if (instanceID != 0 && instanceID == original && ScriptingWrapperCachedPtr(field) != nullptr &&
        (data.fieldClass == nullptr || field->GetClass()->IsSubclassOf(data.fieldClass))) {
        return;
    }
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
    RunNestedClassArrayElements(first, data, context);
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
    handlers.nestedClassArray = &TransferNestedClassArrayForSwappedRead<Reader>;
    handlers.value[kScriptValueObjectReference] = &ReadReference<Reader>;
    handlers.element[kScriptValueObjectReference] = &ReadReferenceArray<Reader>;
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
    typeTree.value[kScriptValueObjectReference] = &TypeTreeReference;
    typeTree.element[kScriptValueObjectReference] = &TypeTreeReferenceArray;
    typeTree.arrayCommand = &TypeTreeArrayCommand;
    typeTree.nestedClass = &TypeTreeNestedClass;
    typeTree.nestedClassArray = &TypeTreeNestedClassArray;
    typeTree.callback = &TypeTreeCallback;
    tolerant.value[kScriptValueBoolean] = &ReadBoolean<TolerantReader>;
    tolerant.element[kScriptValueBoolean] = &ReadBooleanArray<&TolerantArray<uint8_t>>;
    tolerant.value[kScriptValueString] = &TolerantString;
    tolerant.element[kScriptValueString] = &TolerantArray<EngineString>;
    tolerant.value[kScriptValueObjectReference] = &TolerantReference;
    tolerant.element[kScriptValueObjectReference] = &TolerantReferenceArray;
    tolerant.arrayCommand = &ReaderArrayCommand;
    tolerant.nestedClass = &TolerantNestedClass;
    tolerant.nestedClassArray = &TolerantNestedClassArray;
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

    InstallValueObjectScriptFieldHandlers();
}
