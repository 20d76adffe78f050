#include "Runtime/Graphics/Image/TextureFormat.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(TextureFormat, ImageDataSizesFollowEachFamilysRule) {
    struct Case {
        int32_t width, height, format, bytes;
    } const cases[] = {
        {1, 1, kTexFormatDXT1, 8},
        {5, 5, kTexFormatDXT5, 64},
        {1, 1, kTexFormatPVRTC2RGB, 32},
        {1, 1, kTexFormatPVRTC4RGBA, 32},
        {32, 16, kTexFormatPVRTC2RGB, 128},
        {3, 3, kTexFormatETC1RGB, 8},
        {4, 4, kTexFormatETC2RGB, 8},
        // ETC and EAC sizes count whole blocks, as the decoders read them.
        {5, 5, kTexFormatETC2RGB, 32},
        {6, 6, kTexFormatEACR, 32},
        {5, 5, kTexFormatETC2RGBA8, 64},
        {8, 8, kTexFormatEACRG, 64},
        {5, 5, kTexFormatASTCRGB4x4, 64},
        {13, 12, kTexFormatASTCRGBA12x12, 32},
        {3, 5, kTexFormatOpaque16, 30},
        {3, 2, kTexFormatRGB24, 18},
        {2, 2, kTexFormatRGBFloat, 48},
        {0, 8, kTexFormatRGBA32, 0},
        {8, -1, kTexFormatRGBA32, 0},
        {4, 4, kTexFormatCrunch1, 0},
        {4, 4, kTexFormatReserved60, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ComputeImageDataSize(c.width, c.height, c.format), c.bytes)
            << c.width << "x" << c.height << " format " << c.format;
    }
}

TEST(TextureFormat, MipChainsSumTheLevels) {
    EXPECT_EQ(CalculateMipCount(256, 64, 1), 9);
    EXPECT_EQ(CalculateMipCount(1, 1, 1), 1);
    EXPECT_EQ(CalculateMipCount(4, 4, 17), 5);
    // 4x2, 2x1, 1x1 in RGBA32.
    EXPECT_EQ(ComputeMipChainSize(4, 2, kTexFormatRGBA32, 3), 32 + 8 + 4);
    EXPECT_EQ(ComputeFullMipChainSize(4, 2, kTexFormatRGBA32), 44);
    // Small DXT levels still take a whole block.
    EXPECT_EQ(ComputeFullMipChainSize(8, 8, kTexFormatDXT1), 32 + 8 + 8 + 8);
    EXPECT_EQ(ComputeMipChainSize(4, 4, kTexFormatRGBA32, 0), 0);
    EXPECT_EQ(ComputeMipChainSize(0, 4, kTexFormatRGBA32, 3), 0);
}

TEST(TextureFormat, ValidityAndImageSets) {
    for (int32_t f = 0; f <= 64; ++f) {
        const bool valid = (f >= 1 && f <= 22) || (f >= 30 && f <= 36) || (f >= 41 && f <= 61);
        EXPECT_EQ(IsValidTextureFormat(f), valid) << f;
    }
    EXPECT_FALSE(IsValidTextureFormat(kTexFormatABGR32));
    EXPECT_TRUE(IsImageFormat(kTexFormatABGR32));
    EXPECT_TRUE(IsImageFormat(kTexFormatRGBFloat));
    EXPECT_TRUE(IsImageFormat(kTexFormatOpaque16));
    EXPECT_FALSE(IsImageFormat(kTexFormatR16));
    EXPECT_FALSE(IsImageFormat(kTexFormatDXT5));
    EXPECT_FALSE(IsImageFormat(kTexFormatReserved22));
}

