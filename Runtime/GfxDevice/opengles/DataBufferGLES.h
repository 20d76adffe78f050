#pragma once

#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>
#include <map>

class BufferManagerGLES;

// Buffer usages: 0-2 vertex data (static, dynamic, streamed), 3 vertex data the GPU writes, 4-6 index data,
// 7 (no user), 8 constant buffers, 9 compute data, 10 zero-initialised counters.
constexpr int32_t kDataBufferUsageCount = 11;

// One GL buffer of the device. Never deleted by its users: released buffers go back to the pool, which
// reuses them once the GPU can no longer read them.
class DataBufferGLES {
public:
    DataBufferGLES(BufferManagerGLES& pool, size_t size, int32_t usage, bool zeroFill);
    ~DataBufferGLES();
    DataBufferGLES(const DataBufferGLES&) = delete;
    DataBufferGLES& operator=(const DataBufferGLES&) = delete;

    void Release();
    void Allocate(size_t size, const void* data);
    void EnsureSize(size_t size);
    void Upload(size_t offset, size_t size, const void* data);
    void* Map(size_t offset, size_t length, uint32_t access);
    void FlushMapped(size_t offset, size_t length);
    void Unmap();
    void CopyFrom(DataBufferGLES& source, size_t sourceOffset, size_t destinationOffset, size_t size);
    void MarkUsed();
    bool IsInFlight() const;

    uint32_t GetName() const { return m_Name; }
    size_t GetSize() const { return m_Size; }
    int32_t GetUsage() const { return m_Usage; }
    uint32_t GetUsageHint() const { return m_UsageHint; }
    bool IsAllocated() const { return m_Allocated; }
    uint32_t GetLastUseFrame() const { return m_LastUseFrame; }
    // The buffer target its data operations bind to; -1 for an invalid usage.
    int32_t GetBindTarget() const;
    // After a context loss the GL object is gone: the buffer is destroyed without a GL call.
    void ForgetName() { m_Name = 0; }

private:
    BufferManagerGLES& m_Pool;
    uint32_t m_Name = 0;
    size_t m_Size;
    int32_t m_Usage;
    uint32_t m_UsageHint;
    bool m_Allocated = false;
    uint32_t m_LastUseFrame = 0;
};

// The process-wide pool of released buffers: one free list per usage ordered by size, the buffers still
// in flight, and the GPU's progress (GL fences where the device has them, else a fixed lag of frames).
class BufferManagerGLES {
public:
    BufferManagerGLES();
    ~BufferManagerGLES();

    DataBufferGLES* AcquireBuffer(size_t size, int32_t usage, bool zeroFill);
    void ReleaseBuffer(DataBufferGLES* buffer);
    void EndFrame();
    void ForgetAllBuffers();

    uint32_t GetFrame() const { return m_Frame; }
    uint32_t GetCompletedFrame() const { return m_CompletedFrame; }
    size_t GetFreeCount(int32_t usage) const { return m_Free[usage].size(); }
    size_t GetPendingCount() const { return m_Pending.size(); }

private:
    void DestroyAll(bool withGL);

    uint32_t m_Frame = 4;
    uint32_t m_CompletedFrame = 0;
    dynamic_array<DataBufferGLES*> m_Pending{kMemGfxDevice};
    std::multimap<size_t, DataBufferGLES*> m_Free[kDataBufferUsageCount];
    struct Fence {
        void* sync;
        uint32_t frame;
    };
    dynamic_array<Fence> m_Fences{kMemGfxDevice};
};

BufferManagerGLES& GetBufferManager();
// Frees every pooled buffer (with GL deletes) and the pool; the next GetBufferManager makes a new one.
void DestroyBufferManager();
bool HasBufferManager();

// The shared constant buffers of the device's programs: CPU copies uploaded when changed, each into a
// fresh pooled buffer when the GPU may still read the old one.
class UniformBufferSetGLES {
public:
    UniformBufferSetGLES() = default;
    ~UniformBufferSetGLES();
    UniformBufferSetGLES(const UniformBufferSetGLES&) = delete;
    UniformBufferSetGLES& operator=(const UniformBufferSetGLES&) = delete;

    void Add(int32_t identifier, int32_t size);
    // The entry index or 0xFFFFFFFF; a binding point >= 0 is stored into the entry found.
    uint32_t Find(int32_t identifier, int32_t bindingPoint, int32_t size);
    void SetData(uint32_t index, size_t offset, const void* bytes, size_t length);
    void Commit();
    void MarkUsed();
    void ClearEntries();

    size_t GetCount() const { return m_Keys.size(); }
    bool IsDirty(uint32_t index) const { return m_Entries[index].dirty; }
    DataBufferGLES* GetBuffer(uint32_t index) const { return m_Entries[index].buffer; }

private:
    struct Entry {
        uint8_t* data = nullptr;
        DataBufferGLES* buffer = nullptr;
        int16_t bindingPoint = -1;
        bool dirty = true;
    };
    dynamic_array<uint32_t> m_Keys{kMemGfxDevice};
    dynamic_array<Entry> m_Entries{kMemGfxDevice};
};
