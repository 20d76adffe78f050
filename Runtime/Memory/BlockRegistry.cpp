#include "Runtime/Memory/BlockRegistry.h"

#include "Runtime/Memory/LowLevelAllocator.h"

struct BlockRegistry::Leaf {
    uint64_t count;
    uint32_t words[16];
};
struct BlockRegistry::Level3 {
    uint64_t count;
    Leaf* entries[32];
};
struct BlockRegistry::Level2 {
    uint64_t count;
    Level3* entries[128];
};
struct BlockRegistry::Level1 {
    uint64_t count;
    Level2* entries[128];
};

namespace {

struct Index {
    uint32_t i1, i2, i3, word, bit;
};

Index Split(const void* pointer) {
    auto low = uint32_t(reinterpret_cast<uintptr_t>(pointer));
    return {low >> 25, (low >> 18) & 127, (low >> 13) & 31, (low >> 9) & 15, (low >> 4) & 31};
}

uint32_t Key(const void* pointer) {
    return uint32_t(uint64_t(reinterpret_cast<uintptr_t>(pointer)) >> 32);
}

template <typename T>
T* MakeTable(int64_t bytes, int64_t& overhead) {
    auto* table = static_cast<T*>(LowLevelAllocator::Calloc(1, sizeof(T)));
    if (table != nullptr) {
        overhead += bytes;
    }
    return table;
}

template <typename T>
void FreeTable(T* table, int64_t bytes, int64_t& overhead) {
    LowLevelAllocator::Free(table);
    overhead -= bytes;
}

} // namespace

BlockRegistry::~BlockRegistry() {
    for (size_t r = 0; r < m_RegionCount; ++r) {
        Level1* l1 = m_Regions[r].root;
        if (l1 == nullptr) {
            continue;
        }
        for (Level2* l2 : l1->entries) {
            if (l2 == nullptr) {
                continue;
            }
            for (Level3* l3 : l2->entries) {
                if (l3 == nullptr) {
                    continue;
                }
                for (Leaf* leaf : l3->entries) {
                    LowLevelAllocator::Free(leaf);
                }
                LowLevelAllocator::Free(l3);
            }
            LowLevelAllocator::Free(l2);
        }
        LowLevelAllocator::Free(l1);
    }
    LowLevelAllocator::Free(m_Regions);
}

BlockRegistry::Region* BlockRegistry::FindRegion(uint32_t key) const {
    if (m_LastRegion < m_RegionCount && m_Regions[m_LastRegion].root != nullptr && m_Regions[m_LastRegion].key == key) {
        return &m_Regions[m_LastRegion];
    }
    for (size_t r = 0; r < m_RegionCount; ++r) {
        if (m_Regions[r].root != nullptr && m_Regions[r].key == key) {
            m_LastRegion = r;
            return &m_Regions[r];
        }
    }
    return nullptr;
}

bool BlockRegistry::Contains(const void* pointer) const {
    const Region* region = FindRegion(Key(pointer));
    if (region == nullptr) {
        return false;
    }
    Index at = Split(pointer);
    const Level2* l2 = region->root->entries[at.i1];
    const Level3* l3 = l2 != nullptr ? l2->entries[at.i2] : nullptr;
    const Leaf* leaf = l3 != nullptr ? l3->entries[at.i3] : nullptr;
    return leaf != nullptr && (leaf->words[at.word] & (1u << at.bit)) != 0;
}

bool BlockRegistry::Add(const void* pointer, int64_t& overhead) {
    uint32_t key = Key(pointer);
    Region* region = FindRegion(key);
    if (region == nullptr) {
        for (size_t r = 0; r < m_RegionCount && region == nullptr; ++r) {
            region = m_Regions[r].root == nullptr ? &m_Regions[r] : nullptr;
        }
        if (region == nullptr) {
            if (m_RegionCount == m_RegionCapacity) {
                size_t capacity = m_RegionCapacity == 0 ? 8 : m_RegionCapacity * 2;
                auto* grown = static_cast<Region*>(LowLevelAllocator::Realloc(m_Regions, capacity * sizeof(Region)));
                if (grown == nullptr) {
                    return false;
                }
                m_Regions = grown;
                m_RegionCapacity = capacity;
            }
            region = &m_Regions[m_RegionCount++];
            region->root = nullptr;
        }
        region->root = MakeTable<Level1>(kUpperTableBytes, overhead);
        if (region->root == nullptr) {
            return false;
        }
        region->key = key;
    }

    Index at = Split(pointer);
    Level1* l1 = region->root;
    Level2*& l2 = l1->entries[at.i1];
    if (l2 == nullptr && (l2 = MakeTable<Level2>(kUpperTableBytes, overhead)) == nullptr) {
        return false;
    }
    Level3*& l3 = l2->entries[at.i2];
    if (l3 == nullptr && (l3 = MakeTable<Level3>(kMiddleTableBytes, overhead)) == nullptr) {
        return false;
    }
    Leaf*& leaf = l3->entries[at.i3];
    if (leaf == nullptr && (leaf = MakeTable<Leaf>(kLeafBytes, overhead)) == nullptr) {
        return false;
    }
    uint32_t mask = 1u << at.bit;
    if ((leaf->words[at.word] & mask) == 0) {
        leaf->words[at.word] |= mask;
        ++leaf->count;
        ++l3->count;
        ++l2->count;
        ++l1->count;
    }
    return true;
}

void BlockRegistry::Remove(const void* pointer, int64_t& overhead) {
    Region* region = FindRegion(Key(pointer));
    if (region == nullptr) {
        return;
    }
    Index at = Split(pointer);
    Level1* l1 = region->root;
    Level2* l2 = l1->entries[at.i1];
    Level3* l3 = l2 != nullptr ? l2->entries[at.i2] : nullptr;
    Leaf* leaf = l3 != nullptr ? l3->entries[at.i3] : nullptr;
    uint32_t mask = 1u << at.bit;
    if (leaf == nullptr || (leaf->words[at.word] & mask) == 0) {
        return;
    }
    leaf->words[at.word] &= ~mask;
    if (--leaf->count == 0) {
        FreeTable(leaf, kLeafBytes, overhead);
        l3->entries[at.i3] = nullptr;
    }
    if (--l3->count == 0) {
        FreeTable(l3, kMiddleTableBytes, overhead);
        l2->entries[at.i2] = nullptr;
    }
    if (--l2->count == 0) {
        FreeTable(l2, kUpperTableBytes, overhead);
        l1->entries[at.i1] = nullptr;
    }
    if (--l1->count == 0) {
        FreeTable(l1, kUpperTableBytes, overhead);
        region->root = nullptr;
    }
}
