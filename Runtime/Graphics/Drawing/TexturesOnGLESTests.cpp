// Textures and render textures end to end on the OpenGL ES device (Mesa's software rasteriser): what the
// engine uploads or clears is drawn and read back as pixels. They sit here because this is the lowest
// folder whose tests may link the device.
#include "Runtime/GfxDevice/opengles/BlitProgramGLES.h"
#include "Runtime/GfxDevice/opengles/FramebufferGLES.h"
#include "Runtime/Graphics/Drawing/ScreenDrawing.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Objects/Object.h"
#include "Tests/Support/GLESFixture.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ObjectModel.h"
#include "Tests/Support/TextureFixture.h"

#include <gtest/gtest.h>

#include <vector>

using TestSupport::GLESDevice;

namespace {

class TexturesOnGLES : public testing::Test {
protected:
    void SetUp() override {
        TestSupport::EnsureObjectModel();
        ASSERT_TRUE(device.IsCreated());
    }
    void TearDown() override {
        RenderTexture::SetActive(nullptr);
        textures.Clear();
    }
    RenderTexture* MakeRT(int32_t width, int32_t height) {
        RenderTexture::CreateRenderTextureMap();
        RenderTexture* texture = textures.Make<RenderTexture>();
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->AfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return texture;
    }
    // Every pixel of the current target's lower left width x height read into an ARGB32 texture.
    std::vector<ColorRGBA32> ReadTarget(int32_t width, int32_t height) {
        Texture2D* read = textures.Make<Texture2D>();
        EXPECT_TRUE(read->InitTexture(width, height, kTexFormatARGB32, 0));
        read->ReadPixels(0, 0, 0, width, height, 0, 0, false, false);
        std::vector<ColorRGBA32> pixels(static_cast<size_t>(width * height));
        EXPECT_TRUE(read->GetPixels(0, 0, width, height, 0, pixels.data()));
        textures.Destroy(read);
        return pixels;
    }
    // One pixel of the current target.
    std::vector<uint8_t> Read(int32_t x, int32_t y) const {
        std::vector<uint8_t> pixel(4);
        device->CaptureScreenshot(x, y, 1, 1, pixel.data());
        return pixel;
    }
    void ClearTo(const float (&rgba)[4]) const { device->Clear(kGfxClearColor | kGfxClearDepth, rgba, 1.0f, 0); }

    // Limits the render-texture tests check against, below what Mesa has; multisampling and native depth
    // textures, which Mesa's ES 3 has and the detection does not set.
    TestSupport::GLCapsOverride limits{[](GraphicsCaps& caps) {
        caps.hasMultisampling = true;
        caps.hasNativeDepthTexture = true;
        caps.maxRenderTargetSize = 4096;
        caps.sampleCountMasks[0] = 1 | 2 | 4;
    }};
    GLESDevice device;
    TestSupport::LogCapture log;
    TestSupport::TextureObjects textures;
};

} // namespace

TEST_F(TexturesOnGLES, ASetPixelTextureAppliedAndDrawnReadsBackItsTexels) {
    Texture2D* texture = textures.Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0));
    // Point sampling: each texel covers a block of the target exactly.
    texture->SetFilterMode(0);
    auto texel = [](int32_t x, int32_t y) {
        return std::vector<uint8_t>{static_cast<uint8_t>(x * 80), static_cast<uint8_t>(y * 80),
                                    static_cast<uint8_t>(255 - x * 40 - y * 20), 255};
    };
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            const std::vector<uint8_t> c = texel(x, y);
            texture->SetPixel(0, x, y, ColorRGBAf(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1.0f));
        }
    }
    texture->Apply(false, false);

    device->BeginFrame();
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    ClearTo(black);
    const int32_t width = device->GetCurrentTargetWidth();
    const int32_t height = device->GetCurrentTargetHeight();
    ASSERT_GE(width, 4);
    ASSERT_GE(height, 4);
    BlitTexture(device.Framebuffers().GetBlitProgram(), *device, texture->GetTextureID());
    // Row 0 of the image is the bottom of the drawn quad.
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            EXPECT_EQ(Read((2 * x + 1) * width / 8, (2 * y + 1) * height / 8), texel(x, y)) << x << ", " << y;
        }
    }
    device->EndFrame();
    EXPECT_TRUE(log.Console().empty());
}

