#include "Runtime/Graphics/Image/ImagePixels.h"

#include "Runtime/Graphics/Image/ImageBlitter.h"
#include "Runtime/Graphics/Image/ImageView.h"
#include "Runtime/Graphics/Image/TextureDecompression.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Math/FloatToHalfConverter.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/StringUtility.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

const char* const kUnsupportedWrite =
    "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats";
const char* const kUnsupportedRead = "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, "
                                     "Alpha8, RGBAFloat, RGBAHalf or one of supported compressed formats.";

void Store16(void* p, uint32_t v) {
    const uint16_t w = static_cast<uint16_t>(v);
    std::memcpy(p, &w, 2);
}
uint32_t Load16(const void* p) {
    uint16_t w;
    std::memcpy(&w, p, 2);
    return w;
}

void StoreBytes(void* pixel, std::initializer_list<uint8_t> bytes) {
    std::memcpy(pixel, bytes.begin(), bytes.size());
}

void StoreHalves(void* pixel, const float* values, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        Store16(static_cast<uint8_t*>(pixel) + 2 * i, FloatToHalf(values[i]));
    }
}

void StoreFloats(void* pixel, const float* values, int32_t count) {
    std::memcpy(pixel, values, sizeof(float) * count);
}

int32_t HalfCount(int32_t format) {
    return format == kTexFormatRHalf ? 1 : format == kTexFormatRGHalf ? 2 : 4;
}

int32_t FloatCount(int32_t format) {
    switch (format) {
        case kTexFormatRFloat:
            return 1;
        case kTexFormatRGFloat:
            return 2;
        case kTexFormatRGBFloat:
            return 3;
        default:
            return 4;
    }
}

bool IsPlainFloat(int32_t format) {
    return format == kTexFormatRFloat || format == kTexFormatRGFloat || format == kTexFormatRGBFloat ||
           format == kTexFormatRGBAFloat;
}

// 0 below zero, the scale above one, else x x scale + 0.5 truncated.
uint32_t Quantise(float x, float scale) {
    if (x < 0.0f) {
        return 0;
    }
    if (x > 1.0f) {
        return static_cast<uint32_t>(scale);
    }
    return static_cast<uint32_t>(x * scale + 0.5f);
}

} // namespace

