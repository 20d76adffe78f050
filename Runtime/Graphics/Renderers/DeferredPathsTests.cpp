// The deferred shading and legacy deferred lighting paths of the render loop over mesh renderers, on the
// recording device, with the lighting services of a scene without lights.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/DeferredLighting.h"
#include "Runtime/Camera/DeferredMaterials.h"
#include "Runtime/Camera/DeferredShading.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/LegacyDeferred.h"
#include "Runtime/Camera/LightLayerStencilTable.h"
#include "Runtime/Camera/LightingServices.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/RenderingCommandBuffer.h"
#include "Runtime/Graphics/Renderers/CameraRenderFixture.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TemporaryTexturePool.h"
#include "Runtime/Managers/QualitySettings.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Tests/Support/ManagerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<std::string>* gEventLog = nullptr;

void RecordEvent(int32_t event) {
    if (gEventLog != nullptr) {
        gEventLog->push_back("event " + std::to_string(event));
    }
}

// What the loop's built-in targets hold while the transparent queue draws (before they go back).
struct TargetProbe : CustomRenderObject {
    struct Seen {
        std::string name;
        int32_t width = 0, height = 0;
    };
    Seen seen[kBuiltinRenderTextureCount];
    bool ran = false;
    float stencilNonBackground = -1.0f;
    void RenderAtQueue(Camera& camera, int32_t) override {
        ran = true;
        const ShaderPropertySheet& globals = GetSharedPassContext().properties;
        const int32_t offset = globals.FindFloat(FastPropertyName("_StencilNonBackground"));
        stencilNonBackground = offset >= 0 ? *globals.GetValueAt(offset) : -1.0f;
        RenderLoop& loop = camera.GetRenderLoop();
        for (int32_t kind = 3; kind < kBuiltinRenderTextureCount; ++kind) {
            RenderTexture* texture = loop.GetBuiltinTexture(kind);
            seen[kind] =
                texture != nullptr ? Seen{texture->GetName(), texture->GetWidth(), texture->GetHeight()} : Seen{};
        }
    }
};

class DeferredPathTest : public RendererTesting::RenderTextureCameraFixture {
protected:
    void SetUp() override {
        RenderTextureCameraFixture::SetUp();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.supportsDeferredShading = true;
        caps.supportsDeferredLighting = true;
        settings = TestSupport::MakeManagerInSlot<GraphicsSettings>(kGraphicsSettings);
        // Shadows on within 20 units, so that near objects are shadow receivers.
        quality = TestSupport::MakeManagerInSlot<QualitySettings>(kQualitySettings);
        quality->GetLevelsForEditing().assign(1, QualitySetting());
        quality->SetCurrentIndex(0, false);
        quality->GetLevelsForEditing()[0].shadows = 2;
        quality->GetLevelsForEditing()[0].shadowDistance = 20.0f;
        UseDeferredShader(2);
        camera->SetRenderingPath(Camera::kPathDeferredShading);
        gEventLog = &device.frameLog;
        GetCameraRegistry().RegisterRenderObject(&probe, 3000);
    }
    void TearDown() override {
        GetCameraRegistry().UnregisterRenderObject(&probe);
        gEventLog = nullptr;
        for (RenderingCommandBuffer* buffer : buffers) {
            ThreadSharedObject::Release(buffer);
        }
        CleanupDeferredMaterials();
        SetManagerInTable(kGraphicsSettings, nullptr);
        settings.reset();
        SetManagerInTable(kQualitySettings, nullptr);
        quality.reset();
        RenderTextureCameraFixture::TearDown();
    }

