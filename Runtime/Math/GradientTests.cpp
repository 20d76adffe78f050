#include "Runtime/Math/Gradient.h"

#include "Runtime/Serialize/TransferUtility.h"

#include <gtest/gtest.h>

namespace {

TEST(Gradient, DefaultSampleTableIsOpaqueWhiteOverTheWholeRange) {
    GradientSampleTable table;
    Gradient().BuildSampleTable(table);
    ASSERT_EQ(table.count, 2u);
    EXPECT_EQ(table.times[0], 0u);
    EXPECT_EQ(table.times[1], 65535u);
    EXPECT_EQ(table.colors[0], 0xFFFFFFFFu);
    EXPECT_EQ(table.colors[1], 0xFFFFFFFFu);
    EXPECT_EQ(table.inverseDeltas[1], 257u);
}

TEST(Gradient, SampleTableMergesAndInterpolatesKeys) {
    Gradient g;
    g.m_NumColorKeys = 2;
    g.m_Keys[0] = ColorRGBA32(0, 0x40, 0xFF, 0xFF);
    g.m_Keys[1] = ColorRGBA32(0xFF, 0x40, 0, 0);
    g.m_ColorTimes[0] = 0;
    g.m_ColorTimes[1] = 65535;
    g.m_NumAlphaKeys = 3;
    g.m_Keys[1].a = 0x80;
    g.m_Keys[2].a = 0x00;
    // Two of the alpha times are shared with colour keys.
    g.m_AlphaTimes[0] = 0;
    g.m_AlphaTimes[1] = 32768;
    g.m_AlphaTimes[2] = 65535;
    GradientSampleTable table;
    g.BuildSampleTable(table);
    ASSERT_EQ(table.count, 3u);
    EXPECT_EQ(table.times[0], 0u);
    EXPECT_EQ(table.times[1], 32768u);
    EXPECT_EQ(table.times[2], 65535u);
    // At the ends colour and alpha are the keys' own.
    EXPECT_EQ(table.colors[0], 0xFFFF4000u);
    EXPECT_EQ(table.colors[2], 0x000040FFu);
    // Half way: red and blue meet near 0x80, green stays, alpha is the middle key's.
    const ColorRGBA32 mid = ColorRGBA32::FromWord(table.colors[1]);
    EXPECT_NEAR(mid.r, 0x80, 1);
    EXPECT_EQ(mid.g, 0x40);
    EXPECT_NEAR(mid.b, 0x7F, 1);
    EXPECT_EQ(mid.a, 0x80);
    EXPECT_EQ(table.inverseDeltas[1], 0x1000000u / 32768 + 1);
    EXPECT_EQ(table.inverseDeltas[2], 0x1000000u / 32767 + 1);
}

TEST(Gradient, FixKeysRepairsFewerThanTwoKeys) {
    Gradient g;
    g.m_Keys[0] = ColorRGBA32(1, 2, 3, 4);
    g.m_Keys[1] = ColorRGBA32(9, 9, 9, 9);
    g.m_NumColorKeys = 1;
    g.m_NumAlphaKeys = 0;
    g.m_ColorTimes[0] = 500;
    g.FixColorKeys();
    g.FixAlphaKeys();
    EXPECT_EQ(g.m_NumColorKeys, 2);
    EXPECT_EQ(g.m_NumAlphaKeys, 2);
    EXPECT_EQ(g.m_Keys[1], ColorRGBA32(1, 2, 3, 4));
    EXPECT_EQ(g.m_ColorTimes[0], 0);
    EXPECT_EQ(g.m_ColorTimes[1], 65535);
    EXPECT_EQ(g.m_AlphaTimes[1], 65535);

    // Counts from damaged data beyond eight keys must not read past the key arrays.
    g.m_NumColorKeys = 200;
    g.m_NumAlphaKeys = 9;
    GradientSampleTable table;
    g.BuildSampleTable(table);
    EXPECT_LE(table.count, 16u);
}

} // namespace

