#pragma once

#include "Runtime/Math/Color.h"

#include <cstdint>

class ImageView;

// Wrap modes of the coordinate mapping: clamp, any other value repeats.
enum : int32_t {
    kImageWrapRepeat = 0,
    kImageWrapClamp = 1,
};

// Single pixels in the uncompressed formats; an unsupported format is reported and nothing is written
// (or the output stays as it was).
void WritePixelFromColor32(void* pixel, ColorRGBA32 color, int32_t format);
void WritePixelFromColor(void* pixel, const ColorRGBAf& color, int32_t format);
void ReadPixelAsColor32(const void* pixel, int32_t format, ColorRGBA32& out);
void ReadPixelAsColor(const void* pixel, int32_t format, ColorRGBAf& out);

// Maps an index outside 0..size-1 by the wrap mode.
int32_t WrapImageCoordinate(int32_t v, int32_t size, int32_t wrapMode);

void SetImagePixel(const ImageView& image, int32_t x, int32_t y, int32_t wrapMode, const ColorRGBAf& color);
// Pixel blocks are one level of width x height pixels in memory order; ETC, ETC2 and ASTC are decoded.
ColorRGBAf GetImagePixel(const void* data, int32_t width, int32_t height, int32_t format, int32_t wrapMode, int32_t x,
                         int32_t y);
ColorRGBAf GetImagePixelBilinear(const void* data, int32_t width, int32_t height, int32_t format, int32_t wrapMode,
                                 float u, float v);
// A rectangle packed row by row (blockWidth entries per row, from row y). False (reported) for bad
// rectangles and formats; PVRTC data only as the whole image.
bool GetImagePixels(const void* data, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y,
                    int32_t blockWidth, int32_t blockHeight, ColorRGBAf* out);
bool GetImagePixels32(const void* data, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y,
                      int32_t blockWidth, int32_t blockHeight, ColorRGBA32* out);

// Decodes the blocks covering a rectangle into a temporary RGBA32 buffer (temporary label; the caller
// frees it with ENGINE_FREE). PVRTC decodes the whole image (block edge 1); other formats align the
// rectangle outwards to whole blocks, so pixel (x, y) is at (x mod blockEdge, y mod blockEdge) in a row of
// rowLength pixels. Null for formats without a decoder.
uint32_t* DecompressImageRegion(const void* data, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y,
                                int32_t w, int32_t h, int32_t& rowLength, int32_t& blockEdge);