    // An m_Deferred shader of `passes` plain passes.
    void UseDeferredShader(int32_t passes) {
        std::string body = "subshader { ";
        for (int32_t i = 0; i < passes; ++i) {
            body += Pass("p" + std::to_string(i));
        }
        Shader* shader = MakeShaderFromText(body + "}", "Hidden/TestDeferred" + std::to_string(passes));
        settings->m_Deferred.m_Shader = ShaderReference(shader->GetInstanceID());
    }
    void UseLegacyShader() {
        // The passes tell themselves apart by their blending.
        Shader* shader =
            MakeShaderFromText("subshader { " + Pass("ldr", "blend dstcolor zero") + Pass("hdr", "blend one one") + "}",
                               "Hidden/TestLegacy");
        settings->m_LegacyDeferred.m_Shader = ShaderReference(shader->GetInstanceID());
    }
    void UseReflectionsShader() {
        Shader* shader = MakeShaderFromText("subshader { " + Pass("probe") + Pass("blend") + "}", "Hidden/TestRefl");
        settings->m_DeferredReflections.m_Shader = ShaderReference(shader->GetInstanceID());
    }
    // Records "event <n>" into the device's frame log when the camera event fires.
    void MarkEvents(std::initializer_list<int32_t> events) {
        for (int32_t event : events) {
            RenderingCommandBuffer* buffer = NewShared<RenderingCommandBuffer>(kMemRenderer);
            buffer->AddPluginEvent(&RecordEvent, event);
            camera->GetCommandBuffers().Add(event, buffer);
            buffers.push_back(buffer);
        }
    }
    Direv::Material* DeferredMaterial() {
        return MaterialFor(MakeShaderFromText("subshader { " + LitPass("g", "Deferred") + "}", "Deferred"));
    }
    Direv::Material* ForwardMaterial() {
        return MaterialFor(MakeShaderFromText("subshader { " + LitPass("base", "ForwardBase") + "}", "Forward"));
    }
    std::vector<std::string> Filtered(const char* prefix) const {
        std::vector<std::string> lines;
        for (const std::string& line : device.frameLog) {
            if (line.rfind(prefix, 0) == 0) {
                lines.push_back(line);
            }
        }
        return lines;
    }
    size_t IndexOf(const std::string& line) const {
        auto it = std::find(device.frameLog.begin(), device.frameLog.end(), line);
        return size_t(it - device.frameLog.begin());
    }
    RenderLoop& RenderFrame() {
        device.frameLog.clear();
        return Render();
    }

    TestSupport::ObjectHandle<GraphicsSettings> settings;
    TestSupport::ObjectHandle<QualitySettings> quality;
    TargetProbe probe;
    std::vector<RenderingCommandBuffer*> buffers;
};

TEST_F(DeferredPathTest, GBufferStencilMarksLightmappedUnlightmappedAndFarObjects) {
    camera->SetFar(500.0f);
    Direv::Material* material = DeferredMaterial();
    Renderer({0, 0, 5}, {material});                     // unlightmapped, near
    Renderer({1, 0, 6}, {material}).SetLightmapIndex(0); // lightmapped
    Renderer({0, 0, 100}, {material});                   // wholly beyond the shadow distance
    ProcessPendingRendererRefreshes(true);
    RenderFrame();
    std::vector<std::string> draws = Filtered("draw");
    std::sort(draws.begin(), draws.end());
    EXPECT_EQ(draws,
              (std::vector<std::string>{"draw 128 6", "draw 192 5", "draw " + std::to_string(192 | 32) + " 100"}));
}

TEST_F(DeferredPathTest, EntriesWithoutADeferredSubShaderComeBackAsLeftovers) {
    Direv::Material* deferred = DeferredMaterial();
    Direv::Material* forward = ForwardMaterial();
    Renderer({0, 0, 5}, {deferred}).SetReceiveShadows(false); // drawn receivers would grow the bounds too
    MeshRenderer& receiver = Renderer({2, 0, 6}, {forward});
    receiver.SetReceiveShadows(true);
    RenderFrame();
    // Both are drawn: the deferred one into the G-buffer, the leftover by the forward loop afterwards.
    const std::vector<std::string> draws = Filtered("draw");
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0], "draw 192 5");
    EXPECT_EQ(draws[1].substr(draws[1].rfind(' ')), " 6");

    // The G-buffer pass on its own, over the entries of a render whose culling results are still alive:
    // the leftover receiver grows the bounds and sets the flag; without receiving shadows it does neither.
    CullResults results;
    Camera::StandardCull(*camera, results);
    Camera::StandardRender(*camera, results, GetSharedPassContext(), kRenderSetupTarget);
    RenderLoop& loop = camera->GetRenderLoop();
    GetCameraRegistry().SetCurrentCamera(camera);
    LightLayerStencilTable table;
    LightLayerStencilTable::Build(table, 0);
    for (bool receives : {true, false}) {
        receiver.SetReceiveShadows(receives);
        dynamic_array<RenderQueueEntry> leftovers(kMemTempAlloc);
        bool forwardReceivers = !receives;
        MinMaxBox bounds = MinMaxBox::Inverted();
        RenderTexture* gbuffer[4] = {};
        ASSERT_TRUE(DeferredShading::RenderGBuffer(loop, loop.GetOpaqueEntries(), camera->GetTargetTexture(), table,
                                                   leftovers, forwardReceivers, bounds, gbuffer, false, false));
        loop.ReleaseBuiltinTextures();
        ASSERT_EQ(leftovers.size(), 1u);
        EXPECT_EQ(leftovers[0].material, forward);
        EXPECT_EQ(forwardReceivers, receives);
        const AABB world = leftovers[0].visibleNode->worldBounds;
        EXPECT_EQ(bounds, receives ? MinMaxBox(world.GetMin(), world.GetMax()) : MinMaxBox::Inverted());
    }
}

