// The replacement and depth passes over mesh renderers on the recording device.

#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/ReplacementPass.h"
#include "Runtime/Graphics/Renderers/CameraRenderFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

using RendererTesting::CameraRenderFixture;

TEST(ReplacementSortKey, PacksSubShaderBatchCoarseDepthAndMaterial) {
    struct Case {
        int32_t subShader, staticBatch;
        float depth;
        int32_t material;
        uint32_t key;
    };
    const Case cases[] = {
        {3, 0x1FF, -2.0f, 0x46, 0x1FFE0030u},
        {0, 0, -0.0f, 0, 0x00040000u},
        {31, 0x100, 0.0f, 0x3F, 0xF80001F0u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MakeReplacementSortKey(c.subShader, c.staticBatch, c.depth, c.material), c.key) << c.subShader;
    }
    // Nearer objects (smaller magnitude in front of the camera) come first; the sub-shader outranks depth.
    EXPECT_LT(MakeReplacementSortKey(0, 0, -1.0f, 2), MakeReplacementSortKey(0, 0, -100.0f, 2));
    EXPECT_LT(MakeReplacementSortKey(0, 0, -1000.0f, 2), MakeReplacementSortKey(1, 0, -1.0f, 2));
}

TEST(ReplacementSortOrder, SortingValueThenKeyThenLaterBatchOrderFirst) {
    ReplacementSortItem items[] = {
        {5, 0, 0, nullptr, 0, 0.0f, 2, 0}, {5, 1, 0, nullptr, 0, 0.0f, 1, 0}, {7, 2, 0, nullptr, 0, 0.0f, 1, 0},
        {5, 3, 0, nullptr, 0, 0.0f, 1, 9}, {4, 4, 0, nullptr, 0, 0.0f, 1, 0},
    };
    SortReplacementItems(items, std::size(items));
    std::vector<int32_t> order;
    for (const ReplacementSortItem& item : items) {
        order.push_back(item.nodeIndex);
    }
    EXPECT_EQ(order, (std::vector<int32_t>{4, 3, 1, 2, 0}));
}

TEST(ReplacementSortOrder, LargeArraysSortAcrossJobs) {
    TestSupport::JobSystemScope jobs;
    std::mt19937 random(7);
    std::vector<DepthSortItem> depth(5000);
    std::vector<ReplacementSortItem> replacement(3000);
    for (DepthSortItem& item : depth) {
        item = {uint32_t(random()), 0, 0, nullptr, 0, 0.0f};
    }
    for (ReplacementSortItem& item : replacement) {
        item = {uint32_t(random() % 64), 0, 0, nullptr, 0, 0.0f, uint32_t(random() % 4), uint16_t(random() % 8)};
    }
    SortDepthItems(depth.data(), depth.size());
    SortReplacementItems(replacement.data(), replacement.size());
    EXPECT_TRUE(std::is_sorted(depth.begin(), depth.end(), &DepthSortLess));
    EXPECT_TRUE(std::is_sorted(replacement.begin(), replacement.end(), &ReplacementSortLess));
}

class ReplacementPassTest : public CameraRenderFixture {
protected:
    void SetUp() override {
        CameraRenderFixture::SetUp();
        GetCameraRegistry().SetCurrentCamera(camera);
    }
    std::string Tagged(const char* renderType, const std::string& passes) {
        return std::string("subshader { tags { \"RenderType\" = \"") + renderType + "\" } " + passes + "}\n";
    }
    std::string Caster() { return LitPass("caster", "ShadowCaster"); }
    void Cull(CullResults& results) {
        Camera::StandardCull(*camera, results);
        ASSERT_TRUE(results.valid);
    }
};

TEST_F(ReplacementPassTest, ARendererWithThreeMaterialsGivesThreeItemsAndOneNode) {
    Shader* own = MakeShaderFromText(Tagged("Opaque", Pass("p")), "Own");
    Shader* replacement = MakeShaderFromText(Tagged("Opaque", Pass("r")), "Replacement");
    Direv::Material* material = MaterialFor(own);
    Renderer({0, 0, 5}, {material, material, material});
    CullResults results;
    Cull(results);
    ReplacementPass* pass = ReplacementPass::CreateFromNodes(results.visibleNodes, replacement, "RenderType");
    EXPECT_EQ(pass->GetItems().size(), 3u);
    EXPECT_EQ(pass->GetNodes().GetNodeCount(), 1);
    pass->Submit(GetSharedPassContext());
    EXPECT_EQ(DrawnDepths(), (std::vector<float>{5, 5, 5}));
}

