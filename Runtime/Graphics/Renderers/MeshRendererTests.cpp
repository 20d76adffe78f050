#include "Runtime/Graphics/Renderers/MeshRenderer.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Renderers/RendererBounds.h"
#include "Runtime/Graphics/Renderers/RendererFixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using RendererTesting::RendererFixture;

class MeshRendererTest : public RendererFixture {
protected:
    MeshFilter& AddFilter(MeshRenderer& renderer) {
        return *static_cast<MeshFilter*>(AddComponentByClassName(renderer.GetGameObject(), "MeshFilter"));
    }
    static ChannelAssigns PositionOnly() {
        ChannelAssigns channels;
        channels.Bind(kShaderChannelVertex, 0);
        return channels;
    }
};

TEST_F(MeshRendererTest, StaticBatchSubsetsBoundTheirSubMeshesOnly) {
    MeshRenderer& renderer = MakeMeshRenderer();
    renderer.SetMesh(MakeMesh(10)->GetInstanceID());
    renderer.SetMaterialCount(3);
    renderer.SetSubsetIndex(0, 4);
    renderer.SetSubsetIndex(1, 5);
    renderer.SetSubsetIndex(2, 9);
    const AABB& bounds = renderer.GetLocalBounds();
    EXPECT_EQ(bounds.GetMin(), Vector3f(40, 0, 0));
    EXPECT_EQ(bounds.GetMax(), Vector3f(91, 1, 0));
}

TEST_F(MeshRendererTest, ANewMeshDropsTheSubsetsAndMovesTheUser) {
    MeshRenderer& renderer = MakeMeshRenderer();
    MeshFilter& filter = AddFilter(renderer);
    Mesh* first = MakeMesh(3);
    Mesh* second = MakeMesh(3);
    filter.SetSharedMesh(first->GetInstanceID());
    renderer.SetMaterialCount(2);
    renderer.SetSubsetIndex(0, 2);
    renderer.GetWorldBounds();

    filter.SetSharedMesh(first->GetInstanceID());
    EXPECT_EQ(renderer.GetSubsetIndex(0), 2) << "the same mesh again changes nothing";
    EXPECT_FALSE(renderer.IsBoundsDirty());

    filter.SetSharedMesh(second->GetInstanceID());
    EXPECT_TRUE(renderer.GetSubsetIndices().empty());
    EXPECT_TRUE(renderer.IsTransformDirty());
    EXPECT_TRUE(renderer.IsBoundsDirty());
    EXPECT_EQ(first->GetObjectUserCount(), 0u);
    EXPECT_EQ(second->GetObjectUserCount(), 1u);
    EXPECT_EQ(renderer.GetCachedMesh(), second);
}

TEST_F(MeshRendererTest, MeshEditsAndDeletionReachTheRenderer) {
    MeshRenderer& renderer = MakeMeshRenderer();
    Mesh* mesh = MakeMesh(1);
    renderer.SetMesh(mesh->GetInstanceID());
    EXPECT_EQ(renderer.GetLocalBounds().GetMax(), Vector3f(1, 1, 0));
    const Vector3f wider[3] = {{0, 0, 0}, {4, 0, 0}, {0, 1, 0}};
    mesh->SetVertices(wider, 3);
    mesh->RecalculateBoundsAndNotify();
    EXPECT_EQ(renderer.GetLocalBounds().GetMax(), Vector3f(4, 1, 0));

    Forget(mesh);
    DestroySingleObject(mesh);
    EXPECT_EQ(renderer.GetCachedMesh(), nullptr);
    RenderNodeQueue queue;
    EXPECT_EQ(renderer.AppendRenderNode(queue, -1, -1, -1), -1) << "no mesh, no node";
}

TEST_F(MeshRendererTest, RendererAddedAfterTheFilterTakesItsMesh) {
    Transform& transform = MakeObject();
    auto* filter = static_cast<MeshFilter*>(AddComponentByClassName(transform.GetGameObject(), "MeshFilter"));
    Mesh* mesh = MakeMesh(1);
    filter->SetSharedMesh(mesh->GetInstanceID());
    auto* renderer = static_cast<MeshRenderer*>(AddComponentByClassName(transform.GetGameObject(), "MeshRenderer"));
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetMeshID(), mesh->GetInstanceID());
    EXPECT_TRUE(renderer->IsMeshUser());
}

