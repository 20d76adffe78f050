#include "Runtime/ScriptingApi/ScriptSide/EngineCalledClasses.h"

#include "Platform/ScriptRuntime/ScriptClassBuilder.h"
#include "Platform/ScriptRuntime/ScriptImage.h"
#include "Platform/ScriptRuntime/ScriptRuntimeTestSupport.h"
#include "Platform/ScriptRuntime/System/Exception.h"
#include "Runtime/ScriptingApi/ScriptSide/Attributes.h"
#include "Runtime/ScriptingApi/ScriptSide/EngineObjects.h"
#include "Runtime/ScriptingApi/ScriptSide/TrackedReference.h"
#include "Runtime/ScriptingApi/ScriptSide/TypeLookup.h"
#include "Runtime/Vela/ScriptingBridge.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace Api = RododOzavud;

namespace {

class Direct : public Api::VelaBehaviour {
    SCRIPT_OBJECT(Direct, Api::VelaBehaviour)
};
class Middle : public Api::VelaBehaviour {
    SCRIPT_OBJECT(Middle, Api::VelaBehaviour)
};
class Deep : public Middle {
    SCRIPT_OBJECT(Deep, Middle)
};
class Deeper final : public Deep {
    SCRIPT_OBJECT(Deeper, Deep)
};
class Tracked final : public Api::TrackedReference {
    SCRIPT_OBJECT(Tracked, Api::TrackedReference)

public:
    static Tracked* For(uintptr_t pointer) {
        auto* made = new Tracked();
        made->m_Ptr = reinterpret_cast<void*>(pointer);
        return made;
    }
};

std::string gHeard; // what the callbacks heard, each followed by ";"

System::Type* TypeOf(ScriptClass* klass) {
    return klass->GetTypeObject();
}

// The class names of a type array, "null" for empty elements, each followed by ";".
std::string Names(System::ArrayOf<System::Type*>* types) {
    std::string names;
    for (System::Type* type : *types) {
        names += (type == nullptr ? std::string("null") : ScriptClass::FromTypeObject(type)->GetName()) + ";";
    }
    return names;
}

class EngineCalledClassesTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* arguments[] = {"vesprin"};
        ASSERT_TRUE(StartScriptingRuntime("Managed", "Managed", 1, arguments));
        static const bool registered = [] {
            ScriptImage* game = ScriptImage::Load("EngineCalledTests");
            System::Type* transform = TypeOf(Api::Transform::StaticClass());
            ScriptClassBuilder<Direct>(game, "Game", "Direct")
                .AttributeInstance(Api::RequiredComponentsAttribute::New(transform));
            ScriptClassBuilder<Middle>(game, "Game", "Middle")
                .Attribute(Api::DisallowMultipleAttribute::StaticClass())
                .Attribute(Api::RunInEditModeAttribute::StaticClass());
            ScriptClassBuilder<Deep>(game, "Game", "Deep")
                .Attribute(Api::DisallowMultipleAttribute::StaticClass())
                .AttributeInstance(Api::RequiredComponentsAttribute::New(transform));
            ScriptClassBuilder<Deeper>(game, "Game", "Deeper")
                .AttributeInstance(Api::RequiredComponentsAttribute::New(TypeOf(Direct::StaticClass()), nullptr,
                                                                         TypeOf(Middle::StaticClass())))
                .AttributeInstance(Api::RequiredComponentsAttribute::New(TypeOf(Deep::StaticClass())));
            ScriptClassBuilder<Tracked>(game, "Game", "Tracked");
            return true;
        }();
        (void)registered;
        gHeard.clear();
    }
};

TEST_F(EngineCalledClassesTest, RequiredComponentsKeepTheirEmptyFieldsOnlyDirectlyBelowTheScriptBase) {
    using Helper = Api::AttributeHelperEngine;
    EXPECT_EQ(Names(Helper::GetRequiredComponents(TypeOf(Direct::StaticClass()))), "Transform;null;null;");
    EXPECT_EQ(Names(Helper::GetRequiredComponents(TypeOf(Deep::StaticClass()))), "Transform;");
    EXPECT_EQ(Names(Helper::GetRequiredComponents(TypeOf(Deeper::StaticClass()))), "Direct;Middle;Deep;Transform;");
    EXPECT_EQ(Helper::GetRequiredComponents(TypeOf(Middle::StaticClass())), nullptr);
    EXPECT_EQ(Helper::GetRequiredComponents(nullptr), nullptr);
}

