// A camera between a red quad at +x and a blue one at -x rendered into a cube render texture on the
// OpenGL ES device (Mesa's software rasteriser).

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/CubemapRendering.h"
#include "Runtime/GameObjects/GameObjectUtility.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Graphics/Renderers/RendererFixture.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/ScreenManager.h"
#include "Runtime/Graphics/Texture/TemporaryTexturePool.h"
#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderRuntime/ScriptMapper.h"
#include "Runtime/Shaders/ShaderRuntime/Shader.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/GLESFixture.h"
#include "Tests/Support/GameObjectBuilder.h"
#include "Tests/Support/JobSystemScope.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ManagerFixture.h"
#include "Tests/Support/ObjectModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Screen64 : public ScreenManager {
public:
    int32_t GetWidth() const override { return 64; }
    int32_t GetHeight() const override { return 64; }
};

// One pass whose whole program is a GLSL text with both stages.
std::string OnePass(const std::string& name, const std::string& properties, const std::string& binds,
                    const std::string& glsl) {
    return "shader \"" + name + "\" { properties { " + properties + " }\n subshader { pass { cull off " +
           "program \"vp\" { subprogram \"gles3 \" { " + binds + " matrix 0 [glstate_matrix_mvp] \"" + glsl +
           "\" } } program \"fp\" { subprogram \"gles3 \" { \"\" } } } } }\n";
}

const char* const kUnlit = "#version 300 es\n"
                           "#ifdef VERTEX\n"
                           "in highp vec4 _glesVertex;\n"
                           "uniform highp mat4 glstate_matrix_mvp;\n"
                           "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
                           "#endif\n"
                           "#ifdef FRAGMENT\n"
                           "uniform lowp vec4 _Color;\n"
                           "out lowp vec4 fragColor;\n"
                           "void main() { fragColor = _Color; }\n"
                           "#endif\n";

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

class CubemapOnGLES : public testing::Test {
protected:
    void SetUp() override {
        TestSupport::EnsureObjectModel();
        ASSERT_TRUE(device.IsCreated());
        GetMeshVertexFormatManager().ForgetDeclarations();
        SetScreenManagerFactory([]() -> ScreenManager* { return new Screen64(); });
        DestroyScreenManager();
        CreateScreenManager();
        CreateTemporaryTexturePool();
        mapper = TestSupport::MakeManagerInSlot<ScriptMapper>(kScriptMapper);
    }
    void TearDown() override {
        CleanupCubemapFilterMaterials();
        for (Transform* transform : objects) {
            TestSupport::DestroyGameObjectTree(*transform);
        }
        ProcessPendingRendererRefreshes(true);
        GetTemporaryTexturePool()->ReleaseAll();
        for (Object* object : assets) {
            DestroySingleObject(object);
        }
        if (Direv::Material* fallback = Direv::Material::GetDefaultMaterial()) {
            DestroySingleObject(fallback);
        }
        Direv::Material::CleanupClass();
        SetManagerInTable(kScriptMapper, nullptr);
        mapper.reset();
        GetCameraRegistry().SetCurrentCamera(nullptr);
        DestroyScreenManager();
        SetScreenManagerFactory(nullptr);
        GetMeshVertexFormatManager().ForgetDeclarations();
    }
    Shader* MakeShader(const std::string& text) {
        auto* shader = static_cast<Shader*>(ProduceObject(kShaderClassID, 0, kMemShader, kCreateObjectDefault));
        assets.push_back(shader);
        EXPECT_TRUE(shader->SetScript(text.c_str())) << text;
        return shader;
    }
    // A quad facing the x axis (in the yz plane) at x, drawn in `colour`.
    void Quad(float x, Shader* shader, const Vector4f& colour) {
        auto* mesh = static_cast<Mesh*>(ProduceObject(kMeshClassID, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->Reset();
        assets.push_back(mesh);
        const Vector3f corners[4] = {{0, -2, -2}, {0, 2, -2}, {0, 2, 2}, {0, -2, 2}};
        mesh->SetVertices(corners, 4);
        const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
        EXPECT_TRUE(mesh->SetTriangles(indices, 6, 0));
        Direv::Material* material = Direv::Material::CreateForShader(shader, 0);
        assets.push_back(material);
        material->SetColor(FastPropertyName("_Color"), colour);
        Transform& transform = TestSupport::MakeGameObject("Quad");
        objects.push_back(&transform);
        transform.SetLocalPosition(Vector3f(x, 0, 0));
        auto* renderer = static_cast<MeshRenderer*>(AddComponentByClassName(transform.GetGameObject(), "MeshRenderer"));
        renderer->SetMesh(mesh->GetInstanceID());
        renderer->SetMaterialID(material->GetInstanceID(), 0);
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

    TestSupport::JobSystemScope jobs;
    TestSupport::GLCapsOverride nativeClears{[](GraphicsCaps& caps) { caps.clearIsLimitedToViewport = true; }};
    TestSupport::GLESDevice device;
    TestSupport::LogCapture log;
    TestSupport::ObjectHandle<ScriptMapper> mapper;
    std::vector<Transform*> objects;
    std::vector<Object*> assets;
};

TEST_F(CubemapOnGLES, FacesOfACubeRenderTextureSeeWhatLiesInTheirDirection) {
    ASSERT_TRUE(GetGraphicsCaps().hasCubeRenderTextures);
    mapper->m_Shaders.Add(MakeShader(OnePass("Hidden/BlitCopy", "_MainTex (\"Tex\", 2D) = \"white\" {}",
                                             "bind \"vertex\" vertex bind \"texcoord\" texcoord0", kCopy)),
                          "Hidden/BlitCopy");
    Shader* unlit =
        MakeShader(OnePass("Unlit", "_Color (\"Color\", color) = (1, 1, 1, 1)", "bind \"vertex\" vertex", kUnlit));
    Quad(3.0f, unlit, Vector4f(1, 0, 0, 1));
    Quad(-3.0f, unlit, Vector4f(0, 0, 1, 1));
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
