#include "Runtime/Memory/DirevDefaultAllocator.h"

#include "Runtime/Memory/HeapBlockHeader.h"
#include "Runtime/Memory/LowLevelAllocator.h"

#include <cstring>

namespace {

// What a block costs beyond its requested size, as the statistics count it.
constexpr int64_t kBlockOverhead = 23;

} // namespace

template <typename LLAlloc>
DirevDefaultAllocator<LLAlloc>::DirevDefaultAllocator(const char* name) : BaseAllocator(name) {}

template <typename LLAlloc>
DirevDefaultAllocator<LLAlloc>::~DirevDefaultAllocator() = default;

template <typename LLAlloc>
bool DirevDefaultAllocator<LLAlloc>::RegisterBlock(void* pointer, size_t size) {
    int64_t overhead = 0;
    bool registered = m_Registry.Add(pointer, overhead);
    AddOverhead(overhead);
    if (!registered) {
        return false;
    }
    AddUsed(int64_t(size));
    AddReserved(int64_t(size) + kBlockOverhead);
    AddOverhead(kBlockOverhead);
    AddAllocationCount(1);
    return true;
}

template <typename LLAlloc>
void DirevDefaultAllocator<LLAlloc>::UnregisterBlock(void* pointer, size_t size) {
    AddUsed(-int64_t(size));
    AddReserved(-int64_t(size) - kBlockOverhead);
    AddOverhead(-kBlockOverhead);
    AddAllocationCount(-1);
    int64_t overhead = 0;
    m_Registry.Remove(pointer, overhead);
    AddOverhead(overhead);
}

template <typename LLAlloc>
void* DirevDefaultAllocator<LLAlloc>::Allocate(size_t size, size_t alignment) {
    if (HeapBlockHeader::RawSizeOverflows(size, alignment)) {
        return nullptr;
    }
    void* raw = LLAlloc::Malloc(HeapBlockHeader::RawSize(size, alignment));
    if (raw == nullptr) {
        return nullptr;
    }
    void* pointer = HeapBlockHeader::Place(raw, size, alignment);
    bool registered = false;
    {
        Mutex::AutoLock lock(m_Mutex);
        registered = RegisterBlock(pointer, size);
    }
    if (!registered) {
        // An unregistered block could never be freed again; give it back at once.
        LLAlloc::Free(raw);
        return nullptr;
    }
    return pointer;
}

template <typename LLAlloc>
void DirevDefaultAllocator<LLAlloc>::Free(void* pointer) {
    if (pointer == nullptr) {
        return;
    }
    {
        Mutex::AutoLock lock(m_Mutex);
        UnregisterBlock(pointer, HeapBlockHeader::Size(pointer));
    }
    LLAlloc::Free(HeapBlockHeader::Raw(pointer));
}

template <typename LLAlloc>
void* DirevDefaultAllocator<LLAlloc>::Reallocate(void* pointer, size_t size, size_t alignment) {
    if (pointer == nullptr) {
        return Allocate(size, alignment);
    }
    if (HeapBlockHeader::RawSizeOverflows(size, alignment)) {
        return nullptr;
    }
    size_t oldSize = HeapBlockHeader::Size(pointer);
    size_t oldPadding = HeapBlockHeader::PaddingOf(pointer);
    void* oldRaw = HeapBlockHeader::Raw(pointer);

    void* raw = LLAlloc::Realloc(oldRaw, HeapBlockHeader::RawSize(size, alignment));
    if (raw == nullptr) {
        return nullptr;
    }
    size_t padding = HeapBlockHeader::Padding(raw, alignment);
    char* moved = static_cast<char*>(raw) + padding + sizeof(uint64_t);
    size_t kept = oldSize < size ? oldSize : size;
    if (padding != oldPadding) {
        std::memmove(moved, static_cast<char*>(raw) + oldPadding + sizeof(uint64_t), kept);
    }
    HeapBlockHeader::Place(raw, size, alignment);

    Mutex::AutoLock lock(m_Mutex);
    UnregisterBlock(pointer, oldSize);
    if (RegisterBlock(moved, size)) {
        return moved;
    }
    // No table for the new address: an untracked block could never be freed correctly, so move the
    // contents into a block that is tracked.
    void* copy = Allocate(size, alignment);
    if (copy != nullptr) {
        std::memcpy(copy, moved, kept);
    }
    LLAlloc::Free(raw);
    return copy;
}

template <typename LLAlloc>
bool DirevDefaultAllocator<LLAlloc>::Contains(const void* pointer) {
    if (pointer == nullptr) {
        return false;
    }
    Mutex::AutoLock lock(m_Mutex);
    return m_Registry.Contains(pointer);
}

template <typename LLAlloc>
size_t DirevDefaultAllocator<LLAlloc>::GetBlockSize(const void* pointer) {
    return HeapBlockHeader::Size(pointer);
}

template class DirevDefaultAllocator<LowLevelAllocator>;
