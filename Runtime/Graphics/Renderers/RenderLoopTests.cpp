// The cameras' culling, render loop and forward path over mesh renderers on the recording device.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Graphics/Renderers/RendererFixture.h"
#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Managers/QualitySettings.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

using RendererTesting::RendererFixture;

class RenderLoopTest : public RendererFixture {
protected:
    void SetUp() override {
        RendererFixture::SetUp();
        Transform& transform = MakeObject("Camera");
        camera = static_cast<Camera*>(AddComponentByClassName(transform.GetGameObject(), "Camera"));
        ASSERT_NE(camera, nullptr);
        camera->SetClearFlags(Camera::kSolidColor);
        camera->SetRenderingPath(Camera::kPathForward);
    }
    void TearDown() override {
        GetCameraRegistry().SetCurrentCamera(nullptr);
        RendererFixture::TearDown();
        for (Direv::Material* material : materials) {
            DestroySingleObject(material);
        }
        materials.clear();
        shaders.clear();
    }
    Shader* MakeShaderFromText(const std::string& body, const std::string& name = "Test") {
        shaders.push_back(MakeShader(ShaderText(name, body)));
        return shaders.back().get();
    }
    static std::string LitPass(const std::string& name, const std::string& mode, const std::string& extra = "") {
        return Pass(name, "tags { \"LightMode\" = \"" + mode + "\" " + extra + "}");
    }
    Direv::Material* MaterialFor(Shader* shader) {
        Direv::Material* material = Direv::Material::CreateForShader(shader, 0);
        materials.push_back(material);
        return material;
    }
    MeshRenderer& Renderer(const Vector3f& position, std::initializer_list<Direv::Material*> slots) {
        MeshRenderer& renderer = MakeMeshRenderer(false);
        renderer.GetGameObject().GetTransformComponent()->SetLocalPosition(position);
        renderer.SetMesh(MakeMesh(int32_t(slots.size()))->GetInstanceID());
        renderer.SetMaterialCount(int32_t(slots.size()));
        int32_t slot = 0;
        for (Direv::Material* material : slots) {
            renderer.SetMaterialID(material != nullptr ? material->GetInstanceID() : 0, slot++);
        }
        ProcessPendingRendererRefreshes(true);
        return renderer;
    }
    // Culls and renders the camera as the registry does; the loop's lists stay for inspection.
    RenderLoop& Render() {
        device.drawPositions.clear();
        CullResults results;
        Camera::StandardCull(*camera, results);
        EXPECT_TRUE(results.valid);
        Camera::StandardRender(*camera, results, GetSharedPassContext(), kRenderSetupTarget);
        return camera->GetRenderLoop();
    }
    std::vector<float> DrawnDepths() const {
        std::vector<float> depths;
        for (const Vector3f& p : device.drawPositions) {
            depths.push_back(p.z);
        }
        return depths;
    }

    Camera* camera = nullptr;
    std::vector<TestSupport::ObjectHandle<Shader>> shaders;
    std::vector<Direv::Material*> materials;
};

TEST_F(RenderLoopTest, EntriesSplitByQueueAndCoverEveryMaterialSlot) {
    Shader* shader = MakeShaderFromText("subshader { " + LitPass("base", "ForwardBase") + "}");
    Direv::Material* opaque = MaterialFor(shader);
    opaque->SetCustomRenderQueue(2500);
    Direv::Material* transparent = MaterialFor(shader);
    transparent->SetCustomRenderQueue(2501);
    Renderer({0, 0, 5}, {opaque, nullptr, transparent});
    Renderer({0, 0, 6}, {opaque}).SetCastShadows(3); // shadows only
    RenderLoop& loop = Render();
    ASSERT_EQ(loop.GetOpaqueEntries().size(), 2u);
    EXPECT_EQ(loop.GetOpaqueEntries()[0].material, opaque);
    EXPECT_EQ(loop.GetOpaqueEntries()[1].material, Direv::Material::GetDefaultMaterial());
    EXPECT_EQ(loop.GetOpaqueEntries()[1].materialIndex, 1);
    ASSERT_EQ(loop.GetTransparentEntries().size(), 1u);
    EXPECT_EQ(loop.GetTransparentEntries()[0].queue, 2501);
    EXPECT_EQ(loop.GetTransparentEntries()[0].subMeshIndex, 2);
}

