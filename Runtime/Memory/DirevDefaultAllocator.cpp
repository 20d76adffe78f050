#include "Runtime/Memory/DirevDefaultAllocator.h"

#include "Runtime/Memory/HeapBlockHeader.h"
#include "Runtime/Memory/LowLevelAllocator.h"
#include "Runtime/Memory/SystemBlockCache.h"

#include <cstring>

namespace {

// What a block costs beyond its requested size, as the statistics count it.
constexpr int64_t kBlockOverhead = 23;
// The most padding an owned block can have: alignments up to 1 MiB.
constexpr uint64_t kMaxPadding = 1024 * 1024;

char* TagAt(const void* pointer, size_t padding) {
    return const_cast<char*>(static_cast<const char*>(pointer)) - sizeof(uint64_t) - padding - sizeof(uint64_t);
}

} // namespace

template <typename LLAlloc>
DirevDefaultAllocator<LLAlloc>::DirevDefaultAllocator(const char* name, bool useRegistry)
    : BaseAllocator(name), m_Secret(BlockOwnerTag::MakeSecret(this, GetIdentifier())), m_UseRegistry(useRegistry) {}

template <typename LLAlloc>
DirevDefaultAllocator<LLAlloc>::~DirevDefaultAllocator() = default;

template <typename LLAlloc>
size_t DirevDefaultAllocator<LLAlloc>::GetReservedMemory() const {
    return GetUsedMemory() + size_t(kBlockOverhead) * GetAllocationCount();
}

template <typename LLAlloc>
size_t DirevDefaultAllocator<LLAlloc>::GetOverheadMemory() const {
    return size_t(kBlockOverhead) * GetAllocationCount() + size_t(m_TableBytes.load(std::memory_order_relaxed));
}

template <typename LLAlloc>
bool DirevDefaultAllocator<LLAlloc>::Owns(const void* pointer, size_t& padding) const {
    auto address = reinterpret_cast<uintptr_t>(pointer);
    if (address == 0 || (address & 15) != 0) {
        return false;
    }
    if (m_UseRegistry) {
        if (!m_Registry.Contains(pointer)) {
            return false;
        }
        padding = HeapBlockHeader::PaddingOf(pointer);
        return true;
    }
    // Every block start has readable bytes before it. An owned one has the padding pattern there: four
    // 0xAA bytes and the padding length, which leaves the returned pointer 16-byte aligned after the
    // 16-aligned raw block (so it is 8 more than a multiple of 16).
    uint64_t pattern = BlockOwnerTag::Load(static_cast<const char*>(pointer) - 16);
    padding = size_t(pattern >> 32);
    if (uint32_t(pattern) != 0xAAAAAAAAu || (padding & 15) != 8 || padding > kMaxPadding) {
        return false;
    }
    return BlockOwnerTag::Load(TagAt(pointer, padding)) == BlockOwnerTag::Of(pointer, m_Secret);
}

template <typename LLAlloc>
bool DirevDefaultAllocator<LLAlloc>::Adopt(void* pointer, size_t size, size_t padding) {
    if (m_UseRegistry) {
        int64_t tables = 0;
        bool registered = m_Registry.Add(pointer, tables);
        if (tables != 0) {
            m_TableBytes.fetch_add(tables, std::memory_order_relaxed);
        }
        if (!registered) {
            return false;
        }
    }
    BlockOwnerTag::Store(TagAt(pointer, padding), BlockOwnerTag::Of(pointer, m_Secret));
    m_Statistics.Add(int64_t(size), 1);
    return true;
}

template <typename LLAlloc>
void DirevDefaultAllocator<LLAlloc>::Release(void* pointer, size_t padding) {
    BlockOwnerTag::Store(TagAt(pointer, padding), 0);
    if (m_UseRegistry) {
        int64_t tables = 0;
        m_Registry.Remove(pointer, tables);
        if (tables != 0) {
            m_TableBytes.fetch_add(tables, std::memory_order_relaxed);
        }
    }
    m_Statistics.Add(-int64_t(HeapBlockHeader::Size(pointer)), -1);
}

