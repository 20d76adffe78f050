// The GL API object's texture, sampler, buffer, framebuffer and renderbuffer operations. Every operation
// that binds a texture restores the active unit's previous texture before it returns.
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLApiGLES.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Logging/LogReporter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

const GraphicsCaps& Caps() {
    return GetGraphicsCaps();
}

int32_t MinimumMipSize(int32_t row, int32_t dimension, uint32_t flags) {
    switch (row) {
        case 39:
        case 40:
        case 43:
        case 44:
            return 16;
        case 41:
        case 42:
        case 45:
        case 46:
            return dimension == 2 ? 8 : 16;
        default:
            return (flags & kGLFormatETC) != 0 ? 4 : 1;
    }
}

constexpr uint32_t kCubeFaces = 6;

} // namespace

uint32_t GLApiGLES::ImageInternalFormat(const GLFormatDescGLES& desc) const {
    return m_Level == kGlLevelES2 ? desc.externalFormat : desc.internalFormat;
}

// --- Textures ---

uint32_t GLApiGLES::GenTexture() {
    GLuint name = 0;
    glGenTextures(1, &name);
    return name;
}

uint32_t GLApiGLES::CreateTexture(int32_t dimension, int32_t row, int32_t mipCount, int32_t width, int32_t height,
                                  int32_t depth) {
    const uint32_t name = GenTexture();
    AllocateTextureStorage(name, dimension, row, mipCount, width, height, depth);
    return name;
}

int32_t GLApiGLES::AllocateTextureStorage(uint32_t name, int32_t dimension, int32_t row, int32_t mipCount,
                                          int32_t width, int32_t height, int32_t depth) {
    const GLFormatDescGLES& desc = m_Tables->GetFormatDesc(row);
    int32_t reduced = mipCount;
    if (mipCount >= 2) {
        const int32_t minimum = MinimumMipSize(row, dimension, desc.flags);
        const int32_t dropped = CalculateMipCount(minimum, minimum, depth);
        reduced = dropped > mipCount ? 1 : mipCount - dropped + 1;
    }
    const UnitBinding previous = BindForWork(name, dimension);
    const uint32_t target = TextureTarget(dimension);
    const GraphicsCapsGLES& gl = Caps().gles;

    bool hasStorage = false;
    if (gl.hasImmutableStorage) {
        GLint immutable = 0;
        glGetTexParameteriv(target, GL_TEXTURE_IMMUTABLE_FORMAT, &immutable);
        hasStorage = immutable == 1;
    }
    if (!hasStorage) {
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, mipCount > 1 ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        if (m_Level != kGlLevelES2) {
            glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
        }
        if (gl.hasTextureMaxLevel) {
            glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, reduced - 1);
        }
        if ((desc.flags & kGLFormatImmutable) != 0) {
            const int32_t levels = gl.hasTextureMaxLevel ? mipCount : reduced;
            if (dimension == 3) {
                glTexStorage3D(target, levels, desc.internalFormat, width, height, depth);
            } else {
                glTexStorage2D(target, levels, desc.internalFormat, width, height);
            }
        } else {
            const bool compressed = (desc.flags & kGLFormatCompressed) != 0;
            auto specify = [&](uint32_t imageTarget) {
                if (compressed) {
                    glCompressedTexImage2D(imageTarget, 0, desc.internalFormat, width, height, 0, 0, nullptr);
                } else {
                    glTexImage2D(imageTarget, 0, static_cast<GLint>(ImageInternalFormat(desc)), width, height, 0,
                                 desc.externalFormat, desc.type, nullptr);
                }
            };
            if (dimension == 4) {
                for (uint32_t face = 0; face < kCubeFaces; ++face) {
                    specify(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face);
                }
            } else if (dimension == 3) {
                // A compressed volume is only allocated through immutable storage.
                if (!compressed) {
                    glTexImage3D(target, 0, static_cast<GLint>(ImageInternalFormat(desc)), width, height, depth, 0,
                                 desc.externalFormat, desc.type, nullptr);
                }
            } else {
                specify(target);
            }
            if (mipCount >= 2) {
                glGenerateMipmap(target);
            }
        }
    }
    Restore(previous);
    return reduced;
}

