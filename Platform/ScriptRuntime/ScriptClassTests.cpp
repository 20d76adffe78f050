#include "Platform/ScriptRuntime/ScriptClass.h"

#include "Platform/ScriptRuntime/ScriptClassBuilder.h"
#include "Platform/ScriptRuntime/ScriptGenericClass.h"
#include "Platform/ScriptRuntime/ScriptImage.h"
#include "Platform/ScriptRuntime/System/Array.h"
#include "Platform/ScriptRuntime/System/Collections/IEnumerator.h"
#include "Platform/ScriptRuntime/System/Type.h"

#include <gtest/gtest.h>

namespace TestScripts {

struct Vector3 {
    float x, y, z;
    float Sum() const { return x + y + z; }
};

// The shape of every script-side engine object: instance identifier, then native pointer.
class EngineObject : public System::Object {
    SCRIPT_OBJECT(EngineObject, System::Object)

public:
    int32_t m_InstanceID = 0;
    void* m_CachedPtr = nullptr;
};

static_assert(offsetof(EngineObject, m_InstanceID) == 16);
static_assert(offsetof(EngineObject, m_CachedPtr) == 24);
static_assert(System::Array::kElementsOffset == 32);

class Base : public EngineObject {
    SCRIPT_OBJECT(Base, EngineObject)

public:
    virtual int32_t Update() { return 1; }
    int32_t UpdateWith(int32_t step) { return step; }
    static int32_t Count() { return 7; }
};

class Middle : public Base {
    SCRIPT_OBJECT(Middle, Base)

public:
    int32_t Update() override { return 2; }
    int32_t Add(int32_t a, int32_t b) { return a + b; }
};

class Derived : public Middle {
    SCRIPT_OBJECT(Derived, Middle)

public:
    float m_Speed = 0;
    System::String* m_Name = nullptr;
    Vector3 m_Position{};
    EngineObject* m_Target = nullptr;
    System::ArrayOf<int32_t>* m_Items = nullptr;
    bool m_Visible = false;
    double m_Weight = 0;
    System::Object* m_Anything = nullptr;
    static inline EngineObject* s_Current = nullptr;

    static System::String* Greet(System::String* name) {
        return System::String::NewUtf8("Hello " + System::String::ToUtf8(name));
    }
};

class Outer : public System::Object {
    SCRIPT_OBJECT(Outer, System::Object)
};
class Inner : public System::Object {
    SCRIPT_OBJECT(Inner, System::Object)
};

class PairDefinition : public System::Object {
    SCRIPT_OBJECT(PairDefinition, System::Object)
};

// A script template registering each of its instances on first use, and a game class derived from one.
template <class T>
class Slot : public System::Object {
    SCRIPT_GENERIC_OBJECT(Slot, System::Object)

public:
    T value{};
    static ScriptClass* RegisterScriptClass() {
        return ScriptClassBuilder<Slot>(ScriptImage::Load("Assembly-Test"), "Game", "Slot`1").Get();
    }
};
class Scores final : public Slot<int32_t> {
    SCRIPT_OBJECT(Scores, Slot<int32_t>)
};

enum class Mode : int32_t { Off, On, Unnamed = -7 };

ScriptImage* Register() {
    static ScriptImage* image = [] {
        ScriptImage* made = ScriptImage::Load("Assembly-Test.dll");
        ScriptClassBuilder<Vector3>(made, "RododOzavud", "Vector3")
            .Field("x", SCRIPT_FIELD(Vector3, x))
            .Field("y", SCRIPT_FIELD(Vector3, y))
            .Field("z", SCRIPT_FIELD(Vector3, z))
            .Method<&Vector3::Sum>("Sum");
        ScriptClassBuilder<EngineObject>(made, "RododOzavud", "Object")
            .Field("m_InstanceID", SCRIPT_FIELD(EngineObject, m_InstanceID), ScriptFieldFlags::kPrivate)
            .Field("m_CachedPtr", SCRIPT_FIELD(EngineObject, m_CachedPtr), ScriptFieldFlags::kPrivate);
        ScriptClassBuilder<Base>(made, "Game", "Base")
            .Method<&Base::UpdateWith>("Update")
            .Method<&Base::Update>("Update", ScriptMethodFlags::kPublic | ScriptMethodFlags::kVirtual)
            .Method<&Base::Count>("Count");
        ScriptClassBuilder<Middle>(made, "Game", "Middle")
            .Method<&Middle::Update>("Update", ScriptMethodFlags::kPublic | ScriptMethodFlags::kVirtual)
            .Method<&Middle::Add>("Add");
        ScriptClassBuilder<Derived>(made, "Game", "Derived")
            .Field("m_Speed", SCRIPT_FIELD(Derived, m_Speed))
            .Field("m_Name", SCRIPT_FIELD(Derived, m_Name))
            .Field("m_Position", SCRIPT_FIELD(Derived, m_Position))
            .Field("m_Target", SCRIPT_FIELD(Derived, m_Target))
            .Field("m_Items", SCRIPT_FIELD(Derived, m_Items))
            .Field("m_Visible", SCRIPT_FIELD(Derived, m_Visible))
            .Field("m_Weight", SCRIPT_FIELD(Derived, m_Weight))
            .Field("m_Anything", SCRIPT_FIELD(Derived, m_Anything), ScriptFieldFlags::kPrivate)
            .StaticField("s_Current", &Derived::s_Current)
            .Method<&Derived::Greet>("Greet");
        ScriptClass* outer = ScriptClassBuilder<Outer>(made, "Game", "Outer").Get();
        ScriptClassBuilder<Inner>(made, "Game", "Inner").DeclaredIn(outer);
        ScriptClassBuilder<Mode>(made, "Game", "Mode").EnumValue("Off", Mode::Off).EnumValue("On", Mode::On);
        ScriptClassBuilder<PairDefinition>(made, "Game", "Pair`2").GenericDefinition();
        ScriptClassBuilder<Scores>(made, "Game", "Scores");
        return made;
    }();
    return image;
}

} // namespace TestScripts

