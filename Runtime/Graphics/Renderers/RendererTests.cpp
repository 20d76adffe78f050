#include "Runtime/Graphics/Renderers/Renderer.h"

#include "Runtime/Graphics/Renderers/RendererFixture.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Tests/Support/SerializedObject.h"

#include <gtest/gtest.h>

namespace {

using RendererTesting::EventLog;
using RendererTesting::RendererFixture;

TEST(RendererSorting, SortingValueHalvesWrapEachPart) {
    struct Case {
        int32_t layerValue;
        int16_t order;
        uint32_t expected;
    };
    const Case cases[] = {
        {-1, 5, 0x7FFF8005u}, {0, -32768, 0x80000000u}, {0, 32767, 0x8000FFFFu},
        {0, 0, 0x80008000u},  {2, -1, 0x80027FFFu},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BaseRenderer::ComputeSortingValue(c.layerValue, c.order), c.expected)
            << c.layerValue << " " << c.order;
    }
}

class RendererTest : public RendererFixture {};

TEST_F(RendererTest, SortingLayersByUniqueIDAndTheirValues) {
    m_Tags->SetSortingLayers({{EngineString("Back"), 11}, {EngineString("Default"), 0}, {EngineString("Front"), 22}});
    MeshRenderer& renderer = MakeMeshRenderer(false);
    renderer.SetSortingOrder(5);
    renderer.SetSortingLayerID(11);
    EXPECT_EQ(renderer.GetSortingLayerValue(), -1);
    EXPECT_EQ(renderer.GetSortingValue(), 0x7FFF8005u);
    EXPECT_EQ(renderer.GetSortingLayerName(), "Back");

    renderer.SetSortingLayerID(99);
    EXPECT_EQ(
        log.Count("Invalid layer id. Please use the unique id of the layer (which is not the same as its index in "
                  "the list)."),
        1u);
    renderer.SetSortingLayerID(99);
    EXPECT_EQ(log.Count("Invalid layer id"), 2u) << "once per call";
    EXPECT_EQ(renderer.GetSortingLayerID(), 11);
    EXPECT_EQ(renderer.GetSortingValue(), 0x7FFF8005u);

    renderer.SetSortingLayerName("Front");
    EXPECT_EQ(renderer.GetSortingValue(), 0x80018005u);
    renderer.SetSortingLayerName("Nowhere");
    EXPECT_EQ(renderer.GetSortingLayerID(), 0);
    EXPECT_EQ(renderer.GetSortingLayerName(), "Default");
}

TEST_F(RendererTest, AcquiringAnInstanceBeyondTheSlotsGrowsTheListWithEmptySlots) {
    MeshRenderer& renderer = MakeMeshRenderer(false);
    ASSERT_EQ(renderer.GetMaterialCount(), 1) << "a new component has one empty slot";
    Direv::Material* instance = renderer.AcquireMaterialInstance(3, false);
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(renderer.GetMaterialCount(), 4);
    EXPECT_EQ(renderer.GetMaterialID(1), 0);
    EXPECT_EQ(renderer.GetMaterialID(2), 0);
    EXPECT_EQ(renderer.GetMaterialID(3), instance->GetInstanceID());
    EXPECT_NE(std::string(instance->GetName()).find(" (Instance)"), std::string::npos);
    EXPECT_EQ(renderer.AcquireMaterialInstance(3, false), instance) << "it already belongs to the renderer";
    DestroySingleObject(instance);
}

TEST_F(RendererTest, StaticBatchSubsetsFollowTheMaterialCount) {
    MeshRenderer& batched = MakeMeshRenderer(false);
    batched.SetSubsetIndex(0, 7);
    batched.SetMaterialCount(3);
    ASSERT_EQ(batched.GetSubsetIndices().size(), 3u);
    EXPECT_EQ(batched.GetSubsetIndex(0), 7);
    EXPECT_EQ(batched.GetSubsetIndex(1), 1);
    EXPECT_EQ(batched.GetSubsetIndex(2), 2);
    batched.SetSubsetIndex(5, 9); // outside the list: dropped
    EXPECT_EQ(batched.GetSubsetIndices().size(), 3u);

    MeshRenderer& plain = MakeMeshRenderer(false);
    plain.SetMaterialCount(4);
    EXPECT_TRUE(plain.GetSubsetIndices().empty());
    EXPECT_EQ(plain.GetSubsetIndex(3), 3);
}

