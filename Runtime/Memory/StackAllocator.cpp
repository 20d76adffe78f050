#include "Runtime/Memory/StackAllocator.h"

#include "Runtime/Memory/LowLevelAllocator.h"
#include "Runtime/Memory/MemoryManager.h"

#include <cstring>

namespace {

constexpr size_t kHeaderSize = 16;
constexpr size_t kMaxSize = (size_t(1) << 31) - 1; // the header keeps size × 2 in 32 bits

uintptr_t AlignUp(uintptr_t value, size_t alignment) {
    return (value + alignment - 1) & ~uintptr_t(alignment - 1);
}

size_t AlignUp16(size_t alignment) {
    return ((alignment - 1) | 15) + 1;
}

struct Header {
    char* previous;
    uint32_t sizeWord;
    uint32_t unused;
};

Header* HeaderOf(const void* pointer) {
    return reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(pointer)) - kHeaderSize);
}

size_t SizeOf(const void* pointer) {
    return HeaderOf(pointer)->sizeWord >> 1;
}

bool IsFreed(const void* pointer) {
    return (HeaderOf(pointer)->sizeWord & 1) != 0;
}

} // namespace

StackAllocator::StackAllocator(size_t blockSize, MemoryLabel overflowLabel, const char* name, MemoryManager* manager)
    : BaseAllocator(name), m_OverflowLabel(overflowLabel),
      m_Manager(manager != nullptr ? manager : &GetMemoryManager()) {
    m_Block = static_cast<char*>(LowLevelAllocator::Malloc(blockSize));
    m_BlockSize = m_Block != nullptr ? blockSize : 0;
    AddReserved(int64_t(m_BlockSize));
}

StackAllocator::~StackAllocator() {
    LowLevelAllocator::Free(m_Block);
}

BaseAllocator* StackAllocator::OverflowAllocator() const {
    return m_Manager->GetAllocator(m_OverflowLabel);
}

bool StackAllocator::InBlock(const void* pointer) const {
    auto address = reinterpret_cast<uintptr_t>(pointer);
    auto start = reinterpret_cast<uintptr_t>(m_Block);
    return m_Block != nullptr && address >= start && address < start + m_BlockSize;
}

char* StackAllocator::Top() const {
    return m_LastAlloc != nullptr ? m_LastAlloc + SizeOf(m_LastAlloc) : m_Block;
}

void* StackAllocator::Allocate(size_t size, size_t alignment) {
    auto start = AlignUp(reinterpret_cast<uintptr_t>(Top()), alignment);
    size_t header = AlignUp(kHeaderSize, alignment);
    size_t need = AlignUp(size + header, alignment);
    auto end = reinterpret_cast<uintptr_t>(m_Block) + m_BlockSize;
    if (size <= kMaxSize && m_Block != nullptr && start < end && end - start >= need) {
        char* pointer = reinterpret_cast<char*>(start + header);
        Header* written = HeaderOf(pointer);
        written->previous = m_LastAlloc;
        written->sizeWord = uint32_t(size) * 2;
        m_LastAlloc = pointer;
        AddUsed(int64_t(size));
        AddOverhead(int64_t(kHeaderSize));
        AddAllocationCount(1);
        return pointer;
    }
    BaseAllocator* overflow = OverflowAllocator();
    void* pointer = overflow != nullptr ? overflow->Allocate(size, AlignUp16(alignment)) : nullptr;
    if (pointer != nullptr) {
        m_OverflowBytes += overflow->GetBlockSize(pointer);
        if (m_OverflowBytes > m_OverflowPeak) {
            m_OverflowPeak = m_OverflowBytes;
        }
    }
    return pointer;
}

bool StackAllocator::FreeIfOwned(void* pointer) {
    if (pointer == nullptr) {
        return true;
    }
    if (InBlock(pointer)) {
        if (m_LastAlloc == nullptr) {
            return true; // nothing in the stack is live: a stale pointer, and it is ours to ignore
        }
        AddUsed(-int64_t(SizeOf(pointer)));
        AddOverhead(-int64_t(kHeaderSize));
        AddAllocationCount(-1);
        HeaderOf(pointer)->sizeWord |= 1;
        if (pointer == m_LastAlloc) {
            do {
                m_LastAlloc = HeaderOf(m_LastAlloc)->previous;
            } while (m_LastAlloc != nullptr && IsFreed(m_LastAlloc));
        }
        return true;
    }
    // Only blocks the overflow allocator really holds are freed there; anything else belongs to
    // another allocator and must go back to it.
    BaseAllocator* overflow = OverflowAllocator();
    if (overflow == nullptr || !overflow->Contains(pointer)) {
        return false;
    }
    m_OverflowBytes -= overflow->GetBlockSize(pointer);
    overflow->Free(pointer);
    return true;
}

