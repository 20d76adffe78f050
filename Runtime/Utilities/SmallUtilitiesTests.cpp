#include "Runtime/Utilities/CopyBuffer.h"
#include "Runtime/Utilities/FileTime.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/PathHelpers.h"
#include "Runtime/Utilities/RandomState.h"
#include "Runtime/Utilities/UTF16String.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

TEST(Hash128, PrintsAsThirtyTwoLowercaseDigitsInByteOrder) {
    Hash128 hash;
    EXPECT_EQ(Hash128ToString(hash), std::string(32, '0'));
    for (int i = 0; i < 16; ++i) {
        hash.bytes[i] = static_cast<uint8_t>(0xA0 + i);
    }
    EXPECT_EQ(Hash128ToString(hash), "a0a1a2a3a4a5a6a7a8a9aaabacadaeaf");
    EXPECT_TRUE(hash.IsValid());
    hash.Clear();
    EXPECT_FALSE(hash.IsValid());
}

TEST(Hash128, WordsAreStoredInMachineByteOrder) {
    uint32_t words[4] = {0x01020304, 0xA0B0C0D0, 0, 0xFFFFFFFF};
    uint8_t bytes[16];
    std::memcpy(bytes, words, 16);
    Hash128 fromBytes;
    std::memcpy(fromBytes.bytes, bytes, 16);
    EXPECT_EQ(Hash128ToStringFromWords(words[0], words[1], words[2], words[3]), Hash128ToString(fromBytes));
}

TEST(RandomState, SeedAndStepFollowTheXorshiftRecurrence) {
    RandomState s;
    SeedRandomState(s, 1);
    EXPECT_EQ(s.x, 1u);
    EXPECT_EQ(s.y, 1812433254u);
    EXPECT_EQ(s.z, 1812433254u * 1812433253u + 1);
    RandomState copy = s;
    uint32_t t = copy.x ^ (copy.x << 11);
    uint32_t w = copy.w ^ (copy.w >> 19) ^ t ^ (t >> 8);
    EXPECT_EQ(RandomStateNext(s), w);
    EXPECT_EQ(s.x, copy.y);
    for (int i = 0; i < 1000; ++i) {
        float f = RandomStateNextFloat01(s);
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
    }
}

TEST(FileTime, KeepsTheLowFortyEightBitsInItsLayout) {
    FileTime time(0x1234'5678'9ABC'DEF0ull);
    uint8_t raw[8];
    std::memcpy(raw, &time, 8);
    uint16_t high;
    uint16_t zero;
    uint32_t low;
    std::memcpy(&high, raw, 2);
    std::memcpy(&zero, raw + 2, 2);
    std::memcpy(&low, raw + 4, 4);
    EXPECT_EQ(high, 0x5678);
    EXPECT_EQ(zero, 0);
    EXPECT_EQ(low, 0x9ABCDEF0u);
    EXPECT_EQ(time.GetSeconds(), 0x5678'9ABC'DEF0ull);
    time.Clear();
    EXPECT_EQ(time, FileTime());
}

TEST(CopyBuffer, StartsEmptyAndKeepsTheLastText) {
    EXPECT_EQ(GetCopyBuffer(), "");
    SetCopyBuffer("copied");
    SetCopyBuffer("pasted");
    EXPECT_EQ(GetCopyBuffer(), "pasted");
    SetCopyBuffer("");
}

TEST(PathHelpers, SlashHandling) {
    EXPECT_EQ(GetPathAfterFirstSlash("archive:/CAB-1/file"), "CAB-1/file");
    EXPECT_EQ(GetPathAfterFirstSlash("noslash"), "");
    struct {
        const char* in;
        const char* out;
    } strip[] = {{"/a", "a"}, {"/", "/"}, {"//net/x", "//net/x"}, {"rel/x", "rel/x"}, {"", ""}};
    for (auto& c : strip) {
        EXPECT_EQ(StripLeadingSlash(c.in), c.out) << c.in;
    }
    std::string text = "C:\\data\\\\file.txt";
    ConvertBackslashes(text);
    EXPECT_EQ(text, "C:/data//file.txt");
}

TEST(PathHelpers, SkipPathPrefix) {
    const char* path = "archive://CAB-1/file";
    EXPECT_STREQ(SkipPathPrefix(path, "archive:", 8, true), "CAB-1/file");
    EXPECT_STREQ(SkipPathPrefix(path, "CAB-1", 5, true), path);
    EXPECT_STREQ(SkipPathPrefix(path, "CAB-1", 5, false), "file");
    EXPECT_STREQ(SkipPathPrefix(path, "zzz", 3, false), path);
    EXPECT_STREQ(SkipPathPrefix("/x", "", 0, true), "x");
}

TEST(PathHelpers, IsPathInFolder) {
    struct {
        const char* path;
        const char* folder;
        bool inside;
    } cases[] = {
        {"Assets/Textures/a.png", "assets/textures", true},
        {"Assets/Textures", "ASSETS/TEXTURES", true},
        {"Assets/TexturesX/a.png", "Assets/Textures", false},
        {"Assets/Textures/a.png", "Assets/", true},
        {"anything", "", true},
        {"Ass", "Assets", false},
    };
    for (auto& c : cases) {
        EXPECT_EQ(IsPathInFolder(c.path, c.folder), c.inside) << c.path << " in " << c.folder;
    }
}

TEST(UTF16String, ConvertsOwnsCopiesAndBorrows) {
    UTF16String empty("");
    EXPECT_EQ(empty.GetLength(), 0);
    EXPECT_FALSE(empty.OwnsData());
    EXPECT_EQ(empty.GetText(), nullptr);

    // "aé€😀": 1 + 2 + 3 + 4 bytes become one code unit each, the last one U+FFFD.
    UTF16String text("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    ASSERT_EQ(text.GetLength(), 4);
    EXPECT_TRUE(text.OwnsData());
    const uint16_t expected[] = {0x61, 0xE9, 0x20AC, 0xFFFD};
    EXPECT_EQ(std::vector<uint16_t>(text.GetText(), text.GetText() + 4),
              std::vector<uint16_t>(std::begin(expected), std::end(expected)));

    UTF16String copy(text);
    EXPECT_NE(copy.GetText(), text.GetText());
    EXPECT_EQ(copy.GetLength(), 4);

    const uint16_t scriptChars[] = {'h', 'i'};
    copy.BorrowFrom(scriptChars, 2);
    EXPECT_FALSE(copy.OwnsData());
    EXPECT_EQ(copy.GetText(), scriptChars);

    // Assigning an owned string over a borrowed one copies; an empty source leaves it empty, unowned.
    copy = text;
    EXPECT_TRUE(copy.OwnsData());
    copy = empty;
    EXPECT_FALSE(copy.OwnsData());
    EXPECT_EQ(copy.GetLength(), 0);
}

TEST(UTF16String, IllegalUtf8GivesAnEmptyTextAndATruncatedTailIsDropped) {
    // A valid start does not save text with an overlong "/" further on.
    UTF16String illegal("xy\xC0\xAF");
    EXPECT_EQ(illegal.GetLength(), 0);
    // The input ends inside a three-byte sequence: the letters before it stay.
    UTF16String truncated("xy\xE2\x82");
    ASSERT_EQ(truncated.GetLength(), 2);
    EXPECT_EQ(truncated.GetText()[1], 'y');
}
