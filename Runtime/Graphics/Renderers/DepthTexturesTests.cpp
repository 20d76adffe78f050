// A camera's depth textures over mesh renderers on the recording device.

#include "Runtime/Graphics/Renderers/CameraRenderFixture.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TemporaryTexturePool.h"
#include "Runtime/Managers/QualitySettings.h"
#include "Runtime/Shaders/ShaderKeywords.h"

#include <gtest/gtest.h>

namespace {

using RendererTesting::RenderTextureCameraFixture;

class DepthTexturesTest : public RenderTextureCameraFixture {
protected:
    void SetUp() override {
        RenderTextureCameraFixture::SetUp();
        GetGraphicsCaps().renderTextureFormatSupported[3] = false; // no shadow maps
        m_SavedQuality = GetCurrentQualitySetting();
        Quality().softParticles = false;
        Quality().shadows = 0;
        m_Created = GetTemporaryTexturePool()->GetCreationCount();
        Shader* caster = MakeShaderFromText("subshader { tags { \"RenderType\" = \"Opaque\" } " + Pass("p") +
                                                LitPass("c", "ShadowCaster") + "}",
                                            "Caster");
        Renderer({0, 0, 5}, {MaterialFor(caster)});
    }
    void TearDown() override {
        Quality() = m_SavedQuality;
        RenderTextureCameraFixture::TearDown();
    }
    int32_t TexturesMade() const { return GetTemporaryTexturePool()->GetCreationCount() - m_Created; }
    static QualitySetting& Quality() { return const_cast<QualitySetting&>(GetCurrentQualitySetting()); }
    static bool SoftParticlesOn() {
        return GetSharedPassContext().keywords.IsEnabled(ShaderKeywordMap::GetIndex("SOFTPARTICLES_ON"));
    }
    // The render texture a global texture property names; null when none.
    static RenderTexture* GlobalTexture(const char* name) {
        const ShaderPropertySheet& sheet = GetSharedPassContext().properties;
        const int32_t offset = sheet.FindTexture(FastPropertyName(name));
        if (offset < 0) {
            return nullptr;
        }
        const ShaderTextureEntry& entry = sheet.GetTextureEntryAt(offset);
        return dynamic_cast<RenderTexture*>(Texture::FindTextureByID(uint32_t(entry.textureID)));
    }
    static void SetGlobalTextureID(const char* name, int32_t id) {
        GetSharedPassContext().properties.SetTextureID(FastPropertyName(name), id, 2);
    }
    void RegisterDepthNormalsShader() {
        RegisterShader("Hidden/Camera-DepthNormalTexture",
                       "subshader { tags { \"RenderType\" = \"Opaque\" } " + Pass("n") + "}");
    }

private:
    QualitySetting m_SavedQuality;
    int32_t m_Created = 0;
};

TEST_F(DepthTexturesTest, ModeZeroWithoutSoftParticlesOrShadowsMakesNoTexture) {
    GetSharedPassContext().keywords.Enable(ShaderKeywordMap::GetIndex("SOFTPARTICLES_ON"));
    camera->SetDepthTextureMode(0);
    Render();
    EXPECT_FALSE(SoftParticlesOn());
    EXPECT_EQ(TexturesMade(), 0);
    EXPECT_EQ(DrawnDepths(), (std::vector<float>{5})) << "only the forward draw";
}

TEST_F(DepthTexturesTest, ModeOneDrawsTheDepthTextureAndPublishesIt) {
    Quality().softParticles = true;
    camera->SetDepthTextureMode(1);
    Render();
    EXPECT_TRUE(SoftParticlesOn());
    RenderTexture* depth = GlobalTexture("_CameraDepthTexture");
    ASSERT_NE(depth, nullptr);
    EXPECT_STREQ(depth->GetName(), "Camera DepthTexture");
    EXPECT_EQ(depth->GetColorFormat(), 1);
    EXPECT_EQ(depth->GetDepthFormat(), 2);
    EXPECT_EQ(depth->GetSettings().m_FilterMode, 0);
    EXPECT_EQ(depth->GetWidth(), camera->GetPixelWidth());
    EXPECT_EQ(GlobalTexture("_LastCameraDepthTexture"), depth);
    EXPECT_EQ(DrawnDepths(), (std::vector<float>{5, 5})) << "the depth pass, then the forward draw";
    // Given back at the end of the render.
    EXPECT_EQ(camera->GetDepthTexture(), nullptr);
    EXPECT_EQ(GetTemporaryTexturePool()->GetUsedCount(), 0u);

    camera->SetOrthographic(true);
    Render();
    EXPECT_FALSE(SoftParticlesOn()) << "no soft particles for orthographic cameras";
}

TEST_F(DepthTexturesTest, DeferredCamerasMakeNoDepthNormalsTextureButGetTheDepthTexture) {
    RegisterDepthNormalsShader();
    camera->SetDepthTextureMode(2);
    Render();
    RenderTexture* forward = GlobalTexture("_CameraDepthNormalsTexture");
    ASSERT_NE(forward, nullptr) << "a forward camera makes one";
    EXPECT_STREQ(forward->GetName(), "Camera DepthNormalsTexture");
    EXPECT_EQ(forward->GetColorFormat(), 0);
    EXPECT_EQ(forward->GetDepthFormat(), 1);
    EXPECT_EQ(DrawnDepths(), (std::vector<float>{5, 5}));

    GetGraphicsCaps().supportsDeferredShading = true;
    camera->SetRenderingPath(Camera::kPathDeferredShading);
    ASSERT_EQ(camera->CalculateRenderingPath(), Camera::kPathDeferredShading);
    SetGlobalTextureID("_CameraDepthNormalsTexture", 0);
    SetGlobalTextureID("_CameraDepthTexture", 0);
    Render();
    EXPECT_EQ(GlobalTexture("_CameraDepthNormalsTexture"), nullptr);
    EXPECT_NE(GlobalTexture("_CameraDepthTexture"), nullptr) << "the deferred path cannot read its own depth";
}

TEST_F(DepthTexturesTest, TheLastCameraDepthTextureIsTheLatestCamerasOne) {
    Transform& transform = MakeObject("Second");
    auto* second = static_cast<Camera*>(AddComponentByClassName(transform.GetGameObject(), "Camera"));
    ASSERT_NE(second, nullptr);
    second->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.5f, 0.5f));
    camera->SetDepthTextureMode(1);
    second->SetDepthTextureMode(1);
    Render();
    std::swap(camera, second);
    Render();
    std::swap(camera, second);
    RenderTexture* last = GlobalTexture("_LastCameraDepthTexture");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetWidth(), second->GetPixelWidth());
    EXPECT_NE(last->GetWidth(), camera->GetPixelWidth());
}

