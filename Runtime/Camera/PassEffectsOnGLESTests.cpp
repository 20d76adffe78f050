// Image filters and GUI textures end to end on the OpenGL ES device (Mesa's software rasteriser): what a
// camera's filter or a GUI draw leaves in the 64 x 64 back buffer is read back as pixels.
#include "Runtime/Camera/Blit.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/CameraSetup.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/GameObjects/GameObjectUtility.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/ScreenManager.h"
#include "Runtime/Graphics/Texture/TemporaryTexturePool.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Player/BehaviourRenderHooks.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderRuntime/Shader.h"
#include "Tests/Support/GLESFixture.h"
#include "Tests/Support/GameObjectBuilder.h"
#include "Tests/Support/JobSystemScope.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ManagerFixture.h"
#include "Tests/Support/ObjectModel.h"
#include "Tests/Support/SizedScreen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One textured pass: the fragment stage's expression of `texel` (the sample of "_MainTex") and `tint`
// (the vertex colour).
std::string TexturedShader(const std::string& name, const std::string& fragment) {
    return "shader \"" + name +
           "\" {\n"
           "properties { _MainTex (\"Texture\", 2D) = \"white\" {} }\n"
           "subshader { ztest always cull off zwrite off\n"
           "pass { program \"vp\" { subprogram \"gles3 \" {\n"
           "bind \"vertex\" vertex bind \"color\" color bind \"texcoord\" texcoord0\n"
           "matrix 0 [glstate_matrix_mvp]\n"
           "\"#version 300 es\n"
           "#ifdef VERTEX\n"
           "in highp vec4 _glesVertex;\n"
           "in lowp vec4 _glesColor;\n"
           "in highp vec4 _glesMultiTexCoord0;\n"
           "uniform highp mat4 glstate_matrix_mvp;\n"
           "out lowp vec4 tint;\n"
           "out highp vec2 uv;\n"
           "void main() { tint = _glesColor; uv = _glesMultiTexCoord0.xy; gl_Position = glstate_matrix_mvp * "
           "_glesVertex; }\n"
           "#endif\n"
           "#ifdef FRAGMENT\n"
           "uniform lowp sampler2D _MainTex;\n"
           "in lowp vec4 tint;\n"
           "in highp vec2 uv;\n"
           "layout(location = 0) out lowp vec4 fragColor;\n"
           "void main() { lowp vec4 texel = texture(_MainTex, uv); fragColor = " +
           fragment +
           "; }\n"
           "#endif\n"
           "\" } }\n"
           "program \"fp\" { subprogram \"gles3 \" { \"\" } } } }\n"
           "}\n";
}

class PassEffectsOnGLES : public testing::Test {
protected:
    void SetUp() override {
        TestSupport::EnsureObjectModel();
        ASSERT_TRUE(device.IsCreated());
        GetMeshVertexFormatManager().ForgetDeclarations(); // made by an earlier test's device
        TestSupport::InstallSizedScreen(64, 64);
        CreateTemporaryTexturePool();
        RenderTexture::CreateRenderTextureMap();
        device->BeginFrame();
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        device->Clear(kGfxClearColor | kGfxClearDepth, black, 1.0f, 0);
    }
    void TearDown() override {
        device->EndFrame();
        for (Transform* transform : objects) {
            TestSupport::DestroyGameObjectTree(*transform);
        }
        RenderTexture::SetActive(nullptr);
        GetTemporaryTexturePool()->ReleaseAll();
        DestroyTemporaryTexturePool();
        materials.clear();
        shaders.clear();
        GetCameraRegistry().SetCurrentCamera(nullptr);
        TestSupport::RemoveSizedScreen();
        GetMeshVertexFormatManager().ForgetDeclarations();
    }
    Direv::Material& MakeMaterial(const std::string& text) {
        shaders.push_back(TestSupport::MakeObject<Shader>(kMemShader));
        shaders.back()->SetScript(text.c_str());
        materials.push_back(TestSupport::MakeObject<Direv::Material>(kMemMaterial));
        materials.back()->SetShader(shaders.back().get());
        return *materials.back();
    }
    std::vector<uint8_t> Pixel(int32_t x, int32_t y) const {
        std::vector<uint8_t> pixel(4);
        device->CaptureScreenshot(x, y, 1, 1, pixel.data());
        return pixel;
    }

