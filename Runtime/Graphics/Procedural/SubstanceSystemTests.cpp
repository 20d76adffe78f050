#include "Runtime/Graphics/Procedural/SubstanceSystem.h"

#include "Runtime/Graphics/Image/ImageView.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Tests/Support/ProceduralFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using TestSupport::ProceduralFixture;

class SubstanceSystemTest : public ProceduralFixture {
protected:
    // Posts a 4x4 RGBA8 output for a material's first texture, as the worker would.
    static void PostOutput(SubstanceSystem& system, ProceduralMaterial& material, uint8_t fill) {
        SubstanceCommand command(kSubstanceOutput, material.GetInstanceID());
        command.result.textureID = material.GetTextures()[0].GetInstanceID();
        command.result.output = SubstanceGeneratedOutput();
        command.result.output.pixels = static_cast<uint8_t*>(OnMalloc(64, 16));
        std::memset(command.result.output.pixels, fill, 64);
        command.result.output.width = 4;
        command.result.output.height = 4;
        command.result.output.mipCount = 1;
        system.PostMessage(command, true);
    }
    size_t UploadCount(ProceduralMaterial& material) { return UploadsOf(*material.GetTextures()[0]).size(); }
};

TEST_F(SubstanceSystemTest, FortyMaterialsAreUploadedAnUpdateAndADestroyedOnesOutputsAreFreed) {
    SubstanceSystem& system = StartSystem();
    ASSERT_TRUE(Drain());
    std::vector<ProceduralMaterial*> materials;
    for (int i = 0; i < 45; ++i) {
        materials.push_back(MakeMaterial("Sand", {211}, LoadIdle, 0, false));
    }
    for (auto it = materials.rbegin(); it != materials.rend(); ++it) {
        PostOutput(system, **it, 0x11);
    }
    std::sort(materials.begin(), materials.end(),
              [](ProceduralMaterial* a, ProceduralMaterial* b) { return a->GetInstanceID() < b->GetInstanceID(); });

    system.Update(true);
    for (size_t i = 0; i < materials.size(); ++i) {
        EXPECT_EQ(UploadCount(*materials[i]), i < 40 ? 1u : 0u) << i;
    }
    EXPECT_EQ(system.GetFinished().size(), 5u);
    EXPECT_EQ(system.GetOutputsPending(), 5);

    DestroySingleObject(materials.back());
    materials.pop_back();
    system.Update(true);
    EXPECT_TRUE(system.GetFinished().empty());
    EXPECT_EQ(system.GetOutputsPending(), 0);
    for (ProceduralMaterial* material : materials) {
        EXPECT_EQ(UploadCount(*material), 1u);
    }
}

TEST_F(SubstanceSystemTest, LinkRequestsBetweenUpdatesAreLinkedTogether) {
    SubstanceSystem& system = StartSystem();
    ProceduralMaterial* rock = MakeMaterial("Rock", {201}, LoadIdle, 0, false);
    ProceduralMaterial* sand = MakeMaterial("Sand", {211}, LoadIdle, 0, false);
    EXPECT_FALSE(system.QueueLink(*rock));
    EXPECT_FALSE(system.QueueLink(*sand));
    EXPECT_TRUE(system.QueueLink(*rock)) << "already waiting";
    auto kinds = [&](uint32_t kind) {
        return std::count_if(system.GetQueue().begin(), system.GetQueue().end(),
                             [&](const SubstanceCommand& command) { return command.kind == kind; });
    };
    EXPECT_EQ(kinds(kSubstanceWaitForLink), 2);
    EXPECT_EQ(kinds(kSubstanceLink), 0);
    ASSERT_TRUE(Drain());
    EXPECT_EQ(substanceTestCallCount("substanceLinkerContextInit"), 1u);
    ASSERT_TRUE(rock->GetState().IsLinked());
    ASSERT_TRUE(sand->GetState().IsLinked());
    EXPECT_EQ(rock->GetHandle(), sand->GetHandle());
    EXPECT_EQ(system.GetRegisteredMaterials(rock->GetHandle()),
              (std::set<int32_t>{rock->GetInstanceID(), sand->GetInstanceID()}));
}

