#include "Runtime/Director/Playable.h"

#include "Runtime/Director/DirectorManager.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ObjectModel.h"

#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <set>
#include <vector>

using TestSupport::LogCapture;

namespace {

class PlayableTest : public ::testing::Test {
protected:
    void SetUp() override { TestSupport::EnsureObjectModel(); }
    // Native playables are owned by the test.
    Playable* Make() {
        owned.push_back(std::make_unique<Playable>());
        return owned.back().get();
    }
    std::vector<std::unique_ptr<Playable>> owned;
};

uint64_t HashOf(std::initializer_list<const Playable*> visited) {
    uint64_t hash = 0;
    for (const Playable* p : visited) {
        hash ^= std::rotl(p->GetVersion() * 0x106689D45497FDB5ull, 1);
    }
    return hash;
}

struct Visit {
    std::set<const Playable*> called;
    uint64_t hash;
};
Visit Traverse(Playable* root, bool visitPlaying) {
    Visit visit;
    PlayableTraverseContext context;
    context.call = [](Playable& p, const FrameData&, void* user) { static_cast<Visit*>(user)->called.insert(&p); };
    context.userData = &visit;
    context.visitPlayingInputs = visitPlaying;
    PlayableTraverse(context, FrameData(), root);
    visit.hash = context.hash;
    EXPECT_TRUE(context.native);
    return visit;
}

} // namespace

TEST_F(PlayableTest, AppendingBeyondTheCapacityMovesToTheNextSizeClass) {
    Playable* mixer = Make();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(mixer->SetInput(Make(), -1));
    }
    EXPECT_EQ(mixer->GetConnections().sizeClass, 0);
    int32_t inUse = GetPlayableConnectionPool().GetInUseCount(1);
    ASSERT_TRUE(mixer->SetInput(Make(), -1));
    EXPECT_EQ(mixer->GetConnections().sizeClass, 1);
    EXPECT_EQ(mixer->GetConnections().inputs.capacity(), 8u);
    EXPECT_EQ(GetPlayableConnectionPool().GetInUseCount(1), inUse + 1);
    EXPECT_EQ(mixer->GetInputCount(), 4);
    EXPECT_EQ(mixer->GetInputWeight(3), 1.0f);
    EXPECT_EQ(mixer->GetOutputCount(), 1);

    // Ports that do not exist and the blocking marker are refused without touching the arrays.
    EXPECT_FALSE(mixer->SetInput(Make(), 4));
    EXPECT_FALSE(mixer->SetInput(Make(), -2));
    ASSERT_TRUE(mixer->SetInput(PlayableMarker(), 2));
    EXPECT_FALSE(mixer->SetInput(Make(), 2));
    EXPECT_EQ(mixer->GetInputCount(), 4);

    mixer->SetInputWeight(1, 0.25f);
    mixer->SetInputWeight(1, -0.5f);
    mixer->SetInputWeight(9, 0.5f);
    EXPECT_EQ(mixer->GetInputWeight(1), 0.25f);
    EXPECT_EQ(mixer->GetInputWeight(9), -1.0f);

    for (int i = 0; i < 70; ++i) {
        ASSERT_TRUE(mixer->SetInput(nullptr, -1));
    }
    EXPECT_EQ(mixer->GetConnections().sizeClass, 4);
    EXPECT_GE(mixer->GetConnections().inputs.capacity(), 75u);
}

TEST_F(PlayableTest, ConnectingAnOutputTwiceIsRefusedAfterTheInputSideIsMade) {
    Playable* clip = Make();
    Playable* first = Make();
    Playable* second = Make();
    ASSERT_TRUE(Playable::Connect(clip, first, 0, -1));
    LogCapture log;
    EXPECT_FALSE(Playable::Connect(clip, second, 0, -1));
    EXPECT_TRUE(log.Has("Cannot connect output 0, it is already connected"));
    EXPECT_EQ(clip->GetOutput(0), first);
    EXPECT_EQ(second->GetInput(0), clip);
    EXPECT_FALSE(clip->SetOutput(second, 1));
    EXPECT_TRUE(log.Has("attempting to explicitely set an output connection to a non-existing port"));
}