TEST_F(MeshRendererTest, AdditionalStreamsFollowTheMeshStreams) {
    MeshRenderer& renderer = MakeMeshRenderer();
    Mesh* mesh = MakeMesh(1);
    const uint32_t positionAndColor = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    mesh->ResizeVertices(3, positionAndColor, 0, DefaultChannelFormats, SkinnedStreamsLayout);
    Mesh* extra = MakeMesh(1);
    const float uvs[6] = {0, 0, 1, 0, 0, 1};
    extra->SetUv(0, uvs, 3);
    renderer.SetMesh(mesh->GetInstanceID());
    renderer.SetAdditionalVertexStreams(extra->GetInstanceID());

    RenderNodeQueue queue;
    const int32_t index = renderer.AppendRenderNode(queue, -1, -1, -1);
    ASSERT_GE(index, 0);
    const auto& data = *queue.GetData<MeshRenderNodeData>(uint32_t(queue.GetRenderNode(index).drawDataOffset));
    MeshBuffers buffers;
    ASSERT_TRUE(BuildMeshNodeDrawBuffers(data, positionAndColor, buffers));
    const SharedMeshRenderingData& own = mesh->GetRenderingData();
    const SharedMeshRenderingData& added = extra->GetRenderingData();
    ASSERT_EQ(buffers.streamCount, 3u);
    EXPECT_EQ(buffers.streams[0].buffer, own.streams[0].buffer);
    EXPECT_EQ(buffers.streams[1].buffer, own.streams[1].buffer);
    EXPECT_EQ(buffers.streams[2].buffer, added.streams[0].buffer);
    EXPECT_NE(buffers.streams[1].buffer, nullptr);
    queue.Release();
}

TEST_F(MeshRendererTest, NodeCallbackDrawsItsSubMeshWithTheNodeMatrix) {
    MeshRenderer& renderer = MakeMeshRenderer();
    renderer.GetRenderTransform()->SetLocalPosition(Vector3f(0, 5, 0));
    renderer.SetMesh(MakeMesh(3)->GetInstanceID());
    RenderNodeQueue queue;
    const int32_t index = renderer.AppendRenderNode(queue, -1, -1, -1);
    const RenderNode& node = queue.GetRenderNode(index);
    ASSERT_NE(node.drawCallback, nullptr);
    device.draws.clear();
    node.drawCallback(queue, index, PositionOnly(), 7);
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].indices, (std::vector<uint16_t>{6, 7, 8})) << "index 7 of three is the last";
    EXPECT_EQ(device.GetWorldMatrix().GetPosition(), Vector3f(0, 5, 0));
    queue.Release();
}

// --- Bounds from a game object ---

void ExpectBox(const AABB& box, const Vector3f& center, const Vector3f& extent) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(box.m_Center[i], center[i], 1e-5f) << i;
        EXPECT_NEAR(box.m_Extent[i], extent[i], 1e-5f) << i;
    }
}

TEST_F(MeshRendererTest, GameObjectBoundsComeFromItsFirstRenderer) {
    AABB box(Vector3f(1, 2, 3), Vector3f(1, 1, 1));
    EXPECT_FALSE(GetRendererWorldBounds(MakeObject("bare").GetGameObject(), box));
    EXPECT_EQ(box, AABB::zero);
    MeshRenderer& empty = MakeMeshRenderer(true, "no mesh");
    box = AABB(Vector3f(1, 2, 3), Vector3f(1, 1, 1));
    EXPECT_FALSE(GetRendererBoundsInLocalSpace(empty.GetGameObject(), box));
    EXPECT_EQ(box, AABB::zero);

    MeshRenderer& renderer = MakeMeshRenderer();
    renderer.SetMesh(MakeMesh(1)->GetInstanceID());
    Transform& transform = *renderer.GetGameObject().GetTransformComponent();
    transform.SetLocalPosition(Vector3f(0, 5, 0));
    transform.SetLocalScale(Vector3f(2, 2, 2));
    ASSERT_TRUE(GetRendererWorldBounds(renderer.GetGameObject(), box));
    ExpectBox(box, Vector3f(1, 6, 0), Vector3f(1, 1, 0));
    ASSERT_TRUE(GetRendererBoundsInLocalSpace(renderer.GetGameObject(), box));
    ExpectBox(box, Vector3f(0.5f, 0.5f, 0), Vector3f(0.5f, 0.5f, 0));

    // A statically batched renderer's bounds are in its batch root's space (here the identity).
    renderer.SetSubsetIndex(0, 0);
    ASSERT_TRUE(GetRendererBoundsInLocalSpace(renderer.GetGameObject(), box));
    ExpectBox(box, Vector3f(0.25f, -2.25f, 0), Vector3f(0.25f, 0.25f, 0));
}

