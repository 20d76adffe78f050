#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

#include "Tests/Support/MetalFixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using TestSupport::MetalDevice;
using TestSupport::MetalTargets;

const float kRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};

uint32_t Texel(const mtl::Texture& texture, uint32_t x, uint32_t y, uint32_t level = 0) {
    uint32_t value = 0;
    std::memcpy(&value, texture.Storage(level, 0).data() + (size_t(y) * texture.LevelWidth(level) + x) * 4, 4);
    return value;
}

float Depth(const mtl::Texture& texture) {
    float value = 0.0f;
    std::memcpy(&value, texture.Storage(0, 0).data(), 4);
    return value;
}

// The pass descriptor of the last encoder opened.
const mtl::RenderPassDescriptor& OpenPass() {
    return GetMetalContext().renderEncoder->PassDescriptor();
}

TEST(MetalFrame, FramesCountUpAndTheCommittedBufferReportsItsFrameComplete) {
    MetalDevice device;
    MetalContext& context = GetMetalContext();
    const int32_t before = context.frameNumber.load();
    const int32_t starts = device.Display().FrameStartCount();
    device.StartFrame();
    EXPECT_EQ(context.frameNumber.load(), before + 1);
    ASSERT_NE(MetalGetCurrentCommandBuffer(), nullptr);
    EXPECT_EQ(device->GetLastRefreshedFrame(), before + 1);
    EXPECT_EQ(device.Display().FrameStartCount(), starts + 1);
    // A second BeginFrame in the same frame takes no new drawable.
    device->BeginFrame();
    EXPECT_EQ(device.Display().FrameStartCount(), starts + 1);

    device.Gpu().HoldCompletions(true);
    device.FinishFrame();
    EXPECT_EQ(MetalGetCurrentCommandBuffer(), nullptr);
    EXPECT_EQ(device.Display().PresentCount(), 1);
    EXPECT_NE(context.completedFrameNumber.load(), before + 1);
    device.Gpu().CompleteHeldCommandBuffers();
    EXPECT_EQ(context.completedFrameNumber.load(), before + 1);

    device.Gpu().HoldCompletions(false);
    device.StartFrame();
    device.FinishFrame();
    EXPECT_EQ(context.completedFrameNumber.load(), before + 2);
    EXPECT_FALSE(MetalEndFrame()); // nothing left to detach
}

TEST(MetalFrame, TheFrameBindsTheBackBufferClearingDepthAndLoadingColour) {
    MetalDevice device(8, 4);
    device.StartFrame();
    const MetalContext& context = GetMetalContext();
    EXPECT_EQ(device->GetActiveRenderColorSurface(0), &context.backBufferColor);
    EXPECT_EQ(device->GetActiveRenderDepthSurface(), &context.backBufferDepth);
    EXPECT_EQ(device->GetActiveRenderTargetCount(), 1);
    // The clear request of the frame's binding was consumed by it.
    EXPECT_EQ(context.backBufferColor.loadAction, 0);
    MetalEnsureRenderPass();
    ASSERT_TRUE(GetMetalContext().renderEncoder);
    const mtl::RenderPassDescriptor& pass = OpenPass();
    ASSERT_NE(pass.colorAttachments.Find(0), nullptr);
    EXPECT_EQ(pass.colorAttachments.Find(0)->texture.Get(), device.Display().ColorTexture());
    EXPECT_EQ(pass.colorAttachments.Find(0)->loadAction, mtl::kLoadActionLoad);
    ASSERT_NE(pass.depthAttachment.Find(0), nullptr);
    EXPECT_EQ(pass.depthAttachment.Find(0)->loadAction, mtl::kLoadActionClear);
    EXPECT_EQ(Depth(*device.Display().DepthTexture()), 1.0f);
    device.FinishFrame();
}

