// Plain heap behind the allocation entry points until the label-routing memory manager exists.
#include "Runtime/Memory/MemoryManager.h"

#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace {

size_t AlignUp16(size_t alignment) {
    return ((alignment == 0 ? 0 : alignment - 1) | 15) + 1;
}

} // namespace

void* EngineAllocateWithOptions(size_t size, size_t alignment, MemoryLabel, uint32_t, const char*, int32_t) {
    void* block = nullptr;
    if (posix_memalign(&block, AlignUp16(alignment), size == 0 ? 1 : size) != 0) {
        return nullptr;
    }
    return block;
}

void* EngineAllocate(size_t size, MemoryLabel label, size_t alignment, const char* file, int32_t line) {
    return EngineAllocateWithOptions(size, alignment, label, kAllocateOptionNone, file, line);
}

void* EngineReallocate(void* pointer, size_t size, size_t alignment, MemoryLabel label, uint32_t options,
                       const char* file, int32_t line) {
    if (pointer == nullptr) {
        return EngineAllocateWithOptions(size, alignment, label, options, file, line);
    }
    if (size == 0) {
        EngineFree(pointer, label);
        return nullptr;
    }
    void* block = EngineAllocateWithOptions(size, alignment, label, options, file, line);
    if (block == nullptr) {
        return nullptr;
    }
    size_t old = malloc_usable_size(pointer);
    std::memcpy(block, pointer, old < size ? old : size);
    std::free(pointer);
    return block;
}

void EngineFree(void* pointer, MemoryLabel) {
    std::free(pointer);
}

void EngineFreeNoThrow(void* pointer, MemoryLabel) {
    std::free(pointer);
}

// The plain heap keeps no per-thread state.
void MemoryManagerInitializeThread(size_t) {}

void MemoryManagerCleanupThread() {}
