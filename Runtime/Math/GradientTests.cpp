#include "Runtime/Math/Gradient.h"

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
