#include "Runtime/Graphics/Image/ImageView.h"

#include "Runtime/Graphics/Image/ImageBlitter.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Memory/MemoryManager.h"

#include <stb/stb_image_resize.h>

#include <algorithm>
#include <cstring>

void ImageView::Init(int32_t width, int32_t height, int32_t rowBytes, int32_t format, void* data) {
    m_Width = width;
    m_Height = height;
    m_RowBytes = rowBytes;
    m_Format = format;
    const bool valid = width > 0 && height > 0 && format >= 1 && IsImageFormat(format);
    m_Data = valid ? static_cast<uint8_t*>(data) : nullptr;
}

uint8_t* ImageBuffer::AllocateBlock(int32_t width, int32_t height, int32_t format) {
    if (width <= 0 || height <= 0 || format < 1 || !IsImageFormat(format)) {
        return nullptr;
    }
    // Sizes whose height x row bytes leave 32 bits get no block, like an invalid view.
    const int64_t rowBytes = static_cast<int64_t>(width) * GetBytesPerPixel(format);
    const int64_t bytes = rowBytes * height;
    if (rowBytes > INT32_MAX || bytes > INT32_MAX) {
        return nullptr;
    }
    return static_cast<uint8_t*>(EngineAllocateWithOptions(static_cast<size_t>(bytes) + GetImageAllocationSlack(format),
                                                           16, kMemTexture, kAllocateOptionNone, "", __LINE__));
}

void ImageBuffer::FreeBlock() {
    ENGINE_FREE(kMemTexture, m_Data);
    m_Data = nullptr;
}

ImageBuffer::ImageBuffer(int32_t width, int32_t height, int32_t format) {
    m_Width = width;
    m_Height = height;
    m_Format = format;
    m_RowBytes = ComputeRowBytes(width, format);
    m_Data = AllocateBlock(width, height, format);
}

ImageBuffer::~ImageBuffer() {
    FreeBlock();
}

void ImageBuffer::Reformat(int32_t width, int32_t height, int32_t format, bool exact) {
    const int64_t oldMeasure = static_cast<int64_t>(m_Height) * m_RowBytes + GetBytesPerPixel(m_Format);
    const int32_t rowBytes = ComputeRowBytes(width, format);
    const int64_t newMeasure = static_cast<int64_t>(height) * rowBytes + GetBytesPerPixel(format);
    const bool keep = m_Data != nullptr && (exact ? oldMeasure == newMeasure : oldMeasure >= newMeasure);
    m_Width = width;
    m_Height = height;
    m_Format = format;
    m_RowBytes = rowBytes;
    const bool valid = width > 0 && height > 0 && format >= 1 && IsImageFormat(format);
    if (keep && valid) {
        return;
    }
    FreeBlock();
    m_Data = AllocateBlock(width, height, format);
}

void ImageBuffer::CopyFrom(const ImageView& source, bool exact) {
    if (&source == this) {
        return;
    }
    Reformat(source.GetWidth(), source.GetHeight(), source.GetFormat(), exact);
    BlitImage(*this, source, false, BlitNoScale);
}

void ImageBuffer::Rescale(int32_t width, int32_t height, int32_t format, int32_t mode) {
    uint8_t* block = AllocateBlock(width, height, format);
    const ImageView target(width, height, ComputeRowBytes(width, format), format, block);
    BlitImage(target, *this, false, mode);
    FreeBlock();
    m_Width = width;
    m_Height = height;
    m_Format = format;
    m_RowBytes = target.GetRowBytes();
    m_Data = block;
}

void ImageBuffer::RescaleIfNeeded(int32_t width, int32_t height, int32_t format, int32_t mode) {
    if (width != m_Width || height != m_Height || format != m_Format) {
        Rescale(width, height, format, mode);
    }
}

