#pragma once

#include <cstdint>

// Pixel layout of a texture or image. Multi-byte words are little-endian.
enum TextureFormat : int32_t {
    kTexFormatNone = 0,
    kTexFormatAlpha8 = 1,
    kTexFormatARGB4444 = 2,
    kTexFormatRGB24 = 3,
    kTexFormatRGBA32 = 4,
    kTexFormatARGB32 = 5,
    kTexFormatARGBFloat = 6,
    kTexFormatRGB565 = 7,
    kTexFormatBGR24 = 8,
    kTexFormatR16 = 9,
    kTexFormatDXT1 = 10,
    kTexFormatDXT3 = 11,
    kTexFormatDXT5 = 12,
    kTexFormatRGBA4444 = 13,
    kTexFormatBGRA32 = 14,
    kTexFormatRHalf = 15,
    kTexFormatRGHalf = 16,
    kTexFormatRGBAHalf = 17,
    kTexFormatRFloat = 18,
    kTexFormatRGFloat = 19,
    kTexFormatRGBAFloat = 20,
    kTexFormatOpaque16 = 21,
    kTexFormatReserved22 = 22,
    kTexFormatRGBFloat = 23, // internal
    kTexFormatCrunch1 = 28,
    kTexFormatCrunch2 = 29,
    kTexFormatPVRTC2RGB = 30,
    kTexFormatPVRTC2RGBA = 31,
    kTexFormatPVRTC4RGB = 32,
    kTexFormatPVRTC4RGBA = 33,
    kTexFormatETC1RGB = 34,
    kTexFormatATCRGB = 35,
    kTexFormatATCRGBA = 36,
    kTexFormatEACR = 41,
    kTexFormatEACRSigned = 42,
    kTexFormatEACRG = 43,
    kTexFormatEACRGSigned = 44,
    kTexFormatETC2RGB = 45,
    kTexFormatETC2RGBA1 = 46,
    kTexFormatETC2RGBA8 = 47,
    kTexFormatASTCRGB4x4 = 48,
    kTexFormatASTCRGB5x5 = 49,
    kTexFormatASTCRGB6x6 = 50,
    kTexFormatASTCRGB8x8 = 51,
    kTexFormatASTCRGB10x10 = 52,
    kTexFormatASTCRGB12x12 = 53,
    kTexFormatASTCRGBA4x4 = 54,
    kTexFormatASTCRGBA5x5 = 55,
    kTexFormatASTCRGBA6x6 = 56,
    kTexFormatASTCRGBA8x8 = 57,
    kTexFormatASTCRGBA10x10 = 58,
    kTexFormatASTCRGBA12x12 = 59,
    kTexFormatReserved60 = 60,
    kTexFormatReserved61 = 61,
    kTexFormatABGR32 = 1000, // internal
};

// How conversions see a format's channels. kind is exactly one of the three kind bits. The channel entries
// are alpha, red, green, blue. Integer formats: bit count, shift of the lowest bit and mask within the
// little-endian pixel word. Float and half formats: 1 if present, component index, 1 << index.
enum : uint32_t {
    kChannelKindInteger = 0x1,
    kChannelKindFloat = 0x100,
    kChannelKindHalf = 0x10000,
};
struct FormatChannel {
    uint32_t bits;
    uint32_t shift;
    uint32_t mask;
};
struct FormatChannelLayout {
    uint32_t kind;
    uint32_t bytesPerPixel;
    FormatChannel alpha;
    FormatChannel red;
    FormatChannel green;
    FormatChannel blue;
};

namespace TextureFormatDetail {
inline constexpr FormatChannel kNoChannel = {0, 0, 0};
constexpr FormatChannel Bits(uint32_t bits, uint32_t shift) {
    return {bits, shift, ((1u << bits) - 1u) << shift};
}
constexpr FormatChannel Component(uint32_t index) {
    return {1, index, 1u << index};
}

inline constexpr FormatChannelLayout kLayoutAlpha8 = {kChannelKindInteger, 1,          Bits(8, 0),
                                                      kNoChannel,          kNoChannel, kNoChannel};
inline constexpr FormatChannelLayout kLayoutRGB565 = {kChannelKindInteger, 2,          kNoChannel,
                                                      Bits(5, 11),         Bits(6, 5), Bits(5, 0)};
inline constexpr FormatChannelLayout kLayoutRGBA4444 = {kChannelKindInteger, 2,          Bits(4, 0),
                                                        Bits(4, 12),         Bits(4, 8), Bits(4, 4)};
inline constexpr FormatChannelLayout kLayoutARGB4444 = {kChannelKindInteger, 2,          Bits(4, 12),
                                                        Bits(4, 8),          Bits(4, 4), Bits(4, 0)};
inline constexpr FormatChannelLayout kLayoutRGB24 = {kChannelKindInteger, 3,          kNoChannel,
                                                     Bits(8, 0),          Bits(8, 8), Bits(8, 16)};
inline constexpr FormatChannelLayout kLayoutBGR24 = {kChannelKindInteger, 3,          kNoChannel,
                                                     Bits(8, 16),         Bits(8, 8), Bits(8, 0)};
inline constexpr FormatChannelLayout kLayoutRGBA32 = {kChannelKindInteger, 4,          Bits(8, 24),
                                                      Bits(8, 0),          Bits(8, 8), Bits(8, 16)};
inline constexpr FormatChannelLayout kLayoutABGR32 = {kChannelKindInteger, 4,           Bits(8, 0),
                                                      Bits(8, 24),         Bits(8, 16), Bits(8, 8)};
inline constexpr FormatChannelLayout kLayoutARGB32 = {kChannelKindInteger, 4,           Bits(8, 0),
                                                      Bits(8, 8),          Bits(8, 16), Bits(8, 24)};
inline constexpr FormatChannelLayout kLayoutBGRA32 = {kChannelKindInteger, 4,          Bits(8, 24),
                                                      Bits(8, 16),         Bits(8, 8), Bits(8, 0)};
inline constexpr FormatChannelLayout kLayoutRHalf = {kChannelKindHalf, 2,          kNoChannel,
                                                     Component(0),     kNoChannel, kNoChannel};
inline constexpr FormatChannelLayout kLayoutRGHalf = {kChannelKindHalf, 4,         kNoChannel, Component(0),
                                                      Component(1),     kNoChannel};
inline constexpr FormatChannelLayout kLayoutRGBAHalf = {kChannelKindHalf, 8,           Component(3), Component(0),
                                                        Component(1),     Component(2)};
inline constexpr FormatChannelLayout kLayoutRFloat = {kChannelKindFloat, 4,          kNoChannel,
                                                      Component(0),      kNoChannel, kNoChannel};
inline constexpr FormatChannelLayout kLayoutRGFloat = {kChannelKindFloat, 8,         kNoChannel, Component(0),
                                                       Component(1),      kNoChannel};
inline constexpr FormatChannelLayout kLayoutRGBFloat = {kChannelKindFloat, 12,           kNoChannel,
                                                        Component(0),      Component(1), Component(2)};
inline constexpr FormatChannelLayout kLayoutRGBAFloat = {kChannelKindFloat, 16,           Component(3),
                                                         Component(0),      Component(1), Component(2)};
inline constexpr FormatChannelLayout kLayoutARGBFloat = {kChannelKindFloat, 16,           Component(0),
                                                         Component(1),      Component(2), Component(3)};

} // namespace TextureFormatDetail