TEST_F(DeferredPathTest, OpaqueSortModeTwoIgnoresDistance) {
    Direv::Material* material = DeferredMaterial();
    Renderer({0, 0, 2}, {material}).SetLightmapIndex(3);  // near, later lightmap
    Renderer({0, 0, 90}, {material}).SetLightmapIndex(1); // far (beyond the shadows), earlier lightmap
    ProcessPendingRendererRefreshes(true);
    camera->SetFar(500.0f);
    camera->SetOpaqueSortMode(1);
    RenderFrame();
    EXPECT_EQ(Filtered("draw"), (std::vector<std::string>{"draw 128 2", "draw 160 90"}));
    camera->SetOpaqueSortMode(2);
    RenderFrame();
    EXPECT_EQ(Filtered("draw"), (std::vector<std::string>{"draw 160 90", "draw 128 2"}));
}

TEST_F(DeferredPathTest, EmptyQueueStillClearsDrawsReflectionsLightsAndTheFinalPass) {
    UseReflectionsShader();
    MarkEvents({4, 5, 21, 22, 6, 7, 8, 9});
    RenderFrame();
    const std::vector<std::string> events = Filtered("event");
    EXPECT_EQ(events, (std::vector<std::string>{"event 4", "event 5", "event 21", "event 22", "event 6", "event 7",
                                                "event 8", "event 9"}));
    // The G-buffer is cleared to transparent black with colour, depth and stencil before event 4.
    EXPECT_LT(IndexOf("clear 7 0 0"), IndexOf("event 4"));
    // The final pass draws a full-screen quad between events 8 and 9.
    const size_t final = IndexOf("event 8");
    ASSERT_LT(final + 1, device.frameLog.size());
    EXPECT_NE(std::find(device.frameLog.begin() + long(final), device.frameLog.begin() + long(IndexOf("event 9")),
                        "immediate"),
              device.frameLog.begin() + long(IndexOf("event 9")));
    EXPECT_TRUE(probe.ran);
    EXPECT_EQ(probe.seen[10].name, "Deferred GBuffer");
    EXPECT_EQ(probe.seen[13].name, "Deferred GBuffer");
    EXPECT_FLOAT_EQ(probe.stencilNonBackground, 128.0f);
}

TEST_F(DeferredPathTest, HdrUsesTheCameraTargetAsLightBufferAndSkipsTheFinalPass) {
    GetGraphicsCaps().hasMixedBitDepthRenderTargets = true;
    camera->SetHDR(true);
    camera->SetBackgroundColor(SavedColor(0.2f, 0.0f, 0.0f, 1.0f));
    MarkEvents({8, 9});
    RenderFrame();
    EXPECT_TRUE(probe.seen[12].name == "Deferred GBuffer");
    EXPECT_TRUE(probe.seen[13].name.empty()) << "no target 3 of its own";
    const size_t first = IndexOf("event 8");
    ASSERT_LT(first, device.frameLog.size());
    EXPECT_EQ(device.frameLog[first + 1], "event 9");
    // The background colour is cleared (colour only) before the G-buffer's own clear.
    EXPECT_LT(IndexOf("clear 1 51 255"), IndexOf("clear 7 0 0"));
}

TEST_F(DeferredPathTest, TooFewPassesInTheDeferredShaderDrawNothing) {
    UseDeferredShader(1);
    Renderer({0, 0, 5}, {DeferredMaterial()});
    Renderer({0, 0, 6}, {ForwardMaterial()});
    RenderFrame();
    EXPECT_TRUE(log.Has("This custom render path shader needs to have at least 2 passes."));
    EXPECT_TRUE(Filtered("draw").empty()) << "no leftovers either";
    EXPECT_TRUE(probe.seen[10].name.empty());
}

TEST_F(DeferredPathTest, DepthCopyOnlyOnOpenGLES3AndDesktopGL) {
    struct Case {
        int32_t renderer;
        const char* copy;
    };
    for (const Case& c : {Case{8, ""}, Case{11, "Deferred Depth"}, Case{17, "Deferred Depth"}}) {
        device.UseRenderer(c.renderer);
        RenderFrame();
        EXPECT_EQ(probe.seen[5].name, c.copy) << c.renderer;
    }
}

