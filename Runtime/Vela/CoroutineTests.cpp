#include "Runtime/Vela/Coroutine.h"

#include "Platform/ScriptRuntime/ScriptRuntimeTestSupport.h"
#include "Runtime/GameObjects/GameObjectUtility.h"
#include "Runtime/Managers/DelayedCallManager.h"
#include "Runtime/Managers/TimeManager.h"
#include "Runtime/Objects/AsyncOperation.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/ScriptingObjectBridge.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Vela/ScriptObjectServices.h"
#include "Runtime/Vela/VelaBehaviour.h"
#include "Tests/Support/GameObjectBuilder.h"
#include "Tests/Support/StubWWW.h"
#include "Tests/Support/VelaFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

using namespace VelaTest;
using System::Collections::Iterator;

namespace {

// Stand-ins of the script-side classes the coroutine step names, with their fields where it reads them.
class CoroutineStandIn : public System::Object {
    SCRIPT_OBJECT(CoroutineStandIn, System::Object)

public:
    Coroutine* m_Ptr = nullptr;
};
class WaitSeconds : public System::Object {
    SCRIPT_OBJECT(WaitSeconds, System::Object)

public:
    float m_Seconds = 0;
    static WaitSeconds* New(float seconds) {
        auto* wait = static_cast<WaitSeconds*>(StaticClass()->NewObject());
        wait->m_Seconds = seconds;
        return wait;
    }
};
class WaitFixed : public System::Object {
    SCRIPT_OBJECT(WaitFixed, System::Object)
};
class WaitEnd : public System::Object {
    SCRIPT_OBJECT(WaitEnd, System::Object)
};
class OperationStandIn : public System::Object {
    SCRIPT_OBJECT(OperationStandIn, System::Object)

public:
    AsyncOperation* m_Ptr = nullptr;
};
class WWWStandIn : public System::Object {
    SCRIPT_OBJECT(WWWStandIn, System::Object)

public:
    WWW* m_Ptr = nullptr;
};
class SetupStandIn : public System::Object {
    SCRIPT_OBJECT(SetupStandIn, System::Object)

public:
    static void InvokeMoveNext(System::Collections::IEnumerator* enumerator, void* result) {
        *static_cast<uint8_t*>(result) = enumerator->MoveNext() ? 1 : 0;
    }
    static System::Object* InvokeMember(System::Object* target, System::String* name, System::Object* argument);
};

std::vector<std::string> gSteps;
System::Object* gYield = nullptr;

class RoutineScript : public VelaBehaviourScript {
    SCRIPT_OBJECT(RoutineScript, VelaBehaviourScript)

public:
    System::Collections::IEnumerator* Twice() { return Run("twice", 2); }
    System::Collections::IEnumerator* Once() { return Run("once", 0); }
    void TakeInt(int32_t value) { gSteps.push_back("int " + std::to_string(value)); }
    void TakeName(System::String* value) { gSteps.push_back("name " + System::String::ToUtf8(value)); }
    void Tick() { gSteps.push_back("tick"); }
    void Leave() {
        gSteps.push_back("leave");
        auto* self = static_cast<VelaBehaviour*>(m_CachedPtr);
        DestroyGameObjectHierarchy(self->GetGameObject());
    }
    void Update() { gSteps.push_back("Update"); }
    System::Collections::IEnumerator* OnTriggerEnter(System::Object*) { return Run("trigger", 1); }

