#include "Runtime/Memory/IphoneNewLabelAllocator.h"

#include "Runtime/Memory/SystemBlockCache.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace {

// The prefix before a block: its offset into the system block (low half) and, for a block that may
// wait in the system block cache, the size asked of the system heap (high half); then the owner tag.
constexpr size_t kPrefix = 16;

size_t OffsetOf(const void* pointer) {
    return size_t(uint32_t(BlockOwnerTag::Load(static_cast<const char*>(pointer) - 16)));
}

size_t CachedSizeOf(const void* pointer) {
    return size_t(BlockOwnerTag::Load(static_cast<const char*>(pointer) - 16) >> 32);
}

} // namespace

IphoneNewLabelAllocator::IphoneNewLabelAllocator(const char* name, bool useRegistry)
    : BaseAllocator(name), m_Secret(BlockOwnerTag::MakeSecret(this, GetIdentifier())), m_UseRegistry(useRegistry) {}

IphoneNewLabelAllocator::~IphoneNewLabelAllocator() = default;

bool IphoneNewLabelAllocator::Owns(const void* pointer) const {
    auto address = reinterpret_cast<uintptr_t>(pointer);
    if (address == 0 || (address & 15) != 0) {
        return false;
    }
    if (m_UseRegistry) {
        return m_Registry.Contains(pointer);
    }
    return BlockOwnerTag::Load(static_cast<const char*>(pointer) - 8) == BlockOwnerTag::Of(pointer, m_Secret);
}

void* IphoneNewLabelAllocator::Adopt(char* system, size_t offset, size_t cachedSize) {
    char* pointer = system + offset;
    BlockOwnerTag::Store(pointer - 16, uint64_t(offset) | (uint64_t(cachedSize) << 32));
    BlockOwnerTag::Store(pointer - 8, BlockOwnerTag::Of(pointer, m_Secret));
    int64_t overhead = 0;
    if (m_UseRegistry && !m_Registry.Add(pointer, overhead)) {
        return nullptr;
    }
    return pointer;
}

char* IphoneNewLabelAllocator::Release(void* pointer) {
    auto* at = static_cast<char*>(pointer);
    BlockOwnerTag::Store(at - 8, 0);
    int64_t overhead = 0;
    if (m_UseRegistry) {
        m_Registry.Remove(pointer, overhead);
    }
    return at - OffsetOf(pointer);
}

void* IphoneNewLabelAllocator::Allocate(size_t size, size_t alignment) {
    void* system = nullptr;
    // The system heap's own blocks are 16-byte aligned here; only wider alignments need the aligned
    // call, whose block then starts one alignment before the returned pointer.
    size_t offset = alignment > kPrefix ? alignment : kPrefix;
    if (size > SIZE_MAX - offset) {
        return nullptr;
    }
    size_t cachedSize = 0;
    if (alignment > alignof(std::max_align_t)) {
        if (posix_memalign(&system, alignment, offset + size) != 0) {
            return nullptr;
        }
    } else {
        size_t systemSize = SystemBlockCache::SizeFor(offset + size);
        cachedSize = systemSize <= SystemBlockCache::kLargestCached ? systemSize : 0;
        system = SystemBlockCache::Take(systemSize);
        if (system == nullptr) {
            system = std::malloc(systemSize);
        }
    }
    if (system == nullptr) {
        return nullptr;
    }
    void* block = Adopt(static_cast<char*>(system), offset, cachedSize);
    if (block == nullptr) {
        std::free(system); // could not be registered, so could never be freed again
    }
    return block;
}

void* IphoneNewLabelAllocator::Reallocate(void* pointer, size_t size, size_t alignment) {
    if (size != 0 && alignment > 8) {
        void* block = Allocate(size, alignment);
        if (block == nullptr) {
            return nullptr; // the old block stays as it was
        }
        if (Owns(pointer)) {
            size_t old = GetBlockSize(pointer);
            std::memcpy(block, pointer, old < size ? old : size);
            Free(pointer);
        }
        return block;
    }
    if (pointer != nullptr && !Owns(pointer)) {
        return nullptr;
    }
    if (size == 0) {
        Free(pointer);
        return nullptr;
    }
    if (pointer == nullptr) {
        return Allocate(size, alignment);
    }
    size_t offset = OffsetOf(pointer);
    if (size > SIZE_MAX - offset) {
        return nullptr;
    }
    size_t cachedSize = CachedSizeOf(pointer);
    char* system = Release(pointer);
    auto* grown = static_cast<char*>(std::realloc(system, offset + size));
    // A resized block is no longer of its class size, so it does not go into the cache.
    void* block = grown != nullptr ? Adopt(grown, offset, 0) : Adopt(system, offset, cachedSize);
    return grown != nullptr ? block : nullptr;
}

void IphoneNewLabelAllocator::Free(void* pointer) {
    FreeIfOwned(pointer);
}

bool IphoneNewLabelAllocator::FreeIfOwned(void* pointer) {
    if (!Owns(pointer)) {
        return false;
    }
    size_t cachedSize = CachedSizeOf(pointer);
    char* system = Release(pointer);
    if (cachedSize == 0 || !SystemBlockCache::Give(system, cachedSize)) {
        std::free(system);
    }
    return true;
}

bool IphoneNewLabelAllocator::Contains(const void* pointer) {
    return Owns(pointer);
}

size_t IphoneNewLabelAllocator::GetBlockSize(const void* pointer) {
    if (!Owns(pointer)) {
        return 0;
    }
    const char* system = static_cast<const char*>(pointer) - OffsetOf(pointer);
    return malloc_usable_size(const_cast<char*>(system)) - OffsetOf(pointer);
}
