#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include "Runtime/GfxDevice/threaded/ThreadedStream.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ThreadedDeviceFixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using TestSupport::LogCapture;
using TestSupport::ThreadedDeviceTest;
using GfxDeviceWorkerTest = ThreadedDeviceTest;

Matrix4x4f Scaled(float s) {
    return TestSupport::IdentityWithEntry(0, s);
}

} // namespace

TEST_F(GfxDeviceWorkerTest, CommandsRunOnTheWorkerThreadInStreamOrder) {
    GfxDeviceClient& client = MakeThreaded();
    const float color[4] = {};
    client.SetWorldMatrix(Scaled(2));
    client.Clear(1, color, 1, 0);
    client.SetWorldMatrix(Scaled(3));
    Sync();
    std::lock_guard<std::mutex> lock(real->m_Mutex);
    EXPECT_NE(real->lastThread, std::this_thread::get_id());
    ASSERT_GE(real->worlds.size(), 2u);
    EXPECT_EQ(real->worlds[real->worlds.size() - 2].m_Data[0], 2.0f);
    EXPECT_EQ(real->worlds.back().m_Data[0], 3.0f);
    EXPECT_EQ(real->events, (std::vector<std::string>{"Clear", "FinishRendering"}));
}

TEST_F(GfxDeviceWorkerTest, AnIdWithoutACommandIsReportedWithThePreviousOneAndSkipped) {
    GfxDeviceClient& client = MakeThreaded();
    LogCapture log;
    client.SetWorldMatrix(Scaled(2));
    {
        CommandWriter writer(client.GetMainRing(), false);
        writer.I32(10002);
        writer.Submit();
    }
    client.SetWorldMatrix(Scaled(5));
    Sync();
    EXPECT_EQ(log.Count("Gfx command not handled: 10002 (Last command: 10018)"), 1u);
    std::lock_guard<std::mutex> lock(real->m_Mutex);
    EXPECT_EQ(real->worlds.back().m_Data[0], 5.0f);
}

TEST_F(GfxDeviceWorkerTest, AnIdOutsideTheRangeStopsTheWorkerWithoutHangingEitherSide) {
    GfxDeviceClient& client = MakeThreaded();
    LogCapture log;
    {
        CommandWriter writer(client.GetMainRing(), false);
        writer.I32(20000);
        writer.Submit();
    }
    // Every later wait comes back: synchronous answers keep their defaults.
    Sync();
    client.SetWorldMatrix(Scaled(9));
    uint8_t pixel[4] = {1, 2, 3, 4};
    EXPECT_FALSE(client.CaptureScreenshot(0, 0, 1, 1, pixel));
    const uint32_t fence = client.PushCpuFence();
    client.WaitForCpuFence(fence);
    client.PresentFrame();
    client.BeginFrame();
    EXPECT_TRUE(client.GetWorker()->IsBroken());
    EXPECT_EQ(log.Count("Gfx command not handled: 20000"), 1u);
    EXPECT_EQ(log.Count("The render thread stopped"), 1u);
    Destroy();
}

TEST_F(GfxDeviceWorkerTest, AStagedWriteOutsideTheRealBufferIsRefusedOnce) {
    GfxDeviceClient& client = MakeThreaded();
    LogCapture log;
    VertexBuffer* buffer = client.CreateVertexBuffer();
    const uint8_t initial[16] = {};
    client.UpdateBuffer(buffer, 0, 0, sizeof(initial), initial, 0);
    void* staging = client.BeginBufferWrite(buffer, 8, 16);
    ASSERT_NE(staging, nullptr);
    std::memset(staging, 0xAB, 16);
    client.EndBufferWrite(buffer, 16);
    Sync();
    EXPECT_EQ(log.Count("Illegal offset/size in BeginBufferWrite()"), 1u);
    EXPECT_EQ(real->CountEvent("BeginBufferWrite"), 0u);
    client.DeleteBuffer(buffer);
}

TEST_F(GfxDeviceWorkerTest, AFailedSurfaceCreationMarksTheClientRecord) {
    GfxDeviceClient& client = MakeThreaded();
    RenderSurfaceBase* surface = client.AllocRenderSurface(true);
    surface->width = surface->height = 16;
    real->failSurfaces = true;
    EXPECT_TRUE(client.CreateColorSurfacePlatform(surface, 0));
    Sync();
    EXPECT_EQ(real->CountEvent("CreateColorSurfacePlatform"), 1u);
    EXPECT_NE(__atomic_load_n(&surface->flags, __ATOMIC_ACQUIRE) & kSurfaceCreateFailed, 0u);
    client.DestroyRenderSurfacePlatform(surface);
    client.FreeRenderSurface(surface);
}
