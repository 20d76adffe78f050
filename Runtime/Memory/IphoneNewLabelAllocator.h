#pragma once

#include "Runtime/Memory/BaseAllocator.h"
#include "Runtime/Memory/BlockRegistry.h"
#include "Runtime/Threads/Mutex.h"

// Thin allocator over the system heap for the program-wide operator new and delete. It keeps no
// statistics. Its blocks are registered (the system heap cannot say whether an arbitrary pointer is one
// of its block starts), spread over a few independently locked registries to keep threads apart.
class IphoneNewLabelAllocator : public BaseAllocator {
public:
    explicit IphoneNewLabelAllocator(const char* name = "IOS new_delete");
    ~IphoneNewLabelAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* pointer, size_t size, size_t alignment) override;
    void Free(void* pointer) override;
    // One registry lookup for both the ownership test and the release.
    bool FreeIfOwned(void* pointer) override;
    bool Contains(const void* pointer) override;
    size_t GetBlockSize(const void* pointer) override;

private:
    static constexpr int kShardCount = 16;
    struct alignas(64) Shard {
        Mutex mutex;
        BlockRegistry registry;
    };

    Shard& ShardOf(const void* pointer);
    bool Register(void* pointer);
    bool Unregister(void* pointer);

    Shard m_Shards[kShardCount];
};
