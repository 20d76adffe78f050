#pragma once

#include <cstddef>
#include <cstdint>

// Software decoding of block-compressed formats the device cannot sample, into RGBA32 (bytes R, G, B, A;
// rows in block storage order; destination pitch = destination width x 4). Decoders exist for PVRTC,
// ETC1, ETC2 (with EAC alpha) and ASTC; DXT, Crunch, ATC and the single- and two-channel EAC formats are
// recognised but not decoded.

// For block-compressed formats, whether the device cannot sample the format; false for all others.
bool IsCompressedFormatUnsupportedByDevice(int32_t format);
// One console line naming the format's family.
void WarnUnsupportedTextureFormat(int32_t format);
// Decodes a whole width x height image whose blocks take ComputeImageDataSize bytes. PVRTC and ASTC write
// the width x height area only; the ETC formats write whole blocks as far as the destination reaches.
// False, writing nothing, for formats without a decoder. A caller that knows how many bytes it hands over
// passes sourceBytes; debug builds assert that they cover the image.
bool DecompressNativeTextureFormat(int32_t format, int32_t width, int32_t height, const void* source,
                                   int32_t destinationWidth, int32_t destinationHeight, uint32_t* destination,
                                   size_t sourceBytes = SIZE_MAX);
// What an image without a decoder shows on a device that cannot sample it: opaque (128, 128, 255) in
// every one of its width x height RGBA32 pixels (a flat normal, so lit surfaces stay sensible) rather than
// memory nobody wrote.
void FillUndecodedTextureImage(int32_t width, int32_t height, uint32_t* destination);
