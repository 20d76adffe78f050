#include "Runtime/Utilities/StringUtility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

TEST(StringUtility, ComparisonsFoldOnlyAsciiLetters) {
    EXPECT_LT(StrICmp("ABC", "abd"), 0);
    EXPECT_EQ(StrICmp("MiXeD", "mixed"), 0);
    EXPECT_NE(StrICmp("_", "["), 0); // "_" and "[" sit between the cases; neither is folded
    EXPECT_GT(StrCmp("b", "a"), 0);
    EXPECT_EQ(StrCmp("same", "same"), 0);
    EXPECT_GT(StrCmp("\xe9", "a"), 0); // bytes compare unsigned
    EXPECT_TRUE(BeginsWith("prefix.txt", "pre"));
    EXPECT_FALSE(BeginsWith("pr", "pre"));
    EXPECT_TRUE(EndsWith("file.txt", 8, ".txt", 4));
    EXPECT_FALSE(EndsWith("txt", 3, ".txt", 4));
    EXPECT_TRUE(EndsWithCaseInsensitive("FILE.TXT", 8, ".txt", 4));
}

TEST(StringUtility, StringToFloatReadsSignDigitsAndFractionOnly) {
    struct Case {
        const char* text;
        float value;
        size_t consumed;
    };
    const Case cases[] = {
        {"-12.5x", -12.5f, 5}, {"1e5", 1.0f, 1}, {"+3.", 3.0f, 3}, {"0.125", 0.125f, 5}, {"abc", 0.0f, 0}};
    for (const Case& c : cases) {
        size_t consumed = 99;
        EXPECT_FLOAT_EQ(StringToFloat(c.text, &consumed), c.value) << c.text;
        EXPECT_EQ(consumed, c.consumed) << c.text;
    }
}

TEST(StringUtility, SplitSkipsEmptyPiecesAndKeepsTheRestPastTheMaximum) {
    using Pieces = std::vector<std::string>;
    EXPECT_EQ(Split("a,b,c", ',', 2), (Pieces{"a", "b,c"}));
    EXPECT_EQ(Split("a,,b,c", ',', 0), (Pieces{"a", "b", "c"}));
    EXPECT_EQ(Split("a,b", ',', 1), (Pieces{"a,b"}));
    EXPECT_EQ(Split(",,", ',', 0), Pieces{});
    EXPECT_EQ(SplitCharRange("x y  z", 6, ' '), (Pieces{"x", "y", "z"}));
    EXPECT_EQ(Trim("  padded \t", " \t"), "padded");
    EXPECT_EQ(Trim("xxxx", "x"), "");
    EXPECT_EQ(Trim(" kept ", ""), " kept ");
    EXPECT_EQ(JoinWithSeparator("a", ", ", "b"), std::string_view("a, b"));
    EXPECT_EQ(JoinWithSeparator("", ", ", "b"), std::string_view("b"));
}

TEST(StringUtility, NumbersFormatAndLongFormatsAreCut) {
    EXPECT_EQ(IntToString(-5), "-5");
    EXPECT_EQ(UnsignedIntToString(4000000000u), "4000000000");
    EXPECT_EQ(Int64ToString(-9000000000ll), "-9000000000");
    EXPECT_EQ(UInt64ToString(18446744073709551615ull), "18446744073709551615");
    EXPECT_EQ(DoubleToString(1.5), "1.500000");
    EXPECT_EQ(StringToInt("42abc"), 42);
    std::string longText(20000, 'q');
    EXPECT_EQ(FormatString("%s", longText.c_str()).size(), 10239u);
    EXPECT_EQ(FormatTempString("%d-%s", 7, "x"), std::string_view("7-x"));
}

TEST(StringUtility, HexRoundTripsHighNibbleFirst) {
    const uint8_t bytes[] = {0x00, 0xab, 0x7f, 0xff};
    EXPECT_EQ(BytesToHexString(bytes, 4), "00ab7fff");
    uint8_t back[4];
    HexToBytes("00AB7fFF", 4, back);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 4), std::vector<uint8_t>(bytes, bytes + 4));
}

TEST(StringUtility, NumericVersionsPackDigitsTypeAndBuild) {
    struct Case {
        const char* text;
        uint32_t packed;
    };
    const Case cases[] = {
        {"5.3.5z8", 0x05350008}, // 'z' has type code 0
        {"5.3.5f1", 0x05358001}, {"10.1.2b3", 0x10126003},  {"5.3", 0x05308000},
        {"5.", 0x05008000},      {"4.6.9p123", 0x0469A123}, {"", 0},
        {"9.0.1a2", 0x09014002}, // "9" is never a second major digit
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetNumericVersion(c.text), c.packed) << c.text;
    }
    EXPECT_GT(GetNumericVersion("5.3.5p1"), GetNumericVersion("5.3.5f1"));
    EXPECT_GT(GetNumericVersion("5.3.5f1"), GetNumericVersion("5.3.5b9"));
}

TEST(StringUtility, ColorChannelsClampAndRound) {
    uint8_t out[4];
    ColorToColor32({-0.2f, 0.5f, 1.0f, 1.5f}, out);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{0, 128, 255, 255}));
    ColorToColor32({NAN, 0.0f, 0.25f, 0.999f}, out);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{0, 0, 64, 255}));
}
