#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/threaded/ThreadedDeviceCreation.h"
#include "Runtime/GfxDevice/threaded/ThreadedResources.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ThreadedDeviceFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {

using TestSupport::LogCapture;
using TestSupport::ThreadedDeviceTest;
using GfxDeviceClientTest = ThreadedDeviceTest;

Matrix4x4f Translation(float x) {
    return TestSupport::IdentityWithEntry(12, x);
}

class CountedProgram : public GpuProgram {
public:
    explicit CountedProgram(int* deleted) : m_Deleted(deleted) {}
    ~CountedProgram() override { ++*m_Deleted; }
    void ApplyGpuProgram(const GpuProgramParameters&, const uint8_t*) override {}

private:
    int* m_Deleted;
};

} // namespace

// --- Creation ---

TEST_F(GfxDeviceClientTest, CreationByFlagsPicksTheDirectDeviceTheClientOrNothing) {
    {
        GfxDevice* direct = CreateGfxDeviceForFlags(kGfxRendererNull, kGfxCreateDirect | kGfxCreateThreaded);
        ASSERT_NE(direct, nullptr);
        EXPECT_EQ(dynamic_cast<GfxDeviceClient*>(direct), nullptr);
        EXPECT_EQ(GetGfxClientMode(), 0);
        direct->DeleteDevice();
    }
    {
        LogCapture log;
        EXPECT_EQ(CreateGfxDeviceForFlags(kGfxRendererNull, kGfxCreateDontSetCurrent), nullptr);
        EXPECT_EQ(log.Count("creation flags 0x20 ask for a real device without a worker"), 1u);
    }
    GfxDeviceClient& threaded = MakeThreaded();
    EXPECT_TRUE(threaded.IsThreaded());
    EXPECT_EQ(GetGfxClientMode(), 1);
    EXPECT_EQ(threaded.GetRealDevice(), real);
    Destroy();
    GfxDeviceClient& unthreaded = MakeThreaded(0);
    EXPECT_FALSE(unthreaded.IsThreaded());
    EXPECT_EQ(GetGfxClientMode(), 2);
    // Without a thread the client calls the real device on the spot.
    unthreaded.SetWorldMatrix(Translation(4));
    EXPECT_EQ(real->worlds.back().m_Data[12], 4.0f);
    Destroy();
    SetGfxClientMode(0);
}

// A null device with a back buffer of 123 x 45 and a further identifying value, as Metal has one.
struct IdentifiedNullDevice : GfxDeviceNull {
    IdentifiedNullDevice() { m_IdentifyingValue = 2; }
};

// The client takes the real device's identity, and its back-buffer records stand for the real device's:
// the current target's size comes from there.
TEST_F(GfxDeviceClientTest, TheClientTakesTheRealDevicesIdentityAndBackBuffer) {
    RegisterGfxDeviceFactory(kRecordingRenderer, [](int32_t) -> GfxDevice* {
        auto* device = new IdentifiedNullDevice();
        RenderSurfaceBase* color = device->AllocRenderSurface(true);
        RenderSurfaceBase* depth = device->AllocRenderSurface(false);
        color->width = depth->width = 123;
        color->height = depth->height = 45;
        device->SetBackBufferSurfaces(color, depth);
        device->FreeRenderSurface(color);
        device->FreeRenderSurface(depth);
        return device;
    });
    for (uint32_t flags : {uint32_t(kGfxCreateThreaded), 0u}) {
        SCOPED_TRACE(flags);
        client = static_cast<GfxDeviceClient*>(CreateGfxDeviceForFlags(kRecordingRenderer, flags));
        ASSERT_NE(client, nullptr);
        Sync();
        GfxDevice* nullDevice = client->GetRealDevice();
        EXPECT_EQ(ClientRenderSurface::RealOf(client->GetBackBufferColorSurface()),
                  nullDevice->GetBackBufferColorSurface());
        EXPECT_EQ(ClientRenderSurface::RealOf(client->GetBackBufferDepthSurface()),
                  nullDevice->GetBackBufferDepthSurface());
        EXPECT_EQ(client->GetIdentifyingValue(), 2);
        EXPECT_EQ(client->GetCurrentTargetWidth(), 123);
        EXPECT_EQ(client->GetCurrentTargetHeight(), 45);
        Destroy();
    }
    RegisterGfxDeviceFactory(kRecordingRenderer, nullptr);
    SetGfxClientMode(0);
}

// --- Mirrors and frames ---

