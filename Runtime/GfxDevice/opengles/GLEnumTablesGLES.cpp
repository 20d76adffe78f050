#include "Runtime/GfxDevice/opengles/GLEnumTablesGLES.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLIncludesGLES.h"

namespace {

constexpr uint32_t kSwizzles[9][4] = {
    {GL_ZERO, GL_ZERO, GL_ZERO, GL_ONE},   {GL_RED, GL_ZERO, GL_ZERO, GL_ONE},    {GL_RED, GL_GREEN, GL_ZERO, GL_ONE},
    {GL_RED, GL_GREEN, GL_BLUE, GL_ONE},   {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}, {GL_BLUE, GL_GREEN, GL_RED, GL_ONE},
    {GL_BLUE, GL_GREEN, GL_RED, GL_ALPHA}, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED},   {GL_ALPHA, GL_RED, GL_GREEN, GL_BLUE},
};

// TextureFormat id -> row; ids without a row give 0.
constexpr int32_t kTextureFormatRows[kGLTextureFormatIdCount] = {
    0,  13, 18, 1,  3,  9,  25, 15, 5,  14, // 0-9
    33, 35, 37, 17, 7,  19, 20, 21, 22, 23, // 10-19
    25, 0,  0,  24, 0,  0,  0,  0,  0,  0,  // 20-29
    39, 43, 41, 45, 49, 47, 48, 0,  0,  0,  // 30-39
    0,  57, 58, 59, 60, 51, 53, 55, 61, 63, // 40-49
    65, 67, 69, 71, 61, 63, 65, 67, 69, 71, // 50-59
    0,  0,                                  // 60-61
};

constexpr uint32_t kRenderTextureFormatRows[22] = {3,  0,  21, 0,  15, 17, 16, 0,  11, 0, 0,
                                                   25, 23, 20, 22, 19, 12, 28, 27, 26, 7, 0xFFFFFFFFu};

