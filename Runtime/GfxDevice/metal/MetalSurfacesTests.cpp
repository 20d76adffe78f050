#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalTextures.h"
#include "Runtime/Graphics/Image/ImageView.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Math/FloatToHalfConverter.h"
#include "Tests/Support/MetalFixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using TestSupport::MetalDevice;
using TestSupport::MetalTargets;

const float kRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};

// A render texture's colour surface made and destroyed through the device.
struct ColorSurface {
    GfxDeviceMetal& device;
    RenderSurfaceBase* surface;
    ColorSurface(GfxDeviceMetal& d, uint32_t id, int32_t w, int32_t h, int32_t samples, int32_t format)
        : device(d), surface(d.CreateRenderColorSurface(id, w, h, samples, 1, 2, format, 0)) {}
    ~ColorSurface() { device.DestroyRenderSurface(surface); }
    RenderSurfaceMetal& Metal() const { return *static_cast<RenderSurfaceMetal*>(surface); }
};

uint32_t Texel(const mtl::Texture& texture, uint32_t x, uint32_t y) {
    uint32_t value = 0;
    std::memcpy(&value, texture.Storage(0, 0).data() + (size_t(y) * texture.Width() + x) * 4, 4);
    return value;
}

void WriteTexel(mtl::Texture& texture, uint32_t x, uint32_t y, uint32_t value) {
    texture.ReplaceRegion(mtl::Region::Make2D(x, y, 1, 1), 0, &value, 4);
}

TEST(MetalSurfaces, FormatsMakeTexturesAndMultisampledSurfacesGetAResolveTexture) {
    MetalDevice device;
    ASSERT_TRUE(device.IsCreated());
    ColorSurface multi(*device, 8101, 64, 32, 4, 7);
    ASSERT_NE(multi.Metal().texture, nullptr);
    EXPECT_EQ(multi.Metal().texture->GetTextureType(), mtl::kTextureType2DMultisample);
    EXPECT_EQ(multi.Metal().texture->SampleCount(), 4u);
    ASSERT_NE(multi.Metal().secondTexture, nullptr);
    EXPECT_EQ(multi.Metal().secondTexture->GetTextureType(), mtl::kTextureType2D);
    EXPECT_EQ(multi.Metal().secondTexture->SampleCount(), 1u);
    EXPECT_EQ(device->GetNativeTexturePointer(8101), reinterpret_cast<intptr_t>(multi.Metal().texture));

    for (int32_t format : {1, 3}) {
        ColorSurface none(*device, 0, 16, 16, 1, format);
        EXPECT_EQ(none.Metal().texture, nullptr) << format;
        EXPECT_EQ(none.surface->flags & kSurfaceCreateFailed, 0u);
    }
    RenderSurfaceBase* depth = device->CreateRenderDepthSurface(0, 16, 16, 1, 2, 2, 0);
    auto& metalDepth = *static_cast<RenderSurfaceMetal*>(depth);
    ASSERT_NE(metalDepth.texture, nullptr);
    EXPECT_EQ(metalDepth.texture->GetPixelFormat(), mtl::kPixelFormatDepth32Float);
    ASSERT_NE(metalDepth.secondTexture, nullptr);
    EXPECT_EQ(metalDepth.secondTexture->GetPixelFormat(), mtl::kPixelFormatStencil8);
    device->SetRenderSurfaceName(depth, "Shadow");
    EXPECT_EQ(metalDepth.secondTexture->GetLabel(), "Shadow");
    device->DestroyRenderSurface(depth);

    EXPECT_EQ(MetalRenderTextureFormatToPixelFormat(0, true), mtl::kPixelFormatBGRA8Unorm_sRGB);
    EXPECT_EQ(MetalRenderTextureFormatToPixelFormat(2, true), mtl::kPixelFormatRGBA16Float);
    EXPECT_EQ(MetalRenderTextureFormatToPixelFormat(16, true), mtl::kPixelFormatR8Unorm_sRGB);
    EXPECT_EQ(MetalRenderTextureFormatToPixelFormat(21, false), mtl::kPixelFormatInvalid);
}