TEST_F(DepthTexturesTest, ARenderOnRequestKeepsTheCallersDepthTextureButNotTheLastOne) {
    camera->SetDepthTextureMode(1);
    Render();
    RenderTexture* callers = GlobalTexture("_CameraDepthTexture");
    ASSERT_NE(callers, nullptr);
    Transform& transform = MakeObject("Probe");
    auto* probe = static_cast<Camera*>(AddComponentByClassName(transform.GetGameObject(), "Camera"));
    probe->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.25f, 0.25f));
    probe->SetDepthTextureMode(1);
    Camera::RenderOnRequest(*probe, kRenderSetupTarget, nullptr, "");
    EXPECT_EQ(GlobalTexture("_CameraDepthTexture"), callers);
    RenderTexture* last = GlobalTexture("_LastCameraDepthTexture");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetWidth(), probe->GetPixelWidth());
}

TEST_F(DepthTexturesTest, TheRenderLoopsDepthPassesDrawEntriesIntoTheGivenTextures) {
    RegisterDepthNormalsShader();
    camera->SetDepthTextureMode(3);
    GetCameraRegistry().SetCurrentCamera(camera);
    CullResults results;
    Camera::StandardCull(*camera, results);
    RenderLoop& loop = camera->GetRenderLoop();
    loop.BuildEntries(results);
    TemporaryTexturePool& pool = *GetTemporaryTexturePool();
    RenderTexture* depth = pool.GetTemporary(64, 64, 2, 1, 0, 1, 1);
    RenderTexture* normals = pool.GetTemporary(64, 64, 1, 0, 0, 1, 1);
    ASSERT_TRUE(depth != nullptr && normals != nullptr);
    auto run = [&](RenderTexture* d, bool leftover) {
        device.drawPositions.clear();
        RenderLoop::RenderDepthPasses(*camera, d, normals, loop.GetOpaqueEntries(), nullptr, -1, true, leftover, true,
                                      GetSharedPassContext());
        return DrawnDepths();
    };
    EXPECT_EQ(run(depth, false), (std::vector<float>{5, 5})) << "the depth pass, then the depth-normals pass";
    EXPECT_EQ(RenderTexture::GetActive(), nullptr) << "the camera's target set up again";
    EXPECT_EQ(run(depth, true), (std::vector<float>{5})) << "leftovers add to the depth-normals texture only";
    EXPECT_TRUE(run(nullptr, false).empty()) << "nothing without a depth texture";
    pool.ReleaseTemporary(depth);
    pool.ReleaseTemporary(normals);
}

TEST_F(DepthTexturesTest, ShadowCollectorDepthNeedsDirectionalShadowsAndAnUnskewedProjection) {
    EXPECT_FALSE(Camera::NeedsShadowCollectorDepth(*camera)) << "no shadow maps";
    GetGraphicsCaps().renderTextureFormatSupported[3] = true;
    EXPECT_FALSE(Camera::NeedsShadowCollectorDepth(*camera)) << "shadows off in the quality level";
    Quality().shadows = 1;
    Quality().shadowDistance = 0.0f;
    EXPECT_FALSE(Camera::NeedsShadowCollectorDepth(*camera)) << "no shadow distance";
    Quality().shadowDistance = 20.0f;
    EXPECT_TRUE(Camera::NeedsShadowCollectorDepth(*camera));
    Matrix4x4f skewed = camera->GetProjectionMatrix();
    skewed.Get(2, 0) = 0.25f;
    camera->SetProjectionMatrix(skewed);
    EXPECT_FALSE(Camera::NeedsShadowCollectorDepth(*camera));
}

} // namespace
