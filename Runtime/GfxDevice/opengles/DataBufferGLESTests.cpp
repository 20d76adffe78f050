#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"

#include "Tests/Support/GLESFixture.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>

using TestSupport::GLCallCounter;
using TestSupport::GLESDevice;

namespace {

// The pool of the device under test, fresh.
BufferManagerGLES& FreshPool() {
    DestroyBufferManager();
    return GetBufferManager();
}

void FreeBuffers(BufferManagerGLES& pool, std::initializer_list<size_t> sizes) {
    for (size_t size : sizes) {
        pool.ReleaseBuffer(pool.AcquireBuffer(size, 0, false));
    }
}

} // namespace

TEST(BufferManagerGLES, ReusesTheSmallestBufferWithinHalfAgain) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    {
        BufferManagerGLES& pool = FreshPool();
        FreeBuffers(pool, {990, 1499, 1500});
        DataBufferGLES* buffer = pool.AcquireBuffer(1000, 0, false);
        EXPECT_EQ(buffer->GetSize(), 1499u);
        EXPECT_EQ(pool.GetFreeCount(0), 2u);
        pool.ReleaseBuffer(buffer);
    }
    {
        BufferManagerGLES& pool = FreshPool();
        FreeBuffers(pool, {1500});
        DataBufferGLES* buffer = pool.AcquireBuffer(1000, 0, false);
        EXPECT_EQ(buffer->GetSize(), 1000u);
        EXPECT_EQ(pool.GetFreeCount(0), 1u);
        pool.ReleaseBuffer(buffer);
    }
    {
        BufferManagerGLES& pool = FreshPool();
        FreeBuffers(pool, {1200});
        EXPECT_EQ(pool.AcquireBuffer(1200, 4, false)->GetUsage(), 4); // free lists are per usage
        EXPECT_EQ(pool.GetFreeCount(0), 1u);
    }
}

TEST(BufferManagerGLES, WithoutFencesABufferStaysInFlightForFourFrames) {
    TestSupport::GLCapsOverride noFences([](GraphicsCaps& caps) { caps.gles.hasFences = false; });
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    BufferManagerGLES& pool = FreshPool();
    while (pool.GetFrame() < 10) {
        pool.EndFrame();
    }
    DataBufferGLES* buffer = pool.AcquireBuffer(64, 1, false);
    buffer->Upload(0, 64, nullptr);
    buffer->MarkUsed();
    pool.ReleaseBuffer(buffer);
    EXPECT_EQ(pool.GetPendingCount(), 1u);
    for (int32_t frame = 0; frame < 3; ++frame) {
        pool.EndFrame();
        EXPECT_TRUE(buffer->IsInFlight()) << frame;
    }
    pool.EndFrame();
    EXPECT_FALSE(buffer->IsInFlight());
    EXPECT_EQ(pool.GetPendingCount(), 0u);
    EXPECT_EQ(pool.GetFreeCount(1), 1u);
}

TEST(BufferManagerGLES, WithFencesTheGPUsProgressFreesBuffers) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    ASSERT_TRUE(GetGraphicsCaps().gles.hasFences);
    BufferManagerGLES& pool = FreshPool();
    DataBufferGLES* buffer = pool.AcquireBuffer(64, 1, false);
    buffer->Upload(0, 64, nullptr);
    buffer->MarkUsed();
    pool.ReleaseBuffer(buffer);
    pool.EndFrame();
    device->FinishRendering();
    pool.EndFrame();
    EXPECT_EQ(pool.GetPendingCount(), 0u);
}

TEST(BufferManagerGLES, IdleBuffersAreTrimmedLargeOnesSooner) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    BufferManagerGLES& pool = FreshPool();
    FreeBuffers(pool, {300000, 16});
    // Frames 4 .. 20: at frame 20 the large buffer (weight 50) has idled 20 frames, the small one not 59.
    while (pool.GetFrame() < 20) {
        pool.EndFrame();
    }
    EXPECT_EQ(pool.GetFreeCount(0), 1u);
    while (pool.GetFrame() < 60) {
        pool.EndFrame();
    }
    EXPECT_EQ(pool.GetFreeCount(0), 0u);
}

TEST(DataBufferGLES, InvalidUsageIsReported) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    TestSupport::LogCapture capture;
    DataBufferGLES buffer(GetBufferManager(), 16, 12, false);
    EXPECT_EQ(buffer.GetUsageHint(), uint32_t(GL_DYNAMIC_DRAW));
    bool logged = false;
    for (const auto& line : capture.Console()) {
        logged = logged || line.text == "ERROR: Invalid DataBufferGLES usage: 12";
    }
    EXPECT_TRUE(logged);
}

TEST(DataBufferGLES, ZeroFilledBufferReadsBackZero) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    GLApiGLES& api = device.Api();
    DataBufferGLES* buffer = GetBufferManager().AcquireBuffer(64, 10, true);
    ASSERT_TRUE(buffer->IsAllocated());
    const auto* words = static_cast<const uint32_t*>(buffer->Map(0, 64, GL_MAP_READ_BIT));
    ASSERT_NE(words, nullptr);
    for (int32_t i = 0; i < 16; ++i) {
        EXPECT_EQ(words[i], 0u) << i;
    }
    buffer->Unmap();
    (void)api;
    buffer->Release();
}

TEST(UniformBufferSetGLES, UnchangedBytesLeaveTheEntryClean) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    UniformBufferSetGLES set;
    set.Add(7, 64);
    const uint32_t index = set.Find(7, 2, 64);
    ASSERT_NE(index, 0xFFFFFFFFu);
    EXPECT_EQ(set.Find(7, -1, 32), 0xFFFFFFFFu);
    set.Commit();
    EXPECT_FALSE(set.IsDirty(index));

    GLCallCounter<&GLEntryPointsGLES::glBufferData> datas(device.Api());
    GLCallCounter<&GLEntryPointsGLES::glBufferSubData> subDatas(device.Api());
    const float zeros[4] = {};
    set.SetData(index, 16, zeros, sizeof(zeros));
    const uint32_t zero = 0;
    set.SetData(index, 0, &zero, 4);
    EXPECT_FALSE(set.IsDirty(index));
    set.Commit();
    EXPECT_EQ(datas.Count() + subDatas.Count(), 0);

    const float one = 1.0f;
    set.SetData(index, 4, &one, 4);
    EXPECT_TRUE(set.IsDirty(index));
    set.Commit();
    EXPECT_EQ(datas.Count() + subDatas.Count(), 1);
    EXPECT_EQ(device.Api().GetUniformBufferBinding(2), set.GetBuffer(index)->GetName());
}

TEST(UniformBufferSetGLES, ADirtyEntryInFlightTakesAnotherBuffer) {
    TestSupport::GLCapsOverride noFences([](GraphicsCaps& caps) { caps.gles.hasFences = false; });
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    UniformBufferSetGLES set;
    set.Add(3, 32);
    const uint32_t index = set.Find(3, 0, 32);
    set.Commit();
    set.MarkUsed();
    DataBufferGLES* used = set.GetBuffer(index);
    ASSERT_TRUE(used->IsInFlight());
    const float one = 1.0f;
    set.SetData(index, 0, &one, 4);
    set.Commit();
    EXPECT_NE(set.GetBuffer(index), used);
    EXPECT_EQ(GetBufferManager().GetPendingCount(), 1u);
}
