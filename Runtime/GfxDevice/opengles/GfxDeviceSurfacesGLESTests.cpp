#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/FramebufferGLES.h"
#include "Runtime/Graphics/Image/ImageView.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Tests/Support/GLESFixture.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

using TestSupport::GLCallCounter;
using TestSupport::GLESDevice;

namespace {

// A colour surface (with a texture when asked) and its depth-stencil companion, destroyed with the test.
struct Surfaces {
    Surfaces(GfxDeviceGLES& device, int32_t size, int32_t samples, bool texture) : device(device) {
        textureID = texture ? device.CreateTextureID() : 0;
        color = device.CreateRenderColorSurface(textureID, size, size, samples, 1, 2, 0, 0);
        depth = device.CreateRenderDepthSurface(0, size, size, samples, 2, 2, 0);
    }
    ~Surfaces() {
        device.SetRenderTargets(
            FramebufferStateGLES::MakeSetup(device.GetBackBufferColorSurface(), device.GetBackBufferDepthSurface()));
        device.DestroyRenderSurface(color);
        device.DestroyRenderSurface(depth);
        if (textureID != 0) {
            device.DeleteTexture(textureID);
        }
    }
    void Bind() const { device.SetRenderTargets(FramebufferStateGLES::MakeSetup(color, depth)); }
    void Clear(float r, float g, float b) const {
        const float rgba[4] = {r, g, b, 1.0f};
        device.Clear(kGfxClearColor | kGfxClearDepth | kGfxClearStencil, rgba, 1.0f, 0);
    }
    GfxDeviceGLES& device;
    uint32_t textureID = 0;
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
};

std::vector<uint8_t> Read(GfxDeviceGLES& device, int32_t x, int32_t y) {
    std::vector<uint8_t> pixel(4);
    device.CaptureScreenshot(x, y, 1, 1, pixel.data());
    return pixel;
}

std::vector<uint32_t> gDrawBuffers;
void RecordDrawBuffers(GLsizei count, const GLenum* buffers) {
    gDrawBuffers.assign(buffers, buffers + count);
}

const std::vector<uint8_t> kRed{255, 0, 0, 255};
const std::vector<uint8_t> kGreen{0, 255, 0, 255};

} // namespace

TEST(GfxDeviceSurfacesGLES, AnEqualSetupSwitchesOnceUnlessForced) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    Surfaces surfaces(*device, 32, 1, true);
    device->ResetFrameStats();
    RenderTargetSetup setup = FramebufferStateGLES::MakeSetup(surfaces.color, surfaces.depth);
    device->SetRenderTargets(setup);
    device->SetRenderTargets(setup);
    EXPECT_EQ(device->GetFrameStats().frame.renderTargetChanges, 1);
    setup.flags = 16;
    device->SetRenderTargets(setup);
    EXPECT_EQ(device->GetFrameStats().frame.renderTargetChanges, 2);
}

TEST(GfxDeviceSurfacesGLES, ARenderTextureWithDepthStencilHoldsItsClearColour) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    Surfaces surfaces(*device, 256, 1, true);
    const NativeTextureRecord* record = TextureIdMap::Query(surfaces.textureID);
    ASSERT_NE(record, nullptr);
    EXPECT_NE(record->name, 0);
    EXPECT_NE(static_cast<RenderSurfaceGLES*>(surfaces.depth)->renderbuffer, 0u);
    surfaces.Bind();
    surfaces.Clear(1, 0, 0);
    EXPECT_EQ(Read(*device, 0, 0), kRed);
    EXPECT_EQ(Read(*device, 255, 255), kRed);
    EXPECT_EQ(device->GetActiveRenderColorSurface(0), surfaces.color);
}