TEST_F(DeferredPathTest, GBufferTheDeviceCannotMakeHandsEveryEntryToTheForwardLoop) {
    GetGraphicsCaps().renderTextureFormatSupported[8] = false; // targets 2 and 3 fall back to format 0
    GetGraphicsCaps().renderTextureFormatSupported[0] = false;
    Renderer({0, 0, 5}, {DeferredMaterial()});
    Renderer({0, 0, 6}, {ForwardMaterial()});
    RenderFrame();
    EXPECT_TRUE(log.Has("Failed to create RenderTexture with format 0"));
    // Only the forward-capable entry has a pass the forward loop draws.
    EXPECT_EQ(Filtered("draw"), (std::vector<std::string>{"draw 0 6"}));
}

class LegacyDeferredTest : public DeferredPathTest {
protected:
    void SetUp() override {
        DeferredPathTest::SetUp();
        UseLegacyShader();
        camera->SetRenderingPath(Camera::kPathLegacyDeferred);
    }
};

TEST_F(LegacyDeferredTest, WithoutLightsTheFinalPassReadsAFakeBufferOfNoLight) {
    for (bool hdr : {false, true}) {
        GetGraphicsCaps().hasMixedBitDepthRenderTargets = hdr;
        camera->SetHDR(hdr);
        MarkEvents({6, 7});
        RenderFrame();
        SCOPED_TRACE(hdr);
        EXPECT_EQ(probe.seen[8].name, "Fake Light Buffer");
        EXPECT_EQ(probe.seen[8].width, 16);
        EXPECT_EQ(probe.seen[8].height, 16);
        const size_t end = IndexOf("event 7");
        ASSERT_LT(end, device.frameLog.size());
        EXPECT_EQ(device.frameLog[end - 1], hdr ? "clear 1 0 0" : "clear 1 255 255");
        camera->GetCommandBuffers().RemoveAll();
    }
}

TEST_F(LegacyDeferredTest, NormalsPassDrawsOnlyPrePassBaseAndTheFinalPassOnlyPrePassFinal) {
    Direv::Material* material =
        MaterialFor(MakeShaderFromText("subshader { " + LitPass("base", "PrePassBase") +
                                           LitPass("final", "PrePassFinal") + LitPass("forward", "ForwardBase") + "}",
                                       "Prepass"));
    Renderer({0, 0, 5}, {material});
    MarkEvents({4, 5, 8, 9});
    RenderFrame();
    EXPECT_EQ(probe.seen[7].name, "Deferred NormalsSpec");
    auto drawsBetween = [this](const char* from, const char* to) {
        const size_t a = IndexOf(from);
        const size_t b = IndexOf(to);
        return std::count_if(device.frameLog.begin() + long(a), device.frameLog.begin() + long(b),
                             [](const std::string& line) { return line.rfind("draw", 0) == 0; });
    };
    EXPECT_EQ(drawsBetween("event 4", "event 5"), 1);
    EXPECT_EQ(drawsBetween("event 8", "event 9"), 1);
    // The forward pass is never drawn; the normals pass writes the stencil layout and the final pass sets
    // no stencil state of its own.
    EXPECT_EQ(Filtered("draw"), (std::vector<std::string>{"draw 192 5", "draw 0 5"}));
}

TEST_F(LegacyDeferredTest, OpenGLES2TakesItsDepthFromTheBasePassDepthTexture) {
    Renderer({0, 0, 5}, {MaterialFor(MakeShaderFromText("subshader { " + LitPass("base", "PrePassBase") +
                                                            LitPass("final", "PrePassFinal") + "}",
                                                        "Prepass"))});
    device.UseRenderer(8);
    RenderFrame();
    EXPECT_EQ(probe.seen[6].name, "Deferred BasePassDepth");
    EXPECT_TRUE(probe.seen[5].name.empty());
    device.UseRenderer(11);
    RenderFrame();
    EXPECT_TRUE(probe.seen[6].name.empty());
    EXPECT_EQ(probe.seen[5].name, "Deferred Depth");
}

// The shadow map the test lighting record finishes, and the screen-space texture its collection makes
// while binding a target of its own.
RenderTexture* gShadowMap = nullptr;
RenderTexture* gCollected = nullptr;
int gShadowJob = 0;

