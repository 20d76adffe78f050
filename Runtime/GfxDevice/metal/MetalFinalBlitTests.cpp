#include "Runtime/GfxDevice/metal/MetalFinalBlit.h"

#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalTextures.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/MetalFixture.h"

#include <gtest/gtest.h>

namespace {

using TestSupport::LogCapture;
using TestSupport::MetalDevice;

TEST(MetalFinalBlit, ThePipelineIsBuiltOncePerDrawableFormat) {
    MetalDevice device;
    ASSERT_TRUE(device.IsCreated());
    MetalFinalBlit blit;
    RenderSurfaceMetal* linear = device.MakeSurface(true, 8, 8);
    device.StartFrame();
    ASSERT_TRUE(blit.Prepare(*device, linear));
    mtl::RenderPipelineState* first = blit.GetPipeline();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetLabel(), "Final Blit");
    EXPECT_EQ(first->Descriptor().colorAttachments.Find(0)->pixelFormat, mtl::kPixelFormatRGBA8Unorm);
    EXPECT_FALSE(first->Descriptor().colorAttachments.Find(0)->blendingEnabled);
    EXPECT_EQ(first->Descriptor().vertexFunction->Name(), "vprog");
    EXPECT_EQ(first->Descriptor().fragmentFunction->Name(), "fshader");
    // Another surface of the same format, every frame: the same pipeline.
    RenderSurfaceMetal* same = device.MakeSurface(true, 8, 8);
    EXPECT_TRUE(blit.Prepare(*device, same));
    EXPECT_TRUE(blit.Prepare(*device, same));
    EXPECT_EQ(blit.GetPipeline(), first);
    // The sRGB variant gets its own.
    RenderSurfaceMetal* srgb = device.MakeSurface(true, 8, 8);
    AssignRetained(srgb->texture, device.MakeTexture(mtl::kPixelFormatRGBA8Unorm_sRGB, 8, 8).Get());
    EXPECT_TRUE(blit.Prepare(*device, srgb));
    EXPECT_NE(blit.GetPipeline(), first);
    EXPECT_EQ(blit.GetPipeline()->Descriptor().colorAttachments.Find(0)->pixelFormat, mtl::kPixelFormatRGBA8Unorm_sRGB);
    device.FinishFrame();
    blit.Release();
}

TEST(MetalFinalBlit, DrawOverwritesTheWholeTargetWithTheSourceTexture) {
    MetalDevice device;
    ASSERT_TRUE(device.IsCreated());
    MetalFinalBlit blit;
    RenderSurfaceMetal* target = device.MakeSurface(true, 8, 8);
    mtl::Ref<mtl::Texture> source = device.MakeTexture(mtl::kPixelFormatRGBA8Unorm, 4, 4);
    RegisterMetalTexture(9101, source.Get());
    device.StartFrame();
    MetalEnsureRenderPass();
    ASSERT_TRUE(blit.Prepare(*device, target));
    device.Calls().Clear();
    blit.Draw(*device, 9101);
    EXPECT_FALSE(GetMetalContext().renderPassOpen);
    const auto passes = device.Calls().Named("renderCommandEncoderWithDescriptor");
    ASSERT_EQ(passes.size(), 1u);
    const mtl::RenderPassDescriptor* pass = blit.GetLastPass();
    ASSERT_EQ(passes[0].args[0].object, pass);
    const mtl::RenderPassColorAttachmentDescriptor* color = pass->colorAttachments.Find(0);
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->texture.Get(), target->texture);
    EXPECT_EQ(color->loadAction, mtl::kLoadActionDontCare);
    EXPECT_EQ(color->storeAction, mtl::kStoreActionStore);
    const auto draws = device.Calls().Named("drawIndexedPrimitives");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].Int(0), mtl::kPrimitiveTypeTriangle);
    EXPECT_EQ(draws[0].Int(1), 6);
    const auto textures = device.Calls().Named("setFragmentTexture");
    ASSERT_EQ(textures.size(), 1u);
    EXPECT_EQ(textures[0].args[0].object, source.Get());
    EXPECT_EQ(device.Calls().Count("setCullMode"), 1u);
    EXPECT_EQ(device.Calls().Count("endEncoding"), 2u); // the device's pass, then the blit's
    // An unknown id binds no texture.
    device.Calls().Clear();
    blit.Draw(*device, 9999);
    EXPECT_EQ(device.Calls().Count("setFragmentTexture"), 0u);
    device.FinishFrame();
    UnregisterMetalTexture(9101);
    blit.Release();
}

TEST(MetalFinalBlit, ASourceWithoutTheVertexFunctionFailsAndLogsThePipelineError) {
    MetalDevice device;
    ASSERT_TRUE(device.IsCreated());
    MetalFinalBlit blit("fragment half4 fshader() { return half4(1); }\n");
    RenderSurfaceMetal* target = device.MakeSurface(true, 8, 8);
    LogCapture log;
    EXPECT_FALSE(blit.Prepare(*device, target));
    EXPECT_TRUE(log.HasConsole("Metal: Error creating pipeline state: "));
    EXPECT_EQ(blit.GetPipeline(), nullptr);
    blit.Release();
}

} // namespace
