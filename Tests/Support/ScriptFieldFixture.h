#pragma once

// Script classes for the script field serialization tests: stand-ins of the engine's value classes,
// attributes and callback interface (in "RododOzavud"), and test classes of every field kind in the
// loaded test assembly "VelaTestEngine" (namespace "Ser"), with a holder that runs a script object's
// field transfer inside any transfer kind.

#include "Platform/ScriptRuntime/ScriptClassBuilder.h"
#include "Platform/ScriptRuntime/System/Action.h"
#include "Platform/ScriptRuntime/System/Array.h"
#include "Platform/ScriptRuntime/System/Attribute.h"
#include "Platform/ScriptRuntime/System/Collections/Generic/List.h"
#include "Platform/ScriptRuntime/System/String.h"
#include "Runtime/Managers/DelayedCallManager.h"
#include "Runtime/Managers/TimeManager.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Vela/CommonScriptingClasses.h"
#include "Runtime/Vela/GUIStyle.h"
#include "Runtime/Vela/SerializationCommands.h"
#include "Runtime/Vela/VelaScriptCache.h"
#include "Tests/Support/GameObjectBuilder.h"
#include "Tests/Support/ManagerFixture.h"
#include "Tests/Support/VelaFixture.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

// A field holding a one-dimensional array of Element. The C++ member is a plain System::Array*: the typed
// views are reinterpretations that the sanitizers refuse to call through.
#define SCRIPT_ARRAY_FIELD(Class, member, Element)                                                                     \
    ScriptFieldSpec {                                                                                                  \
        static_cast<int32_t>(offsetof(Class, member)), &ScriptTypeOf<System::ArrayOf<Element>*>                        \
    }

