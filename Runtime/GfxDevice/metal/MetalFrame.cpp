// The Metal device's frame: the command buffer, the frame counters, the active render targets, passes
// with their load and store actions, clears, viewport and scissor, and the shell's frame entry points.
#include "Platform/Metal/MetalShellServices.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/Graphics/Drawing/ScreenDrawing.h"

#include <algorithm>

namespace {

GfxDeviceMetal* CurrentMetalDevice() {
    if (!IsGfxDeviceCreated()) {
        return nullptr;
    }
    GfxDevice& device = GetRealGfxDevice();
    return device.GetRenderer() == kGfxRendererMetal ? static_cast<GfxDeviceMetal*>(&device) : nullptr;
}

RenderSurfaceMetal* ActiveColor0() {
    return static_cast<RenderSurfaceMetal*>(GetMetalContext().activeTargets.color[0]);
}

// The back buffer's origin is at the top: a rectangle given from the bottom is flipped inside the
// target, its bottom and top kept at 0 or above.
RectInt FlipForBackBuffer(const RectInt& rect) {
    const RenderSurfaceMetal* color = ActiveColor0();
    if (color == nullptr || color->backBuffer == 0) {
        return rect;
    }
    const int32_t bottom = std::max(0, color->height - rect.y - rect.height);
    const int32_t top = std::max(0, color->height - rect.y);
    return {rect.x, bottom, rect.width, top - bottom};
}

void SendViewport() {
    MetalContext& context = GetMetalContext();
    if (context.renderPassOpen && context.renderEncoder) {
        const RectInt& r = context.viewport;
        context.renderEncoder->SetViewport({double(r.x), double(r.y), double(r.width), double(r.height), 0.0, 1.0});
    }
}

void SendScissor() {
    MetalContext& context = GetMetalContext();
    if (context.renderPassOpen && context.renderEncoder) {
        const RectInt& r = context.scissor;
        context.renderEncoder->SetScissorRect({uint32_t(std::max(0, r.x)), uint32_t(std::max(0, r.y)),
                                               uint32_t(std::max(0, r.width)), uint32_t(std::max(0, r.height))});
    }
}

mtl::LoadAction LoadActionFor(bool clear, uint8_t loadByte, bool loadByteOneClears) {
    if (clear || (loadByteOneClears && loadByte == 1)) {
        return mtl::kLoadActionClear;
    }
    return loadByte == 2 ? mtl::kLoadActionDontCare : mtl::kLoadActionLoad;
}

} // namespace

void MetalEnsureCommandBuffer() {
    MetalContext& context = GetMetalContext();
    context.commandQueue = DirevGetMainDisplayCommandQueue();
    if (!context.commandBuffer && context.commandQueue != nullptr) {
        context.commandBuffer = context.commandQueue->NewCommandBuffer();
    }
}

mtl::CommandBuffer* MetalGetCurrentCommandBuffer() {
    return GetMetalContext().commandBuffer.Get();
}

void MetalSetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth) {
    if (GfxDeviceMetal* device = CurrentMetalDevice()) {
        device->SetBackBufferSurfaces(color, depth);
    }
}

void MetalBeginFrame(RenderSurfaceBase* color, RenderSurfaceBase* depth) {
    MetalContext& context = GetMetalContext();
    context.frameNumber.fetch_add(1, std::memory_order_seq_cst);
    MetalEnsureCommandBuffer();
    GfxDeviceMetal* device = CurrentMetalDevice();
    if (device == nullptr) {
        return;
    }
    device->SetBackBufferSurfaces(color, depth);
    context.backBufferColor.loadAction = 1;
    context.backBufferDepth.loadAction = 1;
    RenderSurfaceBase* colors[1] = {&context.backBufferColor};
    SetRenderTargetsFromSurfaces(*device, 1, colors, &context.backBufferDepth, 0, -1, 0);
    device->GetConstantBuffers().NextFrame();
}

mtl::Ref<mtl::CommandBuffer> MetalEndFrame() {
    MetalContext& context = GetMetalContext();
    mtl::Ref<mtl::CommandBuffer> buffer = std::move(context.commandBuffer);
    context.commandBuffer.Reset();
    if (buffer) {
        const int32_t frame = context.frameNumber.load();
        buffer->AddCompletedHandler([frame](mtl::CommandBuffer&) { GetMetalContext().completedFrameNumber = frame; });
    }
    return buffer;
}

void MetalSetActiveRenderTargets(const RenderTargetSetup& setup) {
    MetalEndRenderPass();
    MetalContext& context = GetMetalContext();
    context.activeTargets = setup;
    context.renderPassOpen = false;
    const RenderSurfaceBase* color = setup.color[0];
    const int32_t width = color != nullptr ? color->width >> setup.mipLevel : 0;
    const int32_t height = color != nullptr ? color->height >> setup.mipLevel : 0;
    context.viewport = {0, 0, width, height};
    context.scissor = context.viewport;
}