TEST_F(PlayableTest, DisconnectClearsBothSidesAndRefusesMissingPorts) {
    Playable* mixer = Make();
    Playable* clips[3] = {Make(), Make(), Make()};
    for (Playable* clip : clips) {
        ASSERT_TRUE(Playable::Connect(clip, mixer, 0, -1));
    }
    mixer->SetInputWeight(1, 0.5f);
    {
        LogCapture log;
        EXPECT_FALSE(mixer->Disconnect(3));
        EXPECT_TRUE(log.Has("Attempt to disconnect invalid input (3)"));
    }
    EXPECT_EQ(mixer->GetInput(2), clips[2]);
    ASSERT_TRUE(mixer->Disconnect(1));
    EXPECT_EQ(mixer->GetInput(1), nullptr);
    EXPECT_EQ(mixer->GetInputWeight(1), 0.5f);
    EXPECT_EQ(clips[1]->GetOutput(0), nullptr);
    EXPECT_EQ(mixer->GetInputCount(), 3);

    mixer->ClearInputs();
    EXPECT_EQ(mixer->GetInputCount(), 0);
    EXPECT_EQ(clips[0]->GetOutput(0), nullptr);
    // Still connectable as a source.
    EXPECT_TRUE(Playable::Connect(mixer, Make(), 0, -1));
}

TEST_F(PlayableTest, TraversalCutsZeroWeightsAndVisitsPlayingInputsOnlyWhenAsked) {
    Playable* root = Make();
    Playable* weighted = Make();
    Playable* pausedZero = Make();
    Playable* playingZero = Make();
    for (Playable* input : {weighted, pausedZero, playingZero}) {
        ASSERT_TRUE(Playable::Connect(input, root, 0, -1));
    }
    root->SetInputWeight(1, 0.0f);
    root->SetInputWeight(2, 0.0f);
    pausedZero->SetPlayState(0);

    Visit playing = Traverse(root, true);
    EXPECT_EQ(playing.called, (std::set<const Playable*>{root, weighted}));
    EXPECT_EQ(playing.hash, HashOf({root, weighted, playingZero}));
    Visit plain = Traverse(root, false);
    EXPECT_EQ(plain.called, playing.called);
    EXPECT_EQ(plain.hash, HashOf({root, weighted}));

    // Any connection attempt below the root changes the tree's hash.
    weighted->SetInput(nullptr, -1);
    EXPECT_NE(Traverse(root, true).hash, playing.hash);
}

TEST_F(PlayableTest, ThePoolRefillsClassesThatMissed) {
    // A pool of its own: the director's would keep what each run of the test made it grow by.
    PlayableConnectionPool pool;
    pool.Initialize(1.0f);
    std::vector<PlayableConnections*> taken;
    for (int i = 0; i < 4; ++i) {
        taken.push_back(pool.Acquire(3));
    }
    for (PlayableConnections* record : taken) {
        pool.Release(record);
    }
    taken.clear();
    pool.Trim(); // the class has free records again: nothing is added
    int32_t created = pool.GetCreatedCount(3);
    EXPECT_EQ(created, 4);
    // Drain the free records of class 3, then miss once.
    while (pool.GetCreatedCount(3) == created) {
        taken.push_back(pool.Acquire(3));
    }
    EXPECT_TRUE(pool.HasMissed());
    int32_t afterMiss = pool.GetCreatedCount(3);
    pool.Trim();
    EXPECT_FALSE(pool.HasMissed());
    EXPECT_EQ(pool.GetCreatedCount(3), afterMiss * 2);
    int32_t inUse = pool.GetInUseCount(3);
    for (PlayableConnections* record : taken) {
        pool.Release(record);
    }
    EXPECT_EQ(pool.GetInUseCount(3), inUse - static_cast<int32_t>(taken.size()));
    pool.Cleanup();
}
