#include "Runtime/ScriptingApi/Bindings/BehaviourBindings.h"

#include "Platform/ScriptRuntime/ScriptGCHandle.h"
#include "Platform/ScriptRuntime/ScriptRuntimeTestSupport.h"
#include "Platform/ScriptRuntime/System/Collections/IEnumerator.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Player/PlayerHooks.h"
#include "Runtime/ScriptingApi/ScriptSide/UnhandledExceptionHandler.h"
#include "Runtime/Vela/Coroutine.h"
#include "Runtime/Vela/VelaScript.h"
#include "Tests/Support/ObjectModel.h"
#include "Tests/Support/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

using namespace ScriptingApiTest;
namespace Api = RododOzavud;
using System::Collections::IEnumerator;
using System::Collections::Iterator;

namespace {

std::vector<std::string> gSteps;
int32_t gCounter = 0;
Api::Coroutine* gAwaited = nullptr;

class Ticker : public Api::VelaBehaviour {
    SCRIPT_OBJECT(Ticker, Api::VelaBehaviour)

public:
    void Tick() { gSteps.push_back("tick"); }

    static Iterator Named(std::string label, System::Object* first) {
        gSteps.push_back(label + " start");
        co_yield first;
        gSteps.push_back(label + " resumed");
    }
    static Iterator Empty() {
        gSteps.push_back("empty");
        co_return;
    }
    static Iterator Frames(int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            co_yield nullptr;
        }
        gSteps.push_back("frames done");
    }
    static Iterator Await(std::string label) {
        co_yield gAwaited;
        gSteps.push_back(label + " resumed");
    }
};

// A script asset class of the test game.
class MyAsset : public Api::ScriptableObject {
    SCRIPT_OBJECT(MyAsset, Api::ScriptableObject)

public:
    void Awake() { gSteps.push_back("Awake"); }
};

double gNow = 0.0;
double Clock() {
    return gNow;
}

class BehaviourApiTest : public ScriptingApiFixture {
protected:
    void RegisterScripts() override {
        static const bool done = [] {
            ScriptClassBuilder<Ticker>(GameImage(), "Game", "Ticker").Method<&Ticker::Tick>("Tick");
            ScriptClassBuilder<MyAsset>(GameImage(), "Game", "MyAsset")
                .Method<&Api::ScriptableObject::Construct>(".ctor")
                .Method<&MyAsset::Awake>("Awake");
            return true;
        }();
        (void)done;
        gSteps.clear();
        gCounter = 0;
        gAwaited = nullptr;
    }
    void SetUp() override {
        ScriptingApiFixture::SetUp();
        gNow = 0.0;
        m_Time->SetClockFunction(&Clock);
        m_Time->ResetTime();
        m_Time->Update(); // the first frame only clears its flag
    }
    void TearDown() override {
        ReleaseQueuedCoroutines();
        ScriptingApiFixture::TearDown();
    }
    Ticker* AddTicker(GameObject& gameObject) {
        return static_cast<Ticker*>(AddScript(gameObject, Ticker::StaticClass()).GetInstance());
    }
    // One frame of 0.1 s as the player runs it: the fixed step's calls, Update's, the end of the frame.
    void Frame() {
        gNow += 0.1;
        m_Time->Update();
        m_Delayed->Update(DelayedCallManager::kRunFixedStep);
        m_Delayed->Update(DelayedCallManager::kRunUpdatePass);
        m_Delayed->Update(DelayedCallManager::kRunEndOfFrame);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            Frame();
        }
    }
    size_t Count(const std::string& step) const {
        return static_cast<size_t>(std::count(gSteps.begin(), gSteps.end(), step));
    }
};

TEST_F(BehaviourApiTest, TheEnabledFlagAndTheActiveAndEnabledFlag) {
    GameObject& inactive = Make("Off", nullptr, false);
    Ticker* ticker = AddTicker(inactive);
    EXPECT_TRUE(ticker->get_enabled());
    EXPECT_FALSE(ticker->get_isActiveAndEnabled());
    inactive.SetActive(true);
    EXPECT_TRUE(ticker->get_isActiveAndEnabled());
    ticker->set_enabled(false);
    EXPECT_FALSE(ticker->get_enabled());
    EXPECT_FALSE(ticker->get_isActiveAndEnabled());
    ticker->set_useGUILayout(false);
    EXPECT_FALSE(ticker->get_useGUILayout());
}