void MetalEndRenderPass() {
    MetalContext& context = GetMetalContext();
    if (!context.renderPassOpen) {
        return;
    }
    if (context.renderEncoder) {
        context.renderEncoder->EndEncoding();
    }
    context.renderEncoder.Reset();
    const RenderSurfaceMetal* color = ActiveColor0();
    constexpr uint32_t kAutoMips = kSurfaceMetalHasMips | kSurfaceMetalAutoGenerateMips;
    if (color != nullptr && color->texture != nullptr && (color->flags & kAutoMips) == kAutoMips &&
        context.commandBuffer) {
        mtl::Ref<mtl::BlitCommandEncoder> blit = context.commandBuffer->NewBlitCommandEncoder();
        blit->GenerateMipmapsForTexture(color->texture);
        blit->EndEncoding();
    }
    context.activeTargets.color[0] = &context.backBufferColor;
    context.activeTargets.depth = &context.backBufferDepth;
    context.activeTargets.mipLevel = 0;
    context.viewport = {0, 0, context.backBufferColor.width, context.backBufferColor.height};
    context.scissor = context.viewport;
    context.renderPassOpen = false;
}

void MetalBeginRenderPass(uint32_t clearFlags, const float color[4], int32_t stencil, float depth) {
    MetalContext& context = GetMetalContext();
    const RenderTargetSetup& targets = context.activeTargets;
    const uint32_t slice = uint32_t(std::clamp(targets.cubemapFace, 0, 5));
    mtl::Ref<mtl::RenderPassDescriptor> pass = mtl::New<mtl::RenderPassDescriptor>(context.renderPassDescriptorClass);
    if (pass) {
        for (int32_t i = 0; i < std::min(targets.colorCount, kMaxSupportedRenderTargets); ++i) {
            const auto* surface = static_cast<const RenderSurfaceMetal*>(targets.color[i]);
            if (surface == nullptr || surface->texture == nullptr) {
                continue;
            }
            auto attachment =
                mtl::New<mtl::RenderPassColorAttachmentDescriptor>(context.renderPassColorAttachmentDescriptorClass);
            if (!attachment) {
                continue;
            }
            attachment->texture = mtl::Ref<mtl::Texture>::Share(surface->texture);
            attachment->slice = slice;
            attachment->level = uint32_t(targets.mipLevel);
            attachment->clearColor = {color[0], color[1], color[2], color[3]};
            // A load byte of 1 loads: colour is cleared only through the clear flag.
            attachment->loadAction =
                LoadActionFor((clearFlags & kGfxClearColor) != 0, targets.colorLoadAction[i], false);
            if (surface->samples >= 2) {
                // A multisampled target is always resolved, whatever its store byte says.
                attachment->storeAction = mtl::kStoreActionMultisampleResolve;
                attachment->resolveTexture = mtl::Ref<mtl::Texture>::Share(surface->secondTexture);
            } else {
                attachment->storeAction =
                    targets.colorStoreAction[i] == 1 ? mtl::kStoreActionDontCare : mtl::kStoreActionStore;
            }
            pass->colorAttachments.Set(uint32_t(i), attachment);
        }
        const auto* depthSurface = static_cast<const RenderSurfaceMetal*>(targets.depth);
        const mtl::StoreAction depthStore =
            depthSurface != nullptr && (targets.depthStoreAction == 1 || depthSurface->samples >= 2)
                ? mtl::kStoreActionDontCare
                : mtl::kStoreActionStore;
        if (depthSurface != nullptr && depthSurface->texture != nullptr) {
            auto attachment =
                mtl::New<mtl::RenderPassDepthAttachmentDescriptor>(context.renderPassDepthAttachmentDescriptorClass);
            if (attachment) {
                attachment->texture = mtl::Ref<mtl::Texture>::Share(depthSurface->texture);
                attachment->slice = slice;
                attachment->clearDepth = depth;
                attachment->loadAction =
                    LoadActionFor((clearFlags & kGfxClearDepth) != 0, targets.depthLoadAction, true);
                attachment->storeAction = depthStore;
                pass->depthAttachment.Set(0, attachment);
            }
        }
        if (depthSurface != nullptr && depthSurface->secondTexture != nullptr) {
            auto attachment = mtl::New<mtl::RenderPassStencilAttachmentDescriptor>(
                context.renderPassStencilAttachmentDescriptorClass);
            if (attachment) {
                attachment->texture = mtl::Ref<mtl::Texture>::Share(depthSurface->secondTexture);
                attachment->slice = slice;
                attachment->clearStencil = uint32_t(stencil);
                attachment->loadAction =
                    LoadActionFor((clearFlags & kGfxClearStencil) != 0, targets.depthLoadAction, true);
                attachment->storeAction = depthStore;
                pass->stencilAttachment.Set(0, attachment);
            }
        }
    }
    context.renderEncoder =
        context.commandBuffer ? context.commandBuffer->RenderCommandEncoderWithDescriptor(pass.Get()) : nullptr;
    context.renderPassOpen = true;
    SendViewport();
    SendScissor();
    if (GfxDeviceMetal* device = CurrentMetalDevice()) {
        device->OnRenderPassOpened();
    }
}

