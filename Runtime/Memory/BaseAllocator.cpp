#include "Runtime/Memory/BaseAllocator.h"

namespace {

std::atomic<int32_t> g_AllocatorCount{0};

} // namespace

BaseAllocator::BaseAllocator(const char* name)
    : m_Name(name), m_Identifier(g_AllocatorCount.fetch_add(1, std::memory_order_relaxed) + 1) {}

bool BaseAllocator::FreeIfOwned(void* pointer) {
    if (!Contains(pointer)) {
        return false;
    }
    Free(pointer);
    return true;
}

void BaseAllocator::AddUsed(int64_t delta) {
    Add(m_UsedBytes, delta);
    uint64_t used = m_UsedBytes.load(std::memory_order_relaxed);
    if (used > m_PeakUsedBytes.load(std::memory_order_relaxed)) {
        m_PeakUsedBytes.store(used, std::memory_order_relaxed);
    }
}
