#include "Runtime/Memory/MemoryPool.h"

#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/LabelAllocator.h"
#include "Runtime/Utilities/StaticInitialize.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Blocks need not be pointer-aligned (any size from 8 up), so the link is copied, not dereferenced.
char* NextOf(const char* block) {
    char* next = nullptr;
    std::memcpy(&next, block, sizeof next);
    return next;
}

void SetNext(char* block, char* next) {
    std::memcpy(block, &next, sizeof next);
}

using PoolList = std::vector<MemoryPool*, LabelAllocator<MemoryPool*, kMemPoolAlloc>>;
PoolList* g_StaticPools = nullptr;

void CleanupStaticPools(void*) {
    MemoryPool::StaticCleanupMemoryPools();
}

const StaticInitCallbackRegistrar g_PoolCleanup(nullptr, CleanupStaticPools);

} // namespace

MemoryPool::MemoryPool(bool, const char*, int blockSize, int bubbleSize, MemoryLabel label, int alignment)
    : m_BlockSize(uint32_t(blockSize < 8 ? 8 : blockSize)),
      m_BubbleSize((uint32_t(bubbleSize < 0 ? 0 : bubbleSize) + 4095u) & ~4095u),
      m_BlocksPerBubble(m_BubbleSize / m_BlockSize), m_Bubbles(label), m_Alignment(uint32_t(alignment)),
      m_Label(label) {}

MemoryPool::~MemoryPool() {
    DeallocateAll();
}

void MemoryPool::AllocNewBubble() {
    if (!m_AllowGrowth || m_BlocksPerBubble == 0) {
        return;
    }
    auto* bubble = static_cast<char*>(EngineAllocateWithOptions(m_BubbleSize, m_Alignment, m_Label,
                                                                kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__));
    if (bubble == nullptr) {
        ReportLogMessage("out of memory!", 0, "", 0, kLogModeError, 0, 0, 0);
        return;
    }
    m_Bubbles.push_back(bubble);
    char* last = bubble + size_t(m_BlocksPerBubble - 1) * m_BlockSize;
    for (char* block = bubble; block < last; block += m_BlockSize) {
        SetNext(block, block + m_BlockSize);
    }
    SetNext(last, m_HeadOfFreeList);
    m_HeadOfFreeList = bubble;
}

void* MemoryPool::Allocate() {
    if (m_HeadOfFreeList == nullptr) {
        AllocNewBubble();
    }
    char* block = m_HeadOfFreeList;
    if (block != nullptr) {
        m_HeadOfFreeList = NextOf(block);
    }
    return block;
}

void* MemoryPool::Allocate(size_t size) {
    if (size > m_BlockSize) {
        char message[128];
        std::snprintf(message, sizeof message, "requested larger amount than block size! requested: %d, blocksize: %d",
                      int(size), int(m_BlockSize));
        ReportLogMessage(message, 0, "", 0, kLogModeError, 0, 0, 0);
        return nullptr;
    }
    return Allocate();
}

void MemoryPool::Deallocate(void* block) {
    if (block == nullptr) {
        return;
    }
    SetNext(static_cast<char*>(block), m_HeadOfFreeList);
    m_HeadOfFreeList = static_cast<char*>(block);
}

void MemoryPool::DeallocateAll() {
    for (char* bubble : m_Bubbles) {
        EngineFree(bubble, m_Label);
    }
    m_Bubbles.clear();
    m_HeadOfFreeList = nullptr;
}

void MemoryPool::RegisterStaticMemoryPool(MemoryPool* pool) {
    if (g_StaticPools == nullptr) {
        void* memory = EngineAllocate(sizeof(PoolList), kMemPoolAlloc, 16, "", __LINE__);
        if (memory == nullptr) {
            return;
        }
        g_StaticPools = new (memory) PoolList();
    }
    g_StaticPools->push_back(pool);
}

void MemoryPool::StaticCleanupMemoryPools() {
    if (g_StaticPools == nullptr) {
        return;
    }
    for (MemoryPool* pool : *g_StaticPools) {
        pool->~MemoryPool();
        EngineFree(pool, kMemPoolAlloc);
    }
    g_StaticPools->~PoolList();
    EngineFree(g_StaticPools, kMemPoolAlloc);
    g_StaticPools = nullptr;
}
