#pragma once

#include "Runtime/Memory/MemoryLabel.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

// Fixed-size blocks carved from large bubbles taken from the memory manager, with a free list (last
// released, first reused). Bubbles go back only when the whole pool is released. No locking: the owner
// uses a pool from one thread or under its own lock.
class MemoryPool {
public:
    // Blocks are at least 8 bytes (room for the free-list link); the bubble size is rounded up to a
    // multiple of 4 KiB and should hold at least one block. `threadSafe` and `name` are not kept.
    MemoryPool(bool threadSafe, const char* name, int blockSize, int bubbleSize, MemoryLabel label = kMemPoolAlloc,
               int alignment = 16);
    ~MemoryPool();
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    // One block of the pool's block size; null when no bubble can be had.
    void* Allocate();
    // Refuses (with a report) a size above the block size.
    void* Allocate(size_t size);
    // Null is ignored.
    void Deallocate(void* block);
    // Frees every bubble; every block handed out becomes invalid.
    void DeallocateAll();

    void SetAllowGrowth(bool allow) { m_AllowGrowth = allow; }
    uint32_t GetBlockSize() const { return m_BlockSize; }
    uint32_t GetBubbleSize() const { return m_BubbleSize; }
    uint32_t GetBlocksPerBubble() const { return m_BlocksPerBubble; }
    size_t GetBubbleCount() const { return m_Bubbles.size(); }

    // Enters a pool (allocated under "PoolAlloc") into the process-wide list; the static clean-up pass
    // destroys and frees every listed pool.
    static void RegisterStaticMemoryPool(MemoryPool* pool);
    static void StaticCleanupMemoryPools();

private:
    void AllocNewBubble();

    uint32_t m_BlockSize;
    uint32_t m_BubbleSize;
    uint32_t m_BlocksPerBubble;
    dynamic_array<char*> m_Bubbles;
    char* m_HeadOfFreeList = nullptr;
    bool m_AllowGrowth = true;
    uint32_t m_Alignment;
    MemoryLabel m_Label;
};
