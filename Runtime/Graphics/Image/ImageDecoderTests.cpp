#include "Runtime/Graphics/Image/ImageDecoder.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Tests/Support/ImageFiles.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using TestSupport::PngPicture;
using TestSupport::WritePng;

namespace {

// Decodes into tightly packed 4-byte pixels; empty on failure.
std::vector<uint8_t> DecodePng(const std::vector<uint8_t>& bytes, int32_t format, bool flip = false,
                               bool strict = false) {
    PngDecoder decoder;
    decoder.SetStrictCRC(strict);
    ImageDecoder::Open(decoder, bytes.data(), static_cast<uint32_t>(bytes.size()));
    if (decoder.HasError()) {
        return {};
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(decoder.GetWidth() * decoder.GetHeight() * 4), 0xCD);
    decoder.Decode(pixels.data(), decoder.GetWidth() * 4, flip, format);
    if (decoder.HasError()) {
        return {};
    }
    return pixels;
}

// A 3x2 RGB image with distinct pixels, top row first.
PngPicture SmallRgb() {
    PngPicture picture;
    picture.width = 3;
    picture.height = 2;
    for (int i = 0; i < 6; ++i) {
        picture.rows.insert(picture.rows.end(), {uint8_t(10 + i), uint8_t(100 + i), uint8_t(200 + i)});
    }
    return picture;
}

} // namespace

TEST(PngDecoder, EveryColourTypeDecodesToRGBA32) {
    struct Case {
        const char* what;
        PngPicture picture;
        std::vector<uint8_t> expected;
    };
    PngPicture rgba;
    rgba.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    rgba.rows = {1, 2, 3, 4};
    PngPicture gray;
    gray.colorType = PNG_COLOR_TYPE_GRAY;
    gray.rows = {77};
    PngPicture grayAlpha;
    grayAlpha.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
    grayAlpha.rows = {77, 9};
    PngPicture palette;
    palette.width = 2;
    palette.colorType = PNG_COLOR_TYPE_PALETTE;
    palette.palette = {{5, 6, 7}, {8, 9, 10}};
    palette.rows = {1, 0};
    PngPicture deep;
    deep.bitDepth = 16;
    deep.rows = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
    PngPicture bits;
    bits.width = 3;
    bits.colorType = PNG_COLOR_TYPE_GRAY;
    bits.bitDepth = 1;
    bits.rows = {0xA0}; // 1, 0, 1
    for (const Case& c : {
             Case{"rgba", rgba, {1, 2, 3, 4}},
             Case{"grey", gray, {77, 77, 77, 255}},
             Case{"grey alpha", grayAlpha, {77, 77, 77, 9}},
             Case{"palette", palette, {8, 9, 10, 255, 5, 6, 7, 255}},
             Case{"16-bit", deep, {0x12, 0x56, 0x9A, 255}},
             Case{"1-bit grey", bits, {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255}},
         }) {
        EXPECT_EQ(DecodePng(WritePng(c.picture), kTexFormatRGBA32), c.expected) << c.what;
    }
}

TEST(PngDecoder, ByteOrdersOfTheThreeFormatsAndTheFlip) {
    PngPicture picture;
    picture.height = 2;
    picture.rows = {10, 20, 30, 40, 50, 60};
    const auto bytes = WritePng(picture);
    EXPECT_EQ(DecodePng(bytes, kTexFormatRGBA32), (std::vector<uint8_t>{10, 20, 30, 255, 40, 50, 60, 255}));
    EXPECT_EQ(DecodePng(bytes, kTexFormatBGRA32), (std::vector<uint8_t>{30, 20, 10, 255, 60, 50, 40, 255}));
    EXPECT_EQ(DecodePng(bytes, kTexFormatARGB32), (std::vector<uint8_t>{255, 10, 20, 30, 255, 40, 50, 60}));
    EXPECT_EQ(DecodePng(bytes, kTexFormatARGB32, true), (std::vector<uint8_t>{255, 40, 50, 60, 255, 10, 20, 30}));
    picture.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    picture.rows = {10, 20, 30, 7, 40, 50, 60, 8};
    EXPECT_EQ(DecodePng(WritePng(picture), kTexFormatARGB32), (std::vector<uint8_t>{7, 10, 20, 30, 8, 40, 50, 60}));
    EXPECT_TRUE(DecodePng(bytes, kTexFormatRGB24).empty());
}