// --- Immediate draws ---

TEST_F(MeshRendererTest, SubMeshIndexIsClampedToTheMesh) {
    Mesh* mesh = MakeMesh(3);
    struct Case {
        int32_t index;
        uint16_t firstIndex;
    };
    for (const Case& c : {Case{7, 6}, Case{-2, 0}, Case{1, 3}}) {
        device.draws.clear();
        DrawMesh(PositionOnly(), *mesh, c.index);
        ASSERT_EQ(device.draws.size(), 1u) << c.index;
        EXPECT_EQ(device.draws[0].indices.front(), c.firstIndex) << c.index;
    }
    device.draws.clear();
    Matrix4x4f identity;
    DrawMeshWithMatrix(PositionOnly(), *mesh, identity.SetIdentity(), -1, 0);
    EXPECT_EQ(device.draws.size(), 3u) << "-1 draws every sub-mesh";
}

TEST_F(MeshRendererTest, DynamicBufferDrawCopiesTheMeshOnTheDevicesThatNeedIt) {
    Mesh* mesh = MakeMesh(2);
    const uint32_t position = 1u << kShaderChannelVertex;
    device.draws.clear();
    DrawMeshThroughDynamicVBO(PositionOnly(), *mesh, position);
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_FALSE(device.draws[0].dynamic) << "other devices draw sub-mesh 0 from the mesh's buffers";
    EXPECT_EQ(device.draws[0].indexCount, 3u);

    device.UseRenderer(0);
    device.draws.clear();
    DrawMeshThroughDynamicVBO(PositionOnly(), *mesh, position);
    ASSERT_EQ(device.draws.size(), 1u);
    const auto& draw = device.draws[0];
    EXPECT_TRUE(draw.dynamic);
    EXPECT_EQ(draw.vertexStride, 12u);
    EXPECT_EQ(draw.vertexCount, 6u);
    EXPECT_EQ(draw.indices, (std::vector<uint16_t>{0, 1, 2, 3, 4, 5}));
    ASSERT_EQ(draw.vertices.size(), 6u * 12u);
    float fourth[3];
    std::memcpy(fourth, draw.vertices.data() + 3 * 12, sizeof(fourth));
    EXPECT_EQ(Vector3f(fourth[0], fourth[1], fourth[2]), Vector3f(10, 0, 0));
}

TEST_F(MeshRendererTest, ProceduralDrawsCheckTheDeviceAndCount) {
    GraphicsCaps& caps = GetGraphicsCaps();
    const GraphicsCaps saved = caps;
    caps.gles.hasInstancing = false;
    caps.gles.hasIndirectDraw = false;
    GfxDeviceStats::DrawStats& stats = device.GetFrameStats().frame.draws;
    const GfxDeviceStats::DrawStats before = stats;

    DrawProcedural(kPrimitiveTriangles, 6, 2);
    EXPECT_EQ(log.Count("Can't do instanced Graphics.DrawProcedural"), 1u);
    EXPECT_TRUE(device.nullDraws.empty());
    DrawProcedural(kPrimitiveTriangles, 6, 1);
    ASSERT_EQ(device.nullDraws.size(), 1u);
    EXPECT_EQ(device.nullDraws[0].vertexCount, 6);
    EXPECT_EQ(stats.calls, before.calls + 1);
    EXPECT_EQ(stats.vertices, before.vertices + 6);

    DrawProceduralIndirect(kPrimitiveTriangles, 5, 16);
    EXPECT_EQ(log.Count("Can't do indirect Graphics.DrawProcedural"), 1u);
    caps.gles.hasInstancing = true;
    caps.gles.hasIndirectDraw = true;
    DrawProceduralIndirect(kPrimitiveTriangles, 0, 16);
    EXPECT_EQ(log.Count("Graphics.DrawProcedural with invalid buffer"), 1u);
    DrawProceduralIndirect(kPrimitiveTriangles, 5, 16);
    ASSERT_EQ(device.nullDraws.size(), 2u);
    EXPECT_EQ(device.nullDraws[1].argumentsBuffer, 5u);
    EXPECT_EQ(device.nullDraws[1].argumentsOffset, 16u);
    EXPECT_EQ(stats.calls, before.calls + 2);
    caps = saved;
}

} // namespace