namespace {

Gradient StoredGradient() {
    Gradient g;
    for (int i = 0; i < Gradient::kMaxKeys; ++i) {
        g.m_Keys[i] = ColorRGBA32(uint8_t(10 + i), uint8_t(20 + i), uint8_t(30 + i), uint8_t(40 + i));
        g.m_ColorTimes[i] = uint16_t(0x0102 * (i + 1));
        g.m_AlphaTimes[i] = uint16_t(0x1020 * (i + 1));
    }
    g.m_NumColorKeys = 5;
    g.m_NumAlphaKeys = 3;
    return g;
}

void ExpectSameGradient(const Gradient& a, const Gradient& b) {
    for (int i = 0; i < Gradient::kMaxKeys; ++i) {
        EXPECT_EQ(a.m_Keys[i], b.m_Keys[i]) << i;
        EXPECT_EQ(a.m_ColorTimes[i], b.m_ColorTimes[i]) << i;
        EXPECT_EQ(a.m_AlphaTimes[i], b.m_AlphaTimes[i]) << i;
    }
    EXPECT_EQ(a.m_NumColorKeys, b.m_NumColorKeys);
    EXPECT_EQ(a.m_NumAlphaKeys, b.m_NumAlphaKeys);
}

TEST(Gradient, ColoursKeepTheirByteOrderInFilesOfEitherEndianness) {
    Gradient source = StoredGradient();
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(WriteToMemory(source, bytes, 0));
    ASSERT_EQ(bytes.size(), 8u * 4 + 16 * 2 + 2 + 2); // padded after the two counts
    EXPECT_EQ(bytes[0], 10);                          // r, g, b, a of key 0 as they lie in memory
    EXPECT_EQ(bytes[3], 40);
    Gradient back;
    ASSERT_TRUE(ReadFromMemory(back, bytes, 0));
    ExpectSameGradient(source, back);

    // The big-endian copy: colours as they are, the 16-bit times reversed.
    dynamic_array<uint8_t> bigEndian = bytes;
    for (size_t i = 32; i < 64; i += 2) {
        std::swap(bigEndian[i], bigEndian[i + 1]);
    }
    Gradient swapped;
    ASSERT_TRUE(ReadFromMemorySwapped(swapped, bigEndian, TransferFlags::SwapByteOrder));
    ExpectSameGradient(source, swapped);

    TypeTree tree;
    BuildTypeTree(source, tree, "Gradient", 0);
    Gradient tolerant;
    ASSERT_TRUE(ReadTolerantFromMemory(tolerant, tree, bigEndian, TransferFlags::SwapByteOrder, "Gradient"));
    ExpectSameGradient(source, tolerant);
}

TEST(Gradient, ReadingRepairsTooFewKeys) {
    Gradient source = StoredGradient();
    source.m_NumColorKeys = 1;
    source.m_NumAlphaKeys = 0;
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(WriteToMemory(source, bytes, 0));
    Gradient back;
    ASSERT_TRUE(ReadFromMemory(back, bytes, 0));
    EXPECT_EQ(back.m_NumColorKeys, 2);
    EXPECT_EQ(back.m_NumAlphaKeys, 2);
    EXPECT_EQ(back.m_ColorTimes[1], 65535);
    EXPECT_EQ(back.m_Keys[1].r, source.m_Keys[0].r);
    EXPECT_EQ(back.m_Keys[1].a, source.m_Keys[0].a);
}

TEST(Gradient, TypeTreeHasTheStoredLayout) {
    Gradient g;
    TypeTree tree;
    BuildTypeTree(g, tree, "Gradient", 0);
    struct Expected {
        const char* path;
        const char* type;
        int32_t size;
        uint32_t meta;
        int16_t version;
    };
    const Expected nodes[] = {
        {"key0", "ColorRGBA", 4, 1, 2},       {"key7.rgba", "unsigned int", 4, 1, 1},
        {"ctime0", "UInt16", 2, 1, 1},        {"atime7", "UInt16", 2, 1, 1},
        {"m_NumColorKeys", "UInt8", 1, 1, 1}, {"m_NumAlphaKeys", "UInt8", 1, 1 | MetaFlags::AlignAfter, 1},
    };
    for (const Expected& x : nodes) {
        TypeTreeIterator node = FindTypeTreeNode(tree.Root(), x.path);
        ASSERT_TRUE(node) << x.path;
        EXPECT_STREQ(node.TypeName(), x.type) << x.path;
        EXPECT_EQ(node.Node().byteSize, x.size) << x.path;
        EXPECT_EQ(node.Node().metaFlags, x.meta) << x.path;
        EXPECT_EQ(node.Node().version, x.version) << x.path;
    }
    EXPECT_EQ(FindTypeTreeNode(tree.Root(), "key3").ByteOffset(), 12);
    EXPECT_STREQ(tree.Root().FirstChild().NextSibling().FieldName(), "key1");
    EXPECT_STREQ(tree.Root().FirstChild().LastSibling().FieldName(), "m_NumAlphaKeys");
}

} // namespace
