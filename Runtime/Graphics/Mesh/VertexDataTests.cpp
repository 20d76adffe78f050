#include "Runtime/Graphics/Mesh/VertexData.h"

#include "Runtime/Serialize/TransferUtility.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kAllChannels = 0xFF;

template <typename T>
T ReadAt(const uint8_t* p) {
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
}

// One channel of vertexCount vertices in a single-stream record of the given format.
struct OneChannel {
    OneChannel(int32_t channel, ChannelFormatPair pair, uint32_t vertexCount) {
        ChannelFormats formats = DefaultChannelFormats;
        formats[channel] = pair;
        data.Resize(vertexCount, 1u << channel, 0, DefaultStreamsLayout, formats);
    }
    uint8_t* Element(int32_t channel, uint32_t v) { return data.GetStridedChannel(channel, v).pointer; }
    VertexData data;
};

} // namespace

TEST(VertexData, DefaultChannelsLayOutInOneStreamOrSplitForSkinning) {
    VertexData data;
    data.UpdateLayout(10, kAllChannels, 0, DefaultStreamsLayout, DefaultChannelFormats);
    const uint8_t offsets[8] = {0, 12, 24, 28, 36, 44, 52, 60};
    for (int32_t c = 0; c < 8; ++c) {
        EXPECT_EQ(data.GetChannel(c).offset, offsets[c]) << c;
        EXPECT_EQ(data.GetChannel(c).stream, 0) << c;
    }
    EXPECT_EQ(data.GetStream(0).stride, 76);
    EXPECT_EQ(data.GetStream(0).offset, 0u);
    EXPECT_EQ(data.GetDataSize(), 760u);
    EXPECT_EQ(data.GetVertexSize(), 76u);
    EXPECT_EQ(data.GetData(), nullptr); // layout only

    data.UpdateLayout(10, kAllChannels, 0, SkinnedStreamsLayout, DefaultChannelFormats);
    EXPECT_EQ(data.GetChannel(kShaderChannelTangent).offset, 24);
    EXPECT_EQ(data.GetStream(0).stride, 40);
    EXPECT_EQ(data.GetStream(1).stride, 36);
    EXPECT_EQ(data.GetChannel(kShaderChannelTexCoord3).offset, 28);
    EXPECT_EQ(data.GetStream(1).offset, 400u);
    EXPECT_EQ(data.GetDataSize(), 760u);

    data.UpdateLayout(3, kAllChannels, 0, SkinnedStreamsLayout, DefaultChannelFormats);
    EXPECT_EQ(data.GetStream(1).offset, 128u); // 120 rounded up to 16
    EXPECT_EQ(data.GetDataSize(), 236u);
}

TEST(VertexData, AZeroDimensionChannelStaysPresentWithNoSize) {
    ChannelFormats formats = DefaultChannelFormats;
    formats[kShaderChannelNormal].dimension = 0;
    VertexData data;
    data.UpdateLayout(2, 0x07, 0, DefaultStreamsLayout, formats);
    EXPECT_EQ(data.GetChannelMask(), 0x07u);
    EXPECT_EQ(data.GetStream(0).channelMask, 0x07u);
    EXPECT_EQ(data.GetChannel(kShaderChannelColor).offset, 12);
    EXPECT_EQ(data.GetStream(0).stride, 16);
}

TEST(VertexData, ResizeKeepsSurvivingChannelsAndZeroesTheRest) {
    VertexData data;
    data.Resize(10, 0x03, 0, DefaultStreamsLayout, DefaultChannelFormats);
    for (uint32_t i = 0; i < data.GetDataSize(); ++i) {
        data.GetData()[i] = uint8_t(i + 1);
    }
    std::vector<uint8_t> before(data.GetData(), data.GetData() + data.GetDataSize());
    data.Resize(20, 0, 0, DefaultStreamsLayout, DefaultChannelFormats);
    ASSERT_EQ(data.GetDataSize(), 480u);
    EXPECT_EQ(std::memcmp(data.GetData(), before.data(), before.size()), 0);
    for (uint32_t i = 240; i < 480 + 16; ++i) {
        ASSERT_EQ(data.GetData()[i], 0) << i;
    }

    // Adding a channel moves the others; their values follow them.
    float normal[3] = {1, 2, 3};
    std::memcpy(data.GetStridedChannel(kShaderChannelNormal, 4).pointer, normal, 12);
    data.Resize(20, 0x08, 0x01, SkinnedStreamsLayout, DefaultChannelFormats);
    EXPECT_EQ(data.GetChannelMask(), 0x0Au);
    EXPECT_EQ(std::memcmp(data.GetStridedChannel(kShaderChannelNormal, 4).pointer, normal, 12), 0);
    EXPECT_EQ(ReadAt<float>(data.GetStridedChannel(kShaderChannelTexCoord0, 4).pointer), 0.0f);

    data.Resize(0, 0, 0, SkinnedStreamsLayout, DefaultChannelFormats);
    EXPECT_EQ(data.GetData(), nullptr);
    EXPECT_EQ(data.GetChannelMask(), 0x0Au);
}