TEST_F(BehaviourApiTest, InvokeRepeatingWithoutARateRunsOnceAndBadRatesScheduleNothing) {
    Ticker* ticker = AddTicker(Make("I"));
    ticker->InvokeRepeating(Text("Tick"), 1.0f, 0.0f);
    Frames(9);
    EXPECT_EQ(Count("tick"), 0u);
    Frames(20);
    EXPECT_EQ(Count("tick"), 1u);
    EXPECT_FALSE(ticker->IsInvoking());

    for (float rate : {0.000001f, -1.0f}) {
        EXPECT_EQ(Raised([&] { ticker->InvokeRepeating(Text("Tick"), 0.0f, rate); }),
                  "RododOzavud.DirevException: Invoke repeat rate has to be larger than 0.00001F)");
        EXPECT_FALSE(ticker->IsInvoking(Text("Tick")));
    }

    ticker->Invoke(Text("Tick"), 5.0f);
    ticker->Invoke(Text("Other"), 5.0f);
    EXPECT_TRUE(ticker->IsInvoking(Text("Tick")));
    ticker->CancelInvoke(Text("Tick"));
    EXPECT_FALSE(ticker->IsInvoking(Text("Tick")));
    EXPECT_TRUE(ticker->IsInvoking());
    ticker->CancelInvoke();
    EXPECT_FALSE(ticker->IsInvoking());
    Api::Object::DestroyImmediate(ticker);
    EXPECT_EQ(Raised([&] { ticker->IsInvoking(); }), "System.NullReferenceException: ");
}

TEST_F(BehaviourApiTest, StartingCoroutinesReportsOrRaisesForWhatCannotRun) {
    Ticker* inactive = AddTicker(Make("P", nullptr, false));
    {
        TestSupport::LogCapture log;
        EXPECT_EQ(inactive->StartCoroutine(Ticker::Named("a", nullptr)), nullptr);
        EXPECT_TRUE(log.Has("Coroutine couldn't be started because the the game object 'P' is inactive!"));
    }
    EXPECT_TRUE(gSteps.empty());

    Ticker* ticker = AddTicker(Make("A"));
    EXPECT_EQ(ticker->StartCoroutine(Ticker::Empty()), nullptr) << "finished in its first step";
    EXPECT_EQ(gSteps, (std::vector<std::string>{"empty"}));
    EXPECT_NE(ticker->StartCoroutine(Ticker::Frames(2)), nullptr);

    EXPECT_EQ(Raised([&] { ticker->StartCoroutine(static_cast<IEnumerator*>(nullptr)); }),
              "System.NullReferenceException: (null)");
    EXPECT_EQ(Raised([&] { ticker->StopCoroutine(static_cast<Api::Coroutine*>(nullptr)); }),
              "System.NullReferenceException: (null)");

    // The GUI layer: a built behaviour that is not a script component.
    GameObject& holder = Make("L");
    auto* layer = static_cast<::Behaviour*>(ProduceObject(kGUILayerClassID, 0, kMemBaseObject, kCreateObjectDefault));
    holder.AddComponentInternal(layer);
    // A script-side VelaBehaviour bound to that native behaviour: the call checks the native object.
    auto* wrapper = static_cast<Api::VelaBehaviour*>(Api::VelaBehaviour::StaticClass()->NewObject());
    BindScriptingWrapper(wrapper, *layer);
    EXPECT_EQ(Raised([&] { wrapper->StartCoroutine(Ticker::Frames(1)); }),
              "System.ArgumentException: Coroutines can only be started from a VelaBehaviour");
    EXPECT_EQ(Raised([&] { wrapper->StopCoroutine(Ticker::Frames(1)); }),
              "System.ArgumentException: Coroutines can only be stopped on a VelaBehaviour");
    DestroyObjectChecked(layer);
}

TEST_F(BehaviourApiTest, StartingByNameAndStopping) {
    Ticker* ticker = AddTicker(Make("S"));
    {
        TestSupport::LogCapture log;
        EXPECT_EQ(ticker->StartCoroutine(Text("Absent")), nullptr);
        EXPECT_TRUE(log.Has("Coroutine 'Absent' couldn't be started!"));
    }
    EXPECT_EQ(Raised([&] { ticker->StartCoroutine(static_cast<System::String*>(nullptr)); }),
              "System.NullReferenceException: (null)");
    Api::Coroutine* first = ticker->StartCoroutine(Ticker::Named("one", nullptr));
    IEnumerator* second = Ticker::Named("two", nullptr);
    ticker->StartCoroutine(second);
    ticker->StartCoroutine(Ticker::Named("three", nullptr));
    ticker->StopCoroutine(first);
    ticker->StopCoroutine(second);
    Frame();
    EXPECT_EQ(Count("one resumed") + Count("two resumed"), 0u);
    EXPECT_EQ(Count("three resumed"), 1u);
    ticker->StartCoroutine(Ticker::Named("four", nullptr));
    ticker->StopAllCoroutines();
    Frame();
    EXPECT_EQ(Count("four resumed"), 0u);
}

