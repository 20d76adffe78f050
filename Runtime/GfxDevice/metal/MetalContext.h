#pragma once

#include "Platform/Metal/Metal.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"

#include <atomic>
#include <cstdint>

// What every part of the Metal device shares, one per process: the shell's device and queue, the frame's
// command buffer and the open pass, the frame counters, the descriptor classes, the back-buffer records,
// the active render targets and the rectangles last sent to Metal.
struct MetalContext {
    mtl::Ref<mtl::Device> device;
    mtl::CommandQueue* commandQueue = nullptr; // the shell's, refreshed whenever a command buffer is needed
    mtl::Ref<mtl::CommandBuffer> commandBuffer;
    mtl::Ref<mtl::RenderCommandEncoder> renderEncoder;
    bool renderPassOpen = false;
    // Frames begun, and the frame of the last command buffer the GPU finished (written from the
    // completion handler's thread).
    std::atomic<int32_t> frameNumber{0};
    std::atomic<int32_t> completedFrameNumber{0};

    mtl::Ref<mtl::Bundle> bundle;
    const mtl::Class* depthStencilDescriptorClass = nullptr;
    const mtl::Class* stencilDescriptorClass = nullptr;
    const mtl::Class* renderPipelineDescriptorClass = nullptr;
    const mtl::Class* renderPipelineColorAttachmentDescriptorClass = nullptr;
    const mtl::Class* renderPassDescriptorClass = nullptr;
    const mtl::Class* renderPassAttachmentDescriptorClass = nullptr;
    const mtl::Class* renderPassColorAttachmentDescriptorClass = nullptr;
    const mtl::Class* renderPassDepthAttachmentDescriptorClass = nullptr;
    const mtl::Class* renderPassStencilAttachmentDescriptorClass = nullptr;
    const mtl::Class* samplerDescriptorClass = nullptr;
    const mtl::Class* vertexDescriptorClass = nullptr;
    const mtl::Class* vertexAttributeDescriptorClass = nullptr;
    const mtl::Class* vertexBufferLayoutDescriptorClass = nullptr;
    const mtl::Class* textureDescriptorClass = nullptr;

    RenderSurfaceMetal backBufferColor{};
    RenderSurfaceMetal backBufferDepth{};
    RenderTargetSetup activeTargets;
    RectInt viewport, scissor; // as sent to Metal
};

MetalContext& GetMetalContext();

// Looks the descriptor classes up in the shell's Metal bundle (a class it lacks stays null).
void LoadMetalClasses();
// Releases what the context holds of a device that goes: the frame's command buffer and encoder, the
// back-buffer textures and the device itself. The counters and classes stay.
void ReleaseMetalContextResources();

// A new Metal buffer of shared storage: a copy of the bytes, or uninitialised without bytes. Null
// without a device.
mtl::Ref<mtl::Buffer> MetalNewBuffer(const void* bytes, size_t length);
