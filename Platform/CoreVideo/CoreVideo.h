#pragma once

#include "Platform/Metal/Metal.h"

#include <cstdint>
#include <vector>

// Our CoreVideo: pixel buffers of BGRA bytes in memory, and texture caches that make textures over them.
// An OpenGL ES cache texture is a GL texture filled from the buffer's bytes when it is made and at each
// flush of its cache; a Metal cache texture is a Platform/Metal texture filled the same way. Objects are
// reference counted (CFRelease gives one retain back). Main thread only; GL calls need a current context.

using CVReturn = int32_t;
enum : CVReturn {
    kCVReturnSuccess = 0,
    kCVReturnError = -6660,
    kCVReturnInvalidArgument = -6661,
    kCVReturnAllocationFailed = -6662,
};
constexpr uint32_t kCVPixelFormatType_32BGRA = 0x42475241; // 'BGRA'

using CFTypeRef = mtl::Object*;
void CFRelease(CFTypeRef object);

// What a pixel buffer is asked to be (the attribute dictionary's keys).
struct CVPixelBufferAttributes {
    uint32_t pixelFormat = kCVPixelFormatType_32BGRA;
    uint32_t width = 0, height = 0;
    bool metalCompatibility = false;
    bool openGLESCompatibility = false;
    bool ioSurfaceProperties = false; // an (empty) surface-properties dictionary was given
};

class CVPixelBuffer : public mtl::Object {
public:
    uint32_t Width() const { return m_Width; }
    uint32_t Height() const { return m_Height; }
    size_t BytesPerRow() const { return static_cast<size_t>(m_Width) * 4; }
    uint8_t* BaseAddress() { return m_Bytes.data(); }
    const CVPixelBufferAttributes& Attributes() const { return m_Attributes; }

private:
    friend CVReturn CVPixelBufferCreate(void*, uint32_t, uint32_t, uint32_t, const CVPixelBufferAttributes*,
                                        CVPixelBuffer**);
    CVPixelBuffer(uint32_t width, uint32_t height, const CVPixelBufferAttributes& attributes);
    uint32_t m_Width, m_Height;
    CVPixelBufferAttributes m_Attributes;
    std::vector<uint8_t> m_Bytes;
};
using CVPixelBufferRef = CVPixelBuffer*;
using CVImageBufferRef = CVPixelBuffer*;

CVReturn CVPixelBufferCreate(void* allocator, uint32_t width, uint32_t height, uint32_t pixelFormat,
                             const CVPixelBufferAttributes* attributes, CVPixelBufferRef* pixelBufferOut);

// --- OpenGL ES texture cache ---
class EAGLContext;
class CVOpenGLESTextureCache;
class CVOpenGLESTexture : public mtl::Object {
public:
    ~CVOpenGLESTexture() override;
    uint32_t Name() const { return m_Name; }
    uint32_t Target() const { return m_Target; }

private:
    friend class CVOpenGLESTextureCache;
    CVOpenGLESTexture(CVOpenGLESTextureCache* cache, CVPixelBuffer* buffer, uint32_t target, uint32_t name);
    void Upload();
    CVOpenGLESTextureCache* m_Cache;
    mtl::Ref<CVPixelBuffer> m_Buffer;
    uint32_t m_Target, m_Name;
};
class CVOpenGLESTextureCache : public mtl::Object {
public:
    ~CVOpenGLESTextureCache() override;
    EAGLContext* Context() const { return m_Context; }
    CVReturn CreateTexture(CVPixelBuffer* image, uint32_t target, int32_t internalFormat, int32_t width, int32_t height,
                           uint32_t format, uint32_t type, size_t plane, CVOpenGLESTexture** out);
    void Flush();

private:
    friend class CVOpenGLESTexture;
    friend CVReturn CVOpenGLESTextureCacheCreate(void*, const void*, EAGLContext*, const void*,
                                                 CVOpenGLESTextureCache**);
    explicit CVOpenGLESTextureCache(EAGLContext* context) : m_Context(context) {}
    EAGLContext* m_Context;
    std::vector<CVOpenGLESTexture*> m_Textures; // live ones, not retained
};
using CVOpenGLESTextureCacheRef = CVOpenGLESTextureCache*;
using CVOpenGLESTextureRef = CVOpenGLESTexture*;

CVReturn CVOpenGLESTextureCacheCreate(void* allocator, const void* cacheAttributes, EAGLContext* context,
                                      const void* textureAttributes, CVOpenGLESTextureCacheRef* cacheOut);
CVReturn CVOpenGLESTextureCacheCreateTextureFromImage(void* allocator, CVOpenGLESTextureCacheRef cache,
                                                      CVImageBufferRef image, const void* textureAttributes,
                                                      uint32_t target, int32_t internalFormat, int32_t width,
                                                      int32_t height, uint32_t format, uint32_t type, size_t plane,
                                                      CVOpenGLESTextureRef* textureOut);
uint32_t CVOpenGLESTextureGetName(CVOpenGLESTextureRef texture);
void CVOpenGLESTextureCacheFlush(CVOpenGLESTextureCacheRef cache, uint64_t options);

// --- Metal texture cache ---
class CVMetalTextureCache;
class CVMetalTexture : public mtl::Object {
public:
    ~CVMetalTexture() override;
    mtl::Texture* GetTexture() const { return m_Texture.Get(); }

private:
    friend class CVMetalTextureCache;
    CVMetalTexture(CVMetalTextureCache* cache, CVPixelBuffer* buffer, mtl::Ref<mtl::Texture> texture);
    void Upload();
    CVMetalTextureCache* m_Cache;
    mtl::Ref<CVPixelBuffer> m_Buffer;
    mtl::Ref<mtl::Texture> m_Texture;
};
class CVMetalTextureCache : public mtl::Object {
public:
    ~CVMetalTextureCache() override;
    mtl::Device* GetDevice() const { return m_Device.Get(); }
    CVReturn CreateTexture(CVPixelBuffer* image, mtl::PixelFormat format, uint32_t width, uint32_t height, size_t plane,
                           CVMetalTexture** out);
    void Flush();

private:
    friend class CVMetalTexture;
    friend CVReturn CVMetalTextureCacheCreate(void*, const void*, mtl::Device*, const void*, CVMetalTextureCache**);
    explicit CVMetalTextureCache(mtl::Device* device) : m_Device(mtl::Ref<mtl::Device>::Share(device)) {}
    mtl::Ref<mtl::Device> m_Device;
    std::vector<CVMetalTexture*> m_Textures;
};
using CVMetalTextureCacheRef = CVMetalTextureCache*;
using CVMetalTextureRef = CVMetalTexture*;

CVReturn CVMetalTextureCacheCreate(void* allocator, const void* cacheAttributes, mtl::Device* device,
                                   const void* textureAttributes, CVMetalTextureCacheRef* cacheOut);
CVReturn CVMetalTextureCacheCreateTextureFromImage(void* allocator, CVMetalTextureCacheRef cache,
                                                   CVImageBufferRef image, const void* textureAttributes,
                                                   mtl::PixelFormat format, uint32_t width, uint32_t height,
                                                   size_t plane, CVMetalTextureRef* textureOut);
mtl::Texture* CVMetalTextureGetTexture(CVMetalTextureRef texture);
void CVMetalTextureCacheFlush(CVMetalTextureCacheRef cache, uint64_t options);

// Tests: cache creation, or texture creation, answers kCVReturnError until switched back.
void CVSetCacheCreationFailsForTests(bool fails);
void CVSetTextureCreationFailsForTests(bool fails);
