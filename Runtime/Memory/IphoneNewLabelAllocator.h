#pragma once

#include "Runtime/Memory/BaseAllocator.h"
#include "Runtime/Memory/BlockOwnerTag.h"
#include "Runtime/Memory/BlockRegistry.h"

// Thin allocator over the system heap for the program-wide operator new and delete. It keeps no
// statistics. The system heap cannot say whether an arbitrary pointer is one of its block starts, so
// each block carries, in the 16 bytes before it, its distance from the system block's start and its
// owner tag (BlockOwnerTag); with the block registry (the "debugallocator" start-up option, and under
// AddressSanitizer) the blocks are also registered and the registry answers. No lock either way. Small
// blocks go through the calling thread's SystemBlockCache.
class IphoneNewLabelAllocator : public BaseAllocator {
public:
    explicit IphoneNewLabelAllocator(const char* name = "IOS new_delete",
                                     bool useRegistry = !BlockOwnerTag::kMayReadBeforeBlocks);
    ~IphoneNewLabelAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* pointer, size_t size, size_t alignment) override;
    void Free(void* pointer) override;
    // One ownership test, then the release.
    bool FreeIfOwned(void* pointer) override;
    bool Contains(const void* pointer) override;
    size_t GetBlockSize(const void* pointer) override;

private:
    bool Owns(const void* pointer) const;
    // Writes the prefix of the block `offset` bytes into `system` (`cachedSize`: its size when it may go
    // into the system block cache, else 0); null when it could not be registered.
    void* Adopt(char* system, size_t offset, size_t cachedSize);
    // Clears the tag (and the registration); answers the system block.
    char* Release(void* pointer);

    uint64_t m_Secret;
    bool m_UseRegistry;
    // Reports no bookkeeping bytes, so it keeps no table counts.
    BlockRegistry m_Registry{false};
};