TEST(GfxDeviceSurfacesGLES, ReadbackReadsDirectlyOrThroughTheBlitter) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    Surfaces surfaces(*device, 16, 1, true);
    surfaces.Bind();
    surfaces.Clear(0, 1, 0);
    GLCallCounter<&GLEntryPointsGLES::glReadPixels> reads(device.Api());

    ImageBuffer exact(16, 4, kTexFormatRGBA32);
    ASSERT_TRUE(device->ReadbackImage(&exact, 0, 0, 16, 4, 0, 0));
    EXPECT_EQ(reads.Count(), 1);
    for (int32_t i = 0; i < 16 * 4; ++i) {
        EXPECT_EQ(std::vector<uint8_t>(exact.GetImageData() + i * 4, exact.GetImageData() + i * 4 + 4), kGreen);
    }

    // A wider image takes the rectangle at (2, 1) through a temporary buffer.
    ImageBuffer wide(32, 4, kTexFormatRGBA32);
    std::fill(wide.GetImageData(), wide.GetImageData() + 32 * 4 * 4, uint8_t(7));
    ASSERT_TRUE(device->ReadbackImage(&wide, 0, 0, 16, 2, 2, 1));
    EXPECT_EQ(reads.Count(), 2);
    auto at = [&](int32_t x, int32_t y) {
        const uint8_t* p = wide.GetRowPtr(y) + x * 4;
        return std::vector<uint8_t>(p, p + 4);
    };
    EXPECT_EQ(at(2, 1), kGreen);
    EXPECT_EQ(at(17, 2), kGreen);
    EXPECT_EQ(at(1, 1), std::vector<uint8_t>(4, 7));
    EXPECT_EQ(at(18, 1), std::vector<uint8_t>(4, 7));
    EXPECT_EQ(at(2, 0), std::vector<uint8_t>(4, 7));

    ImageBuffer unsupported(16, 4, kTexFormatRGBA4444);
    EXPECT_FALSE(device->ReadbackImage(&unsupported, 0, 0, 16, 4, 0, 0));
    EXPECT_EQ(reads.Count(), 2);
}

TEST(GfxDeviceSurfacesGLES, AMultisampledSurfaceResolvesIntoATexture) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    if (!GetGraphicsCaps().gles.hasMultisample || GetGraphicsCaps().gles.hasMultisampledRenderToTexture) {
        GTEST_SKIP() << "no explicit resolves on this context";
    }
    Surfaces multisampled(*device, 32, 4, false);
    Surfaces resolved(*device, 32, 1, true);
    EXPECT_GT(multisampled.color->samples, 1);
    multisampled.Bind();
    multisampled.Clear(0, 1, 0);
    {
        GLCallCounter<&GLEntryPointsGLES::glBlitFramebuffer> blits(device.Api());
        device->ResolveColorSurface(multisampled.color, resolved.color);
        EXPECT_EQ(blits.Count(), 1);
    }
    resolved.Bind();
    EXPECT_EQ(Read(*device, 5, 5), kGreen);
    EXPECT_EQ(Read(*device, 31, 31), kGreen);

    TestSupport::LogCapture log;
    device->ResolveColorSurface(multisampled.depth, resolved.color);
    EXPECT_TRUE(log.Has("RenderTexture: Resolving non-color surfaces."));
    device->ResolveColorSurface(resolved.color, resolved.color);
    EXPECT_TRUE(log.Has("RenderTexture: Resolving NULL buffers."));
}

TEST(GfxDeviceSurfacesGLES, GrabbingTheWholeScreenCopiesOnce) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    device->SetViewport({0, 0, 64, 64});
    const float red[4] = {1, 0, 0, 1};
    device->Clear(kGfxClearColor, red, 1.0f, 0);
    Surfaces grabbed(*device, 64, 1, true);
    {
        GLCallCounter<&GLEntryPointsGLES::glCopyTexSubImage2D> copies(device.Api());
        device->GrabIntoRenderTexture(grabbed.color, nullptr, 0, 0, 64, 64);
        EXPECT_EQ(copies.Count(), 1);
    }
    grabbed.Bind();
    EXPECT_EQ(Read(*device, 10, 50), kRed);
}

TEST(GfxDeviceSurfacesGLES, DefaultFormatsFollowTheCapabilities) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    const GraphicsCaps& caps = GetGraphicsCaps();
    EXPECT_EQ(device->GetDefaultRenderTextureFormat(), caps.defaultRenderTextureFormat);
    EXPECT_EQ(device->GetDefaultHDRRenderTextureFormat(),
              caps.renderTextureFormatSupported[2] ? 2 : caps.defaultRenderTextureFormat);
}

TEST(GfxDeviceSurfacesGLES, GrabbingFromARenderTextureDrawsWithTheBlitProgram) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    Surfaces source(*device, 32, 1, true);
    Surfaces grabbed(*device, 16, 1, true);
    source.Bind();
    source.Clear(0, 1, 0);
    {
        GLCallCounter<&GLEntryPointsGLES::glCopyTexSubImage2D> copies(device.Api());
        device->GrabIntoRenderTexture(grabbed.color, nullptr, 8, 8, 16, 16);
        EXPECT_EQ(copies.Count(), 0);
    }
    EXPECT_EQ(device->GetActiveRenderColorSurface(0), source.color);
    grabbed.Bind();
    EXPECT_EQ(Read(*device, 0, 0), kGreen);
    EXPECT_EQ(Read(*device, 15, 15), kGreen);
}