void WritePixelFromColor32(void* pixel, ColorRGBA32 c, int32_t format) {
    switch (format) {
        case kTexFormatAlpha8:
            StoreBytes(pixel, {c.a});
            return;
        case kTexFormatRGB24:
            StoreBytes(pixel, {c.r, c.g, c.b});
            return;
        case kTexFormatRGBA32:
            StoreBytes(pixel, {c.r, c.g, c.b, c.a});
            return;
        case kTexFormatARGB32:
            StoreBytes(pixel, {c.a, c.r, c.g, c.b});
            return;
        case kTexFormatBGR24:
            StoreBytes(pixel, {c.b, c.g, c.r});
            return;
        case kTexFormatBGRA32:
            StoreBytes(pixel, {c.b, c.g, c.r, c.a});
            return;
        case kTexFormatABGR32:
            StoreBytes(pixel, {c.a, c.b, c.g, c.r});
            return;
        case kTexFormatRGB565:
            Store16(pixel, (c.r >> 3) << 11 | (c.g >> 2) << 5 | (c.b >> 3));
            return;
        case kTexFormatARGB4444:
            Store16(pixel, (c.a >> 4) << 12 | (c.r >> 4) << 8 | (c.g >> 4) << 4 | (c.b >> 4));
            return;
        case kTexFormatRGBA4444:
            Store16(pixel, (c.r >> 4) << 12 | (c.g >> 4) << 8 | (c.b >> 4) << 4 | (c.a >> 4));
            return;
        default:
            break;
    }
    if (IsHalfFormat(format)) {
        const float values[4] = {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
        StoreHalves(pixel, values, HalfCount(format));
    } else if (IsPlainFloat(format)) {
        constexpr float kScale = 1.0f / 255.0f;
        const float values[4] = {c.r * kScale, c.g * kScale, c.b * kScale, c.a * kScale};
        StoreFloats(pixel, values, FloatCount(format));
    } else {
        ReportError(kUnsupportedWrite);
    }
}

void WritePixelFromColor(void* pixel, const ColorRGBAf& c, int32_t format) {
    switch (format) {
        case kTexFormatARGB4444:
            Store16(pixel,
                    Quantise(c.a, 15) << 12 | Quantise(c.r, 15) << 8 | Quantise(c.g, 15) << 4 | Quantise(c.b, 15));
            return;
        case kTexFormatRGBA4444:
            Store16(pixel,
                    Quantise(c.r, 15) << 12 | Quantise(c.g, 15) << 8 | Quantise(c.b, 15) << 4 | Quantise(c.a, 15));
            return;
        case kTexFormatRGB565:
            Store16(pixel, Quantise(c.r, 31) << 11 | Quantise(c.g, 63) << 5 | Quantise(c.b, 31));
            return;
        case kTexFormatAlpha8:
        case kTexFormatRGB24:
        case kTexFormatRGBA32:
        case kTexFormatARGB32:
        case kTexFormatBGR24:
        case kTexFormatBGRA32:
        case kTexFormatABGR32:
            WritePixelFromColor32(pixel,
                                  ColorRGBA32(uint8_t(Quantise(c.r, 255)), uint8_t(Quantise(c.g, 255)),
                                              uint8_t(Quantise(c.b, 255)), uint8_t(Quantise(c.a, 255))),
                                  format);
            return;
        case kTexFormatARGBFloat: {
            const float values[4] = {c.a, c.r, c.g, c.b};
            StoreFloats(pixel, values, 4);
            return;
        }
        default:
            break;
    }
    const float values[4] = {c.r, c.g, c.b, c.a};
    if (IsHalfFormat(format)) {
        StoreHalves(pixel, values, HalfCount(format));
    } else if (IsPlainFloat(format)) {
        StoreFloats(pixel, values, FloatCount(format));
    } else {
        ReportError(kUnsupportedWrite);
    }
}

void ReadPixelAsColor32(const void* pixel, int32_t format, ColorRGBA32& out) {
    const uint8_t* p = static_cast<const uint8_t*>(pixel);
    switch (format) {
        case kTexFormatAlpha8:
            out = ColorRGBA32(255, 255, 255, p[0]);
            return;
        case kTexFormatRGB24:
            out = ColorRGBA32(p[0], p[1], p[2], 255);
            return;
        case kTexFormatBGR24:
            out = ColorRGBA32(p[2], p[1], p[0], 255);
            return;
        case kTexFormatRGBA32:
            out = ColorRGBA32(p[0], p[1], p[2], p[3]);
            return;
        case kTexFormatARGB32:
            out = ColorRGBA32(p[1], p[2], p[3], p[0]);
            return;
        case kTexFormatBGRA32:
            out = ColorRGBA32(p[2], p[1], p[0], p[3]);
            return;
        case kTexFormatRGB565: {
            const uint32_t w = Load16(p);
            const uint32_t r = w >> 11, g = (w >> 5) & 0x3F, b = w & 0x1F;
            out = ColorRGBA32(uint8_t(r << 3 | r >> 2), uint8_t(g << 2 | g >> 4), uint8_t(b << 3 | b >> 2), 255);
            return;
        }
        case kTexFormatARGB4444: {
            const uint32_t w = Load16(p);
            out = ColorRGBA32(uint8_t(((w >> 8) & 0xF) * 17), uint8_t(((w >> 4) & 0xF) * 17), uint8_t((w & 0xF) * 17),
                              uint8_t((w >> 12) * 17));
            return;
        }
        case kTexFormatRGBA4444: {
            const uint32_t w = Load16(p);
            out = ColorRGBA32(uint8_t((w >> 12) * 17), uint8_t(((w >> 8) & 0xF) * 17), uint8_t(((w >> 4) & 0xF) * 17),
                              uint8_t((w & 0xF) * 17));
            return;
        }
        default:
            break;
    }
    if (IsHalfFormat(format) || IsFloatFormat(format)) {
        ColorRGBAf color;
        ReadPixelAsColor(pixel, format, color);
        const float values[4] = {color.r, color.g, color.b, color.a};
        uint8_t bytes[4];
        ColorToColor32(values, bytes);
        out = ColorRGBA32(bytes[0], bytes[1], bytes[2], bytes[3]);
        return;
    }
    ReportError(kUnsupportedRead);
}

void ReadPixelAsColor(const void* pixel, int32_t format, ColorRGBAf& out) {
    const uint8_t* p = static_cast<const uint8_t*>(pixel);
    auto floatAt = [p](int32_t i) {
        float f;
        std::memcpy(&f, p + 4 * i, 4);
        return f;
    };
    auto halfAt = [p](int32_t i) { return HalfToFloat(static_cast<uint16_t>(Load16(p + 2 * i))); };
    switch (format) {
        case kTexFormatAlpha8:
        case kTexFormatRGB24:
        case kTexFormatRGBA32:
        case kTexFormatARGB32:
        case kTexFormatBGR24:
        case kTexFormatBGRA32: {
            ColorRGBA32 c;
            ReadPixelAsColor32(pixel, format, c);
            out = ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
            return;
        }
        case kTexFormatARGB4444:
        case kTexFormatRGBA4444: {
            const uint32_t w = Load16(p);
            constexpr float k = 1.0f / 15.0f;
            const float n[4] = {float(w >> 12) * k, float((w >> 8) & 0xF) * k, float((w >> 4) & 0xF) * k,
                                float(w & 0xF) * k};
            out =
                format == kTexFormatARGB4444 ? ColorRGBAf(n[1], n[2], n[3], n[0]) : ColorRGBAf(n[0], n[1], n[2], n[3]);
            return;
        }
        case kTexFormatRGB565: {
            const uint32_t w = Load16(p);
            out = ColorRGBAf(float(w >> 11) * (1.0f / 31.0f), float((w >> 5) & 0x3F) * (1.0f / 63.0f),
                             float(w & 0x1F) * (1.0f / 31.0f), 1.0f);
            return;
        }
        case kTexFormatRHalf:
            out = ColorRGBAf(halfAt(0), 1.0f, 1.0f, 1.0f);
            return;
        case kTexFormatRGHalf:
            out = ColorRGBAf(halfAt(0), halfAt(1), 1.0f, 1.0f);
            return;
        case kTexFormatRGBAHalf:
            out = ColorRGBAf(halfAt(0), halfAt(1), halfAt(2), halfAt(3));
            return;
        case kTexFormatRFloat:
            out = ColorRGBAf(floatAt(0), 1.0f, 1.0f, 1.0f);
            return;
        case kTexFormatRGFloat:
            out = ColorRGBAf(floatAt(0), floatAt(1), 1.0f, 1.0f);
            return;
        case kTexFormatRGBFloat:
            out = ColorRGBAf(floatAt(0), floatAt(1), floatAt(2), 1.0f);
            return;
        case kTexFormatRGBAFloat:
            out = ColorRGBAf(floatAt(0), floatAt(1), floatAt(2), floatAt(3));
            return;
        case kTexFormatARGBFloat:
            out = ColorRGBAf(floatAt(1), floatAt(2), floatAt(3), floatAt(0));
            return;
        default:
            ReportError(kUnsupportedRead);
            return;
    }
}

int32_t WrapImageCoordinate(int32_t v, int32_t size, int32_t wrapMode) {
    if (wrapMode == kImageWrapClamp) {
        if (v < 0 || size < 1) {
            return 0;
        }
        return std::min(v, size - 1);
    }
    if (size == 0) {
        return 0;
    }
    int64_t value = v;
    if (value < 0) {
        value += (1 - value / size) * size;
    }
    return static_cast<int32_t>(value % size);
}

namespace {

void MapCoordinates(int32_t& x, int32_t& y, int32_t width, int32_t height, int32_t wrapMode) {
    if (x < 0 || x >= width || y < 0 || y >= height) {
        x = WrapImageCoordinate(x, width, wrapMode);
        y = WrapImageCoordinate(y, height, wrapMode);
    }
}

const uint8_t* PixelAddress(const void* data, int32_t width, int32_t format, int32_t x, int32_t y) {
    return static_cast<const uint8_t*>(data) +
           (static_cast<size_t>(y) * width + static_cast<size_t>(x)) * GetBytesPerPixel(format);
}

// The formats whose rectangles are read through the decoders (PVRTC only as the whole image).
bool IsRegionDecoded(int32_t format) {
    return IsETCColorFormat(format) || IsASTCFormat(format);
}

ColorRGBAf ToFloat(uint32_t rgba) {
    constexpr float k = 1.0f / 255.0f;
    return ColorRGBAf((rgba & 0xFF) * k, ((rgba >> 8) & 0xFF) * k, ((rgba >> 16) & 0xFF) * k, (rgba >> 24) * k);
}

template <class Color, class Convert>
bool ReadDecodedRectangle(const void* data, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y,
                          int32_t w, int32_t h, Color* out, Convert convert) {
    int32_t rowLength = 0;
    int32_t edge = 1;
    uint32_t* decoded = DecompressImageRegion(data, width, height, format, x, y, w, h, rowLength, edge);
    if (decoded == nullptr) {
        return false;
    }
    const int32_t offsetX = x % edge;
    const int32_t offsetY = y % edge;
    for (int32_t j = 0; j < h; ++j) {
        for (int32_t i = 0; i < w; ++i) {
            out[static_cast<size_t>(j) * w + i] =
                convert(decoded[static_cast<size_t>(offsetY + j) * rowLength + offsetX + i]);
        }
    }
    ENGINE_FREE(kMemTempAlloc, decoded);
    return true;
}

bool CheckRectangle(int32_t width, int32_t height, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (w <= 0 || h <= 0) {
        ReportError("Width and height must be positive");
        return false;
    }
    char message[256];
    message[0] = 0;
    if (x < 0) {
        snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d < 0)", x);
    }
    if (y < 0) {
        snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d < 0)", y);
    }
    if (int64_t(x) + w > width) {
        snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d + %d > %d)", x, w, width);
    }
    if (int64_t(y) + h > height) {
        snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d + %d > %d)", y, h, height);
    }
    if (message[0] != 0) {
        ReportError(message);
        return false;
    }
    return true;
}

