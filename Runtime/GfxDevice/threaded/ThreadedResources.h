#pragma once

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/TextureIdMap.h"

#include <cstddef>
#include <cstdint>

// The client's stand-ins for objects the worker makes on the render thread. The client hands them out at
// once; the worker stores the real object in them when it executes their creation command, which comes
// before every use in stream order.

// A device state object as the client hands it out: the description (in the base) and the real state.
template <class DeviceState>
struct ClientStateRecord : DeviceState {
    const DeviceState* real = nullptr;
};
using ClientBlendState = ClientStateRecord<DeviceBlendState>;
using ClientDepthState = ClientStateRecord<DeviceDepthState>;
using ClientStencilState = ClientStateRecord<DeviceStencilState>;
using ClientRasterState = ClientStateRecord<DeviceRasterState>;

// The staging and real-buffer part of a buffer proxy (index and vertex buffers are separate classes of
// the device face, so the proxy is one of two classes that share this part).
struct ThreadedBuffer {
    uint8_t* staging = nullptr; // 32-aligned, graphics-thread label; null outside a staged write
    size_t stagingOffset = 0;
    size_t stagingSize = 0;
    int32_t mode = 0;  // recorded by UpdateBuffer
    int32_t label = 0; // recorded by UpdateBuffer
    GfxBuffer* real = nullptr;

    // The proxy part of a buffer the client made.
    static ThreadedBuffer* Of(GfxBuffer* buffer);
    // The real buffer behind a client buffer (null stays null).
    static GfxBuffer* RealOf(GfxBuffer* buffer) { return buffer != nullptr ? Of(buffer)->real : nullptr; }
    // Destroys the proxy (its real buffer is the device's).
    static void Destroy(GfxBuffer* buffer);
};

template <class BufferBase>
class ThreadedBufferProxy final : public BufferBase, public ThreadedBuffer {
public:
    ThreadedBufferProxy() = default;
};
using ThreadedIndexBuffer = ThreadedBufferProxy<IndexBuffer>;
using ThreadedVertexBuffer = ThreadedBufferProxy<VertexBuffer>;

inline ThreadedBuffer* ThreadedBuffer::Of(GfxBuffer* buffer) {
    if (buffer->GetKind() == kGfxBufferIndex) {
        return static_cast<ThreadedIndexBuffer*>(static_cast<IndexBuffer*>(buffer));
    }
    return static_cast<ThreadedVertexBuffer*>(static_cast<VertexBuffer*>(buffer));
}

class ThreadedGPUSkinPoseBuffer final : public GPUSkinPoseBuffer {
public:
    // The bone count of the last UpdateSkinPoseBuffer.
    int32_t GetBoneCount() const override { return boneCount; }
    int32_t boneCount = 0;
    GPUSkinPoseBuffer* real = nullptr;
};

class ThreadedVertexDeclaration final : public VertexDeclaration {
public:
    explicit ThreadedVertexDeclaration(const VertexChannelsLayout& layout) : VertexDeclaration(layout) {}
    VertexDeclaration* real = nullptr;
    bool initialized = false; // its creation was sent (or made directly)

    static VertexDeclaration* RealOf(VertexDeclaration* declaration) {
        return declaration != nullptr ? static_cast<ThreadedVertexDeclaration*>(declaration)->real : nullptr;
    }
};

class ThreadedVertexDeclarationCache final : public VertexDeclarationCache {
public:
    ~ThreadedVertexDeclarationCache() override { Clear(); }

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsLayout& layout) override;
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override;
};

// The client's render-surface record: the device-independent description, the real surface (null until
// the worker allocates it) and whether the contents are in use (0 not needed, 1 cleared, 2 drawn,
// 3 kept while unbound).
struct ClientRenderSurface : RenderSurfaceBase {
    RenderSurfaceBase* real;
    uint8_t contentState;

    static RenderSurfaceBase* RealOf(RenderSurfaceBase* surface) {
        return surface != nullptr ? static_cast<ClientRenderSurface*>(surface)->real : nullptr;
    }
};

// The cells the worker fills with compute handles.
struct ComputeProgramCell {
    ComputeProgramHandle handle = nullptr;
};
struct ComputeConstantBufferCell {
    uint64_t handle = 0;
    uint32_t size = 0;
};
