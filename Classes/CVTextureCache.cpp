#include "Classes/CVTextureCache.h"

#include "Classes/DirevAppController.h"
#include "Classes/DisplayManager.h"
#include "Platform/Metal/MetalShellServices.h"
#include "Platform/Shell/ShellRunLoop.h"

#include <GLES3/gl3.h>
// The extension header needs the core header's types first.
#include <GLES2/gl2ext.h>

#include <cstdio>

namespace {

bool UsesMetal() {
    return DirevSelectedRenderingAPI() == apiMetal;
}

EAGLContext* MainDisplayContext() {
    DisplayManager* manager = DisplayManager::InstanceIfCreated();
    DisplayConnection* main = manager != nullptr ? manager->MainDisplay() : nullptr;
    DirevDisplaySurfaceGLES* surface = main != nullptr && main->Surface() != nullptr ? main->SurfaceGLES() : nullptr;
    return surface != nullptr ? surface->context.get() : nullptr;
}

} // namespace

CFTypeRef CreateTextureCache() {
    CVReturn error = kCVReturnSuccess;
    CFTypeRef cache = nullptr;
    if (UsesMetal()) {
        CVMetalTextureCacheRef made = nullptr;
        error = CVMetalTextureCacheCreate(nullptr, nullptr, DirevGetMetalDevice(), nullptr, &made);
        cache = made;
    } else {
        CVOpenGLESTextureCacheRef made = nullptr;
        error = CVOpenGLESTextureCacheCreate(nullptr, nullptr, MainDisplayContext(), nullptr, &made);
        cache = made;
    }
    if (error != kCVReturnSuccess) {
        std::printf("Error at CVOpenGLESTextureCacheCreate: %d", error);
        return nullptr;
    }
    return cache;
}

void FlushTextureCache(CFTypeRef cache) {
    if (UsesMetal()) {
        CVMetalTextureCacheFlush(static_cast<CVMetalTextureCacheRef>(cache), 0);
    } else {
        CVOpenGLESTextureCacheFlush(static_cast<CVOpenGLESTextureCacheRef>(cache), 0);
    }
}

CFTypeRef CreateTextureFromTextureCache(CFTypeRef cache, CVImageBufferRef image, size_t width, size_t height) {
    CVReturn error = kCVReturnSuccess;
    CFTypeRef texture = nullptr;
    if (UsesMetal()) {
        CVMetalTextureRef made = nullptr;
        error = CVMetalTextureCacheCreateTextureFromImage(
            nullptr, static_cast<CVMetalTextureCacheRef>(cache), image, nullptr, mtl::kPixelFormatBGRA8Unorm,
            static_cast<uint32_t>(width), static_cast<uint32_t>(height), 0, &made);
        texture = made;
    } else {
        CVOpenGLESTextureRef made = nullptr;
        error = CVOpenGLESTextureCacheCreateTextureFromImage(
            nullptr, static_cast<CVOpenGLESTextureCacheRef>(cache), image, nullptr, GL_TEXTURE_2D, GL_RGBA,
            static_cast<int32_t>(width), static_cast<int32_t>(height), GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0, &made);
        texture = made;
    }
    if (error != kCVReturnSuccess) {
        std::printf("Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d", error);
        return nullptr;
    }
    return texture;
}

uint32_t GetGLTextureFromCVTextureCache(CFTypeRef texture) {
    if (DirevSelectedRenderingAPI() == apiMetal) {
        PlatformAssertionFailure("DirevSelectedRenderingAPI() != apiMetal");
    }
    return CVOpenGLESTextureGetName(static_cast<CVOpenGLESTextureRef>(texture));
}

mtl::Texture* GetMetalTextureFromCVTextureCache(CFTypeRef texture) {
    if (DirevSelectedRenderingAPI() != apiMetal) {
        PlatformAssertionFailure("DirevSelectedRenderingAPI() == apiMetal");
    }
    return CVMetalTextureGetTexture(static_cast<CVMetalTextureRef>(texture));
}

uintptr_t GetTextureFromCVTextureCache(CFTypeRef texture) {
    if (UsesMetal()) {
        return reinterpret_cast<uintptr_t>(GetMetalTextureFromCVTextureCache(texture));
    }
    return GetGLTextureFromCVTextureCache(texture);
}

CVPixelBufferRef CreatePixelBufferForTextureCache(size_t width, size_t height) {
    CVPixelBufferAttributes attributes;
    attributes.pixelFormat = kCVPixelFormatType_32BGRA;
    attributes.width = static_cast<uint32_t>(width);
    attributes.height = static_cast<uint32_t>(height);
    attributes.metalCompatibility = UsesMetal();
    attributes.openGLESCompatibility = !UsesMetal();
    attributes.ioSurfaceProperties = true;
    CVPixelBufferRef buffer = nullptr;
    CVPixelBufferCreate(nullptr, attributes.width, attributes.height, kCVPixelFormatType_32BGRA, &attributes, &buffer);
    return buffer;
}

CFTypeRef CreateReadableTextureFromTextureCache(CFTypeRef cache, size_t width, size_t height,
                                                CVPixelBufferRef* pixelBufferOut) {
    CVPixelBufferRef buffer = CreatePixelBufferForTextureCache(width, height);
    *pixelBufferOut = buffer;
    return CreateTextureFromTextureCache(cache, buffer, width, height);
}
