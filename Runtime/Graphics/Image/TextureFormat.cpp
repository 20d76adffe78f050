#include "Runtime/Graphics/Image/TextureFormat.h"

#include <algorithm>

namespace {

bool InRange(int32_t v, int32_t low, int32_t high) {
    return v >= low && v <= high;
}

} // namespace

int32_t GetBytesPerPixel(int32_t format) {
    switch (format) {
        case kTexFormatAlpha8:
            return 1;
        case kTexFormatARGB4444:
        case kTexFormatRGB565:
        case kTexFormatR16:
        case kTexFormatRGBA4444:
        case kTexFormatRHalf:
        case kTexFormatOpaque16:
            return 2;
        case kTexFormatRGB24:
        case kTexFormatBGR24:
            return 3;
        case kTexFormatRGBA32:
        case kTexFormatARGB32:
        case kTexFormatBGRA32:
        case kTexFormatRGHalf:
        case kTexFormatRFloat:
        case kTexFormatABGR32:
            return 4;
        case kTexFormatRGBAHalf:
        case kTexFormatRGFloat:
            return 8;
        case kTexFormatRGBFloat:
            return 12;
        case kTexFormatARGBFloat:
        case kTexFormatRGBAFloat:
            return 16;
        default:
            return 0;
    }
}

int32_t ComputeRowBytes(int32_t width, int32_t format) {
    return width * GetBytesPerPixel(format);
}

int32_t GetImageAllocationSlack(int32_t) {
    return 16;
}

bool IsValidTextureFormat(int32_t format) {
    return InRange(format, 1, 22) || InRange(format, 30, 36) || InRange(format, 41, 61);
}

bool IsImageFormat(int32_t format) {
    return InRange(format, 1, 8) || InRange(format, 13, 21) || format == kTexFormatRGBFloat ||
           format == kTexFormatABGR32;
}

int32_t GetTextureSizeGranularity(int32_t format) {
    return InRange(format, 10, 12) || InRange(format, 34, 36) || InRange(format, 41, 47) ? 4 : 1;
}

int32_t GetMinimumMipSize(int32_t format) {
    if (InRange(format, 30, 31)) {
        return 16;
    }
    if (InRange(format, 32, 33)) {
        return 8;
    }
    return GetTextureSizeGranularity(format);
}

bool HasAlphaTextureFormat(int32_t format) {
    switch (format) {
        case 1:
        case 2:
        case 4:
        case 5:
        case 6:
        case 9:
        case 11:
        case 12:
        case 13:
        case 14:
        case 17:
        case 20:
        case 31:
        case 33:
        case 36:
        case 46:
        case 47:
            return true;
        default:
            return InRange(format, 54, 59);
    }
}

bool IsHalfFormat(int32_t format) {
    return InRange(format, 15, 17);
}

bool IsFloatFormat(int32_t format) {
    return format == kTexFormatARGBFloat || InRange(format, 18, 20) || format == kTexFormatRGBFloat;
}

const FormatChannelLayout& GetFormatChannelLayout(int32_t format) {
    static const FormatChannelLayout kLayouts[] = {
        ChannelLayoutOf(kTexFormatRGBA32),   ChannelLayoutOf(kTexFormatAlpha8),    ChannelLayoutOf(kTexFormatRGB565),
        ChannelLayoutOf(kTexFormatRGBA4444), ChannelLayoutOf(kTexFormatARGB4444),  ChannelLayoutOf(kTexFormatRGB24),
        ChannelLayoutOf(kTexFormatBGR24),    ChannelLayoutOf(kTexFormatABGR32),    ChannelLayoutOf(kTexFormatARGB32),
        ChannelLayoutOf(kTexFormatBGRA32),   ChannelLayoutOf(kTexFormatRHalf),     ChannelLayoutOf(kTexFormatRGHalf),
        ChannelLayoutOf(kTexFormatRGBAHalf), ChannelLayoutOf(kTexFormatRFloat),    ChannelLayoutOf(kTexFormatRGFloat),
        ChannelLayoutOf(kTexFormatRGBFloat), ChannelLayoutOf(kTexFormatRGBAFloat), ChannelLayoutOf(kTexFormatARGBFloat),
    };
    static const int32_t kFormats[] = {kTexFormatRGBA32,    kTexFormatAlpha8,   kTexFormatRGB565,  kTexFormatRGBA4444,
                                       kTexFormatARGB4444,  kTexFormatRGB24,    kTexFormatBGR24,   kTexFormatABGR32,
                                       kTexFormatARGB32,    kTexFormatBGRA32,   kTexFormatRHalf,   kTexFormatRGHalf,
                                       kTexFormatRGBAHalf,  kTexFormatRFloat,   kTexFormatRGFloat, kTexFormatRGBFloat,
                                       kTexFormatRGBAFloat, kTexFormatARGBFloat};
    for (size_t i = 1; i < sizeof(kFormats) / sizeof(kFormats[0]); ++i) {
        if (kFormats[i] == format) {
            return kLayouts[i];
        }
    }
    return kLayouts[0];
}

