#include "Platform/Metal/MetalCpuPixels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace mtl {

PixelFormatInfo GetPixelFormatInfo(PixelFormat format) {
    const uint32_t pixel = cpu::BytesPerPixel(format);
    if (pixel != 0) {
        return {1, 1, pixel, 1};
    }
    switch (format) {
        case kPixelFormatPVRTC_RGB_2BPP:
        case kPixelFormatPVRTC_RGB_2BPP_sRGB:
        case kPixelFormatPVRTC_RGBA_2BPP:
        case kPixelFormatPVRTC_RGBA_2BPP_sRGB:
            return {8, 4, 8, 2};
        case kPixelFormatPVRTC_RGB_4BPP:
        case kPixelFormatPVRTC_RGB_4BPP_sRGB:
        case kPixelFormatPVRTC_RGBA_4BPP:
        case kPixelFormatPVRTC_RGBA_4BPP_sRGB:
            return {4, 4, 8, 2};
        case kPixelFormatEAC_R11Unorm:
        case kPixelFormatEAC_R11Snorm:
        case kPixelFormatETC2_RGB8:
        case kPixelFormatETC2_RGB8_sRGB:
        case kPixelFormatETC2_RGB8A1:
        case kPixelFormatETC2_RGB8A1_sRGB:
            return {4, 4, 8, 1};
        case kPixelFormatEAC_RG11Unorm:
        case kPixelFormatEAC_RG11Snorm:
        case kPixelFormatEAC_RGBA8:
        case kPixelFormatEAC_RGBA8_sRGB:
            return {4, 4, 16, 1};
        case kPixelFormatASTC_4x4_LDR:
        case kPixelFormatASTC_4x4_sRGB:
            return {4, 4, 16, 1};
        case kPixelFormatASTC_5x5_LDR:
        case kPixelFormatASTC_5x5_sRGB:
            return {5, 5, 16, 1};
        case kPixelFormatASTC_6x6_LDR:
        case kPixelFormatASTC_6x6_sRGB:
            return {6, 6, 16, 1};
        case kPixelFormatASTC_8x8_LDR:
        case kPixelFormatASTC_8x8_sRGB:
            return {8, 8, 16, 1};
        case kPixelFormatASTC_10x10_LDR:
        case kPixelFormatASTC_10x10_sRGB:
            return {10, 10, 16, 1};
        case kPixelFormatASTC_12x12_LDR:
        case kPixelFormatASTC_12x12_sRGB:
            return {12, 12, 16, 1};
        default:
            return {1, 1, 0, 1};
    }
}

size_t BytesPerRow(PixelFormat format, uint32_t width) {
    const PixelFormatInfo info = GetPixelFormatInfo(format);
    const uint32_t blocks = std::max((width + info.blockWidth - 1) / info.blockWidth, info.minBlocks);
    return size_t(blocks) * info.bytesPerBlock;
}

size_t BytesPerImage(PixelFormat format, uint32_t width, uint32_t height) {
    const PixelFormatInfo info = GetPixelFormatInfo(format);
    const uint32_t rows = std::max((height + info.blockHeight - 1) / info.blockHeight, info.minBlocks);
    return BytesPerRow(format, width) * rows;
}

