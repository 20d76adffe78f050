#pragma once

#include <cstddef>

// The system heap under the engine's heap allocators.
struct LowLevelAllocator {
    static void* Malloc(size_t size);
    // Zero-filled; a count × size product that overflows is reported and answered with null.
    static void* Calloc(size_t count, size_t size);
    static void* Realloc(void* pointer, size_t size);
    static void Free(void* pointer);
    // Sets how the system heap keeps memory: once at start-up, before the heap allocators serve.
    static void ConfigureSystemHeap();
};
