#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

class StackAllocator;

// The interface every allocator of the memory manager offers. Statistics live here; each allocator
// changes them only under its own lock or on its own thread, so they are single-writer values that any
// thread may read.
class BaseAllocator {
public:
    explicit BaseAllocator(const char* name);
    virtual ~BaseAllocator() = default;
    BaseAllocator(const BaseAllocator&) = delete;
    BaseAllocator& operator=(const BaseAllocator&) = delete;

    // `alignment` is a power of two; the manager passes a multiple of 16.
    virtual void* Allocate(size_t size, size_t alignment) = 0;
    // Null leaves the old block valid.
    virtual void* Reallocate(void* pointer, size_t size, size_t alignment) = 0;
    virtual void Free(void* pointer) = 0;
    // True when the block was this allocator's and is now freed.
    virtual bool FreeIfOwned(void* pointer);
    // Safe on any pointer: interior and foreign pointers answer false.
    virtual bool Contains(const void* pointer) = 0;
    // Only for pointers this allocator contains.
    virtual size_t GetBlockSize(const void* pointer) = 0;
    virtual bool IsUsableOnThisThread() const { return true; }
    virtual bool VerifyIntegrity() { return true; }

    virtual size_t GetUsedMemory() const { return size_t(m_UsedBytes.load(std::memory_order_relaxed)); }
    virtual size_t GetReservedMemory() const { return size_t(m_ReservedBytes.load(std::memory_order_relaxed)); }
    virtual size_t GetPeakUsedMemory() const { return size_t(m_PeakUsedBytes.load(std::memory_order_relaxed)); }
    virtual size_t GetOverheadMemory() const { return size_t(m_OverheadBytes.load(std::memory_order_relaxed)); }
    virtual uint32_t GetAllocationCount() const { return m_AllocationCount.load(std::memory_order_relaxed); }

    // Per-thread set-up and tear-down; only the temporary allocator keeps per-thread state.
    virtual void InitializeThread(StackAllocator*) {}
    virtual void CleanupThread() {}
    // Once per frame; `cleanup` is set once, at shutdown.
    virtual void FrameMaintenance(bool /*cleanup*/) {}

    const char* GetName() const { return m_Name; }
    int32_t GetIdentifier() const { return m_Identifier; }

protected:
    // Single-writer updates (see above): a load and a store, no read-modify-write.
    static void Add(std::atomic<uint64_t>& stat, int64_t delta) {
        stat.store(stat.load(std::memory_order_relaxed) + uint64_t(delta), std::memory_order_relaxed);
    }
    void AddUsed(int64_t delta);
    void AddReserved(int64_t delta) { Add(m_ReservedBytes, delta); }
    void AddOverhead(int64_t delta) { Add(m_OverheadBytes, delta); }
    void AddAllocationCount(int32_t delta) {
        m_AllocationCount.store(m_AllocationCount.load(std::memory_order_relaxed) + uint32_t(delta),
                                std::memory_order_relaxed);
    }

private:
    const char* m_Name;
    int32_t m_Identifier;
    std::atomic<uint32_t> m_AllocationCount{0};
    std::atomic<uint64_t> m_UsedBytes{0};
    std::atomic<uint64_t> m_ReservedBytes{0};
    std::atomic<uint64_t> m_PeakUsedBytes{0};
    std::atomic<uint64_t> m_OverheadBytes{0};
};
