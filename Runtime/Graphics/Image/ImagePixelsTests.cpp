#include "Runtime/Graphics/Image/ImagePixels.h"

#include "Runtime/Graphics/Image/ImageView.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

const char* const kUnsupportedRead = "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, "
                                     "Alpha8, RGBAFloat, RGBAHalf or one of supported compressed formats.";

std::vector<uint8_t> Written(const ColorRGBAf& color, int32_t format) {
    std::vector<uint8_t> bytes(16, 0xCD);
    WritePixelFromColor(bytes.data(), color, format);
    bytes.resize(std::max(GetBytesPerPixel(format), 1));
    return bytes;
}

uint16_t Word(const std::vector<uint8_t>& bytes) {
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

TEST(ImagePixels, WritesPackEachFormat) {
    EXPECT_EQ(Word(Written(ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f), kTexFormatRGB565)), (16 << 11) | (32 << 5) | 16);
    EXPECT_EQ(Word(Written(ColorRGBAf(2.0f, -1.0f, 0.5f, 1.0f), kTexFormatARGB4444)), 0xFF08);
    EXPECT_EQ(Word(Written(ColorRGBAf(1.0f, 0.0f, 0.5f, 0.2f), kTexFormatRGBA4444)), 0xF083);
    EXPECT_EQ(Written(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f), kTexFormatABGR32), (std::vector<uint8_t>{102, 77, 51, 26}));
    EXPECT_EQ(Written(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f), kTexFormatBGR24), (std::vector<uint8_t>{77, 51, 26}));
    EXPECT_EQ(Written(ColorRGBAf(0, 0, 0, 0.25f), kTexFormatAlpha8), (std::vector<uint8_t>{64}));
    // Halves are truncated: 65520 gives the largest finite half, not infinity.
    EXPECT_EQ(Word(Written(ColorRGBAf(65520.0f, 0, 0, 0), kTexFormatRHalf)), 0x7BFF);
    const std::vector<uint8_t> argbFloat = Written(ColorRGBAf(1, 2, 3, 4), kTexFormatARGBFloat);
    float floats[4];
    std::memcpy(floats, argbFloat.data(), 16);
    EXPECT_EQ(floats[0], 4.0f);
    EXPECT_EQ(floats[3], 3.0f);

    uint8_t pixel[16];
    WritePixelFromColor32(pixel, ColorRGBA32(255, 51, 0, 128), kTexFormatRGFloat);
    std::memcpy(floats, pixel, 8);
    EXPECT_EQ(floats[0], 1.0f);
    EXPECT_FLOAT_EQ(floats[1], 0.2f);
    WritePixelFromColor32(pixel, ColorRGBA32(255, 0, 0, 0), kTexFormatRGBAHalf);
    EXPECT_EQ(pixel[0] | pixel[1] << 8, 0x3C00);
    WritePixelFromColor32(pixel, ColorRGBA32(0x12, 0x34, 0x56, 0x78), kTexFormatARGB4444);
    EXPECT_EQ(pixel[0] | pixel[1] << 8, 0x7135);
}

TEST(ImagePixels, UnsupportedFormatsAreReportedAndLeftAlone) {
    struct Case {
        int32_t format;
        bool color32;
        const char* message;
    } const cases[] = {
        {kTexFormatARGBFloat, true,
         "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats"},
        {kTexFormatR16, false,
         "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats"},
        {kTexFormatDXT1, true, "or one of float formats"},
    };
    for (const Case& c : cases) {
        uint8_t pixel[16];
        std::memset(pixel, 0xCD, sizeof(pixel));
        TestSupport::LogCapture log;
        if (c.color32) {
            WritePixelFromColor32(pixel, ColorRGBA32(1, 2, 3, 4), c.format);
        } else {
            WritePixelFromColor(pixel, ColorRGBAf(1, 1, 1, 1), c.format);
        }
        EXPECT_TRUE(log.Has(c.message)) << c.format;
        for (uint8_t b : pixel) {
            ASSERT_EQ(b, 0xCD);
        }
    }
    TestSupport::LogCapture log;
    const uint8_t pixel[4] = {1, 2, 3, 4};
    ColorRGBA32 out(9, 9, 9, 9);
    ReadPixelAsColor32(pixel, kTexFormatABGR32, out);
    ColorRGBAf outf(9, 9, 9, 9);
    ReadPixelAsColor(pixel, kTexFormatOpaque16, outf);
    EXPECT_EQ(log.Count(kUnsupportedRead), 2u);
    EXPECT_EQ(out, ColorRGBA32(9, 9, 9, 9));
    EXPECT_EQ(outf, ColorRGBAf(9, 9, 9, 9));
}

