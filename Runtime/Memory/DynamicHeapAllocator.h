#pragma once

#include "Runtime/Memory/BaseAllocator.h"
#include "Runtime/Memory/Tlsf.h"
#include "Runtime/Threads/Mutex.h"

// Pooled heap: requests below a quarter of the pool size are served from TLSF pools taken from the
// system heap (the last successful pool first); larger ones are system-heap blocks with a header. A
// pool goes back to the system when its last block is freed.
template <typename LLAlloc>
class DynamicHeapAllocator : public BaseAllocator {
public:
    // Requests whose rounded size is below `smallBlockLimit` use the small-pool list, the rest the
    // large-pool list. `lowLevel` is unused (always null).
    DynamicHeapAllocator(size_t poolSize, size_t smallBlockLimit, bool threadSafe, void* lowLevel, const char* name);
    ~DynamicHeapAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* pointer, size_t size, size_t alignment) override;
    void Free(void* pointer) override;
    bool FreeIfOwned(void* pointer) override;
    bool Contains(const void* pointer) override;
    size_t GetBlockSize(const void* pointer) override;
    bool VerifyIntegrity() override;

    // Number of TLSF pools currently held.
    size_t GetPoolCount();

private:
    struct Pool {
        Pool* next;
        Pool* prev;
        tlsf_t tlsf;
        void* memory;
        uint32_t size;
        uint32_t allocationCount;
    };
    struct PoolList {
        Pool* first = nullptr;
        Pool* last = nullptr;
    };
    struct LargeBlock {
        LargeBlock* next;
        void* raw;
        void* pointer;
        size_t rawSize;
        size_t size;
    };

    class Lock;

    static void Unlink(PoolList& list, Pool* pool);
    static void PushFront(PoolList& list, Pool* pool);
    void* AllocateFromPool(Pool* pool, size_t rounded, size_t alignment);
    Pool* CreatePool(size_t size);
    void* AllocateLarge(size_t size, size_t alignment);
    Pool* FindPool(const void* pointer, PoolList** owner = nullptr);
    LargeBlock** FindLargeBlock(const void* pointer);
    void ReleasePool(PoolList& list, Pool* pool);

    size_t m_SmallBlockLimit;
    PoolList m_SmallPools;
    PoolList m_LargePools;
    Mutex m_Mutex;
    bool m_ThreadSafe;
    size_t m_PoolSize;
    LargeBlock* m_LargeBlocks = nullptr;
};

struct LowLevelAllocator;
extern template class DynamicHeapAllocator<LowLevelAllocator>;