TEST(VertexData, ConversionsFollowTheirRoundingRules) {
    OneChannel source(kShaderChannelTexCoord0, {kChannelFormatFloat, 2}, 1);
    const float values[2] = {1.5f, -0.2f};
    std::memcpy(source.Element(kShaderChannelTexCoord0, 0), values, 8);

    OneChannel colour(kShaderChannelTexCoord0, {kChannelFormatColor, 4}, 1);
    VertexData::CopyChannelsFrom(1, 0x08, source.data, colour.data);
    const uint8_t* c = colour.Element(kShaderChannelTexCoord0, 0);
    EXPECT_EQ(c[0], 255);
    EXPECT_EQ(c[1], 0);
    EXPECT_EQ(c[2], 0); // extra components take the zero
    EXPECT_EQ(c[3], 0);

    OneChannel bytes(kShaderChannelTexCoord0, {kChannelFormatByte, 2}, 1);
    VertexData::CopyChannelsFrom(1, 0x08, source.data, bytes.data);
    const uint8_t* b = bytes.Element(kShaderChannelTexCoord0, 0);
    EXPECT_EQ(int8_t(b[0]), 127);
    EXPECT_EQ(int8_t(b[1]), -25); // -24.9 rounded down

    // Back to float.
    OneChannel widened(kShaderChannelTexCoord0, {kChannelFormatFloat, 2}, 1);
    VertexData::CopyChannelsFrom(1, 0x08, bytes.data, widened.data);
    EXPECT_FLOAT_EQ(ReadAt<float>(widened.Element(kShaderChannelTexCoord0, 0)), 127 * 0.007874016f);
    VertexData::CopyChannelsFrom(1, 0x08, colour.data, widened.data);
    EXPECT_FLOAT_EQ(ReadAt<float>(widened.Element(kShaderChannelTexCoord0, 0)), 1.0f);
}

TEST(VertexData, WideningAPositionFillsTheFourthComponentByConversionKind) {
    OneChannel half(kShaderChannelVertex, {kChannelFormatFloat16, 3}, 1);
    const uint16_t halves[3] = {0x3C00, 0xC000, 0x0001}; // 1, -2, the smallest subnormal
    std::memcpy(half.Element(kShaderChannelVertex, 0), halves, 6);
    OneChannel wide(kShaderChannelVertex, {kChannelFormatFloat, 4}, 1);
    VertexData::CopyChannelsFrom(1, 0x01, half.data, wide.data);
    const uint8_t* p = wide.Element(kShaderChannelVertex, 0);
    EXPECT_EQ(ReadAt<float>(p), 1.0f);
    EXPECT_EQ(ReadAt<float>(p + 4), -2.0f);
    EXPECT_EQ(ReadAt<float>(p + 8), std::ldexp(1.0f, -24));
    EXPECT_EQ(ReadAt<float>(p + 12), 1.0f);

    OneChannel floats(kShaderChannelVertex, {kChannelFormatFloat, 3}, 1);
    const float xyz[3] = {4, 5, 6};
    std::memcpy(floats.Element(kShaderChannelVertex, 0), xyz, 12);
    std::memset(wide.Element(kShaderChannelVertex, 0), 0x55, 16);
    VertexData::CopyChannelsFrom(1, 0x01, floats.data, wide.data);
    EXPECT_EQ(ReadAt<float>(wide.Element(kShaderChannelVertex, 0) + 8), 6.0f);
    EXPECT_EQ(ReadAt<float>(wide.Element(kShaderChannelVertex, 0) + 12), 0.0f);
}

TEST(VertexData, AnUnsupportedConversionLogsAndLeavesTheDestination) {
    OneChannel floats(kShaderChannelVertex, {kChannelFormatFloat, 3}, 2);
    OneChannel half(kShaderChannelVertex, {kChannelFormatFloat16, 3}, 2);
    std::memset(half.data.GetData(), 0xAB, half.data.GetDataSize());
    TestSupport::LogCapture log;
    VertexData::CopyChannelsFrom(2, 0x01, floats.data, half.data);
    EXPECT_EQ(log.Count("Unsupported conversion of vertex formats"), 1u);
    for (uint32_t i = 0; i < half.data.GetDataSize(); ++i) {
        ASSERT_EQ(half.data.GetData()[i], 0xAB);
    }
}