bool IsDXTFormat(int32_t format) {
    return InRange(format, 10, 12);
}
bool IsCrunchFormat(int32_t format) {
    return InRange(format, 28, 29);
}
bool IsPVRTCFormat(int32_t format) {
    return InRange(format, 30, 33);
}
bool IsATCFormat(int32_t format) {
    return InRange(format, 35, 36);
}
bool IsEACFormat(int32_t format) {
    return InRange(format, 41, 44);
}
bool IsETC2Format(int32_t format) {
    return InRange(format, 45, 47);
}
bool IsASTCFormat(int32_t format) {
    return InRange(format, 48, 59);
}
bool IsBlockCompressedFormat(int32_t format) {
    return IsDXTFormat(format) || InRange(format, 28, 36) || InRange(format, 41, 59);
}
bool IsETCColorFormat(int32_t format) {
    return format == kTexFormatETC1RGB || IsETC2Format(format);
}

int32_t GetASTCBlockEdge(int32_t format) {
    static const int32_t kEdges[6] = {4, 5, 6, 8, 10, 12};
    if (!IsASTCFormat(format)) {
        return 0;
    }
    return kEdges[(format - kTexFormatASTCRGB4x4) % 6];
}

int32_t ComputeImageDataSize(int32_t width, int32_t height, int32_t format) {
    if (width <= 0 || height <= 0) {
        return 0;
    }
    const int32_t blocksX = (width + 3) / 4;
    const int32_t blocksY = (height + 3) / 4;
    switch (format) {
        case kTexFormatDXT1:
        case kTexFormatATCRGB:
        // The ETC and EAC formats count whole 4x4 blocks, as their decoders read them.
        case kTexFormatETC1RGB:
        case kTexFormatEACR:
        case kTexFormatEACRSigned:
        case kTexFormatETC2RGB:
        case kTexFormatETC2RGBA1:
            return blocksX * blocksY * 8;
        case kTexFormatDXT3:
        case kTexFormatDXT5:
        case kTexFormatATCRGBA:
        case kTexFormatEACRG:
        case kTexFormatEACRGSigned:
        case kTexFormatETC2RGBA8:
            return blocksX * blocksY * 16;
        case kTexFormatPVRTC2RGB:
        case kTexFormatPVRTC2RGBA:
            return (std::max(width, 16) * 2 * std::max(height, 8) + 7) / 8;
        case kTexFormatPVRTC4RGB:
        case kTexFormatPVRTC4RGBA:
            return (std::max(width, 8) * 4 * std::max(height, 8) + 7) / 8;
        case kTexFormatOpaque16:
            return width * height * 2;
        default:
            break;
    }
    if (const int32_t b = GetASTCBlockEdge(format)) {
        return ((width + b - 1) / b) * ((height + b - 1) / b) * 16;
    }
    return height * ComputeRowBytes(width, format);
}

int32_t ComputeMipChainSize(int32_t width, int32_t height, int32_t format, int32_t mipCount) {
    if (width <= 0 || height <= 0 || mipCount < 1) {
        return 0;
    }
    int32_t total = 0;
    for (int32_t i = 0; i < mipCount; ++i) {
        total += ComputeImageDataSize(std::max(1, width >> i), std::max(1, height >> i), format);
    }
    return total;
}

int32_t ComputeFullMipChainSize(int32_t width, int32_t height, int32_t format) {
    return ComputeMipChainSize(width, height, format, CalculateMipCount(width, height, 1));
}

int32_t CalculateMipCount(int32_t width, int32_t height, int32_t depth) {
    const int32_t largest = std::max(width, std::max(height, depth));
    int32_t count = 1;
    for (int32_t size = largest; size > 1; size >>= 1) {
        ++count;
    }
    return count;
}

bool IsDepthRenderTextureFormat(int32_t format) {
    return format == 1 || format == 3;
}
bool IsFloatRenderTextureFormat(int32_t format) {
    return format == 11 || format == 12 || format == 14;
}
bool IsHalfOrDepthRenderTextureFormat(int32_t format) {
    return InRange(format, 1, 3) || format == 13 || format == 15;
}
