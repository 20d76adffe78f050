#pragma once

#include "Runtime/Memory/MemoryManager.h"

#include <cstddef>
#include <new>

// Standard-container allocator that takes element storage from the memory manager under a fixed
// label, 16-byte aligned, and frees it under the same label.
template <typename T, MemoryLabel kLabel>
struct LabelAllocator {
    using value_type = T;
    template <typename U>
    struct rebind {
        using other = LabelAllocator<U, kLabel>;
    };

    LabelAllocator() = default;
    template <typename U>
    LabelAllocator(const LabelAllocator<U, kLabel>&) {}

    T* allocate(size_t count) {
        if (count > static_cast<size_t>(-1) / sizeof(T)) {
            throw std::bad_array_new_length();
        }
        void* block = EngineAllocate(count * sizeof(T), kLabel, 16, "", __LINE__);
        if (block == nullptr) {
            throw std::bad_alloc();
        }
        return static_cast<T*>(block);
    }
    void deallocate(T* pointer, size_t) { EngineFree(pointer, kLabel); }

    template <typename U>
    bool operator==(const LabelAllocator<U, kLabel>&) const {
        return true;
    }
};
