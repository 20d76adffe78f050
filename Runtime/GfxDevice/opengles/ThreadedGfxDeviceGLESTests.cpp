// The OpenGL ES device behind the threaded client: the same frame gives the same pixels as on the
// device made directly, the context moving to the worker thread and back.
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Tests/Support/GLESFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using TestSupport::GLSLTestProgram;

namespace {

// Samples _MainTex over the 64x64 back buffer, one texel of a 4x4 texture per 16x16 block.
const char* const kQuadProgram =
    "#version 300 es\n"
    "#ifdef VERTEX\n"
    "void main() {\n"
    "  const vec2 corners[6] = vec2[6](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(-1.0, 1.0), vec2(-1.0, 1.0),\n"
    "                                  vec2(1.0, -1.0), vec2(1.0, 1.0));\n"
    "  gl_Position = vec4(corners[gl_VertexID] * 0.75, 0.0, 1.0);\n"
    "}\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "uniform lowp sampler2D _MainTex;\n"
    "out lowp vec4 c;\n"
    "void main() { c = texture(_MainTex, (gl_FragCoord.xy - 8.0) / 48.0); }\n"
    "#endif\n";

// Clears, uploads a 4x4 texture, draws it on a quad inside the clear colour and reads the frame back,
// through the device's face only.
std::vector<uint8_t> DrawFrame(GfxDevice& device, GpuProgram* program, const GpuProgramParameters& parameters) {
    std::vector<uint8_t> texels(64);
    for (size_t i = 0; i < texels.size(); ++i) {
        texels[i] = uint8_t(i * 37 + 11);
    }
    const uint32_t texture = device.CreateTextureID();
    device.BeginFrame();
    device.SetViewport({0, 0, 64, 64});
    const float clear[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    device.Clear(kGfxClearColor | kGfxClearDepth, clear, 1.0f, 0);
    TestSupport::SetNoDepthTestNoCulling(device);
    device.UploadTexture2D(texture, 2, texels.data(), texels.size(), kTexFormatRGBA32, 4, 4, 1, 0, 0, 0);
    device.SetTextureParams(static_cast<int32_t>(texture), 2, 0, 1, 0, 0.0f, false, false, 1);
    GpuProgram* programs[kShaderStageCount] = {program};
    const GpuProgramParameters* stageParameters[kShaderStageCount] = {&parameters};
    SetShadersOnDevice(device, programs, stageParameters, nullptr, nullptr);
    const GfxTextureBinding binding{0, 0, texture};
    device.SetTextures(kShaderStageFragment, 1, &binding);
    device.DrawNullGeometry(kPrimitiveTriangles, 6, 1);
    std::vector<uint8_t> pixels(64 * 64 * 4);
    EXPECT_TRUE(device.CaptureScreenshot(0, 0, 64, 64, pixels.data()));
    device.EndFrame();
    device.DeleteTexture(texture);
    return pixels;
}

// A triangle over the lower left half of the 64x64 target, in two colours, drawn from a chunk of the
// device's dynamic vertex buffer and read back.
std::vector<uint8_t> DrawDynamicTriangle(GfxDevice& device, const GLSLTestProgram& made) {
    struct ColorVertex {
        float x, y, z;
        uint8_t rgba[4];
    };
    const ColorVertex triangle[3] = {{-1.0f, -1.0f, 0.0f, {255, 0, 0, 255}},
                                     {1.0f, -1.0f, 0.0f, {0, 255, 0, 255}},
                                     {-1.0f, 1.0f, 0.0f, {255, 0, 0, 255}}};
    const uint16_t indices[3] = {0, 1, 2};
    device.BeginFrame();
    device.SetViewport({0, 0, 64, 64});
    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    device.Clear(kGfxClearColor | kGfxClearDepth, blue, 1.0f, 0);
    TestSupport::SetNoDepthTestNoCulling(device);
    Matrix4x4f identity;
    device.SetProjectionMatrix(identity);
    device.SetViewMatrix(identity);
    device.SetWorldMatrix(identity);
    GpuProgram* programs[kShaderStageCount] = {made.program};
    const GpuProgramParameters* stageParameters[kShaderStageCount] = {&made.Parameters()};
    SetShadersOnDevice(device, programs, stageParameters, nullptr, nullptr);
    VertexChannelsLayout layout;
    layout.channels[kShaderChannelVertex] = {0, 0, 0, 3};
    layout.channels[kShaderChannelColor] = {0, 12, 2, 4};
    VertexDeclaration* declaration = device.GetVertexDeclaration(layout);
    DynamicVBO& vbo = device.GetDynamicVBO();
    DynamicVBOChunk chunk;
    EXPECT_TRUE(vbo.GetChunk(sizeof(ColorVertex), 3, 3, kPrimitiveTriangles, &chunk));
    std::memcpy(chunk.vertexData, triangle, sizeof(triangle));
    std::memcpy(chunk.indexData, indices, sizeof(indices));
    vbo.ReleaseChunk(chunk, 3, 3);
    const ChannelAssigns& channels = *made.output.channelAssigns;
    vbo.DrawChunk(chunk, channels, channels.sourceMap, declaration, nullptr, 0);
    std::vector<uint8_t> pixels(64 * 64 * 4);
    EXPECT_TRUE(device.CaptureScreenshot(0, 0, 64, 64, pixels.data()));
    device.EndFrame();
    return pixels;
}

// Threads of this process whose name starts with the worker's (names are cut to 15 characters).
int CountWorkerThreads() {
    int count = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        count += name.rfind("DirevGfxDevice", 0) == 0 ? 1 : 0;
    }
    return count;
}

// A joined thread can stay listed under /proc for a moment after the join returns: the count is asked
// again until it is the expected one or a second has passed.
int CountWorkerThreadsSettled(int expected) {
    int count = CountWorkerThreads();
    for (int attempt = 0; attempt < 100 && count != expected; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        count = CountWorkerThreads();
    }
    return count;
}

class ThreadedGLESTest : public ::testing::Test {
protected:
    void SetUp() override { RunStaticInitializers(); }

