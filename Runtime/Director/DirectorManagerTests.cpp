#include "Runtime/Director/DirectorManager.h"

#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectCopy.h"
#include "Runtime/Player/ModuleCallbacks.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Tests/Support/CallbackListScope.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ObjectModel.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using TestSupport::LogCapture;

namespace {

class TestPlayer : public DirectorPlayer {
public:
    using DirectorPlayer::DirectorPlayer;
    void OnGraphTopologyChange(const FrameData& frame, Playable* root, int32_t) override {
        ++topologyChanges;
        lastRoot = root;
        lastFlags = frame.topologyChanged;
    }
    int32_t GetTimeUpdateMode() const override { return mode; }
    void ApplyStage(PlayableGraph& graph) override {
        DirectorPlayer::ApplyStage(graph);
        graph.m_Stage = stage;
    }
    int topologyChanges = 0;
    Playable* lastRoot = nullptr;
    uint32_t lastFlags = 0;
    int32_t mode = PlayableGraph::kGameTimeToo;
    int32_t stage = 2;
};

// A script object is a class pointer plus what its callbacks do.
struct FakeClass {
    bool hasPrepareFrame = true;
    int lookups = 0;
};
struct FakeScript {
    FakeClass* klass;
    std::function<void()> onPrepareFrame;
    int prepareFrames = 0;
};

float gDelta = 0.5f;
float gFixed = 0.02f;

class DirectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestSupport::EnsureObjectModel();
        director = GetDirectorManager();
        ASSERT_NE(director, nullptr);
        director->Reset();
        SetPlayableScripting(
            {[](ScriptingObjectPtr o) -> ScriptingClassPtr { return static_cast<FakeScript*>(o)->klass; }, nullptr,
             [](ScriptingClassPtr c) { return c; },
             [](ScriptingClassPtr c, const char* name, void**) -> void* {
                 auto* klass = static_cast<FakeClass*>(c);
                 ++klass->lookups;
                 return klass->hasPrepareFrame && std::string(name) == "PrepareFrame" ? klass : nullptr;
             },
             [](void*, void*, ScriptingObjectPtr receiver, const FrameData*, ScriptingObjectPtr, float, int32_t) {
                 auto* script = static_cast<FakeScript*>(receiver);
                 ++script->prepareFrames;
                 if (script->onPrepareFrame) {
                     script->onPrepareFrame();
                 }
             },
             nullptr});
        SetDirectorTimeSource(
            {[] { return gDelta; }, [] { return 2 * gDelta; }, [] { return gFixed; }, [] { return 0.75f; }});
    }
    void TearDown() override {
        for (TestPlayer* player : players) {
            DestroySingleObject(player);
        }
        for (int s = 0; s < DirectorManager::kStageCount; ++s) {
            director->RunStage(s); // frees what the players released
        }
        owned.clear();
        SetPlayableScripting({});
        SetDirectorTimeSource({});
    }
    TestPlayer* MakePlayer() {
        auto* player = static_cast<TestPlayer*>(
            RegisterRuntimeObject(ProduceObjectOfClass<TestPlayer>(kMemBaseObject, kCreateObjectDefault)));
        players.push_back(player);
        return player;
    }
    Playable* MakeNative() {
        owned.push_back(std::make_unique<Playable>());
        return owned.back().get();
    }
    DirectorManager* director = nullptr;
    std::vector<TestPlayer*> players;
    std::vector<std::unique_ptr<Playable>> owned;
};

} // namespace

