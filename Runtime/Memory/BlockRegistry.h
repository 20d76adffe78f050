#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// Set of live block addresses (16-byte granules), so that an allocator can tell its own blocks from
// any other pointer without reading memory around it. Each 4 GiB region of the address space (keyed by
// the upper 32 bits) is the root of a four-level table over the lower 32 bits: 128 entries (bits 25-31),
// 128 (bits 18-24), 32 (bits 13-17), and a leaf of 16 32-bit words (bits 9-12 the word, 4-8 the bit).
//
// Safe for any number of threads without a lock: a block is marked and cleared with one atomic bit
// operation, tables are made zero-filled on first use and published with a compare-and-swap. A table
// is never given back while the registry lives (a reader on another thread may be inside it); instead
// it counts as freed when its last block goes, which is what the bookkeeping bytes report, and counts
// as made again when a block comes back below it.
class BlockRegistry {
public:
    // `countTables`: keep the per-table counts that report the bookkeeping bytes (owners that do not
    // report them skip that work).
    explicit BlockRegistry(bool countTables = true) : m_CountTables(countTables) {}
    ~BlockRegistry();
    BlockRegistry(const BlockRegistry&) = delete;
    BlockRegistry& operator=(const BlockRegistry&) = delete;

    // Bookkeeping bytes charged per table, as the allocators report them.
    static constexpr int64_t kUpperTableBytes = 1032;
    static constexpr int64_t kMiddleTableBytes = 264;
    static constexpr int64_t kLeafBytes = 136;
    // Distinct 4 GiB regions the registry can hold; a 64-bit heap spans a few.
    static constexpr size_t kMaxRegions = 64;

    // False when a table could not be made, every region is taken, or the pointer is not 16-byte
    // aligned. `overhead` changes by the bytes of tables made or freed.
    bool Add(const void* pointer, int64_t& overhead);
    // False (and nothing changes) for a pointer that is not registered.
    bool Remove(const void* pointer, int64_t& overhead);
    bool Contains(const void* pointer) const;
    size_t GetRegionCount() const;

private:
    struct Leaf;
    struct Level3;
    struct Level2;
    struct Level1;

    Level1* FindRoot(uint32_t key) const;
    Level1* FindOrMakeRoot(uint32_t key);
    Leaf* FindLeaf(const void* pointer) const;

    // Keys are stored plus one (0 = free slot); slots are taken in order, so the first free one ends a
    // search.
    std::atomic<uint64_t> m_Keys[kMaxRegions] = {};
    std::atomic<Level1*> m_Roots[kMaxRegions] = {};
    bool m_CountTables;
};