bool IsPixelsReadable(int32_t format) {
    switch (format) {
        case kTexFormatAlpha8:
        case kTexFormatRGB24:
        case kTexFormatRGBA32:
        case kTexFormatARGB32:
        case kTexFormatRGB565:
        case kTexFormatBGRA32:
        case kTexFormatRGBAHalf:
        case kTexFormatRGBAFloat:
            return true;
        default:
            return false;
    }
}

template <class Color, class Decoded, class Read>
bool ReadPixels(const void* data, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y, int32_t w,
                int32_t h, Color* out, Decoded decoded, Read read) {
    if (!CheckRectangle(width, height, x, y, w, h)) {
        return false;
    }
    const bool wholePvrtc = IsPVRTCFormat(format) && x == 0 && y == 0 && w == width && h == height;
    if (IsRegionDecoded(format) || wholePvrtc) {
        return ReadDecodedRectangle(data, width, height, format, x, y, w, h, out, decoded);
    }
    if (!IsPixelsReadable(format)) {
        ReportError(kUnsupportedRead);
        return false;
    }
    for (int32_t j = 0; j < h; ++j) {
        for (int32_t i = 0; i < w; ++i) {
            read(PixelAddress(data, width, format, x + i, y + j), out[static_cast<size_t>(j) * w + i]);
        }
    }
    return true;
}

} // namespace

