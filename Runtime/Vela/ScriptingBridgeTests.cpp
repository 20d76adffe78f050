#include "Runtime/Vela/ScriptingBridge.h"

#include "Platform/ScriptRuntime/ScriptDomain.h"
#include "Platform/ScriptRuntime/ScriptRuntimeTestSupport.h"
#include "Platform/ScriptRuntime/System/Collections/Generic/List.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Player/InternalCalls.h"
#include "Tests/Support/VelaFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

using namespace VelaTest;

namespace {

class BridgeTest : public VelaFixture {};

struct Finds {
    static void Reset() {}
};

// A base declaring Update() and a derived class declaring Update(int) and a static Reset().
void RegisterMethodClasses() {
    static const bool registered = [] {
        ScriptImage* image = ScriptImage::Load("VelaTestEngine");
        ScriptClassBuilder<Script<1>>(image, "Game", "Walker").Method<&EngineObject::Noop>("Update");
        ScriptClassBuilder<Script<2, Script<1>>>(image, "Game", "Runner")
            .Method<&EngineObject::NoopInt>("Update")
            .Method<&Finds::Reset>("Reset");
        return true;
    }();
    (void)registered;
}

TEST_F(BridgeTest, FindScriptingMethodFollowsCountFilterAndBaseClasses) {
    RegisterMethodClasses();
    ScriptClass* base = Script<1>::StaticClass();
    ScriptClass* derived = Script<2, Script<1>>::StaticClass();
    ScriptMethod* baseUpdate = base->GetMethods()[0];
    ScriptMethod* derivedUpdate = derived->GetMethods()[0];
    ScriptMethod* reset = derived->GetMethods()[1];
    struct Case {
        const char* name;
        int32_t count;
        int32_t filter;
        ScriptMethod* expected;
    } cases[] = {
        {"Update", -1, ScriptMethodFilter::kNoParameters, baseUpdate},
        {"Update", -1, ScriptMethodFilter::kNoParameters | ScriptMethodFilter::kThisClassOnly, nullptr},
        {"Update", -1, 0, derivedUpdate},
        {"Update", 1, 0, derivedUpdate},
        {"Update", 0, 0, baseUpdate},
        {"Update", 2, 0, nullptr},
        {"Reset", -1, ScriptMethodFilter::kInstanceOnly, nullptr},
        {"Reset", -1, ScriptMethodFilter::kStaticOnly, reset},
        {"update", -1, 0, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindScriptingMethod(derived, c.name, c.count, c.filter), c.expected)
            << c.name << " count " << c.count << " filter " << c.filter;
    }
    EXPECT_EQ(FindScriptingMethodSafe(nullptr, "Update", 0), nullptr);
    // Searched class by class, stopping before the stop class.
    EXPECT_EQ(FindScriptingMethodBelow("Update", derived, nullptr), derivedUpdate);
    EXPECT_EQ(FindScriptingMethodBelow("Reset", derived, derived), nullptr);
    EXPECT_EQ(FindScriptingMethodBelow("Update", derived, base), derivedUpdate);
}

TEST_F(BridgeTest, EngineClassWithoutOwnScriptClassGetsItsNearestBasesClassUnconstructed) {
    // Transform has no script class of its own here; ComponentScript has.
    auto* object = static_cast<EngineObject*>(CreateScriptingObjectForClassID(kTransformClassID));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetClass(), ComponentScript::StaticClass());
    EXPECT_EQ(object->m_Constructed, 0);
    // Nothing above GameObject's Object base: no class at all.
    EXPECT_EQ(CreateScriptingObjectForClassID(kGameObjectClassID), nullptr);
}