bool GLApiGLES::CreateSparseTextureGL(int32_t dimension, int32_t row, int32_t mipCount, int32_t width, int32_t height,
                                      int32_t* tileWidth, int32_t* tileHeight, int32_t* sparseLevels) {
    const GLFormatDescGLES& desc = m_Tables->GetFormatDesc(row);
    const uint32_t target = TextureTarget(dimension);
    GLint tileX = 0, tileY = 0;
    glGetInternalformativ(target, desc.internalFormat, GL_VIRTUAL_PAGE_SIZE_X_ARB, 1, &tileX);
    glGetInternalformativ(target, desc.internalFormat, GL_VIRTUAL_PAGE_SIZE_Y_ARB, 1, &tileY);
    *tileWidth = tileX;
    *tileHeight = tileY;
    const bool wholeTiles = tileX > 0 && tileY > 0 && width % tileX == 0 && height % tileY == 0;
    if (!wholeTiles) {
        char message[256];
        std::snprintf(message, sizeof(message),
                      "Sparse textures on OpenGL must be multiple of tile size. Tile size for this format is %ix%i; "
                      "trying to create texture of size %ix%i",
                      tileX, tileY, width, height);
        ReportError(message);
        return false;
    }
    glTexParameteri(target, GL_TEXTURE_SPARSE_ARB, GL_TRUE);
    glTexStorage2D(target, mipCount, desc.internalFormat, width, height);
    GLint levels = 0;
    glGetTexParameteriv(target, GL_NUM_SPARSE_LEVELS_ARB, &levels);
    *sparseLevels = levels;
    if (levels < mipCount) {
        CommitTexturePages(dimension, levels, 0, 0, 0, std::max(width >> levels, 1), std::max(height >> levels, 1), 1,
                           true);
    }
    return true;
}

void GLApiGLES::CommitTexturePages(int32_t dimension, int32_t level, int32_t x, int32_t y, int32_t z, int32_t width,
                                   int32_t height, int32_t depth, bool commit) {
    glTexPageCommitment(TextureTarget(dimension), level, x, y, z, width, height, depth, commit ? GL_TRUE : GL_FALSE);
}

void GLApiGLES::UploadTextureLevel(uint32_t name, int32_t dimension, int32_t face, int32_t row, int32_t level,
                                   int32_t width, int32_t height, int32_t depth, size_t imageSize, const void* data) {
    const UnitBinding previous = BindForWork(name, dimension);
    const GLFormatDescGLES& desc = m_Tables->GetFormatDesc(row);
    const uint32_t target =
        face >= 0 && face < 6 ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<uint32_t>(face) : TextureTarget(dimension);
    const bool compressed = (desc.flags & kGLFormatCompressed) != 0;
    const GLsizei bytes = static_cast<GLsizei>(imageSize);
    if ((desc.flags & kGLFormatImmutable) != 0) {
        if (compressed) {
            glCompressedTexSubImage2D(target, level, 0, 0, width, height, desc.internalFormat, bytes, data);
        } else if (dimension == 3) {
            glTexSubImage3D(target, level, 0, 0, 0, width, height, depth, desc.externalFormat, desc.type, data);
        } else {
            glTexSubImage2D(target, level, 0, 0, width, height, desc.externalFormat, desc.type, data);
        }
    } else if (compressed) {
        glCompressedTexImage2D(target, level, desc.internalFormat, width, height, 0, bytes, data);
    } else if (dimension == 3) {
        glTexImage3D(target, level, static_cast<GLint>(ImageInternalFormat(desc)), width, height, depth, 0,
                     desc.externalFormat, desc.type, data);
    } else {
        glTexImage2D(target, level, static_cast<GLint>(ImageInternalFormat(desc)), width, height, 0,
                     desc.externalFormat, desc.type, data);
    }
    Restore(previous);
}

void GLApiGLES::UploadTextureRegion(uint32_t name, int32_t dimension, int32_t row, int32_t level, int32_t x, int32_t y,
                                    int32_t z, int32_t width, int32_t height, int32_t depth, size_t imageSize,
                                    const void* data) {
    const UnitBinding previous = BindForWork(name, dimension);
    const GLFormatDescGLES& desc = m_Tables->GetFormatDesc(row);
    const uint32_t target = TextureTarget(dimension);
    if ((desc.flags & kGLFormatCompressed) != 0) {
        glCompressedTexSubImage2D(target, level, x, y, width, height, desc.internalFormat,
                                  static_cast<GLsizei>(imageSize), data);
    } else if (dimension == 3) {
        glTexSubImage3D(target, level, x, y, z, width, height, depth, desc.externalFormat, desc.type, data);
    } else {
        glTexSubImage2D(target, level, x, y, width, height, desc.externalFormat, desc.type, data);
    }
    Restore(previous);
}