TEST_F(EngineCalledClassesTest, TheDisallowingClassIsTheMarkedOneNearestTheScriptBase) {
    using Helper = Api::AttributeHelperEngine;
    EXPECT_EQ(Helper::GetParentTypeDisallowingMultipleInclusion(TypeOf(Deeper::StaticClass())),
              TypeOf(Middle::StaticClass()));
    EXPECT_EQ(Helper::GetParentTypeDisallowingMultipleInclusion(TypeOf(Direct::StaticClass())), nullptr);
    EXPECT_EQ(Helper::GetParentTypeDisallowingMultipleInclusion(TypeOf(Api::VelaBehaviour::StaticClass())), nullptr);

    EXPECT_TRUE(Helper::CheckIsEditorScript(TypeOf(Deeper::StaticClass())));
    EXPECT_FALSE(Helper::CheckIsEditorScript(TypeOf(Direct::StaticClass())));
    EXPECT_FALSE(Helper::CheckIsEditorScript(nullptr));
}

TEST_F(EngineCalledClassesTest, TheDisplayListIsReplacedOnlyByAListWithDisplays) {
    using Api::Display;
    auto pointers = [](std::initializer_list<uintptr_t> values) {
        auto* array = System::ArrayOf<void*>::New(static_cast<int64_t>(values.size()));
        size_t i = 0;
        for (uintptr_t value : values) {
            array->Data()[i++] = reinterpret_cast<void*>(value);
        }
        return array;
    };
    Display::RecreateDisplayList(pointers({0x10, 0x20}));
    ASSERT_EQ(Display::get_displays()->GetLength(), 2u);
    EXPECT_EQ(Display::mainDisplay, Display::get_displays()->Data()[0]);
    EXPECT_EQ(Display::mainDisplay->nativeDisplay, reinterpret_cast<void*>(0x10));
    EXPECT_EQ(Display::get_displays()->Data()[1]->nativeDisplay, reinterpret_cast<void*>(0x20));

    EXPECT_EQ(ScriptRuntimeTestSupport::RaisedBy([&] { Display::RecreateDisplayList(pointers({})); }),
              "System.IndexOutOfRangeException");
    EXPECT_EQ(ScriptRuntimeTestSupport::RaisedBy([] { Display::RecreateDisplayList(nullptr); }),
              "System.NullReferenceException");
    EXPECT_EQ(Display::get_displays()->GetLength(), 2u);
    EXPECT_EQ(Display::mainDisplay->nativeDisplay, reinterpret_cast<void*>(0x10));

    Display::FireDisplaysUpdated(); // no callback: nothing happens
    Display::displaysUpdated = Display::DisplaysUpdatedCallback::New([] { gHeard += "displays;"; });
    Display::FireDisplaysUpdated();
    Display::displaysUpdated = nullptr;
    EXPECT_EQ(gHeard, "displays;");
}

TEST_F(EngineCalledClassesTest, TheAudioConfigurationCallbackHearsTheFlag) {
    using Api::AudioSettings;
    auto* callback = AudioSettings::AudioConfigurationChangeCallback::New(
        [](bool changed) { gHeard += changed ? "changed;" : "same;"; });
    AudioSettings::InvokeOnAudioConfigurationChanged(true); // none set
    AudioSettings::add_OnAudioConfigurationChanged(callback);
    AudioSettings::InvokeOnAudioConfigurationChanged(true);
    AudioSettings::InvokeOnAudioConfigurationChanged(false);
    AudioSettings::remove_OnAudioConfigurationChanged(callback);
    AudioSettings::InvokeOnAudioConfigurationChanged(true);
    EXPECT_EQ(gHeard, "changed;same;");
}

TEST_F(EngineCalledClassesTest, TrackedReferencesCompareByTheirNativePointer) {
    using Api::TrackedReference;
    Tracked* a = Tracked::For(0x40);
    Tracked* b = Tracked::For(0x40);
    EXPECT_TRUE(TrackedReference::op_Equality(a, b));
    EXPECT_FALSE(TrackedReference::op_Inequality(a, b));
    EXPECT_EQ(a->GetHashCode(), b->GetHashCode());
    EXPECT_FALSE(TrackedReference::op_Equality(a, Tracked::For(0x50)));
    EXPECT_TRUE(TrackedReference::op_Implicit(a));
    EXPECT_FALSE(a->Equals(System::String::NewUtf8("text")));

    a->m_Ptr = nullptr;
    EXPECT_TRUE(TrackedReference::op_Equality(a, nullptr));
    EXPECT_TRUE(TrackedReference::op_Equality(nullptr, a));
    EXPECT_FALSE(TrackedReference::op_Implicit(a));
    EXPECT_FALSE(TrackedReference::op_Implicit(nullptr));
    EXPECT_TRUE(a->Equals(System::String::NewUtf8("text")));
    EXPECT_FALSE(a->Equals(b));
}

