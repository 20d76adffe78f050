// A mesh end to end on the OpenGL ES device (Mesa's software rasteriser): loaded as not readable, it
// drops its CPU vertices after the upload and still draws from its device buffers.
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Objects/Object.h"
#include "Tests/Support/GLESFixture.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ObjectModel.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class MeshOnGLES : public testing::Test {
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

} // namespace

TEST_F(MeshOnGLES, AnUnreadableLoadedMeshDrawsAfterItsVerticesAreFreed) {
    auto* mesh = static_cast<Mesh*>(ProduceObject(kMeshClassID, 0, kMemBaseObject, kCreateObjectDefault));
    // The lower left half of the target, red.
    const Vector3f positions[3] = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}};
    const ColorRGBA32 red[3] = {{255, 0, 0, 255}, {255, 0, 0, 255}, {255, 0, 0, 255}};
    mesh->SetVertices(positions, 3);
    mesh->SetColors32(red, 3);
    const uint32_t triangle[3] = {0, 1, 2};
    ASSERT_TRUE(mesh->SetTriangles(triangle, 3, 0));
    mesh->SetReadable(false);
    mesh->AfterLoad(kDidLoadFromDisk);
    ASSERT_EQ(mesh->GetVertexData().GetData(), nullptr);

    TestSupport::GLSLTestProgram made(TestSupport::kVertexColorProgram);
    ASSERT_TRUE(made.program->IsSupported());
    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    TestSupport::BeginClipSpaceDraw(*device, made, blue);

    MeshBuffers buffers;
    ASSERT_TRUE(mesh->GetMeshBuffers(buffers, made.output.channelAssigns->sourceMap));
    const DrawBuffersRange range = mesh->GetSubMeshForDrawing(0, false);
    device->DrawBuffers(buffers.indexBuffer, buffers.streams, int32_t(buffers.streamCount), &range, 1,
                        buffers.declaration, *made.output.channelAssigns);
    std::vector<uint8_t> pixels(64 * 64 * 4);
    device.Api().glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    auto at = [&](int32_t x, int32_t y) {
        const uint8_t* p = &pixels[size_t(y * 64 + x) * 4];
        return std::vector<uint8_t>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(at(8, 8), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(at(56, 56), (std::vector<uint8_t>{0, 0, 255, 255}));
    device->EndFrame();
    DestroySingleObject(mesh);
}
