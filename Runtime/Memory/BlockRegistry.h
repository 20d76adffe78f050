#pragma once

#include <cstddef>
#include <cstdint>

// Set of live block addresses (16-byte granules), so that an allocator can tell its own blocks from
// any other pointer without reading memory around it. Each 4 GiB region of the address space (keyed by
// the upper 32 bits) is the root of a four-level table over the lower 32 bits: 128 entries (bits 25-31),
// 128 (bits 18-24), 32 (bits 13-17), and a leaf of 16 32-bit words (bits 9-12 the word, 4-8 the bit).
// Tables are made zero-filled on first use and freed when their last block goes. A 64-bit heap spans
// many regions, so there are as many as the addresses need. Not thread-safe: the owner locks.
class BlockRegistry {
public:
    BlockRegistry() = default;
    ~BlockRegistry();
    BlockRegistry(const BlockRegistry&) = delete;
    BlockRegistry& operator=(const BlockRegistry&) = delete;

    // Bookkeeping bytes charged per table, as the allocators report them.
    static constexpr int64_t kUpperTableBytes = 1032;
    static constexpr int64_t kMiddleTableBytes = 264;
    static constexpr int64_t kLeafBytes = 136;

    // False when a table could not be made. `overhead` changes by the bytes of tables made or freed.
    bool Add(const void* pointer, int64_t& overhead);
    // A pointer that is not registered changes nothing.
    void Remove(const void* pointer, int64_t& overhead);
    bool Contains(const void* pointer) const;
    size_t GetRegionCount() const { return m_RegionCount; }

private:
    struct Leaf;
    struct Level3;
    struct Level2;
    struct Level1;
    struct Region {
        uint32_t key;
        Level1* root; // null: the slot may take another key
    };

    Region* FindRegion(uint32_t key) const;

    Region* m_Regions = nullptr;
    size_t m_RegionCount = 0;
    size_t m_RegionCapacity = 0;
    mutable size_t m_LastRegion = 0;
};