TEST(MetalFrame, AColourClearWithoutAPassOpensOneThatClearsColourAndLoadsDepth) {
    MetalDevice device;
    device.StartFrame();
    RenderSurfaceMetal* color = device.MakeSurface(true, 4, 4);
    RenderSurfaceMetal* depth = device.MakeSurface(false, 4, 4);
    device->SetRenderTargets(MetalTargets(color, depth));
    device->Clear(kGfxClearColor, kRed, 0.5f, 0);
    ASSERT_TRUE(GetMetalContext().renderPassOpen);
    EXPECT_EQ(OpenPass().colorAttachments.Find(0)->loadAction, mtl::kLoadActionClear);
    EXPECT_EQ(OpenPass().depthAttachment.Find(0)->loadAction, mtl::kLoadActionLoad);
    EXPECT_EQ(Texel(*color->texture, 3, 3), 0xFF0000FFu);
    EXPECT_EQ(Depth(*depth->texture), 0.0f);

    // With the depth load byte asking for a clear, depth clears to the clear's depth.
    RenderTargetSetup again = MetalTargets(color, device.MakeSurface(false, 4, 4));
    again.depthLoadAction = 1;
    device->SetRenderTargets(again);
    device->Clear(kGfxClearColor, kRed, 0.5f, 0);
    EXPECT_EQ(OpenPass().depthAttachment.Find(0)->loadAction, mtl::kLoadActionClear);
    EXPECT_EQ(Depth(*static_cast<RenderSurfaceMetal*>(again.depth)->texture), 0.5f);

    // A pass already open is cleared by drawing; no new pass opens.
    const size_t passes = device.Calls().Count("renderCommandEncoderWithDescriptor");
    device->Clear(kGfxClearAll, kRed, 1.0f, 0);
    EXPECT_EQ(device.Calls().Count("renderCommandEncoderWithDescriptor"), passes);
    device.FinishFrame();
}

TEST(MetalFrame, TheSameTargetsWithOtherLoadActionsChangeNothing) {
    MetalDevice device;
    device.StartFrame();
    RenderSurfaceMetal* color = device.MakeSurface(true, 4, 4);
    RenderSurfaceMetal* depth = device.MakeSurface(false, 4, 4);
    const int32_t changes = device->GetFrameStats().frame.renderTargetChanges;
    device->SetRenderTargets(MetalTargets(color, depth));
    MetalEnsureRenderPass();
    mtl::RenderCommandEncoder* encoder = GetMetalContext().renderEncoder.Get();
    RenderTargetSetup other = MetalTargets(color, depth);
    other.colorLoadAction[0] = 2;
    other.depthLoadAction = 1;
    device->SetRenderTargets(other);
    EXPECT_TRUE(GetMetalContext().renderPassOpen);
    EXPECT_EQ(GetMetalContext().renderEncoder.Get(), encoder);
    EXPECT_EQ(GetMetalContext().activeTargets.depthLoadAction, 0);
    EXPECT_EQ(device->GetFrameStats().frame.renderTargetChanges, changes + 1);
    device.FinishFrame();
}

TEST(MetalFrame, AMultisampledTargetIsResolvedEvenWhenItsStoreActionIsDontCare) {
    MetalDevice device;
    device.StartFrame();
    RenderSurfaceMetal* color = device.MakeSurface(true, 4, 4, 4);
    RenderTargetSetup setup = MetalTargets(color, nullptr);
    setup.colorStoreAction[0] = 1;
    device->SetRenderTargets(setup);
    device->Clear(kGfxClearColor, kRed, 1.0f, 0);
    const mtl::RenderPassColorAttachmentDescriptor* attachment = OpenPass().colorAttachments.Find(0);
    EXPECT_EQ(attachment->storeAction, mtl::kStoreActionMultisampleResolve);
    EXPECT_EQ(attachment->resolveTexture.Get(), color->secondTexture);
    MetalEndRenderPass();
    EXPECT_EQ(Texel(*color->secondTexture, 0, 0), 0xFF0000FFu);

    // A single-sample target's don't-care store byte is kept.
    RenderSurfaceMetal* plain = device.MakeSurface(true, 4, 4);
    RenderTargetSetup single = MetalTargets(plain, nullptr);
    single.colorStoreAction[0] = 1;
    device->SetRenderTargets(single);
    MetalEnsureRenderPass();
    EXPECT_EQ(OpenPass().colorAttachments.Find(0)->storeAction, mtl::kStoreActionDontCare);
    device.FinishFrame();
}