namespace {

using namespace TestScripts;

TEST(ScriptClass, EngineObjectFieldsAndArrayElementsSitAtTheSharedOffsets) {
    Register();
    auto* object = new Derived();
    object->m_InstanceID = -42;
    object->m_CachedPtr = object;
    auto* bytes = reinterpret_cast<char*>(object);
    EXPECT_EQ(*reinterpret_cast<int32_t*>(bytes + 16), -42);
    EXPECT_EQ(*reinterpret_cast<void**>(bytes + 24), object);
    EXPECT_EQ(EngineObject::StaticClass()->GetFieldByName("m_CachedPtr")->GetOffset(), 24);

    auto* array = System::ArrayOf<int32_t>::New(3);
    array->Data()[1] = 99;
    EXPECT_EQ(*reinterpret_cast<int32_t*>(reinterpret_cast<char*>(array) + 32 + 4), 99);
}

TEST(ScriptClass, IsFoundByNamespaceAndNameWithItsRelations) {
    ScriptImage* image = Register();
    ScriptClass* derived = image->FindClass("Game", "Derived");
    ASSERT_EQ(derived, Derived::StaticClass());
    EXPECT_EQ(derived->GetName(), "Derived");
    EXPECT_EQ(derived->GetNamespace(), "Game");
    EXPECT_EQ(derived->GetParent(), Middle::StaticClass());
    EXPECT_EQ(derived->GetImage(), image);
    EXPECT_EQ(derived->GetAssemblyName(), "Assembly-Test");
    EXPECT_TRUE(derived->IsSubclassOf(EngineObject::StaticClass()));
    EXPECT_FALSE(EngineObject::StaticClass()->IsSubclassOf(derived));
    EXPECT_EQ(image->FindClass("Game", "derived"), nullptr);
    EXPECT_EQ(image->FindClass("RododOzavud", "Derived"), nullptr);

    ScriptClass* inner = image->FindClass("Game", "Outer/Inner");
    ASSERT_EQ(inner, Inner::StaticClass());
    EXPECT_EQ(inner->GetDeclaringClass(), Outer::StaticClass());
    EXPECT_EQ(inner->GetFullName(), "Game.Outer+Inner");

    ScriptClass* mode = image->FindClass("Game", "Mode");
    EXPECT_TRUE(mode->IsEnum());
    EXPECT_TRUE(mode->IsValueType());
    EXPECT_EQ(mode->GetEnumBaseType()->GetCode(), ScriptTypeCode::I4);
    // A boxed value prints its name, or its number without one.
    EXPECT_EQ(System::String::ToUtf8(System::Box<Mode>::New(Mode::On)->ToString()), "On");
    EXPECT_EQ(System::String::ToUtf8(System::Box<Mode>::New(Mode::Unnamed)->ToString()), "-7");
    EXPECT_TRUE(mode->GetFields()[0]->IsLiteral());
    EXPECT_TRUE(image->FindClass("RododOzavud", "Vector3")->IsValueType());

    ScriptClass* enumerator = System::Collections::YieldEnumerator::StaticClass();
    EXPECT_TRUE(enumerator->IsSubclassOf(System::Collections::IEnumerator::StaticClass()));
    EXPECT_FALSE(enumerator->HasParent(System::Collections::IEnumerator::StaticClass()));
    EXPECT_TRUE(System::Collections::IEnumerator::StaticClass()->IsInterfaceOrGenericParameter());
}

TEST(ScriptClass, FieldsComeInDeclarationOrderWithOffsetsAndTypes) {
    Register();
    struct Expected {
        const char* name;
        size_t offset;
        ScriptTypeCode code;
    };
    const Expected expected[] = {
        {"m_Speed", offsetof(Derived, m_Speed), ScriptTypeCode::R4},
        {"m_Name", offsetof(Derived, m_Name), ScriptTypeCode::String},
        {"m_Position", offsetof(Derived, m_Position), ScriptTypeCode::ValueType},
        {"m_Target", offsetof(Derived, m_Target), ScriptTypeCode::Class},
        {"m_Items", offsetof(Derived, m_Items), ScriptTypeCode::SZArray},
        {"m_Visible", offsetof(Derived, m_Visible), ScriptTypeCode::Boolean},
        {"m_Weight", offsetof(Derived, m_Weight), ScriptTypeCode::R8},
        {"m_Anything", offsetof(Derived, m_Anything), ScriptTypeCode::Object},
        {"s_Current", 0, ScriptTypeCode::Class},
    };
    auto fields = Derived::StaticClass()->GetFields();
    ASSERT_EQ(fields.size(), std::size(expected));
    for (size_t i = 0; i < fields.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(fields[i]->GetName(), expected[i].name);
        EXPECT_EQ(fields[i]->GetOffset(), static_cast<int32_t>(expected[i].offset));
        EXPECT_EQ(fields[i]->GetType()->GetCode(), expected[i].code);
        EXPECT_EQ(fields[i]->GetDeclaringClass(), Derived::StaticClass());
    }
    EXPECT_EQ(fields[2]->GetType()->GetClass()->GetFullName(), "RododOzavud.Vector3");
    EXPECT_EQ(fields[4]->GetType()->GetClass()->GetElementClass(), ScriptClassOf<int32_t>());
    EXPECT_EQ(fields[7]->GetFlags() & ScriptFieldFlags::kAccessMask, ScriptFieldFlags::kPrivate);
    EXPECT_TRUE(fields[8]->IsStatic());
    EXPECT_EQ(fields[8]->GetStaticAddress(), &Derived::s_Current);
    // Inherited fields are found by name, nearest class first.
    EXPECT_EQ(Derived::StaticClass()->GetFieldByName("m_InstanceID")->GetDeclaringClass(), EngineObject::StaticClass());
    EXPECT_EQ(Derived::StaticClass()->GetFieldByName("missing"), nullptr);
}

TEST(ScriptClass, MethodSearchWalksFromTheNearestClassWithCountAndFilter) {
    Register();
    ScriptClass* derived = Derived::StaticClass();
    ScriptMethod* middleUpdate = Middle::StaticClass()->GetMethods()[0];
    ScriptMethod* baseUpdateWith = Base::StaticClass()->GetMethods()[0];
    ScriptMethod* baseUpdate = Base::StaticClass()->GetMethods()[1];
    ASSERT_EQ(baseUpdateWith->GetParameterCount(), 1);

    EXPECT_EQ(derived->FindMethod("Update", 0), middleUpdate);
    EXPECT_EQ(derived->FindMethod("Update", -1), middleUpdate);
    EXPECT_EQ(derived->FindMethod("Update", 1), baseUpdateWith);
    EXPECT_EQ(Base::StaticClass()->FindMethod("Update", -1), baseUpdateWith);
    EXPECT_EQ(Base::StaticClass()->FindMethod("Update", -1, ScriptMethodFilter::kNoParameters), baseUpdate);
    EXPECT_EQ(derived->FindMethod("Update", -1, ScriptMethodFilter::kThisClassOnly), nullptr);
    EXPECT_EQ(derived->FindMethod("Count", -1, ScriptMethodFilter::kInstanceOnly), nullptr);
    EXPECT_NE(derived->FindMethod("Count", -1, ScriptMethodFilter::kStaticOnly), nullptr);
    EXPECT_EQ(derived->FindMethod("Add", -1, ScriptMethodFilter::kStaticOnly), nullptr);
    EXPECT_EQ(derived->FindMethod("update", -1), nullptr);

    EXPECT_EQ(derived->GetVirtualMethod(baseUpdate), middleUpdate);
    EXPECT_EQ(Base::StaticClass()->GetVirtualMethod(baseUpdate), baseUpdate);
    ScriptMethod* moveNext = System::Collections::IEnumerator::StaticClass()->GetMethods()[0];
    EXPECT_EQ(System::Collections::YieldEnumerator::StaticClass()->GetVirtualMethod(moveNext), moveNext);
}

TEST(ScriptClass, InvokersPassTargetsAndArgumentsAndBoxResults) {
    Register();
    auto* object = new Derived();
    ScriptMethod* add = Derived::StaticClass()->FindMethod("Add", 2);
    EXPECT_EQ(add->GetParameterType(0)->GetCode(), ScriptTypeCode::I4);
    EXPECT_EQ(add->GetReturnType()->GetCode(), ScriptTypeCode::I4);
    int32_t a = 40, b = 2;
    void* arguments[] = {&a, &b};
    System::Exception* exception = nullptr;
    System::Object* result = add->Invoke(object, arguments, &exception);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetClass(), ScriptClassOf<int32_t>());
    EXPECT_EQ(*static_cast<int32_t*>(System::Unbox(result)), 42);

