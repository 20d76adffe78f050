#include "Runtime/Memory/ThreadsafeLinearAllocator.h"

#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Memory/LowLevelAllocator.h"
#include "Runtime/Memory/MemoryManager.h"

#include <cstring>
#include <new>

namespace {

constexpr uint64_t kOffsetMask = (uint64_t(1) << 40) - 1;
constexpr uint64_t kLiveOne = uint64_t(1) << 40;

// Tag word before each block: bits 0-7 block index, bit 8 overflow, bits 9-31 distance from the raw
// start, bits 32-59 the live marker, bits 60-63 the frame index.
constexpr uint64_t kLiveMarker = 0xD06F00D;
constexpr uint64_t kFreedMarker = 0xDCDCDCD;
constexpr uint64_t kOverflowBit = uint64_t(1) << 8;
constexpr uint64_t kMarkerMask = uint64_t(0xFFFFFFF) << 32;

struct Header {
    uint64_t size;
    uint64_t tag;
};

Header* HeaderOf(const void* pointer) {
    return reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(pointer)) - sizeof(Header));
}

uint64_t LiveCount(uint64_t state) {
    return state >> 40;
}

} // namespace

ThreadsafeLinearAllocator::ThreadsafeLinearAllocator(uint32_t blockSize, uint32_t maxBlockCount, const char* name,
                                                     MemoryManager* manager)
    : BaseAllocator(name), m_BlockSize(blockSize), m_MaxBlockCount(maxBlockCount > 256 ? 256 : maxBlockCount),
      m_Manager(manager != nullptr ? manager : &GetMemoryManager()) {
    m_Blocks = static_cast<Block*>(LowLevelAllocator::Calloc(m_MaxBlockCount, sizeof(Block)));
    if (m_Blocks == nullptr) {
        m_MaxBlockCount = 0;
        return;
    }
    for (uint32_t i = 0; i < m_MaxBlockCount; ++i) {
        new (&m_Blocks[i]) Block{nullptr, {0}};
    }
    Mutex::AutoLock lock(m_Mutex);
    AddBlock();
}

ThreadsafeLinearAllocator::~ThreadsafeLinearAllocator() {
    uint32_t count = m_BlockCount.load();
    for (uint32_t i = 0; i < count; ++i) {
        LowLevelAllocator::Free(m_Blocks[i].memory);
    }
    for (uint32_t i = 0; i < m_MaxBlockCount; ++i) {
        m_Blocks[i].~Block();
    }
    LowLevelAllocator::Free(m_Blocks);
    LowLevelAllocator::Free(m_OverflowBlocks);
}

void ThreadsafeLinearAllocator::MakeCurrent(int32_t index) {
    int32_t current = m_Current.load();
    while (!m_Current.compare_exchange_weak(current, index)) {
    }
}

bool ThreadsafeLinearAllocator::ResetIfEmpty(Block& block) {
    uint64_t state = block.state.load();
    while (LiveCount(state) == 0) {
        if (block.state.compare_exchange_weak(state, 0)) {
            return true;
        }
    }
    return false;
}

// Under m_Mutex.
bool ThreadsafeLinearAllocator::AddBlock() {
    uint32_t count = m_BlockCount.load();
    int32_t current = m_Current.load();
    for (uint32_t i = 0; i < count; ++i) {
        if (int32_t(i) != current && ResetIfEmpty(m_Blocks[i])) {
            MakeCurrent(int32_t(i));
            return true;
        }
    }
    if (count >= m_MaxBlockCount) {
        return false;
    }
    auto* memory = static_cast<char*>(LowLevelAllocator::Malloc(m_BlockSize));
    if (memory == nullptr) {
        return false;
    }
    m_Blocks[count].memory = memory;
    m_Blocks[count].state.store(0);
    m_BlockCount.store(count + 1, std::memory_order_release);
    MakeCurrent(int32_t(count));
    return true;
}

