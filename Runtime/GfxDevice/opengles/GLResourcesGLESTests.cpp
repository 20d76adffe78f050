#include "Runtime/GfxDevice/opengles/GLApiGLES.h"

#include "Tests/Support/GLESFixture.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

using TestSupport::GLCallCounter;
using TestSupport::GLESDevice;

namespace {

constexpr int32_t kPVRTC4RGBRow = 41, kETC2RGBRow = 51, kRGBA8Row = 3;

void GL_APIENTRY FakeTileSize(GLenum, GLenum, GLenum, GLsizei, GLint* value) {
    *value = 128;
}

} // namespace

TEST(GLTexturesGLES, StorageDropsLevelsBelowTheFormatsMinimumSize) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    GLApiGLES& api = device.Api();
    struct Case {
        int32_t row, size, mips, kept;
    };
    const Case cases[] = {
        {kPVRTC4RGBRow, 256, 9, 6}, // minimum 8: 8x8 is the smallest level kept
        {kETC2RGBRow, 64, 7, 5},    // minimum 4
        {kRGBA8Row, 64, 7, 7},
        {kETC2RGBRow, 64, 1, 1},
    };
    for (const Case& c : cases) {
        uint32_t texture = api.GenTexture();
        EXPECT_EQ(api.AllocateTextureStorage(texture, 2, c.row, c.mips, c.size, c.size, 1), c.kept) << c.row;
        api.BindTexture(texture, 2);
        GLint maxLevel = -1;
        api.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
        EXPECT_EQ(maxLevel, c.kept - 1) << c.row;
        api.BindTexture(0, 2);
        api.DeleteTextureGL(texture);
    }
}

TEST(GLTexturesGLES, ImmutableStorageIsNotAllocatedTwice) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    GLApiGLES& api = device.Api();
    uint32_t texture = api.CreateTexture(2, kETC2RGBRow, 7, 64, 64, 1);
    GLCallCounter<&GLEntryPointsGLES::glTexStorage2D> storage(api);
    GLCallCounter<&GLEntryPointsGLES::glTexParameteri> parameters(api);
    EXPECT_EQ(api.AllocateTextureStorage(texture, 2, kETC2RGBRow, 7, 64, 64, 1), 5);
    EXPECT_EQ(storage.Count() + parameters.Count(), 0);
    api.DeleteTextureGL(texture);
}

TEST(GLTexturesGLES, UploadsRestoreTheActiveUnitsTexture) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    GLApiGLES& api = device.Api();
    uint32_t bound = api.GenTexture();
    api.BindTextureOnUnit(2, bound, 2);
    uint32_t texture = api.CreateTexture(2, kRGBA8Row, 1, 2, 2, 1);
    const uint8_t pixels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    api.UploadTextureLevel(texture, 2, -1, kRGBA8Row, 0, 2, 2, 1, sizeof(pixels), pixels);
    api.UploadTextureRegion(texture, 2, kRGBA8Row, 0, 1, 1, 0, 1, 1, 1, 4, pixels);
    GLint now = 0;
    api.glGetIntegerv(GL_TEXTURE_BINDING_2D, &now);
    EXPECT_EQ(static_cast<uint32_t>(now), bound);
    EXPECT_EQ(api.GetBoundTexture(2), bound);
    api.DeleteTextureGL(texture);
    api.DeleteTextureGL(bound);
}

TEST(GLTexturesGLES, DeletingUnbindsEveryUnitAndKeepsTheActiveOne) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    GLApiGLES& api = device.Api();
    uint32_t texture = api.GenTexture();
    api.BindTextureOnUnit(0, texture, 2);
    api.BindTextureOnUnit(5, texture, 2);
    api.SetActiveTextureUnit(3);
    GLCallCounter<&GLEntryPointsGLES::glBindTexture> binds(api);
    uint32_t name = texture;
    api.DeleteTextureGL(name);
    EXPECT_EQ(binds.Count(), 2);
    EXPECT_EQ(name, kGLUnsetName);
    EXPECT_EQ(api.GetBoundTexture(0), 0u);
    EXPECT_EQ(api.GetBoundTexture(5), 0u);
    GLint active = 0;
    api.glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE0 + 3);
}

