// Index and vertex buffers of the Metal device, and its vertex declarations.
#include "Runtime/GfxDevice/metal/BufferMetal.h"

#include "Runtime/GfxDevice/GenericDynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalContext.h"
#include "Runtime/VirtualFileSystem/ThreadSharedObject.h"

#include <cstring>

template <class Base>
BufferMetalImpl<Base>::~BufferMetalImpl() {
    for (Slot& slot : m_Slots) {
        slot.buffer.Reset();
        slot.mappedOffset = slot.mappedSize = -1;
    }
}

template <class Base>
void BufferMetalImpl<Base>::CountUpload(GfxDeviceStats& stats, size_t bytes) const {
    GfxDeviceStats::BufferUploadStats& counters =
        this->GetKind() == kGfxBufferIndex ? stats.frame.indexBufferUploads : stats.frame.vertexBufferUploads;
    counters.Add(int64_t(bytes));
}

template <class Base>
void BufferMetalImpl<Base>::Update(int32_t mode, int32_t label, size_t size, const void* data, GfxDeviceStats& stats) {
    if (data != nullptr) {
        CountUpload(stats, size);
    }
    const bool recreate = mode != m_Mode || (mode != 1 && mode != 2);
    const int32_t filled = mode != 0 ? kSlotCount : 1;
    for (int32_t i = 0; i < filled; ++i) {
        Slot& slot = m_Slots[i];
        if (!slot.buffer || slot.buffer->Length() != size || recreate) {
            slot.buffer = MetalNewBuffer(data, size);
        } else if (data != nullptr) {
            std::memcpy(slot.buffer->Contents(), data, size);
        }
    }
    for (int32_t i = filled; i < kSlotCount; ++i) {
        m_Slots[i].buffer.Reset();
        m_Slots[i].mappedOffset = m_Slots[i].mappedSize = -1;
    }
    this->SetBufferSize(m_Slots[0].buffer ? m_Slots[0].buffer->Length() : 0);
    if (mode == 0) {
        m_CurrentSlot = 0;
    }
    m_Mode = mode;
    m_Label = label;
}

template <class Base>
void* BufferMetalImpl<Base>::BeginWrite(size_t offset, size_t size, GfxDeviceStats& stats) {
    CountUpload(stats, this->GetBufferSize());
    const MetalContext& context = GetMetalContext();
    const int32_t frame = context.frameNumber.load();
    if (IsMultiBuffered() && frame != m_AdvancedFrame) {
        m_AdvancedFrame = frame;
        m_CurrentSlot = (m_CurrentSlot + 1) % kSlotCount;
        Slot& slot = m_Slots[m_CurrentSlot];
        if (slot.lastUsedFrame > context.completedFrameNumber.load() && slot.buffer) {
            // The GPU may still read this one: write into a copy and leave the old buffer to the GPU.
            slot.buffer = MetalNewBuffer(slot.buffer->Contents(), slot.buffer->Length());
        }
        slot.lastUsedFrame = frame;
    }
    Slot& slot = m_Slots[m_CurrentSlot];
    slot.mappedOffset = int64_t(offset);
    slot.mappedSize = int64_t(size);
    if (!slot.buffer) {
        return nullptr;
    }
    return static_cast<uint8_t*>(slot.buffer->Contents()) + offset;
}

template <class Base>
void BufferMetalImpl<Base>::EndWrite() {
    // Shared storage: nothing to flush.
    Slot& slot = m_Slots[m_CurrentSlot];
    slot.mappedOffset = slot.mappedSize = -1;
}

template <class Base>
void BufferMetalImpl<Base>::ResetStorage() {
    m_Slots[m_CurrentSlot].buffer = MetalNewBuffer(nullptr, this->GetBufferSize());
}

template class BufferMetalImpl<IndexBuffer>;
template class BufferMetalImpl<VertexBuffer>;

VertexDeclarationCacheMetal::~VertexDeclarationCacheMetal() {
    Clear();
}

VertexDeclaration* VertexDeclarationCacheMetal::CreateVertexDeclaration(const VertexChannelsLayout& layout) {
    return NewUnderLabel<VertexDeclarationMetal>(kMemGfxDevice, layout);
}

void VertexDeclarationCacheMetal::DestroyVertexDeclaration(VertexDeclaration* declaration) {
    DeleteUnderLabel(static_cast<VertexDeclarationMetal*>(declaration), kMemGfxDevice);
}

// --- Device operations ---

namespace {

// Both kinds share the code; the kind picks the class.
template <class Operation>
auto WithBuffer(GfxBuffer* buffer, Operation operation) {
    if (buffer->GetKind() == kGfxBufferIndex) {
        return operation(*static_cast<IndexBufferMetal*>(buffer));
    }
    return operation(*static_cast<VertexBufferMetal*>(buffer));
}

} // namespace

IndexBuffer* GfxDeviceMetal::CreateIndexBuffer() {
    auto* buffer = new IndexBufferMetal();
    RegisterBuffer(buffer);
    return buffer;
}

VertexBuffer* GfxDeviceMetal::CreateVertexBuffer() {
    auto* buffer = new VertexBufferMetal();
    RegisterBuffer(buffer);
    return buffer;
}

void GfxDeviceMetal::UpdateBuffer(GfxBuffer* buffer, int32_t mode, int32_t label, size_t size, const void* data,
                                  uint32_t) {
    if (buffer != nullptr) {
        WithBuffer(buffer, [&](auto& metal) { metal.Update(mode, label, size, data, m_Stats); });
    }
}

void* GfxDeviceMetal::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) {
    if (buffer == nullptr) {
        return nullptr;
    }
    return WithBuffer(buffer, [&](auto& metal) { return metal.BeginWrite(offset, size, m_Stats); });
}

void GfxDeviceMetal::EndBufferWrite(GfxBuffer* buffer, size_t) {
    if (buffer != nullptr) {
        WithBuffer(buffer, [](auto& metal) { metal.EndWrite(); });
    }
}

DynamicVBO* GfxDeviceMetal::CreateDynamicVBO() {
    return new GenericDynamicVBO(*this, GenericDynamicVBO::kModeSharedBuffers, 4194304, 65536);
}

void GfxDeviceMetal::DeleteBuffer(GfxBuffer* buffer) {
    if (buffer == nullptr) {
        return;
    }
    UnregisterBuffer(buffer);
    delete buffer;
}

void GfxDeviceMetal::SetBufferName(GfxBuffer* buffer, const char* name) {
    if (buffer == nullptr || name == nullptr) {
        return;
    }
    mtl::Buffer* current = WithBuffer(buffer, [](auto& metal) { return metal.GetCurrentBuffer(); });
    if (current != nullptr) {
        current->SetLabel(name);
    }
}

VertexDeclaration* GfxDeviceMetal::GetVertexDeclaration(const VertexChannelsLayout& layout) {
    return m_VertexDeclarations.GetVertexDeclaration(layout);
}
