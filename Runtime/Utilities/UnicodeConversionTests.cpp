#include "Runtime/Utilities/UnicodeConversion.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using Units = std::vector<uint16_t>;

struct Utf8Outcome {
    ConversionResult result;
    size_t consumed; // bytes before the source position handed back
    Units written;
};

Utf8Outcome FromUtf8(const Bytes& bytes, ConversionMode mode) {
    Units out(bytes.size() + 1, 0xEEEE);
    const uint8_t* in = bytes.data();
    uint16_t* target = out.data();
    ConversionResult result = ConvertUtf8ToUtf16(&in, bytes.data() + bytes.size(), &target, mode);
    out.resize(static_cast<size_t>(target - out.data()));
    return {result, static_cast<size_t>(in - bytes.data()), out};
}

} // namespace

TEST(UnicodeConversion, Utf8ToUtf16Sequences) {
    struct Case {
        const char* what;
        Bytes bytes;
        ConversionResult result;
        size_t consumed;
        Units units;
        bool wrapperOk;
        size_t wrapperLength;
    };
    const Case cases[] = {
        {"letters and a two- and three-byte character",
         {0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0x00},
         kConversionOK,
         7,
         {0x41, 0xE9, 0x20AC, 0x0000},
         true,
         4},
        {"a letter, then an incomplete sequence", {0x41, 0xC3}, kSourceExhausted, 1, {0x41}, true, 1},
        {"four-byte character is one replacement unit",
         {0xF0, 0x9F, 0x98, 0x80, 0x42},
         kConversionOK,
         5,
         {0xFFFD, 0x42},
         true,
         2},
        {"the end test comes before legality",
         {0x41, 0xFC, 0x80, 0x80, 0x80, 0x80},
         kSourceExhausted,
         1,
         {0x41},
         true,
         1},
        {"overlong two bytes", {0x41, 0xC0, 0x80}, kSourceIllegal, 1, {0x41}, false, 0},
        {"overlong three bytes", {0xE0, 0x80, 0x80}, kSourceIllegal, 0, {}, false, 0},
        {"encoded surrogate", {0x41, 0x42, 0xED, 0xA0, 0x80}, kSourceIllegal, 2, {0x41, 0x42}, false, 0},
        {"above U+10FFFF", {0xF4, 0x90, 0x80, 0x80}, kSourceIllegal, 0, {}, false, 0},
        {"lone continuation byte", {0x41, 0x80}, kSourceIllegal, 1, {0x41}, false, 0},
        {"lead byte 0xF5 with three following", {0xF5, 0x80, 0x80, 0x80}, kSourceIllegal, 0, {}, false, 0},
        {"non-continuation after 0xED", {0xED, 0x41, 0x80}, kSourceIllegal, 0, {}, false, 0},
        {"non-continuation after 0xF4", {0xF4, 0x41, 0x80, 0x80}, kSourceIllegal, 0, {}, false, 0},
        {"bad third byte", {0xE2, 0x82, 0x41}, kSourceIllegal, 0, {}, false, 0},
    };
    for (const Case& c : cases) {
        for (ConversionMode mode : {kStrictConversion, kLenientConversion}) {
            Utf8Outcome got = FromUtf8(c.bytes, mode);
            EXPECT_EQ(got.result, c.result) << c.what;
            EXPECT_EQ(got.consumed, c.consumed) << c.what;
            EXPECT_EQ(got.written, c.units) << c.what;
        }
        Units out(c.bytes.size(), 0xEEEE);
        size_t length = 99;
        EXPECT_EQ(Utf8ToUtf16(reinterpret_cast<const char*>(c.bytes.data()), c.bytes.size(), out.data(), &length),
                  c.wrapperOk)
            << c.what;
        EXPECT_EQ(length, c.wrapperLength) << c.what;
    }
}

