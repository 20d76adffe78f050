#pragma once

// The scripting glue's test world: stand-ins of the engine's script classes (registered once per test
// program in the image "RododOzavud", as the script-facing API registers the real ones), a small
// "RododOzavud.StackTraceUtility" in the test assembly "VelaTestEngine", and a scripting manager in its
// slot that lists both. Log entries of the glue are recorded with their mode flags and objects.

#include "Platform/ScriptRuntime/ScriptClassBuilder.h"
#include "Platform/ScriptRuntime/ScriptImage.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/ScriptRuntime/System/Collections/IEnumerator.h"
#include "Platform/ScriptRuntime/System/Exception.h"
#include "Platform/ScriptRuntime/System/String.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Vela/ScriptingBridge.h"
#include "Runtime/Vela/ScriptingManager.h"
#include "Runtime/Vela/VelaBehaviour.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ManagerFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace VelaTest {

class EngineObject : public System::Object {
    SCRIPT_OBJECT(EngineObject, System::Object)

public:
    int32_t m_InstanceID = 0;
    void* m_CachedPtr = nullptr;
    int32_t m_Constructed = 0;
    void Construct() { m_Constructed = 1; }
    // Bodies every test class may register under any name.
    void Noop() {}
    void NoopInt(int32_t) {}
    System::Collections::IEnumerator* Routine() { return nullptr; }
};
class ComponentScript : public EngineObject {
    SCRIPT_OBJECT(ComponentScript, EngineObject)
};
class BehaviourScript : public ComponentScript {
    SCRIPT_OBJECT(BehaviourScript, ComponentScript)
};
class VelaBehaviourScript : public BehaviourScript {
    SCRIPT_OBJECT(VelaBehaviourScript, BehaviourScript)
};
class ScriptableObjectScript : public EngineObject {
    SCRIPT_OBJECT(ScriptableObjectScript, EngineObject)
};

// Test script classes: one C++ type per registered class.
template <int N, class Base = VelaBehaviourScript>
class Script : public Base {
    SCRIPT_OBJECT(Script, Base)
};

// What the stack-trace utility was asked, and what it answers.
struct StackTraceState {
    std::atomic<int> extractCalls{0};
    bool extractThrows = false;
    std::string trace = "at Game.Mover.Update()";
    std::vector<std::string> projectFolders;
};
inline StackTraceState& Traces() {
    static StackTraceState state;
    return state;
}

class StackTraceUtility : public System::Object {
    SCRIPT_OBJECT(StackTraceUtility, System::Object)

public:
    static System::String* ExtractStackTrace() {
        ++Traces().extractCalls;
        if (Traces().extractThrows) {
            ScriptThrow<System::InvalidOperationException>("no trace");
        }
        return System::String::NewUtf8(Traces().trace.c_str());
    }
    static System::String* PostprocessStacktrace(System::String* trace, bool strip) {
        std::string text = std::string(strip ? "stripped:" : "kept:") + System::String::ToUtf8(trace);
        return System::String::NewUtf8(text.c_str());
    }
    static void ExtractStringFromExceptionInternal(System::Object* exception, System::String*& message,
                                                   System::String*& trace) {
        message = static_cast<System::Exception*>(exception)->get_Message();
        trace = System::String::NewUtf8("at Thrower()");
    }
    static void SetProjectFolder(System::String* folder) {
        Traces().projectFolders.push_back(System::String::ToUtf8(folder));
    }
};

inline ScriptImage* EngineImage() {
    return ScriptImage::Load("RododOzavud");
}

// Registers the stand-ins once.
inline void RegisterEngineClasses() {
    static const bool registered = [] {
        ScriptImage* engine = EngineImage();
        ScriptClassBuilder<EngineObject>(engine, "RododOzavud", "Object").Method<&EngineObject::Construct>(".ctor");
        ScriptClassBuilder<ComponentScript>(engine, "RododOzavud", "Component");
        ScriptClassBuilder<BehaviourScript>(engine, "RododOzavud", "Behaviour");
        ScriptClassBuilder<VelaBehaviourScript>(engine, "RododOzavud", "VelaBehaviour");
        ScriptClassBuilder<ScriptableObjectScript>(engine, "RododOzavud", "ScriptableObject");
        ScriptClassBuilder<StackTraceUtility>(ScriptImage::Load("VelaTestEngine"), "RododOzavud", "StackTraceUtility")
            .Method<&StackTraceUtility::ExtractStackTrace>("ExtractStackTrace")
            .Method<&StackTraceUtility::PostprocessStacktrace>("PostprocessStacktrace")
            .Method<&StackTraceUtility::ExtractStringFromExceptionInternal>("ExtractStringFromExceptionInternal")
            .Method<&StackTraceUtility::SetProjectFolder>("SetProjectFolder");
        return true;
    }();
    (void)registered;
}

// A new script component of the class (null: none yet) on the game object, awake.
inline VelaBehaviour& AddScriptComponent(Transform& on, ScriptClass* klass, bool enabled = true) {
    auto* behaviour =
        static_cast<VelaBehaviour*>(ProduceObject(VelaBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (!enabled) {
        behaviour->SetEnabled(false);
    }
    on.GetGameObject().AddComponentInternal(behaviour);
    behaviour->SetScriptClass(klass);
    behaviour->AfterLoad(kDefaultAwakeFromLoad);
    return *behaviour;
}

struct RecordedEntry {
    std::string message;
    std::string stackTrace;
    std::string rawStackTrace;
    std::string file;
    int32_t line;
    int32_t mode;
    int32_t instanceID;
    int32_t identifier;
};
inline std::vector<RecordedEntry>& RecordedEntries() {
    static std::vector<RecordedEntry> entries;
    return entries;
}

// A scripting manager in its slot that lists the assemblies, loaded.
inline TestSupport::ObjectHandle<VelaManager> MakeVelaManager(const std::vector<const char*>& assemblies = {
                                                                  "RododOzavud.dll", "VelaTestEngine.dll"}) {
    TestSupport::ObjectHandle<VelaManager> manager = TestSupport::MakeManagerInSlot<VelaManager>(kVelaManager);
    std::vector<EngineString> names;
    for (const char* name : assemblies) {
        names.emplace_back(name);
    }
    manager->SetAssemblyNames(std::move(names));
    manager->AfterLoad(kDefaultAwakeFromLoad);
    return manager;
}

class VelaFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ScriptRuntime::Initialize("VelaTests");
        RegisterEngineClasses();
        m_Manager = MakeVelaManager(AssemblyNames());
        m_Log.Clear();
        RecordedEntries().clear();
        SetScriptLogWriter([](const ScriptLogEntry& entry) {
            RecordedEntries().push_back({entry.message, entry.stackTrace, entry.rawStackTrace, entry.file, entry.line,
                                         entry.mode, entry.instanceID, entry.identifier});
        });
    }
    void TearDown() override {
        SetScriptLogWriter(nullptr);
        SetLogStackTraceHook(nullptr);
        m_Manager.reset();
    }
    // The assemblies the manager lists, in order.
    virtual std::vector<const char*> AssemblyNames() const { return {"RododOzavud.dll", "VelaTestEngine.dll"}; }

    TestSupport::LogCapture m_Log;
    TestSupport::ObjectHandle<VelaManager> m_Manager;
};

} // namespace VelaTest