void StackAllocator::Free(void* pointer) {
    if (!FreeIfOwned(pointer)) {
        m_Manager->FreeThroughOwner(pointer);
    }
}

void* StackAllocator::MoveFromForeignOwner(void* pointer, size_t size, size_t alignment) {
    BaseAllocator* owner = m_Manager->GetAllocatorContainingPtr(pointer);
    if (owner == nullptr) {
        return nullptr; // its size cannot be known
    }
    size_t oldSize = owner->GetBlockSize(pointer);
    void* moved = Allocate(size, alignment);
    if (moved != nullptr) {
        std::memcpy(moved, pointer, oldSize < size ? oldSize : size);
        owner->Free(pointer);
    }
    return moved;
}

void* StackAllocator::Reallocate(void* pointer, size_t size, size_t alignment) {
    if (pointer == nullptr) {
        return Allocate(size, alignment);
    }
    if (!InBlock(pointer)) {
        BaseAllocator* overflow = OverflowAllocator();
        if (overflow == nullptr || !overflow->Contains(pointer)) {
            return MoveFromForeignOwner(pointer, size, alignment);
        }
        size_t oldSize = overflow->GetBlockSize(pointer);
        void* moved = overflow->Reallocate(pointer, size, AlignUp16(alignment));
        if (moved != nullptr) {
            m_OverflowBytes += overflow->GetBlockSize(moved) - oldSize;
            if (m_OverflowBytes > m_OverflowPeak) {
                m_OverflowPeak = m_OverflowBytes;
            }
        }
        return moved;
    }
    size_t oldSize = SizeOf(pointer);
    size_t spaceAfterTop = size_t(m_Block + m_BlockSize - Top());
    bool aligned = (reinterpret_cast<uintptr_t>(pointer) & (alignment - 1)) == 0;
    if ((pointer == m_LastAlloc || size <= oldSize) && aligned && size < oldSize + spaceAfterTop && size <= kMaxSize) {
        HeaderOf(pointer)->sizeWord = uint32_t(size) * 2;
        AddUsed(int64_t(size) - int64_t(oldSize));
        return pointer;
    }
    void* moved = Allocate(size, alignment);
    if (moved != nullptr) {
        std::memcpy(moved, pointer, oldSize < size ? oldSize : size);
        FreeIfOwned(pointer);
    }
    return moved;
}

bool StackAllocator::Contains(const void* pointer) {
    if (pointer != nullptr && (pointer == m_LastAlloc || (m_LastAlloc != nullptr && InBlock(pointer)))) {
        return true;
    }
    BaseAllocator* overflow = OverflowAllocator();
    return overflow != nullptr && overflow->Contains(pointer);
}

size_t StackAllocator::GetBlockSize(const void* pointer) {
    if (InBlock(pointer)) {
        return SizeOf(pointer);
    }
    BaseAllocator* overflow = OverflowAllocator();
    return overflow != nullptr ? overflow->GetBlockSize(pointer) : 0;
}

void StackAllocator::FrameMaintenance(bool) {
    if (m_LastAlloc != nullptr || m_OverflowBytes != 0 || m_OverflowPeak == 0) {
        return;
    }
    // Powers of two up to just past 1 MiB, then whole MiB steps.
    constexpr size_t kMiB = 1024 * 1024;
    size_t target = m_OverflowPeak + m_BlockSize;
    size_t size = 1;
    while (size < target) {
        size = size < kMiB + 1 ? size * 2 : size + kMiB;
    }
    if (ResizeBlock(size)) {
        m_OverflowPeak = 0;
    }
}

bool StackAllocator::ResizeBlock(size_t size) {
    if (m_LastAlloc != nullptr) {
        return false;
    }
    char* block = static_cast<char*>(LowLevelAllocator::Malloc(size));
    if (block == nullptr) {
        return false;
    }
    LowLevelAllocator::Free(m_Block);
    AddReserved(int64_t(size) - int64_t(m_BlockSize));
    m_Block = block;
    m_BlockSize = size;
    return true;
}
