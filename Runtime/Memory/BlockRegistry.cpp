#include "Runtime/Memory/BlockRegistry.h"

#include "Runtime/Memory/LowLevelAllocator.h"

// Every table keeps the number of its live children (live words for a leaf); a table is live while
// that number is above 0. Zero-filled memory is an empty table.
struct BlockRegistry::Leaf {
    std::atomic<uint32_t> live;
    std::atomic<uint32_t> words[16];
};
struct BlockRegistry::Level3 {
    std::atomic<uint32_t> live;
    std::atomic<Leaf*> entries[32];
};
struct BlockRegistry::Level2 {
    std::atomic<uint32_t> live;
    std::atomic<Level3*> entries[128];
};
struct BlockRegistry::Level1 {
    std::atomic<uint32_t> live;
    std::atomic<Level2*> entries[128];
};

namespace {

struct Index {
    uint32_t i1, i2, i3, word, bit;
};

Index Split(const void* pointer) {
    auto low = uint32_t(reinterpret_cast<uintptr_t>(pointer));
    return {low >> 25, (low >> 18) & 127, (low >> 13) & 31, (low >> 9) & 15, (low >> 4) & 31};
}

bool IsGranuleStart(const void* pointer) {
    return (reinterpret_cast<uintptr_t>(pointer) & 15) == 0;
}

uint32_t Key(const void* pointer) {
    return uint32_t(uint64_t(reinterpret_cast<uintptr_t>(pointer)) >> 32);
}

// The table in `slot`, made zero-filled when there is none yet. Of two threads that make one at once,
// the second gives its own back and takes the first's.
template <typename T>
T* FindOrMake(std::atomic<T*>& slot) {
    T* table = slot.load(std::memory_order_acquire);
    if (table != nullptr) {
        return table;
    }
    auto* made = static_cast<T*>(LowLevelAllocator::Calloc(1, sizeof(T)));
    if (made == nullptr) {
        return nullptr;
    }
    if (slot.compare_exchange_strong(table, made, std::memory_order_acq_rel, std::memory_order_acquire)) {
        return made;
    }
    LowLevelAllocator::Free(made);
    return table;
}

// One more live child: true when the table was empty and is now live again.
bool Revive(std::atomic<uint32_t>& live) {
    return live.fetch_add(1, std::memory_order_acq_rel) == 0;
}

// One live child less: true when it was the last.
bool Retire(std::atomic<uint32_t>& live) {
    return live.fetch_sub(1, std::memory_order_acq_rel) == 1;
}

} // namespace

BlockRegistry::~BlockRegistry() {
    for (std::atomic<Level1*>& root : m_Roots) {
        Level1* l1 = root.load(std::memory_order_acquire);
        if (l1 == nullptr) {
            continue;
        }
        for (std::atomic<Level2*>& e2 : l1->entries) {
            Level2* l2 = e2.load(std::memory_order_acquire);
            if (l2 == nullptr) {
                continue;
            }
            for (std::atomic<Level3*>& e3 : l2->entries) {
                Level3* l3 = e3.load(std::memory_order_acquire);
                if (l3 == nullptr) {
                    continue;
                }
                for (std::atomic<Leaf*>& leaf : l3->entries) {
                    LowLevelAllocator::Free(leaf.load(std::memory_order_acquire));
                }
                LowLevelAllocator::Free(l3);
            }
            LowLevelAllocator::Free(l2);
        }
        LowLevelAllocator::Free(l1);
    }
}

size_t BlockRegistry::GetRegionCount() const {
    size_t count = 0;
    while (count < kMaxRegions && m_Keys[count].load(std::memory_order_acquire) != 0) {
        ++count;
    }
    return count;
}

BlockRegistry::Level1* BlockRegistry::FindRoot(uint32_t key) const {
    for (size_t r = 0; r < kMaxRegions; ++r) {
        uint64_t stored = m_Keys[r].load(std::memory_order_acquire);
        if (stored == 0) {
            return nullptr;
        }
        if (stored == uint64_t(key) + 1) {
            return m_Roots[r].load(std::memory_order_acquire);
        }
    }
    return nullptr;
}