namespace ScriptFieldTest {

// Element i of a script array, and a new array of the values.
template <class T>
T& At(System::Array* array, size_t index) {
    return *static_cast<T*>(array->GetElementAddress(index));
}
template <class T>
System::Array* MakeArray(std::initializer_list<T> values) {
    System::Array* array = System::Array::New(ScriptClassOfValue<T>(), static_cast<int64_t>(values.size()));
    size_t i = 0;
    for (const T& value : values) {
        At<T>(array, i++) = value;
    }
    return array;
}
// A list's item array and a list holding the values, without the list's own methods (they go through
// the typed view).
template <class T>
System::Array* ListItems(System::Collections::Generic::List<T>* list) {
    return reinterpret_cast<System::Array*>(list->m_Items);
}
template <class T>
System::Collections::Generic::List<T>* MakeList(std::initializer_list<T> values) {
    auto* list = new System::Collections::Generic::List<T>();
    list->m_Items = reinterpret_cast<System::ArrayOf<T>*>(MakeArray<T>(values));
    list->m_Size = static_cast<int32_t>(values.size());
    return list;
}

struct Vec2 {
    float x, y;
};
struct Vec3 {
    float x, y, z;
};
struct Vec4 {
    float x, y, z, w;
};
struct Quat {
    float x, y, z, w;
};
struct RectValue {
    float x, y, width, height;
};
struct Matrix {
    float m[16]; // column by column
};
struct BoundsValue {
    Vec3 center, extent;
};
struct Color {
    float r, g, b, a;
};
struct Color32 {
    uint8_t r, g, b, a;
};
struct LayerMask {
    uint32_t mask;
};

class SerializeFieldAttribute : public System::Attribute {
    SCRIPT_OBJECT(SerializeFieldAttribute, System::Attribute)
};
class SerializePrivateVariablesAttribute : public System::Attribute {
    SCRIPT_OBJECT(SerializePrivateVariablesAttribute, System::Attribute)
};
class CallbackReceiver {
    SCRIPT_INTERFACE(CallbackReceiver)

public:
    virtual ~CallbackReceiver() = default;
    virtual void OnBeforeSerialize() = 0;
    virtual void OnAfterDeserialize() = 0;
};

enum class IntEnum : int32_t { A = 1 };
enum class ByteEnum : uint8_t { A = 1 };
enum class ShortEnum : int16_t { A = 1 };

// A reference target: an engine-object wrapper with its instance identifier at byte 16.
using Target = VelaTest::ComponentScript;

// Every value kind.
class Values : public VelaTest::VelaBehaviourScript {
    SCRIPT_OBJECT(Values, VelaTest::VelaBehaviourScript)

public:
    bool b = false;
    char16_t c = 0;
    int8_t i8 = 0;
    uint8_t u8 = 0;
    int16_t i16 = 0;
    uint16_t u16 = 0;
    int32_t i32 = 0;
    uint32_t u32 = 0;
    int64_t i64 = 0;
    uint64_t u64 = 0;
    float f = 0;
    double d = 0;
    System::String* s = nullptr;
    Vec2 v2{};
    Vec3 v3{};
    Vec4 v4{};
    Quat q{};
    RectValue rect{};
    Matrix matrix{};
    BoundsValue bounds{};
    Color color{};
    Color32 color32{};
    LayerMask layers{};
    IntEnum intEnum{};
    ByteEnum byteEnum{};
};

class TwoBools : public VelaTest::VelaBehaviourScript {
    SCRIPT_OBJECT(TwoBools, VelaTest::VelaBehaviourScript)

public:
    bool first = false, second = false;
};
class Masks : public VelaTest::VelaBehaviourScript {
    SCRIPT_OBJECT(Masks, VelaTest::VelaBehaviourScript)

public:
    LayerMask layers{};
    Color32 color{};
};

// Arrays and lists.
class Arrays : public VelaTest::VelaBehaviourScript {
    SCRIPT_OBJECT(Arrays, VelaTest::VelaBehaviourScript)

public:
    System::Array* bools = nullptr;
    System::Array* shorts = nullptr;
    System::Array* ints = nullptr;
    System::Array* bytes = nullptr;
    System::Array* strings = nullptr;
    System::Array* points = nullptr;
    System::Array* matrices = nullptr;
    System::Array* colors = nullptr;
    System::Collections::Generic::List<int32_t>* list = nullptr;
    System::Array* floats = nullptr;
};

// Nested serialisable classes and structs.
class Inner : public System::Object {
    SCRIPT_OBJECT(Inner, System::Object)

public:
    int32_t value = 0;
    System::String* name = nullptr;
    Inner* self = nullptr; // its own type, not an engine object: never stored
    int32_t constructed = 0;
    void Construct() { constructed = 1; }
};
struct Pair {
    int32_t a;
    float b;
};
class Outer : public VelaTest::VelaBehaviourScript {
    SCRIPT_OBJECT(Outer, VelaTest::VelaBehaviourScript)

public:
    Inner* inner = nullptr;
    Pair pair{};
    System::Array* inners = nullptr;
    System::Array* pairs = nullptr;
    Target* target = nullptr;
    System::Array* targets = nullptr;
};

// The field filter.
class Selection : public VelaTest::VelaBehaviourScript {
    SCRIPT_OBJECT(Selection, VelaTest::VelaBehaviourScript)

public:
    int32_t publicField = 0, privateField = 0, serializedPrivate = 0, staticField = 0, readOnly = 0, notSerialized = 0,
            dotted = 0;
    System::Action<>* callback = nullptr;
    Selection* self = nullptr;
    ShortEnum shortEnum{};
};
class PrivateVariables : public VelaTest::VelaBehaviourScript {
    SCRIPT_OBJECT(PrivateVariables, VelaTest::VelaBehaviourScript)

public:
    int32_t hidden = 0;
};
class Base : public VelaTest::VelaBehaviourScript {
    SCRIPT_OBJECT(Base, VelaTest::VelaBehaviourScript)

public:
    int32_t first = 0;
};
class Derived : public Base {
    SCRIPT_OBJECT(Derived, Base)

public:
    int32_t second = 0;
};
class Empty : public VelaTest::VelaBehaviourScript {
    SCRIPT_OBJECT(Empty, VelaTest::VelaBehaviourScript)
};

// Callbacks, also on a nested class.
class NestedReceiver : public System::Object, public CallbackReceiver {
    SCRIPT_OBJECT(NestedReceiver, System::Object)

public:
    int32_t value = 0;
    int32_t before = 0, after = 0;
    void OnBeforeSerialize() override { ++before; }
    void OnAfterDeserialize() override { ++after; }
};
class Receiver : public VelaTest::VelaBehaviourScript, public CallbackReceiver {
    SCRIPT_OBJECT(Receiver, VelaTest::VelaBehaviourScript)

public:
    int32_t value = 0;
    NestedReceiver* nested = nullptr;
    int32_t before = 0, after = 0;
    void OnBeforeSerialize() override { ++before; }
    void OnAfterDeserialize() override { ++after; }
};

// References inside nested classes, arrays of them and lists.
class Link : public System::Object {
    SCRIPT_OBJECT(Link, System::Object)

public:
    int32_t value = 0;
    Target* target = nullptr;
};
class Links : public VelaTest::VelaBehaviourScript {
    SCRIPT_OBJECT(Links, VelaTest::VelaBehaviourScript)

public:
    Link* link = nullptr;
    System::Array* links = nullptr;
    System::Collections::Generic::List<Target*>* targetList = nullptr;
    Inner* inner = nullptr; // no references: not visited
};

// A composition cycle: CycleA holds a CycleB, which holds a CycleA.
class CycleB;
class CycleA : public System::Object {
    SCRIPT_OBJECT(CycleA, System::Object)

public:
    int32_t value = 0;
    CycleB* next = nullptr;
    System::Array* numbers = nullptr;
};
class CycleB : public System::Object {
    SCRIPT_OBJECT(CycleB, System::Object)

public:
    int32_t value = 0;
    CycleA* next = nullptr;
    System::Array* numbers = nullptr;
};
class Cycle : public VelaTest::VelaBehaviourScript {
    SCRIPT_OBJECT(Cycle, VelaTest::VelaBehaviourScript)

public:
    CycleA* start = nullptr;
};

// Stand-ins of the script classes around native records: the record's pointer is their first field, made
// by the default constructor in a pool the fixture empties after each test.
template <class Native>
std::deque<Native>& NativeRecordPool() {
    static std::deque<Native> pool;
    return pool;
}
template <class Native>
class NativeRecordScript : public System::Object {
    SCRIPT_OBJECT(NativeRecordScript, System::Object)

public:
    void* m_Ptr = nullptr;
    void Construct() { m_Ptr = &NativeRecordPool<Native>().emplace_back(); }
    Native& Record() { return *static_cast<Native*>(m_Ptr); }
};
using OffsetScript = NativeRecordScript<RectOffset>;
using CurveScript = NativeRecordScript<AnimationCurve>;
using GradientScript = NativeRecordScript<Gradient>;
// The GUI module's style class, notified through a method of its base class.
class StyleBase : public System::Object {
    SCRIPT_OBJECT(StyleBase, System::Object)

public:
    void* m_Ptr = nullptr;
    int32_t afterDeserialize = 0;
    void Construct() { m_Ptr = &NativeRecordPool<GUIStyle>().emplace_back(); }
    void InternalOnAfterDeserialize() { ++afterDeserialize; }
    GUIStyle& Record() { return *static_cast<GUIStyle*>(m_Ptr); }
};
class StyleScript : public StyleBase {
    SCRIPT_OBJECT(StyleScript, StyleBase)

public:
    void Construct() { StyleBase::Construct(); }
};
// Installed while a test needs GUIStyle fields recognised.
class StyleGUIModule : public IIMGUI {
public:
    int32_t DoGUI(int32_t, ObjectGUIState&, int32_t, int32_t, void*, int32_t) override { return 0; }
    void AddToGUIList(BehaviourListNode&) override {}
    int32_t GetGUIClassValue(void*) override { return 0; }
    ScriptClass* GetGUIStyleClass() override { return StyleScript::StaticClass(); }
};

class OffsetHolder : public VelaTest::VelaBehaviourScript {
    SCRIPT_OBJECT(OffsetHolder, VelaTest::VelaBehaviourScript)

public:
    OffsetScript* offset = nullptr;
    System::Array* offsets = nullptr;
};
class StyleHolder : public VelaTest::VelaBehaviourScript {
    SCRIPT_OBJECT(StyleHolder, VelaTest::VelaBehaviourScript)

public:
    StyleScript* style = nullptr;
    System::Array* styles = nullptr;
};
class ValueObjects : public VelaTest::VelaBehaviourScript {
    SCRIPT_OBJECT(ValueObjects, VelaTest::VelaBehaviourScript)

public:
    OffsetScript* offset = nullptr;
    CurveScript* curve = nullptr;
    GradientScript* gradient = nullptr;
    StyleScript* style = nullptr;
    System::Array* offsets = nullptr;
    System::Array* curves = nullptr;
    System::Array* styles = nullptr;
};

// A reference target class of the name "Transform", a nested class whose constructor marks its value,
// and every shape of nested and reference field.
class TransformScript : public VelaTest::VelaBehaviourScript {
    SCRIPT_OBJECT(TransformScript, VelaTest::VelaBehaviourScript)
};
class Entry : public System::Object {
    SCRIPT_OBJECT(Entry, System::Object)

public:
    int32_t value = 0;
    TransformScript* target = nullptr;
    int32_t constructed = 0;
    void Construct() {
        constructed = 1;
        value = -1;
    }
};
class Shapes : public VelaTest::VelaBehaviourScript {
    SCRIPT_OBJECT(Shapes, VelaTest::VelaBehaviourScript)

public:
    System::Collections::Generic::List<Entry*>* items = nullptr;
    Entry* entry = nullptr;
    TransformScript* transform = nullptr;
    System::Array* transforms = nullptr;
};

inline ScriptImage* GameImage() {
    return ScriptImage::Load("VelaTestEngine");
}

inline void RegisterScriptFieldClasses() {
    static const bool registered = [] {
        using namespace System::Collections::Generic;
        ScriptImage* engine = VelaTest::EngineImage();
        ScriptClassBuilder<Vec2>(engine, "RododOzavud", "Vector2");
        ScriptClassBuilder<Vec3>(engine, "RododOzavud", "Vector3");
        ScriptClassBuilder<Vec4>(engine, "RododOzavud", "Vector4");
        ScriptClassBuilder<Quat>(engine, "RododOzavud", "Quaternion");
        ScriptClassBuilder<RectValue>(engine, "RododOzavud", "Rect");
        ScriptClassBuilder<Matrix>(engine, "RododOzavud", "Matrix4x4");
        ScriptClassBuilder<BoundsValue>(engine, "RododOzavud", "Bounds");
        ScriptClassBuilder<Color>(engine, "RododOzavud", "Color");
        ScriptClassBuilder<Color32>(engine, "RododOzavud", "Color32");
        ScriptClassBuilder<LayerMask>(engine, "RododOzavud", "LayerMask");
        ScriptClassBuilder<SerializeFieldAttribute>(engine, "RododOzavud", "SerializeField");
        ScriptClassBuilder<SerializePrivateVariablesAttribute>(engine, "RododOzavud", "SerializePrivateVariables");
        ScriptClassBuilder<CallbackReceiver>(engine, "RododOzavud", "ISerializationCallbackReceiver")
            .Method<&CallbackReceiver::OnBeforeSerialize>("OnBeforeSerialize")
            .Method<&CallbackReceiver::OnAfterDeserialize>("OnAfterDeserialize");
        ScriptClassBuilder<OffsetScript>(engine, "RododOzavud", "RectOffset")
            .Field("m_Ptr", SCRIPT_FIELD(OffsetScript, m_Ptr), ScriptFieldFlags::kPrivate)
            .Method<&OffsetScript::Construct>(".ctor");
        ScriptClassBuilder<CurveScript>(engine, "RododOzavud", "AnimationCurve")
            .Field("m_Ptr", SCRIPT_FIELD(CurveScript, m_Ptr), ScriptFieldFlags::kPrivate)
            .Method<&CurveScript::Construct>(".ctor");
        ScriptClassBuilder<GradientScript>(engine, "RododOzavud", "Gradient")
            .Field("m_Ptr", SCRIPT_FIELD(GradientScript, m_Ptr), ScriptFieldFlags::kPrivate)
            .Method<&GradientScript::Construct>(".ctor");

        ScriptImage* game = GameImage();
        ScriptClassBuilder<StyleBase>(game, "Ser", "StyleBase")
            .Field("m_Ptr", SCRIPT_FIELD(StyleBase, m_Ptr), ScriptFieldFlags::kPrivate)
            .Method<&StyleBase::Construct>(".ctor")
            .Method<&StyleBase::InternalOnAfterDeserialize>("InternalOnAfterDeserialize");
        ScriptClassBuilder<StyleScript>(game, "Ser", "GUIStyle").Method<&StyleScript::Construct>(".ctor");
        ScriptClassBuilder<OffsetHolder>(game, "Ser", "OffsetHolder")
            .Field("offset", SCRIPT_FIELD(OffsetHolder, offset))
            .Field("offsets", SCRIPT_ARRAY_FIELD(OffsetHolder, offsets, OffsetScript*));
        ScriptClassBuilder<StyleHolder>(game, "Ser", "StyleHolder")
            .Field("style", SCRIPT_FIELD(StyleHolder, style))
            .Field("styles", SCRIPT_ARRAY_FIELD(StyleHolder, styles, StyleScript*));
        ScriptClassBuilder<ValueObjects>(game, "Ser", "ValueObjects")
            .Field("offset", SCRIPT_FIELD(ValueObjects, offset))
            .Field("curve", SCRIPT_FIELD(ValueObjects, curve))
            .Field("gradient", SCRIPT_FIELD(ValueObjects, gradient))
            .Field("style", SCRIPT_FIELD(ValueObjects, style))
            .Field("offsets", SCRIPT_ARRAY_FIELD(ValueObjects, offsets, OffsetScript*))
            .Field("curves", SCRIPT_ARRAY_FIELD(ValueObjects, curves, CurveScript*))
            .Field("styles", SCRIPT_ARRAY_FIELD(ValueObjects, styles, StyleScript*));
        ScriptClassBuilder<TransformScript>(game, "Ser", "Transform");
        ScriptClassBuilder<Entry>(game, "Ser", "Entry")
            .Flags(ScriptClassFlags::kSerializable)
            .Field("value", SCRIPT_FIELD(Entry, value))
            .Field("target", SCRIPT_FIELD(Entry, target))
            .Method<&Entry::Construct>(".ctor");
        ScriptClassBuilder<Shapes>(game, "Ser", "Shapes")
            .Field("items", SCRIPT_FIELD(Shapes, items))
            .Field("entry", SCRIPT_FIELD(Shapes, entry))
            .Field("transform", SCRIPT_FIELD(Shapes, transform))
            .Field("transforms", SCRIPT_ARRAY_FIELD(Shapes, transforms, TransformScript*));
        ScriptClassBuilder<IntEnum>(game, "Ser", "IntEnum");
        ScriptClassBuilder<ByteEnum>(game, "Ser", "ByteEnum");
        ScriptClassBuilder<ShortEnum>(game, "Ser", "ShortEnum");
        ScriptClassBuilder<Values>(game, "Ser", "Values")
            .Field("b", SCRIPT_FIELD(Values, b))
            .Field("c", SCRIPT_FIELD(Values, c))
            .Field("i8", SCRIPT_FIELD(Values, i8))
            .Field("u8", SCRIPT_FIELD(Values, u8))
            .Field("i16", SCRIPT_FIELD(Values, i16))
            .Field("u16", SCRIPT_FIELD(Values, u16))
            .Field("i32", SCRIPT_FIELD(Values, i32))
            .Field("u32", SCRIPT_FIELD(Values, u32))
            .Field("i64", SCRIPT_FIELD(Values, i64))
            .Field("u64", SCRIPT_FIELD(Values, u64))
            .Field("f", SCRIPT_FIELD(Values, f))
            .Field("d", SCRIPT_FIELD(Values, d))
            .Field("s", SCRIPT_FIELD(Values, s))
            .Field("v2", SCRIPT_FIELD(Values, v2))
            .Field("v3", SCRIPT_FIELD(Values, v3))
            .Field("v4", SCRIPT_FIELD(Values, v4))
            .Field("q", SCRIPT_FIELD(Values, q))
            .Field("rect", SCRIPT_FIELD(Values, rect))
            .Field("matrix", SCRIPT_FIELD(Values, matrix))
            .Field("bounds", SCRIPT_FIELD(Values, bounds))
            .Field("color", SCRIPT_FIELD(Values, color))
            .Field("color32", SCRIPT_FIELD(Values, color32))
            .Field("layers", SCRIPT_FIELD(Values, layers))
            .Field("intEnum", SCRIPT_FIELD(Values, intEnum))
            .Field("byteEnum", SCRIPT_FIELD(Values, byteEnum));
        ScriptClassBuilder<TwoBools>(game, "Ser", "TwoBools")
            .Field("first", SCRIPT_FIELD(TwoBools, first))
            .Field("second", SCRIPT_FIELD(TwoBools, second));
        ScriptClassBuilder<Masks>(game, "Ser", "Masks")
            .Field("layers", SCRIPT_FIELD(Masks, layers))
            .Field("color", SCRIPT_FIELD(Masks, color));
        ScriptClassBuilder<Arrays>(game, "Ser", "Arrays")
            .Field("bools", SCRIPT_ARRAY_FIELD(Arrays, bools, bool))
            .Field("shorts", SCRIPT_ARRAY_FIELD(Arrays, shorts, int16_t))
            .Field("ints", SCRIPT_ARRAY_FIELD(Arrays, ints, int32_t))
            .Field("bytes", SCRIPT_ARRAY_FIELD(Arrays, bytes, uint8_t))
            .Field("strings", SCRIPT_ARRAY_FIELD(Arrays, strings, System::String*))
            .Field("points", SCRIPT_ARRAY_FIELD(Arrays, points, Vec3))
            .Field("matrices", SCRIPT_ARRAY_FIELD(Arrays, matrices, Matrix))
            .Field("colors", SCRIPT_ARRAY_FIELD(Arrays, colors, Color32))
            .Field("list", SCRIPT_FIELD(Arrays, list))
            .Field("floats", SCRIPT_ARRAY_FIELD(Arrays, floats, float));
        ScriptClassBuilder<Inner>(game, "Ser", "Inner")
            .Flags(ScriptClassFlags::kSerializable)
            .Field("value", SCRIPT_FIELD(Inner, value))
            .Field("name", SCRIPT_FIELD(Inner, name))
            .Field("self", SCRIPT_FIELD(Inner, self))
            .Method<&Inner::Construct>(".ctor");
        ScriptClassBuilder<Pair>(game, "Ser", "Pair")
            .Flags(ScriptClassFlags::kSerializable)
            .Field("a", SCRIPT_FIELD(Pair, a))
            .Field("b", SCRIPT_FIELD(Pair, b));
        ScriptClassBuilder<Outer>(game, "Ser", "Outer")
            .Field("inner", SCRIPT_FIELD(Outer, inner))
            .Field("pair", SCRIPT_FIELD(Outer, pair))
            .Field("inners", SCRIPT_ARRAY_FIELD(Outer, inners, Inner*))
            .Field("pairs", SCRIPT_ARRAY_FIELD(Outer, pairs, Pair))
            .Field("target", SCRIPT_FIELD(Outer, target))
            .Field("targets", SCRIPT_ARRAY_FIELD(Outer, targets, Target*));
        ScriptClassBuilder<Selection>(game, "Ser", "Selection")
            .Field("publicField", SCRIPT_FIELD(Selection, publicField))
            .Field("privateField", SCRIPT_FIELD(Selection, privateField), ScriptFieldFlags::kPrivate)
            .Field("serializedPrivate", SCRIPT_FIELD(Selection, serializedPrivate), ScriptFieldFlags::kPrivate)
            .MemberAttribute(SerializeFieldAttribute::StaticClass())
            .Field("staticField", SCRIPT_FIELD(Selection, staticField),
                   ScriptFieldFlags::kPublic | ScriptFieldFlags::kStatic)
            .Field("readOnly", SCRIPT_FIELD(Selection, readOnly),
                   ScriptFieldFlags::kPublic | ScriptFieldFlags::kInitOnly)
            .Field("notSerialized", SCRIPT_FIELD(Selection, notSerialized),
                   ScriptFieldFlags::kPublic | ScriptFieldFlags::kNotSerialized)
            .Field("a.b", SCRIPT_FIELD(Selection, dotted))
            .Field("callback", SCRIPT_FIELD(Selection, callback))
            .Field("self", SCRIPT_FIELD(Selection, self))
            .Field("shortEnum", SCRIPT_FIELD(Selection, shortEnum));
        ScriptClassBuilder<PrivateVariables>(game, "Ser", "PrivateVariables")
            .Attribute(SerializePrivateVariablesAttribute::StaticClass())
            .Field("hidden", SCRIPT_FIELD(PrivateVariables, hidden), ScriptFieldFlags::kPrivate);
        ScriptClassBuilder<Base>(game, "Ser", "Base").Field("first", SCRIPT_FIELD(Base, first));
        ScriptClassBuilder<Derived>(game, "Ser", "Derived").Field("second", SCRIPT_FIELD(Derived, second));
        ScriptClassBuilder<Empty>(game, "Ser", "Empty");
        ScriptClassBuilder<NestedReceiver>(game, "Ser", "NestedReceiver")
            .Flags(ScriptClassFlags::kSerializable)
            .Implements(CallbackReceiver::StaticClass())
            .Field("value", SCRIPT_FIELD(NestedReceiver, value))
            .Method<&NestedReceiver::OnBeforeSerialize>("OnBeforeSerialize")
            .Method<&NestedReceiver::OnAfterDeserialize>("OnAfterDeserialize");
        ScriptClassBuilder<Receiver>(game, "Ser", "Receiver")
            .Implements(CallbackReceiver::StaticClass())
            .Field("value", SCRIPT_FIELD(Receiver, value))
            .Field("nested", SCRIPT_FIELD(Receiver, nested))
            .Method<&Receiver::OnBeforeSerialize>("OnBeforeSerialize")
            .Method<&Receiver::OnAfterDeserialize>("OnAfterDeserialize");
        ScriptClassBuilder<Link>(game, "Ser", "Link")
            .Flags(ScriptClassFlags::kSerializable)
            .Field("value", SCRIPT_FIELD(Link, value))
            .Field("target", SCRIPT_FIELD(Link, target));
        ScriptClassBuilder<Links>(game, "Ser", "Links")
            .Field("link", SCRIPT_FIELD(Links, link))
            .Field("links", SCRIPT_ARRAY_FIELD(Links, links, Link*))
            .Field("targetList", SCRIPT_FIELD(Links, targetList))
            .Field("inner", SCRIPT_FIELD(Links, inner));
        // Field types resolve on first use, so each class may name the other.
        ScriptClassBuilder<CycleA>(game, "Ser", "CycleA")
            .Flags(ScriptClassFlags::kSerializable)
            .Field("value", SCRIPT_FIELD(CycleA, value))
            .Field("next", SCRIPT_FIELD(CycleA, next))
            .Field("numbers", SCRIPT_ARRAY_FIELD(CycleA, numbers, int32_t));
        ScriptClassBuilder<CycleB>(game, "Ser", "CycleB")
            .Flags(ScriptClassFlags::kSerializable)
            .Field("value", SCRIPT_FIELD(CycleB, value))
            .Field("next", SCRIPT_FIELD(CycleB, next))
            .Field("numbers", SCRIPT_ARRAY_FIELD(CycleB, numbers, int32_t));
        ScriptClassBuilder<Cycle>(game, "Ser", "Cycle").Field("start", SCRIPT_FIELD(Cycle, start));
        return true;
    }();
    (void)registered;
}

// Bytes as lower-case hexadecimal digits, and back.
inline std::string Hex(const dynamic_array<uint8_t>& bytes) {
    static const char* const kDigits = "0123456789abcdef";
    std::string text;
    for (uint8_t byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}
inline dynamic_array<uint8_t> FromHex(const std::string& text) {
    dynamic_array<uint8_t> bytes;
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}
inline std::string Text(System::String* string) {
    return string != nullptr ? string->ToUtf8() : std::string("<null>");
}
// A child node by field name (end when none), and the "name:type" of every child.
inline TypeTreeIterator FindChild(const TypeTreeIterator& parent, const char* name) {
    for (TypeTreeIterator child = parent.FirstChild(); child; child = child.NextSibling()) {
        if (std::strcmp(child.FieldName(), name) == 0) {
            return child;
        }
    }
    return {};
}
inline std::vector<std::string> ChildNames(const TypeTreeIterator& node) {
    std::vector<std::string> names;
    for (TypeTreeIterator child = node.FirstChild(); child; child = child.NextSibling()) {
        names.push_back(std::string(child.FieldName()) + ":" + child.TypeName());
    }
    return names;
}

// Runs the object's field transfer as the object's whole content, so that the test helpers of the
// transfer kinds can drive it.
struct ScriptInstance {
    System::Object* instance = nullptr;
    ScriptClass* klass = nullptr;
    VelaScriptCache* cache = nullptr;

    static const char* GetTypeString() { return "Script"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) {
        TransferScriptObjectFields(transfer, instance, klass, cache);
    }
};

class ScriptFieldFixture : public VelaTest::VelaFixture {
protected:
    void SetUp() override {
        ScriptRuntime::Initialize("VelaTests");
        VelaTest::RegisterEngineClasses();
        RegisterScriptFieldClasses();
        VelaFixture::SetUp();
        GetCommonScriptingClasses().Build();
    }
    void TearDown() override {
        for (VelaScriptCache& cache : m_Caches) {
            FreeSerializationCommandTable(static_cast<SerializationCommandTable*>(cache.serializationCommands));
        }
        SetIMGUIModule(nullptr);
        NativeRecordPool<RectOffset>().clear();
        NativeRecordPool<AnimationCurve>().clear();
        NativeRecordPool<Gradient>().clear();
        NativeRecordPool<GUIStyle>().clear();
        VelaFixture::TearDown();
    }
    // A class cache of the class's own (no script asset, no manager entry).
    VelaScriptCache* CacheFor(ScriptClass* klass) {
        m_Caches.emplace_back();
        m_Caches.back().scriptClass = klass;
        return &m_Caches.back();
    }
    template <class T>
    ScriptInstance Instance(T* object) {
        return {object, T::StaticClass(), CacheFor(T::StaticClass())};
    }
    template <class T>
    dynamic_array<uint8_t> Written(T* object, uint32_t flags = 0) {
        ScriptInstance holder = Instance(object);
        dynamic_array<uint8_t> bytes;
        EXPECT_TRUE(WriteToMemory(holder, bytes, flags));
        return bytes;
    }
    template <class T>
    bool ReadInto(T* object, dynamic_array<uint8_t>& bytes, uint32_t flags = 0) {
        ScriptInstance holder = Instance(object);
        return ReadFromMemory(holder, bytes, flags);
    }
    template <class T>
    bool ReadSwappedInto(T* object, dynamic_array<uint8_t>& bytes, uint32_t flags = 0) {
        ScriptInstance holder = Instance(object);
        return ReadFromMemorySwapped(holder, bytes, flags);
    }
    template <class T>
    bool ReadTolerantInto(T* object, const TypeTree& stored, dynamic_array<uint8_t>& bytes, uint32_t flags = 0) {
        ScriptInstance holder = Instance(object);
        return ReadTolerantFromMemory(holder, stored, bytes, flags, "Script");
    }
    template <class T>
    TypeTree TreeOf(T* object) {
        ScriptInstance holder = Instance(object);
        TypeTree tree;
        BuildTypeTree(holder, tree, "Script", 0);
        return tree;
    }
    template <class T>
    static T* New() {
        return static_cast<T*>(T::StaticClass()->NewObject());
    }
    // Field names of a list's top-level commands ("<before>"/"<after>" for callbacks).
    static std::vector<std::string> CommandNames(const SerializationCommandList& list) {
        std::vector<std::string> names;
        for (const SerializationCommand* command = list.begin(); command != list.end(); ++command) {
            if (command->data.callbackMethod != nullptr) {
                names.push_back(command->data.isBeforeSerialize != 0 ? "<before>" : "<after>");
            } else {
                names.push_back(command->data.fieldName);
            }
            command += command->data.subCommandCount;
        }
        return names;
    }
    static SerializationCommandList Build(ScriptClass* klass, SerializationCommandKey key) {
        SerializationCommandList list;
        SerializationBuilderState state{klass, klass, &GetCommonScriptingClasses(), 0, key};
        BuildSerializationCommands(state, list, false);
        return list;
    }

    std::deque<VelaScriptCache> m_Caches;
};

// With the managers script components need and a root game object, for tests that refer to live objects.
class ScriptFieldSceneFixture : public ScriptFieldFixture {
protected:
    void SetUp() override {
        ScriptFieldFixture::SetUp();
        m_Time = TestSupport::MakeManagerInSlot<TimeManager>(kTimeManager);
        m_Delayed = TestSupport::MakeManagerInSlot<DelayedCallManager>(kDelayedCallManager);
        m_Root = &TestSupport::MakeGameObject("Root");
    }
    void TearDown() override {
        TestSupport::DestroyGameObjectTree(*m_Root);
        m_Delayed.reset();
        m_Time.reset();
        ScriptFieldFixture::TearDown();
    }
    // A live script component of the class on the root, whose script object can be referred to.
    VelaBehaviour& AddTargetComponent(ScriptClass* klass) { return VelaTest::AddScriptComponent(*m_Root, klass); }

    TestSupport::ObjectHandle<TimeManager> m_Time;
    TestSupport::ObjectHandle<DelayedCallManager> m_Delayed;
    Transform* m_Root = nullptr;
};

} // namespace ScriptFieldTest