TEST(ImagePixels, ReadsWidenAndFillMissingChannels) {
    ColorRGBA32 c;
    const uint8_t alpha = 0x40;
    ReadPixelAsColor32(&alpha, kTexFormatAlpha8, c);
    EXPECT_EQ(c, ColorRGBA32(255, 255, 255, 64));
    const uint8_t rgb565[2] = {0x1F, 0x08}; // r 1, g 0, b 31
    ReadPixelAsColor32(rgb565, kTexFormatRGB565, c);
    EXPECT_EQ(c, ColorRGBA32(8, 0, 255, 255));
    const uint8_t rgba4444[2] = {0x4A, 0x12};
    ReadPixelAsColor32(rgba4444, kTexFormatRGBA4444, c);
    EXPECT_EQ(c, ColorRGBA32(0x11, 0x22, 0x44, 0xAA));
    const uint8_t bgra[4] = {1, 2, 3, 4};
    ReadPixelAsColor32(bgra, kTexFormatBGRA32, c);
    EXPECT_EQ(c, ColorRGBA32(3, 2, 1, 4));
    const float rgbaFloat[4] = {2.0f, 0.5f, -1.0f, 0.25f};
    ReadPixelAsColor32(rgbaFloat, kTexFormatRGBAFloat, c);
    EXPECT_EQ(c, ColorRGBA32(255, 128, 0, 64));

    ColorRGBAf f;
    const float r = 0.25f;
    ReadPixelAsColor(&r, kTexFormatRFloat, f);
    EXPECT_EQ(f, ColorRGBAf(0.25f, 1, 1, 1));
    const uint16_t rg[2] = {0x3800, 0xC000};
    ReadPixelAsColor(rg, kTexFormatRGHalf, f);
    EXPECT_EQ(f, ColorRGBAf(0.5f, -2.0f, 1, 1));
    const uint8_t argb4444[2] = {0x00, 0xF0};
    ReadPixelAsColor(argb4444, kTexFormatARGB4444, f);
    EXPECT_EQ(f, ColorRGBAf(0, 0, 0, 1));
    const float argb[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    ReadPixelAsColor(argb, kTexFormatARGBFloat, f);
    EXPECT_EQ(f, ColorRGBAf(0.2f, 0.3f, 0.4f, 0.1f));
}

TEST(ImagePixels, WrapModesMapOutsideCoordinates) {
    struct Case {
        int32_t v, size, wrap, mapped;
    } const cases[] = {
        {-1, 4, kImageWrapRepeat, 3}, {-5, 4, kImageWrapRepeat, 3}, {-4, 4, kImageWrapRepeat, 0},
        {9, 4, kImageWrapRepeat, 1},  {5, 0, kImageWrapRepeat, 0},  {-1, 4, kImageWrapClamp, 0},
        {9, 4, kImageWrapClamp, 3},   {3, 0, kImageWrapClamp, 0},   {-2147483647 - 1, 3, kImageWrapRepeat, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WrapImageCoordinate(c.v, c.size, c.wrap), c.mapped) << c.v << " in " << c.size;
    }
    uint8_t pixels[4] = {};
    const ImageView image(4, 1, 4, kTexFormatAlpha8, pixels);
    SetImagePixel(image, -1, 0, kImageWrapRepeat, ColorRGBAf(0, 0, 0, 1));
    SetImagePixel(image, -1, 0, kImageWrapClamp, ColorRGBAf(0, 0, 0, 0.5f));
    EXPECT_EQ(pixels[3], 255);
    EXPECT_EQ(pixels[0], 128);
}

TEST(ImagePixels, RectangleReadsCheckTheirBounds) {
    std::vector<uint8_t> pixels(4 * 4 * 4, 7);
    std::vector<ColorRGBAf> out(64, ColorRGBAf(9, 9, 9, 9));
    struct Case {
        int32_t x, y, w, h;
        const char* message;
    } const cases[] = {
        {-1, 0, 6, 1, "Texture rectangle is out of bounds (-1 + 6 > 4)"},
        {-1, 0, 2, 1, "Texture rectangle is out of bounds (-1 < 0)"},
        {0, -2, 2, 2, "Texture rectangle is out of bounds (-2 < 0)"},
        {0, 3, 2, 2, "Texture rectangle is out of bounds (3 + 2 > 4)"},
        {2147483647, 0, 1, 1, "Texture rectangle is out of bounds (2147483647 + 1 > 4)"},
        {0, 0, 0, 1, "Width and height must be positive"},
    };
    for (const Case& c : cases) {
        TestSupport::LogCapture log;
        EXPECT_FALSE(GetImagePixels(pixels.data(), 4, 4, kTexFormatRGBA32, c.x, c.y, c.w, c.h, out.data()));
        ASSERT_EQ(log.Messages().size(), 1u) << c.message;
        EXPECT_EQ(log.Messages()[0].text.rfind(c.message, 0), 0u) << log.Messages()[0].text;
        EXPECT_EQ(out[0], ColorRGBAf(9, 9, 9, 9));
    }
}

TEST(ImagePixels, RectangleReadsPackRowsFromRowY) {
    uint8_t pixels[3 * 3 * 3];
    for (int32_t i = 0; i < 27; ++i) {
        pixels[i] = static_cast<uint8_t>(i);
    }
    ColorRGBA32 out[4];
    ASSERT_TRUE(GetImagePixels32(pixels, 3, 3, kTexFormatRGB24, 1, 1, 2, 2, out));
    EXPECT_EQ(out[0], ColorRGBA32(12, 13, 14, 255));
    EXPECT_EQ(out[1], ColorRGBA32(15, 16, 17, 255));
    EXPECT_EQ(out[2], ColorRGBA32(21, 22, 23, 255));
    ColorRGBAf outf[2];
    ASSERT_TRUE(GetImagePixels(pixels, 9, 1, kTexFormatAlpha8, 7, 0, 2, 1, outf));
    EXPECT_EQ(outf[1], ColorRGBAf(1, 1, 1, 8 / 255.0f));

    TestSupport::LogCapture log;
    EXPECT_FALSE(GetImagePixels32(pixels, 3, 3, kTexFormatBGR24, 0, 0, 1, 1, out));
    EXPECT_TRUE(log.Has(kUnsupportedRead));
}

// A uniform PVRTC 8x8 image: four blocks whose colours A and B are both opaque white.
std::vector<uint8_t> WhitePvrtc() {
    std::vector<uint8_t> blocks(32);
    for (int32_t i = 0; i < 4; ++i) {
        const uint32_t words[2] = {0, 0xFFFFFFFE};
        std::memcpy(&blocks[i * 8], words, 8);
    }
    return blocks;
}

TEST(ImagePixels, CompressedImagesAreDecodedForReads) {
    // PVRTC: only the whole image.
    const std::vector<uint8_t> pvrtc = WhitePvrtc();
    std::vector<ColorRGBA32> out(64);
    {
        TestSupport::LogCapture log;
        EXPECT_FALSE(GetImagePixels32(pvrtc.data(), 8, 8, kTexFormatPVRTC4RGBA, 1, 1, 2, 2, out.data()));
        EXPECT_TRUE(log.Has(kUnsupportedRead));
    }
    ASSERT_TRUE(GetImagePixels32(pvrtc.data(), 8, 8, kTexFormatPVRTC4RGBA, 0, 0, 8, 8, out.data()));
    EXPECT_EQ(out[63], ColorRGBA32(255, 255, 255, 255));

    // ETC2: a 8x4 image of two solid blocks read across the block boundary.
    const uint8_t etc[16] = {0x80, 0, 0, 0x02, 0, 0, 0, 0, 0, 0x80, 0, 0x02, 0, 0, 0, 0};
    ColorRGBAf across[2];
    ASSERT_TRUE(GetImagePixels(etc, 8, 4, kTexFormatETC2RGB, 3, 2, 2, 1, across));
    EXPECT_EQ(across[0], ColorRGBAf(134 / 255.0f, 2 / 255.0f, 2 / 255.0f, 1));
    EXPECT_EQ(across[1], ColorRGBAf(2 / 255.0f, 134 / 255.0f, 2 / 255.0f, 1));
    EXPECT_EQ(GetImagePixel(etc, 8, 4, kTexFormatETC2RGB, kImageWrapRepeat, -1, 0), across[1]);

    // Families without a decoder give white and a report.
    TestSupport::LogCapture log;
    EXPECT_EQ(GetImagePixel(etc, 4, 4, kTexFormatDXT5, kImageWrapRepeat, 0, 0), ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(GetImagePixelBilinear(etc, 4, 4, kTexFormatEACR, kImageWrapRepeat, 0.5f, 0.5f), ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(log.Count(kUnsupportedRead), 2u);
}

TEST(ImagePixels, BilinearSamplesMixTheFourTexels) {
    // 2x2 RGBA32: red 0 and 200 in row 0, green 100 in row 1.
    const uint8_t pixels[16] = {0, 0, 0, 255, 200, 0, 0, 255, 0, 100, 0, 255, 0, 100, 0, 255};
    EXPECT_EQ(GetImagePixelBilinear(pixels, 2, 2, kTexFormatRGBA32, kImageWrapRepeat, 0, 0), ColorRGBAf(0, 0, 0, 1));
    // At u = 0.75 texel (1, 0) and its repeat neighbour (0, 0) weigh half each.
    const ColorRGBAf mixed = GetImagePixelBilinear(pixels, 2, 2, kTexFormatRGBA32, kImageWrapRepeat, 0.75f, 0.0f);
    EXPECT_FLOAT_EQ(mixed.r, 100 / 255.0f);
    EXPECT_FLOAT_EQ(mixed.g, 0.0f);
    const ColorRGBAf clamped = GetImagePixelBilinear(pixels, 2, 2, kTexFormatRGBA32, kImageWrapClamp, 0.75f, 0.25f);
    EXPECT_FLOAT_EQ(clamped.r, 200 / 255.0f * 0.5f);
    EXPECT_FLOAT_EQ(clamped.g, 100 / 255.0f * 0.5f);

    // Decoded formats read the 2x2 rectangle when it lies inside.
    const uint8_t etc[16] = {0x80, 0, 0, 0x02, 0, 0, 0, 0, 0, 0x80, 0, 0x02, 0, 0, 0, 0};
    const ColorRGBAf boundary = GetImagePixelBilinear(etc, 8, 4, kTexFormatETC2RGB, kImageWrapRepeat, 0.4375f, 0.5f);
    EXPECT_FLOAT_EQ(boundary.r, 68 / 255.0f);
}

TEST(ImagePixels, RegionDecodingAlignsToBlocks) {
    // ASTC 6x6 blocks over a 12x6 image: the rectangle (7, 1, 2, 2) lies in the second block.
    std::vector<uint8_t> blocks;
    for (uint8_t red : {0x00, 0xFF}) {
        const uint8_t block[16] = {0xFC, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, red, red, 0, 0, 0, 0, 0xFF, 0xFF};
        blocks.insert(blocks.end(), block, block + 16);
    }
    int32_t rowLength = 0, edge = 0;
    uint32_t* region = DecompressImageRegion(blocks.data(), 12, 6, kTexFormatASTCRGB6x6, 7, 1, 2, 2, rowLength, edge);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(rowLength, 6);
    EXPECT_EQ(edge, 6);
    EXPECT_EQ(region[1 * 6 + 1], 0xFF0000FFu);
    ENGINE_FREE(kMemTempAlloc, region);
    EXPECT_EQ(DecompressImageRegion(blocks.data(), 4, 4, kTexFormatDXT1, 0, 0, 1, 1, rowLength, edge), nullptr);
}

} // namespace