    TestSupport::JobSystemScope jobs;
    TestSupport::GLCapsOverride limits{[](GraphicsCaps& caps) {
        caps.clearIsLimitedToViewport = true;
        caps.maxRenderTargetSize = 4096;
    }};
    TestSupport::GLESDevice device;
    TestSupport::LogCapture log;
    std::vector<Transform*> objects;
    std::vector<TestSupport::ObjectHandle<Shader>> shaders;
    std::vector<TestSupport::ObjectHandle<Direv::Material>> materials;
};

Direv::Material* gInvert = nullptr;

void InvertingFilter(Behaviour&, Object* source, Object* destination) {
    Graphics::BlitMaterial(dynamic_cast<Texture*>(source), dynamic_cast<RenderTexture*>(destination), gInvert, -1, true,
                           -1, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
}

TEST_F(PassEffectsOnGLES, ACamerasImageFilterTurnsTheSceneIntoItsInverse) {
    gInvert = &MakeMaterial(TexturedShader("Test/Invert", "vec4(1.0 - texel.rgb, 1.0)"));
    Transform& transform = TestSupport::MakeGameObject("Camera");
    objects.push_back(&transform);
    auto* camera = static_cast<Camera*>(AddComponentByClassName(transform.GetGameObject(), "Camera"));
    ASSERT_NE(camera, nullptr);
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(SavedColor(1.0f, 0.0f, 0.25f, 1.0f));
    camera->AddImageFilter({camera, &InvertingFilter, false, false});
    CullResults results;
    Camera::StandardCull(*camera, results);
    Camera::StandardRender(*camera, results, GetSharedPassContext(), kRenderSetupTarget);
    RenderTexture::SetActive(nullptr);
    for (int32_t y : {1, 32, 62}) {
        const std::vector<uint8_t> pixel = Pixel(y, 63 - y);
        EXPECT_EQ(pixel[0], 0) << y;
        EXPECT_EQ(pixel[1], 255) << y;
        EXPECT_NEAR(pixel[2], 191, 1) << y;
    }
    EXPECT_EQ(GetTemporaryTexturePool()->GetUsedCount(), 0u);
    EXPECT_TRUE(log.Messages().empty()) << log.Messages().front().text;
}

TEST_F(PassEffectsOnGLES, AGUITextureDrawnAtAPixelRectangleReadsBackItsTexels) {
    Direv::Material& material = MakeMaterial(TexturedShader("Test/GUITexture", "2.0 * texel * tint"));
    TestSupport::ObjectHandle<Texture2D> texture = TestSupport::MakeObject<Texture2D>(kMemTexture);
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0));
    texture->SetFilterMode(0);
    auto texel = [](int32_t x, int32_t y) {
        return std::vector<uint8_t>{uint8_t(x * 80), uint8_t(y * 80), uint8_t(255 - x * 40 - y * 20), 255};
    };
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            const std::vector<uint8_t> c = texel(x, y);
            texture->SetPixel(0, x, y, ColorRGBAf(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1.0f));
        }
    }
    texture->Apply(false, false);
    RenderTexture::SetActive(nullptr);
    SetupFullScreenPixelMatrix(*device);
    DrawGUITexture(Rectf(8.0f, 8.0f, 4.0f, 4.0f), texture.get(), ColorRGBA32{128, 128, 128, 128}, &material);
    // The far edge of the rectangle (y 12) takes v 0: texture row 0 lands on pixel row 11.
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            const std::vector<uint8_t> expected = texel(x, y);
            const std::vector<uint8_t> pixel = Pixel(8 + x, 11 - y);
            for (size_t c = 0; c < 3; ++c) {
                EXPECT_NEAR(pixel[c], expected[c], 2) << x << ", " << y << " channel " << c;
            }
        }
    }
    EXPECT_EQ(Pixel(7, 8), (std::vector<uint8_t>{0, 0, 0, 255}));
    EXPECT_EQ(Pixel(12, 11), (std::vector<uint8_t>{0, 0, 0, 255}));
    texture.reset();
}

} // namespace
