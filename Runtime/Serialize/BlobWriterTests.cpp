#include "Runtime/Serialize/BlobWriter.h"

#include "Runtime/Serialize/TransferFlags.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

std::vector<uint8_t> Bytes(const dynamic_array<uint8_t>& array, size_t from, size_t count) {
    return std::vector<uint8_t>(array.data() + from, array.data() + from + count);
}

} // namespace

TEST(BlobWriter, PointerOffsetsReachTheNextAlignedChunk) {
    dynamic_array<uint8_t> blob;
    BlobWriter writer(blob, 0, -2);
    ASSERT_EQ(writer.GetPointerSize(), 8u);
    writer.Push(13, nullptr, 1);
    ASSERT_EQ(blob.size(), 13u);
    writer.Top().cursor = 8;
    OffsetPtrRecord record{};
    writer.WriteOffsetPtr(true, &record, 4);
    EXPECT_TRUE(writer.GetLastPointerNotNull());
    EXPECT_EQ(record.pointerPosition, 8u);
    EXPECT_EQ(record.target, 16u);
    EXPECT_EQ(record.sizeBefore, 16u); // the pointer field itself reaches byte 16
    EXPECT_EQ(writer.Top().cursor, 16u);
    EXPECT_EQ(Bytes(blob, 8, 8), (std::vector<uint8_t>{8, 0, 0, 0, 0, 0, 0, 0}));

    const int32_t values[3] = {1, 2, 3};
    writer.Push(sizeof(values), values, 4);
    EXPECT_FALSE(writer.GetLastPointerNotNull());
    EXPECT_EQ(writer.Top().start, 16u);
    EXPECT_EQ(writer.Top().source, values);
    EXPECT_EQ(blob.size(), 28u);
    EXPECT_EQ(Bytes(blob, 13, 15), std::vector<uint8_t>(15, 0)); // gap and new chunk are zeroed

    // Read back in place, the pointer leads to the pushed data.
    std::memcpy(blob.data() + 16, values, sizeof(values));
    const auto* pointer = reinterpret_cast<const OffsetPtr<int32_t>*>(blob.data() + 8);
    EXPECT_EQ(pointer->Get()[2], 3);
}

TEST(BlobWriter, PushAlignsPastTheEndAndZeroesTheGap) {
    dynamic_array<uint8_t> blob;
    blob.resize_initialized(13, 0xAB);
    BlobWriter writer(blob, 0, -2);
    writer.Push(4, nullptr, 4);
    EXPECT_EQ(writer.Top().start, 16u);
    EXPECT_EQ(blob.size(), 20u);
    EXPECT_EQ(Bytes(blob, 12, 8), (std::vector<uint8_t>{0xAB, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(BlobWriter, NullPointerStoresZeroAndTheNullRecord) {
    dynamic_array<uint8_t> blob;
    BlobWriter writer(blob, 0, -2);
    writer.Push(16, nullptr, 8);
    writer.Top().cursor = 8;
    blob[8] = 0x55;
    OffsetPtrRecord record{};
    writer.WriteOffsetPtr(false, &record, 16);
    EXPECT_FALSE(writer.GetLastPointerNotNull());
    EXPECT_EQ(record.pointerPosition, 0xFFFFFu);
    EXPECT_EQ(record.target, 0xFFFFFu);
    EXPECT_EQ(record.sizeBefore, 0xFFFFFu);
    EXPECT_EQ(Bytes(blob, 8, 8), std::vector<uint8_t>(8, 0));
    EXPECT_EQ(writer.Top().cursor, 16u);
    writer.WriteOffsetPtr(false, nullptr, 4); // no record wanted
    EXPECT_EQ(blob.size(), 24u);
}

TEST(BlobWriter, PointerWidthAndByteOrderFollowTheTarget) {
    struct Case {
        uint32_t flags;
        int32_t platform;
        std::vector<uint8_t> stored;
    };
    const Case cases[] = {
        {0, -2, {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}},
        {TransferFlags::SwapByteOrder, -2, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}},
        {TransferFlags::SwapByteOrder, 25, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}},
        {0, 9, {0x08, 0x07, 0x06, 0x05, 0xEE, 0xEE, 0xEE, 0xEE}},
        {TransferFlags::SwapByteOrder, 9, {0x05, 0x06, 0x07, 0x08, 0xEE, 0xEE, 0xEE, 0xEE}},
    };
    for (const Case& c : cases) {
        dynamic_array<uint8_t> blob;
        blob.resize_initialized(8, 0xEE);
        BlobWriter writer(blob, c.flags, c.platform);
        writer.WritePointerValue(0, 0x0102030405060708ull);
        EXPECT_EQ(Bytes(blob, 0, 8), c.stored) << c.flags << " " << c.platform;
    }
    for (int32_t platform : {-2, 19, 24, 25}) {
        EXPECT_TRUE(IsTargetWith64BitPointers(platform)) << platform;
    }
    for (int32_t platform : {-1, 0, 8, 20}) {
        EXPECT_FALSE(IsTargetWith64BitPointers(platform)) << platform;
    }
}

TEST(BlobWriter, ChunksNestAsAStack) {
    dynamic_array<uint8_t> blob;
    BlobWriter writer(blob, 0, -2);
    EXPECT_FALSE(writer.HasChunk());
    for (size_t i = 0; i < 300; ++i) { // more than one block of chunk records
        writer.Push(8, nullptr, 8);
    }
    EXPECT_EQ(writer.Top().start, 299u * 8);
    for (size_t i = 0; i < 299; ++i) {
        writer.Pop();
    }
    EXPECT_EQ(writer.Top().start, 0u);
    writer.Pop();
    EXPECT_FALSE(writer.HasChunk());
}
