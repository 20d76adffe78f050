#include "Runtime/Graphics/Image/ImageView.h"

#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

uint16_t Word16(const ImageView& view, int32_t x, int32_t y) {
    uint16_t w;
    std::memcpy(&w, view.GetRowPtr(y) + x * 2, 2);
    return w;
}

TEST(ImageView, ViewsWithoutPixelsAreIgnoredByEveryOperation) {
    uint8_t pixels[64];
    std::memset(pixels, 0x5A, sizeof(pixels));
    const ImageView views[] = {
        ImageView(4, 4, 16, kTexFormatDXT5, pixels),
        ImageView(4, 4, 8, kTexFormatR16, pixels),
        ImageView(0, 4, 16, kTexFormatRGBA32, pixels),
        ImageView(4, 4, 16, kTexFormatNone, pixels),
    };
    ImageBuffer other(4, 4, kTexFormatRGBA32);
    std::memset(other.GetImageData(), 0x11, 64);
    for (const ImageView& view : views) {
        EXPECT_EQ(view.GetImageData(), nullptr);
        BlitImage(view, other);
        BlitImage(other, view);
        ClearImage(view, ColorRGBA32(1, 2, 3, 4), 3);
        FlipImageY(view);
        BlitImageAt(other, 0, 0, view);
        EXPECT_EQ(ClipImage(view, 0, 0, 2, 2).GetImageData(), nullptr);
    }
    for (uint8_t b : pixels) {
        ASSERT_EQ(b, 0x5A);
    }
    for (int32_t i = 0; i < 64; ++i) {
        ASSERT_EQ(other.GetImageData()[i], 0x11);
    }
}

TEST(ImageView, ClearWritesOnlyTheMaskedChannels) {
    ImageBuffer image(3, 2, kTexFormatRGBA4444);
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 3; ++x) {
            const uint16_t old = static_cast<uint16_t>(0x1230 | (x + y * 3));
            std::memcpy(image.GetRowPtr(y) + x * 2, &old, 2);
        }
    }
    ClearImage(image, ColorRGBA32(255, 0, 0, 128), kClearColorChannels);
    EXPECT_EQ(Word16(image, 0, 0), 0xF000);
    EXPECT_EQ(Word16(image, 2, 1), 0xF005); // low nibble (alpha) kept
    ClearImage(image, ColorRGBA32(255, 0, 0, 128), kClearColorChannels | kClearAlphaChannel);
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 3; ++x) {
            EXPECT_EQ(Word16(image, x, y), 0xF008);
        }
    }

    // Channels are truncated to their top bits; a three-byte pixel leaves its neighbour alone.
    uint8_t rgb[7] = {0, 0, 0, 0, 0, 0, 0xEE};
    ClearImage(ImageView(2, 1, 6, kTexFormatRGB24, rgb), ColorRGBA32(1, 2, 3, 4), 3);
    EXPECT_EQ(rgb[3], 1);
    EXPECT_EQ(rgb[5], 3);
    EXPECT_EQ(rgb[6], 0xEE);
    ImageBuffer rgb565(1, 1, kTexFormatRGB565);
    ClearImage(rgb565, ColorRGBA32(255, 0, 0, 0), 3);
    EXPECT_EQ(Word16(rgb565, 0, 0), 0xF800);

    uint8_t alpha = 7;
    ClearImage(ImageView(1, 1, 1, kTexFormatAlpha8, &alpha), ColorRGBA32(9, 9, 9, 9), kClearColorChannels);
    EXPECT_EQ(alpha, 7);
}

TEST(ImageView, ClearingHalfOrFloatImagesIsRefused) {
    for (int32_t format : {kTexFormatRGBAHalf, kTexFormatRFloat}) {
        ImageBuffer image(2, 2, format);
        std::memset(image.GetImageData(), 0x3C, 2 * image.GetRowBytes());
        TestSupport::LogCapture log;
        ClearImage(image, ColorRGBA32(0, 0, 0, 0), 3);
        EXPECT_TRUE(log.Has("Clearing float images not supported in player"));
        for (int32_t i = 0; i < 2 * image.GetRowBytes(); ++i) {
            ASSERT_EQ(image.GetImageData()[i], 0x3C);
        }
    }
}

