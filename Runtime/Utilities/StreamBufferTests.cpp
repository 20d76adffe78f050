#include "Runtime/Utilities/StreamBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <utility>
#include <vector>

namespace {

std::vector<uint8_t> Pattern(size_t n) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) {
        bytes[i] = static_cast<uint8_t>(i * 31 + 7);
    }
    return bytes;
}

std::atomic<int> g_WriterWaits{0};
void CountWriterWait(int waiting, double) {
    if (waiting == 1) {
        g_WriterWaits.fetch_add(1);
    }
}

// On the reader's first spin, the writer's part: it submits after the reader has taken its limit and
// before it sleeps, while no waiter is flagged yet.
StreamBuffer* g_LateRing = nullptr;
bool SubmitOnTheFirstSpin() {
    if (StreamBuffer* ring = std::exchange(g_LateRing, nullptr)) {
        ring->WriteValue<uint32_t>(0xFEED);
        ring->SubmitWrites();
    }
    return false;
}

} // namespace

TEST(StreamBuffer, DataSubmittedJustBeforeTheReaderSleepsWakesIt) {
    StreamBuffer ring;
    ring.Create(StreamBuffer::kModeThreaded, 64);
    ring.SetSpinCount(0);
    g_LateRing = &ring;
    ring.SetReaderSpinCallback(&SubmitOnTheFirstSpin);
    std::promise<uint32_t> read;
    std::future<uint32_t> value = read.get_future();
    std::thread reader([&] { read.set_value(ring.ReadValue<uint32_t>()); });
    // A lost wake-up leaves the reader asleep for good; after a generous while the test wakes it itself,
    // so that it fails instead of hanging.
    const bool woke = value.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!woke) {
        ring.SubmitWrites();
    }
    reader.join();
    EXPECT_TRUE(woke) << "the reader slept through the submission";
    EXPECT_EQ(value.get(), 0xFEEDu);
}

TEST(StreamBuffer, ChunkedBlockLargerThanTheRingCrossesThreads) {
    // Spin count 0 forces the sleeping path on every stall; the default count mostly spins.
    for (uint32_t spins : {10000u, 0u}) {
        StreamBuffer ring;
        ring.Create(StreamBuffer::kModeThreaded, 4096);
        ring.SetSpinCount(spins);
        const std::vector<uint8_t> block = Pattern(3 * 4096 + 13);
        std::vector<uint8_t> received(block.size());
        uint32_t tail = 0;
        std::thread reader([&] {
            ring.ReadChunked(received.data(), uint32_t(received.size()), 16, 1024);
            tail = ring.ReadValue<uint32_t>();
            ring.ReleaseReads();
        });
        ring.WriteChunked(block.data(), uint32_t(block.size()), 16, 1024);
        ring.WriteValue<uint32_t>(0xC0FFEE);
        ring.SubmitWrites();
        reader.join();
        EXPECT_EQ(received, block);
        EXPECT_EQ(tail, 0xC0FFEEu);
    }
}

TEST(StreamBuffer, ChunksLargerThanHalfTheRingAreCutToFit) {
    StreamBuffer ring;
    ring.Create(StreamBuffer::kModeThreaded, 256);
    const std::vector<uint8_t> block = Pattern(1000);
    std::vector<uint8_t> received(block.size());
    std::thread reader([&] { ring.ReadChunked(received.data(), 1000, 8, 4096); });
    ring.WriteChunked(block.data(), 1000, 8, 4096);
    reader.join();
    EXPECT_EQ(received, block);
}

TEST(StreamBuffer, AWriteAcrossTheRingEndRestartsAtZeroAfterTheReaderReleases) {
    StreamBuffer ring;
    ring.Create(StreamBuffer::kModeThreaded, 64);
    ring.SetSpinCount(0);
    g_WriterWaits = 0;
    ring.SetWriterWaitCallback(&CountWriterWait);
    std::atomic<bool> secondWritten{false};
    std::thread writer([&] {
        std::vector<uint8_t> a(40, 0xAA), b(40, 0xBB);
        ring.WriteArray(a.data(), 40);
        ring.SubmitWrites();
        ring.WriteArray(b.data(), 40); // does not fit behind a: waits for the start of the ring
        secondWritten = true;
        ring.SubmitWrites();
    });
    const uint8_t* first = static_cast<const uint8_t*>(ring.GetReadPointer(40, 4));
    EXPECT_EQ(first, ring.GetBuffer());
    EXPECT_EQ(first[39], 0xAA);
    while (g_WriterWaits.load() == 0) {
        std::this_thread::yield();
    }
    EXPECT_FALSE(secondWritten.load());
    ring.ReleaseReads();
    const uint8_t* second = static_cast<const uint8_t*>(ring.GetReadPointer(40, 4));
    writer.join();
    EXPECT_TRUE(secondWritten.load());
    EXPECT_EQ(second, ring.GetBuffer());
    EXPECT_EQ(second[0], 0xBB);
    EXPECT_GT(ring.GetWriterSleepSeconds(), 0.0);
}

TEST(StreamBuffer, GrowableBufferGrowsByTheRequestOrTheStep) {
    StreamBuffer buffer;
    buffer.Create(StreamBuffer::kModeGrowable, 0);
    std::vector<uint8_t> big = Pattern(20000);
    buffer.WriteArray(big.data(), 20000, 1);
    EXPECT_EQ(buffer.GetSize(), 20000u);
    EXPECT_EQ(buffer.GetAllocatedSize(), 20000u);
    buffer.WriteValue<uint8_t>(1); // 4-aligned byte: the full buffer grows by one step
    EXPECT_EQ(buffer.GetSize(), 20000u + 8192u);
    EXPECT_EQ(std::memcmp(buffer.GetBuffer(), big.data(), 20000), 0);

    buffer.SubmitWrites();
    EXPECT_EQ(std::memcmp(buffer.GetReadPointer(20000, 1), big.data(), 20000), 0);
    EXPECT_EQ(buffer.ReadValue<uint8_t>(), 1);
    buffer.ResetWriter();
    EXPECT_EQ(buffer.GetAllocatedSize(), 0u);
}

TEST(StreamBuffer, BlockReaderReadsEverythingAtOnceAndRefusesToReadPastIt) {
    uint32_t block[3] = {7, 8, 9};
    StreamBuffer reader;
    reader.OpenBlock(block, sizeof block);
    EXPECT_EQ(reader.ReadValue<uint32_t>(), 7u);
    EXPECT_EQ(reader.ReadValue<uint32_t>(), 8u);
    EXPECT_EQ(reader.ReadValue<uint32_t>(), 9u);
    EXPECT_EQ(reader.GetReadPointer(4, 4), nullptr);
    reader.Destroy();
    EXPECT_EQ(block[0], 7u); // not owned, not freed
}