TEST_F(ReplacementPassTest, AnEmptyTagDrawsEveryObjectWithEveryPassOfTheFirstSubShader) {
    Shader* tagged = MakeShaderFromText(Tagged("Opaque", Pass("p")), "Tagged");
    Shader* untagged = MakeShaderFromText("subshader { " + Pass("p") + "}", "Untagged");
    Shader* replacement =
        MakeShaderFromText(Tagged("Other", Pass("a") + Pass("b")) + Tagged("Opaque", Pass("c")), "Replacement");
    Renderer({0, 0, 5}, {MaterialFor(tagged)});
    Renderer({0, 0, 6}, {MaterialFor(untagged)});
    CullResults results;
    Cull(results);
    ReplacementPass* pass = ReplacementPass::CreateFromNodes(results.visibleNodes, replacement, "");
    ASSERT_EQ(pass->GetItems().size(), 2u);
    for (const ReplacementSortItem& item : pass->GetItems()) {
        EXPECT_EQ(item.subShaderIndex, 0);
        EXPECT_EQ(item.shader, replacement);
    }
    pass->Submit(GetSharedPassContext());
    // Nearer first, both passes of sub-shader 0 each.
    EXPECT_EQ(DrawnDepths(), (std::vector<float>{5, 5, 6, 6}));
}

TEST_F(ReplacementPassTest, AShaderWithoutTheTagIsNotDrawnByATaggedPass) {
    Shader* tagged = MakeShaderFromText(Tagged("Opaque", Pass("p")), "Tagged");
    Shader* untagged = MakeShaderFromText("subshader { " + Pass("p") + "}", "Untagged");
    Shader* depthNormals = MakeShaderFromText(Tagged("Opaque", Pass("n")), "DepthNormals");
    Renderer({0, 0, 5}, {MaterialFor(untagged)});
    Renderer({0, 0, 6}, {MaterialFor(tagged)});
    CullResults results;
    Cull(results);
    ReplacementPass::RenderNodes(results.visibleNodes, depthNormals, "RenderType", GetSharedPassContext());
    EXPECT_EQ(DrawnDepths(), (std::vector<float>{6}));
}

TEST_F(ReplacementPassTest, TheDepthPassDrawsOpaqueShadowCastersOnly) {
    Shader* caster = MakeShaderFromText("subshader { " + Pass("p") + Caster() + "}", "Caster");
    Shader* plain = MakeShaderFromText("subshader { " + Pass("p") + "}", "Plain");
    Direv::Material* transparent = MaterialFor(caster);
    transparent->SetCustomRenderQueue(2501);
    Renderer({0, 0, 5}, {MaterialFor(caster)});
    Renderer({0, 0, 6}, {transparent});
    Renderer({0, 0, 7}, {MaterialFor(plain)});
    Renderer({0, 0, 8}, {nullptr}); // an empty slot is skipped, not drawn with the default material
    CullResults results;
    Cull(results);
    RenderLoop& loop = camera->GetRenderLoop();
    loop.BuildEntries(results);
    ASSERT_EQ(loop.GetTransparentEntries().size(), 1u);
    DepthPass* overTransparent = DepthPass::CreateFromEntries(loop.GetTransparentEntries(), nullptr, -1, false);
    EXPECT_TRUE(overTransparent->GetItems().empty());
    overTransparent->Submit(GetSharedPassContext());
    EXPECT_TRUE(device.drawPositions.empty());

    DepthPass::RenderEntries(loop.GetOpaqueEntries(), nullptr, -1, false, GetSharedPassContext());
    EXPECT_EQ(DrawnDepths(), (std::vector<float>{5}));
    device.drawPositions.clear();
    DepthPass::RenderNodes(results.visibleNodes, nullptr, -1, false, GetSharedPassContext());
    EXPECT_EQ(DrawnDepths(), (std::vector<float>{5}));
}

TEST_F(ReplacementPassTest, TheDepthPassSkipsShadowOnlyRenderersAndDrawsWithTheReplacementCaster) {
    Shader* own = MakeShaderFromText(Tagged("Opaque", Pass("p")), "Own");
    Shader* replacement = MakeShaderFromText(Tagged("Opaque", Pass("p") + Caster()), "Replacement");
    Direv::Material* material = MaterialFor(own);
    Renderer({0, 0, 5}, {material});
    Renderer({0, 0, 6}, {material}).SetCastShadows(3);
    CullResults results;
    Cull(results);
    const ShaderTagID renderType = GetShaderTagID("RenderType");
    DepthPass* pass = DepthPass::CreateFromNodes(results.visibleNodes, replacement, renderType, true);
    ASSERT_EQ(pass->GetItems().size(), 1u);
    EXPECT_EQ(pass->GetItems()[0].shader, replacement);
    pass->Submit(GetSharedPassContext());
    EXPECT_EQ(DrawnDepths(), (std::vector<float>{5}));
}

} // namespace