TEST_F(DirectorTest, ATopologyChangeIsSeenOnceByTheNextStage) {
    TestPlayer* player = MakePlayer();
    Playable* root = MakeNative();
    Playable* clip = MakeNative();
    ASSERT_TRUE(Playable::Connect(clip, root, 0, -1));
    player->Play(root, nullptr);
    ASSERT_NE(player->GetGraph(), nullptr);
    EXPECT_EQ(root->GetOutput(0), PlayableMarker());
    EXPECT_EQ(director->GetJobEntries(2).size(), 1u); // native only: evaluated as jobs

    director->RunStage(2);
    EXPECT_EQ(player->topologyChanges, 0);
    clip->SetInput(MakeNative(), -1);
    director->RunStage(2);
    EXPECT_EQ(player->topologyChanges, 1);
    EXPECT_EQ(player->lastRoot, root);
    EXPECT_EQ(player->lastFlags & 1u, 1u);
    director->RunStage(2);
    EXPECT_EQ(player->topologyChanges, 1);
    director->AdvanceFrameGraphs();
    EXPECT_EQ(player->GetGraph()->m_FrameData.topologyChanged, 0u);
    EXPECT_EQ(player->GetGraph()->m_FrameData.timeScale, 0.75f);
}

TEST_F(DirectorTest, NativeTreesRunAsJobsWhenTheJobSystemRuns) {
    StartJobSystem(3);
    TestPlayer* players3[3] = {MakePlayer(), MakePlayer(), MakePlayer()};
    Playable* clips[3];
    for (int i = 0; i < 3; ++i) {
        Playable* root = MakeNative();
        clips[i] = MakeNative();
        ASSERT_TRUE(Playable::Connect(clips[i], root, 0, -1));
        players3[i]->Play(root, nullptr);
    }
    director->RunStage(2);
    for (Playable* clip : clips) {
        clip->SetInputWeight(0, 0.5f); // not a topology change
        clip->SetInput(nullptr, -1);
    }
    director->AdvanceFrameGraphs();
    director->RunStage(2);
    for (TestPlayer* player : players3) {
        EXPECT_EQ(player->topologyChanges, 1);
        EXPECT_EQ(player->GetTime(), 0.5);
    }
    StopJobSystem();
}

TEST_F(DirectorTest, ScriptTreesRunOnTheMainThreadAndGraphsStartedDuringAStageWaitForTheNext) {
    FakeClass klass;
    FakeScript script{&klass, nullptr};
    TestPlayer* player = MakePlayer();
    TestPlayer* late = MakePlayer();
    Playable* lateRoot = MakeNative();
    auto* root = new Playable(static_cast<ScriptingObjectPtr>(&script));
    EXPECT_FALSE(root->IsNative());
    player->Play(root, nullptr);
    EXPECT_EQ(director->GetMainThreadEntries(2).size(), 1u);
    EXPECT_EQ(director->GetJobEntries(2).size(), 0u);
    EXPECT_EQ(script.prepareFrames, 1); // the bind traversal

    script.onPrepareFrame = [&] {
        EXPECT_TRUE(director->IsStageRunning());
        late->Play(lateRoot, nullptr);
        script.onPrepareFrame = nullptr;
    };
    director->RunStage(2);
    EXPECT_EQ(script.prepareFrames, 2);
    ASSERT_NE(late->GetGraph(), nullptr);
    EXPECT_FALSE(director->IsInTimeLists(late->GetGraph()));
    director->RunStage(2);
    EXPECT_TRUE(director->IsInTimeLists(late->GetGraph()));

    // Released playables go at the next stage start.
    size_t live = director->GetLivePlayableCount();
    player->Stop();
    root->Release();
    director->RunStage(0);
    EXPECT_EQ(director->GetLivePlayableCount(), live - 1);
}

