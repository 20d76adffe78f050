// The program-wide operator new and delete, routed through the memory manager under "NewDelete".
// Before the manager is active (static initialisation) its fallback allocator serves them.
#include "Runtime/Memory/MemoryManager.h"

#include <new>

namespace {

void* NewBlock(size_t size, size_t alignment, const char* file) {
    for (;;) {
        if (void* block = GetMemoryManager().Allocate(size, alignment, kMemNewDelete, kAllocateOptionNone, file, 0)) {
            return block;
        }
        // A throwing operator new may not return null.
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) {
            throw std::bad_alloc();
        }
        handler();
    }
}

void* NewBlockNoThrow(size_t size, size_t alignment, const char* file) noexcept {
    return GetMemoryManager().Allocate(size, alignment, kMemNewDelete, kAllocateOptionNone, file, 0);
}

void DeleteBlock(void* pointer) noexcept {
    GetMemoryManager().Free(pointer, kMemNewDelete);
}

} // namespace

void* operator new(size_t size) {
    return NewBlock(size == 0 ? 4 : size, 16, "Overloaded New");
}

void* operator new[](size_t size) {
    return NewBlock(size == 0 ? 4 : size, 16, "Overloaded New[]");
}

void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return NewBlockNoThrow(size, 16, "Overloaded New");
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return NewBlockNoThrow(size, 16, "Overloaded New[]");
}

void* operator new(size_t size, std::align_val_t alignment) {
    return NewBlock(size == 0 ? 4 : size, size_t(alignment), "Overloaded New");
}

void* operator new[](size_t size, std::align_val_t alignment) {
    return NewBlock(size == 0 ? 4 : size, size_t(alignment), "Overloaded New[]");
}

void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return NewBlockNoThrow(size, size_t(alignment), "Overloaded New");
}

void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return NewBlockNoThrow(size, size_t(alignment), "Overloaded New[]");
}

void operator delete(void* pointer) noexcept {
    DeleteBlock(pointer);
}

void operator delete[](void* pointer) noexcept {
    DeleteBlock(pointer);
}

void operator delete(void* pointer, size_t) noexcept {
    DeleteBlock(pointer);
}

void operator delete[](void* pointer, size_t) noexcept {
    DeleteBlock(pointer);
}

void operator delete(void* pointer, const std::nothrow_t&) noexcept {
    DeleteBlock(pointer);
}

void operator delete[](void* pointer, const std::nothrow_t&) noexcept {
    DeleteBlock(pointer);
}

void operator delete(void* pointer, std::align_val_t) noexcept {
    DeleteBlock(pointer);
}

void operator delete[](void* pointer, std::align_val_t) noexcept {
    DeleteBlock(pointer);
}

void operator delete(void* pointer, size_t, std::align_val_t) noexcept {
    DeleteBlock(pointer);
}

void operator delete[](void* pointer, size_t, std::align_val_t) noexcept {
    DeleteBlock(pointer);
}

void operator delete(void* pointer, std::align_val_t, const std::nothrow_t&) noexcept {
    DeleteBlock(pointer);
}

void operator delete[](void* pointer, std::align_val_t, const std::nothrow_t&) noexcept {
    DeleteBlock(pointer);
}