TEST_F(EngineCalledClassesTest, DefaultValuesAreEqualByValue) {
    using Api::DefaultValueAttribute;
    DefaultValueAttribute* zero = DefaultValueAttribute::New(System::String::NewUtf8("0"));
    DefaultValueAttribute* none = DefaultValueAttribute::New(nullptr);
    EXPECT_TRUE(zero->Equals(DefaultValueAttribute::New(System::String::NewUtf8("0"))));
    EXPECT_EQ(zero->GetHashCode(), System::String::NewUtf8("0")->GetHashCode());
    EXPECT_FALSE(zero->Equals(DefaultValueAttribute::New(System::String::NewUtf8("1"))));
    EXPECT_FALSE(zero->Equals(none));
    EXPECT_FALSE(none->Equals(zero));
    EXPECT_TRUE(none->Equals(DefaultValueAttribute::New(nullptr)));
    EXPECT_FALSE(zero->Equals(System::String::NewUtf8("0")));
}

TEST_F(EngineCalledClassesTest, TypeLookupFindsOnlyTypesOfLoadedAssemblies) {
    auto lookUp = [](const char* type, const char* assembly) {
        return Api::TypeLookup::GetType(type == nullptr ? nullptr : System::String::NewUtf8(type),
                                        assembly == nullptr ? nullptr : System::String::NewUtf8(assembly));
    };
    EXPECT_EQ(lookUp("Nope", "RododOzavud"), nullptr);
    EXPECT_EQ(lookUp("RododOzavud.Object", "Nope"), nullptr);
    EXPECT_EQ(ScriptImage::Find("Nope"), nullptr) << "the lookup loads no assembly";
    EXPECT_EQ(lookUp("RododOzavud.Object", nullptr), nullptr);
    EXPECT_EQ(lookUp("RododOzavud.Object", "RododOzavud"), TypeOf(Api::Object::StaticClass()));
    EXPECT_EQ(lookUp("RododOzavud.Display+DisplaysUpdatedCallback", "RododOzavud"),
              TypeOf(Api::Display::DisplaysUpdatedCallback::StaticClass()));
    EXPECT_EQ(ScriptRuntimeTestSupport::RaisedBy([&] { lookUp(nullptr, "RododOzavud"); }),
              "System.ArgumentNullException");
}

TEST(TypeNames, AssemblyQualifiedNamesAreResolvedAndTrimmed) {
    struct Case {
        const char* name;
        const char* trimmed;
    };
    for (const Case& each : {
             Case{"RododOzavud.Transform, RododOzavud, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null",
                  "RododOzavud.Transform, RododOzavud"},
             Case{"Game.Thing, Game, Culture=neutral", "Game.Thing, Game"},
             Case{"Game.Thing, Game", "Game.Thing, Game"},
             Case{"Game.Thing", "Game.Thing"},
             Case{"Game.Versioned, Game", "Game.Versioned, Game"},
         }) {
        EXPECT_EQ(TrimAssemblyVersionParts(each.name), each.trimmed) << each.name;
    }

    const char* arguments[] = {"vesprin"};
    ASSERT_TRUE(StartScriptingRuntime("Managed", "Managed", 1, arguments));
    ScriptClass* transform = Api::Transform::StaticClass();
    EXPECT_EQ(FindScriptClassByTypeName(ScriptAssemblyQualifiedName(transform)), transform);
    EXPECT_EQ(FindScriptClassByTypeName("RododOzavud.Transform", "RododOzavud"), transform);
    EXPECT_EQ(FindScriptClassByTypeName("RododOzavud.Transform"), nullptr) << "not in the core library";
    EXPECT_EQ(FindScriptClassByTypeName("System.String", "RododOzavud"), System::String::StaticClass());
    EXPECT_EQ(FindScriptClassByTypeName("RododOzavud.Transform, Nope"), nullptr);
}

} // namespace