void SetImagePixel(const ImageView& image, int32_t x, int32_t y, int32_t wrapMode, const ColorRGBAf& color) {
    if (image.GetImageData() == nullptr) {
        return;
    }
    MapCoordinates(x, y, image.GetWidth(), image.GetHeight(), wrapMode);
    WritePixelFromColor(image.GetRowPtr(y) + static_cast<size_t>(x) * GetBytesPerPixel(image.GetFormat()), color,
                        image.GetFormat());
}

ColorRGBAf GetImagePixel(const void* data, int32_t width, int32_t height, int32_t format, int32_t wrapMode, int32_t x,
                         int32_t y) {
    MapCoordinates(x, y, width, height, wrapMode);
    ColorRGBAf color(1.0f, 1.0f, 1.0f, 1.0f);
    if (IsRegionDecoded(format)) {
        GetImagePixels(data, width, height, format, x, y, 1, 1, &color);
        return color;
    }
    if (IsBlockCompressedFormat(format)) {
        ReportError(kUnsupportedRead);
        return color;
    }
    ReadPixelAsColor(PixelAddress(data, width, format, x, y), format, color);
    return color;
}

ColorRGBAf GetImagePixelBilinear(const void* data, int32_t width, int32_t height, int32_t format, int32_t wrapMode,
                                 float u, float v) {
    const float px = u * static_cast<float>(width);
    const float py = v * static_cast<float>(height);
    auto toIndex = [](float f) {
        const double d = std::floor(static_cast<double>(f));
        return static_cast<int32_t>(std::clamp(d, -2147483647.0, 2147483646.0));
    };
    const int32_t x0 = toIndex(px);
    const int32_t y0 = toIndex(py);
    ColorRGBAf c[4] = {ColorRGBAf(1, 1, 1, 1), ColorRGBAf(1, 1, 1, 1), ColorRGBAf(1, 1, 1, 1), ColorRGBAf(1, 1, 1, 1)};
    if (IsBlockCompressedFormat(format) && !IsRegionDecoded(format)) {
        ReportError(kUnsupportedRead);
        return c[0];
    }
    const bool inside = x0 >= 0 && y0 >= 0 && int64_t(x0) + 1 < width && int64_t(y0) + 1 < height;
    if (IsRegionDecoded(format) && inside) {
        GetImagePixels(data, width, height, format, x0, y0, 2, 2, c);
    } else {
        for (int32_t i = 0; i < 4; ++i) {
            const int32_t x = x0 + (i & 1);
            const int32_t y = y0 + (i >> 1);
            c[i] = GetImagePixel(data, width, height, format, wrapMode, x, y);
        }
    }
    const float fx = px - static_cast<float>(x0);
    const float fy = py - static_cast<float>(y0);
    auto mix = [&](float ColorRGBAf::*channel) {
        return (c[0].*channel * (1 - fx) + c[1].*channel * fx) * (1 - fy) +
               (c[2].*channel * (1 - fx) + c[3].*channel * fx) * fy;
    };
    return ColorRGBAf(mix(&ColorRGBAf::r), mix(&ColorRGBAf::g), mix(&ColorRGBAf::b), mix(&ColorRGBAf::a));
}