TEST_F(RenderLoopTest, ReplacementShadersMatchTagsOrTakeTheirFirstSubShader) {
    Shader* tagged = MakeShaderFromText(
        "subshader { tags { \"RenderType\" = \"Opaque\" } " + LitPass("p", "Always") + "}", "Tagged");
    Shader* untagged = MakeShaderFromText("subshader { " + LitPass("p", "Always") + "}", "Untagged");
    Shader* replacement =
        MakeShaderFromText("subshader { tags { \"RenderType\" = \"Other\" } " + LitPass("a", "Always") + "}\n" +
                               "subshader { tags { \"RenderType\" = \"Opaque\" \"Queue\" = \"Transparent\" } " +
                               LitPass("b", "Always") + "}",
                           "Replacement");
    Renderer({0, 0, 5}, {MaterialFor(tagged), MaterialFor(untagged)});
    CullResults results;
    Camera::CullForRequest(*camera, replacement, "RenderType", results);
    RenderLoop& loop = camera->GetRenderLoop();
    RenderLoop::Run(loop, 1, results, nullptr);
    ASSERT_EQ(loop.GetTransparentEntries().size(), 1u); // the matched sub-shader's queue
    EXPECT_TRUE(loop.GetOpaqueEntries().empty());
    EXPECT_EQ(loop.GetTransparentEntries()[0].shader, replacement);
    EXPECT_EQ(loop.GetTransparentEntries()[0].GetSubShaderIndex(), 1);
    CullResults any;
    Camera::CullForRequest(*camera, replacement, "", any);
    RenderLoop::Run(loop, 1, any, nullptr);
    ASSERT_EQ(loop.GetOpaqueEntries().size(), 2u);
    EXPECT_EQ(loop.GetOpaqueEntries()[0].GetSubShaderIndex(), 0);
    EXPECT_EQ(loop.GetOpaqueEntries()[1].GetSubShaderIndex(), 0);
}

TEST_F(RenderLoopTest, TransparentDistancesAlongTheViewAxisForOrthographicCameras) {
    Shader* shader = MakeShaderFromText("subshader { " + LitPass("base", "ForwardBase") + "}");
    Direv::Material* material = MaterialFor(shader);
    material->SetCustomRenderQueue(3000);
    Renderer({0, 0, 4}, {material});
    RenderLoop& perspective = Render();
    ASSERT_EQ(perspective.GetTransparentEntries().size(), 1u);
    EXPECT_FALSE(perspective.GetSortByViewDepth());
    const Vector3f centre = perspective.GetTransparentEntries()[0].visibleNode->worldBounds.m_Center;
    EXPECT_FLOAT_EQ(perspective.GetTransparentEntries()[0].sortDistance, -SqrMagnitude(centre));
    EXPECT_FLOAT_EQ(perspective.GetTransparentEntries()[0].viewDepth, centre.z);
    camera->SetOrthographic(true);
    RenderLoop& orthographic = Render();
    EXPECT_TRUE(orthographic.GetSortByViewDepth());
    EXPECT_FLOAT_EQ(orthographic.GetTransparentEntries()[0].sortDistance, -centre.z);
}

TEST_F(RenderLoopTest, WireframeFlagSurvivesRunEvenWhenADrawThrows) {
    Shader* shader = MakeShaderFromText("subshader { " + LitPass("base", "ForwardBase") + "}");
    Renderer({0, 0, 5}, {MaterialFor(shader)});
    device.SetWireframe(true);
    Render();
    EXPECT_TRUE(device.GetWireframe());
    ASSERT_FALSE(device.drawPositions.empty());
    CullResults results;
    Camera::StandardCull(*camera, results);
    device.throwOnDraw = true;
    EXPECT_THROW(RenderLoop::Run(camera->GetRenderLoop(), 1, results, nullptr), std::runtime_error);
    device.throwOnDraw = false;
    EXPECT_TRUE(device.GetWireframe());
    EXPECT_EQ(camera->GetRenderLoop().GetCullResults(), nullptr);
}

TEST_F(RenderLoopTest, OpaqueDrawsNearFirstTransparentFarFirstAndSortingLayersFirstOfAll) {
    Shader* shader = MakeShaderFromText("subshader { " + LitPass("base", "ForwardBase") + "}");
    Direv::Material* opaque = MaterialFor(shader);
    Direv::Material* transparent = MaterialFor(shader);
    transparent->SetCustomRenderQueue(3000);
    Renderer({0, 0, 20}, {opaque});
    Renderer({0, 0, 10}, {opaque});
    Renderer({0, 0, 30}, {transparent});
    Renderer({0, 0, 40}, {transparent});
    Render();
    EXPECT_EQ(DrawnDepths(), (std::vector<float>{10, 20, 40, 30}));
    // An opaque-queue object on sorting layer value -1 draws before everything of layer value 0 in its list.
    Direv::Material* late = MaterialFor(shader);
    late->SetCustomRenderQueue(2400);
    Renderer({0, 0, 50}, {late}).SetSortingValue(BaseRenderer::ComputeSortingValue(-1, 0));
    Render();
    EXPECT_EQ(DrawnDepths(), (std::vector<float>{50, 10, 20, 40, 30}));
}