TEST_F(BehaviourApiTest, WaitForSecondsResumesAtTheFirstPassAtOrAfterItsTime) {
    Ticker* ticker = AddTicker(Make("W"));
    const double due = m_Time->GetCurTime() + 0.5;
    ticker->StartCoroutine(Ticker::Named("wait", Api::WaitForSeconds::New(0.5f)));
    for (int frame = 0; frame < 20 && Count("wait resumed") == 0; ++frame) {
        const double before = m_Time->GetCurTime();
        Frame();
        if (Count("wait resumed") != 0) {
            EXPECT_GE(m_Time->GetCurTime(), due);
            EXPECT_LT(before, due);
            EXPECT_GE(frame, 4);
        }
    }
    EXPECT_EQ(Count("wait resumed"), 1u);
}

TEST_F(BehaviourApiTest, PredicateWaitsResumeTheFrameAfterTheirAnswerChanges) {
    Ticker* ticker = AddTicker(Make("W"));
    auto* below3 = System::Func<bool>::New([] { return gCounter < 3; });
    auto* reached3 = System::Func<bool>::New([] { return gCounter >= 3; });
    ticker->StartCoroutine(Ticker::Named("while", Api::WaitWhilePredicate::New(below3)));
    ticker->StartCoroutine(Ticker::Named("until", Api::WaitForPredicate::New(reached3)));
    for (int frame = 1; frame <= 3; ++frame) {
        Frame();
        EXPECT_EQ(Count("while resumed") + Count("until resumed"), 0u) << frame;
        ++gCounter;
    }
    Frame();
    EXPECT_EQ(Count("while resumed"), 1u);
    EXPECT_EQ(Count("until resumed"), 1u);

    TestSupport::LogCapture log;
    ticker->StartCoroutine(Ticker::Named("null", Api::WaitWhilePredicate::New(nullptr)));
    EXPECT_TRUE(log.Has("NullReferenceException"));
}

TEST_F(BehaviourApiTest, OnlyOneCoroutineMayWaitForAnother) {
    Ticker* ticker = AddTicker(Make("C"));
    gAwaited = ticker->StartCoroutine(Ticker::Frames(2));
    ASSERT_NE(gAwaited, nullptr);
    ticker->StartCoroutine(Ticker::Await("first"));
    {
        TestSupport::LogCapture log;
        ticker->StartCoroutine(Ticker::Await("second"));
        EXPECT_TRUE(log.Has("Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine "
                            "can wait for another coroutine!"));
    }
    Frames(4);
    EXPECT_EQ(gSteps, (std::vector<std::string>{"frames done", "first resumed"}));
    // A finished coroutine lets the next one that yields it continue at once.
    ticker->StartCoroutine(Ticker::Await("late"));
    EXPECT_EQ(Count("late resumed"), 1u);
}

TEST_F(BehaviourApiTest, TheHandleOfAFinishedCoroutineFreesItsRecordOnceWhenCollected) {
    Ticker* ticker = AddTicker(Make("F"));
    // Several handles: the collector scans conservatively, and a stale word may keep any one of them.
    constexpr int kHandles = 8;
    ScriptGCHandle weak[kHandles] = {};
    [&] {
        for (ScriptGCHandle& each : weak) {
            Api::Coroutine* handle = ticker->StartCoroutine(Ticker::Frames(1));
            ASSERT_NE(handle, nullptr);
            each = ScriptGCHandleNewWeak(handle);
        }
    }();
    Frames(2);
    EXPECT_EQ(Count("frames done"), static_cast<size_t>(kHandles));
    TestSupport::LogCapture log;
    ASSERT_TRUE(ScriptRuntimeTestSupport::CollectUntil([&] {
        return std::any_of(std::begin(weak), std::end(weak),
                           [](ScriptGCHandle each) { return ScriptGCHandleGetTarget(each) == nullptr; });
    }));
    for (ScriptGCHandle each : weak) {
        ScriptGCHandleFree(each);
    }
    // The finaliser ran on its own thread: the release waits for the main thread.
    ReleaseQueuedCoroutines();
    ReleaseQueuedCoroutines();
    // Other tests' objects may report their own finaliser errors meanwhile; none concerns a coroutine.
    for (const TestSupport::LogCapture::Message& message : log.Messages()) {
        EXPECT_EQ(message.text.find("oroutine"), std::string::npos) << message.text;
    }

    // On the main thread the release is done at once, and a second one finds nothing to release.
    Api::Coroutine* running = ticker->StartCoroutine(Ticker::Frames(5));
    SCRIPT_INTERNAL_CALL(Coroutine, ReleaseCoroutine)(running);
    EXPECT_EQ(running->m_NativeHandle, nullptr);
    SCRIPT_INTERNAL_CALL(Coroutine, ReleaseCoroutine)(running);
    SCRIPT_INTERNAL_CALL(Coroutine, ReleaseCoroutine)(nullptr);
    Frames(6);
    EXPECT_EQ(Count("frames done"), static_cast<size_t>(kHandles) + 1);
}

