#include "Runtime/Memory/DynamicHeapAllocator.h"

#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Memory/HeapBlockHeader.h"
#include "Runtime/Memory/LowLevelAllocator.h"
#include "Runtime/Threads/Thread.h"

#include <bit>
#include <cstring>

// Takes the allocator's lock when it is thread-safe or when `always` is set.
template <typename LLAlloc>
class DynamicHeapAllocator<LLAlloc>::Lock {
public:
    Lock(DynamicHeapAllocator& owner, bool always) : m_Mutex(owner.m_ThreadSafe || always ? &owner.m_Mutex : nullptr) {
        if (m_Mutex != nullptr) {
            m_Mutex->Lock();
        }
    }
    ~Lock() {
        if (m_Mutex != nullptr) {
            m_Mutex->Unlock();
        }
    }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    Mutex* m_Mutex;
};

template <typename LLAlloc>
DynamicHeapAllocator<LLAlloc>::DynamicHeapAllocator(size_t poolSize, size_t smallBlockLimit, bool threadSafe, void*,
                                                    const char* name)
    : BaseAllocator(name), m_SmallBlockLimit(smallBlockLimit), m_ThreadSafe(threadSafe), m_PoolSize(poolSize) {}

template <typename LLAlloc>
DynamicHeapAllocator<LLAlloc>::~DynamicHeapAllocator() {
    Lock lock(*this, true);
    while (m_SmallPools.first != nullptr) {
        ReleasePool(m_SmallPools, m_SmallPools.first);
    }
    while (m_LargePools.first != nullptr) {
        ReleasePool(m_LargePools, m_LargePools.first);
    }
    while (m_LargeBlocks != nullptr) {
        LargeBlock* block = m_LargeBlocks;
        m_LargeBlocks = block->next;
        LLAlloc::Free(block->raw);
        LLAlloc::Free(block);
    }
}

template <typename LLAlloc>
void DynamicHeapAllocator<LLAlloc>::Unlink(PoolList& list, Pool* pool) {
    (pool->prev != nullptr ? pool->prev->next : list.first) = pool->next;
    (pool->next != nullptr ? pool->next->prev : list.last) = pool->prev;
    pool->next = pool->prev = nullptr;
}

template <typename LLAlloc>
void DynamicHeapAllocator<LLAlloc>::PushFront(PoolList& list, Pool* pool) {
    pool->prev = nullptr;
    pool->next = list.first;
    (list.first != nullptr ? list.first->prev : list.last) = pool;
    list.first = pool;
}

template <typename LLAlloc>
void* DynamicHeapAllocator<LLAlloc>::AllocateFromPool(Pool* pool, size_t rounded, size_t alignment) {
    void* block = tlsf_memalign(pool->tlsf, alignment, rounded);
    if (block != nullptr) {
        ++pool->allocationCount;
        AddUsed(int64_t(tlsf_block_size(block)));
    }
    return block;
}

template <typename LLAlloc>
typename DynamicHeapAllocator<LLAlloc>::Pool* DynamicHeapAllocator<LLAlloc>::CreatePool(size_t size) {
    size_t amount = m_PoolSize;
    void* memory = LLAlloc::Malloc(amount);
    while (memory == nullptr && amount / 2 > 2 * size) {
        amount /= 2;
        memory = LLAlloc::Malloc(amount);
    }
    if (memory == nullptr) {
        return nullptr;
    }
    // After halving the memory may be too small for a pool; the request then goes to the system heap.
    auto* pool = amount >= tlsf_min_memory_size() ? static_cast<Pool*>(LLAlloc::Malloc(sizeof(Pool))) : nullptr;
    if (pool == nullptr) {
        LLAlloc::Free(memory);
        return nullptr;
    }
    AddReserved(int64_t(amount));
    pool->tlsf = tlsf_create(memory, amount);
    pool->memory = memory;
    pool->size = uint32_t(amount);
    pool->allocationCount = 0;
    return pool;
}

