#include "Runtime/Graphics/Image/TextureUtilities.h"

#include "Runtime/Graphics/Image/ImageView.h"
#include "Runtime/Graphics/Image/TextureFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(TextureUtilities, MipLevelsAreTruncatedMeans) {
    // 4x1 RGBA32 followed by room for 2x1 and 1x1.
    std::vector<uint8_t> data(ComputeFullMipChainSize(4, 1, kTexFormatRGBA32), 0xCD);
    const uint8_t level0[16] = {10, 0, 255, 255, 21, 100, 0, 255, 40, 7, 9, 0, 61, 8, 10, 1};
    std::memcpy(data.data(), level0, 16);
    GenerateMipMaps(data.data(), 4, 1, 1, kTexFormatRGBA32);
    const uint8_t level1[8] = {15, 50, 127, 255, 50, 7, 9, 0};
    EXPECT_EQ(std::memcmp(data.data() + 16, level1, 8), 0);
    const uint8_t level2[4] = {32, 28, 68, 127};
    EXPECT_EQ(std::memcmp(data.data() + 24, level2, 4), 0);
}

TEST(TextureUtilities, VolumeMipsAverageSlicePairs) {
    // 1x1x3 Alpha8: the level below is 1x1x1 from slices 0 and 1 (slice 2 unused).
    uint8_t data[4] = {100, 51, 250, 0xCD};
    GenerateMipMaps(data, 1, 1, 3, kTexFormatAlpha8);
    EXPECT_EQ(data[3], 75);
    // 2x2x2 RGB24: slice means of the bilinear halves.
    std::vector<uint8_t> volume(2 * 2 * 2 * 3 + 3, 0);
    std::fill(volume.begin(), volume.begin() + 12, 40);
    std::fill(volume.begin() + 12, volume.begin() + 24, 81);
    GenerateMipMaps(volume.data(), 2, 2, 2, kTexFormatRGB24);
    EXPECT_EQ(volume[24], 60);
    EXPECT_EQ(volume[26], 60);
}

TEST(TextureUtilities, PadRepeatsTheValidEdges) {
    uint8_t pixels[4 * 4];
    for (int32_t i = 0; i < 16; ++i) {
        pixels[i] = static_cast<uint8_t>(i + 1);
    }
    PadImageEdges(ImageView(4, 4, 4, kTexFormatAlpha8, pixels), 3, 3);
    const uint8_t expected[16] = {1, 2, 3, 3, 5, 6, 7, 7, 9, 10, 11, 11, 9, 10, 11, 11};
    EXPECT_EQ(std::memcmp(pixels, expected, 16), 0);
    EXPECT_EQ(pixels[15], pixels[10]);
}

TEST(TextureUtilities, BlockImagesArePaddedByBlockRows) {
    std::vector<uint8_t> source(32);
    for (size_t i = 0; i < source.size(); ++i) {
        source[i] = static_cast<uint8_t>(i + 1);
    }
    // 6x6 ETC2RGB: 2 block rows of 16 bytes.
    std::vector<uint8_t> same(32, 0xCD);
    CopyBlockImageWithPadding(kTexFormatETC2RGB, source.data(), 6, 6, same.data(), 8, 8, true);
    EXPECT_EQ(same, source);
    std::vector<uint8_t> wide(3 * 24, 0xCD);
    CopyBlockImageWithPadding(kTexFormatETC2RGB, source.data(), 6, 6, wide.data(), 12, 12, true);
    for (int32_t row = 0; row < 2; ++row) {
        EXPECT_EQ(std::memcmp(&wide[row * 24], &source[row * 16], 16), 0);
        EXPECT_EQ(std::vector<uint8_t>(wide.begin() + row * 24 + 16, wide.begin() + row * 24 + 24),
                  std::vector<uint8_t>(8, 0));
    }
    EXPECT_EQ(std::vector<uint8_t>(wide.begin() + 48, wide.end()), std::vector<uint8_t>(24, 0));
    // Without clearing the rest stays; ASTC 5x5 blocks are 16 bytes.
    std::vector<uint8_t> kept(2 * 48, 0xCD);
    CopyBlockImageWithPadding(kTexFormatASTCRGB5x5, source.data(), 10, 5, kept.data(), 15, 10, false);
    EXPECT_EQ(std::memcmp(kept.data(), source.data(), 32), 0);
    EXPECT_EQ(kept[32], 0xCD);
    EXPECT_EQ(kept[95], 0xCD);
}

TEST(TextureUtilities, NormalsGetTheirZ) {
    uint8_t pixels[8] = {0, 128, 0, 128, 0, 255, 0, 255};
    UnpackNormalMapImage(ImageView(2, 1, 8, kTexFormatARGB32, pixels));
    const uint8_t expected[8] = {128, 128, 254, 255, 255, 255, 0, 255};
    EXPECT_EQ(std::memcmp(pixels, expected, 8), 0);
}

TEST(TextureUtilities, DecodeValuesByUsage) {
    struct Case {
        int32_t usage;
        bool linear;
        float intensity; // < 0: without intensity
        Vector4f values;
    } const cases[] = {
        {0, true, 0.5f, {0.21404114f, 0.01f, 0, 0}},
        {0, false, 0.5f, {0.5f, 0.01f, 0, 0}},
        {1, true, 0.01f, {0.02f / 12.92f, 0.01f, 0, 0}},
        {7, false, 0.75f, {1.5f, 0.01f, 0, 0}},
        {2, true, 1.0f, {34.493244f, 2.2f, 0, 0}},
        {5, false, 2.0f, {10.0f, 1.0f, 0, 0}},
        {4, true, 3.0f, {2.0f, 0.01f, -1.0f, 0}},
        {9, true, 3.0f, {1.0f, 0.01f, 0, 0}},
        {1, true, -1, {4.5947938f, 0.01f, 0, 0}},
        {2, false, -1, {5.0f, 1.0f, 0, 0}},
        {5, true, -1, {34.493244f, 2.2f, 0, 0}},
        {4, false, -1, {2.0f, 0.01f, -1.0f, 0}},
        {0, true, -1, {1.0f, 0.01f, 0, 0}},
    };
    for (const Case& c : cases) {
        const Vector4f v = c.intensity < 0 ? GetTextureDecodeValues(c.usage, c.linear)
                                           : GetTextureDecodeValuesWithIntensity(c.usage, c.linear, c.intensity);
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(v[i], c.values[i]) << "usage " << c.usage << " component " << i;
        }
    }
    // Above 1 the linear form is a plain power.
    EXPECT_FLOAT_EQ(GetTextureDecodeValuesWithIntensity(1, true, 1.0f).x, 4.5947938f);
}

} // namespace
