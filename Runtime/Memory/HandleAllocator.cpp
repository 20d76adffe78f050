#include "Runtime/Memory/HandleAllocator.h"

uint32_t HandleAllocator::Allocate() {
    uint32_t count = GetEntryCount();
    if (m_FirstFree == count) {
        m_Entries.push_back((count + 1) & kIndexMask);
    }
    uint32_t index = m_FirstFree;
    uint32_t entry = m_Entries[index];
    m_FirstFree = entry & kIndexMask;
    uint32_t version = ((entry >> 24) + 1) & 0xFF;
    m_Entries[index] = (version << 24) | index;
    return m_Entries[index];
}

void HandleAllocator::FreeIndex(uint32_t index) {
    // A second free would link the index to itself and hand it out twice.
    if (index >= GetEntryCount() || !InUse(index)) {
        return;
    }
    m_Entries[index] = (m_Entries[index] & kVersionMask) | m_FirstFree;
    m_FirstFree = index;
}

bool HandleAllocator::IsValid(uint32_t handle) const {
    uint32_t index = handle & kIndexMask;
    return index < GetEntryCount() && m_Entries[index] == handle;
}

void HandleAllocator::FreeAll() {
    for (uint32_t index = 1; index < GetEntryCount(); ++index) {
        if (InUse(index)) {
            FreeIndex(index);
        }
    }
}