template <typename LLAlloc>
void* DirevDefaultAllocator<LLAlloc>::Allocate(size_t size, size_t alignment) {
    if (HeapBlockHeader::RawSizeOverflows(size, alignment + kPrefix) || alignment > kMaxPadding) {
        return nullptr;
    }
    size_t systemSize = SystemBlockCache::SizeFor(kPrefix + HeapBlockHeader::RawSize(size, alignment));
    auto* system = static_cast<char*>(SystemBlockCache::Take(systemSize));
    if (system == nullptr && (system = static_cast<char*>(LLAlloc::Malloc(systemSize))) == nullptr) {
        return nullptr;
    }
    BlockOwnerTag::Store(system, uint64_t(systemSize));
    char* raw = system + kPrefix;
    void* pointer = HeapBlockHeader::Place(raw, size, alignment);
    if (!Adopt(pointer, size, size_t(static_cast<char*>(pointer) - raw) - sizeof(uint64_t))) {
        // An unregistered block could never be freed again; give it back at once.
        LLAlloc::Free(system);
        return nullptr;
    }
    return pointer;
}

template <typename LLAlloc>
bool DirevDefaultAllocator<LLAlloc>::FreeIfOwned(void* pointer) {
    size_t padding = 0;
    if (!Owns(pointer, padding)) {
        return false;
    }
    Release(pointer, padding);
    char* system = static_cast<char*>(pointer) - sizeof(uint64_t) - padding - kPrefix;
    if (!SystemBlockCache::Give(system, size_t(BlockOwnerTag::Load(system)))) {
        LLAlloc::Free(system);
    }
    return true;
}

template <typename LLAlloc>
void DirevDefaultAllocator<LLAlloc>::Free(void* pointer) {
    // A pointer that is not one of this allocator's blocks is left alone.
    FreeIfOwned(pointer);
}

template <typename LLAlloc>
void* DirevDefaultAllocator<LLAlloc>::Reallocate(void* pointer, size_t size, size_t alignment) {
    if (pointer == nullptr) {
        return Allocate(size, alignment);
    }
    size_t oldPadding = 0;
    if (HeapBlockHeader::RawSizeOverflows(size, alignment + kPrefix) || alignment > kMaxPadding ||
        !Owns(pointer, oldPadding)) {
        return nullptr; // a block that is not ours: its size cannot be trusted
    }
    size_t oldSize = HeapBlockHeader::Size(pointer);
    char* oldSystem = static_cast<char*>(HeapBlockHeader::Raw(pointer)) - kPrefix;

    // The kept contents sit at the old padding until they are moved, so the resized block holds them
    // there too (a wider old alignment can leave them beyond the end of a block sized for the new one).
    size_t kept = oldSize < size ? oldSize : size;
    size_t rawSize = HeapBlockHeader::RawSize(size, alignment);
    if (rawSize < oldPadding + sizeof(uint64_t) + kept) {
        rawSize = oldPadding + sizeof(uint64_t) + kept;
    }
    // Released before the system heap may hand the old address to another thread's block.
    Release(pointer, oldPadding);
    auto* system = static_cast<char*>(LLAlloc::Realloc(oldSystem, kPrefix + rawSize));
    if (system == nullptr) {
        Adopt(pointer, oldSize, oldPadding); // the old block stays valid, and ours
        return nullptr;
    }
    BlockOwnerTag::Store(system, uint64_t(kPrefix + rawSize));
    char* raw = system + kPrefix;
    size_t padding = HeapBlockHeader::Padding(raw, alignment);
    char* moved = raw + padding + sizeof(uint64_t);
    if (padding != oldPadding) {
        std::memmove(moved, raw + oldPadding + sizeof(uint64_t), kept);
    }
    HeapBlockHeader::Place(raw, size, alignment);
    if (Adopt(moved, size, padding)) {
        return moved;
    }
    // No table for the new address: an untracked block could never be freed correctly, so move the
    // contents into a block that is tracked.
    void* copy = Allocate(size, alignment);
    if (copy != nullptr) {
        std::memcpy(copy, moved, kept);
    }
    LLAlloc::Free(system);
    return copy;
}

template <typename LLAlloc>
bool DirevDefaultAllocator<LLAlloc>::Contains(const void* pointer) {
    size_t padding = 0;
    return Owns(pointer, padding);
}

template <typename LLAlloc>
size_t DirevDefaultAllocator<LLAlloc>::GetBlockSize(const void* pointer) {
    return HeapBlockHeader::Size(pointer);
}

template class DirevDefaultAllocator<LowLevelAllocator>;