TEST_F(LegacyDeferredTest, AShadowedLightSamplesTheCollectedShadowsIntoItsOwnLightBufferAndGivesBothBack) {
    const LightingServices saved = GetLightingServices();
    LightingServices lighting = saved;
    lighting.finishShadowMap = [](ThreadSharedObject*, ShadowMapRecord& record) {
        record.texture = gShadowMap;
        return true;
    };
    lighting.collectScreenSpaceShadows = [](const ShadowMapRecord&, const ActiveLight&, Camera&) {
        RenderTexture::SetActive(gCollected, 0, -1);
        return gCollected;
    };
    SetLightingServices(lighting);
    TemporaryTexturePool& pool = *GetTemporaryTexturePool();
    gShadowMap = pool.GetTemporary(256, 128, 0, 0, 0, 0, 1);
    gCollected = pool.GetTemporary(64, 32, 0, 0, 0, 0, 1);

    SharedLightData data;
    data.type = 1;
    data.shadowType = 1;
    ActiveLight active;
    active.data = &data;
    active.lightType = 1;
    DeferredLightEntry entry;
    entry.light = &active;
    entry.pendingShadowJob = reinterpret_cast<ThreadSharedObject*>(&gShadowJob);
    DeferredLightList list;
    list.lights = &entry;
    list.count = 1;
    LightLayerStencilTable table;
    LightLayerStencilTable::Build(table, 0);
    CullResults results;
    Camera::StandardCull(*camera, results);
    Camera::StandardRender(*camera, results, GetSharedPassContext(), kRenderSetupTarget);
    RenderLoop& loop = camera->GetRenderLoop();
    GetCameraRegistry().SetCurrentCamera(camera);
    const size_t used = pool.GetUsedCount();
    RenderTexture* lightBuffer = nullptr;
    LegacyDeferred::RenderLightBuffer(loop, list, camera->GetTargetTexture(), 0, nullptr, lightBuffer,
                                      Vector4f(0, 0, 0, 0), table, false);
    ASSERT_NE(lightBuffer, nullptr);
    // The light drew into its buffer again after the collection had bound its own target.
    EXPECT_EQ(device.GetActiveRenderColorSurface(0), lightBuffer->GetColorSurface());
    const ShaderPropertySheet* sheet = GetLegacyDeferredMaterial()->GetBuiltProperties();
    ASSERT_NE(sheet, nullptr);
    const int32_t at = sheet->FindTexture(LegacyDeferred::GetPropertyNames().shadowMapTexture);
    ASSERT_GE(at, 0);
    EXPECT_EQ(uint32_t(sheet->GetTextureEntryAt(at).textureID), uint32_t(gCollected->GetTextureID()));
    // Without forward receivers nothing is cached: the map and the collected texture are both back, and
    // the light buffer is the loop's until it ends.
    EXPECT_EQ(pool.GetUsedCount(), used - 1u);
    loop.ReleaseBuiltinTextures();
    EXPECT_EQ(pool.GetUsedCount(), used - 2u);
    SetLightingServices(saved);
}
} // namespace

namespace {

TEST_F(LegacyDeferredTest, ALightDrawsWithPassZeroInLdrAndPassOneInHdrIntoAClearedLightBuffer) {
    SharedLightData data;
    data.type = 1; // directional: a screen rectangle
    ActiveLight active;
    active.data = &data;
    active.lightType = 1;
    DeferredLightEntry entry;
    entry.light = &active;
    DeferredLightList list;
    list.lights = &entry;
    list.count = 1;
    LightLayerStencilTable table;
    LightLayerStencilTable::Build(table, 0);
    for (bool hdr : {false, true}) {
        SCOPED_TRACE(hdr);
        GetGraphicsCaps().hasMixedBitDepthRenderTargets = hdr;
        camera->SetHDR(hdr);
        CullResults results;
        Camera::StandardCull(*camera, results);
        Camera::StandardRender(*camera, results, GetSharedPassContext(), kRenderSetupTarget);
        RenderLoop& loop = camera->GetRenderLoop();
        camera->SetHDRActiveForRender(hdr);
        GetCameraRegistry().SetCurrentCamera(camera);
        device.frameLog.clear();
        RenderTexture* lightBuffer = nullptr;
        LegacyDeferred::RenderLightBuffer(loop, list, camera->GetTargetTexture(), 0, nullptr, lightBuffer,
                                          Vector4f(0, 0, 0, 0), table, false);
        ASSERT_NE(lightBuffer, nullptr);
        EXPECT_STREQ(lightBuffer->GetName(), "Light Buffer");
        EXPECT_EQ(loop.GetBuiltinTexture(8), lightBuffer);
        ASSERT_FALSE(device.frameLog.empty());
        EXPECT_EQ(device.frameLog[0], hdr ? "clear 1 0 0" : "clear 1 255 255");
        EXPECT_EQ(Filtered("immediate").size(), 1u) << "one screen rectangle";
        EXPECT_EQ(device.lastBlend.srcBlend, hdr ? 1 : 2);
        EXPECT_EQ(device.lastBlend.dstBlend, hdr ? 1 : 0);
        loop.ReleaseBuiltinTextures();
    }
}

} // namespace
