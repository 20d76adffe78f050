#include "Runtime/Vela/VelaBehaviour.h"

#include "Platform/ScriptRuntime/System/Threading/Thread.h"
#include "Runtime/Managers/DelayedCallManager.h"
#include "Runtime/Managers/TimeManager.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Vela/ScriptingWrappers.h"
#include "Runtime/Vela/VelaScript.h"
#include "Runtime/Vela/VelaScriptCache.h"
#include "Tests/Support/GameObjectBuilder.h"
#include "Tests/Support/VelaFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

using namespace VelaTest;

namespace {

std::vector<std::string> gCalls;
bool gAwakeThrows = false;

class LifeScript : public VelaBehaviourScript {
    SCRIPT_OBJECT(LifeScript, VelaBehaviourScript)

public:
    void Awake() {
        gCalls.push_back("Awake");
        if (gAwakeThrows) {
            ScriptThrow<System::InvalidOperationException>("awake failed");
        }
    }
    void OnEnable() { gCalls.push_back("OnEnable"); }
    void Start() { gCalls.push_back("Start"); }
    void Update() { gCalls.push_back("Update"); }
    void OnDisable() { gCalls.push_back("OnDisable"); }
    void OnDestroy() { gCalls.push_back("OnDestroy"); }
};

// Two update-only classes whose order comes from their script assets.
class EarlyScript : public VelaBehaviourScript {
    SCRIPT_OBJECT(EarlyScript, VelaBehaviourScript)

public:
    void Update() { gCalls.push_back("early"); }
};
class LateScript : public VelaBehaviourScript {
    SCRIPT_OBJECT(LateScript, VelaBehaviourScript)

public:
    void Update() { gCalls.push_back("late"); }
};

class MessageScript : public VelaBehaviourScript {
    SCRIPT_OBJECT(MessageScript, VelaBehaviourScript)

public:
    void OnCollisionEnter(System::Object*) { gCalls.push_back("OnCollisionEnter"); }
    void OnTriggerStay(System::Object*) { gCalls.push_back("OnTriggerStay"); }
    void OnCollisionStay2D(System::Object*) { gCalls.push_back("OnCollisionStay2D"); }
};

class Bar : public System::Object {
    SCRIPT_OBJECT(Bar, System::Object)
};
class Baz : public System::Object {
    SCRIPT_OBJECT(Baz, System::Object)
};
class HitScript : public VelaBehaviourScript {
    SCRIPT_OBJECT(HitScript, VelaBehaviourScript)

public:
    void OnControllerColliderHit(Bar*) { gCalls.push_back("hit"); }
};

class GUIScript : public VelaBehaviourScript {
    SCRIPT_OBJECT(GUIScript, VelaBehaviourScript)

public:
    void OnGUI() { gCalls.push_back("OnGUI"); }
};

void RegisterScripts() {
    static bool done = [] {
        ScriptImage* game = ScriptImage::Load("VelaTestEngine");
        ScriptClassBuilder<LifeScript>(game, "Game", "LifeScript")
            .Method<&LifeScript::Awake>("Awake")
            .Method<&LifeScript::OnEnable>("OnEnable")
            .Method<&LifeScript::Start>("Start")
            .Method<&LifeScript::Update>("Update")
            .Method<&LifeScript::OnDisable>("OnDisable")
            .Method<&LifeScript::OnDestroy>("OnDestroy");
        ScriptClassBuilder<EarlyScript>(game, "Game", "EarlyScript").Method<&EarlyScript::Update>("Update");
        ScriptClassBuilder<LateScript>(game, "Game", "LateScript").Method<&LateScript::Update>("Update");
        ScriptClassBuilder<MessageScript>(game, "Game", "MessageScript")
            .Method<&MessageScript::OnCollisionEnter>("OnCollisionEnter")
            .Method<&MessageScript::OnTriggerStay>("OnTriggerStay")
            .Method<&MessageScript::OnCollisionStay2D>("OnCollisionStay2D");
        ScriptClassBuilder<Bar>(game, "Game", "Bar");
        ScriptClassBuilder<Baz>(game, "Game", "Baz");
        ScriptClassBuilder<HitScript>(game, "Game", "HitScript")
            .Method<&HitScript::OnControllerColliderHit>("OnControllerColliderHit");
        ScriptClassBuilder<GUIScript>(game, "Game", "GUIScript").Method<&GUIScript::OnGUI>("OnGUI");
        return true;
    }();
    (void)done;
}

class VelaBehaviourTest : public VelaFixture {
protected:
    void SetUp() override {
        VelaFixture::SetUp();
        RegisterScripts();
        gCalls.clear();
        gAwakeThrows = false;
        m_Time = TestSupport::MakeManagerInSlot<TimeManager>(kTimeManager);
        m_Delayed = TestSupport::MakeManagerInSlot<DelayedCallManager>(kDelayedCallManager);
        m_Root = &TestSupport::MakeGameObject("G");
    }
    void TearDown() override {
        TestSupport::DestroyGameObjectTree(*m_Root);
        m_Delayed.reset();
        m_Time.reset();
        VelaFixture::TearDown();
    }

