#include "Runtime/Memory/IphoneNewLabelAllocator.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace {

// The prefix before a block: its offset into the system block, then the owner tag.
constexpr size_t kPrefix = 16;

size_t OffsetOf(const void* pointer) {
    return size_t(BlockOwnerTag::Load(static_cast<const char*>(pointer) - 16));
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

void* IphoneNewLabelAllocator::Adopt(char* system, size_t offset) {
    char* pointer = system + offset;
    BlockOwnerTag::Store(pointer - 16, uint64_t(offset));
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
    if (alignment > alignof(std::max_align_t)) {
        if (posix_memalign(&system, alignment, offset + size) != 0) {
            return nullptr;
        }
    } else {
        system = std::malloc(offset + size);
    }
    if (system == nullptr) {
        return nullptr;
    }
    void* block = Adopt(static_cast<char*>(system), offset);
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
            std::free(Release(pointer));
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
    char* system = Release(pointer);
    auto* grown = static_cast<char*>(std::realloc(system, offset + size));
    void* block = Adopt(grown != nullptr ? grown : system, offset);
    return grown != nullptr ? block : nullptr;
}

void IphoneNewLabelAllocator::Free(void* pointer) {
    FreeIfOwned(pointer);
}

bool IphoneNewLabelAllocator::FreeIfOwned(void* pointer) {
    if (!Owns(pointer)) {
        return false;
    }
    std::free(Release(pointer));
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