TEST(PngDecoder, GreyTransparencyBecomesAlphaZero) {
    PngPicture picture;
    picture.width = 2;
    picture.colorType = PNG_COLOR_TYPE_GRAY;
    picture.rows = {50, 60};
    picture.transparentGray = 60;
    EXPECT_EQ(DecodePng(WritePng(picture), kTexFormatRGBA32), (std::vector<uint8_t>{50, 50, 50, 255, 60, 60, 60, 0}));
}

TEST(PngDecoder, InterlacedGivesThePixelsOfItsTwin) {
    PngPicture picture;
    picture.width = 13;
    picture.height = 11;
    for (int i = 0; i < 13 * 11 * 3; ++i) {
        picture.rows.push_back(uint8_t(i * 7));
    }
    const auto plain = DecodePng(WritePng(picture), kTexFormatRGBA32);
    picture.interlaced = true;
    const auto interlaced = WritePng(picture);
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(DecodePng(interlaced, kTexFormatRGBA32), plain);
}

TEST(PngDecoder, DamagedDataCrcIsIgnoredUnlessStrict) {
    auto bytes = WritePng(SmallRgb());
    // The IDAT chunk follows the signature (8) and IHDR (25); its CRC ends 4 bytes before IEND's 12.
    bytes[bytes.size() - 12 - 1] ^= 0xFF;
    EXPECT_EQ(DecodePng(bytes, kTexFormatRGBA32), DecodePng(WritePng(SmallRgb()), kTexFormatRGBA32));
    EXPECT_TRUE(DecodePng(bytes, kTexFormatRGBA32, false, true).empty());
}

TEST(PngDecoder, GammaChunkCorrectsWithScreenGammaTwo) {
    PngPicture picture;
    picture.colorType = PNG_COLOR_TYPE_GRAY;
    picture.rows = {128};
    picture.gamma = 0.5;
    // The file gamma 0.5 against screen gamma 2.0 is the identity.
    EXPECT_EQ(DecodePng(WritePng(picture), kTexFormatRGBA32)[0], 128);
    picture.gamma = 1.0;
    EXPECT_NE(DecodePng(WritePng(picture), kTexFormatRGBA32)[0], 128);
}

TEST(ImageDecoder, FailuresSetTheErrorAndZeroTheSizes) {
    const auto bytes = WritePng(SmallRgb());
    struct Case {
        const char* what;
        const void* data;
        uint32_t length;
    };
    const uint8_t noise[16] = {0x89, 'P', 'N', 'G', 1, 2, 3};
    for (Case c :
         {Case{"null", nullptr, 0}, Case{"noise", noise, sizeof(noise)}, Case{"header only", bytes.data(), 20}}) {
        PngDecoder decoder;
        ImageDecoder::Open(decoder, c.data, c.length);
        EXPECT_TRUE(decoder.HasError()) << c.what;
        EXPECT_EQ(decoder.GetWidth(), 0) << c.what;
        EXPECT_EQ(decoder.GetHeight(), 0) << c.what;
    }
    // A stream cut inside the pixel data fails at Decode, leaving nothing of the structures behind.
    PngDecoder decoder;
    ImageDecoder::Open(decoder, bytes.data(), static_cast<uint32_t>(bytes.size() - 20));
    ASSERT_FALSE(decoder.HasError());
    std::vector<uint8_t> pixels(3 * 2 * 4);
    decoder.Decode(pixels.data(), 12, false, kTexFormatRGBA32);
    EXPECT_TRUE(decoder.HasError());
    EXPECT_EQ(decoder.GetWidth(), 0);
    // A destination row shorter than the image's is refused rather than overrun.
    PngDecoder narrow;
    ImageDecoder::Open(narrow, bytes.data(), static_cast<uint32_t>(bytes.size()));
    narrow.Decode(pixels.data(), 8, false, kTexFormatRGBA32);
    EXPECT_TRUE(narrow.HasError());
}

