#pragma once

#include "Runtime/Memory/BaseAllocator.h"
#include "Runtime/Memory/MemoryLabel.h"

class MemoryManager;

// Per-thread bump allocator for short-lived memory. Blocks are stacked in one block of memory; each
// has a 16-byte header (previous newest block, then (size × 2) + freed flag), so a block freed out of
// order is reclaimed once everything above it is freed. What does not fit goes to the allocator of
// the overflow label. Used only by its own thread: no locking.
class StackAllocator : public BaseAllocator {
public:
    // `manager` routes the overflow label (null: the process-wide manager).
    StackAllocator(size_t blockSize, MemoryLabel overflowLabel, const char* name, MemoryManager* manager = nullptr);
    ~StackAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* pointer, size_t size, size_t alignment) override;
    void Free(void* pointer) override;
    // False for a pointer that is neither in the stack nor owned by the overflow allocator.
    bool FreeIfOwned(void* pointer) override;
    bool Contains(const void* pointer) override;
    size_t GetBlockSize(const void* pointer) override;
    // Once the stack is empty after an overflow, grows the block to fit the peak demand.
    void FrameMaintenance(bool cleanup) override;

    // Replaces the block by one of `size` bytes. Only while the stack is empty (live blocks would be
    // left behind in the old block); false otherwise or when the memory cannot be had.
    bool ResizeBlock(size_t size);

    size_t GetStackBlockSize() const { return m_BlockSize; }
    size_t GetOverflowBytes() const { return m_OverflowBytes; }
    // Address where the next block would start (the end of the newest block).
    const void* GetTop() const { return Top(); }

private:
    BaseAllocator* OverflowAllocator() const;
    bool InBlock(const void* pointer) const;
    char* Top() const;
    void* MoveFromForeignOwner(void* pointer, size_t size, size_t alignment);

    char* m_Block = nullptr;
    size_t m_BlockSize = 0;
    MemoryLabel m_OverflowLabel;
    char* m_LastAlloc = nullptr; // newest live block; null when the stack is empty
    size_t m_OverflowBytes = 0;
    size_t m_OverflowPeak = 0;
    MemoryManager* m_Manager;
};