void GLApiGLES::GenerateMipmaps(uint32_t name, int32_t dimension) {
    const UnitBinding previous = BindForWork(name, dimension);
    glGenerateMipmap(TextureTarget(dimension));
    Restore(previous);
}

void GLApiGLES::SetTextureSampling(int32_t dimension, int32_t filter, int32_t wrap, int32_t anisotropy, bool hasMips,
                                   int32_t depthCompareMode, float mipBias, int32_t sRGBDecodeMode) {
    const GraphicsCaps& caps = Caps();
    const uint32_t target = TextureTarget(dimension);
    const GLint glWrap = static_cast<GLint>(GLEnumTablesGLES::GetWrapMode(wrap));
    glTexParameteri(target, GL_TEXTURE_WRAP_S, glWrap);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, glWrap);
    if (caps.gles.has3DTextures) {
        glTexParameteri(target, GL_TEXTURE_WRAP_R, glWrap);
    }
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(GLEnumTablesGLES::GetMagFilter(filter)));
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(GLEnumTablesGLES::GetMinFilter(filter, hasMips)));
    if (anisotropy > 0 && caps.hasAnisotropicFiltering) {
        glTexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                        static_cast<float>(std::min(caps.maxAnisotropy, anisotropy)));
    }
    if (caps.gles.hasTextureLodBias) {
        glTexParameterf(target, GL_TEXTURE_LOD_BIAS, mipBias);
    }
    if (caps.gles.hasShadowSamplers) {
        if (depthCompareMode == 0) {
            glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        } else if (depthCompareMode == 1) {
            glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_NONE);
        }
    }
    if (caps.gles.hasSRGBDecode) {
        if (sRGBDecodeMode == 1) {
            glTexParameteri(target, GL_TEXTURE_SRGB_DECODE_EXT, GL_SKIP_DECODE_EXT);
        } else if (sRGBDecodeMode == 0) {
            glTexParameteri(target, GL_TEXTURE_SRGB_DECODE_EXT, GL_DECODE_EXT);
        }
    }
}

void GLApiGLES::SetTextureSwizzle(int32_t dimension, uint32_t swizzleRow) {
    const uint32_t target = TextureTarget(dimension);
    const uint32_t* swizzle = m_Tables->GetSwizzle(swizzleRow);
    const GLenum names[4] = {GL_TEXTURE_SWIZZLE_R, GL_TEXTURE_SWIZZLE_G, GL_TEXTURE_SWIZZLE_B, GL_TEXTURE_SWIZZLE_A};
    for (int32_t i = 0; i < 4; ++i) {
        glTexParameteri(target, names[i], static_cast<GLint>(swizzle[i]));
    }
}

void GLApiGLES::DeleteTextureGL(uint32_t& name) {
    if (name == 0 || name == kGLUnsetName) {
        return;
    }
    const int32_t active = m_ActiveUnit;
    const int32_t units = std::min(Caps().maxTextureImageUnits, kTextureUnits);
    for (int32_t unit = 0; unit < units; ++unit) {
        if (m_TextureNames[unit] == name) {
            BindTextureOnUnit(unit, 0, m_TextureDimensions[unit]);
        }
    }
    if (active >= 0 && (!m_CacheValid || m_ActiveUnit != active)) {
        SetActiveTextureUnit(active);
    }
    glDeleteTextures(1, &name);
    name = kGLUnsetName;
}

uint32_t GLApiGLES::CreateSampler(int32_t filter, int32_t wrap, int32_t anisotropy) {
    const GraphicsCaps& caps = Caps();
    GLuint sampler = 0;
    glGenSamplers(1, &sampler);
    const GLint glWrap = static_cast<GLint>(GLEnumTablesGLES::GetWrapMode(wrap));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, glWrap);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, glWrap);
    if (caps.gles.has3DTextures) {
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, glWrap);
    }
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(GLEnumTablesGLES::GetMagFilter(filter)));
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER,
                        static_cast<GLint>(GLEnumTablesGLES::GetMinFilter(filter, false)));
    if (anisotropy > 0 && caps.hasAnisotropicFiltering) {
        glSamplerParameteri(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(anisotropy, caps.maxAnisotropy));
    }
    return sampler;
}

