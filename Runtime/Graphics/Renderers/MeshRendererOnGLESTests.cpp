// A mesh renderer's node drawn on the OpenGL ES device (Mesa's software rasteriser) through its render
// callback: the node's shared mesh blocks give the buffers and the node's matrix places the triangle.
#include "Runtime/GameObjects/GameObjectUtility.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/GLESFixture.h"
#include "Tests/Support/GameObjectBuilder.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ObjectModel.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class MeshRendererOnGLES : public testing::Test {
protected:
    void SetUp() override {
        TestSupport::EnsureObjectModel();
        ASSERT_TRUE(device.IsCreated());
        GetMeshVertexFormatManager().ForgetDeclarations();
    }
    void TearDown() override { GetMeshVertexFormatManager().ForgetDeclarations(); }

    TestSupport::GLESDevice device;
    TestSupport::LogCapture log;
};

TEST_F(MeshRendererOnGLES, NodeDrawnThroughItsCallbackReadsBackItsColour) {
    auto* mesh = static_cast<Mesh*>(ProduceObject(kMeshClassID, 0, kMemBaseObject, kCreateObjectDefault));
    // The lower left half of clip space, red; the renderer's transform moves it right by half the target.
    const Vector3f positions[3] = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}};
    const ColorRGBA32 red[3] = {{255, 0, 0, 255}, {255, 0, 0, 255}, {255, 0, 0, 255}};
    mesh->SetVertices(positions, 3);
    mesh->SetColors32(red, 3);
    const uint32_t triangle[3] = {0, 1, 2};
    ASSERT_TRUE(mesh->SetTriangles(triangle, 3, 0));
    Transform& transform = TestSupport::MakeGameObject("Renderer");
    transform.SetLocalPosition(Vector3f(1, 0, 0));
    auto* renderer = static_cast<MeshRenderer*>(AddComponentByClassName(transform.GetGameObject(), "MeshRenderer"));
    ASSERT_NE(renderer, nullptr);
    renderer->SetMesh(mesh->GetInstanceID());

    TestSupport::GLSLTestProgram made(TestSupport::kVertexColorProgram);
    ASSERT_TRUE(made.program->IsSupported());
    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    TestSupport::BeginClipSpaceDraw(*device, made, blue);
    RenderNodeQueue queue;
    const int32_t index = renderer->AppendRenderNode(queue, -1, -1, -1);
    ASSERT_GE(index, 0);
    queue.GetRenderNode(index).drawCallback(queue, index, *made.output.channelAssigns, 0);

    std::vector<uint8_t> pixels(64 * 64 * 4);
    device.Api().glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    auto at = [&](int32_t x, int32_t y) {
        const uint8_t* p = &pixels[size_t(y * 64 + x) * 4];
        return std::vector<uint8_t>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(at(40, 8), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(at(8, 8), (std::vector<uint8_t>{0, 0, 255, 255})) << "moved off by the node's matrix";
    EXPECT_EQ(at(60, 60), (std::vector<uint8_t>{0, 0, 255, 255}));
    device->EndFrame();
    queue.Release();
    ProcessPendingRendererRefreshes(true);
    TestSupport::DestroyGameObjectTree(transform);
    DestroySingleObject(mesh);
    // The empty slot's node held the default material.
    DestroySingleObject(Direv::Material::GetDefaultMaterial());
    Direv::Material::CleanupClass();
}

} // namespace
