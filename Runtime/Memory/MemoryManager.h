#pragma once

#include "Runtime/Memory/MemoryLabel.h"

#include <cstddef>
#include <cstdint>

// Allocation options: bit 0 set means the allocation may fail (null without an out-of-memory report).
enum : uint32_t {
    kAllocateOptionNone = 0,
    kAllocateOptionReturnNullIfOutOfMemory = 1,
};

// The engine's allocation entry points. Every engine allocation names a label; the alignment is raised
// to a multiple of 16 (at least 16). `file` is a source position for the out-of-memory report.
void* EngineAllocateWithOptions(size_t size, size_t alignment, MemoryLabel label, uint32_t options, const char* file,
                                int32_t line);
void* EngineAllocate(size_t size, MemoryLabel label, size_t alignment, const char* file, int32_t line);
void* EngineReallocate(void* pointer, size_t size, size_t alignment, MemoryLabel label, uint32_t options,
                       const char* file, int32_t line);
void EngineFree(void* pointer, MemoryLabel label);
void EngineFreeNoThrow(void* pointer, MemoryLabel label);

#define ENGINE_MALLOC(label, size) EngineAllocate((size), (label), 16, "", __LINE__)
#define ENGINE_MALLOC_ALIGNED(label, size, align) EngineAllocate((size), (label), (align), "", __LINE__)
#define ENGINE_REALLOC(label, pointer, size) EngineReallocate((pointer), (size), 16, (label), 0, "", __LINE__)
#define ENGINE_FREE(label, pointer) EngineFree((pointer), (label))

// Per-thread state of the memory manager (the thread's temporary allocator). The thread wrapper calls
// these on every engine thread, at its start (size 0 = the default) and at its end.
void MemoryManagerInitializeThread(size_t tempAllocatorSize);
void MemoryManagerCleanupThread();
