#pragma once

#include <cstdint>
#include <memory>

// Remembers, per coarse cell and main direction, the collision plane the particle collision module
// last found there, so particles passing the same way can skip the physics query. Cells are s wide
// and 4 × s tall; a key is the MurmurHash64A of the cell's three int32 coordinates xor the face
// (0..5: +x, -x, +y, -y, +z, -z of the dominant axis of the direction).
class ParticleCollisionCache {
public:
    struct Entry {
        float plane[4];
        int32_t first;
        int32_t second;
    };

    ParticleCollisionCache();
    ~ParticleCollisionCache();
    ParticleCollisionCache(const ParticleCollisionCache&) = delete;
    ParticleCollisionCache& operator=(const ParticleCollisionCache&) = delete;

    // Inserts or overwrites; position and direction are 3 floats, plane 4.
    bool Store(const float* position, const float* direction, float cellSize, const float* plane, int32_t first,
               int32_t second);
    // False (outputs untouched) when nothing is stored for the key.
    bool Lookup(const float* position, const float* direction, float cellSize, float* plane, int32_t* first,
                int32_t* second) const;

    size_t GetEntryCount() const;

    static uint64_t ComputeKey(const float* position, const float* direction, float cellSize);
    static uint64_t HashCell(int32_t x, int32_t y, int32_t z);

private:
    struct Map;
    std::unique_ptr<Map> m_Map;
};

bool CollisionCacheStore(ParticleCollisionCache& map, const float* position, const float* direction, float cellSize,
                         const float* plane, int32_t first, int32_t second);
bool CollisionCacheLookup(const ParticleCollisionCache& map, const float* position, const float* direction,
                          float cellSize, float* plane, int32_t* first, int32_t* second);
