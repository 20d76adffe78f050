#include "Runtime/GfxDevice/threaded/ThreadedStream.h"

#include "Tests/Support/ThreadedDeviceFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using TestSupport::ThreadedDeviceTest;
using ThreadedStreamTest = ThreadedDeviceTest;

constexpr uint32_t kRingSize = 8388608;
constexpr uint32_t kUploadHead = 44; // the id and the ten payload words

std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = uint8_t(i * 7 + seed + (i >> 12));
    }
    return bytes;
}

Matrix4x4f Numbered(float base) {
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i) {
        m.m_Data[i] = base + float(i);
    }
    return m;
}

void Upload(GfxDevice& device, uint32_t id, const std::vector<uint8_t>& bytes, uint32_t flags = 0) {
    device.UploadTexture2D(id, 2, bytes.data(), bytes.size(), 4, 4, 4, 1, flags, 0, 0);
}

} // namespace

TEST_F(ThreadedStreamTest, AReservationThatDoesNotFitBeforeTheEndStartsAgainAtZeroOnBothSides) {
    GfxDeviceClient& client = MakeThreaded();
    StreamRing& ring = client.GetMainRing();
    ASSERT_EQ(ring.GetCapacity(), kRingSize);
    Sync();
    // Two inline uploads and the finishing command leave 8 bytes before the end: room for an id, not
    // for a matrix after it.
    const uint32_t start = ring.GetWritePosition();
    const uint32_t first = kRingSize / 2;
    const uint32_t second = kRingSize - 8 - start - 2 * kUploadHead - 4 - first;
    const std::vector<uint8_t> a = Pattern(first, 1), b = Pattern(second, 2);
    Upload(client, 1, a);
    Upload(client, 2, b);
    Sync();
    ASSERT_EQ(ring.GetWritePosition(), kRingSize - 8);

    const Matrix4x4f wrapped = Numbered(100), after = Numbered(200);
    client.SetWorldMatrix(wrapped);
    EXPECT_EQ(TestSupport::RingWordAt(ring, kRingSize - 8), uint32_t(kGfxCmd_SetWorldMatrix));
    EXPECT_EQ(ring.GetWritePosition(), 64u);
    EXPECT_EQ(std::memcmp(ring.Data(), &wrapped, 64), 0);
    client.SetWorldMatrix(after);
    Sync();

    std::lock_guard<std::mutex> lock(real->m_Mutex);
    ASSERT_EQ(real->uploads.size(), 2u);
    EXPECT_EQ(real->uploads[0].bytes, a);
    EXPECT_EQ(real->uploads[1].bytes, b);
    ASSERT_GE(real->worlds.size(), 2u);
    EXPECT_EQ(std::memcmp(&real->worlds[real->worlds.size() - 2], &wrapped, 64), 0);
    EXPECT_EQ(std::memcmp(&real->worlds.back(), &after, 64), 0);
}

TEST_F(ThreadedStreamTest, APointerAfterAnIdAtOffsetZeroSitsAtOffsetEight) {
    StreamRing ring;
    ring.Create(StreamRing::kModeGrowable, 0);
    CommandWriter writer(ring, false);
    writer.Id(kGfxCmd_ApplySharedShaderProperties);
    int target = 0;
    writer.Ptr(&target);
    ASSERT_EQ(ring.BytesHeld(), 16u);
    const void* stored;
    std::memcpy(&stored, ring.Data() + 8, 8);
    EXPECT_EQ(stored, &target);

    dynamic_array<uint8_t> scratch(kMemTempAlloc);
    CommandReader reader(ring, true, scratch);
    EXPECT_EQ(reader.I32(), kGfxCmd_ApplySharedShaderProperties);
    EXPECT_EQ(reader.Ptr<int>(), &target);
}

TEST_F(ThreadedStreamTest, BlocksUpToHalfTheRingGoInlineAndLargerOnesAreStreamedInMarkedChunks) {
    for (const uint32_t size : {kRingSize / 2, kRingSize / 2 + 1}) {
        SCOPED_TRACE(size);
        GfxDeviceClient& client = MakeThreaded();
        Sync();
        const StreamRing& ring = client.GetMainRing();
        const uint32_t at = ring.GetWritePosition() + kUploadHead;
        const std::vector<uint8_t> bytes = Pattern(size, 3);
        Upload(client, 5, bytes);
        Sync();
        if (size == kRingSize / 2) {
            EXPECT_EQ(std::memcmp(ring.Data() + at, bytes.data(), size), 0);
        } else {
            EXPECT_EQ(TestSupport::RingWordAt(ring, at), size);
            EXPECT_EQ(std::memcmp(ring.Data() + at + 4, bytes.data(), 4096), 0);
            EXPECT_EQ(TestSupport::RingWordAt(ring, at + 4 + 4096), StreamRing::kStreamedChunkMarker);
            EXPECT_EQ(std::memcmp(ring.Data() + at + 4104, bytes.data() + 4096, 4096), 0);
        }
        {
            std::lock_guard<std::mutex> lock(real->m_Mutex);
            ASSERT_EQ(real->uploads.size(), 1u);
            EXPECT_EQ(real->uploads[0].bytes, bytes);
        }
        Destroy();
    }
}

TEST_F(ThreadedStreamTest, AnEmptyStreamedBlockIsItsSizeWordOnly) {
    StreamRing ring;
    ring.Create(StreamRing::kModeGrowable, 0);
    CommandWriter writer(ring, false);
    writer.Streamed(nullptr, 0);
    writer.U32(77);
    EXPECT_EQ(ring.BytesHeld(), 8u);
    EXPECT_EQ(TestSupport::RingWordAt(ring, 0), 0u);

    dynamic_array<uint8_t> scratch(kMemTempAlloc);
    CommandReader reader(ring, true, scratch);
    reader.Streamed(0);
    EXPECT_EQ(reader.U32(), 77u);
}

TEST_F(ThreadedStreamTest, AnUploadThatKeepsItsPixelsSendsOnlyThePointer) {
    GfxDeviceClient& client = MakeThreaded();
    Sync();
    const StreamRing& ring = client.GetMainRing();
    const uint32_t at = (ring.GetWritePosition() + kUploadHead + 7) & ~7u;
    const std::vector<uint8_t> bytes = Pattern(64, 4);
    Upload(client, 6, bytes, 1);
    EXPECT_EQ(ring.GetWritePosition(), at + 8);
    const void* stored;
    std::memcpy(&stored, ring.Data() + at, 8);
    EXPECT_EQ(stored, bytes.data());
    Sync();
    std::lock_guard<std::mutex> lock(real->m_Mutex);
    ASSERT_EQ(real->uploads.size(), 1u);
    EXPECT_EQ(real->uploads[0].pixels, bytes.data());
}