TEST(TextureFormat, PerFormatProperties) {
    EXPECT_EQ(GetBytesPerPixel(kTexFormatABGR32), 4);
    EXPECT_EQ(GetBytesPerPixel(kTexFormatRGBFloat), 12);
    EXPECT_EQ(GetBytesPerPixel(kTexFormatDXT5), 0);
    EXPECT_EQ(GetBytesPerPixel(kTexFormatRGBAHalf), 8);
    EXPECT_TRUE(HasAlphaTextureFormat(kTexFormatR16));
    EXPECT_FALSE(HasAlphaTextureFormat(kTexFormatASTCRGB4x4));
    EXPECT_TRUE(HasAlphaTextureFormat(kTexFormatASTCRGBA4x4));
    EXPECT_FALSE(HasAlphaTextureFormat(kTexFormatABGR32));
    EXPECT_EQ(GetMinimumMipSize(kTexFormatPVRTC2RGBA), 16);
    EXPECT_EQ(GetMinimumMipSize(kTexFormatPVRTC4RGB), 8);
    EXPECT_EQ(GetMinimumMipSize(kTexFormatEACRG), 4);
    EXPECT_EQ(GetMinimumMipSize(kTexFormatASTCRGB8x8), 1);
    EXPECT_EQ(GetTextureSizeGranularity(kTexFormatATCRGBA), 4);
    EXPECT_EQ(GetTextureSizeGranularity(kTexFormatPVRTC4RGB), 1);
    EXPECT_TRUE(IsFloatFormat(kTexFormatRGBFloat));
    EXPECT_FALSE(IsFloatFormat(kTexFormatRGBAHalf));
    EXPECT_TRUE(IsHalfFormat(kTexFormatRGHalf));
    EXPECT_EQ(GetASTCBlockEdge(kTexFormatASTCRGBA10x10), 10);
    EXPECT_EQ(GetASTCBlockEdge(kTexFormatASTCRGB6x6), 6);
    EXPECT_TRUE(IsHalfOrDepthRenderTextureFormat(2));
    EXPECT_FALSE(IsFloatRenderTextureFormat(13));
}

TEST(TextureFormat, ChannelLayouts) {
    const FormatChannelLayout& rgba = GetFormatChannelLayout(kTexFormatRGBA32);
    EXPECT_EQ(std::memcmp(&GetFormatChannelLayout(kTexFormatR16), &rgba, sizeof(rgba)), 0);
    EXPECT_EQ(std::memcmp(&GetFormatChannelLayout(kTexFormatOpaque16), &rgba, sizeof(rgba)), 0);
    EXPECT_EQ(rgba.alpha.mask, 0xFF000000u);
    const FormatChannelLayout& rgb565 = GetFormatChannelLayout(kTexFormatRGB565);
    EXPECT_EQ(rgb565.kind, kChannelKindInteger);
    EXPECT_EQ(rgb565.green.bits, 6u);
    EXPECT_EQ(rgb565.green.shift, 5u);
    EXPECT_EQ(rgb565.green.mask, 0x07E0u);
    EXPECT_EQ(rgb565.alpha.bits, 0u);
    const FormatChannelLayout& abgr = GetFormatChannelLayout(kTexFormatABGR32);
    EXPECT_EQ(abgr.red.mask, 0xFF000000u);
    EXPECT_EQ(abgr.blue.shift, 8u);
    const FormatChannelLayout& argbFloat = GetFormatChannelLayout(kTexFormatARGBFloat);
    EXPECT_EQ(argbFloat.kind, kChannelKindFloat);
    EXPECT_EQ(argbFloat.alpha.shift, 0u);
    EXPECT_EQ(argbFloat.blue.mask, 8u);
    const FormatChannelLayout& rgHalf = GetFormatChannelLayout(kTexFormatRGHalf);
    EXPECT_EQ(rgHalf.kind, kChannelKindHalf);
    EXPECT_EQ(rgHalf.green.shift, 1u);
    EXPECT_EQ(rgHalf.blue.bits, 0u);
    EXPECT_EQ(rgHalf.bytesPerPixel, 4u);
}

} // namespace