    // Virtual dispatch of the C++ override holds when the base method is invoked.
    ScriptMethod* baseUpdate = Base::StaticClass()->FindMethod("Update", 0);
    EXPECT_EQ(*static_cast<int32_t*>(System::Unbox(baseUpdate->Invoke(object, nullptr, &exception))), 2);

    ScriptMethod* greet = Derived::StaticClass()->FindMethod("Greet", 1);
    EXPECT_FALSE(greet->IsInstance());
    void* name[] = {System::String::NewUtf8("you")};
    auto* greeting = static_cast<System::String*>(greet->Invoke(nullptr, name, &exception));
    EXPECT_EQ(greeting->ToUtf8(), "Hello you");

    Vector3 value{1, 2, 3.5f};
    ScriptMethod* sum = ScriptClassOf<Vector3>()->FindMethod("Sum", 0);
    EXPECT_FLOAT_EQ(*static_cast<float*>(System::Unbox(sum->Invoke(&value, nullptr, &exception))), 6.5f);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(Derived::StaticClass()->FindMethod("Greet", 1)->GetReturnType()->GetCode(), ScriptTypeCode::String);
}

TEST(ScriptClass, NewObjectRunsNoScriptConstructorAndBoxesZeroValues) {
    Register();
    System::Object* object = Derived::StaticClass()->NewObject();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetClass(), Derived::StaticClass());
    EXPECT_EQ(System::Collections::IEnumerator::StaticClass()->NewObject(), nullptr);
    EXPECT_EQ(System::Array::StaticClass()->NewObject(), nullptr);

    System::Object* zero = ScriptClassOf<Vector3>()->NewObject();
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->GetClass(), ScriptClassOf<Vector3>());
    EXPECT_EQ(static_cast<Vector3*>(System::Unbox(zero))->y, 0.0f);
}