namespace {

// The work format of high-quality resampling for a pair of formats; 0 when none fits.
int32_t HighQualityWorkFormat(int32_t source, int32_t destination) {
    static const int32_t kWorkFormats[] = {kTexFormatAlpha8,   kTexFormatRGB24,     kTexFormatBGR24,
                                           kTexFormatRGBA32,   kTexFormatBGRA32,    kTexFormatARGB32,
                                           kTexFormatRGBFloat, kTexFormatARGBFloat, kTexFormatRGBAFloat};
    for (int32_t format : kWorkFormats) {
        if (format == source || format == destination) {
            return format;
        }
    }
    auto either = [&](int32_t f) { return source == f || destination == f; };
    if (either(kTexFormatARGB4444)) {
        return kTexFormatARGB32;
    }
    if (either(kTexFormatRGBA4444)) {
        return kTexFormatRGBA32;
    }
    if (either(kTexFormatRGB565)) {
        return kTexFormatRGB24;
    }
    return 0;
}

void BlitHighQualityImage(const ImageView& destination, const ImageView& source, bool sRGB) {
    const int32_t work = HighQualityWorkFormat(source.GetFormat(), destination.GetFormat());
    const bool sourceIn = source.GetFormat() == work;
    const bool destinationIn = destination.GetFormat() == work;
    if (sourceIn && destinationIn) {
        ResizeImageHighQuality(source, destination, sRGB);
    } else if (sourceIn) {
        ImageBuffer resized(destination.GetWidth(), destination.GetHeight(), work);
        ResizeImageHighQuality(source, resized, sRGB);
        BlitImage(destination, resized, sRGB, BlitNoScale);
    } else if (destinationIn) {
        ImageBuffer converted(source.GetWidth(), source.GetHeight(), work);
        BlitImage(converted, source, sRGB, BlitNoScale);
        ResizeImageHighQuality(converted, destination, sRGB);
    } else {
        ImageBuffer converted(source.GetWidth(), source.GetHeight(), work);
        BlitImage(converted, source, sRGB, BlitNoScale);
        ImageBuffer resized(destination.GetWidth(), destination.GetHeight(), work);
        ResizeImageHighQuality(converted, resized, sRGB);
        BlitImage(destination, resized, sRGB, BlitNoScale);
    }
}

struct ResizeChannels {
    int32_t channels;
    int32_t alpha;
    bool isFloat;
};

bool GetResizeChannels(int32_t format, ResizeChannels& out) {
    switch (format) {
        case kTexFormatAlpha8:
            out = {1, 0, false};
            return true;
        case kTexFormatRGB24:
        case kTexFormatBGR24:
            out = {3, STBIR_ALPHA_CHANNEL_NONE, false};
            return true;
        case kTexFormatRGBA32:
        case kTexFormatBGRA32:
            out = {4, 3, false};
            return true;
        case kTexFormatARGB32:
            out = {4, 0, false};
            return true;
        case kTexFormatARGBFloat:
            out = {4, 0, true};
            return true;
        case kTexFormatRGBAFloat:
            out = {4, 3, true};
            return true;
        case kTexFormatRGBFloat:
            out = {3, STBIR_ALPHA_CHANNEL_NONE, true};
            return true;
        default:
            return false;
    }
}

// Offset of pixel (x, y) of a view.
uint8_t* PixelAt(const ImageView& view, int32_t x, int32_t y) {
    return view.GetRowPtr(y) + static_cast<intptr_t>(x) * GetBytesPerPixel(view.GetFormat());
}

} // namespace

void ResizeImageHighQuality(const ImageView& source, const ImageView& destination, bool sRGB) {
    ResizeChannels channels;
    if (source.GetImageData() == nullptr || destination.GetImageData() == nullptr ||
        source.GetFormat() != destination.GetFormat() || !GetResizeChannels(source.GetFormat(), channels)) {
        return;
    }
    const stbir_filter horizontal =
        destination.GetWidth() < source.GetWidth() ? STBIR_FILTER_MITCHELL : STBIR_FILTER_CUBICBSPLINE;
    const stbir_filter vertical =
        destination.GetHeight() < source.GetHeight() ? STBIR_FILTER_MITCHELL : STBIR_FILTER_CUBICBSPLINE;
    stbir_resize(source.GetImageData(), source.GetWidth(), source.GetHeight(), source.GetRowBytes(),
                 destination.GetImageData(), destination.GetWidth(), destination.GetHeight(), destination.GetRowBytes(),
                 channels.isFloat ? STBIR_TYPE_FLOAT : STBIR_TYPE_UINT8, channels.channels, channels.alpha, 0,
                 STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP, horizontal, vertical,
                 sRGB ? STBIR_COLORSPACE_SRGB : STBIR_COLORSPACE_LINEAR, nullptr);
}

void BlitImage(const ImageView& destination, const ImageView& source, bool sRGB, int32_t mode) {
    if (destination.GetImageData() == nullptr || source.GetImageData() == nullptr || mode < 0 ||
        mode > BlitHighQuality) {
        return;
    }
    if (mode == BlitHighQuality) {
        BlitHighQualityImage(destination, source, sRGB);
        return;
    }
    BlitImageConvertAndScale(source, destination, mode);
}

