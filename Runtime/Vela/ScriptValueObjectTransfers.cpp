// The engine value objects in script fields (AnimationCurve, Gradient, RectOffset, GUIStyle): a field
// holds a script object around a native record, and every kind transfers a native temporary with the
// record's own routine, copying it from the script object before and back into it after (a null field
// or element gets a new script object on the way back; a writer of a null field makes a throwaway one).
// A style read or remapped is told so through its "InternalOnAfterDeserialize".

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Serialize/BinaryStreamReader.h"
#include "Runtime/Serialize/BinaryStreamWriter.h"
#include "Runtime/Serialize/ReferenceRemapper.h"
#include "Runtime/Serialize/SwappedBinaryStreamReader.h"
#include "Runtime/Serialize/TolerantReader.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"
#include "Runtime/Vela/GUIStyle.h"
#include "Runtime/Vela/ScriptFieldTransfersInternal.h"
#include "Runtime/Vela/ScriptFieldValues.h"
#include "Runtime/Vela/ScriptingBridge.h"

#include <type_traits>
#include <vector>

namespace {

using namespace ScriptFieldTransfers;

// The record's type name in script fields and the least bytes one stored record takes.
template <class Native>
struct ValueObjectTraits;
template <>
struct ValueObjectTraits<AnimationCurve> {
    static constexpr const char* kTypeName = "AnimationCurve";
    static constexpr uint64_t kMinStoredSize = 16; // key count and the three modes
};
template <>
struct ValueObjectTraits<Gradient> {
    static constexpr const char* kTypeName = "GradientNEW";
    static constexpr uint64_t kMinStoredSize = 68; // eight keys, sixteen times, two counts, alignment
};
template <>
struct ValueObjectTraits<RectOffset> {
    static constexpr const char* kTypeName = "RectOffset";
    static constexpr uint64_t kMinStoredSize = 16;
};
template <>
struct ValueObjectTraits<GUIStyle> {
    static constexpr const char* kTypeName = "GUIStyle";
    static constexpr uint64_t kMinStoredSize = GUIStyle::kMinStoredSize;
};

template <class Native>
void AfterValueObjectRead(System::Object* object) {
    if constexpr (std::is_same_v<Native, GUIStyle>) {
        InvokeGUIStyleAfterDeserialize(object);
    }
}

template <class Native>
void AfterValueObjectArrayRead(const ArraySlot& slot) {
    if constexpr (std::is_same_v<Native, GUIStyle>) {
        for (int32_t i = 0; i < slot.length; ++i) {
            InvokeGUIStyleAfterDeserialize(ScriptingArrayGetElement(slot.array, static_cast<size_t>(i)));
        }
    }
}

System::Object*& ObjectField(const CommandExecutionContext& context, const SerializationCommandData& data) {
    return FieldAt<System::Object*>(context, data);
}

// ---- single fields

template <class Native>
void WriteValueObject(const SerializationCommandData& data, CommandExecutionContext& context) {
    Native temporary;
    System::Object* object = ObjectField(context, data); // a copy: a null field stays null
    CopyValueObjectToNative(data.fieldClass, object, temporary);
    context.Transfer<BinaryStreamWriter>().Transfer(temporary, data.fieldName);
}

template <class Reader, class Native>
void ReadValueObject(const SerializationCommandData& data, CommandExecutionContext& context) {
    Native temporary;
    context.Transfer<Reader>().Transfer(temporary, data.fieldName);
    System::Object*& field = ObjectField(context, data);
    CopyValueObjectFromNative(data.fieldClass, temporary, field);
    AfterValueObjectRead<Native>(field);
}

// A field that is not stored leaves the script object as it was (none is made).
template <class Native>
void TolerantValueObject(const SerializationCommandData& data, CommandExecutionContext& context) {
    TolerantReader& reader = context.Transfer<TolerantReader>();
    Native temporary;
    reader.TransferWithTypeString(temporary, data.fieldName, ValueObjectTraits<Native>::kTypeName);
    if (reader.DidReadLastField()) {
        System::Object*& field = ObjectField(context, data);
        CopyValueObjectFromNative(data.fieldClass, temporary, field);
        AfterValueObjectRead<Native>(field);
    }
}

template <class Native>
void TypeTreeValueObject(const SerializationCommandData& data, CommandExecutionContext& context) {
    Native temporary;
    context.Transfer<TypeTreeBuilder>().TransferWithTypeString(temporary, data.fieldName,
                                                               ValueObjectTraits<Native>::kTypeName, data.metaFlags);
}

// The eight backgrounds and the font under one push of the field's meta flags; a null field gets a new
// style.
void RemapGUIStyle(const SerializationCommandData& data, CommandExecutionContext& context) {
    ReferenceRemapper& remapper = context.Transfer<ReferenceRemapper>();
    System::Object*& field = ObjectField(context, data);
    GUIStyle temporary;
    CopyValueObjectToNative(data.fieldClass, field, temporary);
    {
        ScopedRemapMetaFlags scope(remapper, data.metaFlags);
        temporary.Transfer(remapper);
    }
    CopyValueObjectFromNative(data.fieldClass, temporary, field);
    InvokeGUIStyleAfterDeserialize(field);
}

// ---- arrays and lists

template <class Native>
void WriteValueObjectArray(const SerializationCommandData&, CommandExecutionContext& context) {
    BinaryStreamWriter& writer = context.Transfer<BinaryStreamWriter>();
    std::vector<Native> elements;
    ScriptArrayToVector(elements, *context.slot);
    writer.GetCachedWriter().Write(static_cast<int32_t>(elements.size()));
    for (Native& element : elements) {
        writer.Transfer(element, "data");
    }
}

template <class Reader, class Native>
void ReadValueObjectArray(const SerializationCommandData& data, CommandExecutionContext& context) {
    Reader& reader = context.Transfer<Reader>();
    int32_t count = 0;
    if (!ReadElementCount(reader, count, ValueObjectTraits<Native>::kMinStoredSize)) {
        return; // a refused count leaves the array as it was
    }
    std::vector<Native> elements(static_cast<size_t>(count));
    for (Native& element : elements) {
        reader.Transfer(element, "data");
    }
    VectorToScriptArray(elements, *context.slot, data.elementClass);
    AfterValueObjectArrayRead<Native>(*context.slot);
}

template <class Native>
void TolerantValueObjectArray(const SerializationCommandData& data, CommandExecutionContext& context) {
    TolerantReader& reader = context.Transfer<TolerantReader>();
    ScopedNewReadError error(reader.GetCachedReader());
    std::vector<Native> elements;
    reader.TransferWithTypeString(elements, data.fieldName, "vector");
    if (reader.DidReadLastField() && !error.Raised()) {
        VectorToScriptArray(elements, *context.slot, data.elementClass);
        AfterValueObjectArrayRead<Native>(*context.slot);
    }
}

template <class Native>
void TypeTreeValueObjectArray(const SerializationCommandData& data, CommandExecutionContext& context) {
    TypeTreeBuilder& builder = context.Transfer<TypeTreeBuilder>();
    builder.BeginNode(data.fieldName, "vector", nullptr, data.metaFlags);
    builder.BeginArrayNode("Array", "Array", nullptr, 0);
    Native element;
    builder.TransferWithTypeString(element, "data", ValueObjectTraits<Native>::kTypeName);
    builder.EndArrayNode();
    builder.EndNode();
}

// Every element's nine references under one push of the field's meta flags; the array keeps its length,
// so the slot's array is reused.
void RemapGUIStyleArray(const SerializationCommandData& data, CommandExecutionContext& context) {
    ReferenceRemapper& remapper = context.Transfer<ReferenceRemapper>();
    std::vector<GUIStyle> elements;
    ScriptArrayToVector(elements, *context.slot);
    {
        ScopedRemapMetaFlags scope(remapper, data.metaFlags);
        for (GUIStyle& element : elements) {
            element.Transfer(remapper);
        }
    }
    VectorToScriptArray(elements, *context.slot, data.elementClass);
    AfterValueObjectArrayRead<GUIStyle>(*context.slot);
}

template <class Native>
void FillValueObject(ScriptValueCategory category) {
    ScriptFieldKindHandlers& writer = GetScriptFieldKindHandlers(kSerializeBinaryWrite);
    writer.value[category] = &WriteValueObject<Native>;
    writer.element[category] = &WriteValueObjectArray<Native>;
    ScriptFieldKindHandlers& reader = GetScriptFieldKindHandlers(kSerializeBinaryRead);
    reader.value[category] = &ReadValueObject<BinaryStreamReader, Native>;
    reader.element[category] = &ReadValueObjectArray<BinaryStreamReader, Native>;
    ScriptFieldKindHandlers& swapped = GetScriptFieldKindHandlers(kSerializeSwappedRead);
    swapped.value[category] = &ReadValueObject<SwappedBinaryStreamReader, Native>;
    swapped.element[category] = &ReadValueObjectArray<SwappedBinaryStreamReader, Native>;
    ScriptFieldKindHandlers& tolerant = GetScriptFieldKindHandlers(kSerializeTolerantRead);
    tolerant.value[category] = &TolerantValueObject<Native>;
    tolerant.element[category] = &TolerantValueObjectArray<Native>;
    ScriptFieldKindHandlers& typeTree = GetScriptFieldKindHandlers(kSerializeTypeTree);
    typeTree.value[category] = &TypeTreeValueObject<Native>;
    typeTree.element[category] = &TypeTreeValueObjectArray<Native>;
}

} // namespace

void InstallValueObjectScriptFieldHandlers() {
    FillValueObject<AnimationCurve>(kScriptValueAnimationCurve);
    FillValueObject<Gradient>(kScriptValueGradient);
    FillValueObject<RectOffset>(kScriptValueRectOffset);
    FillValueObject<GUIStyle>(kScriptValueGUIStyle);
    // Of the four only a style holds references.
    ScriptFieldKindHandlers& remapper = GetScriptFieldKindHandlers(kSerializeRemap);
    remapper.value[kScriptValueGUIStyle] = &RemapGUIStyle;
    remapper.element[kScriptValueGUIStyle] = &RemapGUIStyleArray;
}