namespace cpu {
namespace {

enum class Kind { kNone, kUnorm8, kUnorm16, kHalf, kFloat, kUint32 };
struct Layout {
    Kind kind = Kind::kNone;
    int32_t channels = 0;
    int32_t order[4] = {0, 1, 2, 3}; // which of r, g, b, a each stored channel holds
    bool srgb = false;
};

Layout LayoutOf(PixelFormat format) {
    switch (format) {
        case kPixelFormatRGBA8Unorm:
            return {Kind::kUnorm8, 4, {0, 1, 2, 3}, false};
        case kPixelFormatRGBA8Unorm_sRGB:
            return {Kind::kUnorm8, 4, {0, 1, 2, 3}, true};
        case kPixelFormatBGRA8Unorm:
            return {Kind::kUnorm8, 4, {2, 1, 0, 3}, false};
        case kPixelFormatBGRA8Unorm_sRGB:
            return {Kind::kUnorm8, 4, {2, 1, 0, 3}, true};
        case kPixelFormatR8Unorm:
            return {Kind::kUnorm8, 1, {0}, false};
        case kPixelFormatR8Unorm_sRGB:
            return {Kind::kUnorm8, 1, {0}, true};
        case kPixelFormatA8Unorm:
            return {Kind::kUnorm8, 1, {3}, false};
        case kPixelFormatR16Unorm:
            return {Kind::kUnorm16, 1, {0}, false};
        case kPixelFormatR16Float:
            return {Kind::kHalf, 1, {0}, false};
        case kPixelFormatRG16Float:
            return {Kind::kHalf, 2, {0, 1}, false};
        case kPixelFormatRGBA16Float:
            return {Kind::kHalf, 4, {0, 1, 2, 3}, false};
        case kPixelFormatR32Float:
        case kPixelFormatDepth32Float:
            return {Kind::kFloat, 1, {0}, false};
        case kPixelFormatRG32Float:
            return {Kind::kFloat, 2, {0, 1}, false};
        case kPixelFormatRGBA32Float:
            return {Kind::kFloat, 4, {0, 1, 2, 3}, false};
        case kPixelFormatR32Uint:
            return {Kind::kUint32, 1, {0}, false};
        case kPixelFormatRG32Uint:
            return {Kind::kUint32, 2, {0, 1}, false};
        case kPixelFormatRGBA32Uint:
            return {Kind::kUint32, 4, {0, 1, 2, 3}, false};
        default:
            return {};
    }
}

float Saturate(double value) {
    return float(std::clamp(value, 0.0, 1.0));
}

float LinearToSrgb(float value) {
    return value <= 0.0031308f ? value * 12.92f : 1.055f * std::pow(value, 1.0f / 2.4f) - 0.055f;
}

uint32_t Unorm(double value, uint32_t maximum) {
    return uint32_t(std::lround(Saturate(value) * float(maximum)));
}

// A channel as a float: unorm values in 0..1 (sRGB left encoded: the filter averages stored values).
float DecodeChannel(const Layout& layout, const uint8_t* pixel, int32_t c) {
    switch (layout.kind) {
        case Kind::kUnorm8:
            return float(pixel[c]) / 255.0f;
        case Kind::kUnorm16: {
            uint16_t v;
            std::memcpy(&v, pixel + 2 * c, 2);
            return float(v) / 65535.0f;
        }
        case Kind::kHalf: {
            uint16_t v;
            std::memcpy(&v, pixel + 2 * c, 2);
            return HalfToFloat(v);
        }
        case Kind::kFloat: {
            float v;
            std::memcpy(&v, pixel + 4 * c, 4);
            return v;
        }
        case Kind::kUint32: {
            uint32_t v;
            std::memcpy(&v, pixel + 4 * c, 4);
            return float(v);
        }
        case Kind::kNone:
            break;
    }
    return 0.0f;
}

void EncodeChannelRaw(const Layout& layout, float value, uint8_t* pixel, int32_t c) {
    switch (layout.kind) {
        case Kind::kUnorm8:
            pixel[c] = uint8_t(Unorm(value, 255));
            break;
        case Kind::kUnorm16: {
            const auto v = uint16_t(Unorm(value, 65535));
            std::memcpy(pixel + 2 * c, &v, 2);
            break;
        }
        case Kind::kHalf: {
            const uint16_t v = FloatToHalf(value);
            std::memcpy(pixel + 2 * c, &v, 2);
            break;
        }
        case Kind::kFloat:
            std::memcpy(pixel + 4 * c, &value, 4);
            break;
        case Kind::kUint32: {
            const auto v = uint32_t(std::max(0.0f, value));
            std::memcpy(pixel + 4 * c, &v, 4);
            break;
        }
        case Kind::kNone:
            break;
    }
}

void EncodeChannels(const Layout& layout, const float rgba[4], uint8_t* pixel) {
    for (int32_t c = 0; c < layout.channels; ++c) {
        float value = rgba[layout.order[c]];
        if (layout.srgb && layout.order[c] != 3) {
            value = LinearToSrgb(Saturate(value));
        }
        EncodeChannelRaw(layout, value, pixel, c);
    }
}

} // namespace

uint32_t BytesPerPixel(PixelFormat format) {
    switch (format) {
        case kPixelFormatA8Unorm:
        case kPixelFormatR8Unorm:
        case kPixelFormatR8Unorm_sRGB:
        case kPixelFormatStencil8:
            return 1;
        case kPixelFormatR16Unorm:
        case kPixelFormatR16Float:
        case kPixelFormatB5G6R5Unorm:
        case kPixelFormatA1BGR5Unorm:
        case kPixelFormatABGR4Unorm:
            return 2;
        case kPixelFormatR32Uint:
        case kPixelFormatR32Float:
        case kPixelFormatRG16Float:
        case kPixelFormatRGBA8Unorm:
        case kPixelFormatRGBA8Unorm_sRGB:
        case kPixelFormatBGRA8Unorm:
        case kPixelFormatBGRA8Unorm_sRGB:
        case kPixelFormatRGB10A2Unorm:
        case kPixelFormatRG11B10Float:
        case kPixelFormatDepth32Float:
            return 4;
        case kPixelFormatRG32Uint:
        case kPixelFormatRG32Float:
        case kPixelFormatRGBA16Float:
            return 8;
        case kPixelFormatRGBA32Uint:
        case kPixelFormatRGBA32Float:
            return 16;
        default:
            return 0;
    }
}

bool EncodeColor(PixelFormat format, const ClearColor& color, uint8_t* pixel) {
    const float rgba[4] = {float(color.red), float(color.green), float(color.blue), float(color.alpha)};
    const Layout layout = LayoutOf(format);
    if (layout.kind != Kind::kNone && format != kPixelFormatDepth32Float) {
        EncodeChannels(layout, rgba, pixel);
        return true;
    }
    uint32_t packed = 0;
    switch (format) {
        // Packed formats: the first-named component in the highest bits.
        case kPixelFormatB5G6R5Unorm:
            packed = Unorm(rgba[2], 31) << 11 | Unorm(rgba[1], 63) << 5 | Unorm(rgba[0], 31);
            break;
        case kPixelFormatA1BGR5Unorm:
            packed = Unorm(rgba[3], 1) << 15 | Unorm(rgba[2], 31) << 10 | Unorm(rgba[1], 31) << 5 | Unorm(rgba[0], 31);
            break;
        case kPixelFormatABGR4Unorm:
            packed = Unorm(rgba[3], 15) << 12 | Unorm(rgba[2], 15) << 8 | Unorm(rgba[1], 15) << 4 | Unorm(rgba[0], 15);
            break;
        case kPixelFormatRGB10A2Unorm:
            packed = Unorm(rgba[0], 1023) | Unorm(rgba[1], 1023) << 10 | Unorm(rgba[2], 1023) << 20 |
                     Unorm(rgba[3], 3) << 30;
            break;
        case kPixelFormatRG11B10Float: {
            // Half floats without sign: 11-bit keeps 6 mantissa bits, 10-bit keeps 5.
            auto small = [](float v, int32_t drop) {
                return uint32_t(FloatToHalf(std::max(0.0f, v)) & 0x7FFF) >> drop;
            };
            packed = small(rgba[0], 4) | small(rgba[1], 4) << 11 | small(rgba[2], 5) << 22;
            break;
        }
        default:
            return false;
    }
    std::memcpy(pixel, &packed, BytesPerPixel(format));
    return true;
}

void FillPixels(std::vector<uint8_t>& storage, const uint8_t* pixel, uint32_t pixelBytes) {
    for (size_t offset = 0; pixelBytes != 0 && offset + pixelBytes <= storage.size(); offset += pixelBytes) {
        std::memcpy(storage.data() + offset, pixel, pixelBytes);
    }
}

void Downsample(PixelFormat format, const std::vector<uint8_t>& source, uint32_t width, uint32_t height, uint32_t depth,
                std::vector<uint8_t>& destination, uint32_t newWidth, uint32_t newHeight, uint32_t newDepth) {
    const uint32_t bytes = BytesPerPixel(format);
    if (bytes == 0) {
        return; // compressed: the levels keep what was uploaded
    }
    const Layout layout = LayoutOf(format);
    auto at = [&](uint32_t x, uint32_t y, uint32_t z) {
        return source.data() + ((size_t(z) * height + y) * width + x) * bytes;
    };
    for (uint32_t z = 0; z < newDepth; ++z) {
        for (uint32_t y = 0; y < newHeight; ++y) {
            for (uint32_t x = 0; x < newWidth; ++x) {
                uint8_t* out = destination.data() + ((size_t(z) * newHeight + y) * newWidth + x) * bytes;
                const uint32_t x0 = std::min(2 * x, width - 1), x1 = std::min(2 * x + 1, width - 1);
                const uint32_t y0 = std::min(2 * y, height - 1), y1 = std::min(2 * y + 1, height - 1);
                const uint32_t z0 = std::min(2 * z, depth - 1), z1 = std::min(2 * z + 1, depth - 1);
                if (layout.kind == Kind::kNone) {
                    std::memcpy(out, at(x0, y0, z0), bytes);
                    continue;
                }
                for (int32_t c = 0; c < layout.channels; ++c) {
                    float sum = 0.0f;
                    int32_t n = 0;
                    for (uint32_t zz : {z0, z1}) {
                        for (uint32_t yy : {y0, y1}) {
                            for (uint32_t xx : {x0, x1}) {
                                sum += DecodeChannel(layout, at(xx, yy, zz), c);
                                ++n;
                            }
                        }
                    }
                    EncodeChannelRaw(layout, sum / float(n), out, c);
                }
            }
        }
    }
}

uint16_t FloatToHalf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    const auto sign = uint16_t((bits >> 16) & 0x8000u);
    const int32_t exponent = int32_t((bits >> 23) & 0xFF);
    const uint32_t mantissa = bits & 0x7FFFFFu;
    if (exponent == 255) {
        return uint16_t(sign | 0x7C00u | (mantissa != 0 ? 0x200u | (mantissa >> 13) : 0u));
    }
    const int32_t e = exponent - 127 + 15;
    if (e >= 31) {
        return uint16_t(sign | 0x7C00u);
    }
    if (e <= 0) {
        if (e < -10) {
            return sign;
        }
        return uint16_t(sign | ((mantissa | 0x800000u) >> uint32_t(14 - e)));
    }
    return uint16_t(sign | uint32_t(e) << 10 | mantissa >> 13);
}

float HalfToFloat(uint16_t value) {
    const uint32_t sign = uint32_t(value & 0x8000u) << 16;
    const uint32_t exponent = (value >> 10) & 0x1Fu;
    uint32_t mantissa = value & 0x3FFu;
    uint32_t bits;
    if (exponent == 0) {
        if (mantissa == 0) {
            bits = sign;
        } else {
            int32_t e = -1;
            do {
                ++e;
                mantissa <<= 1;
            } while ((mantissa & 0x400u) == 0);
            bits = sign | uint32_t(127 - 15 - e) << 23 | (mantissa & 0x3FFu) << 13;
        }
    } else if (exponent == 31) {
        bits = sign | 0x7F800000u | mantissa << 13;
    } else {
        bits = sign | (exponent + 127 - 15) << 23 | mantissa << 13;
    }
    float result;
    std::memcpy(&result, &bits, 4);
    return result;
}

} // namespace cpu
} // namespace mtl