TEST(GfxDeviceSurfacesGLES, TheColourWriteSwitchPicksTheStereoEye) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    TestSupport::GLEntryOverride<&GLEntryPointsGLES::glDrawBuffers> drawBuffers(device.Api(), &RecordDrawBuffers);
    device->SetColorWriteSwitch(true);
    EXPECT_EQ(gDrawBuffers, std::vector<uint32_t>{GL_BACK_RIGHT});
    device->SetColorWriteSwitch(false);
    EXPECT_EQ(gDrawBuffers, std::vector<uint32_t>{GL_BACK_LEFT});
}

TEST(GfxDeviceSurfacesGLES, AutomaticMipsAreMadeOnceTheSurfaceIsNoLongerTheTarget) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    const RenderTargetSetup backBuffer =
        FramebufferStateGLES::MakeSetup(device->GetBackBufferColorSurface(), device->GetBackBufferDepthSurface());
    GLCallCounter<&GLEntryPointsGLES::glGenerateMipmap> mips(device.Api());
    struct Case {
        const char* name;
        uint32_t flags;
        int32_t release; // 0 keep, 1 delete the texture, 2 destroy the surface before the next target
        int32_t generated;
    };
    const Case cases[] = {
        {"mip-mapped, automatic", 2 | 128, 0, 1},
        {"mip-mapped only", 2, 0, 0},
        {"texture deleted first", 2 | 128, 1, 0},
        {"surface destroyed first", 2 | 128, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mips.Reset();
        const uint32_t texture = device->CreateTextureID();
        RenderSurfaceBase* color = device->CreateRenderColorSurface(texture, 16, 16, 1, 1, 2, 0, c.flags);
        device->SetRenderTargets(FramebufferStateGLES::MakeSetup(color, nullptr));
        const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
        device->Clear(kGfxClearColor, red, 1.0f, 0);
        // Still the target: nothing yet.
        device->BeforeDrawCall();
        EXPECT_EQ(mips.Count(), 0);
        const NativeTextureRecord* record = TextureIdMap::Query(texture);
        ASSERT_NE(record, nullptr);
        const uint32_t name = static_cast<uint32_t>(record->name);
        if (c.release == 1) {
            device->DeleteTexture(texture);
        } else if (c.release == 2) {
            device->DestroyRenderSurface(color);
        }
        device->SetRenderTargets(backBuffer);
        device->BeforeDrawCall();
        device->BeforeDrawCall();
        EXPECT_EQ(mips.Count(), c.generated);
        if (c.generated != 0) {
            // The smallest level holds the surface's colour.
            GLApiGLES& api = device.Api();
            GLuint framebuffer = 0;
            api.glGenFramebuffers(1, &framebuffer);
            api.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            api.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 4);
            uint8_t pixel[4] = {};
            api.glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
            EXPECT_EQ(std::vector<uint8_t>(pixel, pixel + 4), kRed);
            api.glBindFramebuffer(GL_FRAMEBUFFER, 0);
            api.glDeleteFramebuffers(1, &framebuffer);
            device->ForgetCachedState();
        }
        if (c.release != 2) {
            device->DestroyRenderSurface(color);
        }
        if (c.release != 1) {
            device->DeleteTexture(texture);
        }
    }
}

TEST(GfxDeviceSurfacesGLES, TheShellsRecordsAreBackBuffersWithoutStorageAndCompletedSurfaces) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    for (bool color : {true, false}) {
        RenderSurfaceBase* back = device->CreateBackBufferSurfaceRecord(color, 320, 200);
        EXPECT_EQ(back->colorSurface, color ? 1 : 0);
        EXPECT_EQ(back->backBuffer, 1);
        EXPECT_EQ(back->samples, 1);
        EXPECT_EQ(back->dim, 2);
        EXPECT_EQ(back->width, 320);
        EXPECT_EQ(back->height, 200);
        EXPECT_EQ(back->flags & kSurfaceNoStorage, kSurfaceNoStorage);
        EXPECT_EQ(static_cast<RenderSurfaceGLES*>(back)->renderbuffer, 0u);
        device->FreeRenderSurface(back);
    }
    // A shell surface asking for more samples than the device has gets the most it has, and a texture.
    const uint32_t texture = device->CreateTextureID();
    RenderSurfaceBase* shell = device->CreateShellSurfaceRecord({true, texture, 0, 2, 64, 32, 1, 1024, 0});
    EXPECT_EQ(shell->samples, std::max(GetGraphicsCaps().gles.maxSamples, 1));
    EXPECT_NE(static_cast<RenderSurfaceGLES*>(shell)->formatRow, 0);
    const NativeTextureRecord* record = TextureIdMap::Query(texture);
    ASSERT_NE(record, nullptr);
    EXPECT_NE(record->name, 0);
    device->DestroyRenderSurface(shell);
    device->DeleteTexture(texture);
}