TEST(ImageView, ClipKeepsTheRequestedSizeFromAClampedCorner) {
    uint8_t pixels[8 * 8 * 4] = {};
    const ImageView view(8, 8, 32, kTexFormatRGBA32, pixels);
    struct Case {
        int32_t x, y, w, h, width, height, offset;
    } const cases[] = {
        {6, 0, 4, 8, 2, 8, 6 * 4}, {-3, 0, 4, 8, 4, 8, 0}, {1, 2, 3, 2, 3, 2, 2 * 32 + 4},
        {0, -5, 8, 3, 8, 3, 0},    {8, 0, 4, 4, 0, 0, -1}, {0, 0, 0, 4, 0, 0, -1},
    };
    for (const Case& c : cases) {
        const ImageView clipped = ClipImage(view, c.x, c.y, c.w, c.h);
        EXPECT_EQ(clipped.GetWidth(), c.width) << c.x << "," << c.y;
        EXPECT_EQ(clipped.GetHeight(), c.height) << c.x << "," << c.y;
        EXPECT_EQ(clipped.GetRowBytes(), 32);
        if (c.offset < 0) {
            EXPECT_EQ(clipped.GetImageData(), nullptr);
        } else {
            EXPECT_EQ(clipped.GetImageData(), pixels + c.offset);
        }
    }
}

TEST(ImageView, BlitAtClipsAndConverts) {
    // Source 4x1 RGBA32 with red = column; destination 3x2 ARGB32.
    uint8_t source[16];
    for (int32_t x = 0; x < 4; ++x) {
        const uint8_t px[4] = {uint8_t(10 + x), 0, 0, 255};
        std::memcpy(source + x * 4, px, 4);
    }
    uint8_t destination[3 * 2 * 4] = {};
    const ImageView to(3, 2, 12, kTexFormatARGB32, destination);
    BlitImageAt(to, -2, 1, ImageView(4, 1, 16, kTexFormatRGBA32, source));
    EXPECT_EQ(destination[12 + 1], 12); // row 1, column 0 red from source column 2
    EXPECT_EQ(destination[12 + 4 + 1], 13);
    EXPECT_EQ(destination[12 + 8 + 1], 0);                                // beyond the source
    EXPECT_EQ(destination[1], 0);                                         // row 0 untouched
    BlitImageAt(to, 3, 0, ImageView(4, 1, 16, kTexFormatRGBA32, source)); // nothing overlaps
    EXPECT_EQ(destination[12 + 8 + 1], 0);
}

TEST(ImageView, FlipMirrorsRowsOfAnyWidth) {
    ImageBuffer image(100, 3, kTexFormatRGBAFloat); // rows longer than the swap buffer
    for (int32_t y = 0; y < 3; ++y) {
        std::memset(image.GetRowPtr(y), y + 1, image.GetRowBytes());
    }
    FlipImageY(image);
    EXPECT_EQ(image.GetRowPtr(0)[1599], 3);
    EXPECT_EQ(image.GetRowPtr(1)[0], 2);
    EXPECT_EQ(image.GetRowPtr(2)[800], 1);
}

