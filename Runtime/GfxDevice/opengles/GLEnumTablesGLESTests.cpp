#include "Runtime/GfxDevice/opengles/GLEnumTablesGLES.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLIncludesGLES.h"

#include <gtest/gtest.h>

namespace {

// TextureFormat ids used below.
constexpr int32_t kAlpha8 = 1, kRGBA32 = 4, kETC1RGB = 34;

struct Device {
    int32_t level;
    bool sRGB, immutable, packedDepthStencil;
    int32_t swizzle;
};

GLEnumTablesGLES Build(const Device& d) {
    GraphicsCaps caps;
    caps.gles.hasSRGBTextures = d.sRGB;
    caps.gles.hasImmutableStorage = d.immutable;
    caps.gles.hasPackedDepthStencil = d.packedDepthStencil;
    caps.gles.swizzleLevel = d.swizzle;
    caps.gles.hasDepth24 = true;
    GLEnumTablesGLES tables;
    tables.BuildEnumTables(caps, d.level);
    return tables;
}

} // namespace

TEST(GLEnumTablesGLES, TextureFormatRowsFollowTheDevice) {
    struct Case {
        const char* what;
        Device device;
        int32_t format;
        bool sRGB;
        uint32_t internalFormat;
    };
    const Case cases[] = {
        {"ETC1 at level 1", {1, false, false, false, 0}, kETC1RGB, false, GL_ETC1_RGB8_OES},
        {"ETC1 sRGB twin at level 1", {1, true, false, false, 0}, kETC1RGB, true, GL_ETC1_RGB8_OES},
        {"ETC1 at ES 3", {2, true, true, true, 2}, kETC1RGB, false, GL_COMPRESSED_RGB8_ETC2},
        {"ETC1 sRGB at ES 3", {2, true, true, true, 2}, kETC1RGB, true, GL_COMPRESSED_SRGB8_ETC2},
        {"RGBA32 sRGB without sRGB textures", {2, false, true, true, 2}, kRGBA32, true, GL_RGBA8},
        {"RGBA32 sRGB, level 1, no storage", {1, false, false, false, 0}, kRGBA32, true, GL_RGBA},
        {"RGBA32 sRGB with sRGB textures", {2, true, true, true, 2}, kRGBA32, true, GL_SRGB8_ALPHA8},
        {"Alpha8 with full swizzle", {2, true, true, true, 2}, kAlpha8, false, GL_R8},
        {"Alpha8 without swizzle", {1, false, false, false, 0}, kAlpha8, false, GL_ALPHA},
    };
    for (const Case& c : cases) {
        const GLEnumTablesGLES tables = Build(c.device);
        EXPECT_EQ(tables.GetTextureFormatDesc(c.format, c.sRGB).internalFormat, c.internalFormat) << c.what;
    }
}

TEST(GLEnumTablesGLES, Alpha8IsSampledThroughTheRedChannel) {
    const GLEnumTablesGLES tables = Build({2, true, true, true, 2});
    const GLFormatDescGLES& desc = tables.GetTextureFormatDesc(kAlpha8, false);
    EXPECT_EQ(desc.externalFormat, uint32_t(GL_RED));
    const uint32_t* swizzle = tables.GetSwizzle(desc.swizzle);
    EXPECT_EQ(swizzle[0], uint32_t(GL_ZERO));
    EXPECT_EQ(swizzle[1], uint32_t(GL_ZERO));
    EXPECT_EQ(swizzle[2], uint32_t(GL_ZERO));
    EXPECT_EQ(swizzle[3], uint32_t(GL_RED));
}

TEST(GLEnumTablesGLES, DepthStencilRowKeepsItsStencilFlag) {
    for (bool packed : {true, false}) {
        const GLEnumTablesGLES tables = Build({1, false, false, packed, 0});
        EXPECT_TRUE(tables.IsDepthStencilFormat(30)) << packed;
        EXPECT_EQ(tables.GetFormatDesc(30).internalFormat,
                  packed ? uint32_t(GL_DEPTH24_STENCIL8) : uint32_t(GL_DEPTH_COMPONENT24));
        EXPECT_EQ(tables.GetDepthFormatRow(2), 30);
        EXPECT_FALSE(tables.IsDepthStencilFormat(29));
    }
}

TEST(GLEnumTablesGLES, InternalFormatsMapBackToRows) {
    struct Case {
        uint32_t internalFormat;
        int32_t row;
    };
    const Case cases[] = {
        {GL_R16, 14}, // the unsigned 16-bit row, not the half-float one
        {GL_R16F, 19},
        {GL_COMPRESSED_SRGB8_ETC2, 3},
        {GL_COMPRESSED_RGB8_ETC2, 51},
        {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_6x6_KHR, 66},
        {GL_COMPRESSED_RGBA_ASTC_12x12_KHR, 71},
        {GL_DEPTH24_STENCIL8, 30},
        {GL_BGRA8_EXT, 7},
        {0x1234, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GLEnumTablesGLES::FindFormatRowByInternalFormat(c.internalFormat), c.row)
            << std::hex << c.internalFormat;
    }
}

TEST(GLEnumTablesGLES, BlendAndStencilRecordsTranslateTheirCodes) {
    GfxBlendState blend;
    blend.srcBlend = 5;      // source alpha
    blend.dstBlend = 10;     // one minus source alpha
    blend.blendOp = 4;       // max
    blend.blendOpAlpha = 21; // multiply
    const GLBlendStateGLES gl = MakeGLBlendState(blend);
    EXPECT_EQ(gl.srcColor, GL_SRC_ALPHA);
    EXPECT_EQ(gl.dstColor, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(gl.colorEquation, GL_MAX);
    EXPECT_EQ(gl.alphaEquation, GL_MULTIPLY_KHR);
    EXPECT_EQ(gl.blendClass, 3);
    EXPECT_EQ(GLEnumTablesGLES::GetBlendEquation(7), kGLNoEquivalent);

    GfxStencilState stencil;
    stencil.stencilFuncFront = 3;   // equal
    stencil.stencilPassOpFront = 2; // replace
    stencil.stencilFuncBack = 0;    // disabled compares as always
    const GLStencilStateGLES gs = MakeGLStencilState(stencil);
    EXPECT_EQ(gs.funcFront, GL_EQUAL);
    EXPECT_EQ(gs.passFront, GL_REPLACE);
    EXPECT_EQ(gs.funcBack, GL_ALWAYS);
}
