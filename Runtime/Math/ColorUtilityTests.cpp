#include "Runtime/Math/ColorUtility.h"

#include <gtest/gtest.h>

namespace {

TEST(ParseHtmlColor, AcceptsHexFormsAndNames) {
    struct Case {
        const char* text;
        ColorRGBA32 expected;
    } cases[] = {
        {"#F0A", {0xFF, 0x00, 0xAA, 0xFF}},    {"#f0a8", {0xFF, 0x00, 0xAA, 0x88}},
        {"#12aB9c", {0x12, 0xAB, 0x9C, 0xFF}}, {"#12AB9C40", {0x12, 0xAB, 0x9C, 0x40}},
        {"Grey", {0x80, 0x80, 0x80, 0xFF}},    {"LIGHTBLUE", {0xAD, 0xD8, 0xE6, 0xFF}},
        {"magenta", {0xFF, 0x00, 0xFF, 0xFF}}, {"black", {0x00, 0x00, 0x00, 0xFF}},
    };
    for (const Case& c : cases) {
        ColorRGBA32 out;
        EXPECT_TRUE(ParseHtmlColor(EngineString(c.text), out)) << c.text;
        EXPECT_EQ(out, c.expected) << c.text;
    }
}

TEST(ParseHtmlColor, RefusesOtherTextAndLeavesWhite) {
    for (const char* text : {"#ABCDE", "#ABCDEFABCDE", "#12345G", "#", "#12", "", "gray", "red "}) {
        ColorRGBA32 out(1, 2, 3, 4);
        EXPECT_FALSE(ParseHtmlColor(EngineString(text), out)) << text;
        EXPECT_EQ(out, ColorRGBA32(0xFF, 0xFF, 0xFF, 0xFF)) << text;
    }
}

TEST(ActiveColorSpace, ComesFromThePlayerSettingsAndIsCached) {
    ResetCachedActiveColorSpaceForTests();
    SetDesiredColorSpaceFunction(nullptr);
    EXPECT_EQ(GetActiveColorSpace(), -1);
    EXPECT_EQ(GetCachedActiveColorSpace(), -1);
    SetDesiredColorSpaceFunction([] { return int32_t(1); });
    EXPECT_EQ(GetActiveColorSpace(), 1);
    SetDesiredColorSpaceFunction(nullptr);
    EXPECT_EQ(GetActiveColorSpace(), -1);
    EXPECT_EQ(GetCachedActiveColorSpace(), 1) << "the cache keeps the last answer";
}

} // namespace