TEST_F(BridgeTest, SharedFieldsSitAtTheirOffsetsAndNullsAnswerEmpty) {
    auto* wrapper = static_cast<EngineObject*>(ComponentScript::StaticClass()->NewObject());
    ScriptingObjectSetInstanceID(wrapper, 1234);
    ScriptingObjectSetCachedPtr(wrapper, reinterpret_cast<Object*>(0x5678));
    EXPECT_EQ(*reinterpret_cast<int32_t*>(reinterpret_cast<char*>(wrapper) + 16), 1234);
    EXPECT_EQ(*reinterpret_cast<uintptr_t*>(reinterpret_cast<char*>(wrapper) + 24), 0x5678u);
    EXPECT_EQ(ScriptingObjectGetInstanceID(wrapper), 1234);
    EXPECT_EQ(ScriptingObjectGetCachedPtr(wrapper), reinterpret_cast<Object*>(0x5678));
    // A script object that is no engine-object wrapper has neither field.
    System::Object* text = System::String::NewUtf8("not a wrapper");
    EXPECT_EQ(ScriptingObjectGetInstanceID(text), 0);
    EXPECT_EQ(ScriptingObjectGetCachedPtr(text), nullptr);

    EXPECT_EQ(ScriptingObjectGetInstanceID(nullptr), 0);
    EXPECT_EQ(ScriptingObjectGetCachedPtr(nullptr), nullptr);
    EXPECT_EQ(ScriptingStringToUtf8(nullptr), "");
    EXPECT_EQ(ScriptingArrayLength(nullptr), 0u);
    EXPECT_EQ(ScriptingStringToUtf8(System::String::NewUtf8("gr\xC3\xBC\xC3\x9F")), "gr\xC3\xBC\xC3\x9F");
}

std::string RaisedMessage(const std::string& text) {
    try {
        RaiseScriptingException("System", "InvalidOperationException", "%s", text.c_str());
    } catch (const ScriptException& error) {
        EXPECT_EQ(error.GetException()->GetClass()->GetFullName(), "System.InvalidOperationException");
        return System::String::ToUtf8(error.GetException()->get_Message());
    }
    return "nothing raised";
}

TEST_F(BridgeTest, RaisedMessagesAreCutAtTheBufferWithoutSplittingCharacters) {
    EXPECT_EQ(RaisedMessage(std::string(6000, 'x')).size(), 5119u);
    EXPECT_EQ(RaisedMessage(std::string(100, 'x')), std::string(100, 'x'));
    // 2-byte characters: byte 5,119 would be the first half of one.
    std::string wide;
    for (int i = 0; i < 3000; ++i) {
        wide += "\xC3\xA9";
    }
    std::string cut = RaisedMessage(wide);
    EXPECT_EQ(cut.size(), 5118u);
    EXPECT_EQ(cut, wide.substr(0, 5118));
}

TEST_F(BridgeTest, NullCheckAndFixedRaisersNameTheirClasses) {
    using ScriptRuntimeTestSupport::RaisedBy;
    try {
        ScriptingNullCheck(static_cast<System::Object*>(nullptr));
        FAIL() << "no exception";
    } catch (const ScriptException& error) {
        EXPECT_EQ(error.GetException()->GetClass()->GetFullName(), "System.NullReferenceException");
        EXPECT_EQ(System::String::ToUtf8(error.GetException()->get_Message()), "(null)");
    }
    System::Object* object = ComponentScript::StaticClass()->NewObject();
    EXPECT_EQ(ScriptingNullCheck(object), object);
    EXPECT_EQ(RaisedBy([] { RaiseArgumentException("a"); }), "System.ArgumentException");
    EXPECT_EQ(RaisedBy([] { RaiseInvalidOperationException("a"); }), "System.InvalidOperationException");
    EXPECT_EQ(RaisedBy([] { RaiseSecurityException("a"); }), "System.Security.SecurityException");
    EXPECT_EQ(RaisedBy([] { RaiseDirevException("a"); }), "RododOzavud.DirevException");
    EXPECT_EQ(RaisedBy([] { RaiseNullExceptionObject(nullptr); }), "System.NullReferenceException");
    EXPECT_EQ(RaisedBy([] { RaiseArgumentNullException("target"); }), "System.ArgumentNullException");
}

struct HookResult {
    std::string processed;
    std::string console;
};

HookResult RunHook(int32_t mode) {
    TempString processed;
    TempString console;
    TempString file("Assets/Mover.cs");
    int32_t line = 12;
    ExtractLogStackTrace(TempString("message"), processed, console, 0, file, &line, mode, 0);
    return {std::string(processed.view()), std::string(console.view())};
}

