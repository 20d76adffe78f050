#include "Platform/ScriptRuntime/System/Type.h"
#include "Runtime/Director/DirectorManager.h"
#include "Runtime/Objects/ScriptComponentHooks.h"
#include "Runtime/Vela/CommonScriptingClasses.h"
#include "Runtime/Vela/ScriptingBridge.h"
#include "Runtime/Vela/VelaScript.h"
#include "Runtime/Vela/VelaScriptCache.h"
#include "Tests/Support/VelaFixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace VelaTest;
using namespace TestSupport;

namespace {

enum class WideMode : int64_t { kOff, kOn };

class Holder : public EngineObject {
    SCRIPT_OBJECT(Holder, EngineObject)

public:
    WideMode mode = WideMode::kOff;
    void ThrowingConstruct() { ScriptThrow<System::InvalidOperationException>("ctor failed"); }
};

// The engine's helper for component rules: every class requires the Component stand-in.
struct AttributeHelperEngine : public System::Object {
    SCRIPT_OBJECT(AttributeHelperEngine, System::Object)

public:
    static System::Array* GetRequiredComponents(System::Type*) {
        System::Array* types = System::Array::New(System::Type::StaticClass(), 1);
        ScriptingArraySetElement(types, 0, ComponentScript::StaticClass()->GetTypeObject());
        return types;
    }
    static System::Type* GetParentTypeDisallowingMultipleInclusion(System::Type* type) { return type; }
};

// A script playable base and a user playable.
class PlayableScript : public EngineObject {
    SCRIPT_OBJECT(PlayableScript, EngineObject)

public:
    void PrepareFrame() {}
};
std::string gPlayableCall;
class UserPlayable : public PlayableScript {
    SCRIPT_OBJECT(UserPlayable, PlayableScript)

public:
    void OnSetTime(float time) { gPlayableCall = "time " + std::to_string(time); }
    void OnSetPlayState(int32_t state) { gPlayableCall = "state " + std::to_string(state); }
};

using Usable = Script<60>;
using Abstract = Script<61>;

void RegisterSeamClasses() {
    RegisterEngineClasses();
    static const bool registered = [] {
        ScriptImage* game = ScriptImage::Load("VelaTestGame");
        ScriptClassBuilder<WideMode>(game, "Game", "WideMode");
        ScriptClassBuilder<Holder>(game, "Game", "Holder")
            .Field("mode", SCRIPT_FIELD(Holder, mode))
            .Method<&Holder::ThrowingConstruct>(".ctor");
        ScriptClassBuilder<AttributeHelperEngine>(ScriptImage::Load("VelaTestEngine"), "RododOzavud",
                                                  "AttributeHelperEngine")
            .Method<&AttributeHelperEngine::GetRequiredComponents>("GetRequiredComponents")
            .Method<&AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion>(
                "GetParentTypeDisallowingMultipleInclusion");
        ScriptClassBuilder<PlayableScript>(EngineImage(), "RododOzavud.Experimental.Director", "Playable")
            .Method<&PlayableScript::PrepareFrame>("PrepareFrame");
        ScriptClassBuilder<UserPlayable>(game, "Game", "Spinner")
            .Method<&UserPlayable::OnSetTime>("OnSetTime")
            .Method<&UserPlayable::OnSetPlayState>("OnSetPlayState");
        ScriptClassBuilder<Usable>(game, "Game", "Usable");
        ScriptClassBuilder<Abstract>(game, "Game", "AbstractScript").Flags(ScriptClassFlags::kAbstract);
        return true;
    }();
    (void)registered;
}

class SeamsTest : public VelaFixture {
protected:
    void SetUp() override {
        RegisterSeamClasses();
        VelaFixture::SetUp();
    }
    std::vector<const char*> AssemblyNames() const override {
        return {"RododOzavud.dll", "VelaTestEngine.dll", "VelaTestGame.dll"};
    }
};

TEST_F(SeamsTest, ComponentRulesFindAndMakeScriptsAndReadTheirStatus) {
    const ScriptComponentHooks& hooks = GetScriptComponentHooks();
    ASSERT_NE(hooks.getOrCreateScriptForClass, nullptr);
    Object* made = hooks.getOrCreateScriptForClass(Usable::StaticClass());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(hooks.getOrCreateScriptForClass(Usable::StaticClass()), made);
    EXPECT_EQ(hooks.findScriptByClassName("Usable"), made);
    EXPECT_EQ(hooks.classOfScript(*made), Usable::StaticClass());
    EXPECT_EQ(hooks.scriptClassStatus(*made), 0);
    Object* abstract = hooks.getOrCreateScriptForClass(Abstract::StaticClass());
    EXPECT_EQ(hooks.scriptClassStatus(*abstract), kScriptKindAbstract);
    EXPECT_EQ(hooks.classOfEngineClass(kTransformClassID), ComponentScript::StaticClass());
    EXPECT_TRUE(hooks.isSubclassOf(Usable::StaticClass(), ComponentScript::StaticClass()));
    EXPECT_TRUE(hooks.isScriptComponentClass(Usable::StaticClass()));
    EXPECT_STREQ(hooks.className(Usable::StaticClass()), "Usable");
    EXPECT_EQ(hooks.classOfTypeObject(Usable::StaticClass()->GetTypeObject()), Usable::StaticClass());
    EXPECT_EQ(hooks.classOfTypeObject(System::String::NewUtf8("no type")), nullptr);
    DestroySingleObject(made);
    DestroySingleObject(abstract);
}

TEST_F(SeamsTest, RequiredComponentsComeFromTheScriptSideHelper) {
    GetCommonScriptingClasses().Build();
    System::Array* types = GetRequiredComponentTypes(Usable::StaticClass());
    ASSERT_EQ(ScriptingArrayLength(types), 1u);
    dynamic_array<ScriptingClassPtr> required;
    GetScriptComponentHooks().requiredComponents(Usable::StaticClass(), required);
    ASSERT_EQ(required.size(), 1u);
    EXPECT_EQ(required[0], ComponentScript::StaticClass());
    EXPECT_EQ(GetScriptComponentHooks().parentTypeDisallowingMultipleInclusion(Usable::StaticClass()),
              Usable::StaticClass());
}

TEST_F(SeamsTest, PlayableCallbacksAreFoundBelowThePlayableBaseAndGetTheirArguments) {
    const PlayableScripting& scripting = GetPlayableScripting();
    void* data = nullptr;
    EXPECT_EQ(scripting.findMethod(UserPlayable::StaticClass(), "PrepareFrame", &data), nullptr);
    void* setTime = scripting.findMethod(UserPlayable::StaticClass(), "OnSetTime", &data);
    void* setState = scripting.findMethod(UserPlayable::StaticClass(), "OnSetPlayState", &data);
    ASSERT_NE(setTime, nullptr);
    ASSERT_NE(setState, nullptr);
    ScriptingObjectPtr receiver = scripting.createObject(UserPlayable::StaticClass());
    EXPECT_EQ(scripting.classOf(receiver), UserPlayable::StaticClass());
    scripting.invoke(setTime, nullptr, receiver, nullptr, nullptr, 1.5f, 0);
    EXPECT_EQ(gPlayableCall, "time 1.500000");
    scripting.invoke(setState, nullptr, receiver, nullptr, nullptr, 0.0f, 2);
    EXPECT_EQ(gPlayableCall, "state 2");
}

TEST_F(SeamsTest, ConstructorsAndEnumFieldsReportWhatWentWrong) {
    System::Object* holder = Holder::StaticClass()->NewObject();
    RunScriptDefaultConstructorLogged(holder);
    ASSERT_EQ(RecordedEntries().size(), 1u);
    EXPECT_EQ(RecordedEntries()[0].message, "ctor failed");
    EXPECT_EQ(RecordedEntries()[0].instanceID, 0);
    RunScriptDefaultConstructorLogged(nullptr);
    EXPECT_EQ(RecordedEntries().size(), 1u);

    ScriptField* mode = Holder::StaticClass()->GetFieldByName("mode");
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(FormatUnsupportedEnumTypeError(*mode),
              "Unsupported enum type 'System.Int64' used for field 'mode' in class 'Holder'");
}

} // namespace