TEST(GLTexturesGLES, SparseTexturesMustBeWholeTiles) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    GLApiGLES& api = device.Api();
    auto real = api.glGetInternalformativ;
    api.glGetInternalformativ = &FakeTileSize;
    GLCallCounter<&GLEntryPointsGLES::glTexStorage2D> storage(api);
    TestSupport::LogCapture capture;
    int32_t tileWidth = 0, tileHeight = 0, levels = 0;
    EXPECT_FALSE(api.CreateSparseTextureGL(2, kRGBA8Row, 1, 1000, 1024, &tileWidth, &tileHeight, &levels));
    api.glGetInternalformativ = real;
    EXPECT_EQ(tileWidth, 128);
    EXPECT_EQ(tileHeight, 128);
    EXPECT_EQ(storage.Count(), 0);
    EXPECT_TRUE(capture.Has("Sparse textures on OpenGL must be multiple of tile size. Tile size for this format is "
                            "128x128; trying to create texture of size 1000x1024"));
}

TEST(GLTexturesGLES, SamplerObjectsTakeWrapFilterAndAnisotropy) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    GLApiGLES& api = device.Api();
    uint32_t sampler = api.CreateSampler(1, 0, 4);
    GLint value = 0;
    glGetSamplerParameteriv(sampler, GL_TEXTURE_WRAP_T, &value);
    EXPECT_EQ(value, GL_REPEAT);
    glGetSamplerParameteriv(sampler, GL_TEXTURE_MIN_FILTER, &value);
    EXPECT_EQ(value, GL_LINEAR);
    GLfloat anisotropy = 0.0f;
    glGetSamplerParameterfv(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
    EXPECT_EQ(anisotropy, 4.0f);
    api.DeleteSampler(sampler);
    EXPECT_EQ(sampler, kGLUnsetName);
}

TEST(GLDrawsGLES, BaseVertexIsDroppedWithoutSupport) {
    TestSupport::GLCapsOverride noBaseVertex([](GraphicsCaps& caps) { caps.gles.hasBaseVertex = false; });
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    GLApiGLES& api = device.Api();
    uint32_t indices = api.CreateBufferGL(kGLBufferArray, 6, nullptr, GL_STATIC_DRAW);
    api.BindElementArrayBuffer(indices);
    GLCallCounter<&GLEntryPointsGLES::glDrawElements> plain(api);
    GLCallCounter<&GLEntryPointsGLES::glDrawElementsBaseVertex> based(api);
    api.DrawElementsGL(0, 0, 3, 5, 1);
    EXPECT_EQ(plain.Count(), 1);
    EXPECT_EQ(based.Count(), 0);
    api.DeleteBufferGL(indices);
}

TEST(GLFramebuffersGLES, ScaledMultisampledBlitGoesThroughTheIntermediate) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    GLApiGLES& api = device.Api();
    ASSERT_FALSE(GetGraphicsCaps().gles.hasMultisampleBlitScaled);
    auto framebufferOf = [&](int32_t samples, int32_t size, uint32_t* renderbuffer) {
        *renderbuffer = api.CreateRenderbuffer(samples, kRGBA8Row, size, size);
        const uint32_t framebuffer = api.GenFramebuffer();
        api.BindFramebuffer(0, framebuffer);
        api.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, *renderbuffer);
        api.BindFramebuffer(0, 0);
        return framebuffer;
    };
    uint32_t sourceColor = 0, middleColor = 0, destinationColor = 0;
    uint32_t source = framebufferOf(4, 32, &sourceColor);
    uint32_t middle = framebufferOf(1, 32, &middleColor);
    uint32_t destination = framebufferOf(1, 16, &destinationColor);
    GLCallCounter<&GLEntryPointsGLES::glBlitFramebuffer> blits(api);
    api.BlitFramebuffer(source, 3, destination, middle, {0, 0, 32, 32}, {0, 0, 16, 16}, 0);
    EXPECT_EQ(blits.Count(), 2);
    blits.Reset();
    api.BlitFramebuffer(middle, 3, destination, 0, {0, 0, 16, 16}, {0, 0, 16, 16}, 0);
    EXPECT_EQ(blits.Count(), 1);
    EXPECT_EQ(api.GetFramebufferBinding(0), 0u);
    for (uint32_t* framebuffer : {&source, &middle, &destination}) {
        api.DeleteFramebuffer(*framebuffer, 0);
    }
    for (uint32_t* renderbuffer : {&sourceColor, &middleColor, &destinationColor}) {
        api.DeleteRenderbuffer(*renderbuffer);
    }
}