void GLApiGLES::DeleteSampler(uint32_t& sampler) {
    if (sampler == 0 || sampler == kGLUnsetName) {
        return;
    }
    glDeleteSamplers(1, &sampler);
    sampler = kGLUnsetName;
}

// --- Buffers ---

uint32_t GLApiGLES::CreateBufferGL(int32_t target, size_t size, const void* data, uint32_t usageHint) {
    GLuint name = 0;
    glGenBuffers(1, &name);
    const uint32_t glTarget = BindBuffer(name, target);
    glBufferData(glTarget, static_cast<GLsizeiptr>(size), data, usageHint);
    return name;
}

void GLApiGLES::BufferDataGL(uint32_t name, int32_t target, size_t size, const void* data, uint32_t usageHint) {
    glBufferData(BindBuffer(name, target), static_cast<GLsizeiptr>(size), data, usageHint);
}

void GLApiGLES::BufferSubDataGL(uint32_t name, int32_t target, size_t offset, size_t size, const void* data) {
    glBufferSubData(BindBuffer(name, target), static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(size), data);
}

void* GLApiGLES::MapBufferRangeGL(uint32_t name, int32_t target, size_t offset, size_t length, uint32_t access) {
    return glMapBufferRange(BindBuffer(name, target), static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(length),
                            access);
}

void GLApiGLES::UnmapBufferGL(uint32_t name, int32_t target) {
    glUnmapBuffer(BindBuffer(name, target));
}

void GLApiGLES::FlushMappedRangeGL(uint32_t name, int32_t target, size_t offset, size_t length) {
    glFlushMappedBufferRange(BindBuffer(name, target), static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(length));
}

void GLApiGLES::CopyBufferGL(uint32_t source, uint32_t destination, size_t sourceOffset, size_t destinationOffset,
                             size_t size) {
    BindBuffer(destination, kGLBufferCopyWrite);
    if (!m_CacheValid || m_Buffers[kGLBufferCopyRead] != source) {
        m_Buffers[kGLBufferCopyRead] = source;
        glBindBuffer(GL_COPY_READ_BUFFER, source);
    }
    glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(sourceOffset),
                        static_cast<GLintptr>(destinationOffset), static_cast<GLsizeiptr>(size));
}

void GLApiGLES::ClearBufferGL(uint32_t name, int32_t target) {
    const uint32_t zero = 0;
    glClearBufferData(BindBuffer(name, target), GL_R32UI, GL_RED, GL_UNSIGNED_INT, &zero);
}