constexpr uint32_t kCompareFuncs[9] = {GL_ALWAYS,  GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                       GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
constexpr uint32_t kStencilOps[8] = {GL_KEEP, GL_ZERO,   GL_REPLACE,   GL_INCR,
                                     GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
constexpr uint32_t kBlendFactors[11] = {GL_ZERO,
                                        GL_ONE,
                                        GL_DST_COLOR,
                                        GL_SRC_COLOR,
                                        GL_ONE_MINUS_DST_COLOR,
                                        GL_SRC_ALPHA,
                                        GL_ONE_MINUS_SRC_COLOR,
                                        GL_DST_ALPHA,
                                        GL_ONE_MINUS_DST_ALPHA,
                                        GL_SRC_ALPHA_SATURATE,
                                        GL_ONE_MINUS_SRC_ALPHA};
constexpr uint32_t kAdvancedEquations[15] = {
    GL_MULTIPLY_KHR,   GL_SCREEN_KHR,    GL_OVERLAY_KHR,        GL_DARKEN_KHR,    GL_LIGHTEN_KHR,
    GL_COLORDODGE_KHR, GL_COLORBURN_KHR, GL_HARDLIGHT_KHR,      GL_SOFTLIGHT_KHR, GL_DIFFERENCE_KHR,
    GL_EXCLUSION_KHR,  GL_HSL_HUE_KHR,   GL_HSL_SATURATION_KHR, GL_HSL_COLOR_KHR, GL_HSL_LUMINOSITY_KHR};
constexpr uint32_t kShaderTypes[6] = {GL_VERTEX_SHADER,   GL_TESS_CONTROL_SHADER, GL_TESS_EVALUATION_SHADER,
                                      GL_GEOMETRY_SHADER, GL_FRAGMENT_SHADER,     GL_COMPUTE_SHADER};
constexpr const char* kShaderStageNames[6] = {"vertex shader",
                                              "tessellation control shader",
                                              "tessellation evaluation shader",
                                              "geometry evaluation shader",
                                              "fragment evaluation shader",
                                              "compute evaluation shader"};
constexpr uint32_t kPrimitiveModes[6] = {GL_TRIANGLES, GL_TRIANGLE_STRIP, kGLNoEquivalent,
                                         GL_LINES,     GL_LINE_STRIP,     GL_POINTS};
constexpr uint32_t kReadBuffers[11] = {
    GL_NONE,
    kGLNoEquivalent,
    GL_BACK,
    GL_COLOR_ATTACHMENT0,
    GL_COLOR_ATTACHMENT1,
    GL_COLOR_ATTACHMENT2,
    GL_COLOR_ATTACHMENT3,
    GL_COLOR_ATTACHMENT4,
    GL_COLOR_ATTACHMENT5,
    GL_COLOR_ATTACHMENT6,
    GL_COLOR_ATTACHMENT7,
};
constexpr uint32_t kMinFilters[3] = {GL_NEAREST, GL_LINEAR, kGLNoEquivalent};
constexpr uint32_t kMinFiltersMipped[3] = {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST,
                                           GL_LINEAR_MIPMAP_LINEAR};
constexpr uint32_t kMagFilters[3] = {GL_NEAREST, GL_LINEAR, GL_LINEAR};
constexpr uint32_t kWrapModes[2] = {GL_REPEAT, GL_CLAMP_TO_EDGE};
constexpr uint32_t kBlitMasks[4] = {GL_COLOR_BUFFER_BIT, GL_DEPTH_BUFFER_BIT, GL_STENCIL_BUFFER_BIT,
                                    GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT};
constexpr uint32_t kCapabilities[kGLCapabilityCount] = {GL_BLEND,
                                                        GL_COLOR_LOGIC_OP,
                                                        GL_CULL_FACE,
                                                        GL_DEBUG_OUTPUT,
                                                        GL_DEBUG_OUTPUT_SYNCHRONOUS,
                                                        GL_DEPTH_CLAMP,
                                                        GL_DEPTH_TEST,
                                                        GL_DITHER,
                                                        GL_FRAMEBUFFER_SRGB,
                                                        GL_LINE_SMOOTH,
                                                        GL_MULTISAMPLE,
                                                        GL_POLYGON_OFFSET_FILL,
                                                        GL_POLYGON_OFFSET_LINE,
                                                        GL_POLYGON_OFFSET_POINT,
                                                        GL_POLYGON_SMOOTH,
                                                        GL_PRIMITIVE_RESTART,
                                                        GL_PRIMITIVE_RESTART_FIXED_INDEX,
                                                        GL_RASTERIZER_DISCARD,
                                                        GL_SAMPLE_ALPHA_TO_COVERAGE,
                                                        GL_SAMPLE_ALPHA_TO_ONE,
                                                        GL_SAMPLE_COVERAGE,
                                                        GL_SAMPLE_SHADING,
                                                        GL_SAMPLE_MASK,
                                                        GL_SCISSOR_TEST,
                                                        GL_STENCIL_TEST,
                                                        GL_TEXTURE_CUBE_MAP_SEAMLESS,
                                                        GL_PROGRAM_POINT_SIZE};
constexpr uint32_t kBarriers[13] = {
    GL_VERTEX_ATTRIB_ARRAY_BARRIER_BIT, GL_ELEMENT_ARRAY_BARRIER_BIT,       GL_UNIFORM_BARRIER_BIT,
    GL_TEXTURE_FETCH_BARRIER_BIT,       GL_SHADER_IMAGE_ACCESS_BARRIER_BIT, GL_COMMAND_BARRIER_BIT,
    GL_PIXEL_BUFFER_BARRIER_BIT,        GL_TEXTURE_UPDATE_BARRIER_BIT,      GL_BUFFER_UPDATE_BARRIER_BIT,
    GL_FRAMEBUFFER_BARRIER_BIT,         GL_TRANSFORM_FEEDBACK_BARRIER_BIT,  GL_ATOMIC_COUNTER_BARRIER_BIT,
    GL_SHADER_STORAGE_BARRIER_BIT};

constexpr uint32_t kAstc[6] = {GL_COMPRESSED_RGBA_ASTC_4x4_KHR,   GL_COMPRESSED_RGBA_ASTC_5x5_KHR,
                               GL_COMPRESSED_RGBA_ASTC_6x6_KHR,   GL_COMPRESSED_RGBA_ASTC_8x8_KHR,
                               GL_COMPRESSED_RGBA_ASTC_10x10_KHR, GL_COMPRESSED_RGBA_ASTC_12x12_KHR};
constexpr uint32_t kAstcSRGB[6] = {
    GL_COMPRESSED_SRGB8_ALPHA8_ASTC_4x4_KHR,   GL_COMPRESSED_SRGB8_ALPHA8_ASTC_5x5_KHR,
    GL_COMPRESSED_SRGB8_ALPHA8_ASTC_6x6_KHR,   GL_COMPRESSED_SRGB8_ALPHA8_ASTC_8x8_KHR,
    GL_COMPRESSED_SRGB8_ALPHA8_ASTC_10x10_KHR, GL_COMPRESSED_SRGB8_ALPHA8_ASTC_12x12_KHR};

} // namespace

GLEnumTablesGLES::GLEnumTablesGLES() {
    for (int32_t row = 0; row < kGLFormatRowCount; ++row) {
        m_Formats[row] = GLFormatDescGLES{0, 0, 0, 0, 0};
        m_Twins[row] = 0;
    }
    for (uint32_t& target : m_TextureTargets) {
        target = 0;
    }
    m_FramebufferTargets[0] = m_FramebufferTargets[1] = GL_FRAMEBUFFER;
    for (uint32_t& type : m_VertexTypes) {
        type = 0;
    }
    for (uint32_t& target : m_BufferTargets) {
        target = 0;
    }
    for (uint32_t& kind : m_LabelKinds) {
        kind = 0;
    }
}

void GLEnumTablesGLES::BuildEnumTables(const GraphicsCaps& caps, int32_t level) {
    const GraphicsCapsGLES& gl = caps.gles;
    const bool es2 = level == kGlLevelES2;
    const bool desktop = level >= kGlLevelCore32;
    const bool immutable = gl.hasImmutableStorage;
    const bool sized = !es2 || immutable;
    const uint32_t t4 = immutable ? kGLFormatImmutable : 0u;
    const bool srgb = gl.hasSRGBTextures;
    const uint32_t half = es2 ? GL_HALF_FLOAT_OES : GL_HALF_FLOAT;
    const uint32_t compressed = kGLFormatCompressed | t4;
    const uint32_t dxt = gl.isVivante ? kGLFormatCompressed : compressed;
    const uint32_t etc = kGLFormatCompressed | kGLFormatETC | t4;

    m_FramebufferTargets[0] = gl.hasSeparateReadDrawFramebuffers ? GL_DRAW_FRAMEBUFFER : GL_FRAMEBUFFER;
    m_FramebufferTargets[1] = gl.hasSeparateReadDrawFramebuffers ? GL_READ_FRAMEBUFFER : GL_FRAMEBUFFER;
    m_TextureTargets[0] = GL_TEXTURE_2D;
    m_TextureTargets[1] = gl.has3DTextures ? GL_TEXTURE_3D : kGLNoEquivalent;
    m_TextureTargets[2] = GL_TEXTURE_CUBE_MAP;

    auto set = [this](int32_t row, uint32_t internal, uint32_t external, uint32_t type, uint32_t flags,
                      uint32_t swizzle, int32_t twin) {
        m_Formats[row] = GLFormatDescGLES{internal, external, type, flags, swizzle};
        m_Twins[row] = twin;
    };
    const uint32_t srgbInternal = srgb ? (sized ? GL_SRGB8 : GL_SRGB_EXT) : (sized ? GL_RGB8 : GL_RGB);
    const uint32_t srgbExternal = srgb && !sized ? GL_SRGB_EXT : GL_RGB;
    const uint32_t srgbAlphaInternal =
        srgb ? (sized ? GL_SRGB8_ALPHA8 : GL_SRGB_ALPHA_EXT) : (sized ? GL_RGBA8 : GL_RGBA);
    const uint32_t srgbAlphaExternal = srgb && !sized ? GL_SRGB_ALPHA_EXT : GL_RGBA;
    uint32_t bgraInternal = sized ? GL_RGBA8 : GL_RGBA;
    uint32_t bgraExternal = GL_RGBA;
    if (gl.swizzleLevel == 1) {
        bgraInternal = desktop ? GL_RGBA8 : (immutable ? GL_BGRA8_EXT : GL_BGRA_EXT);
        bgraExternal = GL_BGRA_EXT;
    }

    set(0, 0, 0, 0, 0, 0, 0);
    set(1, GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, t4, 3, 2);
    set(2, srgbInternal, srgbExternal, GL_UNSIGNED_BYTE, t4, 3, 2);
    set(3, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, t4, 4, 4);
    set(4, srgbAlphaInternal, srgbAlphaExternal, GL_UNSIGNED_BYTE, t4, 4, 4);
    set(5, GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, t4, 5, 6);
    set(6, srgbInternal, srgbExternal, GL_UNSIGNED_BYTE, t4, 5, 6);
    set(7, bgraInternal, bgraExternal, GL_UNSIGNED_BYTE, t4, 6, 8);
    set(8, srgbAlphaInternal, bgraExternal, GL_UNSIGNED_BYTE, t4, 6, 8);
    set(9, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, t4, 8, 10);
    set(10, sized ? GL_SRGB8_ALPHA8 : GL_SRGB_ALPHA_EXT, GL_RGBA, GL_UNSIGNED_BYTE, t4, 8, 10);
    set(11, GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, t4, 4, 11);
    set(12, GL_R8, GL_RED, GL_UNSIGNED_BYTE, t4, 1, 12);
    const bool fullSwizzle = gl.swizzleLevel == 2;
    set(13, fullSwizzle ? GL_R8 : GL_ALPHA, fullSwizzle ? GL_RED : GL_ALPHA, GL_UNSIGNED_BYTE,
        (!es2 && immutable && gl.swizzleLevel != 0) ? kGLFormatImmutable : 0u, 7, 13);
    set(14, GL_R16, GL_RED, GL_UNSIGNED_SHORT, t4, 7, 14);
    set(15, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, t4, 3, 15);
    set(16, GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, t4, 4, 16);
    set(17, GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, t4, 4, 17);
    set(18, GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, t4, 6, 18);
    set(19, GL_R16F, GL_RED, half, t4 | kGLFormatHalf, 1, 19);
    set(20, GL_RG16F, GL_RG, half, t4 | kGLFormatHalf, 2, 20);
    set(21, GL_RGBA16F, GL_RGBA, half, t4 | kGLFormatHalf, 4, 21);
    set(22, GL_R32F, GL_RED, GL_FLOAT, t4 | kGLFormatFloat, 1, 22);
    set(23, GL_RG32F, GL_RG, GL_FLOAT, t4 | kGLFormatFloat, 2, 23);
    set(24, GL_RGB32F, GL_RGB, GL_FLOAT, t4 | kGLFormatFloat, 3, 24);
    set(25, GL_RGBA32F, GL_RGBA, GL_FLOAT, t4 | kGLFormatFloat, 4, 25);
    set(26, GL_R32I, GL_RED_INTEGER, GL_INT, t4 | kGLFormatInteger, 1, 26);
    set(27, GL_RG32I, GL_RG_INTEGER, GL_INT, t4 | kGLFormatInteger, 2, 27);
    set(28, GL_RGBA32I, GL_RGBA_INTEGER, GL_INT, t4 | kGLFormatInteger, 4, 28);
    const uint32_t depth16 = gl.hasDepthNonlinear ? GL_DEPTH_COMPONENT16_NONLINEAR_NV : GL_DEPTH_COMPONENT16;
    set(29, depth16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, t4 | kGLFormatDepth, 4, 29);
    if (gl.hasPackedDepthStencil) {
        set(30, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, t4 | kGLFormatDepth | kGLFormatStencil, 4,
            30);
    } else {
        set(30, gl.hasDepth24 ? GL_DEPTH_COMPONENT24 : depth16, GL_DEPTH_COMPONENT,
            gl.hasDepth24 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, t4 | kGLFormatDepth | kGLFormatStencil, 4, 30);
    }
    set(31, GL_STENCIL_INDEX8, 0, 0, t4 | kGLFormatStencil, 4, 31);
    set(32, GL_COVERAGE_COMPONENT4_NV, 0, 0, t4, 4, 32);
    const bool s3tcSRGB = gl.hasSRGBCompressedDXT;
    set(33, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 0, 0, dxt, 3, 34);
    set(34, s3tcSRGB ? GL_COMPRESSED_SRGB_S3TC_DXT1_EXT : GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 0, 0, dxt, 3, 34);
    set(35, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, dxt, 4, 36);
    set(36, s3tcSRGB ? GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT : GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, dxt, 4, 36);
    set(37, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, dxt, 4, 38);
    set(38, s3tcSRGB ? GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT : GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, dxt, 4, 38);
    const bool pvrtcSRGB = gl.hasSRGBPVRTC;
    set(39, GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 0, 0, compressed, 3, 40);
    set(40, pvrtcSRGB ? GL_COMPRESSED_SRGB_PVRTC_2BPPV1_EXT : GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 0, 0, compressed, 3,
        40);
    set(41, GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 0, 0, compressed, 3, 42);
    set(42, pvrtcSRGB ? GL_COMPRESSED_SRGB_PVRTC_4BPPV1_EXT : GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 0, 0, compressed, 3,
        42);
    set(43, GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0, 0, compressed, 4, 44);
    set(44, pvrtcSRGB ? GL_COMPRESSED_SRGB_ALPHA_PVRTC_2BPPV1_EXT : GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0, 0,
        compressed, 4, 44);
    set(45, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0, 0, compressed, 4, 46);
    set(46, pvrtcSRGB ? GL_COMPRESSED_SRGB_ALPHA_PVRTC_4BPPV1_EXT : GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0, 0,
        compressed, 4, 46);
    set(47, GL_ATC_RGB_AMD, 0, 0, compressed, 3, 47);
    set(48, GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD, 0, 0, compressed, 4, 48);
    set(49, es2 ? GL_ETC1_RGB8_OES : GL_COMPRESSED_RGB8_ETC2, 0, 0, etc, 3, 50);
    set(50, es2 ? GL_ETC1_RGB8_OES : GL_COMPRESSED_SRGB8_ETC2, 0, 0, etc, 3, 50);
    set(51, GL_COMPRESSED_RGB8_ETC2, 0, 0, etc, 3, 52);
    set(52, GL_COMPRESSED_SRGB8_ETC2, 0, 0, etc, 3, 52);
    set(53, GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, 0, 0, etc, 4, 54);
    set(54, GL_COMPRESSED_SRGB8_PUNCHTHROUGH_ALPHA1_ETC2, 0, 0, etc, 4, 54);
    set(55, GL_COMPRESSED_RGBA8_ETC2_EAC, 0, 0, etc, 4, 56);
    set(56, GL_COMPRESSED_SRGB8_ALPHA8_ETC2_EAC, 0, 0, etc, 4, 56);
    set(57, GL_COMPRESSED_R11_EAC, 0, 0, etc, 1, 57);
    set(58, GL_COMPRESSED_SIGNED_R11_EAC, 0, 0, etc, 1, 58);
    set(59, GL_COMPRESSED_RG11_EAC, 0, 0, etc, 2, 59);
    set(60, GL_COMPRESSED_SIGNED_RG11_EAC, 0, 0, etc, 2, 60);
    for (int32_t i = 0; i < 6; ++i) {
        set(61 + 2 * i, kAstc[i], 0, 0, compressed, 4, 62 + 2 * i);
        set(62 + 2 * i, kAstcSRGB[i], 0, 0, compressed, 4, 62 + 2 * i);
    }

    // Built per device, not once per process: a device made later at another level must not inherit the
    // first one's half-float type or framebuffer targets.
    m_VertexTypes[0] = GL_FLOAT;
    m_VertexTypes[1] = half;
    m_VertexTypes[2] = GL_UNSIGNED_BYTE;
    m_VertexTypes[3] = GL_BYTE;
    m_VertexTypes[4] = GL_UNSIGNED_INT;
    const uint32_t bufferTargets[kGLBufferTargetCount] = {
        GL_ELEMENT_ARRAY_BUFFER,  GL_ARRAY_BUFFER,         GL_COPY_WRITE_BUFFER,        GL_COPY_READ_BUFFER,
        GL_PIXEL_PACK_BUFFER,     GL_PIXEL_UNPACK_BUFFER,  GL_DISPATCH_INDIRECT_BUFFER, GL_DRAW_INDIRECT_BUFFER,
        GL_PARAMETER_BUFFER_ARB,  GL_QUERY_BUFFER,         GL_UNIFORM_BUFFER,           GL_TRANSFORM_FEEDBACK_BUFFER,
        GL_SHADER_STORAGE_BUFFER, GL_ATOMIC_COUNTER_BUFFER};
    for (int32_t i = 0; i < kGLBufferTargetCount; ++i) {
        m_BufferTargets[i] = bufferTargets[i];
    }
    const uint32_t labelKinds[kGLLabelKindCount] = {GL_BUFFER_OBJECT_EXT,
                                                    GL_SHADER_OBJECT_EXT,
                                                    GL_PROGRAM_OBJECT_EXT,
                                                    GL_VERTEX_ARRAY_OBJECT_EXT,
                                                    GL_QUERY_OBJECT_EXT,
                                                    GL_PROGRAM_PIPELINE_OBJECT_EXT,
                                                    GL_TRANSFORM_FEEDBACK,
                                                    GL_SAMPLER,
                                                    GL_TEXTURE,
                                                    GL_RENDERBUFFER,
                                                    GL_FRAMEBUFFER};
    for (int32_t i = 0; i < kGLLabelKindCount; ++i) {
        m_LabelKinds[i] = labelKinds[i];
    }
}

int32_t GLEnumTablesGLES::GetTextureFormatRow(int32_t textureFormat, bool sRGB) const {
    const int32_t row = kTextureFormatRows[textureFormat];
    return sRGB ? m_Twins[row] : row;
}

int32_t GLEnumTablesGLES::GetRenderTextureFormatRow(int32_t renderTextureFormat, bool sRGB) const {
    const int32_t row = static_cast<int32_t>(kRenderTextureFormatRows[renderTextureFormat]);
    return sRGB && row >= 0 ? m_Twins[row] : row;
}

int32_t GLEnumTablesGLES::GetDepthFormatRow(int32_t depthKind) const {
    return depthKind == 1 ? 29 : depthKind == 2 ? 30 : 0;
}

int32_t GLEnumTablesGLES::FindFormatRowByInternalFormat(uint32_t internalFormat) {
    switch (internalFormat) {
        case GL_RGB8:
            return 1;
        case GL_SRGB8:
            return 2;
        case GL_SRGB_ALPHA_EXT:
        case GL_SRGB8_ALPHA8:
            return 4;
        case GL_BGRA8_EXT:
            return 7;
        case GL_RGB10_A2:
            return 11;
        case GL_ALPHA:
        case GL_ALPHA8:
            return 13;
        case GL_ALPHA16:
        case GL_R16:
            return 14; // 16-bit unsigned red is the R16 row, not the half-float one
        case GL_RGB565:
            return 15;
        case GL_RGB5_A1:
            return 16;
        case GL_RGBA4:
            return 17;
        case GL_R16F:
            return 19;
        case GL_RG16F:
            return 20;
        case GL_RGBA16F:
            return 21;
        case GL_R32F:
            return 22;
        case GL_RG32F:
            return 23;
        case GL_RGB32F:
            return 24;
        case GL_RGBA32F:
            return 25;
        case GL_DEPTH_COMPONENT16:
        case GL_DEPTH_COMPONENT16_NONLINEAR_NV:
            return 29;
        case GL_DEPTH_COMPONENT24:
        case GL_DEPTH24_STENCIL8:
            return 30;
        case GL_COMPRESSED_RGB_S3TC_DXT1_EXT:
            return 33;
        case GL_COMPRESSED_SRGB_S3TC_DXT1_EXT:
            return 34;
        case GL_COMPRESSED_RGBA_S3TC_DXT3_EXT:
            return 35;
        case GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT:
            return 36;
        case GL_COMPRESSED_RGBA_S3TC_DXT5_EXT:
            return 37;
        case GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT:
            return 38;
        case GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG:
            return 39;
        case GL_COMPRESSED_SRGB_PVRTC_2BPPV1_EXT:
            return 40;
        case GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG:
            return 41;
        case GL_COMPRESSED_SRGB_PVRTC_4BPPV1_EXT:
            return 42;
        case GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG:
            return 43;
        case GL_COMPRESSED_SRGB_ALPHA_PVRTC_2BPPV1_EXT:
            return 44;
        case GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG:
            return 45;
        case GL_COMPRESSED_SRGB_ALPHA_PVRTC_4BPPV1_EXT:
            return 46;
        case GL_ATC_RGB_AMD:
            return 47;
        case GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD:
            return 48;
        case GL_ETC1_RGB8_OES:
            return 49;
        case GL_COMPRESSED_RGB8_ETC2:
            return 51;
        case GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2:
            return 53;
        case GL_COMPRESSED_RGBA8_ETC2_EAC:
            return 55;
        case GL_COMPRESSED_R11_EAC:
            return 57;
        case GL_COMPRESSED_SIGNED_R11_EAC:
            return 58;
        case GL_COMPRESSED_RG11_EAC:
            return 59;
        case GL_COMPRESSED_SIGNED_RG11_EAC:
            return 60;
        default:
            break;
    }
    for (int32_t i = 0; i < 6; ++i) {
        if (internalFormat == kAstc[i]) {
            return 61 + 2 * i;
        }
        if (internalFormat == kAstcSRGB[i]) {
            return 62 + 2 * i;
        }
    }
    return 3;
}

const uint32_t* GLEnumTablesGLES::GetSwizzle(uint32_t swizzleRow) const {
    return kSwizzles[swizzleRow];
}

uint32_t GLEnumTablesGLES::GetTextureTarget(int32_t dimension) const {
    return m_TextureTargets[dimension - 2];
}

uint32_t GLEnumTablesGLES::GetCompareFunc(int32_t func) {
    return kCompareFuncs[func];
}
uint32_t GLEnumTablesGLES::GetStencilOp(int32_t op) {
    return kStencilOps[op];
}
uint32_t GLEnumTablesGLES::GetBlendFactor(int32_t factor) {
    return kBlendFactors[factor];
}
uint32_t GLEnumTablesGLES::GetBlendEquation(int32_t op) {
    static constexpr uint32_t kBasic[5] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
    if (op < 5) {
        return kBasic[op];
    }
    if (op <= 20) {
        return kGLNoEquivalent; // the logical operations have no blend equation
    }
    return kAdvancedEquations[op - 21];
}
uint32_t GLEnumTablesGLES::GetShaderType(int32_t stage) {
    return kShaderTypes[stage];
}
const char* GLEnumTablesGLES::GetShaderStageName(int32_t stage) {
    return kShaderStageNames[stage];
}
uint32_t GLEnumTablesGLES::GetShaderStage(uint32_t glShaderType) {
    for (uint32_t stage = 0; stage < 6; ++stage) {
        if (kShaderTypes[stage] == glShaderType) {
            return stage;
        }
    }
    return kGLNoEquivalent;
}
uint32_t GLEnumTablesGLES::GetPrimitiveMode(int32_t topology) {
    return kPrimitiveModes[topology];
}
uint32_t GLEnumTablesGLES::GetReadBuffer(int32_t index) {
    return kReadBuffers[index];
}
uint32_t GLEnumTablesGLES::GetMinFilter(int32_t filter, bool hasMips) {
    return hasMips ? kMinFiltersMipped[filter] : kMinFilters[filter];
}
uint32_t GLEnumTablesGLES::GetMagFilter(int32_t filter) {
    return kMagFilters[filter];
}
uint32_t GLEnumTablesGLES::GetWrapMode(int32_t wrap) {
    return kWrapModes[wrap];
}
uint32_t GLEnumTablesGLES::GetBlitMask(int32_t mask) {
    return kBlitMasks[mask];
}
uint32_t GLEnumTablesGLES::GetCapability(int32_t capability) {
    return kCapabilities[capability];
}
uint32_t GLEnumTablesGLES::GetBarrierBits(int32_t barrier) {
    return kBarriers[barrier];
}

uint8_t GLEnumTablesGLES::GetVertexAttributeKey(int32_t kind, int32_t components, int32_t componentType) {
    static constexpr uint8_t kCountCodes[5] = {3, 0, 4, 8, 12};
    static constexpr uint8_t kTypeCodes[5] = {0, 16, 48, 32, 64};
    return static_cast<uint8_t>(kind | kCountCodes[components] | kTypeCodes[componentType]);
}

GLBlendStateGLES MakeGLBlendState(const GfxBlendState& state) {
    GLBlendStateGLES gl{};
    gl.source = state;
    gl.srcColor = static_cast<uint16_t>(GLEnumTablesGLES::GetBlendFactor(state.srcBlend));
    gl.dstColor = static_cast<uint16_t>(GLEnumTablesGLES::GetBlendFactor(state.dstBlend));
    gl.srcAlpha = static_cast<uint16_t>(GLEnumTablesGLES::GetBlendFactor(state.srcBlendAlpha));
    gl.dstAlpha = static_cast<uint16_t>(GLEnumTablesGLES::GetBlendFactor(state.dstBlendAlpha));
    gl.colorEquation = static_cast<uint16_t>(GLEnumTablesGLES::GetBlendEquation(state.blendOp));
    gl.alphaEquation = static_cast<uint16_t>(GLEnumTablesGLES::GetBlendEquation(state.blendOpAlpha));
    auto isMinMax = [](int32_t op) { return op == 3 || op == 4; };
    auto isAdvanced = [](int32_t op) { return op >= 21 && op <= 35; };
    gl.blendClass = static_cast<uint16_t>(((isMinMax(state.blendOp) || isMinMax(state.blendOpAlpha)) ? 1 : 0) |
                                          ((isAdvanced(state.blendOp) || isAdvanced(state.blendOpAlpha)) ? 2 : 0));
    return gl;
}

GLStencilStateGLES MakeGLStencilState(const GfxStencilState& state) {
    GLStencilStateGLES gl{};
    gl.source = state;
    gl.funcFront = static_cast<uint16_t>(GLEnumTablesGLES::GetCompareFunc(state.stencilFuncFront));
    gl.passFront = static_cast<uint16_t>(GLEnumTablesGLES::GetStencilOp(state.stencilPassOpFront));
    gl.failFront = static_cast<uint16_t>(GLEnumTablesGLES::GetStencilOp(state.stencilFailOpFront));
    gl.zFailFront = static_cast<uint16_t>(GLEnumTablesGLES::GetStencilOp(state.stencilZFailOpFront));
    gl.funcBack = static_cast<uint16_t>(GLEnumTablesGLES::GetCompareFunc(state.stencilFuncBack));
    gl.passBack = static_cast<uint16_t>(GLEnumTablesGLES::GetStencilOp(state.stencilPassOpBack));
    gl.failBack = static_cast<uint16_t>(GLEnumTablesGLES::GetStencilOp(state.stencilFailOpBack));
    gl.zFailBack = static_cast<uint16_t>(GLEnumTablesGLES::GetStencilOp(state.stencilZFailOpBack));
    return gl;
}