TEST_F(RendererTest, StoredFormRoundTripsWithItsFlagsAndTypes) {
    Direv::Material* material = MakeMaterial();
    MeshRenderer& source = MakeMeshRenderer(false);
    source.SetMaterialCount(2);
    source.SetMaterialID(material->GetInstanceID(), 1);
    source.SetSubsetIndex(1, 3);
    source.SetCastShadows(2);
    source.SetLightmapIndex(4);
    source.SetLightmapST(Vector4f(2, 3, 4, 5));
    source.SetLightProbeUsage(0);
    source.SetSortingOrder(-7);

    MeshRenderer& copy = MakeMeshRenderer(false);
    ASSERT_TRUE(TestSupport::CopyThroughStream(source, copy));
    EXPECT_EQ(copy.GetMaterialCount(), 2);
    EXPECT_EQ(copy.GetMaterialID(1), material->GetInstanceID());
    EXPECT_EQ(copy.GetSubsetIndex(1), 3);
    EXPECT_EQ(copy.GetCastShadows(), 2);
    EXPECT_EQ(copy.GetLightmapIndex(), 4);
    EXPECT_EQ(copy.GetDynamicLightmapIndex(), kNoLightmap);
    EXPECT_EQ(copy.GetLightmapST(), Vector4f(2, 3, 4, 5));
    EXPECT_EQ(copy.GetLightProbeUsage(), 0);
    EXPECT_EQ(copy.GetSortingOrder(), -7);

    TestSupport::StoredData stored = TestSupport::StoreObject(source);
    for (const char* field :
         {"m_LightmapIndex", "m_LightmapIndexDynamic", "m_LightmapTilingOffset", "m_LightmapTilingOffsetDynamic"}) {
        TypeTreeIterator node = FindTypeTreeNode(stored.tree.Root(), field);
        ASSERT_FALSE(node.IsEnd()) << field;
        EXPECT_EQ(node.Node().metaFlags & 0x800001u, 0x800001u) << field;
    }
    EXPECT_EQ(FindTypeTreeNode(stored.tree.Root(), "m_LightmapTilingOffset").Node().metaFlags & 0x200000u, 0x200000u);
    EXPECT_STREQ(FindTypeTreeNode(stored.tree.Root(), "m_UseLightProbes").TypeName(), "bool");
    EXPECT_STREQ(FindTypeTreeNode(stored.tree.Root(), "m_SortingOrder").TypeName(), "SInt16");
    EXPECT_STREQ(FindTypeTreeNode(stored.tree.Root(), "m_AdditionalVertexStreams").TypeName(), "PPtr<Mesh>");
}

TEST_F(RendererTest, ActiveRendererIsRegisteredAtTheNextRefresh) {
    MeshRenderer& renderer = MakeMeshRenderer(false);
    EXPECT_FALSE(renderer.IsInScene());
    EXPECT_TRUE(renderer.IsPendingRefresh());
    ProcessPendingRendererRefreshes(false);
    ASSERT_TRUE(renderer.IsInScene());
    SceneCullingRegistry& registry = GetSceneCullingRegistry();
    EXPECT_EQ(registry.GetNode(renderer.GetSceneHandle()).renderer, static_cast<BaseRenderer*>(&renderer));
    EXPECT_EQ(registry.GetNode(renderer.GetSceneHandle()).layer, 0);
}

TEST_F(RendererTest, DisablingAVisibleRendererRemovesItAndReenablingWaitsForTheRefresh) {
    MeshRenderer& renderer = MakeMeshRenderer();
    const size_t nodes = GetSceneCullingRegistry().GetNodeCount();
    renderer.NotifyVisible();
    EventLog events;
    AddEvent(renderer, &EventLog::Record, &events);

    renderer.SetEnabled(false);
    EXPECT_FALSE(renderer.IsInScene());
    EXPECT_FALSE(renderer.IsVisible());
    EXPECT_EQ(GetSceneCullingRegistry().GetNodeCount(), nodes - 1);
    EXPECT_EQ(events.kinds, (std::vector<int32_t>{1, 1}));

    renderer.SetEnabled(true);
    EXPECT_FALSE(renderer.IsInScene());
    ProcessPendingRendererRefreshes(false);
    EXPECT_TRUE(renderer.IsInScene());
    RemoveEvent(renderer, &EventLog::Record, &events);
}