    // The pair (11, creation flags 1) as the current device, with the program made while the test thread
    // holds the device.
    GfxDeviceClient* MakeThreaded() {
        SetChosenRenderingInterface(3);
        GfxDevice* device = CreateGfxDeviceForFlags(kGfxRendererOpenGLES3x, kGfxCreateThreaded);
        SetChosenRenderingInterface(0);
        auto* client = dynamic_cast<GfxDeviceClient*>(device);
        if (client != nullptr) {
            SetGfxDevice(client);
        }
        return client;
    }
    static void DestroyThreaded(GfxDeviceClient* client) {
        SetGfxDevice(nullptr);
        client->DeleteDevice();
        SetGfxClientMode(0);
    }
};

} // namespace

TEST_F(ThreadedGLESTest, AFrameThroughTheRenderThreadGivesTheSamePixelsAsTheDirectDevice) {
    std::vector<uint8_t> direct;
    {
        TestSupport::GLESDevice device;
        ASSERT_TRUE(device.IsCreated());
        GLSLTestProgram made(kQuadProgram);
        ASSERT_TRUE(made.program->IsSupported());
        direct = DrawFrame(*device, made.program, made.Parameters());
    }
    // The quad's texels and the clear colour both show.
    EXPECT_EQ(direct[0], 64);
    EXPECT_EQ(direct[(32 * 64 + 32) * 4], uint8_t(((2 * 4 + 2) * 4) * 37 + 11));

    GfxDeviceClient* client = MakeThreaded();
    ASSERT_NE(client, nullptr);
    ASSERT_TRUE(client->IsThreaded());
    client->AcquireThreadOwnership();
    auto made = std::make_unique<GLSLTestProgram>(kQuadProgram);
    client->ReleaseThreadOwnership();
    const std::vector<uint8_t> threaded = DrawFrame(*client, made->program, made->Parameters());
    EXPECT_EQ(threaded, direct);
    client->AcquireThreadOwnership();
    made.reset();
    client->ReleaseThreadOwnership();
    DestroyThreaded(client);
}

TEST_F(ThreadedGLESTest, DynamicGeometryThroughTheRenderThreadGivesTheSamePixelsAsTheDirectDevice) {
    std::vector<uint8_t> direct;
    {
        TestSupport::GLESDevice device;
        ASSERT_TRUE(device.IsCreated());
        GLSLTestProgram made(TestSupport::kVertexColorProgram);
        ASSERT_TRUE(made.program->IsSupported());
        direct = DrawDynamicTriangle(*device, made);
    }
    // The triangle and the clear colour both show.
    EXPECT_EQ(direct[(8 * 64 + 8) * 4 + 2], 0);
    EXPECT_EQ(direct[(56 * 64 + 56) * 4 + 2], 255);

    GfxDeviceClient* client = MakeThreaded();
    ASSERT_NE(client, nullptr);
    client->AcquireThreadOwnership();
    auto made = std::make_unique<GLSLTestProgram>(TestSupport::kVertexColorProgram);
    client->ReleaseThreadOwnership();
    EXPECT_EQ(DrawDynamicTriangle(*client, *made), direct);
    client->AcquireThreadOwnership();
    made.reset();
    client->ReleaseThreadOwnership();
    DestroyThreaded(client);
}

TEST_F(ThreadedGLESTest, OwnershipLetsTheCallingThreadUseTheDeviceAndDestroyingJoinsTheWorker) {
    GfxDeviceClient* client = MakeThreaded();
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(CountWorkerThreadsSettled(1), 1);
    auto& real = static_cast<GfxDeviceGLES&>(*client->GetRealDevice());
    const float red[4] = {1, 0, 0, 1};
    const float green[4] = {0, 1, 0, 1};
    uint8_t pixel[4] = {};

    client->AcquireThreadOwnership();
    // The calling thread has the context: GL answers here, straight from the real device.
    real.SetViewport({0, 0, 64, 64});
    real.Clear(kGfxClearColor, red, 1.0f, 0);
    ASSERT_TRUE(real.CaptureScreenshot(1, 1, 1, 1, pixel));
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    client->ReleaseThreadOwnership();

    // Handed back, the worker runs the commands again.
    client->Clear(kGfxClearColor, green, 1.0f, 0);
    ASSERT_TRUE(client->CaptureScreenshot(1, 1, 1, 1, pixel));
    EXPECT_EQ(pixel[0], 0);
    EXPECT_EQ(pixel[1], 255);
    EXPECT_FALSE(client->GetWorker()->IsBroken());

    DestroyThreaded(client);
    EXPECT_FALSE(IsGfxDeviceCreated());
    EXPECT_EQ(CountWorkerThreadsSettled(0), 0);
    // A second pair can be made: the first gave the context and the real device back.
    client = MakeThreaded();
    ASSERT_NE(client, nullptr);
    ASSERT_TRUE(client->CaptureScreenshot(1, 1, 1, 1, pixel));
    DestroyThreaded(client);
}