TEST_F(BehaviourApiTest, ScriptAssetsMadeWithNewAreWarnedAboutAndStillWoken) {
    VelaScript* script = CreateVelaScriptForClass(MyAsset::StaticClass());
    ASSERT_NE(script, nullptr);
    auto* made = static_cast<MyAsset*>(MyAsset::StaticClass()->NewObject());
    {
        TestSupport::LogCapture log;
        made->Construct();
        EXPECT_TRUE(log.Has("Game.MyAsset must be instantiated using the ScriptableObject.CreateInstance method "
                            "instead of new MyAsset."));
    }
    ASSERT_NE(made->m_CachedPtr, nullptr);
    Keep(*made->m_CachedPtr);
    EXPECT_EQ(gSteps, (std::vector<std::string>{"Awake"}));

    TestSupport::LogCapture log;
    Api::ScriptableObject* byName = Api::ScriptableObject::CreateInstance(Text("MyAsset"));
    ASSERT_NE(byName, nullptr);
    Keep(*byName->m_CachedPtr);
    EXPECT_EQ(log.Messages().size(), 0u) << "the engine binds its instance before the constructor runs";
    EXPECT_EQ(byName->GetClass(), MyAsset::StaticClass());
    MyAsset* byType = Api::ScriptableObject::CreateInstance<MyAsset>();
    ASSERT_NE(byType, nullptr);
    Keep(*byType->m_CachedPtr);
    EXPECT_EQ(gSteps, (std::vector<std::string>{"Awake", "Awake", "Awake"}));

    EXPECT_EQ(Api::ScriptableObject::CreateInstance(Text("Nope")), nullptr);
    EXPECT_TRUE(log.Has("Instance of Nope couldn't be created because there is no script with that name."));
}

struct Stopped {};
int gStops = 0;
void StopForTest() {
    ++gStops;
    throw Stopped{};
}

TEST_F(BehaviourApiTest, AnUnhandledScriptErrorOnTheMainThreadIsKeptAndEndsTheProcess) {
    PlatformShellHooks saved = GetPlatformShellHooks();
    PlatformShellHooks hooks = saved;
    hooks.stopProcess = &StopForTest;
    SetPlatformShellHooks(hooks);
    gStops = 0;

    ResetUnhandledScriptErrorReport();
    // The texts are made here: a thread unknown to the collector must not allocate.
    System::String* texts[] = {Text("T"), Text("M"), Text("S")};
    std::thread other([&texts] { BehaviourBindings::NativeUnhandledExceptionHandler(texts[0], texts[1], texts[2]); });
    other.join();
    EXPECT_EQ(gStops, 0) << "other threads do nothing";
    EXPECT_FALSE(GetUnhandledScriptErrorReport().raised);

    TestSupport::LogCapture log;
    auto* inner = new System::InvalidOperationException();
    inner->m_Message = Text("inner");
    auto* error = new System::ArgumentException();
    error->m_Message = Text("outer");
    error->m_InnerException = inner;
    EXPECT_THROW(Api::UnhandledExceptionHandler::HandleUnhandledException(
                     nullptr, new System::UnhandledExceptionEventArgs(error, false)),
                 Stopped);
    SetPlatformShellHooks(saved);
    EXPECT_EQ(gStops, 1);
    UnhandledScriptErrorReport report = GetUnhandledScriptErrorReport();
    EXPECT_TRUE(report.raised);
    EXPECT_EQ(report.type, "System.ArgumentException");
    EXPECT_EQ(report.message, "outer");
    EXPECT_TRUE(log.Has("Unhandled Exception: System.ArgumentException: outer"));
    EXPECT_TRUE(log.Has("Inner Exception: System.InvalidOperationException: inner"));
}

} // namespace