TEST_F(RendererTest, RendererRelinkedDuringTheWalkWaitsForTheDeferredList) {
    MeshRenderer& loaded = MakeMeshRenderer(true, "loaded");
    MeshRenderer& other = MakeMeshRenderer(false, "other");
    other.SetPendingRefresh(false);
    // The stored form turns the registered, visible renderer off; loaded from disk, it is only linked, and
    // the walk's refresh removes it, telling its listeners while the walk runs.
    MeshRenderer& disabled = MakeMeshRenderer(false, "disabled");
    disabled.SetEnabled(false);
    ASSERT_TRUE(TestSupport::CopyThroughStream(disabled, loaded));
    loaded.NotifyVisible();
    loaded.AfterLoad(kDidLoadFromDisk);
    ASSERT_TRUE(loaded.IsInScene());
    ASSERT_TRUE(loaded.IsPendingRefresh());
    struct Relink {
        MeshRenderer* target;
        static void Run(void* userData, Object*, int32_t) {
            static_cast<Relink*>(userData)->target->SetPendingRefresh(true);
        }
    } relink{&other};
    AddEvent(loaded, &Relink::Run, &relink);

    ProcessPendingRendererRefreshes(false);
    EXPECT_FALSE(loaded.IsInScene());
    EXPECT_FALSE(other.IsInScene()) << "linked during the walk";
    EXPECT_EQ(GetDeferredRendererCount(), 1u);
    ProcessPendingRendererRefreshes(false);
    EXPECT_FALSE(other.IsInScene()) << "a refresh without the deferred list leaves it";
    ProcessPendingRendererRefreshes(true);
    EXPECT_TRUE(other.IsInScene());
    EXPECT_EQ(GetDeferredRendererCount(), 0u);
    RemoveEvent(loaded, &Relink::Run, &relink);
}

TEST_F(RendererTest, BoundsChangesQueueTheNodeOnce) {
    MeshRenderer& renderer = MakeMeshRenderer();
    SceneCullingRegistry& registry = GetSceneCullingRegistry();
    registry.UpdateDirtyBounds();
    renderer.MarkBoundsDirty();
    renderer.MarkBoundsDirty();
    renderer.OnTransformChanged();
    size_t queued = 0;
    for (SceneHandle handle : registry.GetDirtyList()) {
        queued += handle == renderer.GetSceneHandle() ? 1 : 0;
    }
    EXPECT_EQ(queued, 1u);
    registry.UpdateDirtyBounds();
    EXPECT_TRUE(registry.GetDirtyList().empty());
    EXPECT_FALSE(registry.GetNode(renderer.GetSceneHandle()).boundsDirty);
}

TEST_F(RendererTest, VisibilityIsToldOncePerFrameAndInvisibilityAFrameLater) {
    MeshRenderer& renderer = MakeMeshRenderer();
    SceneCullingRegistry& registry = GetSceneCullingRegistry();
    const int32_t handle = renderer.GetSceneHandle();
    EventLog events;
    AddEvent(renderer, &EventLog::Record, &events);

    registry.RollVisibilityStates();
    registry.NotifySceneCulled(nullptr, 0, &handle, 1); // camera 1
    registry.NotifySceneCulled(nullptr, 0, &handle, 1); // camera 2, same frame
    EXPECT_EQ(events.kinds, (std::vector<int32_t>{0}));
    EXPECT_TRUE(renderer.IsVisible());

    registry.RollVisibilityStates();
    registry.NotifySceneCulled(nullptr, 0, &handle, 1); // still seen: nothing new
    EXPECT_EQ(events.kinds, (std::vector<int32_t>{0}));

    registry.RollVisibilityStates(); // a frame in which nobody saw it follows
    EXPECT_EQ(events.kinds, (std::vector<int32_t>{0}));
    registry.RollVisibilityStates();
    EXPECT_EQ(events.kinds, (std::vector<int32_t>{0, 1}));
    EXPECT_FALSE(renderer.IsVisible());
    RemoveEvent(renderer, &EventLog::Record, &events);
}

// --- The scene culling registry on its own ---