TEST_F(SubstanceSystemTest, RenderOptionsSpareCoresAndBudgetTheLinkByItsTier) {
    SubstanceSystem& system = StartSystem();
    ProceduralMaterial* rock = MakeMaterial("Rock", {201}, LoadIdle, 0, false);
    ASSERT_TRUE(Link(*rock));
    SubstanceLinkedData* linked = rock->GetState().linkedData;
    system.SetProcessorCountForTests(6);

    struct Cores {
        int32_t usage, busy;
    };
    for (Cores c : {Cores{2, 3}, Cores{1, 1}, Cores{0, 32}}) {
        system.SetProcessorUsage(c.usage);
        system.SetMemoryBudget(linked, true, false);
        const std::vector<uint8_t> options = substanceTestLastRenderOptions();
        ASSERT_EQ(options.size(), kSubstanceRenderOptionsSize);
        for (int32_t core = 0; core < 32; ++core) {
            EXPECT_EQ(options[size_t(4 + core)], core < c.busy ? 9 : 1) << "usage " << c.usage << " core " << core;
        }
    }

    struct Budget {
        int32_t tier;
        bool active;
        uint64_t bytes;
    };
    const Budget budgets[] = {
        {5, true, 67108864}, {2, true, 268435456}, {4, false, 1}, {3, false, 0}, {1, false, 134217728}};
    for (Budget b : budgets) {
        (b.active ? linked->activeTier : linked->idleTier) = b.tier;
        system.SetMemoryBudget(linked, b.active, false);
        const std::vector<uint8_t> options = substanceTestLastRenderOptions();
        uint64_t bytes = 0;
        std::memcpy(&bytes, options.data() + 72, sizeof(bytes));
        EXPECT_EQ(bytes, b.bytes) << "tier " << b.tier << (b.active ? " active" : " idle");
    }
}

TEST_F(SubstanceSystemTest, EngineErrorsNameTheirMaterial) {
    SubstanceSystem& system = StartSystem();
    ProceduralMaterial* rock = MakeMaterial("Rock", {201}, LoadIdle, 0, false);
    ProceduralMaterial* gone = MakeMaterial("Sand", {211}, LoadIdle, 0, false);
    const int32_t rockID = rock->GetInstanceID();
    const int32_t goneID = gone->GetInstanceID();
    DestroySingleObject(gone);
    std::thread worker([&] {
        system.ReportError("Failed to start substance computation", rockID, 7);
        system.ReportError("Failed to start substance computation", goneID, 9);
    });
    worker.join();
    ASSERT_TRUE(Drain());
    EXPECT_TRUE(log.Has("Failed to start substance computation Material(Rock) Error Code (7)"));
    EXPECT_TRUE(log.Has("Failed to start substance computation Material(INVALID) Error Code (9)"));
}

TEST_F(SubstanceSystemTest, AnImageRequestEndsOnlyWithItsPixelsWhileTheLockIsContended) {
    SubstanceSystem& system = StartSystem();
    ASSERT_TRUE(Drain());
    auto* source = static_cast<Texture2D*>(ProduceObject(kTexture2DClassID, 0, kMemTexture, kCreateObjectDefault));
    ASSERT_TRUE(source->InitTexture(2, 2, kTexFormatRGBA32, 0));
    const ColorRGBA32 colors[4] = {ColorRGBA32(1, 2, 3, 4), ColorRGBA32(5, 6, 7, 8), ColorRGBA32(9, 10, 11, 12),
                                   ColorRGBA32(13, 14, 15, 16)};
    source->SetPixels32(0, colors, 4);
    const int32_t sourceID = source->GetInstanceID();

    std::atomic<bool> done{false};
    int32_t early = 0;
    std::thread worker([&] {
        for (int round = 0; round < 1000; ++round) {
            system.Lock();
            system.Unlock();
            ImageBuffer image;
            system.RequestImage(0, sourceID, image);
            // Top row first: the texture's last row.
            if (image.GetImageData() == nullptr || image.GetWidth() != 2 || image.GetRowPtr(0)[0] != 9) {
                ++early;
            }
        }
        done.store(true);
    });
    // A second thread posting under the lock keeps its waiter's wake-ups coming meanwhile.
    std::thread poster([&] {
        while (!done.load()) {
            system.Lock();
            std::this_thread::yield();
            system.Unlock();
        }
    });
    while (!done.load()) {
        if (system.TryLock()) {
            std::this_thread::yield();
            system.Unlock();
        }
        system.Update(true);
    }
    worker.join();
    poster.join();
    EXPECT_EQ(early, 0);
    DestroySingleObject(source);
}

} // namespace