TEST(JpegDecoder, OutputOrdersOfEveryFormat) {
    std::vector<uint8_t> rgb;
    for (int i = 0; i < 8 * 8; ++i) {
        rgb.insert(rgb.end(), {200, 100, 50});
    }
    const auto bytes = TestSupport::WriteJpeg(8, 8, rgb);
    struct Case {
        int32_t format, bytesPerPixel;
        std::vector<int> expected;
    };
    for (const Case& c :
         {Case{kTexFormatRGB24, 3, {200, 100, 50}}, Case{kTexFormatBGR24, 3, {50, 100, 200}},
          Case{kTexFormatRGBA32, 4, {200, 100, 50, 255}}, Case{kTexFormatARGB32, 4, {255, 200, 100, 50}},
          Case{kTexFormatBGRA32, 4, {50, 100, 200, 255}}}) {
        JpegDecoder decoder;
        ImageDecoder::Open(decoder, bytes.data(), static_cast<uint32_t>(bytes.size()));
        ASSERT_FALSE(decoder.HasError());
        EXPECT_EQ(decoder.GetWidth(), 8);
        EXPECT_EQ(decoder.GetHeight(), 8);
        std::vector<uint8_t> pixels(size_t(8 * 8 * c.bytesPerPixel));
        decoder.Decode(pixels.data(), 8 * c.bytesPerPixel, false, c.format);
        ASSERT_FALSE(decoder.HasError()) << c.format;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_NEAR(pixels[i], c.expected[i], 2) << c.format << " byte " << i;
        }
    }
    JpegDecoder refused;
    ImageDecoder::Open(refused, bytes.data(), static_cast<uint32_t>(bytes.size()));
    std::vector<uint8_t> pixels(8 * 8 * 4);
    refused.Decode(pixels.data(), 32, false, kTexFormatAlpha8);
    EXPECT_TRUE(refused.HasError());
}

TEST(JpegDecoder, NotAJpegFailsAndATruncatedOneEndsAtTheAddedMarker) {
    const uint8_t noise[] = {0xFF, 0x00, 0x12, 0x34};
    JpegDecoder bad;
    ImageDecoder::Open(bad, noise, sizeof(noise));
    EXPECT_TRUE(bad.HasError());
    std::vector<uint8_t> rgb(16 * 16 * 3, 90);
    const auto bytes = TestSupport::WriteJpeg(16, 16, rgb);
    JpegDecoder cut;
    ImageDecoder::Open(cut, bytes.data(), static_cast<uint32_t>(bytes.size() - 10));
    ASSERT_FALSE(cut.HasError());
    std::vector<uint8_t> pixels(16 * 16 * 3);
    cut.Decode(pixels.data(), 48, false, kTexFormatRGB24);
    EXPECT_FALSE(cut.HasError());
}

TEST(EncodeImageToPNG, ConvertsToRGBOrRGBAAndDecodesBack) {
    // RGB565 has no alpha: an RGB file whose pixels are the RGB24 conversion.
    uint16_t rgb565[2] = {0xF800, 0x07E0};
    ImageView source(2, 1, 4, kTexFormatRGB565, rgb565);
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(EncodeImageToPNG(source, bytes));
    EXPECT_EQ(bytes[25], PNG_COLOR_TYPE_RGB); // the IHDR's colour type
    std::vector<uint8_t> file(bytes.begin(), bytes.end());
    EXPECT_EQ(DecodePng(file, kTexFormatRGBA32), (std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 255}));

    // Alpha8 becomes black with alpha.
    uint8_t alpha[2] = {7, 200};
    ImageView alphaSource(1, 2, 1, kTexFormatAlpha8, alpha);
    dynamic_array<uint8_t> alphaBytes;
    ASSERT_TRUE(EncodeImageToPNG(alphaSource, alphaBytes));
    EXPECT_EQ(alphaBytes[25], PNG_COLOR_TYPE_RGB_ALPHA);
    // The file's top row is the image's last row.
    std::vector<uint8_t> alphaFile(alphaBytes.begin(), alphaBytes.end());
    EXPECT_EQ(DecodePng(alphaFile, kTexFormatRGBA32), (std::vector<uint8_t>{0, 0, 0, 200, 0, 0, 0, 7}));

    dynamic_array<uint8_t> none;
    EXPECT_FALSE(EncodeImageToPNG(ImageView(), none));
}

TEST(SaveImageAsPNGFile, WritesADecodableFileOrAnswersFalse) {
    CreateFileSystem();
    TestSupport::TempFolder folder;
    uint8_t rgba[4] = {1, 2, 3, 4};
    ImageView image(1, 1, 4, kTexFormatRGBA32, rgba);
    const std::string path = (folder / "shot.png").string();
    ASSERT_TRUE(SaveImageAsPNGFile(image, path.c_str()));
    const std::string contents = folder.ReadFile("shot.png");
    EXPECT_EQ(DecodePng(std::vector<uint8_t>(contents.begin(), contents.end()), kTexFormatRGBA32),
              (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_FALSE(SaveImageAsPNGFile(image, (folder / "missing/folder/shot.png").string().c_str()));
    DestroyFileSystem();
}
