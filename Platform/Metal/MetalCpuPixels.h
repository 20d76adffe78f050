#pragma once

#include "Platform/Metal/Metal.h"

#include <cstdint>

// The CPU form's pixel arithmetic: clear values written in a format, and the box filter of mip maps.
namespace mtl::cpu {

// Bytes of one pixel (0 for block-compressed and unknown formats).
uint32_t BytesPerPixel(PixelFormat format);
// One pixel of the clear colour in the format (sRGB formats encode it); false for formats without a
// pixel form (compressed, depth, stencil).
bool EncodeColor(PixelFormat format, const ClearColor& color, uint8_t* pixel);
// Fills an image of pixels with one pixel value.
void FillPixels(std::vector<uint8_t>& storage, const uint8_t* pixel, uint32_t pixelBytes);
// One level from the one above it: the mean of each 2 x 2 (x 2) block in the formats whose channels it
// can read, the block's first pixel in the others.
void Downsample(PixelFormat format, const std::vector<uint8_t>& source, uint32_t width, uint32_t height, uint32_t depth,
                std::vector<uint8_t>& destination, uint32_t newWidth, uint32_t newHeight, uint32_t newDepth);
uint16_t FloatToHalf(float value);
float HalfToFloat(uint16_t value);

} // namespace mtl::cpu
