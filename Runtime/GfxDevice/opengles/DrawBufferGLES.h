#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

// Buffer modes of the engine (0 static, 1 dynamic, 2 streamed, ...) to the pool's usages.
struct IndexBufferUsageMapperGLES {
    static constexpr int32_t kInitialUsage = 4;
    static int32_t Usage(int32_t mode) { return mode >= 0 && mode <= 2 ? 4 + mode : 5; }
};
struct VertexBufferUsageMapperGLES {
    static constexpr int32_t kInitialUsage = 0;
    static int32_t Usage(int32_t mode) { return mode >= 0 && mode <= 3 ? mode : 1; }
};

// An index or vertex buffer of the OpenGL ES device: one pooled GL buffer, swapped for another when the
// GPU may still read it, and a CPU copy where buffer ranges cannot be mapped. Render thread only.
template <class Base, class Mapper>
class DrawBufferGLES final : public Base {
public:
    DrawBufferGLES() = default;
    ~DrawBufferGLES() override {
        if (m_Data != nullptr) {
            m_Data->Release();
        }
    }

    void Update(int32_t mode, int32_t label, size_t size, const void* data) {
        m_Label = label;
        if (mode != m_Mode) {
            m_Mode = mode;
            m_Usage = Mapper::Usage(mode);
            ReleaseData();
        }
        this->SetBufferSize(size);
        EnsureBuffer(size);
        m_Data->Upload(0, size, data);
    }

    // size 0: to the end of the buffer. Null where the mode cannot be written so (use Update).
    void* BeginWrite(size_t offset, size_t size, bool canMapRanges) {
        const size_t total = this->GetBufferSize();
        if (size == 0) {
            size = total > offset ? total - offset : 0;
        }
        if (canMapRanges) {
            uint32_t access = 0;
            if (m_Mode == 1) {
                EnsureBuffer(offset + size);
                access = 0x3A; // write, invalidate buffer, explicit flush, unsynchronised
            } else if (m_Mode == 2) {
                if (offset == 0) {
                    EnsureBuffer(total);
                }
                access = 0x32; // write, explicit flush, unsynchronised
            } else {
                return nullptr;
            }
            if (m_Data == nullptr) {
                EnsureBuffer(offset + size);
            }
            m_Mapped = true;
            m_WriteOffset = offset;
            return m_Data->Map(offset, size, access);
        }
        if (m_CpuCopy.size() < total) {
            m_CpuCopy.resize_uninitialized(total);
        }
        m_WriteOffset = offset;
        return m_CpuCopy.data() + offset;
    }

    void EndWrite(size_t bytesWritten) {
        if (m_Mapped) {
            m_Data->FlushMapped(0, bytesWritten);
            m_Data->Unmap();
            m_Mapped = false;
            return;
        }
        EnsureBuffer(m_WriteOffset + bytesWritten);
        m_Data->Upload(m_WriteOffset, bytesWritten, m_CpuCopy.data() + m_WriteOffset);
        if (m_Mode == 0) {
            // Static data is written once: the copy is not kept.
            m_CpuCopy = dynamic_array<uint8_t>(kMemDynamicArray);
        }
    }

    // Holds a data buffer of at least `size` bytes that the GPU no longer reads.
    void EnsureBuffer(size_t size) {
        if (m_Data != nullptr) {
            if (m_Data->GetSize() < size || m_Data->IsInFlight()) {
                ReleaseData();
            } else {
                if (m_Usage == 3) {
                    m_Data->EnsureSize(size);
                }
                return;
            }
        }
        m_Data = GetBufferManager().AcquireBuffer(size, m_Usage, false);
        if (m_Usage == 3) {
            m_Data->EnsureSize(size);
        }
    }

    DataBufferGLES* GetDataBuffer() const { return m_Data; }
    uint32_t GetGLName() const { return m_Data != nullptr ? m_Data->GetName() : 0; }
    int32_t GetUsage() const { return m_Usage; }
    int32_t GetMode() const { return m_Mode; }
    int32_t GetLabel() const { return m_Label; }
    bool IsMapped() const { return m_Mapped; }
    size_t GetCpuCopyCapacity() const { return m_CpuCopy.capacity(); }
    void MarkUsed() {
        if (m_Data != nullptr) {
            m_Data->MarkUsed();
        }
    }

private:
    void ReleaseData() {
        if (m_Data != nullptr) {
            m_Data->Release();
            m_Data = nullptr;
        }
    }

    DataBufferGLES* m_Data = nullptr;
    int32_t m_Usage = Mapper::kInitialUsage;
    int32_t m_Mode = 0;
    int32_t m_Label = 0;
    dynamic_array<uint8_t> m_CpuCopy{kMemDynamicArray};
    bool m_Mapped = false;
    size_t m_WriteOffset = 0;
};

using IndexBufferGLES = DrawBufferGLES<IndexBuffer, IndexBufferUsageMapperGLES>;
using VertexBufferGLES = DrawBufferGLES<VertexBuffer, VertexBufferUsageMapperGLES>;