    VelaBehaviour& Add(ScriptClass* klass, bool enabled = true, Transform* on = nullptr) {
        auto* behaviour = static_cast<VelaBehaviour*>(
            ProduceObject(VelaBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        if (!enabled) {
            behaviour->SetEnabled(false);
        }
        (on != nullptr ? on : m_Root)->GetGameObject().AddComponentInternal(behaviour);
        behaviour->SetScriptClass(klass);
        behaviour->AfterLoad(kDefaultAwakeFromLoad);
        return *behaviour;
    }
    void Frame() {
        m_Delayed->Update(DelayedCallManager::kRunUpdatePass);
        GetBehaviourManager().Update();
    }

    TestSupport::ObjectHandle<TimeManager> m_Time;
    TestSupport::ObjectHandle<DelayedCallManager> m_Delayed;
    Transform* m_Root = nullptr;
};

using Calls = std::vector<std::string>;

TEST_F(VelaBehaviourTest, EnabledScriptRunsItsLifeCycleInOrder) {
    VelaBehaviour& behaviour = Add(LifeScript::StaticClass());
    EXPECT_EQ(gCalls, (Calls{"Awake", "OnEnable"}));
    Frame();
    EXPECT_EQ(gCalls, (Calls{"Awake", "OnEnable", "Start", "Update"}));
    gCalls.clear();
    behaviour.SetEnabled(false);
    Frame();
    behaviour.SetEnabled(true);
    Frame();
    EXPECT_EQ(gCalls, (Calls{"OnDisable", "OnEnable", "Update"}));
    gCalls.clear();
    behaviour.WillDestroyComponent();
    behaviour.WillDestroyComponent();
    EXPECT_EQ(gCalls, (Calls{"OnDestroy"}));
    ASSERT_FALSE(RecordedEntries().empty());
    EXPECT_EQ(RecordedEntries().back().message,
              "DestroyImmediate should not be called on the same game object when destroying a VelaBehaviour");
}

TEST_F(VelaBehaviourTest, StartRunsAtTheFirstUpdateWhenThatComesFirstAndOnceInALife) {
    VelaBehaviour& behaviour = Add(LifeScript::StaticClass());
    GetBehaviourManager().Update();
    EXPECT_EQ(gCalls, (Calls{"Awake", "OnEnable", "Start", "Update"}));
    m_Delayed->Update(DelayedCallManager::kRunUpdatePass);
    EXPECT_EQ(gCalls.size(), 4u);

    // Disabled before the queued Start ran: it is cancelled, and a later Start still runs only once.
    gCalls.clear();
    VelaBehaviour& second = Add(LifeScript::StaticClass(), true, &TestSupport::MakeGameObject("H", m_Root));
    second.SetEnabled(false);
    EXPECT_EQ(m_Delayed->GetCallCount(), 0u);
    second.SetEnabled(true);
    Frame();
    Frame();
    EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "Start"), 1);
    (void)behaviour;
}

TEST_F(VelaBehaviourTest, DisabledScriptGetsAwakeOnlyAndARaisingAwakeDisables) {
    Add(LifeScript::StaticClass(), false);
    Frame();
    EXPECT_EQ(gCalls, (Calls{"Awake"}));

    gCalls.clear();
    gAwakeThrows = true;
    VelaBehaviour& raising = Add(LifeScript::StaticClass());
    EXPECT_FALSE(raising.GetEnabled());
    EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "OnEnable"), 0);
    Frame();
    EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "Update"), 0);
}

TEST_F(VelaBehaviourTest, UpdatesFollowTheScriptsExecutionOrder) {
    VelaScript* late = CreateVelaScriptForClass(LateScript::StaticClass());
    VelaScript* early = CreateVelaScriptForClass(EarlyScript::StaticClass());
    late->SetExecutionOrder(10);
    early->SetExecutionOrder(-5);
    Add(LateScript::StaticClass());
    Add(EarlyScript::StaticClass());
    GetBehaviourManager().Update();
    EXPECT_EQ(gCalls, (Calls{"early", "late"}));
    DestroySingleObject(late);
    DestroySingleObject(early);
}

TEST_F(VelaBehaviourTest, MessageMaskFollowsTheBoundMessages) {
    VelaBehaviour& behaviour = Add(MessageScript::StaticClass());
    EXPECT_EQ(behaviour.GetSupportedMessageMask(), 2u | 512u | 256u);
    EXPECT_EQ(Add(LifeScript::StaticClass()).GetSupportedMessageMask(), 0u);
}

