#pragma once

#include "Platform/CoreVideo/CoreVideo.h"

#include <cstddef>
#include <cstdint>

// CoreVideo texture caches for either rendering API (chosen by the selected one): the display surfaces'
// CoreVideo-backed targets, and the video and camera textures. Null results are failures, already
// reported.
CFTypeRef CreateTextureCache();
void FlushTextureCache(CFTypeRef cache);
CFTypeRef CreateTextureFromTextureCache(CFTypeRef cache, CVImageBufferRef image, size_t width, size_t height);
uint32_t GetGLTextureFromCVTextureCache(CFTypeRef texture);
mtl::Texture* GetMetalTextureFromCVTextureCache(CFTypeRef texture);
// The one of the two that fits the API, as an integer-sized value.
uintptr_t GetTextureFromCVTextureCache(CFTypeRef texture);
CVPixelBufferRef CreatePixelBufferForTextureCache(size_t width, size_t height);
CFTypeRef CreateReadableTextureFromTextureCache(CFTypeRef cache, size_t width, size_t height,
                                                CVPixelBufferRef* pixelBufferOut);
