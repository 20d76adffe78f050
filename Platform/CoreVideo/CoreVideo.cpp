#include "Platform/CoreVideo/CoreVideo.h"

#include <GLES3/gl3.h>
// The extension header needs the core header's types first.
#include <GLES2/gl2ext.h>

#include <algorithm>

namespace {

bool g_CacheCreationFails = false;
bool g_TextureCreationFails = false;

void Forget(std::vector<CVOpenGLESTexture*>& list, CVOpenGLESTexture* texture) {
    list.erase(std::remove(list.begin(), list.end(), texture), list.end());
}
void Forget(std::vector<CVMetalTexture*>& list, CVMetalTexture* texture) {
    list.erase(std::remove(list.begin(), list.end(), texture), list.end());
}

} // namespace

void CFRelease(CFTypeRef object) {
    if (object != nullptr) {
        object->Release();
    }
}

void CVSetCacheCreationFailsForTests(bool fails) {
    g_CacheCreationFails = fails;
}

void CVSetTextureCreationFailsForTests(bool fails) {
    g_TextureCreationFails = fails;
}

// --- Pixel buffers ---

CVPixelBuffer::CVPixelBuffer(uint32_t width, uint32_t height, const CVPixelBufferAttributes& attributes)
    : m_Width(width), m_Height(height), m_Attributes(attributes),
      m_Bytes(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0) {}

CVReturn CVPixelBufferCreate(void*, uint32_t width, uint32_t height, uint32_t pixelFormat,
                             const CVPixelBufferAttributes* attributes, CVPixelBufferRef* pixelBufferOut) {
    if (pixelBufferOut == nullptr) {
        return kCVReturnInvalidArgument;
    }
    *pixelBufferOut = nullptr;
    if (pixelFormat != kCVPixelFormatType_32BGRA || width == 0 || height == 0 || width > 16384 || height > 16384) {
        return kCVReturnInvalidArgument;
    }
    CVPixelBufferAttributes chosen = attributes != nullptr ? *attributes : CVPixelBufferAttributes{};
    *pixelBufferOut = new CVPixelBuffer(width, height, chosen);
    return kCVReturnSuccess;
}

// --- OpenGL ES ---

CVOpenGLESTexture::CVOpenGLESTexture(CVOpenGLESTextureCache* cache, CVPixelBuffer* buffer, uint32_t target,
                                     uint32_t name)
    : m_Cache(cache), m_Buffer(mtl::Ref<CVPixelBuffer>::Share(buffer)), m_Target(target), m_Name(name) {
    m_Cache->Retain();
    m_Cache->m_Textures.push_back(this);
}

CVOpenGLESTexture::~CVOpenGLESTexture() {
    Forget(m_Cache->m_Textures, this);
    GLuint name = m_Name;
    glDeleteTextures(1, &name);
    m_Cache->Release();
}

// The buffer's BGRA bytes into the texture as RGBA (every ES context takes that as a render target).
void CVOpenGLESTexture::Upload() {
    const uint32_t width = m_Buffer->Width(), height = m_Buffer->Height();
    std::vector<uint8_t> rgba(m_Buffer->BaseAddress(), m_Buffer->BaseAddress() + m_Buffer->BytesPerRow() * height);
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        std::swap(rgba[i], rgba[i + 2]);
    }
    GLint bound = 0, alignment = 4;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, m_Name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, rgba.data());
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}

CVOpenGLESTextureCache::~CVOpenGLESTextureCache() = default;

