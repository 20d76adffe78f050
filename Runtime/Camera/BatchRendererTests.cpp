#include "Runtime/Camera/BatchRenderer.h"
#include "Runtime/Camera/CullingFixture.h"
#include "Runtime/Camera/RenderQueueEntry.h"
#include "Runtime/Managers/BuildSettings.h"
#include "Runtime/Managers/ManagerContext.h"
#include "Tests/Support/ManagerFixture.h"

#include <gtest/gtest.h>

namespace {

using CullingTesting::TestRenderer;

class BatchRendererTest : public CullingTesting::CullingFixture {
protected:
    TestRenderer& Make(const char* name, bool batchable) {
        renderers.push_back(std::make_unique<TestRenderer>(draws, name, Vector3f(0.0f, 0.0f, 0.0f)));
        renderers.back()->batchable = batchable;
        renderers.back()->RefreshTransformAndBounds();
        return *renderers.back();
    }
    VisibleNode node;
    ChannelAssigns channels;
    std::vector<std::unique_ptr<TestRenderer>> renderers;
};

TEST_F(BatchRendererTest, RunsOfBatchableDrawsGoToTheBatchDrawAndSingleEntriesDrawAlone) {
    TestRenderer& a = Make("a", true);
    TestRenderer& b = Make("b", true);
    TestRenderer& solo = Make("solo", false);
    BatchRenderer batcher;
    batcher.Add(a, node, 0, channels);
    batcher.Flush();
    EXPECT_EQ(draws, (std::vector<std::string>{"draw a 0"}));
    draws.clear();
    batcher.Add(a, node, 1, channels);
    batcher.Add(b, node, 2, channels);
    // A renderer that cannot batch flushes the pending run first and draws at once.
    batcher.Add(solo, node, 3, channels);
    EXPECT_EQ(batcher.GetPendingCount(), 0u);
    batcher.Add(a, node, 4, channels);
    // Another pass set-up starts a new run.
    ChannelAssigns other;
    batcher.Add(b, node, 5, other);
    batcher.Flush();
    EXPECT_EQ(draws, (std::vector<std::string>{"batch 2 1", "draw solo 3", "draw a 4", "draw b 5"}));
}

TEST_F(BatchRendererTest, BatchesCarryTheDynamicBatchingSetting) {
    TestRenderer& a = Make("a", true);
    auto settings = TestSupport::MakeManagerInSlot<BuildSettings>(kBuildSettings);
    settings->enableDynamicBatching = false;
    {
        BatchRenderer batcher;
        batcher.Add(a, node, 0, channels);
        batcher.Add(a, node, 1, channels);
        batcher.Flush();
    }
    SetManagerInTable(kBuildSettings, nullptr);
    EXPECT_EQ(draws, (std::vector<std::string>{"batch 2 0"}));
}

TEST_F(BatchRendererTest, NodeDrawsNeedANodeQueue) {
    TestRenderer& a = Make("a", true);
    BatchRenderer batcher;
    batcher.AddNode(0, 0, channels);
    batcher.RenderNodeSingle(0, 0, channels);
    EXPECT_EQ(batcher.GetPendingCount(), 0u);
    RenderNodeQueue queue;
    a.materials.clear(); // an empty slot would make the default material
    const int32_t index = a.FillRenderNode(queue, 0, 0, -1);
    batcher.SetNodes(&queue);
    batcher.AddNode(index, 2, channels);
    batcher.AddNode(index, 3, channels);
    batcher.Flush();
    batcher.RenderNodeSingle(index, 4, channels);
    EXPECT_EQ(draws, (std::vector<std::string>{"batch 2 1", "draw a 4"}));
    queue.Release();
}

TEST(DrawBatchKey, LODFadesDifferOnlyBySignClassAndSixteenths) {
    struct Case {
        float a, b;
        bool differs;
    };
    for (const Case& c :
         {Case{-0.0f, 0.0f, false}, Case{0.5f, 0.53f, false}, Case{-0.5f, -0.5000005f, false}, Case{0.5f, 0.57f, true},
          Case{0.0f, 0.01f, true}, Case{-0.5f, -0.51f, true}, Case{-0.1f, 0.1f, true}}) {
        DrawBatchKey a, b;
        a.lodFade = c.a;
        b.lodFade = c.b;
        EXPECT_EQ(DrawBatchKey::Differs(a, b), c.differs) << c.a << " " << c.b;
    }
    DrawBatchKey a, b;
    b.subShaderWord = RenderQueueEntry::kMirroredBit;
    EXPECT_TRUE(DrawBatchKey::Differs(a, b));
}

TEST_F(BatchRendererTest, LODFadeAndWindingSignGoToTheDeviceAndKeywords) {
    ShaderPassContext context;
    const int32_t crossFade = ShaderKeywordMap::GetIndex("LOD_FADE_CROSSFADE");
    const int32_t percentage = ShaderKeywordMap::GetIndex("LOD_FADE_PERCENTAGE");
    ApplyLODFade(device, context, -0.25f);
    EXPECT_TRUE(context.keywords.IsEnabled(percentage));
    EXPECT_FALSE(context.keywords.IsEnabled(crossFade));
    ApplyLODFade(device, context, 0.5f);
    EXPECT_TRUE(context.keywords.IsEnabled(crossFade));
    EXPECT_FALSE(context.keywords.IsEnabled(percentage));
    ApplyLODFade(device, context, 0.0f);
    EXPECT_FALSE(context.keywords.IsEnabled(crossFade));
    EXPECT_FALSE(context.keywords.IsEnabled(percentage));
    const int32_t params = BuiltinShaderParamNames::FindVector("direv_WorldTransformParams");
    ASSERT_GE(params, 0);
    SetOddNegativeScale(device, true);
    EXPECT_EQ(device.GetBuiltinParamValues().vectors[params].w, -1.0f);
    SetOddNegativeScale(device, false);
    EXPECT_EQ(device.GetBuiltinParamValues().vectors[params].w, 1.0f);
}

TEST_F(BatchRendererTest, ReflectionProbesFlushAndWriteTheirBoxes) {
    TestRenderer& a = Make("a", true);
    BatchRenderer batcher;
    batcher.Add(a, node, 0, channels);
    batcher.Add(a, node, 1, channels);
    ReflectionProbeState state;
    state.probes[0].center = Vector3f(1.0f, 2.0f, 3.0f);
    state.probes[0].extents = Vector3f(1.0f, 1.0f, 1.0f);
    state.probes[0].textureID = 9;
    state.blend = 0.25f;
    ReflectionProbeState::Apply(batcher, state);
    EXPECT_EQ(draws, (std::vector<std::string>{"batch 2 1"}));
    const BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    const Vector4f min = values.vectors[BuiltinShaderParamNames::FindVector("direv_SpecCube0_BoxMin")];
    const Vector4f max = values.vectors[BuiltinShaderParamNames::FindVector("direv_SpecCube0_BoxMax")];
    EXPECT_EQ(min, Vector4f(0.0f, 1.0f, 2.0f, 0.25f));
    EXPECT_EQ(max, Vector4f(2.0f, 3.0f, 4.0f, 1.0f));
    EXPECT_EQ(values.vectors[BuiltinShaderParamNames::FindVector("direv_SpecCube1_BoxMin")].w, 1.0f);
    EXPECT_GE(batcher.GetProperties().FindTexture(FastPropertyName("direv_SpecCube0")), 0);
}

} // namespace
