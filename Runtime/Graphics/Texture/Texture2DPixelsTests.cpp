#include "Runtime/Graphics/Image/ImagePixels.h"
#include "Runtime/Graphics/Image/ImageView.h"
#include "Runtime/Graphics/Image/TextureDecompression.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Tests/Support/TextureFixture.h"

#include <gtest/gtest.h>

#include <cstring>

using TestSupport::TextureFixture;

namespace {

class Texture2DPixels : public TextureFixture {};

} // namespace

TEST_F(Texture2DPixels, SetAndReadPixelsOfOneImage) {
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0));
    texture->SetPixel(0, 1, 2, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    // Wrap mode repeat: (5, 2) is (1, 2) again.
    texture->SetPixel(0, 5, 3, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    ColorRGBA32 colors[16];
    ASSERT_TRUE(texture->GetPixels(0, 0, 4, 4, 0, colors));
    EXPECT_EQ(colors[2 * 4 + 1], ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(colors[3 * 4 + 1], ColorRGBA32(0, 255, 0, 255));
    const ColorRGBAf sample = texture->GetPixelBilinear(0, 1.0f / 4.0f, 2.0f / 4.0f);
    EXPECT_FLOAT_EQ(sample.r, 1.0f);

    log.Clear();
    texture->SetPixel(1, 0, 0, ColorRGBAf());
    EXPECT_TRUE(log.Has("SetPixel called on an undefined image (valid values are 0 - 0"));
    EXPECT_EQ(texture->GetPixelBilinear(-1, 0, 0), ColorRGBAf(1, 1, 1, 1));
    EXPECT_TRUE(log.Has("GetPixelBilinear called on an undefined image (valid values are 0 - 0"));
    EXPECT_FALSE(texture->GetPixels(0, 0, 1, 1, 0, colors, 2));
    EXPECT_TRUE(log.Has("GetPixels called on an undefined image (valid values are 0 - 0"));
}

TEST_F(Texture2DPixels, ReadabilityFailuresAreReportedOnce) {
    Texture2D* texture = Make<Texture2D>();
    texture->SetName("locked");
    texture->SetIsReadable(false);
    EXPECT_EQ(texture->GetPixelBilinear(0, 0.5f, 0.5f), ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(texture->GetPixelBilinear(0, 0.5f, 0.5f), ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(log.Count("Texture 'locked' is not readable, the texture memory can not be accessed from scripts. You "
                        "can make the texture readable in the Texture Import Settings."),
              1u);

    Texture2D* empty = Make<Texture2D>();
    empty->SetName("empty");
    ColorRGBA32 colors[4];
    EXPECT_TRUE(empty->GetPixels(0, 0, 0, 5, 0, colors));
    EXPECT_FALSE(empty->GetPixels(0, 0, 1, 1, 0, colors));
    EXPECT_TRUE(log.Has("Texture 'empty' has no data"));

    Texture2D* degenerate = Make<Texture2D>();
    degenerate->SetName("flat");
    ASSERT_TRUE(degenerate->InitTexture(0, 4, kTexFormatRGBA32, 0));
    degenerate->SetPixel(0, 0, 0, ColorRGBAf());
    EXPECT_TRUE(log.Has("Texture 'flat' is degenerate (dimensions 0x4)"));
    EXPECT_FALSE(degenerate->GetPixels32(0, colors, 4));
    EXPECT_TRUE(log.Has("GetPixels32 called on a degenerate image (dimensions 0x4)"));
}

TEST_F(Texture2DPixels, PixelReadsCheckMipLevelAndBufferSize) {
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(8, 8, kTexFormatRGBA32));
    ColorRGBA32 colors[64];
    EXPECT_FALSE(texture->GetPixels(0, 0, 1, 1, texture->GetMipCount(), colors));
    EXPECT_TRUE(log.Has("Invalid mip level"));

    log.Clear();
    EXPECT_FALSE(texture->GetPixels32(1, colors, 15));
    EXPECT_TRUE(log.Has("GetPixels32 failed: insufficent pixel buffer size (15), must be at least 4 x 4"));
    std::vector<ColorRGBA32> level(16, ColorRGBA32(1, 2, 3, 4));
    texture->SetPixels32(1, level.data(), 16);
    texture->SetPixels32(1, nullptr, 15); // a wrong count changes nothing
    EXPECT_TRUE(texture->GetPixels32(1, colors, 16));
    EXPECT_EQ(colors[15], ColorRGBA32(1, 2, 3, 4));
    EXPECT_TRUE(texture->GetPixels(0, 0, 4, 4, 1, colors));
    EXPECT_EQ(colors[0], ColorRGBA32(1, 2, 3, 4));
}

TEST_F(Texture2DPixels, CompressedLevelsAreDecodedForGetPixels32) {
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatETC2RGB, 0));
    // An individual-mode block with two base colours.
    const uint8_t block[8] = {0x8A, 0x4C, 0x26, 0x24, 0xF0, 0x0F, 0x33, 0xCC};
    std::memcpy(texture->GetImageData()->GetImageData(), block, sizeof(block));
    ColorRGBA32 colors[16];
    ASSERT_TRUE(texture->GetPixels32(0, colors, 16));
    uint32_t expected[16];
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatETC2RGB, 4, 4, block, 4, 4, expected, sizeof(block)));
    EXPECT_EQ(std::memcmp(colors, expected, sizeof(expected)), 0);

    log.Clear();
    EXPECT_FALSE(texture->GetPixels32(0, colors, 15));
    EXPECT_TRUE(log.Has("GetPixels32 failed: insufficent pixel buffer size (15), must be at least 4 x 4"));

    texture->SetPixel(0, 0, 0, ColorRGBAf());
    EXPECT_TRUE(
        log.Has("Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats"));
}