TEST_F(VelaBehaviourTest, DisabledBehaviourDoesNotGetMessagesMarkedForEnabledOnes) {
    VelaBehaviour& behaviour = Add(MessageScript::StaticClass());
    MessageData data;
    data.type = kOnTriggerStay.parameterType;
    VelaBehaviour::HandleMessage(&behaviour, kOnTriggerStay.messageID, data);
    EXPECT_EQ(gCalls, (Calls{"OnTriggerStay"}));
    behaviour.SetEnabled(false);
    if ((kOnTriggerStay.options & MessageIdentifier::kDontSendToDisabled) != 0) {
        VelaBehaviour::HandleMessage(&behaviour, kOnTriggerStay.messageID, data);
        EXPECT_EQ(gCalls.size(), 1u);
    }
}

TEST_F(VelaBehaviourTest, ScriptObjectArgumentOfTheWrongClassIsRefused) {
    VelaBehaviour& behaviour = Add(HitScript::StaticClass());
    ASSERT_NE(behaviour.GetMethod(kScriptMessageSlotBase + kOnControllerColliderHit.messageID), nullptr);
    MessageData data;
    data.type = MessageIdentifier::kScriptObjectParameter;
    data.scriptParameter = reinterpret_cast<uintptr_t>(Baz::StaticClass()->NewObject());
    VelaBehaviour::HandleMessage(&behaviour, kOnControllerColliderHit.messageID, data);
    EXPECT_TRUE(gCalls.empty());
    ASSERT_FALSE(RecordedEntries().empty());
    EXPECT_EQ(RecordedEntries().back().message,
              "OnControllerColliderHit couldn't be called because the expected parameter Bar doesn't match Baz.");
    data.scriptParameter = reinterpret_cast<uintptr_t>(Bar::StaticClass()->NewObject());
    VelaBehaviour::HandleMessage(&behaviour, kOnControllerColliderHit.messageID, data);
    EXPECT_EQ(gCalls, (Calls{"hit"}));
}

// A wrapper bound meanwhile (by another thread) wins: the late one is handed the winner and stays unbound.
TEST_F(VelaBehaviourTest, ConcurrentWrapperRequestsAgreeOnOneWrapper) {
    GameObject& target = m_Root->GetGameObject();
    System::Object* loser = VelaBehaviourScript::StaticClass()->NewObject();
    System::Object* winner = nullptr;
    std::thread([&] {
        ScriptThreadAttach(ScriptRuntime::GetRootDomain());
        winner = GetOrCreateManagedWrapper(target);
        ScriptThreadDetach(ScriptThreadCurrent());
    }).join();
    if (winner == nullptr) {
        // No script class stands for game objects here: bind one by hand for the race.
        winner = BindScriptingWrapper(VelaBehaviourScript::StaticClass()->NewObject(), target);
    }
    EXPECT_EQ(BindScriptingWrapper(loser, target), winner);
    EXPECT_EQ(ScriptingObjectGetCachedPtr(loser), nullptr);
    EXPECT_EQ(ScriptingObjectGetCachedPtr(winner), &target);
    target.SetCachedScriptWrapper(nullptr);
}

TEST_F(VelaBehaviourTest, MissingScriptWarnsAndStrippedGUIModuleIsReportedOnEachJoin) {
    Add(nullptr);
    ASSERT_FALSE(RecordedEntries().empty());
    EXPECT_EQ(RecordedEntries().back().message,
              "The referenced script on this Behaviour (Game Object 'G') is missing!");

    m_Log.Clear();
    VelaBehaviour& gui = Add(GUIScript::StaticClass());
    gui.SetEnabled(false);
    gui.SetEnabled(true);
    size_t lines = 0;
    for (const auto& line : m_Log.Console()) {
        lines += line.text ==
                 "OnGUI function detected on VelaBehaviour, but not called, because IMGUI module is stripped.\n";
    }
    EXPECT_EQ(lines, 2u);
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(VelaBehaviourTest, PropertyBindingDrivesTheEnabledFlag) {
    VelaBehaviour& behaviour = Add(LifeScript::StaticClass());
    VelaBehaviourPropertyBinding binding;
    binding.SetValue(behaviour, 0.0005f);
    EXPECT_FALSE(behaviour.GetEnabled());
    EXPECT_EQ(binding.GetValue(behaviour), 0.0f);
    binding.SetValue(behaviour, -0.002f);
    EXPECT_TRUE(behaviour.GetEnabled());
    EXPECT_TRUE(binding.IsBoundAttribute("m_Enabled", false));
    EXPECT_FALSE(binding.IsBoundAttribute("m_Enabled", true));
}

} // namespace