CVReturn CVOpenGLESTextureCache::CreateTexture(CVPixelBuffer* image, uint32_t target, int32_t, int32_t width,
                                               int32_t height, uint32_t format, uint32_t type, size_t plane,
                                               CVOpenGLESTexture** out) {
    *out = nullptr;
    if (g_TextureCreationFails) {
        return kCVReturnError;
    }
    if (image == nullptr || target != GL_TEXTURE_2D || plane != 0 || format != GL_BGRA_EXT ||
        type != GL_UNSIGNED_BYTE || width != static_cast<int32_t>(image->Width()) ||
        height != static_cast<int32_t>(image->Height())) {
        return kCVReturnInvalidArgument;
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    if (name == 0) {
        return kCVReturnAllocationFailed;
    }
    auto* texture = new CVOpenGLESTexture(this, image, target, name);
    texture->Upload();
    *out = texture;
    return kCVReturnSuccess;
}

void CVOpenGLESTextureCache::Flush() {
    for (CVOpenGLESTexture* texture : m_Textures) {
        texture->Upload();
    }
}

CVReturn CVOpenGLESTextureCacheCreate(void*, const void*, EAGLContext* context, const void*,
                                      CVOpenGLESTextureCacheRef* cacheOut) {
    if (cacheOut == nullptr) {
        return kCVReturnInvalidArgument;
    }
    *cacheOut = nullptr;
    if (g_CacheCreationFails) {
        return kCVReturnError;
    }
    if (context == nullptr) {
        return kCVReturnInvalidArgument;
    }
    *cacheOut = new CVOpenGLESTextureCache(context);
    return kCVReturnSuccess;
}

CVReturn CVOpenGLESTextureCacheCreateTextureFromImage(void*, CVOpenGLESTextureCacheRef cache, CVImageBufferRef image,
                                                      const void*, uint32_t target, int32_t internalFormat,
                                                      int32_t width, int32_t height, uint32_t format, uint32_t type,
                                                      size_t plane, CVOpenGLESTextureRef* textureOut) {
    if (textureOut == nullptr) {
        return kCVReturnInvalidArgument;
    }
    *textureOut = nullptr;
    if (cache == nullptr) {
        return kCVReturnInvalidArgument;
    }
    return cache->CreateTexture(image, target, internalFormat, width, height, format, type, plane, textureOut);
}

uint32_t CVOpenGLESTextureGetName(CVOpenGLESTextureRef texture) {
    return texture != nullptr ? texture->Name() : 0;
}

void CVOpenGLESTextureCacheFlush(CVOpenGLESTextureCacheRef cache, uint64_t) {
    if (cache != nullptr) {
        cache->Flush();
    }
}

// --- Metal ---

CVMetalTexture::CVMetalTexture(CVMetalTextureCache* cache, CVPixelBuffer* buffer, mtl::Ref<mtl::Texture> texture)
    : m_Cache(cache), m_Buffer(mtl::Ref<CVPixelBuffer>::Share(buffer)), m_Texture(std::move(texture)) {
    m_Cache->Retain();
    m_Cache->m_Textures.push_back(this);
}

CVMetalTexture::~CVMetalTexture() {
    Forget(m_Cache->m_Textures, this);
    m_Cache->Release();
}

void CVMetalTexture::Upload() {
    m_Texture->ReplaceRegion(mtl::Region::Make2D(0, 0, m_Buffer->Width(), m_Buffer->Height()), 0,
                             m_Buffer->BaseAddress(), m_Buffer->BytesPerRow());
}

CVMetalTextureCache::~CVMetalTextureCache() = default;

CVReturn CVMetalTextureCache::CreateTexture(CVPixelBuffer* image, mtl::PixelFormat format, uint32_t width,
                                            uint32_t height, size_t plane, CVMetalTexture** out) {
    *out = nullptr;
    if (g_TextureCreationFails) {
        return kCVReturnError;
    }
    if (image == nullptr || plane != 0 || format != mtl::kPixelFormatBGRA8Unorm || width != image->Width() ||
        height != image->Height()) {
        return kCVReturnInvalidArgument;
    }
    mtl::TextureDescriptor descriptor;
    descriptor.pixelFormat = format;
    descriptor.width = width;
    descriptor.height = height;
    mtl::Ref<mtl::Texture> texture = m_Device->NewTextureWithDescriptor(&descriptor);
    if (!texture) {
        return kCVReturnAllocationFailed;
    }
    auto* made = new CVMetalTexture(this, image, std::move(texture));
    made->Upload();
    *out = made;
    return kCVReturnSuccess;
}

void CVMetalTextureCache::Flush() {
    for (CVMetalTexture* texture : m_Textures) {
        texture->Upload();
    }
}

CVReturn CVMetalTextureCacheCreate(void*, const void*, mtl::Device* device, const void*,
                                   CVMetalTextureCacheRef* cacheOut) {
    if (cacheOut == nullptr) {
        return kCVReturnInvalidArgument;
    }
    *cacheOut = nullptr;
    if (g_CacheCreationFails) {
        return kCVReturnError;
    }
    if (device == nullptr) {
        return kCVReturnInvalidArgument;
    }
    *cacheOut = new CVMetalTextureCache(device);
    return kCVReturnSuccess;
}

CVReturn CVMetalTextureCacheCreateTextureFromImage(void*, CVMetalTextureCacheRef cache, CVImageBufferRef image,
                                                   const void*, mtl::PixelFormat format, uint32_t width,
                                                   uint32_t height, size_t plane, CVMetalTextureRef* textureOut) {
    if (textureOut == nullptr) {
        return kCVReturnInvalidArgument;
    }
    *textureOut = nullptr;
    if (cache == nullptr) {
        return kCVReturnInvalidArgument;
    }
    return cache->CreateTexture(image, format, width, height, plane, textureOut);
}

mtl::Texture* CVMetalTextureGetTexture(CVMetalTextureRef texture) {
    return texture != nullptr ? texture->GetTexture() : nullptr;
}

void CVMetalTextureCacheFlush(CVMetalTextureCacheRef cache, uint64_t) {
    if (cache != nullptr) {
        cache->Flush();
    }
}