    static Iterator Run(std::string label, int yields) {
        gSteps.push_back(label + " 0");
        for (int i = 1; i <= yields; ++i) {
            co_yield gYield;
            gSteps.push_back(label + " " + std::to_string(i));
        }
    }
};

System::Object* SetupStandIn::InvokeMember(System::Object* target, System::String* name, System::Object* argument) {
    (void)target;
    gSteps.push_back("member " + System::String::ToUtf8(name) + " " +
                     System::String::ToUtf8(static_cast<System::String*>(argument)));
    return nullptr;
}

void RegisterStandIns() {
    static bool done = [] {
        ScriptImage* engine = EngineImage();
        ScriptClassBuilder<CoroutineStandIn>(engine, "RododOzavud", "Coroutine");
        ScriptClassBuilder<WaitSeconds>(engine, "RododOzavud", "WaitForSeconds");
        ScriptClassBuilder<WaitFixed>(engine, "RododOzavud", "WaitForFixedUpdate");
        ScriptClassBuilder<WaitEnd>(engine, "RododOzavud", "WaitForEndOfFrame");
        ScriptClassBuilder<OperationStandIn>(engine, "RododOzavud", "AsyncOperation");
        ScriptClassBuilder<WWWStandIn>(engine, "RododOzavud", "WWW");
        ScriptClassBuilder<SetupStandIn>(engine, "RododOzavud", "SetupCoroutine")
            .Method<&SetupStandIn::InvokeMoveNext>("InvokeMoveNext")
            .Method<&SetupStandIn::InvokeMember>("InvokeMember");
        ScriptClassBuilder<RoutineScript>(ScriptImage::Load("VelaTestEngine"), "Game", "RoutineScript")
            .Method<&RoutineScript::Twice>("Twice")
            .Method<&RoutineScript::Once>("Once")
            .Method<&RoutineScript::TakeInt>("TakeInt")
            .Method<&RoutineScript::TakeName>("TakeName")
            .Method<&RoutineScript::Tick>("Tick")
            .Method<&RoutineScript::Leave>("Leave")
            .Method<&RoutineScript::Update>("Update")
            .Method<&RoutineScript::OnTriggerEnter>("OnTriggerEnter");
        return true;
    }();
    (void)done;
}

struct TestOperation : AsyncOperation {
    bool done = false;
    bool IsDone() override { return done; }
    float GetProgress() override { return done ? 1.0f : 0.0f; }
};

class CoroutineTest : public VelaFixture {
protected:
    void SetUp() override {
        RegisterEngineClasses();
        RegisterStandIns();
        VelaFixture::SetUp();
        gSteps.clear();
        gYield = nullptr;
        m_Time = TestSupport::MakeManagerInSlot<TimeManager>(kTimeManager);
        m_Delayed = TestSupport::MakeManagerInSlot<DelayedCallManager>(kDelayedCallManager);
        m_Root = &TestSupport::MakeGameObject("G");
        m_Behaviour = static_cast<VelaBehaviour*>(
            ProduceObject(VelaBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Root->GetGameObject().AddComponentInternal(m_Behaviour);
        m_Behaviour->SetScriptClass(RoutineScript::StaticClass());
        m_Behaviour->AfterLoad(kDefaultAwakeFromLoad);
    }
    void TearDown() override {
        if (m_Root != nullptr) {
            TestSupport::DestroyGameObjectTree(*m_Root);
        }
        m_Delayed.reset();
        m_Time.reset();
        VelaFixture::TearDown();
    }
    // A frame's passes as the player runs them: the fixed step, Update and its pass, then the end of frame.
    void Frame() {
        m_Time->Update();
        m_Delayed->Update(DelayedCallManager::kRunFixedStep);
        GetBehaviourManager().Update();
        m_Delayed->Update(DelayedCallManager::kRunUpdatePass);
        m_Delayed->Update(DelayedCallManager::kRunEndOfFrame);
    }
    System::Object* Start(const char* method) { return StartCoroutineByName(*m_Behaviour, method, nullptr); }
    size_t Count(const std::string& step) const {
        return static_cast<size_t>(std::count(gSteps.begin(), gSteps.end(), step));
    }

    TestSupport::ObjectHandle<TimeManager> m_Time;
    TestSupport::ObjectHandle<DelayedCallManager> m_Delayed;
    Transform* m_Root = nullptr;
    VelaBehaviour* m_Behaviour = nullptr;
};

using Steps = std::vector<std::string>;

TEST_F(CoroutineTest, YieldNullResumesAfterTheNextFramesUpdateAndAnEndedRoutineGivesNoHandle) {
    EXPECT_EQ(Start("Once"), nullptr);
    gSteps.clear();
    EXPECT_NE(Start("Twice"), nullptr);
    EXPECT_EQ(gSteps, (Steps{"twice 0"}));
    m_Delayed->Update(DelayedCallManager::kRunUpdatePass);
    EXPECT_EQ(gSteps.size(), 1u) << "not before the next frame";
    Frame();
    EXPECT_EQ(gSteps, (Steps{"twice 0", "Update", "twice 1"}));
    Frame();
    EXPECT_EQ(Count("twice 2"), 1u);
    EXPECT_EQ(m_Behaviour->CoroutineListHead(), nullptr);
}

TEST_F(CoroutineTest, WaitInstructionsResumeInTheirPasses) {
    struct Case {
        System::Object* (*make)();
        int32_t pass;
        bool atItsNextPass; // else only in the next frame
    };
    const Case cases[] = {
        {[]() -> System::Object* { return WaitSeconds::New(0.0f); }, DelayedCallManager::kRunUpdatePass, false},
        {[]() -> System::Object* { return WaitFixed::StaticClass()->NewObject(); }, DelayedCallManager::kRunFixedStep,
         true},
        {[]() -> System::Object* { return WaitEnd::StaticClass()->NewObject(); }, DelayedCallManager::kRunEndOfFrame,
         true},
    };
    for (const Case& c : cases) {
        gSteps.clear();
        gYield = c.make();
        Start("Twice");
        if (c.atItsNextPass) {
            m_Delayed->Update(c.pass);
            EXPECT_EQ(Count("twice 1"), 1u);
        } else {
            m_Delayed->Update(c.pass);
            EXPECT_EQ(Count("twice 1"), 0u);
            m_Time->Update();
            m_Delayed->Update(c.pass);
            EXPECT_EQ(Count("twice 1"), 1u);
        }
        StopAllCoroutines(*m_Behaviour);
    }
}

TEST_F(CoroutineTest, WaitingForAnotherCoroutine) {
    // A finished Coroutine resumes in the same step.
    System::Object* finished = WrapCoroutine(CreateCoroutine(*m_Behaviour, RoutineScript::Run("inner", 1), nullptr));
    ASSERT_NE(finished, nullptr);
    Frame();
    gSteps.clear();
    gYield = finished;
    Start("Twice");
    EXPECT_EQ(gSteps, (Steps{"twice 0", "twice 1", "twice 2"}));

    // A second waiter logs once and is never resumed; the first resumes when the target ends.
    gSteps.clear();
    gYield = nullptr;
    System::Object* target = WrapCoroutine(CreateCoroutine(*m_Behaviour, RoutineScript::Run("target", 1), nullptr));
    gYield = target;
    RecordedEntries().clear();
    CreateCoroutine(*m_Behaviour, RoutineScript::Run("first", 1), nullptr);
    CreateCoroutine(*m_Behaviour, RoutineScript::Run("second", 1), nullptr);
    for (int i = 0; i < 3; ++i) {
        Frame();
    }
    EXPECT_EQ(Count("target 1"), 1u);
    EXPECT_EQ(Count("first 1"), 1u);
    EXPECT_EQ(Count("second 1"), 0u);
    size_t logged = 0;
    for (const RecordedEntry& entry : RecordedEntries()) {
        logged += entry.message ==
                  "Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can wait for "
                  "another coroutine!";
    }
    EXPECT_EQ(logged, 1u);
}

TEST_F(CoroutineTest, AnOperationYieldedTwiceResumesTheSecondWaiterNextFrame) {
    auto* operation = new TestOperation();
    auto* wrapper = static_cast<OperationStandIn*>(OperationStandIn::StaticClass()->NewObject());
    wrapper->m_Ptr = operation;
    gYield = wrapper;
    CreateCoroutine(*m_Behaviour, RoutineScript::Run("first", 1), nullptr);
    CreateCoroutine(*m_Behaviour, RoutineScript::Run("second", 1), nullptr);
    ASSERT_FALSE(RecordedEntries().empty());
    EXPECT_EQ(RecordedEntries().back().message, "This asynchronous operation is already being yielded from another "
                                                "coroutine. An asynchronous operation can only be yielded once.");
    Frame();
    EXPECT_EQ(Count("second 1"), 1u);
    EXPECT_EQ(Count("first 1"), 0u);
    operation->done = true;
    operation->InvokeCoroutineCallback();
    EXPECT_EQ(Count("first 1"), 1u);
    operation->Release();
}

TEST_F(CoroutineTest, AYieldedDownloadResumesInTheFrameItIsDoneAndThenLetsItGo) {
    bool destroyed = false;
    auto* download = new TestSupport::StubWWW(&destroyed);
    auto* wrapper = static_cast<WWWStandIn*>(WWWStandIn::StaticClass()->NewObject());
    wrapper->m_Ptr = download;
    gYield = wrapper;
    CreateCoroutine(*m_Behaviour, RoutineScript::Run("fetch", 1), nullptr);
    download->Release();
    Frame();
    Frame();
    EXPECT_EQ(Count("fetch 1"), 0u) << "waits while the download runs";
    EXPECT_FALSE(destroyed) << "the wait holds the download";
    download->done = true;
    Frame();
    EXPECT_EQ(Count("fetch 1"), 1u);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(m_Behaviour->CoroutineListHead(), nullptr);

    wrapper = static_cast<WWWStandIn*>(WWWStandIn::StaticClass()->NewObject());
    gYield = wrapper;
    CreateCoroutine(*m_Behaviour, RoutineScript::Run("none", 1), nullptr);
    Frame();
    EXPECT_EQ(Count("none 1"), 0u) << "a script download without its native one is not resumed";
}

TEST_F(CoroutineTest, StopsAndInactiveObjects) {
    // By name every pending resumption of that name is cancelled: both stop, neither is left in the list
    // unfinished, and a coroutine of another name goes on.
    Start("Twice");
    Start("Twice");
    CreateCoroutine(*m_Behaviour, RoutineScript::Run("other", 1), nullptr);
    StopCoroutineByName(*m_Behaviour, "Twice");
    Frame();
    EXPECT_EQ(Count("twice 1"), 0u);
    EXPECT_EQ(Count("other 1"), 1u);
    EXPECT_EQ(m_Behaviour->CoroutineListHead(), nullptr);
    Start("Twice");
    StopAllCoroutines(*m_Behaviour);
    EXPECT_EQ(m_Behaviour->CoroutineListHead(), nullptr);

    m_Root->GetGameObject().SetActive(false);
    RecordedEntries().clear();
    EXPECT_EQ(StartCoroutineManaged(*m_Behaviour, RoutineScript::Run("x", 1)), nullptr);
    ASSERT_FALSE(RecordedEntries().empty());
    EXPECT_EQ(RecordedEntries().back().message,
              "Coroutine couldn't be started because the the game object 'G' is inactive!");
    EXPECT_FALSE(SendMessageToGameObject(m_Root->GetGameObject(), "Tick", nullptr));
    EXPECT_EQ(Count("tick"), 0u);
}

TEST_F(CoroutineTest, InvokeRunsByNameAndChecksTheRepeatRate) {
    EXPECT_EQ(ScriptRuntimeTestSupport::RaisedBy([&] { InvokeDelayed(*m_Behaviour, "Tick", 0.0f, 0.000005f); }),
              "RododOzavud.DirevException");
    EXPECT_FALSE(IsInvokingAny(*m_Behaviour));
    InvokeDelayed(*m_Behaviour, "Tick", 0.0f, 0.0f);
    EXPECT_TRUE(IsInvokingByName(*m_Behaviour, "Tick"));
    EXPECT_FALSE(IsInvokingByName(*m_Behaviour, "Tock"));
    Frame();
    Frame();
    EXPECT_EQ(Count("tick"), 1u);
    InvokeDelayed(*m_Behaviour, "Tick", 5.0f, 1.0f);
    CancelInvokeByName(*m_Behaviour, "Tick");
    EXPECT_FALSE(IsInvokingAny(*m_Behaviour));
}

TEST_F(CoroutineTest, SendMessageConvertsItsValue) {
    EXPECT_TRUE(SendMessageToGameObject(m_Root->GetGameObject(), "TakeInt", System::Box<float>::New(2.7f)));
    EXPECT_TRUE(SendMessageToGameObject(m_Root->GetGameObject(), "TakeInt", System::String::NewUtf8("x")));
    EXPECT_TRUE(SendMessageToGameObject(m_Root->GetGameObject(), "TakeName", System::String::NewUtf8("y")));
    EXPECT_FALSE(SendMessageToGameObject(m_Root->GetGameObject(), "Absent", nullptr));
    EXPECT_EQ(gSteps, (Steps{"int 2", "member TakeInt x", "name y"}));
}

} // namespace

namespace {

TEST_F(CoroutineTest, AScriptHeldRecordOutlivesItsEndUntilTheQueuedReleaseOnTheMainThread) {
    gYield = nullptr;
    System::Object* handle = Start("Twice");
    ASSERT_NE(handle, nullptr);
    Coroutine* record = *reinterpret_cast<Coroutine**>(reinterpret_cast<char*>(handle) + kCoroutineNativeOffset);
    StopAllCoroutines(*m_Behaviour);
    EXPECT_TRUE(record->done);
    EXPECT_FALSE(record->IsInList());
    // The finaliser's thread only queues; the main thread frees.
    std::thread([record] { QueueCoroutineReleaseFromScript(record); }).join();
    ReleaseQueuedScriptCoroutines(); // the player loop's per-frame call
    Frame();
    EXPECT_EQ(Count("twice 1"), 0u);
}

} // namespace

namespace {

// The queued plug-in messages and the unused-asset collection reach script components through the bridge.
TEST_F(CoroutineTest, TheBridgeSeesScriptComponentsAndTheirCoroutines) {
    gYield = nullptr;
    Start("Twice");
    EXPECT_TRUE(SendMessageToScriptComponents(m_Root->GetGameObject(), "Tick", nullptr));
    EXPECT_EQ(Count("tick"), 1u);
    EXPECT_EQ(GetScriptComponentInstance(*m_Behaviour), m_Behaviour->GetInstance());
    dynamic_array<ScriptingObjectPtr> enumerators;
    GetScriptComponentCoroutineEnumerators(*m_Behaviour, enumerators);
    ASSERT_EQ(enumerators.size(), 1u);
    EXPECT_EQ(enumerators[0], m_Behaviour->CoroutineListHead()->enumerator);
}

} // namespace

namespace {

TEST_F(CoroutineTest, AReceiverThatDestroysItsGameObjectEndsTheDelivery) {
    auto* second =
        static_cast<VelaBehaviour*>(ProduceObject(VelaBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Root->GetGameObject().AddComponentInternal(second);
    second->SetScriptClass(RoutineScript::StaticClass());
    second->AfterLoad(kDefaultAwakeFromLoad);
    EXPECT_TRUE(SendMessageToGameObject(m_Root->GetGameObject(), "Leave", nullptr));
    EXPECT_EQ(gSteps, (Steps{"leave"}));
    m_Root = nullptr;
}

TEST_F(CoroutineTest, BehaviourLookupFindsScriptComponents) {
    const int32_t id = m_Behaviour->GetInstanceID();
    const int32_t transformID = m_Root->GetInstanceID();
    EXPECT_EQ(InstanceIDToBehaviour(id), m_Behaviour);
    EXPECT_EQ(InstanceIDToBehaviour(transformID), nullptr);
}

} // namespace

namespace {

TEST_F(CoroutineTest, AMessageMethodReturningAnEnumeratorRunsAsACoroutine) {
    MessageData data;
    data.type = kOnTriggerEnter.parameterType;
    VelaBehaviour::HandleMessage(m_Behaviour, kOnTriggerEnter.messageID, data);
    EXPECT_EQ(gSteps, (Steps{"trigger 0"}));
    Frame();
    EXPECT_EQ(Count("trigger 1"), 1u);
}

} // namespace
