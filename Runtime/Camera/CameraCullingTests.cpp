#include "Runtime/Camera/CullingFixture.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Jobs/JobQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>

namespace {

using CullingTesting::CullingFixture;
using CullingTesting::TestRenderer;

using CameraCulling = CullingFixture;

TEST_F(CameraCulling, VisibleRenderersAreThoseInsideTheFrustumAndTheCullingMask) {
    Camera& camera = MakeCamera();
    AddRenderer("front", {0.0f, 0.0f, 5.0f});
    AddRenderer("behind", {0.0f, 0.0f, -5.0f});
    AddRenderer("beyond far", {0.0f, 0.0f, 2000.0f});
    AddRenderer("other layer", {0.0f, 1.0f, 5.0f}, 3);
    camera.SetCullingMask(~(1u << 3));
    CullResults results;
    Camera::StandardCull(camera, results);
    ASSERT_TRUE(results.valid);
    EXPECT_EQ(VisibleNames(results), (std::vector<std::string>{"front"}));
    const VisibleNode& node = results.visibleNodes[0];
    EXPECT_FLOAT_EQ(node.worldMatrix.Get(2, 3), 5.0f);
    EXPECT_FLOAT_EQ(node.worldBounds.m_Center.z, 5.0f);
    EXPECT_EQ(node.lodFade, 0.0f);
}

TEST_F(CameraCulling, RecursiveCullFromPreCullIsRefusedOnceAndTheOuterCullCompletes) {
    Camera& camera = MakeCamera();
    AddRenderer("front", {0.0f, 0.0f, 5.0f});
    CullingTesting::Listener& listener = Listen(camera);
    CullResults nested;
    int32_t nestedCalls = 0;
    listener.onMessage = [&](const char* name) {
        if (std::string(name) == "OnPreCull" && nestedCalls++ == 0) {
            Camera::StandardCull(camera, nested);
        }
    };
    CullResults outer;
    // The nested cull sends its own "OnPreCull" after the recursion test, which refuses it first.
    Camera::StandardCull(camera, outer);
    EXPECT_TRUE(outer.valid);
    EXPECT_FALSE(nested.valid);
    EXPECT_EQ(VisibleNames(outer), (std::vector<std::string>{"front"}));
    EXPECT_EQ(log.Count("Recursive culling with the same camera is not possible."), 1u);
}

TEST_F(CameraCulling, DeactivatedCameraStillHearsPreCullButIsNotCulled) {
    Camera& camera = MakeCamera();
    AddRenderer("front", {0.0f, 0.0f, 5.0f});
    CullingTesting::Listener& listener = Listen(camera);
    camera.GetGameObject().Deactivate(0);
    CullResults results;
    Camera::StandardCull(camera, results);
    EXPECT_EQ(listener.received, (std::vector<std::string>{"OnPreCull"}));
    EXPECT_FALSE(results.valid);
    EXPECT_TRUE(results.visibleNodes.empty());
    // A forced cull culls it all the same.
    CullRequest request;
    request.camera = &camera;
    request.flags = kCullEvenWhenDisabled;
    CullResults forced;
    Camera::Cull(camera, request, forced);
    EXPECT_TRUE(forced.valid);
    EXPECT_EQ(forced.visibleNodes.size(), 1u);
}

TEST_F(CameraCulling, ARendererMovedByWillRenderObjectShowsItsNewPlace) {
    Camera& camera = MakeCamera();
    Transform& holder = TestSupport::MakeGameObject("Moving");
    CullingTesting::Listener& moving = Listen(holder.GetGameObject());
    moving.RefreshTransformAndBounds();
    const SceneHandle handle = GetSceneCullingRegistry().AddRenderer(moving);
    GetSceneCullingRegistry().GetNode(handle).wantsWillRenderObject = 1;
    moving.onMessage = [&](const char* name) {
        if (std::string(name) == "OnWillRenderObject") {
            EXPECT_TRUE(GetSceneCullingRegistry().AreCallbacksLocked());
            moving.position = Vector3f(1.0f, 0.0f, 7.0f);
            moving.SetTransformDirty();
        }
    };
    CullResults results;
    Camera::StandardCull(camera, results);
    ASSERT_EQ(results.visibleNodes.size(), 1u);
    EXPECT_EQ(moving.received, (std::vector<std::string>{"OnWillRenderObject"}));
    EXPECT_EQ(results.visibleNodes[0].worldMatrix.GetPosition(), Vector3f(1.0f, 0.0f, 7.0f));
    EXPECT_EQ(results.visibleNodes[0].worldBounds.m_Center, Vector3f(1.0f, 0.0f, 7.0f));
    GetSceneCullingRegistry().RemoveNode(handle);
    TestSupport::DestroyGameObjectTree(holder);
}

TEST_F(CameraCulling, VisibleNodesFollowTheListsOneAfterTheOther) {
    std::vector<std::string> unused;
    std::vector<std::unique_ptr<TestRenderer>> renderers;
    SceneNode nodes[kSceneNodeListCount][3] = {};
    AABB bounds[kSceneNodeListCount][3];
    const size_t counts[kSceneNodeListCount] = {3, 0, 2, 0, 1};
    CullResults results;
    for (int32_t list = 0; list < kSceneNodeListCount; ++list) {
        for (size_t i = 0; i < counts[list]; ++i) {
            renderers.push_back(std::make_unique<TestRenderer>(unused, std::to_string(list) + "." + std::to_string(i),
                                                               Vector3f(0.0f, 0.0f, 0.0f)));
            nodes[list][i].renderer = renderers.back().get();
        }
        results.parameters.sceneNodes[list] = {nodes[list], bounds[list], counts[list]};
        results.visibleLists[list].indices.resize_initialized(counts[list], 0);
        for (size_t i = 0; i < counts[list]; ++i) {
            results.visibleLists[list].indices[i] = int32_t(i);
        }
        results.visibleLists[list].count = counts[list];
    }
    BuildVisibleNodesJob(&results);
    EXPECT_EQ(VisibleNames(results), (std::vector<std::string>{"0.0", "0.1", "0.2", "2.0", "2.1", "4.0"}));
    EXPECT_EQ(results.GetListOffset(kGlobalIntermediateNodes), 3u);
    EXPECT_EQ(results.GetListOffset(kTreeSceneNodes), 5u);
}

TEST_F(CameraCulling, LayerCullDistancesCutAlongTheViewAxisOrAroundTheCamera) {
    Camera& camera = MakeCamera();
    camera.SetFar(100.0f);
    AddRenderer("near", {0.0f, 0.0f, 5.0f}, 4);
    AddRenderer("far", {0.0f, 0.0f, 15.0f}, 4);
    AddRenderer("unlimited", {0.0f, 0.0f, 50.0f});
    float distances[32] = {};
    distances[4] = 10.0f;
    ASSERT_TRUE(camera.SetLayerCullDistances(distances, 32));
    CullResults planar;
    Camera::StandardCull(camera, planar);
    EXPECT_EQ(VisibleNames(planar), (std::vector<std::string>{"near", "unlimited"}));
    EXPECT_EQ(planar.parameters.layerCullMode, 1);
    EXPECT_FLOAT_EQ(planar.parameters.layerFarDistances[0], 100.0f); // 0: the far distance
    camera.SetLayerCullSpherical(true);
    CullResults spherical;
    Camera::StandardCull(camera, spherical);
    EXPECT_EQ(VisibleNames(spherical), (std::vector<std::string>{"near", "unlimited"}));
    EXPECT_EQ(spherical.parameters.layerCullMode, 2);
    EXPECT_EQ(spherical.parameters.layerFarDistances[0], 0.0f);
    EXPECT_EQ(spherical.parameters.layerFarDistances[4], 10.0f);
}

TEST_F(CameraCulling, LODGroupsCullLevelsAndGiveFades) {
    Camera& camera = MakeCamera();
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(0.75f); // metric 1.5 at LOD bias 1
    LODGroupManager& manager = GetLODGroupManager();
    const float savedBias = manager.GetLODBias();
    manager.SetLODBias(1.0f);
    LODGroupRecord record;
    record.cullDistance = 100.0f;
    record.levelCount = 3;
    record.levelEndDistances[0] = 2.0f;
    record.levelEndDistances[1] = 10.0f;
    record.levelEndDistances[2] = 20.0f;
    record.levelFades[0] = std::bit_cast<uint32_t>(2.0f);
    const uint32_t group = manager.AddGroup(record);
    struct Member {
        const char* name;
        uint32_t mask;
    };
    for (const Member& member : {Member{"lod0", 1}, Member{"lod1", 2}, Member{"lod2", 4}}) {
        SceneNode& node = NodeOf(AddRenderer(member.name, {0.0f, 0.0f, 5.0f}));
        node.lodGroupIndex = uint16_t(group);
        node.lodMask = member.mask;
    }
    CullResults results;
    Camera::StandardCull(camera, results);
    ASSERT_EQ(VisibleNames(results), (std::vector<std::string>{"lod0", "lod1"}));
    EXPECT_FLOAT_EQ(results.visibleNodes[0].lodFade, 0.25f);
    EXPECT_FLOAT_EQ(results.visibleNodes[1].lodFade, 0.75f);
    manager.RemoveCamera(camera.GetInstanceID());
    manager.GetGroup(group).levelCount = 0; // the group no longer takes part
    manager.SetLODBias(savedBias);
}

TEST_F(CameraCulling, WorkerThreadsGiveTheSameVisibleSetAsNone) {
    Camera& camera = MakeCamera();
    camera.SetFar(200.0f);
    for (int32_t i = 0; i < 5000; ++i) {
        const float x = float(i % 100) - 50.0f;
        const float z = float(i / 100) * 5.0f - 20.0f;
        AddRenderer(std::to_string(i), {x, float(i % 7) - 3.0f, z}, i % 5);
    }
    camera.SetCullingMask(~(1u << 2));
    auto cull = [&camera] {
        CullResults results;
        Camera::StandardCull(camera, results);
        return VisibleNames(results);
    };
    const std::vector<std::string> alone = cull();
    ASSERT_GT(alone.size(), 100u);
    ASSERT_LT(alone.size(), 5000u);
    StopJobSystem();
    StartJobSystem(3);
    ASSERT_EQ(GetWorkerThreadCount(), 2u);
    const std::vector<std::string> workers = cull();
    StopJobSystem();
    StartJobSystem(1);
    EXPECT_EQ(workers, alone);
}

TEST(CullingShadowLights, RecordsOnlyForLightsWhoseShadowsMatter) {
    ActiveLights lights;
    auto add = [&lights](bool reach, bool lit, int32_t shadows) {
        ActiveLight light;
        light.shadowsReachReceivers = reach;
        light.lightsVisibleGeometry = lit;
        light.shadowType = shadows;
        light.shadowedLightIndex = 7;
        lights.lights.push_back(light);
    };
    add(true, true, 1);
    add(true, false, 2);
    add(true, true, 0);
    add(true, true, 2);
    dynamic_array<ShadowedLightRecord> records;
    AssignShadowCasterLightRecords(lights, records, 1, 4);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].activeLightIndex, 3u);
    EXPECT_EQ(lights.lights[0].shadowedLightIndex, 7); // outside the range
    EXPECT_EQ(lights.lights[1].shadowedLightIndex, -1);
    EXPECT_EQ(lights.lights[2].shadowedLightIndex, -1);
    EXPECT_EQ(lights.lights[3].shadowedLightIndex, 0);
}

} // namespace
