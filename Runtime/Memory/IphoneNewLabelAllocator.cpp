#include "Runtime/Memory/IphoneNewLabelAllocator.h"

#include <cstdlib>
#include <cstring>
#include <malloc.h>

IphoneNewLabelAllocator::IphoneNewLabelAllocator(const char* name) : BaseAllocator(name) {}

IphoneNewLabelAllocator::~IphoneNewLabelAllocator() = default;

IphoneNewLabelAllocator::Shard& IphoneNewLabelAllocator::ShardOf(const void* pointer) {
    auto address = reinterpret_cast<uintptr_t>(pointer);
    return m_Shards[(address >> 4 ^ address >> 12) % kShardCount];
}

bool IphoneNewLabelAllocator::Register(void* pointer) {
    Shard& shard = ShardOf(pointer);
    int64_t overhead = 0;
    Mutex::AutoLock lock(shard.mutex);
    return shard.registry.Add(pointer, overhead);
}

bool IphoneNewLabelAllocator::Unregister(void* pointer) {
    Shard& shard = ShardOf(pointer);
    int64_t overhead = 0;
    Mutex::AutoLock lock(shard.mutex);
    if (!shard.registry.Contains(pointer)) {
        return false;
    }
    shard.registry.Remove(pointer, overhead);
    return true;
}

void* IphoneNewLabelAllocator::Allocate(size_t size, size_t alignment) {
    void* block = nullptr;
    if (alignment > 8) {
        if (posix_memalign(&block, alignment, size) != 0) {
            return nullptr;
        }
    } else {
        block = std::malloc(size);
    }
    // Should registration fail, the block is still a plain system block: freed through the memory
    // manager, an unowned block goes back to the system heap, which is right for it.
    if (block != nullptr) {
        Register(block);
    }
    return block;
}

void* IphoneNewLabelAllocator::Reallocate(void* pointer, size_t size, size_t alignment) {
    if (size != 0 && alignment > 8) {
        void* block = Allocate(size, alignment);
        if (block == nullptr) {
            return nullptr; // the old block stays as it was
        }
        if (pointer != nullptr && Unregister(pointer)) {
            size_t old = malloc_usable_size(pointer);
            std::memcpy(block, pointer, old < size ? old : size);
            std::free(pointer);
        }
        return block;
    }
    if (pointer != nullptr && !Contains(pointer)) {
        return nullptr;
    }
    if (size == 0) {
        Free(pointer);
        return nullptr;
    }
    Unregister(pointer);
    void* block = std::realloc(pointer, size);
    Register(block != nullptr ? block : pointer);
    return block;
}

void IphoneNewLabelAllocator::Free(void* pointer) {
    FreeIfOwned(pointer);
}

bool IphoneNewLabelAllocator::FreeIfOwned(void* pointer) {
    if (pointer == nullptr || !Unregister(pointer)) {
        return false;
    }
    std::free(pointer);
    return true;
}

bool IphoneNewLabelAllocator::Contains(const void* pointer) {
    if (pointer == nullptr) {
        return false;
    }
    Shard& shard = ShardOf(pointer);
    Mutex::AutoLock lock(shard.mutex);
    return shard.registry.Contains(pointer);
}

size_t IphoneNewLabelAllocator::GetBlockSize(const void* pointer) {
    return Contains(pointer) ? malloc_usable_size(const_cast<void*>(pointer)) : 0;
}