void MetalEnsureRenderPass() {
    if (!GetMetalContext().renderPassOpen) {
        const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        MetalBeginRenderPass(0, black, 0, 1.0f);
    }
}

// --- Device operations ---

void GfxDeviceMetal::Clear(uint32_t clearFlags, const float color[4], float depth, int32_t stencil) {
    if (GetMetalContext().renderPassOpen) {
        // The open pass keeps its attachments: the clear is drawn.
        ClearWithQuad(clearFlags & kGfxClearAll, color, depth, stencil);
    } else {
        MetalBeginRenderPass(clearFlags, color, stencil, depth);
    }
}

void GfxDeviceMetal::SetRenderTargets(const RenderTargetSetup& setup) {
    const RenderTargetSetup& active = GetMetalContext().activeTargets;
    const bool same = std::equal(std::begin(setup.color), std::end(setup.color), std::begin(active.color)) &&
                      setup.depth == active.depth && setup.colorCount == active.colorCount &&
                      setup.mipLevel == active.mipLevel && setup.cubemapFace == active.cubemapFace &&
                      setup.flags == active.flags;
    if (same) {
        return;
    }
    m_Stats.frame.renderTargetChanges += 1;
    ForgetCachedState();
    MetalSetActiveRenderTargets(setup);
}

RenderSurfaceBase* GfxDeviceMetal::GetActiveRenderColorSurface(int32_t index) const {
    return index >= 0 && index < kMaxSupportedRenderTargets ? GetMetalContext().activeTargets.color[index] : nullptr;
}

RenderSurfaceBase* GfxDeviceMetal::GetActiveRenderDepthSurface() const {
    return GetMetalContext().activeTargets.depth;
}

int32_t GfxDeviceMetal::GetActiveRenderTargetCount() const {
    return GetMetalContext().activeTargets.colorCount;
}

void GfxDeviceMetal::SetViewport(const RectInt& rect) {
    m_Viewport = rect;
    GetMetalContext().viewport = FlipForBackBuffer(rect);
    SendViewport();
}

void GfxDeviceMetal::SetScissorRect(const RectInt& rect) {
    m_Scissor = rect;
    GetMetalContext().scissor = FlipForBackBuffer(rect);
    SendScissor();
}

void GfxDeviceMetal::DisableScissor() {
    const RenderSurfaceMetal* color = ActiveColor0();
    GetMetalContext().scissor = {0, 0, color != nullptr ? color->width : 0, color != nullptr ? color->height : 0};
    SendScissor();
}

void GfxDeviceMetal::BeginFrame() {
    MetalContext& context = GetMetalContext();
    const int32_t frame = context.frameNumber.load();
    if (m_LastRefreshedFrame != frame) {
        StartFrameRenderingAllDisplays();
        RenderSurfaceBase* color = DirevGetMainDisplayColorBuffer();
        RenderSurfaceBase* depth = DirevGetMainDisplayDepthBuffer();
        if (color != nullptr) {
            CopyRenderSurfaceDesc(&context.backBufferColor, color);
        }
        if (depth != nullptr) {
            CopyRenderSurfaceDesc(&context.backBufferDepth, depth);
        }
        context.backBufferColor.backBuffer = 1;
        context.backBufferDepth.backBuffer = 1;
        m_LastRefreshedFrame = frame;
    }
    m_InsideFrame = true;
    MetalEnsureCommandBuffer();
}

void GfxDeviceMetal::EndFrame() {
    m_InsideFrame = false;
}

void GfxDeviceMetal::PresentFrame() {
    MetalEndRenderPass();
    DirevPresentCallback(&m_Stats);
    ForgetCachedState();
}

void GfxDeviceMetal::CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source) {
    if (destination == nullptr || source == nullptr || destination == source) {
        return;
    }
    auto* to = static_cast<RenderSurfaceMetal*>(destination);
    const auto* from = static_cast<const RenderSurfaceMetal*>(source);
    mtl::Texture* texture = to->texture;
    mtl::Texture* second = to->secondTexture;
    static_cast<RenderSurfaceBase&>(*to) = static_cast<const RenderSurfaceBase&>(*from);
    to->texture = texture;
    to->secondTexture = second;
    AssignRetained(to->texture, from->texture);
    AssignRetained(to->secondTexture, from->secondTexture);
}

void GfxDeviceMetal::DiscardContents(RenderSurfaceBase*& surface) {
    if (surface != nullptr) {
        surface->loadAction = 2;
    }
}
