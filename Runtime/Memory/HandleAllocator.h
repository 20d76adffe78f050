#pragma once

#include "Runtime/Memory/MemoryLabel.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

// 32-bit handles: bits 0-23 an index, bits 24-31 a version that changes each time the index is
// reused, so a stale handle is recognised (until the version wraps after 256 reuses). Freed indices are
// reused last-freed first. No locking.
class HandleAllocator {
public:
    static constexpr uint32_t kIndexMask = 0x00FFFFFF;
    static constexpr uint32_t kVersionMask = 0xFF000000;

    explicit HandleAllocator(MemoryLabel label = kMemDefault) : m_Entries(label) {}
    // Index 0 is taken for good, so that 0 can mean "no handle" (graphics resources, renderers, cameras).
    struct ReserveIndexZero {};
    HandleAllocator(MemoryLabel label, ReserveIndexZero) : m_Entries(label) {
        m_Entries.push_back(kIndexMask); // version 0, an index that never matches its slot
        m_FirstFree = 1;
    }

    uint32_t Allocate();
    uint32_t AllocateIndex() { return Allocate() & kIndexMask; }
    // Only the index bits count. Freeing an index that is not in use changes nothing.
    void Free(uint32_t handle) { FreeIndex(handle & kIndexMask); }
    void FreeIndex(uint32_t index);
    // In use and of the same version.
    bool IsValid(uint32_t handle) const;
    // Frees every index in use from 1 up; index 0 stays as it is.
    void FreeAll();

    uint32_t GetEntryCount() const { return uint32_t(m_Entries.size()); }

private:
    bool InUse(uint32_t index) const { return (m_Entries[index] & kIndexMask) == index; }

    dynamic_array<uint32_t> m_Entries;
    uint32_t m_FirstFree = 0; // equal to the entry count when no entry is free
};
