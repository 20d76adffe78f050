#include "Runtime/Memory/LowLevelAllocator.h"
#include "Runtime/Logging/LogReporter.h"

#include <cstdlib>
#include <malloc.h>

void* LowLevelAllocator::Malloc(size_t size) {
    return std::malloc(size);
}

void* LowLevelAllocator::Calloc(size_t count, size_t size) {
    size_t total = 0;
    if (__builtin_mul_overflow(count, size, &total)) {
        ReportLogMessageFormatted(0x11, "%s", "Overflow in memory allocator.");
        return nullptr;
    }
    return std::calloc(count, size);
}

void* LowLevelAllocator::Realloc(void* pointer, size_t size) {
    return std::realloc(pointer, size);
}

void LowLevelAllocator::Free(void* pointer) {
    std::free(pointer);
}

void LowLevelAllocator::ConfigureSystemHeap() {
    // glibc gives the free top of its heap back to the system as soon as it passes the trim threshold,
    // and maps large blocks one by one; an engine that destroys and creates objects by the thousand then
    // pays a page fault for every page of them on each round. Freed memory stays with the process for
    // the next requests, and blocks below 32 MiB (glibc's own largest mapping threshold) come from the
    // heap, where their memory is reused too.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, -1);
}
