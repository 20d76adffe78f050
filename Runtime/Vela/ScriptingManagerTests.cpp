#include "Runtime/Vela/ScriptingManager.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderHooks.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Vela/CommonScriptingClasses.h"
#include "Runtime/Vela/ScriptingWrappers.h"
#include "Runtime/Vela/VelaScript.h"
#include "Tests/Support/SerializedObject.h"
#include "Tests/Support/VelaFixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace VelaTest;
using namespace TestSupport;

namespace {

// The script camera's static events: which one came, with which argument.
std::vector<std::pair<std::string, uintptr_t>> gCameraEvents;
void FireOnPreCull(System::Object* camera) {
    gCameraEvents.emplace_back("FireOnPreCull", reinterpret_cast<uintptr_t>(camera));
}
void FireOnPreRender(System::Object* camera) {
    gCameraEvents.emplace_back("FireOnPreRender", reinterpret_cast<uintptr_t>(camera));
}
void FireOnPostRender(System::Object* camera) {
    gCameraEvents.emplace_back("FireOnPostRender", reinterpret_cast<uintptr_t>(camera));
}

// "N.C" in two test assemblies; a user "Camera" component script; the engine's own camera class; and a
// class named like a core class.
void RegisterManagerClasses() {
    RegisterEngineClasses();
    static const bool registered = [] {
        ScriptClassBuilder<Script<20, EngineObject>>(ScriptImage::Load("VelaTestA"), "N", "C");
        ScriptClassBuilder<Script<21, EngineObject>>(ScriptImage::Load("VelaTestB"), "N", "C");
        ScriptClassBuilder<Script<22, EngineObject>>(ScriptImage::Load("VelaTestA"), "System", "Object");
        ScriptClassBuilder<Script<23>>(ScriptImage::Load("VelaTestA"), "", "Camera");
        ScriptClassBuilder<Script<24, BehaviourScript>>(EngineImage(), "RododOzavud", "Camera")
            .Method<&FireOnPreCull>("FireOnPreCull")
            .Method<&FireOnPreRender>("FireOnPreRender")
            .Method<&FireOnPostRender>("FireOnPostRender");
        ScriptClassBuilder<Script<25, ScriptableObjectScript>>(ScriptImage::Load("VelaTestA"), "", "Settings");
        return true;
    }();
    (void)registered;
}

class ManagerTest : public VelaFixture {
protected:
    void SetUp() override {
        RegisterManagerClasses();
        VelaFixture::SetUp();
    }
    std::vector<const char*> AssemblyNames() const override {
        return {"RododOzavud.dll", "VelaTestEngine.dll", "", "VelaTestB.dll", "VelaTestA.dll", "NotThere.dll"};
    }
};

TEST_F(ManagerTest, LookupsTakeTheCoreLibraryThenTheAssembliesInListedOrder) {
    EXPECT_EQ(FindClassInLoadedAssemblies("VelaTestA.dll", "N", "C"), (Script<21, EngineObject>::StaticClass()));
    EXPECT_EQ(FindClassInLoadedAssemblies("", "System", "Object"), System::Object::StaticClass());
    EXPECT_EQ(FindClassInLoadedAssemblies("", "N", "Missing"), nullptr);
    // Empty names and assemblies that cannot be opened leave empty images.
    ASSERT_EQ(m_Manager->GetAssemblyImages().size(), 6u);
    EXPECT_EQ(m_Manager->GetAssemblyImages()[2], nullptr);
    EXPECT_EQ(m_Manager->GetAssemblyImages()[5], nullptr);

    m_Manager->SetAssemblyNames({EngineString("VelaTestA.dll"), EngineString("VelaTestB.dll")});
    m_Manager->LoadAssemblies();
    EXPECT_EQ(FindClassInLoadedAssemblies("", "N", "C"), (Script<20, EngineObject>::StaticClass()));
}

TEST_F(ManagerTest, MissingRequiredClassesAndMethodsAreLogged) {
    EXPECT_EQ(FindScriptingClassRequired("RododOzavud.dll", "RododOzavud", "Nope"), nullptr);
    EXPECT_TRUE(m_Log.Has("Unable to find type [RododOzavud.dll]RododOzavud.Nope"));
    EXPECT_EQ(FindScriptingMethodByNamesRequired("RododOzavud.dll", "N", "C", "Go"), nullptr);
    EXPECT_TRUE(m_Log.Has("Unable to find method Go in [RododOzavud.dll]N.C"));
    m_Log.Clear();
    EXPECT_EQ(FindScriptingClass("RododOzavud.dll", "RododOzavud", "Nope"), nullptr);
    EXPECT_TRUE(m_Log.Messages().empty());
}

TEST_F(ManagerTest, ScriptClassesMapToTheEngineClassesTheyStandFor) {
    struct Case {
        ScriptClass* klass;
        int32_t expected;
    } cases[] = {
        // Named like the engine camera but a component script: the script component class.
        {Script<23>::StaticClass(), kVelaBehaviourClassID},
        {Script<24, BehaviourScript>::StaticClass(), kCameraClassID},
        {ComponentScript::StaticClass(), kComponentClassID},
        {ScriptableObjectScript::StaticClass(), kVelaBehaviourClassID},
        {Script<25, ScriptableObjectScript>::StaticClass(), kVelaBehaviourClassID},
        {System::String::StaticClass(), -1},
        {nullptr, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindEngineClassIDForScriptClass(c.klass), c.expected)
            << (c.klass != nullptr ? c.klass->GetFullName() : "null");
    }
}

TEST_F(ManagerTest, ThePerClassArrayHoldsTheNearestScriptClassAndTheMappingsTheSpecialKinds) {
    EXPECT_EQ(m_Manager->GetScriptClassForClassID(kComponentClassID), ComponentScript::StaticClass());
    EXPECT_EQ(m_Manager->GetScriptClassForClassID(kTransformClassID), ComponentScript::StaticClass());
    EXPECT_EQ(m_Manager->GetScriptClassForClassID(kCameraClassID), (Script<24, BehaviourScript>::StaticClass()));
    // The walk stops at identifier 0: Object's own script class is no engine class's nearest.
    EXPECT_EQ(m_Manager->GetScriptClassForClassID(kGameObjectClassID), nullptr);
    EXPECT_EQ(m_Manager->GetScriptClassForClassID(100000), nullptr);

    EXPECT_EQ(m_Manager->GetClassIDForScriptClass(ComponentScript::StaticClass()), kComponentClassID);
    EXPECT_EQ(m_Manager->GetClassIDForScriptClass(ScriptImage::GetCorlib()->FindClass("System", "Int32")), 100000);
    EXPECT_EQ(m_Manager->GetClassIDForScriptClass(ScriptImage::GetCorlib()->FindClass("System", "Boolean")), 100001);
    EXPECT_EQ(m_Manager->GetClassIDForScriptClass(ScriptImage::GetCorlib()->FindClass("System", "Single")), 100002);
    EXPECT_EQ(m_Manager->GetClassIDForScriptClass(System::String::StaticClass()), -1);
}

VelaScript* MakeScript(const char* className, const char* nameSpace) {
    auto* script =
        static_cast<VelaScript*>(ProduceObject(kVelaScriptClassID, 0, kMemScriptManager, kCreateObjectDefault));
    script->SetClass(className, nameSpace, "VelaTestA.dll");
    AddScriptToManager(*script);
    return script;
}

TEST_F(ManagerTest, ScriptsAreFoundByClassNameInIdentifierOrderAndDestroyedOnesDropOut) {
    VelaScript* first = MakeScript("Mover", "A");
    VelaScript* second = MakeScript("Mover", "B");
    VelaScript* lower = first->GetInstanceID() < second->GetInstanceID() ? first : second;
    VelaScript* higher = lower == first ? second : first;
    EXPECT_EQ(FindScriptByClassName("Mover"), lower);
    EXPECT_EQ(FindScriptByClassName("Jumper"), nullptr);
    ASSERT_EQ(m_Manager->GetScripts().size(), 2u);

    DestroySingleObject(lower);
    EXPECT_EQ(FindScriptByClassName("Mover"), higher);
    EXPECT_EQ(m_Manager->GetScripts().size(), 1u);
    DestroySingleObject(higher);
}

TEST_F(ManagerTest, WrittenAndReadBackTheManagerKeepsItsScriptsAndAssemblies) {
    m_Manager->AddScript(-40);
    m_Manager->AddScript(12);
    m_Manager->AddScript(-40);
    ObjectHandle<VelaManager> copy = MakeObject<VelaManager>();
    ASSERT_TRUE(CopyThroughStream(*m_Manager, *copy));
    ASSERT_EQ(copy->GetScripts().size(), 2u);
    EXPECT_EQ(copy->GetScripts()[0].GetInstanceID(), -40);
    EXPECT_EQ(copy->GetScripts()[1].GetInstanceID(), 12);
    ASSERT_EQ(copy->GetAssemblyNames().size(), m_Manager->GetAssemblyNames().size());
    EXPECT_EQ(copy->GetAssemblyNames()[3], "VelaTestB.dll");

    StoredData stored = StoreObject(*m_Manager);
    TypeTreeIterator scripts = FindTypeTreeNode(stored.tree.Root(), "m_Scripts");
    ASSERT_TRUE(scripts);
    EXPECT_STREQ(scripts.TypeName(), "set");
    TypeTreeIterator element = FindTypeTreeNode(scripts, "Array.data");
    ASSERT_TRUE(element);
    EXPECT_STREQ(element.TypeName(), "PPtr<VelaScript>");
    TypeTreeIterator names = FindTypeTreeNode(stored.tree.Root(), "m_AssemblyNames");
    ASSERT_TRUE(names);
    EXPECT_STREQ(names.TypeName(), "vector");
    EXPECT_STREQ(FindTypeTreeNode(names, "Array.data").TypeName(), "string");
    EXPECT_EQ(stored.tree.Root().Node().version, 2);
}

TEST_F(ManagerTest, TheCommonTableHasEveryEntryAndFindsTheLoadedOnes) {
    CommonScriptingClasses& common = GetCommonScriptingClasses();
    EXPECT_EQ(common.Class(kCommonObject), EngineObject::StaticClass());
    EXPECT_EQ(common.Class(kCommonVelaBehaviour), VelaBehaviourScript::StaticClass());
    EXPECT_NE(common.Method(kCommonStackTraceUtility_ExtractStackTrace), nullptr);
    EXPECT_EQ(common.Class(kCommonHostData), nullptr);
    const CommonScriptingEntryName& last = GetCommonScriptingEntryName(kCommonGcUserProfileData);
    EXPECT_STREQ(last.nameSpace, "RododOzavud.SocialPlatforms.GameCenter");
    EXPECT_EQ(static_cast<int>(kCommonScriptingEntryCount), 122);
}

TEST_F(ManagerTest, TheRenderSequencesCameraEventsReachTheScriptCameraWithItsWrapper) {
    const CameraRenderHooks& hooks = GetCameraRenderHooks();
    ASSERT_NE(hooks.fireCameraScriptEvent, nullptr);
    ObjectHandle<Camera> camera = MakeObject<Camera>(kMemBaseObject);
    GetCommonScriptingClasses().Build();
    gCameraEvents.clear();
    for (int32_t event : {kCameraScriptPreCull, kCameraScriptPreRender, kCameraScriptPostRender}) {
        hooks.fireCameraScriptEvent(*camera, event);
    }
    const uintptr_t wrapper = reinterpret_cast<uintptr_t>(GetOrCreateManagedWrapper(*camera));
    ASSERT_NE(wrapper, 0u);
    using Events = std::vector<std::pair<std::string, uintptr_t>>;
    EXPECT_EQ(gCameraEvents,
              (Events{{"FireOnPreCull", wrapper}, {"FireOnPreRender", wrapper}, {"FireOnPostRender", wrapper}}));
}

} // namespace
