#pragma once

// Mesh renderers, unlit materials and a 64 x 64 screen on the OpenGL ES device (Mesa's software
// rasteriser).

#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/GameObjects/GameObjectUtility.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Graphics/Renderers/RendererFixture.h"
#include "Runtime/Graphics/Texture/ScreenManager.h"
#include "Runtime/Player/PlayerHooks.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderRuntime/Shader.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/GLESFixture.h"
#include "Tests/Support/GameObjectBuilder.h"
#include "Tests/Support/JobSystemScope.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ObjectModel.h"
#include "Tests/Support/SizedScreen.h"
#include "Tests/Support/SubProgramWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace RendererTesting {

// Both stages of an unlit program: positions by the model-view-projection built-in, one colour property.
inline const char* const kUnlitProgram = "#version 300 es\n"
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

// One pass of both stages in one text, positions by the model-view-projection built-in and, for the
// screen quad, texture coordinate 0.
inline std::string InlinePass(const std::string& state, const std::string& outputs, const std::string& body) {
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

class GLESSceneFixture : public testing::Test {
protected:
    void SetUp() override {
        TestSupport::EnsureObjectModel();
        ASSERT_TRUE(device.IsCreated());
        GetMeshVertexFormatManager().ForgetDeclarations();
        TestSupport::InstallSizedScreen(64, 64);
    }
    void TearDown() override {
        for (Transform* transform : objects) {
            TestSupport::DestroyGameObjectTree(*transform);
        }
        ProcessPendingRendererRefreshes(true);
        for (Object* object : assets) {
            DestroySingleObject(object);
        }
        if (Direv::Material* fallback = Direv::Material::GetDefaultMaterial()) {
            DestroySingleObject(fallback);
        }
        Direv::Material::CleanupClass();
        GetCameraRegistry().SetCurrentCamera(nullptr);
        TestSupport::RemoveSizedScreen();
        GetMeshVertexFormatManager().ForgetDeclarations();
    }

    // The unlit shader: an opaque one, or a transparent one blending by source alpha without depth writes.
    Shader* MakeUnlit(bool transparent) {
        TestSupport::SubProgramRecordFields vertex;
        vertex.code = kUnlitProgram;
        vertex.bindings = {{kShaderChannelVertex, 0}};
        TestSupport::SubProgramRecordFields fragment;
        fragment.code = kUnlitProgram;
        const std::vector<uint8_t> container = TestSupport::WriteSubProgramContainer(
            {TestSupport::WriteSubProgramRecord(vertex), TestSupport::WriteSubProgramRecord(fragment)});
        const std::string tags = transparent ? "tags { \"Queue\" = \"Transparent\" } " : "";
        const std::string state = transparent ? "blend srcalpha oneminussrcalpha zwrite off " : "";
        const std::string text = "shader \"Unlit\" { properties { _Color (\"Color\", color) = (1, 1, 1, 1) }\n"
                                 "subshader { " +
                                 tags + "pass { " + state +
                                 "cull off program \"vp\" { subprogram \"gles3 \" { gpuprogramindex 0 \"\" } } "
                                 "program \"fp\" { subprogram \"gles3 \" { gpuprogramindex 1 \"\" } } } } }\n";
        auto* shader = static_cast<Shader*>(ProduceObject(kShaderClassID, 0, kMemShader, kCreateObjectDefault));
        assets.push_back(shader);
        EXPECT_TRUE(shader->SetSubProgramContainer(container.data(), container.size()));
        EXPECT_TRUE(shader->SetScript(text.c_str()));
        return shader;
    }
    // A shader of ShaderLang text, its programs inline (see InlinePass).
    Shader* ShaderFromText(const std::string& text) {
        auto* shader = static_cast<Shader*>(ProduceObject(kShaderClassID, 0, kMemShader, kCreateObjectDefault));
        assets.push_back(shader);
        EXPECT_TRUE(shader->SetScript(text.c_str()));
        return shader;
    }
    // A quad of the given half size in the xy plane (the yz plane when facingX).
    Mesh* QuadMesh(float halfSize, bool facingX = false) {
        auto* mesh = static_cast<Mesh*>(ProduceObject(kMeshClassID, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->Reset();
        assets.push_back(mesh);
        const float h = halfSize;
        Vector3f corners[4] = {{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}};
        if (facingX) {
            for (Vector3f& corner : corners) {
                corner = Vector3f(0, corner.y, corner.x);
            }
        }
        mesh->SetVertices(corners, 4);
        const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
        EXPECT_TRUE(mesh->SetTriangles(indices, 6, 0));
        return mesh;
    }
    Direv::Material* ColourMaterial(Shader* shader, const Vector4f& colour) {
        Direv::Material* material = Direv::Material::CreateForShader(shader, 0);
        assets.push_back(material);
        material->SetColor(FastPropertyName("_Color"), colour);
        return material;
    }
    // That quad as a mesh renderer at `position` drawn in `colour`.
    MeshRenderer& Quad(const Vector3f& position, float halfSize, Shader* shader, const Vector4f& colour,
                       bool facingX = false) {
        Mesh* mesh = QuadMesh(halfSize, facingX);
        Direv::Material* material = ColourMaterial(shader, colour);
        Transform& transform = TestSupport::MakeGameObject("Quad");
        objects.push_back(&transform);
        transform.SetLocalPosition(position);
        auto* renderer = static_cast<MeshRenderer*>(AddComponentByClassName(transform.GetGameObject(), "MeshRenderer"));
        renderer->SetMesh(mesh->GetInstanceID());
        renderer->SetMaterialID(material->GetInstanceID(), 0);
        return *renderer;
    }
    // One frame as the player runs it: the visibility roll-over early, the skinning pass, then the
    // frame's rendering.
    void Frame() {
        GetPlayerGraphicsHooks().updateRendererVisibility();
        if (GetPlayerGraphicsHooks().updateAllSkinnedMeshes != nullptr) {
            GetPlayerGraphicsHooks().updateAllSkinnedMeshes();
        }
        RenderFrame();
        pixels.assign(64 * 64 * 4, 0);
        device.Api().glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        if (device->IsInsideFrame()) {
            device->EndFrame();
        }
    }
    std::vector<int32_t> At(int32_t x, int32_t y) const {
        const uint8_t* p = &pixels[size_t(y * 64 + x) * 4];
        return {p[0], p[1], p[2]};
    }
    static bool Near(const std::vector<int32_t>& a, const std::vector<int32_t>& b) {
        for (size_t i = 0; i < a.size(); ++i) {
            if (std::abs(a[i] - b[i]) > 1) {
                return false;
            }
        }
        return true;
    }

    TestSupport::JobSystemScope jobs;
    TestSupport::GLCapsOverride nativeClears{[](GraphicsCaps& caps) { caps.clearIsLimitedToViewport = true; }};
    TestSupport::GLESDevice device;
    TestSupport::LogCapture log;
    std::vector<Transform*> objects;
    std::vector<Object*> assets;
    std::vector<uint8_t> pixels;
};

} // namespace RendererTesting
