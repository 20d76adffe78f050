#include "Runtime/Player/ModuleInterfaces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(ModuleInterfaces, SlotsAreEmptyUntilAModuleFillsThemAndOptionalHooksStayEmpty) {
    EXPECT_EQ(GetPhysicsModule(), nullptr);
    EXPECT_EQ(GetIMGUIModule(), nullptr);
    EXPECT_EQ(GetGlobalIlluminationModule(), nullptr);
    EXPECT_EQ(GetOptionalDisplayDevice(), nullptr);
    EXPECT_EQ(GetOptionalFrameHook(), nullptr);
    for (int32_t pause : {0, 1, 2}) {
        EXPECT_EQ(FilterPauseRequest(pause), pause);
    }
}

TEST(ModuleInterfaces, SegmentBoxesTouchAtTheirFacesAndAnEmptyBatchIsInverted) {
    RaycastSegment segment{{0, 0, 0}, {2, 0, 0}, {0, 0}};
    struct Case {
        AABB box;
        bool touches;
    };
    const Case cases[] = {
        {{{3, 0, 0}, {1, 1, 1}}, true}, // centres 2 apart, half-sizes sum to 2
        {{{3.01f, 0, 0}, {1, 1, 1}}, false},
        {{{1, 1.5f, 0}, {1, 1.5f, 1}}, true},
        {{{1, 0, -3}, {1, 1, 2.5f}}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SegmentTouchesAnyBox(segment, &c.box, 1), c.touches) << c.box.m_Center.x;
    }
    EXPECT_FALSE(SegmentTouchesAnyBox(segment, &cases[0].box, 0));
    // A reversed segment has the same box.
    RaycastSegment reversed{{2, 0, 0}, {0, 0, 0}, {0, 0}};
    EXPECT_TRUE(SegmentTouchesAnyBox(reversed, &cases[0].box, 1));

    MinMaxBox empty = SegmentBatchBounds(nullptr, 0);
    EXPECT_TRUE(std::isinf(empty.m_Min.x) && empty.m_Min.x > 0);
    EXPECT_TRUE(std::isinf(empty.m_Max.z) && empty.m_Max.z < 0);
    RaycastSegment batch[] = {segment, {{-1, 5, 2}, {0, -3, 2}, {0, 0}}};
    MinMaxBox bounds = SegmentBatchBounds(batch, 2);
    EXPECT_EQ(bounds.m_Min, (Vector3f{-1, -3, 0}));
    EXPECT_EQ(bounds.m_Max, (Vector3f{2, 5, 2}));
}

class RecordingPhysics : public IPhysics {
public:
    std::vector<int32_t> cooked;
    int released[2] = {0, 0};
    void* CookCollisionMesh(Mesh&, int32_t kind) override {
        cooked.push_back(kind);
        return &released[kind];
    }
    void ReleaseCookedMesh(void*) override { ++released[0]; }
    void ReleaseCookedMeshSecond(void*) override { ++released[1]; }
    void SetRigidbodyState(Component&, const RigidbodyState&) override {}
    void GetRigidbodyState(Component&, RigidbodyState&) override {}
    ScriptingObjectPtr ConvertCollisionToScript(void*) override { return nullptr; }
};

TEST(ModuleInterfaces, CollisionCacheCooksWhatTheMeshAsksForOnceAndReleasesBoth) {
    RecordingPhysics physics;
    SetPhysicsModule(&physics);
    // The interface only passes the mesh on.
    alignas(16) char storage[16];
    Mesh* mesh = reinterpret_cast<Mesh*>(storage);
    {
        MeshCollisionCache cache;
        cache.MeshChanged();
        EXPECT_FALSE(cache.IsDirty());
        cache.Create(*mesh, MeshCollisionCache::kWantsFirst);
        cache.Create(*mesh, MeshCollisionCache::kWantsFirst | MeshCollisionCache::kWantsSecond);
        EXPECT_EQ(physics.cooked, (std::vector<int32_t>{0, 1}));
        cache.MeshChanged();
        EXPECT_TRUE(cache.IsDirty());
    }
    EXPECT_EQ(physics.released[0], 1);
    EXPECT_EQ(physics.released[1], 1);
    SetPhysicsModule(nullptr);
}

} // namespace
