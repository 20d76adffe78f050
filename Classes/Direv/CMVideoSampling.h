#pragma once

#include "Platform/AVFoundation/AVFoundation.h"

#include <cstddef>
#include <cstdint>

// Video frames into native textures through the shell's CoreVideo texture cache: one record per video
// source keeps its cache, the texture of the last frame and that frame's image. Main thread only.
struct CMVideoSampling {
    CFTypeRef cvTextureCache = nullptr;
    CFTypeRef cvTextureCacheTexture = nullptr;
    CVImageBufferRef cvImageBuffer = nullptr; // retained
};

// Clears the record and makes its texture cache.
void InitVideoSampling(CMVideoSampling* sampling);
// Releases and clears image, texture and cache, in that order.
void ReleaseVideoSampling(CMVideoSampling* sampling);
// The frame's texture (0 when none could be made); width and height get the frame's size. On OpenGL ES
// the texture samples linearly and clamps to its edges.
intptr_t SampleVideoBuffer(CMVideoSampling* sampling, const CMSampleBufferRef& sampleBuffer, size_t* width,
                           size_t* height);
// The native texture of the last frame, 0 before the first.
intptr_t LastSampledTexture(CMVideoSampling* sampling);

// The shell's texture cache, which sits above this library: installed by the shell at start-up.
struct VideoSamplingServices {
    CFTypeRef (*createTextureCache)() = nullptr;
    void (*flushTextureCache)(CFTypeRef cache) = nullptr;
    CFTypeRef (*createTextureFromTextureCache)(CFTypeRef cache, CVImageBufferRef image, size_t width,
                                               size_t height) = nullptr;
    // The cache texture's GL name or Metal texture, as an integer.
    uintptr_t (*textureFromCacheTexture)(CFTypeRef texture) = nullptr;
    // Whether the selected rendering API is OpenGL ES.
    bool (*usesOpenGLES)() = nullptr;
};
void SetVideoSamplingServices(const VideoSamplingServices& services);
