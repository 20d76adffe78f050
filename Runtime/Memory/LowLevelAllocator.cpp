#include "Runtime/Memory/LowLevelAllocator.h"
#include "Runtime/Logging/LogReporter.h"

#include <cstdlib>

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