TEST(VertexData, RestrictedCopyKeepsTheRequestedChannelsInTheirStreams) {
    VertexData source;
    source.Resize(3, 0x8F, 0, SkinnedStreamsLayout, DefaultChannelFormats);
    for (uint32_t i = 0; i < source.GetDataSize(); ++i) {
        source.GetData()[i] = uint8_t(i * 7);
    }
    VertexData whole(source, source.GetChannelMask());
    EXPECT_EQ(std::memcmp(whole.GetData(), source.GetData(), source.GetDataSize()), 0);

    VertexData part(source, 0x0A | 0x40); // texture coordinate 3 is not in the source: dropped
    EXPECT_EQ(part.GetChannelMask(), 0x0Au);
    EXPECT_EQ(part.GetChannel(kShaderChannelTexCoord0).stream, 1);
    for (uint32_t v = 0; v < 3; ++v) {
        EXPECT_EQ(std::memcmp(part.GetStridedChannel(kShaderChannelNormal, v).pointer,
                              source.GetStridedChannel(kShaderChannelNormal, v).pointer, 12),
                  0);
        EXPECT_EQ(std::memcmp(part.GetStridedChannel(kShaderChannelTexCoord0, v).pointer,
                              source.GetStridedChannel(kShaderChannelTexCoord0, v).pointer, 8),
                  0);
    }
}

TEST(VertexData, FillDefaultsMakesColoursWhiteAndSwapEndianTurnsOnlyMultiByteComponents) {
    ChannelFormats formats = DefaultChannelFormats;
    formats[kShaderChannelTexCoord0] = {kChannelFormatFloat16, 2};
    formats[kShaderChannelTexCoord1] = {kChannelFormatByte, 2};
    VertexData data;
    data.Resize(2, 0x1F, 0, DefaultStreamsLayout, formats);
    data.FillChannelDefaults(1, 1, 0x05);
    EXPECT_EQ(ReadAt<uint32_t>(data.GetStridedChannel(kShaderChannelColor, 1).pointer), 0xFFFFFFFFu);
    EXPECT_EQ(ReadAt<uint32_t>(data.GetStridedChannel(kShaderChannelColor, 0).pointer), 0u);

    const float position[3] = {1.0f, 2.0f, 3.0f};
    std::memcpy(data.GetStridedChannel(kShaderChannelVertex, 0).pointer, position, 12);
    const uint8_t half[4] = {0x01, 0x02, 0x03, 0x04};
    std::memcpy(data.GetStridedChannel(kShaderChannelTexCoord0, 0).pointer, half, 4);
    const uint8_t signedBytes[2] = {0x11, 0x22};
    std::memcpy(data.GetStridedChannel(kShaderChannelTexCoord1, 0).pointer, signedBytes, 2);
    data.SwapEndian();
    EXPECT_EQ(ReadAt<uint32_t>(data.GetStridedChannel(kShaderChannelVertex, 0).pointer),
              __builtin_bswap32(ReadAt<uint32_t>(reinterpret_cast<const uint8_t*>(position))));
    const uint8_t* swappedHalf = data.GetStridedChannel(kShaderChannelTexCoord0, 0).pointer;
    EXPECT_EQ(swappedHalf[0], 0x02);
    EXPECT_EQ(swappedHalf[1], 0x01);
    EXPECT_EQ(swappedHalf[2], 0x04);
    EXPECT_EQ(data.GetStridedChannel(kShaderChannelTexCoord1, 0).pointer[0], 0x11);
    EXPECT_EQ(ReadAt<uint32_t>(data.GetStridedChannel(kShaderChannelColor, 1).pointer), 0xFFFFFFFFu);
}