TEST_F(RenderLoopTest, PassUsabilityFollowsLightsOptionsAndFallbacks) {
    QualitySetting& quality = const_cast<QualitySetting&>(GetCurrentQualitySetting());
    const QualitySetting saved = quality;
    quality.pixelLightCount = 0;
    quality.softVegetation = false;
    Shader* lit = MakeShaderFromText("subshader { " + LitPass("base", "ForwardBase") + LitPass("add", "ForwardAdd") +
                                     LitPass("soft", "Always", "\"RequireOptions\" = \"SoftVegetation\"") + "}\n" +
                                     "subshader { " + LitPass("v", "Vertex") + LitPass("vlm", "VertexLM") +
                                     LitPass("rgbm", "VertexLMRGBM") + "}");
    MeshRenderer& renderer = Renderer({0, 0, 5}, {MaterialFor(lit)});
    Render();
    EXPECT_EQ(device.drawPositions.size(), 1u); // FORWARDBASE only
    quality.softVegetation = true;
    Render();
    EXPECT_EQ(device.drawPositions.size(), 2u);
    quality.softVegetation = false;
    // On the vertex-lit path a lightmapped object takes the lightmapped fallback's lightmap pass.
    camera->SetRenderingPath(Camera::kPathVertexLit);
    renderer.SetLightmapIndex(0);
    ProcessPendingRendererRefreshes(true);
    RenderLoop& loop = Render();
    EXPECT_EQ(device.drawPositions.size(), 1u);
    ASSERT_EQ(loop.GetOpaqueEntries().size(), 1u);
    const RuntimeShader& runtime = *lit->GetRuntimeShader();
    EXPECT_EQ(loop.GetOpaqueEntries()[0].GetSubShaderIndex(), runtime.perPathSubShader[1]);
    quality = saved;
}

TEST_F(RenderLoopTest, CustomRenderObjectsRenderOnceAtTheirQueue) {
    struct Recorder : CustomRenderObject {
        std::vector<int32_t> queues;
        void RenderAtQueue(Camera&, int32_t queue) override { queues.push_back(queue); }
    };
    Recorder halo;
    GetCameraRegistry().RegisterRenderObject(&halo, 3000);
    Shader* shader = MakeShaderFromText("subshader { " + LitPass("base", "ForwardBase") + "}");
    Direv::Material* early = MaterialFor(shader);
    early->SetCustomRenderQueue(2600);
    Direv::Material* late = MaterialFor(shader);
    late->SetCustomRenderQueue(3100);
    Renderer({0, 0, 10}, {early});
    Renderer({0, 0, 20}, {late});
    Render();
    EXPECT_EQ(halo.queues, (std::vector<int32_t>{3000}));
    // Without entries at or above its queue it renders after the list, and an empty list still runs it.
    halo.queues.clear();
    late->SetCustomRenderQueue(2700);
    Render();
    EXPECT_EQ(halo.queues, (std::vector<int32_t>{3000}));
    GetCameraRegistry().UnregisterRenderObject(&halo);
}

TEST(ForwardPassSort, ParallelSortEqualsTheOneThreadSort) {
    TestSupport::JobSystemScope jobs(3);
    std::mt19937 random(7);
    std::vector<RenderQueueEntry> entries(2500);
    for (RenderQueueEntry& entry : entries) {
        entry = RenderQueueEntry{};
        entry.queue = int16_t(2000 + random() % 3);
        entry.sortingValue = 0x80008000u + random() % 2;
        entry.sortDistance = -float(random() % 50);
        entry.lightmapIndices = random() % 3;
        entry.batchOrder = uint16_t(random() % 2);
    }
    std::vector<ForwardPassRecord> records;
    for (int32_t i = 0; i < 10000; ++i) {
        const uint32_t pass = uint32_t(i % 4);
        records.push_back({nullptr, int32_t(i % 2500), pass | (pass == 0 ? 1u << 24 : 0u)});
    }
    for (bool opaque : {true, false}) {
        std::vector<ForwardPassRecord> parallel = records;
        std::vector<ForwardPassRecord> single = records;
        std::shuffle(parallel.begin(), parallel.end(), random);
        SortForwardPassRecords(parallel.data(), parallel.size(), entries.data(), opaque, true, true);
        SortForwardPassRecords(single.data(), single.size(), entries.data(), opaque, true, false);
        ASSERT_EQ(parallel.size(), single.size());
        for (size_t i = 0; i < single.size(); ++i) {
            ASSERT_EQ(parallel[i].entryIndex, single[i].entryIndex) << i;
            ASSERT_EQ(parallel[i].passInfo, single[i].passInfo) << i;
        }
    }
}

} // namespace
