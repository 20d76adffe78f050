#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/CachedWriter.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kCorrupted =
    "The file 'MemoryStream' is corrupted! Remove it and launch direv again!\n[Position out of bounds!]";

dynamic_array<uint8_t> Counting(size_t n) {
    dynamic_array<uint8_t> bytes;
    for (size_t i = 0; i < n; ++i) {
        bytes.push_back(static_cast<uint8_t>(i * 7 + 1));
    }
    return bytes;
}

} // namespace

TEST(CachedReader, ValueAcrossABlockEdgeIsAssembledFromBothBlocks) {
    dynamic_array<uint8_t> bytes = Counting(600);
    MemoryCacheReader cacher(bytes);
    CachedReader reader;
    reader.Begin(&cacher, 0, bytes.size());
    reader.Seek(254);
    uint32_t value;
    reader.Read(value);
    uint32_t expected;
    std::memcpy(&expected, bytes.data() + 254, 4);
    EXPECT_EQ(value, expected);
    EXPECT_EQ(reader.Position(), 258u);
    // Ending exactly at a block end stays in the block.
    reader.Seek(508);
    reader.Read(value);
    EXPECT_EQ(reader.Position(), 512u);
    EXPECT_FALSE(reader.HasError());
    EXPECT_EQ(reader.Finish(), 512u);
}

TEST(CachedReader, OutOfRangeReadsZeroFillAndReportOncePerFailingTest) {
    dynamic_array<uint8_t> bytes = Counting(200);
    MemoryCacheReader cacher(bytes);
    {
        TestSupport::LogCapture log;
        CachedReader reader;
        reader.Begin(&cacher, 0, 100);
        reader.Seek(100);
        uint8_t none[1];
        reader.Read(none, 0);
        EXPECT_FALSE(reader.HasError());
        uint8_t byte = 0xAA;
        reader.Read(&byte, 1);
        EXPECT_EQ(byte, 0);
        EXPECT_TRUE(reader.HasError());
        EXPECT_EQ(reader.Position(), 100u);
        reader.Read(&byte, 1);
        EXPECT_EQ(log.Count(kCorrupted), 1u);
    }
    {
        TestSupport::LogCapture log;
        CachedReader reader;
        reader.Begin(&cacher, 0, 200);
        reader.Seek(200);
        uint8_t byte;
        reader.Read(&byte, 1);
        EXPECT_EQ(log.Count(kCorrupted), 2u); // past the stream and past the range
    }
}

TEST(CachedReader, BlockwiseReadsMatchTheSourceFromAnyStart) {
    dynamic_array<uint8_t> bytes = Counting(1000);
    // A block table of 64-byte blocks over the same bytes.
    std::vector<uint8_t*> blocks;
    for (size_t i = 0; i < bytes.size(); i += 64) {
        blocks.push_back(bytes.data() + i);
    }
    MemoryCacherReadBlocks tableCacher(blocks.data(), static_cast<int32_t>(bytes.size()), 64);
    MemoryCacheReader arrayCacher(bytes);
    for (CacheReaderBase* cacher :
         {static_cast<CacheReaderBase*>(&tableCacher), static_cast<CacheReaderBase*>(&arrayCacher)}) {
        for (uint64_t start : {0u, 3u, 64u, 250u}) {
            for (uint64_t length : {0u, 1u, 63u, 300u, 1000u - 250u}) {
                CachedReader reader;
                reader.Begin(cacher, 0, bytes.size());
                reader.Seek(start);
                std::vector<uint8_t> out(length);
                reader.ReadBlockwise(out.data(), length);
                EXPECT_EQ(out, std::vector<uint8_t>(bytes.data() + start, bytes.data() + start + length))
                    << start << " " << length;
                EXPECT_EQ(reader.Position(), start + length);
                uint8_t next = 0;
                if (start + length < bytes.size()) {
                    reader.Read(next);
                    EXPECT_EQ(next, bytes[start + length]);
                }
                EXPECT_FALSE(reader.HasError());
            }
        }
    }
}

TEST(CachedReader, ReadThroughBlocksCopiesAnyRange) {
    dynamic_array<uint8_t> bytes = Counting(300);
    MemoryCacheReader cacher(bytes);
    uint8_t out[100];
    ReadThroughBlocks(cacher, out, 200, 100);
    EXPECT_EQ(0, std::memcmp(out, bytes.data() + 200, 100));
    ReadThroughBlocks(cacher, out, 256, 0);
}

TEST(CachedWriter, WritesAcrossBlockEdgesAndTrimsTheLastBlock) {
    for (size_t total : {252u, 256u, 257u, 700u}) {
        dynamic_array<uint8_t> bytes;
        MemoryCacheWriter cacher(bytes);
        CachedWriter writer;
        writer.Begin(&cacher);
        dynamic_array<uint8_t> expected = Counting(total);
        size_t i = 0;
        for (; i + 4 <= total && i < 256; i += 4) {
            uint32_t v;
            std::memcpy(&v, expected.data() + i, 4);
            writer.Write(v); // the one ending at 256 takes the slow path
        }
        writer.WriteBytes(expected.data() + i, total - i);
        EXPECT_EQ(writer.Position(), total);
        ASSERT_TRUE(writer.Finish());
        ASSERT_EQ(bytes.size(), total);
        EXPECT_EQ(bytes.capacity(), total);
        EXPECT_EQ(0, std::memcmp(bytes.data(), expected.data(), total)) << total;
    }
}

TEST(CachedWriter, AlignWritesZerosOnlyWhenNeeded) {
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter cacher(bytes);
    CachedWriter writer;
    writer.Begin(&cacher);
    writer.Align4();
    EXPECT_EQ(writer.Position(), 0u);
    writer.Write(uint8_t(9));
    writer.Align4();
    EXPECT_EQ(writer.Position(), 4u);
    ASSERT_TRUE(writer.Finish());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), (std::vector<uint8_t>{9, 0, 0, 0}));
}

TEST(CacheReaderBase, AddressOfMemoryIsOnlyForSingleBlocks) {
    TestSupport::LogCapture log;
    dynamic_array<uint8_t> bytes = Counting(10);
    MemoryCacheReader reader(bytes);
    EXPECT_EQ(reader.GetAddressOfMemory(), bytes.data());
    MemoryCacheWriter writer(bytes);
    EXPECT_EQ(writer.GetAddressOfMemory(), nullptr);
    EXPECT_TRUE(log.Has("GetAddressOfMemory called on CacheWriterBase which does not support it"));
}
