// A deferred-shading camera end to end on the OpenGL ES device (Mesa's software rasteriser): an object
// drawn into the four G-buffer targets marks the stencil, and the final pass, tested against that mark,
// paints only where the object is. The final pass writes a constant: textures set on the shared pass
// context do not reach this device's programs (a pass hands the device only its material's values), so
// the light buffer cannot be sampled here yet.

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
#include <vector>

namespace {

// One pass of both stages in one text, positions by the model-view-projection built-in and, for the
// screen quad, texture coordinate 0.
std::string InlinePass(const std::string& state, const std::string& outputs, const std::string& body) {
    return "pass { " + state +
           " program \"vp\" { subprogram \"gles3 \" {\n"
           "bind \"vertex\" vertex bind \"texcoord\" texcoord0\n"
           "matrix 0 [glstate_matrix_mvp]\n"
           "\"#version 300 es\n"
           "#ifdef VERTEX\n"
           "in highp vec4 _glesVertex;\n"
           "in highp vec4 _glesMultiTexCoord0;\n"
           "uniform highp mat4 glstate_matrix_mvp;\n"
           "out highp vec2 uv;\n"
           "void main() { uv = _glesMultiTexCoord0.xy; gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
           "#endif\n"
           "#ifdef FRAGMENT\n"
           "in highp vec2 uv;\n" +
           outputs + "void main() { " + body +
           " }\n"
           "#endif\n"
           "\" } }\n"
           "program \"fp\" { subprogram \"gles3 \" { \"\" } } }\n";
}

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
    Shader* ShaderFromText(const std::string& text) {
        auto* shader = static_cast<Shader*>(ProduceObject(kShaderClassID, 0, kMemShader, kCreateObjectDefault));
        assets.push_back(shader);
        EXPECT_TRUE(shader->SetScript(text.c_str()));
        return shader;
    }

    TestSupport::ObjectHandle<GraphicsSettings> settings;
    TestSupport::ObjectHandle<ScriptMapper> mapper;

private:
    GraphicsCaps m_SavedCaps;
};

TEST_F(DeferredOnGLES, TheFinalPassPaintsWhereTheGBufferMarkedTheObjectAndTheBackgroundStaysElsewhere) {
    // The final pass (pass 1) paints only where the G-buffer marked geometry.
    Shader* deferred = ShaderFromText("shader \"Hidden/TestDeferredShading\" {\n"
                                      "subshader { ztest always zwrite off cull off\n" +
                                      InlinePass("", "out lowp vec4 color;\n", "color = vec4(0.0);") +
                                      InlinePass("stencil { ref 128 readmask 128 comp equal }",
                                                 "out lowp vec4 color;\n", "color = vec4(1.0, 0.5, 0.0, 1.0);") +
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
    Quad({0, 0, 5}, 1.0f, emissive, Vector4f(1, 1, 1, 1));
    ProcessPendingRendererRefreshes(true);

    Frame();
    EXPECT_TRUE(Near(At(32, 32), {255, 128, 0}));
    EXPECT_EQ(At(4, 4), (std::vector<int32_t>{0, 255, 0}));
    EXPECT_EQ(At(60, 60), (std::vector<int32_t>{0, 255, 0}));
    for (const TestSupport::LogCapture::Message& message : log.Messages()) {
        ADD_FAILURE() << message.text;
    }
}

} // namespace
