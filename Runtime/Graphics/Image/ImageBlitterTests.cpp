#include "Runtime/Graphics/Image/ImageBlitter.h"

#include "Runtime/Graphics/Image/ImageView.h"
#include "Runtime/Math/FloatToHalfConverter.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// One pixel converted from `in` (source format) to the destination format.
std::vector<uint8_t> ConvertPixel(int32_t from, const std::vector<uint8_t>& in, int32_t to) {
    std::vector<uint8_t> source(in);
    source.resize(16);
    std::vector<uint8_t> out(16, 0xCD);
    BlitImage(ImageView(1, 1, 16, to, out.data()), ImageView(1, 1, 16, from, source.data()));
    out.resize(GetBytesPerPixel(to));
    return out;
}

std::vector<uint8_t> Floats(std::initializer_list<float> values) {
    std::vector<uint8_t> bytes(values.size() * 4);
    std::memcpy(bytes.data(), values.begin(), bytes.size());
    return bytes;
}

std::vector<uint8_t> Halves(std::initializer_list<uint16_t> values) {
    std::vector<uint8_t> bytes(values.size() * 2);
    std::memcpy(bytes.data(), values.begin(), bytes.size());
    return bytes;
}

TEST(ImageBlitter, ConvertsPixelsBetweenFormats) {
    using B = std::vector<uint8_t>;
    struct Case {
        int32_t from;
        B in;
        int32_t to;
        B out;
    } const cases[] = {
        {kTexFormatRGB565, {0xFF, 0xFF}, kTexFormatRGB24, {255, 255, 255}},
        {kTexFormatARGB4444, {0x00, 0x8F}, kTexFormatARGB32, {0x88, 0xFF, 0, 0}},
        {kTexFormatRGB565, {0x1F, 0x00}, kTexFormatBGR24, {0xFF, 0, 0}},         // blue 31 widened
        {kTexFormatARGB4444, {0x21, 0x43}, kTexFormatRGB565, {0x02, 0x31}},      // 4 to 5 and 6 bits
        {kTexFormatRGB24, {0x80, 0x40, 0xFF}, kTexFormatARGB4444, {0x4F, 0xF8}}, // alpha opaque
        {kTexFormatAlpha8, {0x40}, kTexFormatARGB32, {0x40, 0, 0, 0}},
        {kTexFormatARGB32, {0x40, 1, 2, 3}, kTexFormatAlpha8, {0x40}},
        {kTexFormatRGB24, {1, 2, 3}, kTexFormatBGRA32, {3, 2, 1, 255}}, // through ARGB32
        {kTexFormatRGBA4444, {0x4A, 0x12}, kTexFormatABGR32, {0xAA, 0x44, 0x22, 0x11}},
        {kTexFormatBGR24, {1, 2, 3}, kTexFormatRGBA4444, {0x0F, 0x00}},
        {kTexFormatRFloat, Floats({0.5f}), kTexFormatARGB32, {255, 128, 255, 255}},
        {kTexFormatRFloat, Floats({-1.0f}), kTexFormatARGB32, {255, 0, 255, 255}},
        {kTexFormatRFloat, Floats({2.0f}), kTexFormatARGB32, {255, 255, 255, 255}},
        {kTexFormatRGBAFloat, Floats({0.0f, 1.0f, 0.2f, 0.4f}), kTexFormatRGB565, {0xE6, 0x07}},
        {kTexFormatRGBAHalf, Halves({0x3C00, 0x3800, 0, 0xBC00}), kTexFormatRGBA32, {255, 128, 0, 0}},
        {kTexFormatARGB32, {255, 0, 51, 255}, kTexFormatRGBAFloat, Floats({0.0f, 51 * 0.003921569f, 1.0f, 1.0f})},
        {kTexFormatRGB24, {0, 255, 0}, kTexFormatRGHalf, Halves({0x0000, 0x3C00})},
        // Between float and half formats, missing channels are 1.
        {kTexFormatRFloat, Floats({0.25f}), kTexFormatRGBAFloat, Floats({0.25f, 1.0f, 1.0f, 1.0f})},
        {kTexFormatRGBAFloat, Floats({1.0f, 2.0f, 3.0f, 4.0f}), kTexFormatARGBFloat, Floats({4.0f, 1.0f, 2.0f, 3.0f})},
        {kTexFormatRHalf, Halves({0x3555}), kTexFormatRGFloat, Floats({0.333251953125f, 1.0f})},
        {kTexFormatRGFloat, Floats({0.5f, -2.0f}), kTexFormatRGBAHalf, Halves({0x3800, 0xC000, 0x3C00, 0x3C00})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ConvertPixel(c.from, c.in, c.to), c.out) << c.from << " -> " << c.to;
    }
}

