#include "Classes/Direv/CMVideoSampling.h"

#include <GLES3/gl3.h>

#include <cstdio>

namespace {

constexpr const char* kModule = "Classes/Direv/CMVideoSampling.cpp";

VideoSamplingServices g_Services;

void CheckGLError(int line) {
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        std::printf("OpenGLES error 0x%04X in %s:%i\n", error, kModule, line);
    }
}

#define GLES_CHK(call)                                                                                                 \
    do {                                                                                                               \
        call;                                                                                                          \
        CheckGLError(__LINE__);                                                                                        \
    } while (false)

void ReleaseAndClear(CFTypeRef& object) {
    if (object != nullptr) {
        CFRelease(object);
        object = nullptr;
    }
}

void ReleaseImage(CMVideoSampling* sampling) {
    if (sampling->cvImageBuffer != nullptr) {
        CFRelease(sampling->cvImageBuffer);
        sampling->cvImageBuffer = nullptr;
    }
}

// Linear filtering and edge clamping on the frame's texture; the 2D binding is put back afterwards.
void SetFrameSampling(GLuint name) {
    GLint previous = 0;
    GLES_CHK(glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous));
    GLES_CHK(glBindTexture(GL_TEXTURE_2D, name));
    GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
    GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
    GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
    GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
    GLES_CHK(glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous)));
}

} // namespace

void SetVideoSamplingServices(const VideoSamplingServices& services) {
    g_Services = services;
}

void InitVideoSampling(CMVideoSampling* sampling) {
    *sampling = CMVideoSampling{};
    if (g_Services.createTextureCache != nullptr) {
        sampling->cvTextureCache = g_Services.createTextureCache();
    }
}

void ReleaseVideoSampling(CMVideoSampling* sampling) {
    ReleaseImage(sampling);
    ReleaseAndClear(sampling->cvTextureCacheTexture);
    ReleaseAndClear(sampling->cvTextureCache);
}

intptr_t SampleVideoBuffer(CMVideoSampling* sampling, const CMSampleBufferRef& sampleBuffer, size_t* width,
                           size_t* height) {
    ReleaseImage(sampling);
    CVImageBufferRef image = CMSampleBufferGetImageBuffer(sampleBuffer);
    if (image != nullptr) {
        image->Retain();
    }
    sampling->cvImageBuffer = image;
    const size_t w = image != nullptr ? image->Width() : 0;
    const size_t h = image != nullptr ? image->Height() : 0;
    if (width != nullptr) {
        *width = w;
    }
    if (height != nullptr) {
        *height = h;
    }
    if (sampling->cvTextureCacheTexture != nullptr) {
        ReleaseAndClear(sampling->cvTextureCacheTexture);
        g_Services.flushTextureCache(sampling->cvTextureCache);
    }
    if (image == nullptr || sampling->cvTextureCache == nullptr ||
        g_Services.createTextureFromTextureCache == nullptr) {
        return 0;
    }
    sampling->cvTextureCacheTexture = g_Services.createTextureFromTextureCache(sampling->cvTextureCache, image, w, h);
    if (sampling->cvTextureCacheTexture == nullptr) {
        return 0;
    }
    const uintptr_t texture = g_Services.textureFromCacheTexture(sampling->cvTextureCacheTexture);
    if (g_Services.usesOpenGLES != nullptr && g_Services.usesOpenGLES()) {
        SetFrameSampling(static_cast<GLuint>(texture));
    }
    return static_cast<intptr_t>(texture);
}

intptr_t LastSampledTexture(CMVideoSampling* sampling) {
    if (sampling->cvTextureCacheTexture == nullptr || g_Services.textureFromCacheTexture == nullptr) {
        return 0;
    }
    return static_cast<intptr_t>(g_Services.textureFromCacheTexture(sampling->cvTextureCacheTexture));
}
