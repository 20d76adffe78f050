#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

#include "Tests/Support/LogCapture.h"
#include "Tests/Support/MetalFixture.h"

#include <gtest/gtest.h>

namespace {

using TestSupport::LogCapture;
using TestSupport::MetalDevice;

TEST(GfxDeviceMetal, CreationLogsTheScreenAndTheDeviceAndFillsTheCapabilities) {
    LogCapture log;
    MetalDevice device(200, 400);
    ASSERT_TRUE(device.IsCreated());
    EXPECT_EQ(device->GetRenderer(), kGfxRendererMetal);
    EXPECT_EQ(device->GetDeviceValue(), -1);
    EXPECT_EQ(device->GetIdentifyingValue(), 2);
    EXPECT_TRUE(log.HasConsole("Init: screen size 200x400\n"));
    EXPECT_TRUE(log.HasConsole("Initializing Metal device caps: CPU Test GPU\n"));
    EXPECT_EQ(device.Display().InitCount(), 1);
    EXPECT_EQ(device->GetNativeGfxDevice(), &device.Gpu());

    const GraphicsCaps& caps = GetGraphicsCaps();
    EXPECT_STREQ(caps.rendererName.c_str(), "CPU Test GPU");
    EXPECT_STREQ(caps.vendorName.c_str(), "Apple");
    EXPECT_STREQ(caps.versionText.c_str(), "Metal");
    EXPECT_EQ(caps.shaderLevel, 30);
    EXPECT_EQ(caps.maxTextureSize, 4096);
    EXPECT_EQ(caps.maxCubemapSize, 4096);
    EXPECT_EQ(caps.maxRenderTargets, 4);
    EXPECT_EQ(caps.maxTextureImageUnits, 16);
    EXPECT_EQ(caps.maxAnisotropy, 16);
    for (int32_t id = 0; id < kTextureFormatFlagCount; ++id) {
        const bool expected = (id <= 21 && (id < 9 || id > 12)) || (id >= 30 && id <= 33) || (id >= 41 && id <= 47);
        EXPECT_EQ(caps.textureFormatSupported[id], expected) << "texture format " << id;
    }
    for (int32_t id = 0; id < kRenderTextureFormatCount; ++id) {
        EXPECT_EQ(caps.renderTextureFormatSupported[id], id != 10 && id != 20 && id != 21) << "render format " << id;
    }
    // The device answers 2 and 4 samples, not 8.
    EXPECT_EQ(caps.sampleCountMasks[0], (1u << 2) | (1u << 4));
    EXPECT_EQ(caps.sampleCountMasksSRGB[21], (1u << 2) | (1u << 4));
    EXPECT_EQ(caps.depthSampleCountMasks[2], (1u << 2) | (1u << 4));
}

TEST(GfxDeviceMetal, SampleCountMasksAreTheAnsweredCountsOrTwentyWithoutTheQuery) {
    for (const auto& [answers, mask, expected] :
         {std::tuple{true, (1u << 1) | (1u << 2) | (1u << 8), (1u << 2) | (1u << 8)}, std::tuple{false, 0u, 20u}}) {
        MetalDevice device(64, 64, false);
        device.Gpu().SetSampleCountSupport(answers, mask);
        device.Create();
        ASSERT_TRUE(device.IsCreated());
        EXPECT_EQ(GetGraphicsCaps().sampleCountMasks[7], expected);
        EXPECT_EQ(GetGraphicsCaps().depthSampleCountMasks[0], expected);
    }
}

TEST(GfxDeviceMetal, WithoutAShellDeviceCreationAnswersNullAndLogsNothing) {
    LogCapture log;
    EXPECT_EQ(CreateGfxDeviceMetal(), nullptr);
    EXPECT_EQ(CreateGfxDeviceForFlags(kGfxRendererMetal, kGfxCreateDirect), nullptr);
    EXPECT_TRUE(log.Console().empty());
}

TEST(GfxDeviceMetal, TheConstructorSetsItsDefaults) {
    MetalDevice device;
    ASSERT_TRUE(device.IsCreated());
    const MetalContext& context = GetMetalContext();
    EXPECT_EQ(device->GetBackBufferColorSurface(), &context.backBufferColor);
    EXPECT_EQ(context.backBufferColor.colorSurface, 1);
    EXPECT_EQ(context.backBufferColor.backBuffer, 1);
    EXPECT_EQ(context.backBufferColor.samples, 1);
    EXPECT_EQ(context.backBufferColor.dim, 2);
    EXPECT_EQ(context.backBufferDepth.colorSurface, 0);
    EXPECT_EQ(device->GetLastRefreshedFrame(), -1);
    EXPECT_EQ(device->GetStencilReference(), -1);
    EXPECT_FALSE(device->GetWireframe());
    // The default attribute: four floats 1.0, read from stream 4.
    ASSERT_NE(device->GetDefaultAttributeBuffer(), nullptr);
    const float* ones = static_cast<const float*>(device->GetDefaultAttributeBuffer()->Contents());
    EXPECT_EQ(ones[0], 1.0f);
    EXPECT_EQ(ones[3], 1.0f);
    EXPECT_EQ(device->GetDefaultChannel().stream, 4);
    EXPECT_EQ(device->GetDefaultChannel().dimension, 4);
    // The constant ring took its first buffer, labelled with the frame it was taken in.
    ConstantBufferRing& ring = device->GetConstantBuffers();
    ASSERT_NE(ring.GetBuffer(ring.GetCurrentSlot()), nullptr);
    EXPECT_EQ(ring.GetBuffer(ring.GetCurrentSlot())->Length(), ConstantBufferRing::kBufferSize);
    EXPECT_EQ(ring.GetBuffer(ring.GetCurrentSlot())->GetLabel(),
              "ConstBuffer_" + std::to_string(context.frameNumber.load()));
}

TEST(GfxDeviceMetal, ADescriptorClassMissingFromTheBundleGivesNullObjectsAndNoCrash) {
    MetalDevice device(64, 64, false);
    device.Display().GetBundle()->RemoveClass("MTLRenderPassDescriptor");
    device.Display().GetBundle()->RemoveClass("MTLDepthStencilDescriptor");
    device.Create();
    ASSERT_TRUE(device.IsCreated());
    EXPECT_EQ(GetMetalContext().renderPassDescriptorClass, nullptr);
    EXPECT_NE(GetMetalContext().textureDescriptorClass, nullptr);
    device.StartFrame();
    const float black[4] = {};
    device->Clear(kGfxClearAll, black, 1.0f, 0);
    EXPECT_TRUE(GetMetalContext().renderPassOpen);
    EXPECT_FALSE(GetMetalContext().renderEncoder);
    device->SetViewport({0, 0, 10, 10});
    GfxRasterState raster;
    device->SetRasterState(device->CreateRasterState(raster));
    device->ApplyDepthStencilState();
    device->ApplyRasterState();
    EXPECT_EQ(device->GetDepthStencilStateCount(), 1u);
    device.FinishFrame();
}

} // namespace