void BlitImageAt(const ImageView& destination, int32_t x, int32_t y, const ImageView& source) {
    if (destination.GetImageData() == nullptr || source.GetImageData() == nullptr) {
        return;
    }
    const int64_t x0 = std::max<int64_t>(0, x);
    const int64_t y0 = std::max<int64_t>(0, y);
    const int64_t width =
        std::max<int64_t>(0, std::min<int64_t>(destination.GetWidth(), int64_t(x) + source.GetWidth()) - x0);
    const int64_t height =
        std::max<int64_t>(0, std::min<int64_t>(destination.GetHeight(), int64_t(y) + source.GetHeight()) - y0);
    if (width == 0 || height == 0) {
        return;
    }
    const int32_t w = static_cast<int32_t>(width);
    const int32_t h = static_cast<int32_t>(height);
    const ImageView to(w, h, destination.GetRowBytes(), destination.GetFormat(),
                       PixelAt(destination, static_cast<int32_t>(x0), static_cast<int32_t>(y0)));
    const ImageView from(w, h, source.GetRowBytes(), source.GetFormat(),
                         PixelAt(source, static_cast<int32_t>(x0 - x), static_cast<int32_t>(y0 - y)));
    BlitImage(to, from, false, BlitNoScale);
}

namespace {

int32_t HighestBit(uint32_t mask) {
    return 31 - __builtin_clz(mask);
}

uint32_t PackClearChannel(const FormatChannel& channel, uint8_t value) {
    if (channel.mask == 0) {
        return 0;
    }
    const int32_t top = HighestBit(channel.mask);
    const uint32_t shifted = top >= 7 ? uint32_t(value) << (top - 7) : uint32_t(value) >> (7 - top);
    return shifted & channel.mask;
}

} // namespace

void ClearImage(const ImageView& image, ColorRGBA32 color, int32_t clearMask) {
    if (image.GetImageData() == nullptr) {
        return;
    }
    if (IsHalfFormat(image.GetFormat()) || IsFloatFormat(image.GetFormat())) {
        ReportError("Clearing float images not supported in player");
        return;
    }
    const FormatChannelLayout& layout = GetFormatChannelLayout(image.GetFormat());
    const uint32_t packed = PackClearChannel(layout.red, color.r) | PackClearChannel(layout.green, color.g) |
                            PackClearChannel(layout.blue, color.b) | PackClearChannel(layout.alpha, color.a);
    uint32_t writeMask = 0;
    if (clearMask & kClearColorChannels) {
        writeMask |= layout.red.mask | layout.green.mask | layout.blue.mask;
    }
    if (clearMask & kClearAlphaChannel) {
        writeMask |= layout.alpha.mask;
    }
    const int32_t bytes = GetBytesPerPixel(image.GetFormat());
    if (bytes < 1 || bytes > 4) {
        return;
    }
    for (int32_t y = 0; y < image.GetHeight(); ++y) {
        uint8_t* p = image.GetRowPtr(y);
        for (int32_t x = 0; x < image.GetWidth(); ++x, p += bytes) {
            uint32_t old = 0;
            std::memcpy(&old, p, bytes);
            const uint32_t value = (packed & writeMask) | (old & ~writeMask);
            std::memcpy(p, &value, bytes);
        }
    }
}

void FlipImageY(const ImageView& image) {
    if (image.GetImageData() == nullptr || image.GetHeight() <= 1) {
        return;
    }
    const size_t bytes = static_cast<size_t>(image.GetWidth()) * GetBytesPerPixel(image.GetFormat());
    uint8_t temp[256];
    for (int32_t top = 0, bottom = image.GetHeight() - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = image.GetRowPtr(top);
        uint8_t* b = image.GetRowPtr(bottom);
        for (size_t done = 0; done < bytes; done += sizeof(temp)) {
            const size_t n = std::min(sizeof(temp), bytes - done);
            std::memcpy(temp, a + done, n);
            std::memcpy(a + done, b + done, n);
            std::memcpy(b + done, temp, n);
        }
    }
}

ImageView ClipImage(const ImageView& image, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (image.GetImageData() == nullptr) {
        return ImageView(0, 0, 0, image.GetFormat(), nullptr);
    }
    const int32_t cx = x < 0 ? 0 : std::min(x, image.GetWidth());
    const int32_t cy = std::clamp(y, 0, image.GetHeight());
    int32_t w = static_cast<int32_t>(std::min<int64_t>(int64_t(width) + cx, image.GetWidth()) - cx);
    int32_t h = static_cast<int32_t>(std::min<int64_t>(int64_t(height) + cy, image.GetHeight()) - cy);
    if (w <= 0 || h <= 0) {
        w = h = 0;
    }
    return ImageView(w, h, image.GetRowBytes(), image.GetFormat(), PixelAt(image, cx, cy));
}
