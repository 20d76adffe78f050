#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/Texture/ImageLoading.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Tests/Support/ImageFiles.h"
#include "Tests/Support/TextureFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using TestSupport::TextureFixture;

namespace {

class LoadImageTest : public TextureFixture {
protected:
    std::vector<uint8_t> Pixels(Texture2D& texture) {
        const uint8_t* data = texture.GetImageData()->GetImageData(0);
        const size_t size = size_t(ComputeRowBytes(texture.GetDataWidth(), texture.GetTextureFormat())) *
                            size_t(texture.GetDataHeight());
        return {data, data + size};
    }
    // The texture's memory rows as W and R, bottom row first.
    std::vector<std::string> ErrorRows(Texture2D& texture) {
        std::vector<std::string> rows;
        const auto pixels = Pixels(texture);
        for (int y = 0; y < 8; ++y) {
            std::string row;
            for (int x = 0; x < 8; ++x) {
                const uint8_t* p = &pixels[size_t(y * 24 + x * 3)];
                row += p[0] == 255 && p[1] == 0 && p[2] == 0 ? 'R' : p[1] == 255 && p[2] == 255 ? 'W' : '?';
            }
            rows.push_back(row);
        }
        return rows;
    }
};

} // namespace

TEST_F(LoadImageTest, WhitePngLoadsAsARGB32) {
    TestSupport::PngPicture picture;
    picture.rows = {255, 255, 255};
    const auto bytes = TestSupport::WritePng(picture);
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(LoadImage(*texture, bytes.data(), uint32_t(bytes.size()), false, false));
    EXPECT_EQ(texture->GetDataWidth(), 1);
    EXPECT_EQ(texture->GetDataHeight(), 1);
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatARGB32);
    EXPECT_EQ(Pixels(*texture), (std::vector<uint8_t>{255, 255, 255, 255}));
    EXPECT_TRUE(texture->IsReadable());
}

TEST_F(LoadImageTest, JpegLoadsAsRGB24BottomRowFirst) {
    // Top half red, bottom half blue.
    std::vector<uint8_t> rgb;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            rgb.insert(rgb.end(), {uint8_t(y < 4 ? 250 : 0), 0, uint8_t(y < 4 ? 0 : 250)});
        }
    }
    const auto bytes = TestSupport::WriteJpeg(8, 8, rgb);
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(LoadImage(*texture, bytes.data(), uint32_t(bytes.size()), true, true));
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatRGB24);
    EXPECT_EQ(texture->GetDataWidth(), 8);
    const auto pixels = Pixels(*texture);
    EXPECT_LT(pixels[0], 30); // memory row 0 is the image's bottom (blue) row
    EXPECT_GT(pixels[2], 220);
    EXPECT_GT(pixels[7 * 24], 220);
    EXPECT_FALSE(texture->IsReadable());
    EXPECT_TRUE(texture->IsUnreloadable());
}

TEST_F(LoadImageTest, UndecodableBytesGiveTheErrorImageAndFalse) {
    TestSupport::PngPicture picture;
    picture.width = picture.height = 4;
    picture.rows.assign(4 * 4 * 3, 9);
    const auto png = TestSupport::WritePng(picture);
    const uint8_t other[] = {0x42, 0x4D, 0, 0};
    struct Case {
        const char* what;
        const void* data;
        uint32_t length;
    };
    for (Case c : {Case{"neither", other, sizeof(other)}, Case{"truncated png", png.data(), uint32_t(png.size() - 30)},
                   Case{"no data", nullptr, 0}, Case{"empty", png.data(), 0}}) {
        Texture2D* texture = Make<Texture2D>();
        EXPECT_FALSE(LoadImage(*texture, c.data, c.length, false, false)) << c.what;
        EXPECT_EQ(texture->GetTextureFormat(), kTexFormatRGB24) << c.what;
        EXPECT_EQ(ErrorRows(*texture), (std::vector<std::string>{"WWWRRWWW", "WWWRRWWW", "WWWWWWWW", "WWWRRWWW",
                                                                 "WWWWRRWW", "WRRWWRRW", "WRRWWRRW", "WWRRRRWW"}))
            << c.what;
    }
}

TEST_F(LoadImageTest, UploadFollowsTheLoadAndKeepsTheMipSetting) {
    TestSupport::PngPicture picture;
    picture.width = picture.height = 4;
    picture.rows.assign(4 * 4 * 3, 9);
    const auto png = TestSupport::WritePng(picture);
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(2, 2, kTexFormatRGBA32, kTextureInitMipMaps));
    device.uploads.clear();
    ASSERT_TRUE(LoadImageAndUpload(*texture, png.data(), uint32_t(png.size()), false, false));
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(device.uploads[0].format, kTexFormatARGB32);
    EXPECT_EQ(device.uploads[0].width, 4);
    EXPECT_EQ(device.uploads[0].mipCount, 3);
    // What cannot be decoded still shows as the error image.
    device.uploads.clear();
    const uint8_t junk[] = {0x89, 1, 2};
    EXPECT_FALSE(LoadImageAndUpload(*texture, junk, sizeof(junk), false, false));
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(device.uploads[0].format, kTexFormatRGB24);
    EXPECT_EQ(device.uploads[0].width, 8);
}
