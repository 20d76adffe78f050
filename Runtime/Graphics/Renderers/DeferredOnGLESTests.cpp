// A deferred-shading camera end to end on the OpenGL ES device (Mesa's software rasteriser): an object
// drawn into the four G-buffer targets writes its emission into the light buffer and marks the stencil;
// the final pass, tested against that mark, copies the light buffer it finds among the globals.

#include "Runtime/Camera/Blit.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/DeferredMaterials.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Graphics/Renderers/GLESSceneFixture.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TemporaryTexturePool.h"
#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Shaders/ShaderRuntime/ScriptMapper.h"
#include "Tests/Support/ManagerFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using RendererTesting::InlinePass;

class DeferredOnGLES : public RendererTesting::GLESSceneFixture {
protected:
    void SetUp() override {
        GLESSceneFixture::SetUp();
        m_SavedCaps = GetGraphicsCaps();
        GetGraphicsCaps().supportsDeferredShading = true;
        GetGraphicsCaps().maxRenderTargetSize = 4096;
        CreateTemporaryTexturePool();
        RenderTexture::CreateRenderTextureMap();
        settings = TestSupport::MakeManagerInSlot<GraphicsSettings>(kGraphicsSettings);
        // The camera draws into an intermediate texture, copied to the screen at the end.
        mapper = TestSupport::MakeManagerInSlot<ScriptMapper>(kScriptMapper);
        Shader* copy = ShaderFromText("shader \"Hidden/BlitCopy\" {\n"
                                      "properties { _MainTex (\"Texture\", 2D) = \"white\" {} }\n"
                                      "subshader { ztest always zwrite off cull off\n" +
                                      InlinePass("", "uniform lowp sampler2D _MainTex;\nout lowp vec4 color;\n",
                                                 "color = texture(_MainTex, uv);") +
                                      "} }\n");
        mapper->m_Shaders.Add(copy, "Hidden/BlitCopy");
    }
    void TearDown() override {
        CleanupDeferredMaterials();
        Graphics::CleanupBlitCopyMaterial();
        SetManagerInTable(kScriptMapper, nullptr);
        mapper.reset();
        SetManagerInTable(kGraphicsSettings, nullptr);
        settings.reset();
        RenderTexture::SetActive(nullptr);
        GetTemporaryTexturePool()->ReleaseAll();
        DestroyTemporaryTexturePool();
        GetGraphicsCaps() = m_SavedCaps;
        GLESSceneFixture::TearDown();
    }
    TestSupport::ObjectHandle<GraphicsSettings> settings;
    TestSupport::ObjectHandle<ScriptMapper> mapper;

private:
    GraphicsCaps m_SavedCaps;
};

TEST_F(DeferredOnGLES, TheFinalPassCopiesTheLightBufferWhereTheObjectIsAndTheBackgroundStaysElsewhere) {
    // The final pass (pass 1) copies the light buffer where the G-buffer marked geometry; the shader
    // declares no "_LightBuffer", so only the render loop's global can feed it.
    Shader* deferred = ShaderFromText("shader \"Hidden/TestDeferredShading\" {\n"
                                      "subshader { ztest always zwrite off cull off\n" +
                                      InlinePass("", "out lowp vec4 color;\n", "color = vec4(0.0);") +
                                      InlinePass("stencil { ref 128 readmask 128 comp equal }",
                                                 "uniform lowp sampler2D _LightBuffer;\nout lowp vec4 color;\n",
                                                 "color = texture(_LightBuffer, uv);") +
                                      "} }\n");
    settings->m_Deferred.m_Shader = ShaderReference(deferred->GetInstanceID());
    Shader* emissive = ShaderFromText(
        "shader \"Test/Emissive\" {\n"
        "subshader { cull off\n" +
        InlinePass("tags { \"LightMode\" = \"Deferred\" }",
                   "layout(location = 0) out lowp vec4 albedo;\nlayout(location = 1) out lowp vec4 specular;\n"
                   "layout(location = 2) out lowp vec4 normal;\nlayout(location = 3) out lowp vec4 emission;\n",
                   "albedo = vec4(0.0); specular = vec4(0.0); normal = vec4(0.0); "
                   "emission = vec4(1.0, 0.5, 0.0, 1.0);") +
        "} }\n");

    Transform& cameraObject = TestSupport::MakeGameObject("Camera");
    objects.push_back(&cameraObject);
    auto* camera = static_cast<Camera*>(AddComponentByClassName(cameraObject.GetGameObject(), "Camera"));
    ASSERT_NE(camera, nullptr);
    camera->SetRenderingPath(Camera::kPathDeferredShading);
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(SavedColor(0.0f, 1.0f, 0.0f, 1.0f));
    // Off centre, up and right, so that a copy read upside down or mirrored would miss the emission.
    Quad({1.5f, 1.5f, 5}, 1.0f, emissive, Vector4f(1, 1, 1, 1));
    ProcessPendingRendererRefreshes(true);

    Frame();
    EXPECT_TRUE(Near(At(48, 48), {255, 128, 0})) << At(48, 48)[0] << " " << At(48, 48)[1] << " " << At(48, 48)[2];
    const std::pair<int32_t, int32_t> background[] = {{16, 16}, {48, 16}, {16, 48}, {4, 4}, {60, 4}};
    for (const auto& [x, y] : background) {
        EXPECT_EQ(At(x, y), (std::vector<int32_t>{0, 255, 0})) << x << ", " << y;
    }
    for (const TestSupport::LogCapture::Message& message : log.Messages()) {
        ADD_FAILURE() << message.text;
    }
}

} // namespace