class CountingRenderer : public BaseRenderer {
public:
    CountingRenderer() : BaseRenderer(kRendererIntermediate) {
        m_TransformDirty = m_BoundsDirty = 0;
        m_WorldMatrix.SetIdentity();
    }
    void DrawSubset(int32_t, const ChannelAssigns&) override {}
    int32_t GetLayer() const override { return 3; }
    int32_t GetMaterialCount() const override { return 0; }
    int32_t GetMaterialID(int32_t) const override { return 0; }
    void RefreshTransformAndBounds() override {}
    int32_t handle = -1;
};

class SceneCullingRegistryTest : public testing::Test {
protected:
    void SetUp() override {
        TestSupport::EnsureObjectModel();
        m_RenderersCallback = SceneCullingRegistry::GetHandleMovedCallback();
        SceneCullingRegistry::SetHandleMovedCallback([](BaseRenderer& renderer, SceneHandle handle) {
            static_cast<CountingRenderer&>(renderer).handle = handle;
        });
        for (CountingRenderer& renderer : renderers) {
            renderer.handle = registry.AddRenderer(renderer);
        }
    }
    // The renderer class's callback is put back for the tests that follow.
    void TearDown() override { SceneCullingRegistry::SetHandleMovedCallback(m_RenderersCallback); }

    SceneCullingRegistry::HandleMovedFunction m_RenderersCallback = nullptr;
    CountingRenderer renderers[5];
    SceneCullingRegistry registry;
    TestSupport::LogCapture log;
};

TEST_F(SceneCullingRegistryTest, RemovalMovesTheLastNodeIntoTheGap) {
    EXPECT_EQ(registry.RemoveNode(3), &renderers[3]);
    ASSERT_EQ(registry.GetNodeCount(), 4u);
    EXPECT_EQ(registry.GetNode(3).renderer, &renderers[4]);
    EXPECT_EQ(renderers[4].handle, 3);
    EXPECT_EQ(registry.GetNode(3).layer, 3);

    renderers[2].handle = 2;
    EXPECT_EQ(registry.RemoveNode(3), &renderers[4]); // the last node: the arrays only shrink
    EXPECT_EQ(registry.GetNodeCount(), 3u);
    EXPECT_EQ(renderers[2].handle, 2);
}

TEST_F(SceneCullingRegistryTest, RemovalsUnderTheLockWaitAndRunHighestFirst) {
    registry.LockCallbacks(true);
    registry.RemoveNode(1);
    registry.RemoveNode(4);
    CountingRenderer late;
    EXPECT_EQ(registry.AddRenderer(late), -1) << "no additions under the lock";
    EXPECT_EQ(registry.GetNodeCount(), 5u);
    EXPECT_TRUE(registry.GetNode(1).pendingRemoval);
    registry.LockCallbacks(false);

    registry.ProcessPendingRemovals();
    // 4 went first (the last node), then 1 took node 3.
    ASSERT_EQ(registry.GetNodeCount(), 3u);
    EXPECT_EQ(registry.GetNode(0).renderer, &renderers[0]);
    EXPECT_EQ(registry.GetNode(1).renderer, &renderers[3]);
    EXPECT_EQ(registry.GetNode(2).renderer, &renderers[2]);
    EXPECT_EQ(renderers[3].handle, 1);
    EXPECT_TRUE(registry.GetPendingRemovals().empty());
}

TEST_F(SceneCullingRegistryTest, OutOfRangeHandlesAreRefused) {
    EXPECT_EQ(registry.RemoveNode(5), nullptr);
    EXPECT_EQ(registry.RemoveNode(-1), nullptr);
    EXPECT_EQ(log.Count("Invalid SceneHandle"), 2u);
    EXPECT_EQ(registry.GetNodeCount(), 5u);
}

TEST_F(SceneCullingRegistryTest, APendingRemovalMovedByAnotherRemovalKeepsItsPlaceInTheQueue) {
    registry.LockCallbacks(true);
    registry.RemoveNode(4);
    registry.LockCallbacks(false);
    renderers[4].handle = -1; // its renderer let go of it
    registry.RemoveNode(0);   // moves node 4 into slot 0
    EXPECT_EQ(renderers[4].handle, -1) << "a node waiting for removal belongs to no renderer";
    registry.ProcessPendingRemovals();
    ASSERT_EQ(registry.GetNodeCount(), 3u);
    for (size_t i = 0; i < registry.GetNodeCount(); ++i) {
        EXPECT_NE(registry.GetNode(SceneHandle(i)).renderer, &renderers[4]);
    }
}

// --- Render nodes ---