void* ThreadsafeLinearAllocator::Allocate(size_t size, size_t alignment) {
    size_t need = 0;
    if (__builtin_add_overflow(size, alignment + 15, &need)) {
        return nullptr;
    }
    char* raw = nullptr;
    uint64_t tag = 0;
    if (need < m_BlockSize) {
        for (;;) {
            int32_t index = m_Current.load(std::memory_order_acquire);
            if (index < 0) {
                break;
            }
            Block& block = m_Blocks[index];
            uint64_t before = block.state.fetch_add(need + kLiveOne, std::memory_order_acq_rel);
            uint64_t offset = (before & kOffsetMask) + need;
            if (offset <= m_BlockSize) {
                raw = block.memory + offset - need;
                tag = uint64_t(index);
                break;
            }
            block.state.fetch_sub(kLiveOne, std::memory_order_acq_rel);
            Mutex::AutoLock lock(m_Mutex);
            if (m_Current.load() == index && !AddBlock()) {
                int32_t expected = index;
                if (m_Current.compare_exchange_strong(expected, -1)) {
                    break;
                }
            }
        }
    }
    if (raw == nullptr) {
        m_OverflowCount.fetch_add(1);
        raw = static_cast<char*>(m_Manager->Allocate(need, 16, kMemTempOverflow, 0, "", 0));
        if (raw == nullptr) {
            m_OverflowCount.fetch_sub(1);
            return nullptr;
        }
        tag = kOverflowBit;
    }
    auto aligned = (reinterpret_cast<uintptr_t>(raw) + alignment + 15) & ~uintptr_t(alignment - 1);
    char* pointer = reinterpret_cast<char*>(aligned);
    uint64_t frame = m_FrameIndex.load(std::memory_order_relaxed);
    tag |= (uint64_t(pointer - raw) << 9) | (kLiveMarker << 32) | (frame << 60);
    *HeaderOf(pointer) = Header{size, tag};
    m_FrameLive[frame].fetch_add(1, std::memory_order_relaxed);
    if ((tag & kOverflowBit) != 0 && !RememberOverflowBlock(pointer)) {
        m_FrameLive[frame].fetch_sub(1, std::memory_order_relaxed);
        m_Manager->Free(raw, kMemTempOverflow);
        m_OverflowCount.fetch_sub(1);
        return nullptr;
    }
    return pointer;
}

bool ThreadsafeLinearAllocator::RememberOverflowBlock(void* pointer) {
    Mutex::AutoLock lock(m_Mutex);
    if (m_OverflowBlockCount == m_OverflowBlocksCapacity) {
        uint32_t capacity = m_OverflowBlocksCapacity != 0 ? m_OverflowBlocksCapacity * 2 : 16;
        void* grown = LowLevelAllocator::Realloc(m_OverflowBlocks, capacity * sizeof(void*));
        if (grown == nullptr) {
            return false;
        }
        m_OverflowBlocks = static_cast<void**>(grown);
        m_OverflowBlocksCapacity = capacity;
    }
    m_OverflowBlocks[m_OverflowBlockCount++] = pointer;
    return true;
}

void ThreadsafeLinearAllocator::ForgetOverflowBlock(void* pointer) {
    Mutex::AutoLock lock(m_Mutex);
    for (uint32_t i = 0; i < m_OverflowBlockCount; ++i) {
        if (m_OverflowBlocks[i] == pointer) {
            m_OverflowBlocks[i] = m_OverflowBlocks[--m_OverflowBlockCount];
            return;
        }
    }
}

bool ThreadsafeLinearAllocator::IsOverflowBlock(const void* pointer) {
    Mutex::AutoLock lock(m_Mutex);
    for (uint32_t i = 0; i < m_OverflowBlockCount; ++i) {
        if (m_OverflowBlocks[i] == pointer) {
            return true;
        }
    }
    return false;
}