TEST_F(BridgeTest, LogHookAddsTheScriptTraceAsTheModeAsks) {
    HookResult full = RunHook(kLogModeError);
    EXPECT_EQ(full.console, "at Game.Mover.Update()\n[Assets/Mover.cs line 12]");
    EXPECT_EQ(full.processed, "stripped:at Game.Mover.Update()\n[Assets/Mover.cs line 12]");
    // Handed over once per process, by whichever trace came first.
    EXPECT_LE(Traces().projectFolders.size(), 1u);
    for (const std::string& folder : Traces().projectFolders) {
        EXPECT_EQ(folder, "QORVEXTOBEIMPLEMENTED");
    }

    HookResult noFile = RunHook(kLogModeError | kLogModeNoFileInStackTrace);
    EXPECT_EQ(noFile.console, "at Game.Mover.Update()");

    int calls = Traces().extractCalls;
    HookResult none = RunHook(kLogModeError | kLogModeNoStackTrace);
    EXPECT_EQ(none.console, "");
    EXPECT_EQ(none.processed, "");
    EXPECT_EQ(Traces().extractCalls, calls);

    // Through the reporter, with the hook the manager installed.
    ReportLogMessage("traced", 0, "", 0, kLogModeError | kLogModeNoFileInStackTrace, 0, 0, 0);
    ASSERT_EQ(m_Log.Messages().size(), 1u);
    EXPECT_EQ(m_Log.Messages()[0].stackTrace, "stripped:at Game.Mover.Update()");
}

TEST_F(BridgeTest, LogHookFailureGoesToTheConsoleAndTheEntryHasNoTrace) {
    Traces().extractThrows = true;
    HookResult result = RunHook(kLogModeError);
    Traces().extractThrows = false;
    EXPECT_EQ(result.console, "");
    EXPECT_EQ(result.processed, "");
    bool printed = false;
    for (const auto& line : m_Log.Console()) {
        printed = printed || line.text == "Failed to extract qorvex stacktrace from Log message\n";
    }
    EXPECT_TRUE(printed);
}

TEST_F(BridgeTest, LogHookOnAThreadOutsideTheRuntimeCallsNoScriptCode) {
    int calls = Traces().extractCalls;
    HookResult result;
    std::thread worker([&result] { result = RunHook(kLogModeError); });
    worker.join();
    EXPECT_EQ(Traces().extractCalls, calls);
    EXPECT_EQ(result.console, "");
}

int gRegistrarCalls = 0;
std::string gDataFolderAtRegistration = "unset";

TEST_F(BridgeTest, StartRegistersTheInternalCallsBeforeConfiguringTheRuntime) {
    ScriptRuntime::SetDataFolder("before");
    static const bool added = (AddInternalCallRegistrar([] {
                                   ++gRegistrarCalls;
                                   gDataFolderAtRegistration = ScriptRuntime::GetDataFolder();
                               }),
                               true);
    (void)added;
    int before = gRegistrarCalls;
    const char* arguments[] = {"vesprin"};
    EXPECT_TRUE(StartScriptingRuntime("Data/Managed", "Data/Managed", 1, arguments));
    EXPECT_EQ(gRegistrarCalls, before + 1);
    EXPECT_EQ(gDataFolderAtRegistration, "before");
    EXPECT_EQ(ScriptRuntime::GetDataFolder(), "Data/Managed");
    EXPECT_EQ(ScriptRuntime::GetConfigurationFolder(), "Data/Managed");
    ASSERT_EQ(ScriptRuntime::GetArguments().size(), 1u);
    EXPECT_EQ(ScriptRuntime::GetUnhandledExceptionPolicy(), 0);
    EXPECT_EQ(ScriptRuntime::GetRootDomain()->GetName(), "VelaTests");
}

TEST_F(BridgeTest, GenericListAndEnumErrorsNameTheirParts) {
    ScriptClass* list = ScriptImage::GetCorlib()->FindClass("System.Collections.Generic", "List`1");
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(IsGenericListClass(list));
    EXPECT_FALSE(IsGenericListClass(ComponentScript::StaticClass()));
    ScriptClass* ints = ScriptClassOf<System::Collections::Generic::List<int32_t>>();
    ASSERT_NE(GetGenericListItemsField(ints), nullptr);
    EXPECT_EQ(GetGenericListItemsField(ints)->GetName(), "_items");
    EXPECT_EQ(GetGenericListItemsField(ComponentScript::StaticClass()), nullptr);
    EXPECT_TRUE(IsPublicFieldAccess(ScriptFieldFlags::kPublic | ScriptFieldFlags::kStatic));
    EXPECT_FALSE(IsPublicFieldAccess(ScriptFieldFlags::kPrivate));
}

} // namespace