bool GetImagePixels(const void* data, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y,
                    int32_t blockWidth, int32_t blockHeight, ColorRGBAf* out) {
    return ReadPixels(data, width, height, format, x, y, blockWidth, blockHeight, out, ToFloat,
                      [format](const uint8_t* pixel, ColorRGBAf& color) { ReadPixelAsColor(pixel, format, color); });
}

bool GetImagePixels32(const void* data, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y,
                      int32_t blockWidth, int32_t blockHeight, ColorRGBA32* out) {
    return ReadPixels(
        data, width, height, format, x, y, blockWidth, blockHeight, out,
        [](uint32_t rgba) { return ColorRGBA32::FromWord(rgba); },
        [format](const uint8_t* pixel, ColorRGBA32& color) { ReadPixelAsColor32(pixel, format, color); });
}

uint32_t* DecompressImageRegion(const void* data, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y,
                                int32_t w, int32_t h, int32_t& rowLength, int32_t& blockEdge) {
    const uint8_t* blocks = static_cast<const uint8_t*>(data);
    if (IsPVRTCFormat(format)) {
        rowLength = width;
        blockEdge = 1;
        uint32_t* buffer =
            static_cast<uint32_t*>(ENGINE_MALLOC(kMemTempAlloc, static_cast<size_t>(width) * height * 4));
        DecompressNativeTextureFormat(format, width, height, blocks, width, height, buffer);
        return buffer;
    }
    if (!IsRegionDecoded(format)) {
        return nullptr;
    }
    const int32_t b = IsASTCFormat(format) ? GetASTCBlockEdge(format) : 4;
    const int32_t left = x / b * b;
    const int32_t top = y / b * b;
    const int32_t right = (x + w + b - 1) / b * b;
    const int32_t bottom = (y + h + b - 1) / b * b;
    rowLength = right - left;
    blockEdge = b;
    const int32_t rows = bottom - top;
    uint32_t* buffer = static_cast<uint32_t*>(ENGINE_MALLOC(kMemTempAlloc, static_cast<size_t>(rowLength) * rows * 4));
    for (int32_t strip = 0; strip < rows; strip += b) {
        const size_t offset = static_cast<size_t>(ComputeImageDataSize(std::max(width, b), top + strip, format)) +
                              static_cast<size_t>(ComputeImageDataSize(left, b, format));
        DecompressNativeTextureFormat(format, rowLength, b, blocks + offset, rowLength, b,
                                      buffer + static_cast<size_t>(strip) * rowLength);
    }
    return buffer;
}