TEST(MetalFrame, RectanglesOnTheBackBufferAreFlippedAndSentWhenAPassIsOpen) {
    MetalDevice device(200, 400);
    device.StartFrame();
    device.Calls().Clear();
    device->SetViewport({0, 0, 100, 50});
    // Stored until a pass opens, then sent.
    EXPECT_EQ(device.Calls().Count("setViewport"), 0u);
    EXPECT_EQ((device->GetViewport()), (RectInt{0, 0, 100, 50}));
    MetalEnsureRenderPass();
    std::vector<mtl::Call> sent = device.Calls().Named("setViewport");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Real(0), 0.0);
    EXPECT_EQ(sent[0].Real(1), 350.0);
    EXPECT_EQ(sent[0].Real(2), 100.0);
    EXPECT_EQ(sent[0].Real(3), 50.0);
    EXPECT_EQ(sent[0].Real(5), 1.0);

    device->SetScissorRect({10, 20, 30, 40});
    std::vector<mtl::Call> scissor = device.Calls().Named("setScissorRect");
    ASSERT_FALSE(scissor.empty());
    EXPECT_EQ(scissor.back().Int(1), 340);
    EXPECT_EQ(scissor.back().Int(3), 40);
    device->DisableScissor();
    EXPECT_EQ(device.Calls().Named("setScissorRect").back().Int(3), 400);
    EXPECT_FALSE(device->IsScissorEnabled());

    // A render texture is not flipped; binding it resets both rectangles to its size.
    RenderSurfaceMetal* color = device.MakeSurface(true, 64, 32);
    device->SetRenderTargets(MetalTargets(color, nullptr));
    EXPECT_EQ((GetMetalContext().viewport), (RectInt{0, 0, 64, 32}));
    device->SetViewport({0, 0, 16, 8});
    EXPECT_EQ((GetMetalContext().viewport), (RectInt{0, 0, 16, 8}));
    device.FinishFrame();
}

TEST(MetalFrame, ClosingAPassIntoAnAutomaticMipMappedTextureFillsItsLevels) {
    MetalDevice device;
    device.StartFrame();
    RenderSurfaceMetal* color =
        device.MakeSurface(true, 4, 4, 1, kSurfaceMetalHasMips | kSurfaceMetalAutoGenerateMips, 3);
    device->SetRenderTargets(MetalTargets(color, nullptr));
    device->Clear(kGfxClearColor, kRed, 1.0f, 0);
    EXPECT_EQ(Texel(*color->texture, 0, 0, 2), 0u);
    MetalEndRenderPass();
    ASSERT_EQ(device.Calls().Count("generateMipmapsForTexture"), 1u);
    EXPECT_EQ(Texel(*color->texture, 0, 0, 1), 0xFF0000FFu);
    EXPECT_EQ(Texel(*color->texture, 0, 0, 2), 0xFF0000FFu);
    // The pass closed back onto the back buffer.
    EXPECT_EQ(device->GetActiveRenderColorSurface(0), &GetMetalContext().backBufferColor);
    EXPECT_EQ((GetMetalContext().viewport), (RectInt{0, 0, 200, 400}));

    // Without the automatic flag nothing is made.
    RenderSurfaceMetal* manual = device.MakeSurface(true, 4, 4, 1, kSurfaceMetalHasMips, 3);
    device->SetRenderTargets(MetalTargets(manual, nullptr));
    MetalEnsureRenderPass();
    MetalEndRenderPass();
    EXPECT_EQ(device.Calls().Count("generateMipmapsForTexture"), 1u);
    device.FinishFrame();
}

TEST(MetalFrame, ACubeFaceRendersIntoItsSliceAndATargetWithoutTextureIsLeftOut) {
    MetalDevice device;
    device.StartFrame();
    RenderSurfaceMetal* empty = device.MakeSurface(true, 4, 4);
    AssignRetained(empty->texture, nullptr);
    RenderSurfaceMetal* color = device.MakeSurface(true, 4, 4);
    RenderTargetSetup setup = MetalTargets(empty, nullptr);
    setup.color[1] = color;
    setup.colorCount = 2;
    setup.cubemapFace = 3;
    device->SetRenderTargets(setup);
    MetalEnsureRenderPass();
    EXPECT_EQ(OpenPass().colorAttachments.Find(0), nullptr);
    ASSERT_NE(OpenPass().colorAttachments.Find(1), nullptr);
    EXPECT_EQ(OpenPass().colorAttachments.Find(1)->slice, 3u);
    device.FinishFrame();
}

