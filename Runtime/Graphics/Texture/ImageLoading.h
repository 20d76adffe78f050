#pragma once

#include <cstdint>

class Texture2D;

// Fills a texture from PNG or JPEG bytes (chosen by the first byte: 0xFF JPEG as RGB24, 0x89 PNG as
// ARGB32), resized to the image and bottom row first. Bytes that cannot be decoded leave the 8x8 RGB24
// error image (a red question mark on white) and answer false. The texture is always decoded
// uncompressed: there is no DXT compressor, so `compress` is not used. With markNonReadable the CPU
// copy is dropped after the upload.
bool LoadImage(Texture2D& texture, const void* data, uint32_t length, bool compress, bool markNonReadable);
// LoadImage, then the upload (with mip-map generation) of what it installed, the error image too.
bool LoadImageAndUpload(Texture2D& texture, const void* data, uint32_t length, bool compress, bool markNonReadable);
