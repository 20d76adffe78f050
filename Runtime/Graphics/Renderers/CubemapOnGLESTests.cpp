// A camera between a red quad at +x and a blue one at -x rendered into a cube render texture on the
// OpenGL ES device (Mesa's software rasteriser).

#include "Runtime/Camera/Blit.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CubemapRendering.h"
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

// A copy of _MainTex, as one GLSL text with both stages.
const char* const kCopy =
    "#version 300 es\n"
    "#ifdef VERTEX\n"
    "in highp vec4 _glesVertex;\n"
    "in highp vec4 _glesMultiTexCoord0;\n"
    "uniform highp mat4 glstate_matrix_mvp;\n"
    "out highp vec2 uv;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "uniform lowp sampler2D _MainTex;\n"
    "in highp vec2 uv;\n"
    "out lowp vec4 fragColor;\n"
    "void main() { fragColor = texture(_MainTex, uv); }\n"
    "#endif\n";

class CubemapOnGLES : public RendererTesting::GLESSceneFixture {
protected:
    void SetUp() override {
        GLESSceneFixture::SetUp();
        CreateTemporaryTexturePool();
        mapper = TestSupport::MakeManagerInSlot<ScriptMapper>(kScriptMapper);
    }
    void TearDown() override {
        CleanupCubemapFilterMaterials();
        Graphics::CleanupBlitCopyMaterial();
        GetTemporaryTexturePool()->ReleaseAll();
        SetManagerInTable(kScriptMapper, nullptr);
        mapper.reset();
        GLESSceneFixture::TearDown();
    }
    void RegisterBlitCopy() {
        const std::string text =
            "shader \"Hidden/BlitCopy\" { properties { _MainTex (\"Tex\", 2D) = \"white\" {} }\n subshader { "
            "pass { cull off program \"vp\" { subprogram \"gles3 \" { bind \"vertex\" vertex bind \"texcoord\" "
            "texcoord0 matrix 0 [glstate_matrix_mvp] \"" +
            std::string(kCopy) + "\" } } program \"fp\" { subprogram \"gles3 \" { \"\" } } } } }\n";
        auto* shader = static_cast<Shader*>(ProduceObject(kShaderClassID, 0, kMemShader, kCreateObjectDefault));
        assets.push_back(shader);
        EXPECT_TRUE(shader->SetScript(text.c_str()));
        mapper->m_Shaders.Add(shader, "Hidden/BlitCopy");
    }
    std::vector<int32_t> FaceCentre(RenderTexture& cube, int32_t face) {
        device->BeginFrame();
        RenderTexture::SetActive(&cube, 0, face);
        uint8_t rgba[4] = {};
        device->CaptureScreenshot(16, 16, 1, 1, rgba);
        RenderTexture::SetActive(nullptr);
        device->EndFrame();
        return {rgba[0], rgba[1], rgba[2]};
    }

    TestSupport::ObjectHandle<ScriptMapper> mapper;
};

TEST_F(CubemapOnGLES, FacesOfACubeRenderTextureSeeWhatLiesInTheirDirection) {
    ASSERT_TRUE(GetGraphicsCaps().hasCubeRenderTextures);
    RegisterBlitCopy();
    Shader* unlit = MakeUnlit(false);
    Quad({3, 0, 0}, 2.0f, unlit, Vector4f(1, 0, 0, 1), true);
    Quad({-3, 0, 0}, 2.0f, unlit, Vector4f(0, 0, 1, 1), true);
    ProcessPendingRendererRefreshes(true);
    Transform& cameraObject = TestSupport::MakeGameObject("Camera");
    objects.push_back(&cameraObject);
    auto* camera = static_cast<Camera*>(AddComponentByClassName(cameraObject.GetGameObject(), "Camera"));
    ASSERT_NE(camera, nullptr);
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(SavedColor(0.0f, 1.0f, 0.0f, 1.0f));
    camera->SetRenderingPath(Camera::kPathForward);

    auto* cube =
        static_cast<RenderTexture*>(ProduceObject(kRenderTextureClassID, 0, kMemTexture, kCreateObjectDefault));
    assets.push_back(cube);
    cube->SetWidth(32);
    cube->SetHeight(32);
    cube->SetDimension(kTexDimCube);
    cube->SetColorFormat(0);
    cube->SetDepthFormat(0);
    ASSERT_TRUE(cube->Create());

    ASSERT_TRUE(Camera::RenderToCubemap(*camera, cube, 63)) << (log.Messages().empty() ? "" : log.Messages()[0].text);
    EXPECT_EQ(FaceCentre(*cube, 0), (std::vector<int32_t>{255, 0, 0}));
    EXPECT_EQ(FaceCentre(*cube, 1), (std::vector<int32_t>{0, 0, 255}));
    EXPECT_EQ(FaceCentre(*cube, 2), (std::vector<int32_t>{0, 255, 0})) << "+y sees the background";
}

} // namespace
