#pragma once

#include "Runtime/Memory/BaseAllocator.h"
#include "Runtime/Threads/Mutex.h"

#include <atomic>

class MemoryManager;

// Lock-free linear allocator for memory that jobs use within a frame. Threads bump the current block's
// offset atomically; a block is reused once all its allocations are freed. Requests that do not fit a
// block go to "TempOverflow". Each block's used offset and live count share one atomic word, so a block
// is only ever reset while nothing in it is live.
class ThreadsafeLinearAllocator : public BaseAllocator {
public:
    // `manager` routes overflow requests (null: the process-wide manager).
    ThreadsafeLinearAllocator(uint32_t blockSize, uint32_t maxBlockCount, const char* name,
                              MemoryManager* manager = nullptr);
    ~ThreadsafeLinearAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* pointer, size_t size, size_t alignment) override;
    // A pointer without the live marker (freed twice, or not ours) is reported and ignored.
    void Free(void* pointer) override;
    bool FreeIfOwned(void* pointer) override;
    bool Contains(const void* pointer) override;
    size_t GetBlockSize(const void* pointer) override;
    size_t GetUsedMemory() const override;
    size_t GetReservedMemory() const override;
    // Advances the frame index; with `cleanup`, reports blocks that still hold allocations.
    void FrameMaintenance(bool cleanup) override;

    uint32_t GetBlockCount() const { return m_BlockCount.load(std::memory_order_acquire); }
    uint32_t GetOutstandingOverflowCount() const { return m_OverflowCount.load(std::memory_order_relaxed); }
    uint32_t GetFrameLiveCount(int frame) const { return m_FrameLive[frame].load(std::memory_order_relaxed); }

private:
    struct Block {
        char* memory;
        // Bits 0-39 the used offset, bits 40-63 the live count.
        std::atomic<uint64_t> state;
    };

    bool AddBlock();
    bool RememberOverflowBlock(void* pointer);
    void ForgetOverflowBlock(void* pointer);
    bool IsOverflowBlock(const void* pointer);
    void MakeCurrent(int32_t index);
    bool ResetIfEmpty(Block& block);

    Block* m_Blocks = nullptr;
    std::atomic<int32_t> m_Current{-1};
    std::atomic<uint32_t> m_BlockCount{0};
    std::atomic<uint32_t> m_OverflowCount{0};
    // The overflow blocks handed out: the overflow allocator cannot tell that the pointers inside its blocks
    // are its own. Under m_Mutex; system-heap storage so that the accounting stays the callers'.
    void** m_OverflowBlocks = nullptr;
    uint32_t m_OverflowBlockCount = 0;
    uint32_t m_OverflowBlocksCapacity = 0;
    uint32_t m_BlockSize;
    uint32_t m_MaxBlockCount;
    Mutex m_Mutex;
    std::atomic<uint32_t> m_FrameIndex{0};
    std::atomic<uint32_t> m_FrameLive[4] = {};
    MemoryManager* m_Manager;
};
