#include "Runtime/Threads/StreamRing.h"

#include "Runtime/Threads/Thread.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Records of varied sizes and alignments, so reservations wrap at many offsets.
uint32_t RecordSize(uint32_t i) {
    return 4 + (i * 7) % 61;
}
uint32_t RecordAlignment(uint32_t i) {
    return i % 3 == 0 ? 8 : 4;
}

struct Exchange {
    StreamRing ring;
    uint32_t count = 0;
    bool publishEach = true;
    uint32_t mismatches = 0;
};

void* WriteRecords(void* data) {
    Exchange& exchange = *static_cast<Exchange*>(data);
    for (uint32_t i = 0; i < exchange.count; ++i) {
        uint8_t* bytes = static_cast<uint8_t*>(exchange.ring.ReserveWrite(RecordSize(i), RecordAlignment(i)));
        std::memset(bytes, static_cast<int>(i & 0xFF), RecordSize(i));
        std::memcpy(bytes, &i, sizeof(i));
        if (exchange.publishEach) {
            exchange.ring.PublishWrite();
        }
    }
    exchange.ring.PublishWrite();
    return nullptr;
}

void ReadRecords(Exchange& exchange, bool releaseEach) {
    for (uint32_t i = 0; i < exchange.count; ++i) {
        const uint8_t* bytes =
            static_cast<const uint8_t*>(exchange.ring.ReserveRead(RecordSize(i), RecordAlignment(i)));
        uint32_t seen = 0;
        std::memcpy(&seen, bytes, sizeof(seen));
        if (seen != i || bytes[RecordSize(i) - 1] != (RecordSize(i) > 4 ? uint8_t(i & 0xFF) : bytes[3])) {
            ++exchange.mismatches;
        }
        if (releaseEach) {
            exchange.ring.ReleaseRead();
        } else {
            exchange.ring.MarkReadFinished();
        }
    }
}

} // namespace

TEST(StreamRing, CrossThreadRecordsArriveInOrderThroughWrapsAndBlocking) {
    struct Case {
        uint32_t capacity;
        int32_t spinCount;
        bool publishEach;
        bool releaseEach;
    };
    // The last two never publish or release record by record: only the blocking sides' own hand-over
    // before they sleep keeps them going.
    const Case cases[] = {
        {256, 10000, true, true}, {256, 0, true, true}, {512, 0, false, false}, {4096, 3, false, true}};
    for (const Case& c : cases) {
        Exchange exchange;
        exchange.ring.Create(StreamRing::kModeCrossThread, c.capacity);
        exchange.ring.SetSpinCount(c.spinCount);
        exchange.count = 20000;
        exchange.publishEach = c.publishEach;
        Thread writer;
        writer.Run(&WriteRecords, &exchange);
        ReadRecords(exchange, c.releaseEach);
        writer.WaitForExit(false);
        EXPECT_EQ(exchange.mismatches, 0u) << "capacity " << c.capacity;
    }
}

TEST(StreamRing, AnEightByteSlotAfterAFourByteOneSitsAtTheNextMultipleOfEight) {
    StreamRing ring;
    ring.Create(StreamRing::kModeCrossThread, 64);
    uint8_t* id = static_cast<uint8_t*>(ring.ReserveWrite(4, 4));
    uint8_t* pointer = static_cast<uint8_t*>(ring.ReserveWrite(8, 8));
    EXPECT_EQ(pointer - id, 8);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(ring.Data()) % 64, 0u);
    // Once the reader is past the first 16 bytes, 40 fill the ring to 56 and 12 more restart at 0 on
    // both sides.
    ring.PublishWrite();
    ring.ReserveRead(4, 4);
    ring.ReserveRead(8, 8);
    ring.ReleaseRead();
    uint8_t* rest = static_cast<uint8_t*>(ring.ReserveWrite(40, 4));
    EXPECT_EQ(rest, ring.Data() + 16);
    uint8_t* atStart = static_cast<uint8_t*>(ring.ReserveWrite(12, 4));
    EXPECT_EQ(atStart, ring.Data());
    ring.PublishWrite();
    EXPECT_EQ(static_cast<const uint8_t*>(ring.ReserveRead(40, 4)), rest);
    EXPECT_EQ(static_cast<const uint8_t*>(ring.ReserveRead(12, 4)), ring.Data());
}

TEST(StreamRing, StreamedBlocksComeThroughWholeOrAsTheSizeWordOnly) {
    for (const uint32_t size : {0u, 1u, 4095u, 4096u, 10001u}) {
        StreamRing writer;
        writer.Create(StreamRing::kModeGrowable, 0);
        std::vector<uint8_t> source(size);
        for (uint32_t i = 0; i < size; ++i) {
            source[i] = static_cast<uint8_t>(i * 31);
        }
        writer.WriteStreamed(source.data(), size, 4, 4096);
        const uint32_t chunks = (size + 4095) / 4096;
        EXPECT_EQ(writer.BytesHeld(), 4 + ((size + 3) & ~3u) + 4 * chunks) << size;
        uint32_t sizeWord = 0;
        std::memcpy(&sizeWord, writer.Data(), 4);
        EXPECT_EQ(sizeWord, size);

        std::vector<uint8_t> read(size + 1, 0xEE);
        writer.ReadStreamed(read.data(), size, 4, 4096);
        EXPECT_EQ(writer.GetReadPosition(), writer.BytesHeld());
        EXPECT_TRUE(std::equal(source.begin(), source.end(), read.begin())) << size;
        EXPECT_EQ(read[size], 0xEE);
    }
}

TEST(StreamRing, GrowableRingKeepsItsBytesAndAReadOnlyViewReadsThem) {
    StreamRing ring;
    ring.Create(StreamRing::kModeGrowable, 0);
    EXPECT_EQ(ring.GetCapacity(), 0u);
    for (uint32_t i = 0; i < 3000; ++i) {
        *static_cast<uint32_t*>(ring.ReserveWrite(4, 4)) = i;
    }
    EXPECT_EQ(ring.BytesHeld(), 12000u);
    EXPECT_GE(ring.GetCapacity(), 12000u);
    EXPECT_EQ(ring.GetCapacity() % StreamRing::kDefaultGrowStep, 0u);

    StreamRing view;
    view.InitReadOnlyView(ring.Data(), ring.BytesHeld());
    for (uint32_t i = 0; i < 3000; ++i) {
        ASSERT_EQ(*static_cast<const uint32_t*>(view.ReserveRead(4, 4)), i);
    }
    view.Destroy();
    ring.Reset();
    EXPECT_EQ(ring.BytesHeld(), 0u);
    EXPECT_GE(ring.GetCapacity(), 12000u);
}