TEST(MetalSurfaces, AResolvedSurfaceShowsTheClearedMultisampledImage) {
    MetalDevice device;
    ASSERT_TRUE(device.IsCreated());
    ColorSurface multi(*device, 8110, 8, 8, 4, 7);
    ColorSurface resolved(*device, 8111, 8, 8, 1, 7);
    device.StartFrame();
    device->SetRenderTargets(MetalTargets(multi.surface, nullptr));
    device->Clear(kGfxClearColor, kRed, 1.0f, 0);
    MetalEndRenderPass();
    device->ResolveColorSurface(multi.surface, resolved.surface);
    EXPECT_EQ(resolved.Metal().texture, multi.Metal().secondTexture);
    EXPECT_EQ(device->GetNativeTexturePointer(8111), reinterpret_cast<intptr_t>(multi.Metal().secondTexture));
    EXPECT_EQ(Texel(*resolved.Metal().texture, 3, 5), 0xFF0000FFu); // R, G, B, A bytes
    device.FinishFrame();
}

TEST(MetalSurfaces, ReadbacksFlipRowsAndTheNextPassKeepsTheContents) {
    MetalDevice device;
    ASSERT_TRUE(device.IsCreated());
    ColorSurface target(*device, 8120, 100, 50, 1, 7);
    device.StartFrame();
    device->SetRenderTargets(MetalTargets(target.surface, nullptr));
    device->Clear(kGfxClearColor, kRed, 1.0f, 0);
    WriteTexel(*target.Metal().texture, 0, 49, 0x11223344u);
    WriteTexel(*target.Metal().texture, 0, 0, 0x55667788u);

    ImageBuffer image(1, 2, kTexFormatRGBA32);
    device.Calls().Clear();
    ASSERT_TRUE(device->ReadbackImage(&image, 0, 0, 1, 1, 0, 0));
    uint32_t read = 0;
    std::memcpy(&read, image.GetRowPtr(0), 4);
    EXPECT_EQ(read, 0x11223344u); // the engine's bottom row is Metal's row 49
    const auto reads = device.Calls().Named("getBytes");
    ASSERT_EQ(reads.size(), 1u);
    // Work before the readback was committed and waited for; a new command buffer follows.
    EXPECT_EQ(device.Calls().Count("waitUntilCompleted"), 1u);
    EXPECT_NE(MetalGetCurrentCommandBuffer(), nullptr);
    EXPECT_FALSE(GetMetalContext().renderPassOpen);

    MetalEnsureRenderPass();
    EXPECT_EQ(GetMetalContext().renderEncoder->PassDescriptor().colorAttachments.Find(0)->loadAction,
              mtl::kLoadActionLoad);
    EXPECT_EQ(Texel(*target.Metal().texture, 0, 0), 0x55667788u);

    // A region outside the target reads nothing.
    uint32_t untouched = 0xDEADBEEFu;
    std::memcpy(image.GetRowPtr(0), &untouched, 4);
    EXPECT_FALSE(device->ReadbackImage(&image, 99, 0, 2, 1, 0, 0));
    EXPECT_FALSE(device->ReadbackImage(&image, 0, 49, 1, 2, 0, 0));
    std::memcpy(&read, image.GetRowPtr(0), 4);
    EXPECT_EQ(read, untouched);
    device.FinishFrame();
}

TEST(MetalSurfaces, AScreenshotOfTheBackBufferGivesItsRowsBottomFirst) {
    MetalDevice device(4, 2);
    ASSERT_TRUE(device.IsCreated());
    device.StartFrame();
    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    device->Clear(kGfxClearColor, blue, 1.0f, 0);
    mtl::Texture& drawable = *device.Display().ColorTexture();
    ASSERT_EQ(drawable.GetPixelFormat(), mtl::kPixelFormatBGRA8Unorm);
    WriteTexel(drawable, 2, 0, 0xFF00FF00u); // green at the top row (B, G, R, A bytes)
    uint8_t rgba[4 * 2 * 4] = {};
    ASSERT_TRUE(device->CaptureScreenshot(0, 0, 4, 2, rgba));
    // Row 0 of the screenshot is the bottom: blue; row 1 has the green texel at x 2.
    EXPECT_EQ(rgba[0], 0);
    EXPECT_EQ(rgba[2], 255);
    const uint8_t* green = rgba + (4 + 2) * 4;
    EXPECT_EQ(green[0], 0);
    EXPECT_EQ(green[1], 255);
    EXPECT_EQ(green[2], 0);
    EXPECT_FALSE(device->CaptureScreenshot(0, 0, 5, 2, rgba));
    device.FinishFrame();
}