TEST(ImageBlitter, WholeRowsConvertEveryPixel) {
    // Rows of every length up to 11 pixels, so that each of a converter's paths over a row is used.
    for (int32_t width = 1; width <= 11; ++width) {
        std::vector<uint8_t> rgb(static_cast<size_t>(width) * 3);
        for (size_t i = 0; i < rgb.size(); ++i) {
            rgb[i] = static_cast<uint8_t>(i * 7 + 1);
        }
        std::vector<uint8_t> argb(static_cast<size_t>(width) * 4 + 4, 0xCD);
        BlitImage(ImageView(width, 1, width * 4, kTexFormatARGB32, argb.data()),
                  ImageView(width, 1, width * 3, kTexFormatRGB24, rgb.data()));
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t expected[4] = {255, rgb[x * 3], rgb[x * 3 + 1], rgb[x * 3 + 2]};
            ASSERT_EQ(std::memcmp(&argb[x * 4], expected, 4), 0) << "pixel " << x << " of " << width;
        }
        ASSERT_EQ(argb[width * 4], 0xCD);
    }
}

TEST(ImageBlitter, Opaque16HasNoConverter) {
    EXPECT_EQ(ConvertPixel(kTexFormatOpaque16, {1, 2}, kTexFormatRGBA32), std::vector<uint8_t>(4, 0xCD));
    EXPECT_EQ(ConvertPixel(kTexFormatRGB565, {1, 2}, kTexFormatOpaque16), std::vector<uint8_t>(2, 0xCD));
    EXPECT_EQ(ConvertPixel(kTexFormatOpaque16, {1, 2}, kTexFormatOpaque16), (std::vector<uint8_t>{1, 2}));
}

TEST(ImageBlitter, BilinearAndPointScalingSampleTheDocumentedPositions) {
    // Mode 2 from 2x1 to 3x1: ends on the source pixels, middle the truncated average.
    uint8_t two[8] = {255, 10, 20, 31, 255, 11, 40, 60};
    uint8_t three[12] = {};
    BlitImage(ImageView(3, 1, 12, kTexFormatARGB32, three), ImageView(2, 1, 8, kTexFormatARGB32, two), false,
              BlitBilinear);
    const uint8_t expected[12] = {255, 10, 20, 31, 255, 10, 30, 45, 255, 11, 40, 60};
    EXPECT_EQ(std::memcmp(three, expected, 12), 0);

    // Mode 1 from 4 pixels to 2 samples columns 1 and 3.
    uint8_t four[4] = {1, 2, 3, 4};
    uint8_t out[2] = {};
    BlitImage(ImageView(2, 1, 2, kTexFormatAlpha8, out), ImageView(4, 1, 4, kTexFormatAlpha8, four), false, BlitPoint);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[1], 4);

    // Shrinking bilinearly by two averages pixel pairs in each direction.
    uint8_t square[4 * 2 * 3] = {0,  0,  0,  100, 100, 100, 10, 10, 10, 30, 30, 30,
                                 50, 50, 50, 50,  50,  50,  20, 20, 20, 20, 20, 20};
    uint8_t half[3 * 2] = {};
    BlitImage(ImageView(2, 1, 6, kTexFormatRGB24, half), ImageView(4, 2, 12, kTexFormatRGB24, square), false,
              BlitBilinear);
    EXPECT_EQ(half[0], 50);
    EXPECT_EQ(half[3], 20);

    // Mode 0 with different sizes copies the overlapping corner.
    uint8_t big[3 * 3] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    uint8_t small[2 * 2] = {};
    BlitImage(ImageView(2, 2, 2, kTexFormatAlpha8, small), ImageView(3, 3, 3, kTexFormatAlpha8, big));
    const uint8_t corner[4] = {1, 2, 4, 5};
    EXPECT_EQ(std::memcmp(small, corner, 4), 0);
}