TEST(MetalFrame, StencilFollowsItsClearFlagAndTheDepthBytesAndMultisampledDepthIsNotStored) {
    MetalDevice device;
    device.StartFrame();
    RenderSurfaceMetal* color = device.MakeSurface(true, 4, 4);
    RenderSurfaceMetal* depth = device.MakeSurface(false, 4, 4, 1, 0, 1, true);
    device->SetRenderTargets(MetalTargets(color, depth));
    device->Clear(kGfxClearStencil, kRed, 1.0f, 5);
    const mtl::RenderPassDescriptor& pass = OpenPass();
    ASSERT_NE(pass.stencilAttachment.Find(0), nullptr);
    EXPECT_EQ(pass.stencilAttachment.Find(0)->loadAction, mtl::kLoadActionClear);
    EXPECT_EQ(pass.depthAttachment.Find(0)->loadAction, mtl::kLoadActionLoad);
    EXPECT_EQ(pass.colorAttachments.Find(0)->loadAction, mtl::kLoadActionLoad);
    EXPECT_EQ(pass.depthAttachment.Find(0)->storeAction, mtl::kStoreActionStore);
    EXPECT_EQ(depth->secondTexture->Storage(0, 0), std::vector<uint8_t>(16, 5));

    // Don't-care depth bytes reach both attachments.
    RenderTargetSetup discard = MetalTargets(color, device.MakeSurface(false, 4, 4, 1, 0, 1, true));
    discard.depthLoadAction = 2;
    discard.depthStoreAction = 1;
    device->SetRenderTargets(discard);
    MetalEnsureRenderPass();
    EXPECT_EQ(OpenPass().stencilAttachment.Find(0)->loadAction, mtl::kLoadActionDontCare);
    EXPECT_EQ(OpenPass().stencilAttachment.Find(0)->storeAction, mtl::kStoreActionDontCare);
    EXPECT_EQ(OpenPass().depthAttachment.Find(0)->loadAction, mtl::kLoadActionDontCare);

    RenderSurfaceMetal* samples = device.MakeSurface(true, 4, 4, 4);
    RenderSurfaceMetal* samplesDepth = device.MakeSurface(false, 4, 4, 4);
    device->SetRenderTargets(MetalTargets(samples, samplesDepth));
    MetalEnsureRenderPass();
    EXPECT_EQ(OpenPass().depthAttachment.Find(0)->storeAction, mtl::kStoreActionDontCare);
    device.FinishFrame();
}

TEST(MetalFrame, PresentingEndsThePassAndHandsTheStatisticsToTheShell) {
    MetalDevice device;
    device.StartFrame();
    MetalEnsureRenderPass();
    ASSERT_TRUE(GetMetalContext().renderPassOpen);
    device->PresentFrame();
    EXPECT_FALSE(GetMetalContext().renderPassOpen);
    EXPECT_EQ(device.Display().PresentCount(), 1);
    EXPECT_EQ(device.Display().LastPresentedStats(), &device->GetFrameStats());
    EXPECT_TRUE(device->IsRasterDirty());
    // The shell binds its own surfaces: the pass closes and the rectangles follow the new target.
    MetalEnsureRenderPass();
    RenderSurfaceMetal* color = device.MakeSurface(true, 32, 16);
    MetalSetActiveRenderTargets(MetalTargets(color, nullptr));
    EXPECT_FALSE(GetMetalContext().renderPassOpen);
    EXPECT_EQ(device->GetActiveRenderColorSurface(0), color);
    EXPECT_EQ((GetMetalContext().scissor), (RectInt{0, 0, 32, 16}));
    device.FinishFrame();
}

} // namespace