void GLApiGLES::ClearBufferRangeGL(uint32_t name, int32_t target, size_t size) {
    const GraphicsCapsGLES& gl = Caps().gles;
    if (gl.hasClearBuffer) {
        const uint32_t zero = 0;
        glClearBufferSubData(BindBuffer(name, target), GL_R32UI, 0, static_cast<GLsizeiptr>(size), GL_RED,
                             GL_UNSIGNED_INT, &zero);
    } else if (gl.hasMapBufferRange) {
        void* mapped = MapBufferRangeGL(name, target, 0, size, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
        if (mapped != nullptr && size >= 4) {
            std::memset(mapped, 0, (size / 4) * 4);
        }
        UnmapBufferGL(name, target);
    }
}

// --- Framebuffers and renderbuffers ---

uint32_t GLApiGLES::GenFramebuffer() {
    GLuint name = 0;
    glGenFramebuffers(1, &name);
    return name;
}

void GLApiGLES::DeleteFramebuffer(uint32_t& name, uint32_t defaultFramebuffer) {
    if (name == 0 || name == kGLUnsetName) {
        return;
    }
    const uint32_t fallback = name == defaultFramebuffer ? 0 : defaultFramebuffer;
    for (int32_t index = 0; index < 2; ++index) {
        if (m_Framebuffers[index] == name) {
            BindFramebuffer(index, fallback);
        }
    }
    glDeleteFramebuffers(1, &name);
    name = kGLUnsetName;
}

bool GLApiGLES::CheckFramebuffer(uint32_t name) {
    const uint32_t previous = m_Framebuffers[0];
    BindFramebuffer(0, name);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    BindFramebuffer(0, previous);
    return complete;
}

void GLApiGLES::SetDrawBuffers(int32_t count, const uint32_t* buffers) {
    if (count > 1 || m_Level < kGlLevelCore32) {
        glDrawBuffers(count, buffers);
    } else {
        glDrawBuffer(buffers[0]);
    }
}

uint32_t GLApiGLES::CreateRenderbuffer(int32_t samples, int32_t row, int32_t width, int32_t height) {
    GLuint name = 0;
    glGenRenderbuffers(1, &name);
    glBindRenderbuffer(GL_RENDERBUFFER, name);
    const uint32_t internalFormat = m_Tables->GetFormatDesc(row).internalFormat;
    if (samples > 1 && Caps().gles.hasMultisample) {
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, internalFormat, width, height);
    } else {
        glRenderbufferStorage(GL_RENDERBUFFER, internalFormat, width, height);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return name;
}

void GLApiGLES::DeleteRenderbuffer(uint32_t& name) {
    if (name == 0 || name == kGLUnsetName) {
        return;
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glDeleteRenderbuffers(1, &name);
    name = kGLUnsetName;
}

void GLApiGLES::BlitFramebuffer(uint32_t source, int32_t readBuffer, uint32_t destination, uint32_t intermediate,
                                const BlitRect& from, const BlitRect& to, int32_t maskId) {
    const GraphicsCapsGLES& gl = Caps().gles;
    const uint32_t previousDraw = m_Framebuffers[0];
    const uint32_t previousRead = m_Framebuffers[1];
    BindFramebuffer(0, source);
    const int32_t samples = GetInteger(GL_SAMPLES);
    if (gl.isAMDDriver45) {
        BindFramebuffer(1, previousRead);
        BindFramebuffer(0, previousDraw);
    }
    const bool scaled = from.width != to.width || from.height != to.height;
    const bool multisampled = samples > 1;
    uint32_t filter = GL_NEAREST;
    if (scaled && multisampled) {
        filter = GL_SCALED_RESOLVE_FASTEST_EXT;
    } else if (scaled) {
        filter = GL_LINEAR;
    }
    const bool twoStep = scaled && multisampled && !gl.hasMultisampleBlitScaled;
    const int32_t previousReadBuffer = GetInteger(GL_READ_BUFFER);
    BindFramebuffer(1, source);
    bool readBufferChanged = false;
    if (readBuffer != 1) {
        glReadBuffer(GLEnumTablesGLES::GetReadBuffer(source == 0 ? 2 : readBuffer));
        readBufferChanged = true;
    }
    const uint32_t mask = GLEnumTablesGLES::GetBlitMask(maskId);
    if (twoStep) {
        BindFramebuffer(0, intermediate);
        glBlitFramebuffer(from.x, from.y, from.x + from.width, from.y + from.height, from.x, from.y,
                          from.x + from.width, from.y + from.height, mask, GL_NEAREST);
        BindFramebuffer(1, intermediate);
        BindFramebuffer(0, destination);
        glBlitFramebuffer(from.x, from.y, from.x + from.width, from.y + from.height, to.x, to.y, to.x + to.width,
                          to.y + to.height, mask, GL_LINEAR);
    } else {
        BindFramebuffer(0, destination);
        glBlitFramebuffer(from.x, from.y, from.x + from.width, from.y + from.height, to.x, to.y, to.x + to.width,
                          to.y + to.height, mask, filter);
    }
    BindFramebuffer(1, previousRead);
    if (readBufferChanged) {
        glReadBuffer(static_cast<GLenum>(previousReadBuffer));
    }
    BindFramebuffer(0, previousDraw);
}

void GLApiGLES::BlitFramebufferIfSupported(uint32_t source, int32_t readBuffer, uint32_t destination, int32_t maskId,
                                           int32_t width, int32_t height) {
    if (Caps().gles.hasFramebufferBlit) {
        const BlitRect rect{0, 0, width, height};
        BlitFramebuffer(source, readBuffer, destination, 0, rect, rect, maskId);
    }
}
