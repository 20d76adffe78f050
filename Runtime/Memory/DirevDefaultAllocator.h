#pragma once

#include "Runtime/Memory/BaseAllocator.h"
#include "Runtime/Memory/BlockOwnerTag.h"
#include "Runtime/Memory/BlockRegistry.h"
#include "Runtime/Memory/PerThreadStatistics.h"

#include <atomic>

// General heap allocator over the system heap. It tells its own blocks from any other pointer (and
// never frees a pointer that is not one of its block starts), without a lock:
// - each system block holds, before the raw block that carries the header and padding, a 16-byte prefix:
//   the size asked of the system heap, then the block's owner tag (BlockOwnerTag); the allocator checks
//   the padding pattern before the pointer and then the tag;
// - small system blocks go through the calling thread's SystemBlockCache;
// - with the block registry (the "debugallocator" start-up option, and under AddressSanitizer, where
//   reading before a foreign pointer is not allowed) every block is also marked in the registry, which
//   then answers, and its tables are counted in the overhead bytes.
// The used bytes and the block count are kept per thread (PerThreadStatistics); reserved and overhead
// bytes follow from them, each block costing its size and 23 bytes beyond it.
template <typename LLAlloc>
class DirevDefaultAllocator : public BaseAllocator {
public:
    explicit DirevDefaultAllocator(const char* name, bool useRegistry = !BlockOwnerTag::kMayReadBeforeBlocks);
    ~DirevDefaultAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* pointer, size_t size, size_t alignment) override;
    void Free(void* pointer) override;
    // One ownership test, then the release.
    bool FreeIfOwned(void* pointer) override;
    bool Contains(const void* pointer) override;
    size_t GetBlockSize(const void* pointer) override;

    size_t GetUsedMemory() const override { return m_Statistics.GetUsed(); }
    size_t GetReservedMemory() const override;
    size_t GetPeakUsedMemory() const override { return m_Statistics.GetPeak(); }
    size_t GetOverheadMemory() const override;
    uint32_t GetAllocationCount() const override { return m_Statistics.GetCount(); }

private:
    // Bytes before the raw block: the size asked of the system heap, then the owner tag.
    static constexpr size_t kPrefix = 16;

    // Also answers the block's padding (the bytes between the raw block's start and its header).
    bool Owns(const void* pointer, size_t& padding) const;
    // Tags (and registers) a placed block; false when it could not be registered.
    bool Adopt(void* pointer, size_t size, size_t padding);
    // Clears the tag (and the registration) of an owned block.
    void Release(void* pointer, size_t padding);

    uint64_t m_Secret;
    bool m_UseRegistry;
    BlockRegistry m_Registry;
    PerThreadStatistics m_Statistics;
    std::atomic<int64_t> m_TableBytes{0};
};

struct LowLevelAllocator;
extern template class DirevDefaultAllocator<LowLevelAllocator>;
