#pragma once

#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Math/Color.h"

#include <cstdint>

// One rectangle of pixels in one format; never owns them. Row 0 is the first row in memory (texture
// images keep their bottom row there). Data is null unless the sizes are positive and the format is one
// an image may hold pixels in, so a view of compressed or R16 data never exposes pixels; every operation
// does nothing on a view without data.
class ImageView {
public:
    ImageView() = default;
    ImageView(int32_t width, int32_t height, int32_t rowBytes, int32_t format, void* data) {
        Init(width, height, rowBytes, format, data);
    }
    void Init(int32_t width, int32_t height, int32_t rowBytes, int32_t format, void* data);

    int32_t GetFormat() const { return m_Format; }
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    int32_t GetRowBytes() const { return m_RowBytes; }
    uint8_t* GetImageData() const { return m_Data; }
    uint8_t* GetRowPtr(int32_t y) const { return m_Data + static_cast<intptr_t>(y) * m_RowBytes; }

protected:
    int32_t m_Format = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_RowBytes = 0;
    uint8_t* m_Data = nullptr;
};

// An image view owning its block (texture label, 16-byte aligned, height x row bytes plus the format's
// slack). Row bytes are always width x bytes per pixel. Contents of a new block are not initialised.
class ImageBuffer : public ImageView {
public:
    ImageBuffer() = default;
    ImageBuffer(int32_t width, int32_t height, int32_t format);
    ~ImageBuffer();
    ImageBuffer(const ImageBuffer&) = delete;
    ImageBuffer& operator=(const ImageBuffer&) = delete;

    // New sizes and format; the block stays when it is large enough (exactly as large with exact set),
    // contents are not preserved either way.
    void Reformat(int32_t width, int32_t height, int32_t format, bool exact);
    void CopyFrom(const ImageView& source, bool exact);
    // Blits the pixels into a new block of the new size and format with the given mode.
    void Rescale(int32_t width, int32_t height, int32_t format, int32_t mode);
    void RescaleIfNeeded(int32_t width, int32_t height, int32_t format, int32_t mode);

private:
    static uint8_t* AllocateBlock(int32_t width, int32_t height, int32_t format);
    void FreeBlock();
};

enum ImageBlitMode : int32_t {
    BlitNoScale = 0,
    BlitPoint = 1,
    BlitBilinear = 2,
    BlitHighQuality = 3,
};

// Clear mask bits.
enum : int32_t {
    kClearColorChannels = 1,
    kClearAlphaChannel = 2,
};

// Copies source into destination, converting and (modes 1-3) scaling; sRGB matters only for BlitHighQuality.
void BlitImage(const ImageView& destination, const ImageView& source, bool sRGB = false, int32_t mode = BlitNoScale);
// The whole source with its top-left corner at (x, y), clipped to the destination.
void BlitImageAt(const ImageView& destination, int32_t x, int32_t y, const ImageView& source);
// Writes the colour into every pixel, only into the channels the mask selects.
void ClearImage(const ImageView& image, ColorRGBA32 color, int32_t clearMask);
void FlipImageY(const ImageView& image);
// A view of a sub-rectangle sharing the parent's pixels and row bytes; negative corners count as 0.
ImageView ClipImage(const ImageView& image, int32_t x, int32_t y, int32_t width, int32_t height);
// Resamples with stb_image_resize; both views must be in one of its work formats.
void ResizeImageHighQuality(const ImageView& source, const ImageView& destination, bool sRGB);