void ThreadsafeLinearAllocator::Free(void* pointer) {
    if (pointer == nullptr) {
        return;
    }
    Header* header = HeaderOf(pointer);
    uint64_t tag = header->tag;
    if (((tag & kMarkerMask) >> 32) != kLiveMarker) {
        ReportLogMessageFormatted(1, "%s",
                                  "Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!");
        return;
    }
    header->tag = (tag & ~kMarkerMask) | (kFreedMarker << 32);
    m_FrameLive[tag >> 60].fetch_sub(1, std::memory_order_relaxed);
    if ((tag & kOverflowBit) != 0) {
        ForgetOverflowBlock(pointer);
        m_Manager->Free(static_cast<char*>(pointer) - ((tag >> 9) & 0x7FFFFF), kMemTempOverflow);
        m_OverflowCount.fetch_sub(1);
        return;
    }
    Block& block = m_Blocks[tag & 0xFF];
    uint64_t before = block.state.fetch_sub(kLiveOne, std::memory_order_acq_rel);
    if (LiveCount(before) == 1 && m_Current.load() < 0) {
        Mutex::AutoLock lock(m_Mutex);
        if (m_Current.load() < 0 && ResetIfEmpty(block)) {
            MakeCurrent(int32_t(tag & 0xFF));
        }
    }
}

bool ThreadsafeLinearAllocator::FreeIfOwned(void* pointer) {
    // The tag is only read for blocks that lie where ours do; anything else belongs to someone else.
    if (pointer != nullptr && !Contains(pointer)) {
        return false;
    }
    Free(pointer);
    return true;
}

void* ThreadsafeLinearAllocator::Reallocate(void* pointer, size_t size, size_t alignment) {
    if (pointer == nullptr) {
        return Allocate(size, alignment);
    }
    size_t stored = HeaderOf(pointer)->size;
    if (stored >= size && (reinterpret_cast<uintptr_t>(pointer) & (alignment - 1)) == 0) {
        return pointer;
    }
    void* moved = Allocate(size, alignment);
    if (moved != nullptr) {
        std::memcpy(moved, pointer, stored < size ? stored : size);
        Free(pointer);
    }
    return moved;
}

bool ThreadsafeLinearAllocator::Contains(const void* pointer) {
    auto address = reinterpret_cast<uintptr_t>(pointer);
    uint32_t count = m_BlockCount.load(std::memory_order_acquire);
    for (uint32_t i = 0; i < count; ++i) {
        auto start = reinterpret_cast<uintptr_t>(m_Blocks[i].memory);
        if (address >= start && address < start + m_BlockSize) {
            return true;
        }
    }
    return m_OverflowCount.load() != 0 && IsOverflowBlock(pointer);
}

size_t ThreadsafeLinearAllocator::GetBlockSize(const void* pointer) {
    return size_t(HeaderOf(pointer)->size);
}

size_t ThreadsafeLinearAllocator::GetUsedMemory() const {
    uint32_t count = m_BlockCount.load(std::memory_order_acquire);
    size_t used = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t state = m_Blocks[i].state.load(std::memory_order_relaxed);
        if (LiveCount(state) > 0) {
            uint64_t offset = state & kOffsetMask;
            used += size_t(offset < m_BlockSize ? offset : m_BlockSize);
        }
    }
    return used;
}

size_t ThreadsafeLinearAllocator::GetReservedMemory() const {
    return size_t(m_BlockCount.load(std::memory_order_acquire)) * m_BlockSize;
}

void ThreadsafeLinearAllocator::FrameMaintenance(bool cleanup) {
    uint32_t frame = m_FrameIndex.load();
    m_FrameLive[frame == 0 ? 3 : frame - 1].store(0);
    m_FrameIndex.store((frame + 1) % 4);
    if (!cleanup) {
        return;
    }
    uint32_t count = m_BlockCount.load(std::memory_order_acquire);
    for (uint32_t i = 0; i < count; ++i) {
        if (LiveCount(m_Blocks[i].state.load()) != 0) {
            ReportLogMessageFormatted(
                1, "%s",
                "There are remaining Allocations on the JobTempAlloc. This is a leak, and will impact performance");
            return;
        }
    }
}