TEST(VertexData, LayoutHelpers) {
    uint8_t offsets[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(GetVertexStride(0x89, DefaultChannelFormats, offsets), 12u + 8u + 16u);
    EXPECT_EQ(offsets[0], 0);
    EXPECT_EQ(offsets[1], 0xEE);
    EXPECT_EQ(offsets[3], 12);
    EXPECT_EQ(offsets[7], 20);

    ChannelFormats other = DefaultChannelFormats;
    other[kShaderChannelColor] = {kChannelFormatFloat, 4};
    other[kShaderChannelVertex] = {kChannelFormatFloat16, 4};
    ChannelInfo out[8] = {};
    EXPECT_EQ(BuildSingleStreamLayout(0x01, DefaultChannelFormats, 0x04, other, out), 12u + 16u);
    EXPECT_EQ(out[0].format, kChannelFormatFloat);
    EXPECT_EQ(out[2].offset, 12);
    EXPECT_EQ(out[2].format, kChannelFormatFloat);
    EXPECT_EQ(out[1].dimension, 0);
    EXPECT_EQ(GetChannelFormatSize(kChannelFormatFloat16), 2u);
    EXPECT_EQ(GetChannelFormatSize(7), 0u);

    float buffer[6] = {1, 2, 3, 4, 5, 6};
    VertexData view;
    view.InitSingleChannel(buffer, 2, kShaderChannelNormal, {kChannelFormatFloat, 3});
    EXPECT_EQ(view.GetStridedChannel(kShaderChannelNormal, 1).pointer, reinterpret_cast<uint8_t*>(buffer + 3));
    EXPECT_EQ(view.GetStridedChannel(kShaderChannelNormal, 1).stride, 12u);
    EXPECT_EQ(view.GetStridedChannel(kShaderChannelVertex, 0).pointer, nullptr);
    EXPECT_EQ(view.GetDataSize(), 24u);
    view.ReleaseExternal();

    VertexData a, b;
    a.UpdateLayout(1, 0x01, 0, DefaultStreamsLayout, DefaultChannelFormats);
    b.UpdateLayout(1, 0x01, 0, DefaultStreamsLayout, DefaultChannelFormats);
    EXPECT_FALSE(a.GetChannelsLayout() < b.GetChannelsLayout());
    b.UpdateLayout(1, 0x03, 0, DefaultStreamsLayout, DefaultChannelFormats);
    EXPECT_TRUE(a.GetChannelsLayout() < b.GetChannelsLayout());
}

// --- Stored form ---

namespace {

// The stored bytes of a VertexData written by hand: mask, count, channel entries, data.
dynamic_array<uint8_t> StoredVertexData(uint32_t mask, uint32_t vertexCount, const std::vector<ChannelInfo>& channels,
                                        const std::vector<uint8_t>& bytes) {
    dynamic_array<uint8_t> out(kMemTempAlloc);
    auto put = [&](const void* p, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            out.push_back(static_cast<const uint8_t*>(p)[i]);
        }
    };
    put(&mask, 4);
    put(&vertexCount, 4);
    int32_t count = int32_t(channels.size());
    put(&count, 4);
    put(channels.data(), channels.size() * 4);
    int32_t size = int32_t(bytes.size());
    put(&size, 4);
    put(bytes.data(), bytes.size());
    while (out.size() % 4 != 0) {
        out.push_back(0);
    }
    return out;
}

} // namespace

TEST(VertexDataStoredForm, WritesEightEntriesAndReadsBackInAnyByteOrder) {
    VertexData data;
    data.Resize(2, 0x85, 0, DefaultStreamsLayout, DefaultChannelFormats);
    for (uint32_t i = 0; i < data.GetDataSize(); ++i) {
        data.GetData()[i] = uint8_t(3 * i + 1);
    }
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ASSERT_TRUE(WriteToMemory(data, bytes, 0));
    EXPECT_EQ(bytes.size(), 4u + 4 + 4 + 32 + 4 + data.GetDataSize());

    VertexData back;
    ASSERT_TRUE(ReadFromMemory(back, bytes, 0));
    EXPECT_EQ(back.GetChannelMask(), 0x85u);
    EXPECT_EQ(back.GetVertexCount(), 2u);
    ASSERT_EQ(back.GetDataSize(), data.GetDataSize());
    EXPECT_EQ(std::memcmp(back.GetData(), data.GetData(), data.GetDataSize()), 0);

    TypeTree tree;
    BuildTypeTree(data, tree, "VertexData", 0);
    VertexData tolerant;
    ASSERT_TRUE(ReadTolerantFromMemory(tolerant, tree, bytes, 0, "VertexData"));
    EXPECT_EQ(tolerant.GetChannelMask(), 0x85u);
    ASSERT_EQ(tolerant.GetDataSize(), data.GetDataSize());
    EXPECT_EQ(std::memcmp(tolerant.GetData(), data.GetData(), data.GetDataSize()), 0);

    VertexData empty;
    ASSERT_TRUE(WriteToMemory(empty, bytes, 0));
    EXPECT_EQ(bytes.size(), 4u + 4 + 4 + 32 + 4); // a record without a block stores no bytes
}