template <typename LLAlloc>
void* DynamicHeapAllocator<LLAlloc>::AllocateLarge(size_t size, size_t alignment) {
    size_t rawSize = HeapBlockHeader::RawSize(size, alignment);
    void* raw = LLAlloc::Malloc(rawSize);
    for (int retry = 1; raw == nullptr && retry <= 4; ++retry) {
        LogToConsoleF(
            "DynamicHeapAllocator allocation probe %d failed - Could not get memory for large allocation %llu.\n",
            retry, static_cast<unsigned long long>(size));
        Thread::Sleep(retry * 0.05);
        raw = LLAlloc::Malloc(rawSize);
    }
    if (raw == nullptr) {
        LogToConsoleF("DynamicHeapAllocator out of memory - Could not get memory for large allocation %llu!\n",
                      static_cast<unsigned long long>(size));
        return nullptr;
    }
    auto* record = static_cast<LargeBlock*>(LLAlloc::Malloc(sizeof(LargeBlock)));
    if (record == nullptr) {
        LLAlloc::Free(raw);
        return nullptr;
    }
    AddReserved(int64_t(size));
    record->next = m_LargeBlocks;
    record->raw = raw;
    record->pointer = HeapBlockHeader::Place(raw, size, alignment);
    record->rawSize = rawSize;
    record->size = size;
    m_LargeBlocks = record;
    AddUsed(int64_t(size));
    AddOverhead(int64_t(rawSize - size));
    return record->pointer;
}

template <typename LLAlloc>
void* DynamicHeapAllocator<LLAlloc>::Allocate(size_t size, size_t alignment) {
    Lock lock(*this, false);
    // Round to a whole TLSF size class so that the first block found in a class always fits.
    size_t rounded = (size + alignment - 1) & ~(alignment - 1);
    bool overflow = rounded < size;
    if (!overflow && rounded > 32) {
        size_t step = size_t(1) << (std::bit_width(rounded) - 1 - 5);
        size_t stepped = (rounded + step - 1) & ~(step - 1);
        overflow = stepped < rounded;
        rounded = stepped;
    }
    if (overflow || HeapBlockHeader::RawSizeOverflows(size, alignment)) {
        ReportLogMessageFormatted(0x11, "%s", "Size overflow in allocator.");
        return nullptr;
    }

    void* block = nullptr;
    if (size < m_PoolSize) {
        PoolList& list = rounded < m_SmallBlockLimit ? m_SmallPools : m_LargePools;
        if (list.first != nullptr) {
            block = AllocateFromPool(list.first, rounded, alignment);
        }
        if (block == nullptr && size < m_PoolSize / 4) {
            for (Pool* pool = list.last; pool != nullptr && block == nullptr; pool = pool->prev) {
                block = AllocateFromPool(pool, rounded, alignment);
                if (block != nullptr) {
                    Mutex::AutoLock listLock(m_Mutex);
                    Unlink(list, pool);
                    PushFront(list, pool);
                }
            }
            if (block == nullptr && 2 * size < m_PoolSize) {
                if (Pool* pool = CreatePool(size)) {
                    Mutex::AutoLock listLock(m_Mutex);
                    PushFront(list, pool);
                    block = AllocateFromPool(pool, rounded, alignment);
                }
            }
        }
    }
    if (block == nullptr) {
        block = AllocateLarge(size, alignment);
        if (block == nullptr) {
            return nullptr;
        }
    }
    AddAllocationCount(1);
    return block;
}

template <typename LLAlloc>
typename DynamicHeapAllocator<LLAlloc>::Pool* DynamicHeapAllocator<LLAlloc>::FindPool(const void* pointer,
                                                                                      PoolList** owner) {
    auto address = reinterpret_cast<uintptr_t>(pointer);
    for (PoolList* list : {&m_SmallPools, &m_LargePools}) {
        for (Pool* pool = list->first; pool != nullptr; pool = pool->next) {
            auto start = reinterpret_cast<uintptr_t>(pool->memory);
            if (address >= start && address < start + pool->size) {
                if (owner != nullptr) {
                    *owner = list;
                }
                return pool;
            }
        }
    }
    return nullptr;
}

template <typename LLAlloc>
typename DynamicHeapAllocator<LLAlloc>::LargeBlock**
DynamicHeapAllocator<LLAlloc>::FindLargeBlock(const void* pointer) {
    for (LargeBlock** link = &m_LargeBlocks; *link != nullptr; link = &(*link)->next) {
        if ((*link)->pointer == pointer) {
            return link;
        }
    }
    return nullptr;
}