TEST_F(DirectorTest, ManualAndFixedGraphsAdvanceOnlyAsTheirModeSays) {
    TestPlayer* manual = MakePlayer();
    manual->mode = PlayableGraph::kManual;
    manual->Play(MakeNative(), nullptr);
    EXPECT_FALSE(director->IsInTimeLists(manual->GetGraph()));
    TestPlayer* fixed = MakePlayer();
    fixed->stage = 0;
    fixed->Play(MakeNative(), nullptr);
    TestPlayer* unscaled = MakePlayer();
    unscaled->mode = PlayableGraph::kUnscaledGameTime;
    unscaled->Play(MakeNative(), nullptr);

    director->AdvanceFrameGraphs();
    director->AdvanceFixedGraphs();
    director->AdvanceFixedGraphs();
    EXPECT_EQ(manual->GetTime(), 0.0);
    EXPECT_FLOAT_EQ(static_cast<float>(fixed->GetTime()), 0.04f);
    EXPECT_EQ(unscaled->GetTime(), 1.0);
    manual->SetTime(3.0);
    EXPECT_EQ(manual->GetTime(), 3.0);
}

TEST_F(DirectorTest, BindingNothingIsRefusedAndClassesWithoutCallbacksAreLookedUpOnce) {
    TestPlayer* player = MakePlayer();
    {
        LogCapture log;
        player->Play(nullptr, nullptr);
        EXPECT_TRUE(log.Has("The playable you are trying to bind is null."));
        PlayableGraph* graph = CreatePlayableGraph();
        graph->Bind(MakeNative(), nullptr, -1, nullptr);
        EXPECT_TRUE(log.Has("The player you are trying to bind is null."));
        EXPECT_TRUE(graph->m_Roots.empty());
        graph->Release();
    }
    EXPECT_EQ(player->GetGraph(), nullptr);

    FakeClass empty;
    empty.hasPrepareFrame = false;
    EXPECT_EQ(director->GetCallbackIndex(&empty), -1);
    int lookups = empty.lookups;
    EXPECT_EQ(lookups, 4);
    EXPECT_EQ(director->GetCallbackIndex(&empty), -1);
    EXPECT_EQ(empty.lookups, lookups);
    FakeClass full;
    int16_t index = director->GetCallbackIndex(&full);
    EXPECT_GT(index, 0);
    EXPECT_NE(director->GetCallbackEntry(index).methods[DirectorManager::kPrepareFrame], nullptr);
    EXPECT_EQ(director->GetCallbackEntry(index).methods[DirectorManager::kProcessFrame], nullptr);
}

TEST_F(DirectorTest, HooksFillTheirFrameSlots) {
    // Start-up installs the hooks once; the test puts the slots and lists back as it found them.
    const ModuleCallbacks slots = GetModuleCallbacks();
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    TestSupport::CallbackListScope unloaded(callbacks.assetsUnloaded);
    TestSupport::CallbackListScope frame(callbacks.graphicsFrame);
    TestSupport::CallbackListScope cleanup(callbacks.beforeObjectCleanup);
    DirectorManager::InstallHooks();
    ModuleCallbacks& filled = GetModuleCallbacks();
    for (auto slot : {filled.At<23>(), filled.At<24>(), filled.At<25>(), filled.At<26>(), filled.At<27>(),
                      filled.At<28>(), filled.At<29>(), filled.At<30>(), filled.At<31>()}) {
        EXPECT_NE(slot, nullptr);
    }
    uint32_t first = GeneratePlayableUniqueId();
    EXPECT_EQ(GeneratePlayableUniqueId(), first + 1);
    GetModuleCallbacks() = slots;
}

TEST_F(DirectorTest, ThePlayerStoresTheBehaviourFieldsDirectlyUnderItsRoot) {
    TypeTree tree;
    GenerateTypeTree(*MakePlayer(), tree, 0);
    TypeTreeIterator root = tree.Root();
    EXPECT_STREQ(root.FieldName(), "Base");
    EXPECT_STREQ(root.TypeName(), "DirectorPlayer");
    TypeTreeIterator first = root.FirstChild();
    ASSERT_FALSE(first.IsEnd());
    EXPECT_STREQ(first.FieldName(), "m_GameObject");
    TypeTreeIterator second = first.NextSibling();
    ASSERT_FALSE(second.IsEnd());
    EXPECT_STREQ(second.FieldName(), "m_Enabled");
    EXPECT_TRUE(second.NextSibling().IsEnd());
}