// The layout record of a format, usable in constant expressions.
constexpr FormatChannelLayout ChannelLayoutOf(int32_t format) {
    using namespace TextureFormatDetail;
    switch (format) {
        case kTexFormatAlpha8:
            return kLayoutAlpha8;
        case kTexFormatRGB565:
            return kLayoutRGB565;
        case kTexFormatRGBA4444:
            return kLayoutRGBA4444;
        case kTexFormatARGB4444:
            return kLayoutARGB4444;
        case kTexFormatRGB24:
            return kLayoutRGB24;
        case kTexFormatBGR24:
            return kLayoutBGR24;
        case kTexFormatABGR32:
            return kLayoutABGR32;
        case kTexFormatARGB32:
            return kLayoutARGB32;
        case kTexFormatBGRA32:
            return kLayoutBGRA32;
        case kTexFormatRHalf:
            return kLayoutRHalf;
        case kTexFormatRGHalf:
            return kLayoutRGHalf;
        case kTexFormatRGBAHalf:
            return kLayoutRGBAHalf;
        case kTexFormatRFloat:
            return kLayoutRFloat;
        case kTexFormatRGFloat:
            return kLayoutRGFloat;
        case kTexFormatRGBFloat:
            return kLayoutRGBFloat;
        case kTexFormatRGBAFloat:
            return kLayoutRGBAFloat;
        case kTexFormatARGBFloat:
            return kLayoutARGBFloat;
        default:
            return kLayoutRGBA32;
    }
}

int32_t GetBytesPerPixel(int32_t format);
int32_t ComputeRowBytes(int32_t width, int32_t format);
// The extra bytes every image buffer allocates past its last row.
int32_t GetImageAllocationSlack(int32_t format);
// What a texture may be created with.
bool IsValidTextureFormat(int32_t format);
// What an image record may hold pixels in.
bool IsImageFormat(int32_t format);
// Sizes and rectangles of these formats are handled in multiples of this.
int32_t GetTextureSizeGranularity(int32_t format);
int32_t GetMinimumMipSize(int32_t format);
bool HasAlphaTextureFormat(int32_t format);
bool IsHalfFormat(int32_t format);
bool IsFloatFormat(int32_t format);
// Every format without a layout of its own gets the RGBA32 record (whose byte count does not apply).
const FormatChannelLayout& GetFormatChannelLayout(int32_t format);

// Format families.
bool IsDXTFormat(int32_t format);
bool IsCrunchFormat(int32_t format);
bool IsPVRTCFormat(int32_t format);
bool IsATCFormat(int32_t format);
bool IsEACFormat(int32_t format);
bool IsETC2Format(int32_t format);
bool IsASTCFormat(int32_t format);
bool IsBlockCompressedFormat(int32_t format);
// ETC1RGB and the three ETC2 colour formats.
bool IsETCColorFormat(int32_t format);
// Block edge of an ASTC format (4 .. 12); 0 for others.
int32_t GetASTCBlockEdge(int32_t format);

// Bytes of one image (one mip level, face or slice). Blocks of the ETC and EAC formats are counted whole.
int32_t ComputeImageDataSize(int32_t width, int32_t height, int32_t format);
int32_t ComputeMipChainSize(int32_t width, int32_t height, int32_t format, int32_t mipCount);
int32_t ComputeFullMipChainSize(int32_t width, int32_t height, int32_t format);
// 1 + floor(log2(largest side)).
int32_t CalculateMipCount(int32_t width, int32_t height, int32_t depth);

// Predicates over the render-texture format numbering.
bool IsDepthRenderTextureFormat(int32_t format);
bool IsFloatRenderTextureFormat(int32_t format);
bool IsHalfOrDepthRenderTextureFormat(int32_t format);