TEST(MetalSurfaces, GrabsCopyOnTheGpuForEqualFormatsAndConvertOtherwise) {
    MetalDevice device;
    ASSERT_TRUE(device.IsCreated());
    ColorSurface source(*device, 8130, 8, 8, 1, 7);
    ColorSurface same(*device, 8131, 4, 4, 1, 7);
    ColorSurface half(*device, 8132, 4, 4, 1, 2);
    device.StartFrame();
    device->SetRenderTargets(MetalTargets(source.surface, nullptr));
    device->Clear(kGfxClearColor, kRed, 1.0f, 0);

    device.Calls().Clear();
    device->GrabIntoRenderTexture(same.surface, nullptr, 2, 2, 4, 4);
    EXPECT_EQ(device.Calls().Count("copyFromTexture"), 1u);
    EXPECT_EQ(device.Calls().Count("getBytes"), 0u);
    // Nothing while no pass is open.
    device->GrabIntoRenderTexture(same.surface, nullptr, 0, 0, 4, 4);
    EXPECT_EQ(device.Calls().Count("copyFromTexture"), 1u);

    MetalEnsureRenderPass();
    device->GrabIntoRenderTexture(half.surface, nullptr, 0, 0, 4, 4);
    EXPECT_EQ(device.Calls().Count("getBytes"), 1u);
    uint16_t texel[4] = {};
    std::memcpy(texel, half.Metal().texture->Storage(0, 0).data(), sizeof texel);
    EXPECT_EQ(texel[0], FloatToHalf(1.0f));
    EXPECT_EQ(texel[1], FloatToHalf(0.0f));
    EXPECT_EQ(texel[3], FloatToHalf(1.0f));
    device.FinishFrame();
}

} // namespace

namespace {

TEST(MetalSurfaces, TheShellsSurfacesAroundItsDrawable) {
    MetalDevice device;
    ASSERT_TRUE(device.IsCreated());
    mtl::Ref<mtl::Texture> drawable = device.MakeTexture(mtl::kPixelFormatBGRA8Unorm, 32, 16);
    MetalExternalSurfaceDesc desc;
    desc.width = 32;
    desc.height = 16;
    desc.samples = 8;
    desc.backBuffer = true;
    const uint32_t id = MetalRegisterExternalTexture(nullptr, drawable.Get());
    ASSERT_NE(id, 0u);
    EXPECT_EQ(device->GetNativeTexturePointer(id), reinterpret_cast<intptr_t>(drawable.Get()));
    RenderSurfaceBase* color =
        MetalSetupExternalSurface(nullptr, true, 2, id, mtl::kPixelFormatBGRA8Unorm, kSurfaceMetalSRGB, desc);
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->textureID, id);
    EXPECT_EQ(color->samples, 4); // at most four Metal samples
    EXPECT_EQ(color->width, 32);
    EXPECT_EQ(color->flags, kSurfaceMetalSRGB);
    EXPECT_EQ(color->backBuffer, 1);
    // A surface that has an id keeps it.
    EXPECT_EQ(MetalRegisterExternalTexture(color, drawable.Get()), id);

    RenderSurfaceBase* depth = MetalCreateTexturelessSurface(false, desc);
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth->flags, kSurfaceMetalTextureless);
    EXPECT_EQ(depth->samples, 1);
    EXPECT_EQ(depth->colorSurface, 0);
    EXPECT_EQ(depth->height, 16);
    // Naming a texture-less surface touches nothing.
    device->SetRenderSurfaceName(depth, "ignored");
    device->DeleteTexture(id);
    device->FreeRenderSurface(color);
    device->FreeRenderSurface(depth);
}

} // namespace