TEST_F(GfxDeviceClientTest, TheWorldViewMatrixWithoutAWorldMatrixIsTheViewMatrix) {
    GfxDeviceClient& client = MakeStreamOnly();
    const Matrix4x4f view = Translation(3);
    client.SetViewMatrix(view);
    EXPECT_EQ(std::memcmp(&client.GetWorldViewMatrix(), &view, sizeof(view)), 0);
    client.SetWorldMatrix(Translation(2));
    EXPECT_EQ(client.GetWorldViewMatrix().m_Data[12], 5.0f);
}

TEST_F(GfxDeviceClientTest, FrameCommandsCarryWhatTheyShould) {
    GfxDeviceClient& client = MakeStreamOnly();
    StreamRing& ring = client.GetMainRing();
    // EndFrame outside a frame sends nothing.
    uint32_t at = ring.GetWritePosition();
    client.EndFrame();
    EXPECT_EQ(ring.GetWritePosition(), at);

    // Two presents in a row: the first asks for the present signal, the second does not; without a
    // presentation record the payload is 8 bytes, with one 44.
    client.PresentFrame();
    EXPECT_EQ(ring.GetWritePosition() - at, 12u);
    EXPECT_EQ(TestSupport::RingWordAt(ring, at), uint32_t(kGfxCmd_PresentFrame));
    EXPECT_EQ(TestSupport::RingWordAt(ring, at + 4) & 0xFFu, 1u);
    at = ring.GetWritePosition();
    client.PresentFrameToSurface(client.GetBackBufferColorSurface());
    EXPECT_EQ(ring.GetWritePosition() - at, 48u);
    EXPECT_EQ(TestSupport::RingWordAt(ring, at + 4) & 0xFFu, 0u);
    EXPECT_EQ((TestSupport::RingWordAt(ring, at + 4) >> 8) & 0xFFu, 1u);

    // A texture binding command with no bindings is its 8-byte pair.
    at = ring.GetWritePosition();
    client.SetTextures(0, 0, nullptr);
    EXPECT_EQ(ring.GetWritePosition() - at, 12u);
}

TEST_F(GfxDeviceClientTest, APresentWaitsOnceAtTheNextFrame) {
    GfxDeviceClient& client = MakeThreaded();
    client.BeginFrame();
    client.EndFrame();
    client.PresentFrame();
    client.PresentFrame();
    // One signal was asked for and one is taken; a second frame without a present does not wait.
    client.BeginFrame();
    client.EndFrame();
    client.BeginFrame();
    client.EndFrame();
    client.PresentFrame();
    client.BeginFrame();
    Sync();
    EXPECT_EQ(real->CountEvent("PresentFrame"), 3u);
}

TEST_F(GfxDeviceClientTest, CpuFencesSignalInOrderAndAFenceNotYetPushedIsRefused) {
    GfxDeviceClient& client = MakeThreaded();
    LogCapture log;
    client.WaitForCpuFence(client.PeekNextCpuFence());
    EXPECT_EQ(log.Count("CPU fence is invalid or very old!"), 1u);

    real->slowClear = true;
    const float color[4] = {};
    client.Clear(1, color, 1, 0);
    const uint32_t first = client.PushCpuFence();
    const uint32_t second = client.PushCpuFence();
    EXPECT_EQ(second, first + 1);
    client.WaitForCpuFence(first);
    EXPECT_GE(client.GetWorker()->GetCompletedFences(), first);
    EXPECT_EQ(real->CountEvent("Clear"), 1u);
    client.WaitForCpuFence(second);
    EXPECT_EQ(client.GetWorker()->GetCompletedFences(), second);
    EXPECT_EQ(log.Count("CPU fence"), 1u);
}

TEST_F(GfxDeviceClientTest, TargetsOfDifferentSizesAreReportedAndStillBound) {
    GfxDeviceClient& client = MakeThreaded();
    LogCapture log;
    RenderSurfaceBase* color = client.AllocRenderSurface(true);
    RenderSurfaceBase* depth = client.AllocRenderSurface(false);
    color->width = 64;
    color->height = 32;
    depth->width = 32;
    depth->height = 32;
    RenderTargetSetup setup;
    setup.color[0] = color;
    setup.depth = depth;
    client.SetRenderTargets(setup);
    EXPECT_EQ(log.Count("Dimensions of color surface does not match dimensions of depth surface"), 1u);
    EXPECT_EQ(client.GetActiveRenderColorSurface(0), color);
    EXPECT_EQ(client.GetActiveRenderDepthSurface(), depth);
    Sync();
    EXPECT_EQ(real->GetActiveRenderColorSurface(0), ClientRenderSurface::RealOf(color));
    EXPECT_EQ(real->GetActiveRenderDepthSurface(), ClientRenderSurface::RealOf(depth));

    RenderTargetSetup back;
    back.color[0] = client.GetBackBufferColorSurface();
    back.depth = client.GetBackBufferDepthSurface();
    client.SetRenderTargets(back);
    client.FreeRenderSurface(color);
    client.FreeRenderSurface(depth);
    Sync();
}

