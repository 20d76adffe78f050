#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ImmediateModeData.h"
#include "Runtime/Graphics/Drawing/ScreenDrawing.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ProgramRecordingGfxDevice.h"
#include "Tests/Support/ShaderRuntimeFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using TestSupport::ObjectHandle;

namespace {

// Records native clears and the vertex program of every pass applied.
class ClearDevice : public TestSupport::ProgramRecordingGfxDevice {
public:
    void Clear(uint32_t flags, const float color[4], float, int32_t) override {
        clears.push_back(flags);
        clearColor = {color[0], color[1], color[2], color[3]};
    }
    // Each pass of the test clear shader has its own stencil reference.
    void SetStencilState(const DeviceStencilState* state, int32_t reference) override {
        appliedPasses.push_back(reference);
        ProgramRecordingGfxDevice::SetStencilState(state, reference);
    }
    int32_t GetCurrentTargetWidth() const override { return 64; }
    int32_t GetCurrentTargetHeight() const override { return 32; }
    std::vector<uint32_t> clears;
    std::vector<float> clearColor;
    std::vector<int32_t> appliedPasses;
};

std::vector<ImmediateVertexData> Vertices(const GfxDeviceNull::DrawRecord& draw) {
    std::vector<ImmediateVertexData> out(draw.vertices.size() / sizeof(ImmediateVertexData));
    std::memcpy(out.data(), draw.vertices.data(), out.size() * sizeof(ImmediateVertexData));
    return out;
}

class ScreenDrawingTest : public TestSupport::ShaderRuntimeTest {
protected:
    void SetUp() override {
        ShaderRuntimeTest::SetUp();
        m_Caps = GetGraphicsCaps();
    }
    void TearDown() override {
        GetGraphicsCaps() = m_Caps;
        ShaderRuntimeTest::TearDown();
    }
    // A clear shader of `passes` passes, pass n with stencil reference n.
    void InstallClearShader(int passes) {
        std::string body = "subshader {\n";
        for (int n = 0; n < passes; ++n) {
            body += Pass("p" + std::to_string(n), "stencil { ref " + std::to_string(n) + " }");
        }
        m_Shader = MakeShader(ShaderText("Hidden/Internal-Clear", body + "}"));
        ASSERT_NE(m_Shader->GetRuntimeShader(), nullptr);
        Shader::SetClearShaderForTests(m_Shader.get());
    }
    ClearDevice device;
    TestSupport::LogCapture log; // the test programs are not real GPU programs
    ObjectHandle<Shader> m_Shader;
    GraphicsCaps m_Caps;
};

const float kGreen[4] = {0, 1, 0, 1};

} // namespace

TEST_F(ScreenDrawingTest, TheWholeTargetClearsNativelyAndAnInsetViewportWithTheQuad) {
    InstallClearShader(8);
    device.SetViewport({0, 0, 64, 32});
    ClearRenderTarget(7, kGreen, 1.0f, 0);
    EXPECT_EQ(device.clears, std::vector<uint32_t>{7});
    EXPECT_EQ(device.clearColor, (std::vector<float>{0, 1, 0, 1}));
    EXPECT_TRUE(device.draws.empty());

    device.SetViewport({1, 1, 62, 30});
    ClearRenderTarget(1, kGreen, 1.0f, 0);
    EXPECT_EQ(device.clears.size(), 1u);
    ASSERT_EQ(device.draws.size(), 1u);
    const auto vertices = Vertices(device.draws[0]);
    ASSERT_EQ(vertices.size(), 4u);
    EXPECT_EQ(vertices[2].position[0], 1.0f);
    EXPECT_EQ(vertices[2].position[1], 1.0f);
    EXPECT_EQ(vertices[2].position[2], -100.0f);

    // A device whose clear honours the viewport clears natively; one that wants clears drawn draws.
    GetGraphicsCaps().clearIsLimitedToViewport = true;
    ClearRenderTarget(1, kGreen, 1.0f, 0);
    EXPECT_EQ(device.clears.size(), 2u);
    GetGraphicsCaps().mustDrawClears = true;
    device.SetViewport({0, 0, 64, 32});
    ClearRenderTarget(1, kGreen, 1.0f, 0);
    EXPECT_EQ(device.clears.size(), 2u);
    EXPECT_EQ(device.draws.size(), 2u);
}