TEST_F(Texture2DPixels, MipMapsOfCompressedTexturesAreNotRebuilt) {
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(8, 8, kTexFormatDXT1));
    const std::vector<uint8_t> before(texture->GetImageData()->GetImageData(),
                                      texture->GetImageData()->GetImageData() +
                                          texture->GetImageData()->GetImageSize());
    texture->RebuildMipMap();
    EXPECT_TRUE(log.Has("Rebuilding mipmaps of compressed textures is not supported"));
    EXPECT_EQ(std::memcmp(before.data(), texture->GetImageData()->GetImageData(), before.size()), 0);

    Texture2D* plain = Make<Texture2D>();
    ASSERT_TRUE(plain->InitTexture(2, 2, kTexFormatRGBA32));
    for (int32_t i = 0; i < 4; ++i) {
        plain->SetPixel(0, i % 2, i / 2, i % 2 == 0 ? ColorRGBAf(1, 1, 1, 1) : ColorRGBAf(0, 0, 0, 1));
    }
    plain->Apply(true, false);
    ColorRGBA32 top;
    ASSERT_TRUE(plain->GetPixels(0, 0, 1, 1, 1, &top));
    EXPECT_NEAR(top.r, 128, 1);
}

TEST_F(Texture2DPixels, ExtractImageCopiesOrScalesTheBestLevel) {
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32));
    std::vector<ColorRGBA32> level0(16, ColorRGBA32(10, 20, 30, 40));
    texture->SetPixels32(0, level0.data(), 16);
    std::vector<ColorRGBA32> level1(4, ColorRGBA32(50, 60, 70, 80));
    texture->SetPixels32(1, level1.data(), 4);

    ImageBuffer small(2, 2, kTexFormatRGBA32);
    ASSERT_TRUE(texture->ExtractImage(small, BlitNoScale, true, 0));
    EXPECT_EQ(small.GetImageData()[0], 50);
    ImageBuffer wide(6, 5, kTexFormatRGBA32);
    ASSERT_TRUE(texture->ExtractImage(wide, BlitNoScale, false, 0));
    // The last column and row repeat beyond the copied 4 x 4.
    EXPECT_EQ(wide.GetRowPtr(4)[5 * 4], 10);

    Texture2D* empty = Make<Texture2D>();
    EXPECT_FALSE(empty->ExtractImage(small, BlitNoScale, false, 0));
    EXPECT_TRUE(log.Has("Texture is not accessible."));
}

TEST_F(Texture2DPixels, ReadPixelsClipsTheRectangleToTheTexture) {
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(64, 64, kTexFormatARGB32, 0));
    device.BeginFrame();
    device.fillReadback = [](void* image, int32_t x, int32_t y, int32_t width, int32_t height) {
        ClearImage(ClipImage(*static_cast<ImageView*>(image), x, y, width, height), ColorRGBA32(9, 8, 7, 6),
                   kClearColorChannels | kClearAlphaChannel);
    };
    texture->ReadPixels(0, -10, 0, 50, 4, 0, 0, false, false);
    ASSERT_EQ(device.readbacks.size(), 1u);
    EXPECT_EQ(device.readbacks[0].left, 0);
    EXPECT_EQ(device.readbacks[0].width, 40);
    EXPECT_EQ(device.readbacks[0].height, 4);
    ColorRGBA32 pixel;
    ASSERT_TRUE(texture->GetPixels(39, 0, 1, 1, 0, &pixel));
    EXPECT_EQ(pixel, ColorRGBA32(9, 8, 7, 6));

    // A destination near the edge shortens the rectangle; one left of the source leaves nothing.
    texture->ReadPixels(0, 0, 0, 50, 50, 40, 30, true, false);
    ASSERT_EQ(device.readbacks.size(), 2u);
    EXPECT_EQ(device.readbacks[1].width, 24);
    EXPECT_EQ(device.readbacks[1].height, 34);
    texture->ReadPixels(0, -100, 0, 50, 4, 0, 0, false, false);
    EXPECT_EQ(device.readbacks.size(), 2u);

    struct Case {
        int32_t image, width, destX;
        const char* message;
    };
    const Case cases[] = {
        {0, 4, 64, "Trying to read pixels out of bounds"},
        {0, 4, -1, "Trying to read pixels out of bounds"},
        {0, -4, 0, "Negative read pixels rectangle width|height"},
        {1, 4, 0, "ReadPixels called on undefined image 1 (valid values are 0 - 0"},
    };
    for (const Case& c : cases) {
        log.Clear();
        texture->ReadPixels(c.image, 0, 0, c.width, 4, c.destX, 0, false, false);
        EXPECT_TRUE(log.Has(c.message)) << c.message;
    }
    EXPECT_EQ(device.readbacks.size(), 2u);
    device.EndFrame();

    Texture2D* compressed = Make<Texture2D>();
    ASSERT_TRUE(compressed->InitTexture(8, 8, kTexFormatRGBA32, 0));
    log.Clear();
    compressed->ReadPixels(0, 0, 0, 4, 4, 0, 0, false, false);
    EXPECT_TRUE(
        log.Has("Unsupported texture format for ReadPixels - needs to be ARGB32, RGB24, RGBAFloat or RGBAHalf"));
    EXPECT_TRUE(
        log.Has("ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame."));
}