TEST(ScriptClass, TypeObjectsArrayClassesAndGenericInstancesAreMadeOncePerClass) {
    Register();
    ScriptClass* derived = Derived::StaticClass();
    System::Type* type = derived->GetTypeObject();
    EXPECT_EQ(derived->GetTypeObject(), type);
    EXPECT_EQ(ScriptClass::FromTypeObject(type), derived);
    EXPECT_EQ(ScriptClass::FromTypeObject(nullptr), nullptr);
    EXPECT_EQ(type->get_FullName()->ToUtf8(), "Game.Derived");

    ScriptClass* array = derived->GetArrayClass(1);
    EXPECT_EQ(derived->GetArrayClass(1), array);
    EXPECT_EQ(array->GetElementSize(), sizeof(void*));
    EXPECT_EQ(array->GetType()->GetCode(), ScriptTypeCode::SZArray);
    EXPECT_EQ(array->GetFullName(), "Game.Derived[]");
    EXPECT_EQ(ScriptClassOf<Vector3>()->GetArrayClass(1)->GetElementSize(), sizeof(Vector3));
    EXPECT_EQ(ScriptClassOf<int32_t>()->GetArrayClass(2)->GetRank(), 2);

    ScriptClass* list = ScriptImage::Load("Assembly-Test")->FindClass("Game", "Pair`2");
    ASSERT_NE(list, nullptr);
    ScriptClass* arguments[] = {ScriptClassOf<int32_t>(), derived};
    ScriptClass* instance = list->MakeGenericInstance(arguments);
    EXPECT_EQ(list->MakeGenericInstance(arguments), instance);
    EXPECT_TRUE(list->IsGeneric());
    EXPECT_TRUE(instance->IsConstructedGeneric());
    EXPECT_EQ(instance->GetName(), "Pair`2");
    EXPECT_EQ(instance->GetGenericDefinition(), list);
    EXPECT_EQ(instance->GetFullName(), "Game.Pair`2<System.Int32,Game.Derived>");
}

TEST(ScriptClass, AClassDerivedFromATemplateInstanceIsItsOwnClass) {
    Register();
    using IntSlot = Slot<int32_t>;
    ScriptClass* scores = Scores::StaticClass();
    ASSERT_NE(scores, nullptr);
    EXPECT_EQ(scores->GetFullName(), "Game.Scores");
    EXPECT_EQ(scores->GetParent(), IntSlot::StaticClass());
    EXPECT_EQ((new Scores())->GetClass(), scores);
    EXPECT_EQ((new IntSlot())->GetClass(), IntSlot::StaticClass());
}

} // namespace