// --- Thread ownership ---

TEST_F(GfxDeviceClientTest, OwnershipRunsCallsOnTheCallingThreadUntilItIsHandedBack) {
    GfxDeviceClient& client = MakeThreaded();
    client.AcquireThreadOwnership();
    EXPECT_FALSE(client.IsSerializing());
    EXPECT_TRUE(IsRealGfxDeviceThread());
    client.SetWorldMatrix(Translation(7));
    {
        std::lock_guard<std::mutex> lock(real->m_Mutex);
        EXPECT_EQ(real->worlds.back().m_Data[12], 7.0f);
    }
    // A program is deleted at once by the thread that owns the device.
    int deleted = 0;
    client.DestroyGpuProgram(new CountedProgram(&deleted));
    EXPECT_EQ(deleted, 1);
    client.ReleaseThreadOwnership();
    EXPECT_TRUE(client.IsSerializing());
    EXPECT_FALSE(IsRealGfxDeviceThread());

    // Off the owner's thread the deletion travels to the worker.
    client.DestroyGpuProgram(new CountedProgram(&deleted));
    Sync();
    EXPECT_EQ(deleted, 2);
    client.SetWorldMatrix(Translation(8));
    Sync();
    std::lock_guard<std::mutex> lock(real->m_Mutex);
    EXPECT_EQ(real->worlds.back().m_Data[12], 8.0f);
    EXPECT_NE(real->lastThread, std::this_thread::get_id());
}

// --- Resources ---

TEST_F(GfxDeviceClientTest, DepthStatesComeFromThePreCreatedTableOrOnceFromTheMap) {
    GfxDeviceClient& client = MakeThreaded();
    const StreamRing& ring = client.GetMainRing();
    const uint32_t at = ring.GetWritePosition();
    std::set<const DeviceDepthState*> seen;
    for (uint8_t write = 0; write < 2; ++write) {
        for (uint8_t func = 0; func < 9; ++func) {
            GfxDepthState desc;
            desc.depthWrite = write;
            desc.depthFunc = func;
            const DeviceDepthState* state = client.CreateDepthState(desc);
            EXPECT_EQ(client.CreateDepthState(desc), state);
            seen.insert(state);
        }
    }
    EXPECT_EQ(seen.size(), 18u);
    EXPECT_EQ(ring.GetWritePosition(), at);

    client.SetUsePreCreatedStates(false);
    GfxDepthState desc;
    desc.depthFunc = 2;
    const DeviceDepthState* state = client.CreateDepthState(desc);
    EXPECT_EQ(seen.count(state), 0u);
    const uint32_t afterFirst = ring.GetWritePosition();
    EXPECT_NE(afterFirst, at);
    EXPECT_EQ(client.CreateDepthState(desc), state);
    EXPECT_EQ(ring.GetWritePosition(), afterFirst);
    // Out of the table's range the map is used even with the tables.
    client.SetUsePreCreatedStates(true);
    desc.depthFunc = 9;
    EXPECT_EQ(seen.count(client.CreateDepthState(desc)), 0u);
    Sync();
}

TEST_F(GfxDeviceClientTest, BufferWritesOfNothingSendNothingAndBuffersMayGoAtOnce) {
    GfxDeviceClient& client = MakeThreaded();
    const StreamRing& ring = client.GetMainRing();
    VertexBuffer* buffer = client.CreateVertexBuffer();
    const uint8_t bytes[32] = {};
    client.UpdateBuffer(buffer, 0, 0, sizeof(bytes), bytes, 0);
    ASSERT_NE(client.BeginBufferWrite(buffer, 0, 16), nullptr);
    const uint32_t at = ring.GetWritePosition();
    client.EndBufferWrite(buffer, 0);
    EXPECT_EQ(ring.GetWritePosition(), at);
    EXPECT_EQ(ThreadedBuffer::Of(buffer)->staging, nullptr);
    client.DeleteBuffer(buffer);

    client.DeleteBuffer(client.CreateIndexBuffer());
    IndexBuffer* written = client.CreateIndexBuffer();
    client.UpdateBuffer(written, 0, 0, sizeof(bytes), bytes, 0);
    client.DeleteBuffer(written);
    Sync();
    EXPECT_EQ(real->CountEvent("BeginBufferWrite"), 0u);
}