TEST(ImageBlitter, ScalingConvertsThroughTheWorkFormat) {
    // 565 to 4444 bilinearly: the work format is RGB565 (earlier in the list than ARGB4444).
    const uint16_t white = 0xFFFF, black = 0x0000;
    uint16_t source[2] = {white, black};
    uint16_t out[3] = {};
    BlitImage(ImageView(3, 1, 6, kTexFormatARGB4444, out), ImageView(2, 1, 4, kTexFormatRGB565, source), false,
              BlitBilinear);
    EXPECT_EQ(out[0], 0xFFFF);
    EXPECT_EQ(out[2], 0xF000);
    // Middle: 565 fields halved with 5-bit weights (15, 31, 15), widened, then narrowed to 4 bits.
    EXPECT_EQ(out[1], 0xF777);

    // Point scaling RGBA32 4x4 into a 2x2 BGR24 destination keeps the sampled colours.
    uint8_t rgba[4 * 4 * 4];
    for (int32_t i = 0; i < 16; ++i) {
        const uint8_t px[4] = {uint8_t(i), uint8_t(100 + i), 7, 255};
        std::memcpy(rgba + i * 4, px, 4);
    }
    uint8_t bgr[2 * 2 * 3] = {};
    BlitImage(ImageView(2, 2, 6, kTexFormatBGR24, bgr), ImageView(4, 4, 16, kTexFormatRGBA32, rgba), false, BlitPoint);
    EXPECT_EQ(bgr[2], 5); // row 1, column 1
    EXPECT_EQ(bgr[1], 105);
    EXPECT_EQ(bgr[3 * 3 + 2], 15);
}

TEST(ImageBlitter, FloatScalingNeedsOneRGBAFloatFormat) {
    struct Case {
        int32_t from, to;
        const char* message;
    } const cases[] = {
        {kTexFormatRGBAHalf, kTexFormatRGBAHalf,
         "Bilinear floating-point blitter is only supported for RGBA float formats"},
        {kTexFormatRGBAFloat, kTexFormatARGBFloat,
         "Bilinear floating-point blitter is not supported for different pixel formats"},
        {kTexFormatRGBAHalf, kTexFormatRGBA32,
         "Bilinear floating-point blitter is only supported for RGBA float formats"},
        {kTexFormatRGB24, kTexFormatRFloat, "Bilinear floating-point blitter is only supported for RGBA float formats"},
    };
    for (const Case& c : cases) {
        ImageBuffer source(4, 4, c.from);
        std::memset(source.GetImageData(), 0x10, 4 * source.GetRowBytes());
        ImageBuffer destination(2, 2, c.to);
        std::memset(destination.GetImageData(), 0xAB, 2 * destination.GetRowBytes());
        TestSupport::LogCapture log;
        BlitImage(destination, source, false, BlitBilinear);
        EXPECT_TRUE(log.Has(c.message)) << c.from << " -> " << c.to;
        for (int32_t i = 0; i < 2 * destination.GetRowBytes(); ++i) {
            ASSERT_EQ(destination.GetImageData()[i], 0xAB);
        }
    }
}

TEST(ImageBlitter, FloatScalingInterpolatesAndBridgesIntegerImages) {
    // RGB24 4x4 to RGBAFloat 2x2 converts at 4x4, then scales (half way between each pair).
    uint8_t rgb[4 * 4 * 3];
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            uint8_t* p = rgb + (y * 4 + x) * 3;
            p[0] = uint8_t(x * 51);
            p[1] = uint8_t(y * 51);
            p[2] = 0;
        }
    }
    float out[2 * 2 * 4] = {};
    BlitImage(ImageView(2, 2, 32, kTexFormatRGBAFloat, out), ImageView(4, 4, 12, kTexFormatRGB24, rgb), false,
              BlitBilinear);
    EXPECT_NEAR(out[0], 0.1f, 1e-6f);     // between columns 0 and 1
    EXPECT_NEAR(out[4], 0.5f, 1e-6f);     // between columns 2 and 3
    EXPECT_NEAR(out[8 + 1], 0.5f, 1e-6f); // row 1 between rows 2 and 3
    EXPECT_FLOAT_EQ(out[3], 1.0f);

    // RGBAFloat 2x1 scaled to ARGB32 3x1 through a float temporary.
    float two[8] = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.5f, 0.0f, 1.0f};
    uint8_t argb[12] = {};
    BlitImage(ImageView(3, 1, 12, kTexFormatARGB32, argb), ImageView(2, 1, 32, kTexFormatRGBAFloat, two), false,
              BlitPoint);
    EXPECT_EQ(argb[4 + 1], 128); // mode 1 is bilinear for floats
    EXPECT_EQ(argb[8 + 2], 128);
}

} // namespace
