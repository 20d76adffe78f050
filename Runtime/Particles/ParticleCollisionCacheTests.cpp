#include "Runtime/Particles/ParticleCollisionCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
const float kPlaneA[4] = {0, 1, 0, -2};
const float kPlaneB[4] = {1, 0, 0, 5};
const float kPlusX[3] = {1, 0.5f, 0};
const float kMinusX[3] = {-1, 0.5f, 0};
} // namespace

TEST(ParticleCollisionCache, KeysFollowCellsAndDominantFaces) {
    const float a[3] = {0.2f, 0.3f, 0.4f};
    const float b[3] = {0.9f, 3.9f, 0.1f}; // same cell: the vertical cell is 4 units tall
    const float c[3] = {0.2f, 4.1f, 0.4f};
    EXPECT_EQ(ParticleCollisionCache::ComputeKey(a, kPlusX, 1), ParticleCollisionCache::ComputeKey(b, kPlusX, 1));
    EXPECT_NE(ParticleCollisionCache::ComputeKey(a, kPlusX, 1), ParticleCollisionCache::ComputeKey(a, kMinusX, 1));
    EXPECT_NE(ParticleCollisionCache::ComputeKey(a, kPlusX, 1), ParticleCollisionCache::ComputeKey(c, kPlusX, 1));
    EXPECT_EQ(ParticleCollisionCache::ComputeKey(a, kPlusX, 1), ParticleCollisionCache::HashCell(0, 0, 0) ^ 0);

    struct {
        float d[3];
        uint64_t face;
    } faces[] = {{{1, 1, 1}, 0}, {{-2, 1, 1}, 1}, {{0, 3, 1}, 2}, {{0, -3, 3}, 3}, {{0, 0, 1}, 4}, {{0, 0, -1}, 5}};
    for (auto& f : faces) {
        EXPECT_EQ(ParticleCollisionCache::ComputeKey(a, f.d, 1) ^ ParticleCollisionCache::HashCell(0, 0, 0), f.face);
    }
}

TEST(ParticleCollisionCache, StoreOverwritesAndLookupMissesLeaveOutputsAlone) {
    ParticleCollisionCache cache;
    const float p[3] = {10.5f, -3, 2};
    EXPECT_TRUE(CollisionCacheStore(cache, p, kPlusX, 1, kPlaneA, 1, 2));
    EXPECT_TRUE(CollisionCacheStore(cache, p, kPlusX, 1, kPlaneB, 3, 4));
    EXPECT_EQ(cache.GetEntryCount(), 1u);
    float plane[4];
    int32_t first = 0, second = 0;
    ASSERT_TRUE(CollisionCacheLookup(cache, p, kPlusX, 1, plane, &first, &second));
    EXPECT_EQ(plane[3], 5.0f);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(second, 4);

    float untouched[4] = {9, 9, 9, 9};
    int32_t u1 = 77, u2 = 88;
    const float elsewhere[3] = {100, 100, 100};
    EXPECT_FALSE(CollisionCacheLookup(cache, elsewhere, kPlusX, 1, untouched, &u1, &u2));
    EXPECT_EQ(untouched[0], 9.0f);
    EXPECT_EQ(u1, 77);
    EXPECT_EQ(u2, 88);
}

TEST(ParticleCollisionCache, TheCellsBehindTheMarkerValuesAreUsable) {
    // Cell (0,0,0) with face 0 hashes to the deleted marker's value, the top corner cell with face 0
    // to the empty marker's.
    ParticleCollisionCache cache;
    const float origin[3] = {0.5f, 0.5f, 0.5f};
    const float huge = std::numeric_limits<float>::max();
    const float corner[3] = {huge, huge, huge};
    EXPECT_TRUE(CollisionCacheStore(cache, origin, kPlusX, 1, kPlaneA, 1, 1));
    EXPECT_TRUE(CollisionCacheStore(cache, corner, kPlusX, 1, kPlaneB, 2, 2));
    float plane[4];
    int32_t first, second;
    ASSERT_TRUE(CollisionCacheLookup(cache, origin, kPlusX, 1, plane, &first, &second));
    EXPECT_EQ(first, 1);
    ASSERT_TRUE(CollisionCacheLookup(cache, corner, kPlusX, 1, plane, &first, &second));
    EXPECT_EQ(first, 2);

    // Positions that do not fit a cell index still give a defined key.
    const float nan = std::nanf("");
    const float odd[3] = {nan, -huge, INFINITY};
    EXPECT_TRUE(CollisionCacheStore(cache, odd, kMinusX, 0.001f, kPlaneA, 5, 5));
    ASSERT_TRUE(CollisionCacheLookup(cache, odd, kMinusX, 0.001f, plane, &first, &second));
    EXPECT_EQ(first, 5);
}