TEST(ImageView, BufferReformatKeepsOrReplacesTheBlock) {
    ImageBuffer buffer(16, 16, kTexFormatRGBA32);
    ASSERT_NE(buffer.GetImageData(), nullptr);
    EXPECT_EQ(buffer.GetRowBytes(), 64);
    const uint8_t* block = buffer.GetImageData();
    buffer.Reformat(8, 8, kTexFormatRGBA32, false);
    EXPECT_EQ(buffer.GetImageData(), block);
    EXPECT_EQ(buffer.GetRowBytes(), 32);

    ImageBuffer exact(16, 16, kTexFormatRGBA32);
    ImageBuffer grown(2, 2, kTexFormatRGB24);
    exact.Reformat(8, 8, kTexFormatRGBA32, true);
    grown.Reformat(64, 64, kTexFormatRGBAFloat, false);
    EXPECT_NE(exact.GetImageData(), nullptr);
    ASSERT_NE(grown.GetImageData(), nullptr);
    std::memset(grown.GetImageData(), 1, 64 * 64 * 16); // the new block holds the new size

    buffer.Reformat(4, 4, kTexFormatDXT1, false);
    EXPECT_EQ(buffer.GetImageData(), nullptr);
}

TEST(ImageView, BufferRefusesSizesBeyond32Bits) {
    ImageBuffer huge(65536, 65536, kTexFormatRGBAFloat);
    EXPECT_EQ(huge.GetImageData(), nullptr);
}

TEST(ImageView, BufferCopyAndRescale) {
    uint8_t pixels[2 * 4] = {1, 2, 3, 4, 5, 6, 7, 8};
    ImageBuffer copy;
    copy.CopyFrom(ImageView(2, 1, 8, kTexFormatRGBA32, pixels), false);
    ASSERT_EQ(copy.GetWidth(), 2);
    EXPECT_EQ(std::memcmp(copy.GetImageData(), pixels, 8), 0);
    copy.CopyFrom(copy, true);
    EXPECT_EQ(copy.GetImageData()[7], 8);

    copy.Rescale(4, 1, kTexFormatARGB32, BlitPoint);
    ASSERT_EQ(copy.GetFormat(), kTexFormatARGB32);
    EXPECT_EQ(copy.GetRowBytes(), 16);
    const uint8_t expected[16] = {4, 1, 2, 3, 4, 1, 2, 3, 8, 5, 6, 7, 8, 5, 6, 7};
    EXPECT_EQ(std::memcmp(copy.GetImageData(), expected, 16), 0);
    const uint8_t* block = copy.GetImageData();
    copy.RescaleIfNeeded(4, 1, kTexFormatARGB32, BlitPoint);
    EXPECT_EQ(copy.GetImageData(), block);
}

TEST(ImageView, HighQualityBlitResamplesThroughAWorkFormat) {
    // RGB565 to RGB565 goes through RGB24; a uniform colour survives resampling.
    ImageBuffer source(8, 8, kTexFormatRGB565);
    const uint16_t colour = (10 << 11) | (20 << 5) | 30;
    for (int32_t y = 0; y < 8; ++y) {
        for (int32_t x = 0; x < 8; ++x) {
            std::memcpy(source.GetRowPtr(y) + x * 2, &colour, 2);
        }
    }
    ImageBuffer destination(3, 5, kTexFormatRGB565);
    std::memset(destination.GetImageData(), 0, 5 * destination.GetRowBytes());
    BlitImage(destination, source, false, BlitHighQuality);
    EXPECT_EQ(Word16(destination, 0, 0), colour);
    EXPECT_EQ(Word16(destination, 2, 4), colour);

    // A gradient resampled in ARGB32 keeps its order.
    ImageBuffer ramp(8, 1, kTexFormatRGBA32);
    for (int32_t x = 0; x < 8; ++x) {
        const uint8_t px[4] = {uint8_t(x * 32), 0, 0, 255};
        std::memcpy(ramp.GetRowPtr(0) + x * 4, px, 4);
    }
    ImageBuffer wide(16, 1, kTexFormatARGB32);
    BlitImage(wide, ramp, false, BlitHighQuality);
    EXPECT_LT(wide.GetImageData()[1], wide.GetImageData()[15 * 4 + 1]);
    EXPECT_EQ(wide.GetImageData()[0], 255);

    // Modes past the last do nothing.
    std::memset(wide.GetImageData(), 0, 64);
    BlitImage(wide, ramp, false, 4);
    EXPECT_EQ(wide.GetImageData()[0], 0);
}

} // namespace
