#pragma once

#include "Runtime/Memory/BaseAllocator.h"
#include "Runtime/Memory/BlockRegistry.h"
#include "Runtime/Threads/Mutex.h"

// General heap allocator over the system heap. Every block it hands out is registered, so it can tell
// its own blocks from any other pointer (and never frees a pointer that is not a block start).
template <typename LLAlloc>
class DirevDefaultAllocator : public BaseAllocator {
public:
    explicit DirevDefaultAllocator(const char* name);
    ~DirevDefaultAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* pointer, size_t size, size_t alignment) override;
    void Free(void* pointer) override;
    bool Contains(const void* pointer) override;
    size_t GetBlockSize(const void* pointer) override;

private:
    // Statistics and registration of a block of `size` bytes at `pointer`; under m_Mutex.
    bool RegisterBlock(void* pointer, size_t size);
    void UnregisterBlock(void* pointer, size_t size);

    BlockRegistry m_Registry;
    Mutex m_Mutex;
};

struct LowLevelAllocator;
extern template class DirevDefaultAllocator<LowLevelAllocator>;
