#pragma once

#include "Runtime/Math/Vector4.h"

#include <cstdint>

class ImageView;

// Builds levels 1 .. CalculateMipCount - 1 in place behind level 0; each level is depth x height x width
// pixels of max(1, size >> i). Slices of volume levels average two scaled slices of the level above.
void GenerateMipMaps(uint8_t* data, int32_t width, int32_t height, int32_t depth, int32_t format);
// Fills the part of the view outside the valid top-left rectangle by repeating its edge pixels.
void PadImageEdges(const ImageView& image, int32_t validWidth, int32_t validHeight);
// Copies the block rows of a block-compressed level into a destination with longer rows; with clearRest
// the rest of each row and the block rows below are zeroed.
void CopyBlockImageWithPadding(int32_t format, const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight,
                               uint8_t* destination, int32_t destinationWidth, int32_t destinationHeight,
                               bool clearRest);
// Two-channel packed normals (x in byte 3, y in byte 1) to (x, y, z, 255), in place; 4-byte pixels.
void UnpackNormalMapImage(const ImageView& image);
// The decode-values vector with which shaders expand encoded HDR textures of a lightmap usage.
Vector4f GetTextureDecodeValues(int32_t usage, bool linearColorSpace);
Vector4f GetTextureDecodeValuesWithIntensity(int32_t usage, bool linearColorSpace, float intensity);
