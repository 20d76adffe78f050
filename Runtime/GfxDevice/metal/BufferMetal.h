#pragma once

#include "Platform/Metal/Metal.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/TextureIdMap.h"

#include <cstdint>

class GfxDeviceStats;

// An index or vertex buffer of the Metal device. A static buffer keeps one Metal buffer; the other
// modes keep four and move to the next at the first write of each frame, so the CPU never writes what
// the GPU may still read.
template <class Base>
class BufferMetalImpl final : public Base {
public:
    static constexpr int32_t kSlotCount = 4;
    struct Slot {
        mtl::Ref<mtl::Buffer> buffer;
        int64_t mappedOffset = -1, mappedSize = -1;
        int32_t lastUsedFrame = 0;
    };

    BufferMetalImpl() = default;
    ~BufferMetalImpl() override;

    // Fills the buffer (mode 0 static, 1 dynamic, 2 streaming; other values as static); data may be null.
    void Update(int32_t mode, int32_t label, size_t size, const void* data, GfxDeviceStats& stats);
    // The CPU address of [offset, offset + size) of the current slot, moving to the next slot first
    // at the frame's first write; null when the slot has no Metal buffer.
    void* BeginWrite(size_t offset, size_t size, GfxDeviceStats& stats);
    void EndWrite();
    // Replaces the current slot's buffer by a new uninitialised one of the buffer's size.
    void ResetStorage();

    // The Metal buffer draws and blits use: the current slot's.
    mtl::Buffer* GetCurrentBuffer() const { return m_Slots[m_CurrentSlot].buffer.Get(); }
    const Slot& GetSlot(int32_t index) const { return m_Slots[index]; }
    int32_t GetCurrentSlot() const { return m_CurrentSlot; }
    int32_t GetMode() const { return m_Mode; }
    int32_t GetLabel() const { return m_Label; }
    bool IsMultiBuffered() const { return m_Mode != 0; }

private:
    void CountUpload(GfxDeviceStats& stats, size_t bytes) const;

    Slot m_Slots[kSlotCount];
    int32_t m_Mode = 0;
    int32_t m_Label = 0;
    int32_t m_CurrentSlot = 0;
    int32_t m_AdvancedFrame = 0;
};

using IndexBufferMetal = BufferMetalImpl<IndexBuffer>;
using VertexBufferMetal = BufferMetalImpl<VertexBuffer>;

// A Metal vertex declaration: the channel layout it was made for (the base keeps the copy).
class VertexDeclarationMetal final : public VertexDeclaration {
public:
    explicit VertexDeclarationMetal(const VertexChannelsLayout& layout) : VertexDeclaration(layout) {}
};

class VertexDeclarationCacheMetal final : public VertexDeclarationCache {
public:
    ~VertexDeclarationCacheMetal() override;

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsLayout& layout) override;
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override;
};