TEST_F(TexturesOnGLES, ReadPixelsLeftOfTheTargetReadsTheColumnsInsideIt) {
    Texture2D* texture = textures.Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(64, 4, kTexFormatARGB32, 0));
    const ColorRGBA32 untouched(1, 2, 3, 4);
    std::vector<ColorRGBA32> fill(64 * 4, untouched);
    texture->SetPixels32(0, fill.data(), static_cast<int32_t>(fill.size()));

    device->BeginFrame();
    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    ClearTo(blue);
    texture->ReadPixels(0, -10, 0, 50, 4, 0, 0, false, false);
    device->EndFrame();
    std::vector<ColorRGBA32> row(64);
    ASSERT_TRUE(texture->GetPixels(0, 2, 64, 1, 0, row.data()));
    for (int32_t x = 0; x < 64; ++x) {
        EXPECT_EQ(row[x], x < 40 ? ColorRGBA32(0, 0, 255, 255) : untouched) << x;
    }
    EXPECT_TRUE(log.Console().empty());
}

namespace {

const ColorRGBA32 kGreen(0, 255, 0, 255);

bool AllOf(const std::vector<ColorRGBA32>& pixels, ColorRGBA32 colour) {
    for (const ColorRGBA32& p : pixels) {
        if (!(p == colour)) {
            return false;
        }
    }
    return !pixels.empty();
}

} // namespace

TEST_F(TexturesOnGLES, AnActiveRenderTextureClearedGreenReadsGreenUntilReleased) {
    device->BeginFrame();
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    ClearTo(black);
    RenderTexture* texture = MakeRT(32, 16);
    ASSERT_TRUE(RenderTexture::SetActive(texture));
    EXPECT_EQ(device->GetActiveRenderColorSurface(0), texture->GetColorSurface());
    // The viewport covers the whole texture: the engine's clear is the device's own.
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    {
        TestSupport::GLCallCounter<&GLEntryPointsGLES::glClear> clears(device.Api());
        ClearRenderTarget(kGfxClearColor | kGfxClearDepth, green, 1.0f, 0);
        EXPECT_EQ(clears.Count(), 1);
    }
    EXPECT_TRUE(AllOf(ReadTarget(32, 16), kGreen));

    // Releasing the active texture goes back to the back buffer, which kept its own contents.
    log.Clear();
    texture->Release();
    EXPECT_TRUE(log.Has("Releasing render texture that is set to be RenderTexture.active!"));
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    ASSERT_NE(device->GetBackBufferColorSurface(), nullptr);
    EXPECT_EQ(device->GetActiveRenderColorSurface(0), device->GetBackBufferColorSurface());
    EXPECT_TRUE(AllOf(ReadTarget(32, 16), ColorRGBA32(0, 0, 0, 255)));
    device->EndFrame();
}

TEST_F(TexturesOnGLES, RenderTextureSurfacesFollowTheDeviceLimits) {
    ASSERT_TRUE(GetGraphicsCaps().hasRenderToTexture);
    struct Refusal {
        int32_t width, height, dimension;
        const char* message;
    };
    for (Refusal c : {Refusal{5000, 5000, kTexDim2D, "RenderTexture.Create failed: requested size is too large."},
                      Refusal{128, 64, kTexDimCube,
                              "RenderTexture.Create failed: cube maps must be power of two and width must match "
                              "height"}}) {
        RenderTexture* texture = MakeRT(c.width, c.height);
        texture->SetDimension(c.dimension);
        log.Clear();
        EXPECT_FALSE(texture->Create()) << c.message;
        EXPECT_TRUE(log.Has(c.message)) << c.message;
    }
    RenderTexture* tall = MakeRT(4096, 8192);
    ASSERT_TRUE(tall->Create());
    EXPECT_EQ(tall->GetColorSurface()->width, 2048);
    EXPECT_EQ(tall->GetColorSurface()->height, 4096);
    EXPECT_EQ(tall->GetColorSurface()->flags & kSurfaceCreateFailed, 0u);
    textures.Destroy(tall);

    RenderTexture* depth = MakeRT(32, 32);
    depth->SetColorFormat(1);
    depth->SetDepthFormat(0);
    log.Clear();
    ASSERT_TRUE(depth->Create());
    EXPECT_TRUE(log.Has("RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth buffer. "
                        "Changing to a 16 bit depth buffer."));
    EXPECT_EQ(depth->GetDepthFormat(), 1);

    // Eight samples asked for, four made; the multisampled texture clears and reads back through its resolve.
    RenderTexture* multisampled = MakeRT(16, 16);
    multisampled->SetAntiAliasing(8);
    ASSERT_TRUE(multisampled->Create());
    EXPECT_EQ(multisampled->GetColorSurface()->samples, 4);
    ASSERT_NE(multisampled->GetResolveSurface(), nullptr);
    device->BeginFrame();
    ASSERT_TRUE(RenderTexture::SetActive(multisampled));
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    device->Clear(kGfxClearColor | kGfxClearDepth, green, 1.0f, 0);
    EXPECT_TRUE(AllOf(ReadTarget(16, 16), kGreen));
    device->EndFrame();
}