TEST(UnicodeConversion, LegalSequenceBounds) {
    struct Case {
        Bytes bytes;
        bool legal;
    };
    const Case cases[] = {
        {{0x7F}, true},
        {{0xC2, 0x80}, true},
        {{0xC1, 0xBF}, false},
        {{0xDF, 0xC0}, false},
        {{0xE0, 0xA0, 0x80}, true},
        {{0xED, 0x9F, 0xBF}, true},
        {{0xEF, 0xBF, 0xBF}, true},
        {{0xF0, 0x90, 0x80, 0x80}, true},
        {{0xF0, 0x8F, 0xBF, 0xBF}, false},
        {{0xF4, 0x8F, 0xBF, 0xBF}, true},
        {{0xF8, 0x88, 0x80, 0x80, 0x80}, false}, // five bytes are never legal
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsLegalUtf8Sequence(c.bytes.data(), static_cast<int32_t>(c.bytes.size())), c.legal)
            << std::hex << int(c.bytes[0]) << " length " << c.bytes.size();
    }
    const uint8_t none = 0x41;
    EXPECT_FALSE(IsLegalUtf8Sequence(&none, 0));
}

TEST(UnicodeConversion, Utf16ToUtf8Units) {
    struct Case {
        const char* what;
        Units units;
        ConversionMode mode;
        ConversionResult result;
        size_t consumed;
        Bytes bytes;
    };
    const Case cases[] = {
        {"surrogate pair", {0xD83D, 0xDE00}, kStrictConversion, kConversionOK, 2, {0xF0, 0x9F, 0x98, 0x80}},
        {"one to three bytes",
         {0x41, 0xE9, 0x20AC},
         kStrictConversion,
         kConversionOK,
         3,
         {0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC}},
        {"lone low surrogate, lenient", {0xDC00}, kLenientConversion, kConversionOK, 1, {0xED, 0xB0, 0x80}},
        {"lone low surrogate, strict", {0x41, 0xDC00}, kStrictConversion, kSourceIllegal, 1, {0x41}},
        {"final high surrogate, strict", {0x41, 0xD800}, kStrictConversion, kConversionOK, 2, {0x41, 0xED, 0xA0, 0x80}},
        {"final high surrogate, lenient", {0xD800}, kLenientConversion, kConversionOK, 1, {0xED, 0xA0, 0x80}},
        {"unpaired high surrogate, strict", {0xD800, 0x41}, kStrictConversion, kSourceIllegal, 0, {}},
        {"unpaired high surrogate, lenient",
         {0xD800, 0x41},
         kLenientConversion,
         kConversionOK,
         2,
         {0xED, 0xA0, 0x80, 0x41}},
    };
    for (const Case& c : cases) {
        Bytes out(c.units.size() * 4, 0xEE);
        const uint16_t* in = c.units.data();
        uint8_t* target = out.data();
        ConversionResult result =
            ConvertUtf16ToUtf8(&in, c.units.data() + c.units.size(), &target, out.data() + out.size(), c.mode);
        out.resize(static_cast<size_t>(target - out.data()));
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(static_cast<size_t>(in - c.units.data()), c.consumed) << c.what;
        EXPECT_EQ(out, c.bytes) << c.what;
    }
}

TEST(UnicodeConversion, Utf16ToUtf8StopsBeforeACharacterThatDoesNotFit) {
    const uint16_t units[] = {0x41, 0x20AC, 0x42};
    uint8_t out[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    const uint16_t* in = units;
    uint8_t* target = out;
    // Room for "A" and two of the euro sign's three bytes.
    EXPECT_EQ(ConvertUtf16ToUtf8(&in, units + 3, &target, out + 3, kStrictConversion), kTargetExhausted);
    EXPECT_EQ(in, units + 1);
    EXPECT_EQ(target, out + 1);
    EXPECT_EQ(out[1], 0xEE);
    EXPECT_EQ(out[2], 0xEE);
    // With room again, the conversion resumes where it stopped.
    EXPECT_EQ(ConvertUtf16ToUtf8(&in, units + 3, &target, out + 8, kStrictConversion), kConversionOK);
    EXPECT_EQ(target, out + 5);
    EXPECT_EQ(out[4], 0x42);
}

TEST(UnicodeConversion, Utf16ToUtf8WrapperCountsBytes) {
    const uint16_t units[] = {0xD83D, 0xDE00, 0xDC00, 0x41};
    char out[16];
    size_t length = 0;
    ASSERT_TRUE(Utf16ToUtf8(units, 4, out, &length));
    EXPECT_EQ(length, 8u);
    EXPECT_EQ(static_cast<uint8_t>(out[4]), 0xED);
    EXPECT_EQ(out[7], 'A');
}