BlockRegistry::Level1* BlockRegistry::FindOrMakeRoot(uint32_t key) {
    for (size_t r = 0; r < kMaxRegions; ++r) {
        uint64_t stored = m_Keys[r].load(std::memory_order_acquire);
        if (stored == 0) {
            // Take the first free slot; another thread taking it first may have taken it for this key.
            if (!m_Keys[r].compare_exchange_strong(stored, uint64_t(key) + 1, std::memory_order_acq_rel,
                                                   std::memory_order_acquire) &&
                stored != uint64_t(key) + 1) {
                continue;
            }
            stored = uint64_t(key) + 1;
        }
        if (stored == uint64_t(key) + 1) {
            return FindOrMake(m_Roots[r]);
        }
    }
    return nullptr;
}

BlockRegistry::Leaf* BlockRegistry::FindLeaf(const void* pointer) const {
    if (!IsGranuleStart(pointer)) {
        return nullptr; // block starts are 16-byte aligned; anything else is inside a granule
    }
    Level1* l1 = FindRoot(Key(pointer));
    if (l1 == nullptr) {
        return nullptr;
    }
    Index at = Split(pointer);
    Level2* l2 = l1->entries[at.i1].load(std::memory_order_acquire);
    Level3* l3 = l2 != nullptr ? l2->entries[at.i2].load(std::memory_order_acquire) : nullptr;
    return l3 != nullptr ? l3->entries[at.i3].load(std::memory_order_acquire) : nullptr;
}

bool BlockRegistry::Contains(const void* pointer) const {
    const Leaf* leaf = FindLeaf(pointer);
    Index at = Split(pointer);
    return leaf != nullptr && (leaf->words[at.word].load(std::memory_order_acquire) & (1u << at.bit)) != 0;
}

bool BlockRegistry::Add(const void* pointer, int64_t& overhead) {
    if (!IsGranuleStart(pointer)) {
        return false;
    }
    Level1* l1 = FindOrMakeRoot(Key(pointer));
    if (l1 == nullptr) {
        return false;
    }
    Index at = Split(pointer);
    Level2* l2 = FindOrMake(l1->entries[at.i1]);
    Level3* l3 = l2 != nullptr ? FindOrMake(l2->entries[at.i2]) : nullptr;
    Leaf* leaf = l3 != nullptr ? FindOrMake(l3->entries[at.i3]) : nullptr;
    if (leaf == nullptr) {
        return false;
    }
    uint32_t mask = 1u << at.bit;
    uint32_t old = leaf->words[at.word].fetch_or(mask, std::memory_order_acq_rel);
    if ((old & mask) != 0 || old != 0 || !m_CountTables) {
        return true; // already there, or the word was live before
    }
    if (Revive(leaf->live)) {
        overhead += kLeafBytes;
        if (Revive(l3->live)) {
            overhead += kMiddleTableBytes;
            if (Revive(l2->live)) {
                overhead += kUpperTableBytes;
                if (Revive(l1->live)) {
                    overhead += kUpperTableBytes;
                }
            }
        }
    }
    return true;
}

bool BlockRegistry::Remove(const void* pointer, int64_t& overhead) {
    Leaf* leaf = FindLeaf(pointer);
    if (leaf == nullptr) {
        return false;
    }
    Index at = Split(pointer);
    uint32_t mask = 1u << at.bit;
    uint32_t old = leaf->words[at.word].fetch_and(~mask, std::memory_order_acq_rel);
    if ((old & mask) == 0) {
        return false;
    }
    if (old != mask || !m_CountTables) {
        return true; // the word still holds other blocks
    }
    // The tables on the way down are there: the leaf was found through them.
    Level1* l1 = FindRoot(Key(pointer));
    Level2* l2 = l1->entries[at.i1].load(std::memory_order_acquire);
    Level3* l3 = l2->entries[at.i2].load(std::memory_order_acquire);
    if (Retire(leaf->live)) {
        overhead -= kLeafBytes;
        if (Retire(l3->live)) {
            overhead -= kMiddleTableBytes;
            if (Retire(l2->live)) {
                overhead -= kUpperTableBytes;
                if (Retire(l1->live)) {
                    overhead -= kUpperTableBytes;
                }
            }
        }
    }
    return true;
}