TEST_F(RendererTest, RenderNodeCarriesMaterialsSubsetsFlagsAndTheBlock) {
    Direv::Material* first = MakeMaterial();
    Direv::Material* third = MakeMaterial();
    first->SetTag(GetShaderTagID("RenderType"), GetShaderTagID("Opaque"));
    MeshRenderer& renderer = MakeMeshRenderer();
    renderer.SetMesh(MakeMesh(3)->GetInstanceID());
    renderer.SetMaterialCount(3);
    renderer.SetMaterialID(first->GetInstanceID(), 0);
    renderer.SetMaterialID(third->GetInstanceID(), 2);
    renderer.SetCastShadows(2);
    renderer.SetReceiveShadows(true);
    ShaderPropertySheet block(kMemTempAlloc);
    block.SetFloat(FastPropertyName("_Glossiness"), 0, 0.25f);
    block.UpdateHash();
    renderer.SetPropertyBlock(block);

    Direv::Material* fallback = Direv::Material::GetDefaultMaterial();
    ASSERT_NE(fallback, nullptr);
    SharedMaterialData* shared[3] = {first->AcquireSharedMaterialData(), fallback->AcquireSharedMaterialData(),
                                     third->AcquireSharedMaterialData()};
    int counts[3];
    for (int i = 0; i < 3; ++i) {
        counts[i] = shared[i]->GetRefCount();
    }
    const int sheetCount = renderer.GetCustomProperties()->GetRefCount();
    {
        RenderNodeQueue queue;
        const int32_t index = renderer.AppendRenderNode(queue, -1, -1, GetShaderTagID("RenderType"));
        ASSERT_EQ(index, 0);
        const RenderNode& node = queue.GetRenderNode(index);
        EXPECT_EQ(node.materialCount, 3);
        EXPECT_EQ(node.flags, kRenderNodeSupportsBatch | kRenderNodeTwoSidedShadows | kRenderNodeReceivesShadows);
        EXPECT_EQ(node.rendererType, kRendererMesh);
        EXPECT_EQ(node.renderer, static_cast<BaseRenderer*>(&renderer));
        EXPECT_EQ(node.reflectionProbeHandle, -1);
        EXPECT_EQ(node.reflectionProbeIndex, -1);
        EXPECT_NE(node.propertyHash, 0u);
        EXPECT_EQ(node.propertyHash, uint32_t(renderer.GetCustomProperties()->GetHash()));
        const RenderNodeMaterial* materials = queue.GetMaterials(index);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(materials[i].sharedData, shared[i]) << i;
        }
        EXPECT_EQ(materials[0].tagValue, GetShaderTagID("Opaque"));
        EXPECT_EQ(materials[1].tagValue, -1);
        EXPECT_EQ(queue.GetSubsetIndices(index)[2], 2u);

        // The node keeps the values it was built with.
        const ShaderPropertySheet* built = node.propertySheet;
        block.SetFloat(FastPropertyName("_Glossiness"), 0, 0.75f);
        block.UpdateHash();
        renderer.SetPropertyBlock(block);
        EXPECT_NE(renderer.GetCustomProperties(), built);
        EXPECT_FLOAT_EQ(built->GetFloatAt(0), 0.25f);
        queue.Release();
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(shared[i]->GetRefCount(), counts[i]) << i;
        ThreadSharedObject::Release(shared[i]);
    }
    EXPECT_EQ(renderer.GetCustomProperties()->GetRefCount(), sheetCount);

    renderer.ClearPropertyBlock();
    RenderNodeQueue queue;
    renderer.AppendRenderNode(queue, -1, -1, -1);
    EXPECT_EQ(queue.GetRenderNode(0).propertyHash, 0u);
    EXPECT_EQ(queue.GetRenderNode(0).propertySheet, nullptr);
}

TEST_F(RendererTest, SameBlockHashDoesNotCopy) {
    MeshRenderer& renderer = MakeMeshRenderer();
    ShaderPropertySheet block(kMemTempAlloc);
    block.SetFloat(FastPropertyName("_Glossiness"), 0, 1.0f);
    block.UpdateHash();
    renderer.SetPropertyBlock(block);
    ShaderPropertySheet* sheet = renderer.GetCustomProperties();
    renderer.SetPropertyBlock(block);
    EXPECT_EQ(renderer.GetCustomProperties(), sheet);
}

} // namespace