template <typename LLAlloc>
void DynamicHeapAllocator<LLAlloc>::ReleasePool(PoolList& list, Pool* pool) {
    Mutex::AutoLock listLock(m_Mutex);
    Unlink(list, pool);
    tlsf_destroy(pool->tlsf);
    LLAlloc::Free(pool->memory);
    // The pool may be smaller than the configured size (halved when memory was short).
    AddReserved(-int64_t(pool->size));
    LLAlloc::Free(pool);
}

template <typename LLAlloc>
bool DynamicHeapAllocator<LLAlloc>::FreeIfOwned(void* pointer) {
    if (pointer == nullptr) {
        return true;
    }
    Lock lock(*this, false);
    PoolList* list = nullptr;
    if (Pool* pool = FindPool(pointer, &list)) {
        AddUsed(-int64_t(tlsf_block_size(pointer)));
        AddAllocationCount(-1);
        --pool->allocationCount;
        tlsf_free(pool->tlsf, pointer);
        if (pool->allocationCount == 0) {
            ReleasePool(*list, pool);
        }
        return true;
    }
    if (LargeBlock** link = FindLargeBlock(pointer)) {
        LargeBlock* block = *link;
        AddUsed(-int64_t(block->size));
        AddOverhead(-int64_t(block->rawSize - block->size));
        AddAllocationCount(-1);
        *link = block->next;
        AddReserved(-int64_t(block->size));
        LLAlloc::Free(block->raw);
        LLAlloc::Free(block);
        return true;
    }
    return false;
}

template <typename LLAlloc>
void DynamicHeapAllocator<LLAlloc>::Free(void* pointer) {
    FreeIfOwned(pointer);
}

template <typename LLAlloc>
void* DynamicHeapAllocator<LLAlloc>::Reallocate(void* pointer, size_t size, size_t alignment) {
    if (pointer == nullptr) {
        return Allocate(size, alignment);
    }
    if (size == 0) {
        Free(pointer);
        return nullptr;
    }
    Lock lock(*this, false);
    size_t oldSize = 0;
    if (Pool* pool = FindPool(pointer)) {
        oldSize = tlsf_block_size(pointer);
        size_t rounded = (size + alignment - 1) & ~(alignment - 1);
        void* block = rounded < size ? nullptr : tlsf_realloc_aligned(pool->tlsf, pointer, alignment, rounded);
        if (block != nullptr) {
            AddUsed(int64_t(tlsf_block_size(block)));
            AddUsed(-int64_t(oldSize));
            return block;
        }
    } else if (FindLargeBlock(pointer) != nullptr) {
        oldSize = HeapBlockHeader::Size(pointer);
    } else {
        // Not one of ours: its size cannot be known, so it cannot be moved.
        return nullptr;
    }
    void* block = Allocate(size, alignment);
    if (block == nullptr) {
        return nullptr;
    }
    std::memcpy(block, pointer, size < oldSize ? size : oldSize);
    Free(pointer);
    return block;
}

template <typename LLAlloc>
bool DynamicHeapAllocator<LLAlloc>::Contains(const void* pointer) {
    Lock lock(*this, !CurrentThreadIsMainThread());
    return FindPool(pointer) != nullptr || FindLargeBlock(pointer) != nullptr;
}

template <typename LLAlloc>
size_t DynamicHeapAllocator<LLAlloc>::GetBlockSize(const void* pointer) {
    Lock lock(*this, !CurrentThreadIsMainThread());
    return FindPool(pointer) != nullptr ? tlsf_block_size(pointer) : HeapBlockHeader::Size(pointer);
}

template <typename LLAlloc>
bool DynamicHeapAllocator<LLAlloc>::VerifyIntegrity() {
    Mutex::AutoLock lock(m_Mutex);
    for (PoolList* list : {&m_SmallPools, &m_LargePools}) {
        for (Pool* pool = list->first; pool != nullptr; pool = pool->next) {
            tlsf_check(pool->tlsf);
            tlsf_walk_pool(
                pool->tlsf, [](void*, size_t, int, void*) {}, nullptr);
        }
    }
    return true;
}

template <typename LLAlloc>
size_t DynamicHeapAllocator<LLAlloc>::GetPoolCount() {
    Mutex::AutoLock lock(m_Mutex);
    size_t count = 0;
    for (PoolList* list : {&m_SmallPools, &m_LargePools}) {
        for (Pool* pool = list->first; pool != nullptr; pool = pool->next) {
            ++count;
        }
    }
    return count;
}

template class DynamicHeapAllocator<LowLevelAllocator>;
