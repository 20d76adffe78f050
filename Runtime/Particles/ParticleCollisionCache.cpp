#include "Runtime/Particles/ParticleCollisionCache.h"

#include "Runtime/Utilities/HashFunctions.h"
#include "Runtime/Utilities/LabelAllocator.h"

#include <sparsehash/dense_hash_map>

#include <cmath>
#include <cstring>

namespace {

constexpr uint64_t kCellSeed = 0xDEADBEEF186726FEull;

// The map's key: a real key, or one of the two markers the dense map needs. Every 64-bit value is a
// possible real key (cell (0,0,0) with face 0 hashes to the deleted marker's value), so the markers
// are told apart by their kind, not by a reserved value.
struct CacheKey {
    uint64_t value;
    uint8_t kind; // 0 real, 1 empty marker, 2 deleted marker

    bool operator==(const CacheKey& other) const { return value == other.value && kind == other.kind; }
};

struct CacheKeyHash {
    size_t operator()(const CacheKey& key) const { return size_t(key.value) ^ key.kind; }
};

int32_t CellCoordinate(float value, float cellSize) {
    // NaN, infinities and positions far outside the int32 range land in the edge cells instead of
    // an undefined conversion.
    double cell = std::floor(double(value) / double(cellSize));
    if (std::isnan(cell)) {
        return 0;
    }
    if (cell <= -2147483648.0) {
        return INT32_MIN;
    }
    if (cell >= 2147483647.0) {
        return INT32_MAX;
    }
    return static_cast<int32_t>(cell);
}

uint32_t Face(const float* d) {
    float ax = std::fabs(d[0]), ay = std::fabs(d[1]), az = std::fabs(d[2]);
    if (ax >= ay && ax >= az) {
        return d[0] > 0 ? 0 : 1;
    }
    if (ay >= az) {
        return d[1] > 0 ? 2 : 3;
    }
    return d[2] > 0 ? 4 : 5;
}

// The hash library still asks its allocator for the pre-C++11 member types.
template <typename T>
struct StlAllocator : LabelAllocator<T, kMemSTL> {
    using size_type = size_t;
    using difference_type = ptrdiff_t;
    using pointer = T*;
    using const_pointer = const T*;
    using reference = T&;
    using const_reference = const T&;
    template <typename U>
    struct rebind {
        using other = StlAllocator<U>;
    };
    StlAllocator() = default;
    template <typename U>
    StlAllocator(const StlAllocator<U>&) {}
    size_type max_size() const { return size_t(-1) / sizeof(T); }
};

} // namespace

struct ParticleCollisionCache::Map {
    using Value = std::pair<const CacheKey, Entry>;
    google::dense_hash_map<CacheKey, Entry, CacheKeyHash, std::equal_to<CacheKey>, StlAllocator<Value>> entries;
};

uint64_t ParticleCollisionCache::HashCell(int32_t x, int32_t y, int32_t z) {
    int32_t cell[3] = {x, y, z};
    return Hash64WithSeed(cell, sizeof cell, kCellSeed);
}

uint64_t ParticleCollisionCache::ComputeKey(const float* position, const float* direction, float cellSize) {
    uint64_t cell = HashCell(CellCoordinate(position[0], cellSize), CellCoordinate(position[1], 4 * cellSize),
                             CellCoordinate(position[2], cellSize));
    return cell ^ Face(direction);
}

ParticleCollisionCache::ParticleCollisionCache() : m_Map(std::make_unique<Map>()) {
    m_Map->entries.set_empty_key({HashCell(INT32_MAX, INT32_MAX, INT32_MAX), 1});
    m_Map->entries.set_deleted_key({HashCell(0, 0, 0), 2});
}

ParticleCollisionCache::~ParticleCollisionCache() = default;

bool ParticleCollisionCache::Store(const float* position, const float* direction, float cellSize, const float* plane,
                                   int32_t first, int32_t second) {
    Entry& entry = m_Map->entries[CacheKey{ComputeKey(position, direction, cellSize), 0}];
    std::memcpy(entry.plane, plane, sizeof entry.plane);
    entry.first = first;
    entry.second = second;
    return true;
}

bool ParticleCollisionCache::Lookup(const float* position, const float* direction, float cellSize, float* plane,
                                    int32_t* first, int32_t* second) const {
    auto it = m_Map->entries.find(CacheKey{ComputeKey(position, direction, cellSize), 0});
    if (it == m_Map->entries.end()) {
        return false;
    }
    std::memcpy(plane, it->second.plane, sizeof it->second.plane);
    *first = it->second.first;
    *second = it->second.second;
    return true;
}

size_t ParticleCollisionCache::GetEntryCount() const {
    return m_Map->entries.size();
}

bool CollisionCacheStore(ParticleCollisionCache& map, const float* position, const float* direction, float cellSize,
                         const float* plane, int32_t first, int32_t second) {
    return map.Store(position, direction, cellSize, plane, first, second);
}

bool CollisionCacheLookup(const ParticleCollisionCache& map, const float* position, const float* direction,
                          float cellSize, float* plane, int32_t* first, int32_t* second) {
    return map.Lookup(position, direction, cellSize, plane, first, second);
}
