#pragma once

// The script-facing API's test world: the script runtime started as the player starts it (every internal
// call and script-side engine class registered), a scripting manager listing the engine assembly and the
// test scripts' assembly "ScriptingApiTestGame", and the managers the bindings reach (time, delayed calls,
// tags). Game objects made by a test are destroyed at tear-down when they are still alive.

#include "Platform/ScriptRuntime/ScriptClassBuilder.h"
#include "Platform/ScriptRuntime/ScriptImage.h"
#include "Platform/ScriptRuntime/System/Exception.h"
#include "Platform/ScriptRuntime/System/String.h"
#include "Runtime/GameObjects/GameObjectUtility.h"
#include "Runtime/Managers/DelayedCallManager.h"
#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Managers/TagManager.h"
#include "Runtime/Managers/TimeManager.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/ScriptingApi/ScriptSide/EngineObjects.h"
#include "Runtime/Vela/CommonScriptingClasses.h"
#include "Runtime/Vela/ScriptingBridge.h"
#include "Runtime/Vela/ScriptingManager.h"
#include "Runtime/Vela/ScriptingWrappers.h"
#include "Runtime/Vela/VelaBehaviour.h"
#include "Runtime/Vela/VelaScript.h"
#include "Tests/Support/GameObjectBuilder.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ManagerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ScriptingApiTest {

inline ScriptImage* GameImage() {
    return ScriptImage::Load("ScriptingApiTestGame");
}

inline System::String* Text(const char* utf8) {
    return System::String::NewUtf8(utf8);
}

template <class T>
System::Type* TypeOf() {
    return T::StaticClass()->GetTypeObject();
}

// "Namespace.Class: message" of the script exception `call` raises, or "nothing".
template <class F>
std::string Raised(F call) {
    try {
        call();
    } catch (const ScriptException& error) {
        return error.GetException()->GetClass()->GetFullName() + ": " +
               System::String::ToUtf8(error.GetException()->get_Message());
    }
    return "nothing";
}

class ScriptingApiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const char* arguments[] = {"vesprin"};
        ASSERT_TRUE(StartScriptingRuntime("Managed", "Managed", 1, arguments));
        RegisterScripts();
        {
            // The engine classes of other areas are not there yet: their missing entries are reported.
            TestSupport::LogCapture quiet;
            m_Manager = TestSupport::MakeManagerInSlot<VelaManager>(kVelaManager);
            m_Manager->SetAssemblyNames({EngineString("RododOzavud.dll"), EngineString("ScriptingApiTestGame.dll")});
            m_Manager->AfterLoad(kDefaultAwakeFromLoad);
            GetCommonScriptingClasses().Build();
        }
        m_Time = TestSupport::MakeManagerInSlot<TimeManager>(kTimeManager);
        m_Delayed = TestSupport::MakeManagerInSlot<DelayedCallManager>(kDelayedCallManager);
        m_Tags = TestSupport::MakeManagerInSlot<TagManager>(kTagManager);
        m_ScriptsBefore = ScriptAssetIDs();
    }
    void TearDown() override {
        for (int32_t id : m_Made) {
            if (Object* object = FindObjectByInstanceID(id)) {
                DestroyObjectChecked(object);
            }
        }
        // Adding a script component makes its class's script asset.
        for (int32_t id : ScriptAssetIDs()) {
            if (std::find(m_ScriptsBefore.begin(), m_ScriptsBefore.end(), id) == m_ScriptsBefore.end()) {
                DestroySingleObject(FindObjectByInstanceID(id));
            }
        }
        m_Tags.reset();
        m_Delayed.reset();
        m_Time.reset();
        m_Manager.reset();
    }
    // Registers the test's script classes (once per program) in GameImage().
    virtual void RegisterScripts() {}

    // A game object made by the engine (destroyed at tear-down), under a parent when given.
    GameObject& Make(const char* name, GameObject* parent = nullptr, bool active = true) {
        Transform& transform =
            TestSupport::MakeGameObject(name, parent != nullptr ? parent->GetTransformComponent() : nullptr);
        transform.GetGameObject().SetActive(active);
        Keep(transform.GetGameObject());
        return transform.GetGameObject();
    }
    void Keep(Object& object) { m_Made.push_back(object.GetInstanceID()); }
    static std::vector<int32_t> ScriptAssetIDs() {
        dynamic_array<int32_t> ids(kMemTempAlloc);
        FindAllInstanceIDsOfClass(VelaScript::kClassID, ids, false);
        return std::vector<int32_t>(ids.begin(), ids.end());
    }

    // A script component of the class on the game object, woken.
    VelaBehaviour& AddScript(GameObject& gameObject, ScriptClass* klass) {
        auto* behaviour = static_cast<VelaBehaviour*>(
            ProduceObject(VelaBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        gameObject.AddComponentInternal(behaviour);
        behaviour->SetScriptClass(klass);
        behaviour->AfterLoad(kDefaultAwakeFromLoad);
        return *behaviour;
    }

    template <class T>
    static T* Wrap(Object& object) {
        return static_cast<T*>(GetOrCreateManagedWrapper(object));
    }

    TestSupport::ObjectHandle<VelaManager> m_Manager;
    TestSupport::ObjectHandle<TimeManager> m_Time;
    TestSupport::ObjectHandle<DelayedCallManager> m_Delayed;
    TestSupport::ObjectHandle<TagManager> m_Tags;
    std::vector<int32_t> m_Made;
    std::vector<int32_t> m_ScriptsBefore;
};

} // namespace ScriptingApiTest