TEST(VertexDataStoredForm, OldChannelListsAreMapped) {
    std::vector<ChannelInfo> six = {{0, 0, 0, 3}, {0, 0, 0, 0}, {0, 12, kChannelFormatColor, 1},
                                    {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 16, kChannelFormatFloat, 4}};
    dynamic_array<uint8_t> bytes = StoredVertexData(0x85, 1, six, std::vector<uint8_t>(32, 7));
    VertexData data;
    ASSERT_TRUE(ReadFromMemory(data, bytes, 0));
    EXPECT_EQ(data.GetChannelMask(), 0x85u);
    EXPECT_EQ(data.GetChannel(kShaderChannelColor).dimension, 4);
    EXPECT_EQ(data.GetChannel(kShaderChannelTangent).dimension, 4);
    EXPECT_EQ(data.GetChannel(kShaderChannelTexCoord2).dimension, 0);
    EXPECT_EQ(data.GetChannel(kShaderChannelTexCoord3).dimension, 0);

    bytes = StoredVertexData(0x23, 1, {}, std::vector<uint8_t>(56, 0));
    VertexData old;
    ASSERT_TRUE(ReadFromMemory(old, bytes, 0));
    EXPECT_EQ(old.GetChannelMask(), 0x83u);
    EXPECT_EQ(old.GetChannel(kShaderChannelTangent).offset, 24);
    EXPECT_EQ(old.GetStream(0).channelMask, 0x83u);
}

TEST(VertexDataStoredForm, AnUnknownChannelCountKeepsTheCountAndBytes) {
    std::vector<ChannelInfo> seven(7, ChannelInfo{0, 0, 0, 0});
    dynamic_array<uint8_t> bytes = StoredVertexData(0x01, 5, seven, {1, 2, 3, 4, 5, 6, 7, 8});
    TestSupport::LogCapture log;
    VertexData data;
    ASSERT_TRUE(ReadFromMemory(data, bytes, 0));
    EXPECT_EQ(log.Count("Unknown shader channel count"), 1u);
    EXPECT_EQ(data.GetChannelMask(), 0u);
    EXPECT_EQ(data.GetVertexCount(), 5u);
    ASSERT_EQ(data.GetDataSize(), 8u);
    EXPECT_EQ(data.GetData()[7], 8);
}

TEST(VertexDataStoredForm, DamagedEntriesAndShortDataAreMended) {
    struct Case {
        const char* what;
        std::vector<ChannelInfo> channels;
        std::vector<uint8_t> bytes;
        uint32_t mask, damage, dataSize;
    };
    std::vector<ChannelInfo> fine(8, ChannelInfo{0, 0, 0, 0});
    fine[0] = {0, 0, kChannelFormatFloat, 3};
    auto with = [&](int32_t c, ChannelInfo info) {
        std::vector<ChannelInfo> table = fine;
        table[c] = info;
        return table;
    };
    const Case cases[] = {
        {"stream 5", with(1, {5, 12, 0, 3}), std::vector<uint8_t>(48, 1), 0x01, VertexData::kReadDamageChannels, 48},
        {"format 9", with(1, {0, 12, 9, 3}), std::vector<uint8_t>(48, 1), 0x01, VertexData::kReadDamageChannels, 48},
        {"dimension 7", with(1, {0, 12, 0, 7}), std::vector<uint8_t>(48, 1), 0x01, VertexData::kReadDamageChannels, 48},
        {"short data", fine, std::vector<uint8_t>(10, 1), 0x01, VertexData::kReadDamageShortData, 48},
    };
    for (const Case& c : cases) {
        dynamic_array<uint8_t> bytes = StoredVertexData(0x03, 4, c.channels, c.bytes);
        VertexData data;
        ASSERT_TRUE(ReadFromMemory(data, bytes, 0)) << c.what;
        EXPECT_EQ(data.GetChannelMask(), c.mask) << c.what;
        EXPECT_EQ(data.TakeReadDamage(), c.damage) << c.what;
        EXPECT_EQ(data.GetDataSize(), c.dataSize) << c.what;
        // Every element of the present channels lies inside the block.
        EXPECT_EQ(data.GetStridedChannel(0, 3).pointer + 12, data.GetData() + 48) << c.what;
        EXPECT_EQ(data.GetData()[c.bytes.size() - 1], 1) << c.what;
    }

    // A vertex count no stored block could back empties the vertex data instead of allocating for it.
    dynamic_array<uint8_t> huge = StoredVertexData(0x01, 0x40000000, fine, {1, 2, 3, 4});
    VertexData data;
    ASSERT_TRUE(ReadFromMemory(data, huge, 0));
    EXPECT_EQ(data.GetVertexCount(), 0u);
    EXPECT_EQ(data.GetChannelMask(), 0u);
    EXPECT_EQ(data.GetDataSize(), 4u);
}
