#include "Runtime/Math/FloatToHalfConverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Exact decoding, written independently of the table.
float HalfToFloat(uint16_t h) {
    const uint32_t sign = uint32_t(h & 0x8000) << 16;
    const int exponent = (h >> 10) & 0x1F;
    const uint32_t mantissa = h & 0x3FF;
    uint32_t bits;
    if (exponent == 0x1F) {
        bits = sign | 0x7F800000 | (mantissa << 13);
    } else if (exponent == 0) {
        float f = std::ldexp(float(mantissa), -24);
        std::memcpy(&bits, &f, sizeof(bits));
        bits |= sign;
    } else {
        bits = sign | uint32_t(exponent - 15 + 127) << 23 | (mantissa << 13);
    }
    float f;
    std::memcpy(&f, &bits, sizeof(f));
    return f;
}

TEST(FloatToHalf, KnownValues) {
    struct Case {
        float in;
        uint16_t out;
    } cases[] = {
        {65504.0f, 0x7BFF},   {1.0f, 0x3C00},          {-2.0f, 0xC000},
        {1e-8f, 0x0000},      {-1e-8f, 0x8000},        {std::numeric_limits<float>::infinity(), 0x7C00},
        {70000.0f, 0x7C00},   {5.9604645e-8f, 0x0001}, // the smallest denormal half
        {1.0009765f, 0x3C00},                          // truncated, not rounded up
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FloatToHalf(c.in), c.out) << c.in;
    }
}

TEST(FloatToHalf, EveryHalfValueRoundTrips) {
    for (uint32_t h = 0; h <= 0xFFFF; ++h) {
        ASSERT_EQ(FloatToHalf(HalfToFloat(uint16_t(h))), h) << std::hex << h;
    }
}

TEST(FloatToHalf, OwnTableMatchesTheSharedOne) {
    FloatToHalfConverter converter;
    converter.m_Initialized = 0;
    converter.Init();
    EXPECT_EQ(converter.m_Initialized, 1);
    EXPECT_EQ(std::memcmp(converter.m_Base, GetFloatToHalfConverter().m_Base, sizeof(converter.m_Base)), 0);
    EXPECT_EQ(converter.Convert(0.5f), 0x3800);
}

TEST(FloatToHalfRounding, RoundsHalfAwayFromZeroAndKeepsTheSignOfZero) {
    struct Case {
        float value;
        uint16_t half;
    } const cases[] = {
        {1.0e-9f, 0x0000},
        {-1.0e-9f, 0x8000},
        {-0.0f, 0x8000},
        {65520.0f, 0x7C00},
        {65504.0f, 0x7BFF},
        {65519.0f, 0x7BFF},
        {-1.0e6f, 0xFC00},
        {1.0f, 0x3C00},
        {std::ldexp(1.0f, -25), 0x0001},
        {std::ldexp(1.0f, -24), 0x0001},
        {std::ldexp(1.5f, -24), 0x0002},        // half away from zero
        {1.0f + std::ldexp(1.0f, -11), 0x3C01}, // exactly half an ulp rounds up
        {2047.5f, 0x6800},
        {INFINITY, 0x7C00},
        {-INFINITY, 0xFC00},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FloatToHalfRounding(c.value), c.half) << c.value;
    }
    EXPECT_EQ(FloatToHalfRounding(NAN) & 0x7C00, 0x7C00);
    EXPECT_NE(FloatToHalfRounding(NAN) & 0x03FF, 0);
    for (uint32_t h = 0; h < 0x10000; ++h) {
        if ((h & 0x7C00) != 0x7C00 || (h & 0x3FF) == 0) {
            ASSERT_EQ(FloatToHalfRounding(::HalfToFloat(static_cast<uint16_t>(h))), h);
            ASSERT_EQ(::HalfToFloat(static_cast<uint16_t>(h)), HalfToFloat(static_cast<uint16_t>(h)));
        }
    }
}

} // namespace

TEST(HalfFloatTables, FastPathsGiveTheComputedResults) {
    // Every 97th float bit pattern of the normal-half exponents, both signs, against the plain rounding:
    // sign, then the mantissa rounded half up in magnitude with its carry into the exponent.
    auto reference = [](uint32_t bits) {
        const uint32_t magnitude = bits & 0x7FFFFFFF;
        return static_cast<uint16_t>(((bits >> 16) & 0x8000) | ((magnitude - 0x38000000 + 0x1000) >> 13));
    };
    InitializeHalfFloatTables();
    ASSERT_TRUE(AreHalfFloatTablesReady());
    EXPECT_TRUE(GetHalfFloatTables().ready);
    for (uint32_t bits = 113u << 23; bits < 142u << 23; bits += 97) {
        for (uint32_t sign : {0u, 0x80000000u}) {
            float value;
            const uint32_t signedBits = bits | sign;
            std::memcpy(&value, &signedBits, sizeof(value));
            ASSERT_EQ(FloatToHalfRounding(value), reference(signedBits)) << std::hex << signedBits;
        }
    }
    EXPECT_EQ(FloatToHalfRounding(-1.0e-30f), 0x8000) << "signed zero below the subnormals";
    EXPECT_EQ(FloatToHalfRounding(32767.99f), 0x7800) << "the top fast exponent carries into the next";
    EXPECT_EQ(GetHalfFloatTables().exponentBase[0x100 | 127], 0x8000 | (15 << 10));
    EXPECT_EQ(GetHalfFloatTables().exponentBase[112], 0) << "outside the fast path";
    float one;
    std::memcpy(&one, &GetHalfFloatTables().halfToFloat[0x3C00], sizeof(one));
    EXPECT_EQ(one, 1.0f);
}