TEST_F(ScreenDrawingTest, TheQuadAppliesThePassOfTheFlagsAndRestoresTheDeviceState) {
    InstallClearShader(8);
    device.SetWireframe(true);
    Matrix4x4f world;
    world.SetTranslate(Vector3f(3, 4, 5));
    device.SetWorldMatrix(world);
    ClearWithQuad(3, kGreen, 1.0f, 0);
    EXPECT_EQ(device.appliedPasses, std::vector<int32_t>{3});
    EXPECT_TRUE(device.GetWireframe());
    EXPECT_EQ(device.GetWorldMatrix().Get(0, 3), 3.0f);
    ClearWithQuad(0x0F, kGreen, 1.0f, 0);
    EXPECT_EQ(device.appliedPasses.back(), 7);
}

TEST_F(ScreenDrawingTest, AClearShaderWithoutEightPassesDrawsNothing) {
    InstallClearShader(7);
    ClearWithQuad(1, kGreen, 1.0f, 0);
    EXPECT_TRUE(device.draws.empty());
    EXPECT_TRUE(device.appliedPasses.empty());
    Shader::SetClearShaderForTests(nullptr);
    ClearWithQuad(1, kGreen, 1.0f, 0);
    EXPECT_TRUE(device.draws.empty());
}

TEST_F(ScreenDrawingTest, ScreenQuadCoordinatesFlip) {
    for (bool flip : {false, true}) {
        device.draws.clear();
        DrawScreenQuad(device, nullptr, flip, 0.5f, 0.25f);
        ASSERT_EQ(device.draws.size(), 1u);
        const auto vertices = Vertices(device.draws[0]);
        ASSERT_EQ(vertices.size(), 4u);
        EXPECT_EQ(vertices[0].texCoords[0][1], flip ? 0.25f : 0.0f) << flip;
        EXPECT_EQ(vertices[1].texCoords[0][1], flip ? 0.0f : 0.25f) << flip;
        EXPECT_EQ(vertices[2].texCoords[0][0], 0.5f) << flip;
        EXPECT_EQ(vertices[3].position[0], 1.0f) << flip;
        EXPECT_EQ(vertices[3].position[2], 0.1f) << flip;
    }
}

TEST_F(ScreenDrawingTest, SurfacesLeaveNoPendingActions) {
    RenderSurfaceBase* colors[2] = {device.CreateRenderColorSurface(0, 8, 8, 1, 1, 2, 0, 0),
                                    device.CreateRenderColorSurface(0, 8, 8, 1, 1, 2, 0, 0)};
    RenderSurfaceBase* depth = device.CreateRenderDepthSurface(0, 8, 8, 1, 2, 2, 0);
    device.DiscardContents(colors[1]);
    device.DiscardContents(depth);
    colors[0]->storeAction = 1;
    SetRenderTargetsFromSurfaces(device, 2, colors, depth, 1, 3, 0x10);
    for (RenderSurfaceBase* surface : {colors[0], colors[1], depth}) {
        EXPECT_EQ(surface->loadAction, 0);
        EXPECT_EQ(surface->storeAction, 0);
    }
    EXPECT_EQ(device.GetActiveRenderColorSurface(1), colors[1]);
    EXPECT_EQ(device.GetActiveRenderTargetCount(), 2);
    for (RenderSurfaceBase*& surface : colors) {
        device.DestroyRenderSurface(surface);
    }
    device.DestroyRenderSurface(depth);
}
