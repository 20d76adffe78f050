#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFixture.h"
#include "Runtime/Objects/GameObject.h"

#include <gtest/gtest.h>

#include <vector>

using MeshTesting::MeshFixture;

namespace {

class MeshEditing : public MeshFixture {};
class MeshUpload : public MeshFixture {};

std::vector<uint32_t> IndicesOf(const Mesh& mesh, int32_t subMesh) {
    dynamic_array<uint32_t> out(kMemTempAlloc);
    mesh.GetIndices(subMesh, out);
    return std::vector<uint32_t>(out.begin(), out.end());
}

} // namespace

TEST_F(MeshEditing, ANewMeshHasOneEmptyTriangleSubMesh) {
    Mesh* mesh = MakeMesh();
    EXPECT_EQ(mesh->GetSubMeshCount(), 1);
    EXPECT_EQ(mesh->GetSubMesh(0).topology, kPrimitiveTriangles);
    EXPECT_EQ(mesh->GetSubMesh(0).indexCount, 0u);
    EXPECT_TRUE(mesh->IsReadable());
    EXPECT_EQ(mesh->GetLocalAABB(), AABB());
    EXPECT_EQ(mesh->GetStateFlags(), kMeshVerticesDirty | kMeshIndicesDirty);
}

TEST_F(MeshEditing, VertexCountLimitsAndShrinkingBelowUsedIndices) {
    Mesh* mesh = MakeMesh(65535);
    EXPECT_EQ(mesh->GetVertexCount(), 65535u);
    std::vector<Vector3f> more(65536, Vector3f(1, 1, 1));
    mesh->SetVertices(more.data(), 65536);
    EXPECT_EQ(log.Count("Mesh.vertices is too large. A mesh may not have more than 65000 vertices."), 1u);
    EXPECT_EQ(mesh->GetVertexCount(), 65535u);

    Mesh* small = MakeMesh(4);
    const uint32_t triangle[3] = {0, 1, 3};
    ASSERT_TRUE(small->SetTriangles(triangle, 3, 0));
    small->SetVertices(more.data(), 3);
    EXPECT_EQ(log.Count("Mesh.vertices is too small."), 1u);
    EXPECT_EQ(small->GetVertexCount(), 4u);
    const uint32_t lower[3] = {0, 1, 2};
    ASSERT_TRUE(small->SetTriangles(lower, 3, 0));
    small->SetVertices(more.data(), 3);
    EXPECT_EQ(small->GetVertexCount(), 3u);
    EXPECT_EQ(small->GetLocalAABB(), AABB(Vector3f(1, 1, 1), Vector3f(0, 0, 0))); // recomputed

    // The same count with moved positions keeps the bounds until they are recomputed.
    std::vector<Vector3f> far(3, Vector3f(10, 10, 10));
    small->SetVertices(far.data(), 3);
    EXPECT_EQ(small->GetLocalAABB().m_Center, Vector3f(1, 1, 1));
    small->RecalculateBounds();
    EXPECT_EQ(small->GetLocalAABB().m_Center, Vector3f(10, 10, 10));
}

TEST_F(MeshEditing, SetTrianglesRefusesBadInput) {
    Mesh* mesh = MakeMesh(3);
    struct Case {
        std::vector<uint32_t> indices;
        int32_t subMesh;
        const char* message;
    };
    const Case cases[] = {
        {{0, 1, 2, 0}, 0, "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3."},
        {{0, 1, 3},
         0,
         "Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: 3, VertexCount: "
         "3"},
        {{0, 1, 2}, 1, "Failed setting triangles. Submesh index is out of bounds."},
    };
    for (const Case& c : cases) {
        log.Clear();
        EXPECT_FALSE(mesh->SetTriangles(c.indices.data(), uint32_t(c.indices.size()), c.subMesh)) << c.message;
        EXPECT_EQ(log.Count(c.message), 1u) << c.message;
        EXPECT_TRUE(mesh->GetIndexBuffer().empty());
    }
    EXPECT_FALSE(mesh->SetIndices(nullptr, 3, 0, kPrimitiveTriangles, 0));
    EXPECT_TRUE(log.Has("failed setting triangles. triangles is NULL"));
}

TEST_F(MeshEditing, IndicesOfOneSubMeshMoveTheNextOnes) {
    Mesh* mesh = MakeMesh(6);
    mesh->SetSubMeshCount(2);
    const uint32_t first[3] = {0, 1, 2};
    const uint32_t second[3] = {3, 4, 5};
    ASSERT_TRUE(mesh->SetTriangles(first, 3, 0));
    ASSERT_TRUE(mesh->SetTriangles(second, 3, 1));
    EXPECT_EQ(mesh->GetSubMesh(1).firstByte, 6u);
    const uint32_t six[6] = {0, 1, 2, 2, 1, 3};
    ASSERT_TRUE(mesh->SetTriangles(six, 6, 0));
    EXPECT_EQ(mesh->GetSubMesh(1).firstByte, 6u + 2 * (6 - 3));
    EXPECT_EQ(IndicesOf(*mesh, 1), (std::vector<uint32_t>{3, 4, 5}));
    EXPECT_EQ(IndicesOf(*mesh, 0), (std::vector<uint32_t>{0, 1, 2, 2, 1, 3}));
    EXPECT_EQ(mesh->GetSubMesh(0).firstVertex, 0u);
    EXPECT_EQ(mesh->GetSubMesh(0).vertexCount, 4u);
    EXPECT_EQ(mesh->GetSubMesh(1).localAABB, AABB(Vector3f(4, 8, 12), Vector3f(1, 2, 3)));

    EXPECT_TRUE(IndicesOf(*mesh, 2).empty());
    EXPECT_TRUE(log.Has("Failed getting indices. Submesh index is out of bounds."));

    // Fewer sub-meshes cut the index buffer; more start at its end.
    mesh->SetSubMeshCount(1);
    EXPECT_EQ(mesh->GetIndexBuffer().size(), 12u);
    mesh->SetSubMeshCount(3);
    EXPECT_EQ(mesh->GetSubMesh(2).firstByte, 12u);
    EXPECT_EQ(mesh->GetSubMesh(1).firstByte, 12u);
    mesh->SetSubMeshCount(0);
    EXPECT_EQ(mesh->GetSubMeshCount(), 0);
    EXPECT_TRUE(mesh->GetIndexBuffer().empty());
}

TEST_F(MeshEditing, ChannelSetters) {
    Mesh* mesh = MakeMesh(2);
    const ColorRGBA32 colors[2] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    mesh->SetColors32(colors, 2);
    std::vector<Vector3f> positions(4, Vector3f(0, 0, 0));
    mesh->SetVertices(positions.data(), 4);
    ColorRGBA32 out[4];
    mesh->ExtractColors32(out);
    EXPECT_EQ(out[1], colors[1]);
    EXPECT_EQ(out[2], ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(out[3], ColorRGBA32(255, 255, 255, 255));

    const Vector3f normals[3] = {};
    mesh->SetNormals(normals, 3);
    EXPECT_TRUE(log.Has("Mesh.normals is out of bounds."));
    EXPECT_FALSE(mesh->GetVertexData().HasChannel(kShaderChannelNormal));

    log.Clear();
    const float uvs[16] = {};
    mesh->SetUv(4, uvs, 2, 4);
    mesh->SetUv(0, uvs, 5, 4);
    EXPECT_TRUE(log.Messages().empty());
    EXPECT_FALSE(mesh->GetVertexData().HasChannel(kShaderChannelTexCoord0));
    mesh->SetUv(1, uvs, 3, 2);
    EXPECT_TRUE(log.Has("Mesh.uv2 is out of bounds."));
    mesh->SetUv(1, uvs, 3, 4);
    EXPECT_EQ(mesh->GetVertexData().GetChannel(kShaderChannelTexCoord1).dimension, 3);
    mesh->SetUv(1, nullptr, 3, 0);
    EXPECT_FALSE(mesh->GetVertexData().HasChannel(kShaderChannelTexCoord1));

    mesh->SetColors32(nullptr, 0);
    EXPECT_FALSE(mesh->GetVertexData().HasChannel(kShaderChannelColor));
}

TEST_F(MeshEditing, ClearKeepsOrDropsTheLayoutAndKeepsBindPoses) {
    for (bool keep : {true, false}) {
        Mesh* mesh = MakeMesh(3);
        const Vector3f normals[3] = {};
        mesh->SetNormals(normals, 3);
        const uint32_t triangle[3] = {0, 1, 2};
        mesh->SetTriangles(triangle, 3, 0);
        Matrix4x4f pose;
        mesh->SetBindPoses(&pose, 1);
        mesh->Clear(keep);
        EXPECT_EQ(mesh->GetVertexCount(), 0u);
        EXPECT_EQ(mesh->GetChannelMask(), keep ? 0x03u : 0u) << keep;
        EXPECT_EQ(mesh->GetSubMeshCount(), 1);
        EXPECT_EQ(mesh->GetSubMesh(0).indexCount, 0u);
        EXPECT_EQ(mesh->GetBindPoses().size(), 1u);
    }
}

TEST_F(MeshEditing, SkinReductionAndBoneChecks) {
    Mesh* mesh = MakeMesh(2);
    BoneInfluence skin[2] = {{{0.5f, 0.25f, 0.25f, 0.0f}, {1, 2, 3, 0}}, {{1, 0, 0, 0}, {0, 0, 0, 0}}};
    EXPECT_FALSE(mesh->SetBoneWeights(skin, 1));
    EXPECT_TRUE(log.Has("Mesh.boneWeights is out of bounds."));
    ASSERT_TRUE(mesh->SetBoneWeights(skin, 2));
    EXPECT_EQ(mesh->GetStreamsLayout().masks[1], SkinnedStreamsLayout.masks[1]);
    const auto* two = static_cast<const BoneInfluence2*>(mesh->GetSkinInfluences(2));
    ASSERT_NE(two, nullptr);
    EXPECT_FLOAT_EQ(two[0].weight[0], 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(two[0].weight[1], 1.0f / 3.0f);
    EXPECT_EQ(two[0].boneIndex[1], 2);
    const auto* one = static_cast<const int32_t*>(mesh->GetSkinInfluences(1));
    EXPECT_EQ(one[0], 1);
    EXPECT_EQ(mesh->GetSkinInfluences(3), nullptr);

    EXPECT_TRUE(mesh->CheckBoneIndices(4));
    EXPECT_FALSE(mesh->CheckBoneIndices(3));
    skin[1].boneIndex[2] = -1;
    mesh->SetBoneWeights(skin, 2);
    EXPECT_FALSE(mesh->CheckBoneIndices(10));
    EXPECT_FALSE(mesh->CheckBoneIndices(10)); // cached until the skin changes
}

TEST_F(MeshEditing, BoneBoundsCoverTheInfluencedVerticesInBindSpace) {
    Mesh* mesh = MakeMesh(3); // (0,0,0), (1,2,3), (2,4,6)
    Matrix4x4f poses[2];
    poses[1].SetTranslate(Vector3f(10, 0, 0));
    mesh->SetBindPoses(poses, 2);
    // Bind poses without a skin: no box is filled and nothing is read past the skin.
    const dynamic_array<MinMaxBox>& empty = mesh->GetBoneBounds();
    ASSERT_EQ(empty.size(), 2u);
    EXPECT_EQ(empty[0], MinMaxBox::Inverted());

    BoneInfluence skin[3] = {
        {{1, 0, 0, 0}, {0, 0, 0, 0}}, {{0.5f, 0.5f, 0, 0}, {0, 1, 0, 0}}, {{1, 0, 0, 0}, {1, 0, 0, 0}}};
    mesh->SetBoneWeights(skin, 3);
    const dynamic_array<MinMaxBox>& bounds = mesh->GetBoneBounds();
    ASSERT_EQ(bounds.size(), 2u);
    EXPECT_EQ(bounds[0], MinMaxBox(Vector3f(0, 0, 0), Vector3f(1, 2, 3)));
    EXPECT_EQ(bounds[1], MinMaxBox(Vector3f(11, 2, 3), Vector3f(12, 4, 6)));

    skin[0].boneIndex[0] = 5;
    mesh->SetBoneWeights(skin, 3);
    EXPECT_TRUE(mesh->GetBoneBounds().empty());
    EXPECT_TRUE(log.Has("Bone influences index is not within the number of bones."));
}

TEST_F(MeshEditing, BlendShapesWidenOnlyTheWholeMeshBounds) {
    Mesh* mesh = MakeMesh(3);
    const uint32_t triangle[3] = {0, 1, 2};
    mesh->SetTriangles(triangle, 3, 0);
    BlendShapeVertex moved{Vector3f(0, 0, -5), Vector3f(0, 0, 0), Vector3f(0, 0, 0), 0};
    mesh->GetBlendShapesForWriting().vertices.push_back(moved);
    mesh->RecalculateBounds();
    EXPECT_EQ(mesh->GetLocalAABB().GetMin(), Vector3f(0, 0, -5));
    EXPECT_EQ(mesh->GetSubMesh(0).localAABB.GetMin(), Vector3f(0, 0, 0));
}

TEST_F(MeshEditing, BlendShapeChannelLookups) {
    BlendShapeData shapes;
    shapes.channels.push_back({EngineString("smile"), 0x1234, 0, 1});
    shapes.channels.push_back({EngineString("blink"), 0x99, 1, 1});
    EXPECT_STREQ(shapes.GetChannelName(1), "blink");
    EXPECT_STREQ(shapes.GetChannelName(2), "");
    EXPECT_STREQ(shapes.GetChannelName(-1), "");
    EXPECT_EQ(shapes.GetChannelIndex("smile"), 0);
    EXPECT_EQ(shapes.GetChannelIndex("frown"), -1);
    EXPECT_EQ(shapes.GetChannelIndexByHash(0x99), 1);
    EXPECT_EQ(shapes.GetChannelIndexByHash(0x98), -1);
    shapes.Clear();
    EXPECT_TRUE(shapes.channels.empty());
}

TEST_F(MeshEditing, AHolderOfTheSharedDataKeepsTheOldVertices) {
    Mesh* mesh = MakeMesh(3);
    SharedMeshData* held = mesh->AcquireSharedMeshData();
    const std::vector<Vector3f> moved(3, Vector3f(7, 7, 7));
    mesh->SetVertices(moved.data(), 3);
    Vector3f heldPosition;
    std::memcpy(&heldPosition, held->vertexData.GetStridedChannel(kShaderChannelVertex, 2).pointer, 12);
    EXPECT_EQ(heldPosition, Vector3f(2, 4, 6));
    Vector3f now[3];
    mesh->ExtractVertices(now);
    EXPECT_EQ(now[2], Vector3f(7, 7, 7));
    ThreadSharedObject::Release(held);
}

TEST_F(MeshEditing, CopyTransformedMovesPositionsAndTurnsNormals) {
    Mesh* source = MakeMesh(2);
    const Vector3f normals[2] = {{0, 0, 2}, {1, 0, 0}};
    source->SetNormals(normals, 2);
    const uint32_t indices[3] = {0, 1, 1};
    source->SetTriangles(indices, 3, 0);
    Matrix4x4f matrix;
    matrix.SetTRS(Vector3f(1, 0, 0), Quaternionf::Identity(), Vector3f(2, 2, 2));
    Mesh* copy = MakeMesh();
    copy->CopyTransformed(*source, matrix);
    Vector3f positions[2];
    copy->ExtractVertices(positions);
    EXPECT_EQ(positions[1], Vector3f(3, 4, 6));
    StridedChannel<const Vector3f> turned =
        copy->GetStridedChannelBegin<const Vector3f>(kShaderChannelNormal, kChannelFormatFloat, 3);
    ASSERT_NE(turned.pointer, nullptr);
    EXPECT_EQ(turned[0], Vector3f(0, 0, 1));
    EXPECT_EQ(IndicesOf(*copy, 0), (std::vector<uint32_t>{0, 1, 1}));
}

// --- Upload and sharing ---

TEST_F(MeshUpload, StripsAndQuadsGetTriangleListCopies) {
    Mesh* mesh = MakeMesh(4);
    mesh->SetSubMeshCount(3);
    const uint16_t strip[4] = {0, 1, 2, 3};
    const uint16_t degenerate[4] = {0, 0, 1, 2};
    const uint16_t quad[4] = {0, 1, 2, 3};
    ASSERT_TRUE(mesh->SetIndices(strip, 4, 0, kPrimitiveTriangleStrip, kMeshIndices16Bit));
    ASSERT_TRUE(mesh->SetIndices(degenerate, 4, 1, kPrimitiveTriangleStrip, kMeshIndices16Bit));
    ASSERT_TRUE(mesh->SetIndices(quad, 4, 2, kPrimitiveQuads, kMeshIndices16Bit));
    MeshBuffers buffers;
    ASSERT_TRUE(mesh->GetMeshBuffers(buffers, 0x01));
    std::vector<uint16_t> uploaded = device.Contents<uint16_t>(buffers.indexBuffer);
    const std::vector<uint16_t> expected = {0, 1, 2, 3, 0, 0, 1, 2, 0, 1, 2, 3, // as stored
                                            0, 1, 2, 2, 1, 3,                   // strip
                                            1, 0, 2,                            // degenerate strip
                                            0, 1, 2, 0, 2, 3};                  // quad
    EXPECT_EQ(uploaded, expected);
    DrawBuffersRange quadRange = mesh->GetSubMeshForDrawing(2, false);
    EXPECT_EQ(quadRange.topology, kPrimitiveTriangles);
    EXPECT_EQ(quadRange.firstIndexByte, 2u * 21);
    EXPECT_EQ(quadRange.indexCount, 6u);
    EXPECT_EQ(mesh->GetSubMeshForDrawing(2, true).topology, kPrimitiveQuads);
    DrawBuffersRange stripRange = mesh->GetSubMeshForDrawing(0, true);
    EXPECT_EQ(stripRange.topology, kPrimitiveTriangles);
    EXPECT_EQ(stripRange.firstIndexByte, 24u);
    EXPECT_EQ(mesh->GetSubMeshForDrawing(0, false).topology, kPrimitiveTriangleStrip);
    // The strip reads back as stored.
    EXPECT_EQ(IndicesOf(*mesh, 1), (std::vector<uint32_t>{0, 0, 1, 2}));
    EXPECT_EQ(mesh->GetStateFlags() & (kMeshVerticesDirty | kMeshIndicesDirty), 0);
}

TEST_F(MeshUpload, VerticesGoToOneBufferPerStreamWithTheFormatOfTheLayout) {
    Mesh* mesh = MakeMesh(3);
    MeshBuffers buffers;
    ASSERT_TRUE(mesh->GetMeshBuffers(buffers, 0x01));
    EXPECT_EQ(buffers.indexBuffer, nullptr);
    ASSERT_EQ(buffers.streamCount, 1u);
    EXPECT_EQ(buffers.streams[0].stride, 12u);
    std::vector<float> floats = device.Contents<float>(buffers.streams[0].buffer);
    ASSERT_EQ(floats.size(), 9u);
    EXPECT_EQ(floats[8], 6.0f);
    ASSERT_NE(buffers.declaration, nullptr);
    EXPECT_EQ(buffers.declaration->layout.channels[0].dimension, 3);

    Mesh* empty = MakeMesh();
    EXPECT_FALSE(empty->GetMeshBuffers(buffers, 0x01));
    EXPECT_EQ(buffers.streamCount, 0u);
}

TEST_F(MeshUpload, SharedRenderingRecordsDeleteEachBufferOnceAfterTheLast) {
    for (bool originalFirst : {true, false}) {
        Mesh* mesh = MakeMesh(3);
        const uint32_t triangle[3] = {0, 1, 2};
        mesh->SetTriangles(triangle, 3, 0);
        MeshBuffers buffers;
        ASSERT_TRUE(mesh->GetMeshBuffers(buffers, 0x01));
        GfxBuffer* vertices = buffers.streams[0].buffer;
        GfxBuffer* indices = buffers.indexBuffer;

        SharedMeshRenderingData* original = mesh->AcquireSharedMeshRenderingData();
        mesh->UnshareRenderingData();
        SharedMeshRenderingData* copy = mesh->AcquireSharedMeshRenderingData();
        ASSERT_NE(copy, original);
        EXPECT_EQ(copy->streams[0].buffer, vertices);
        EXPECT_EQ(vertices->GetHolderCount(), 2);
        Forget(mesh);
        DestroySingleObject(mesh); // the mesh's own reference goes

        ThreadSharedObject::Release(originalFirst ? original : copy);
        EXPECT_EQ(device.DeletedCount(vertices), 0u) << originalFirst;
        ThreadSharedObject::Release(originalFirst ? copy : original);
        EXPECT_EQ(device.DeletedCount(vertices), 1u) << originalFirst;
        EXPECT_EQ(device.DeletedCount(indices), 1u) << originalFirst;
        device.deleted.clear();
    }
}

TEST_F(MeshUpload, ALoadedUnreadableMeshDropsItsVerticesButStillDraws) {
    for (bool keepVertices : {false, true}) {
        Mesh* mesh = MakeMesh(3);
        const uint32_t triangle[3] = {0, 1, 2};
        mesh->SetTriangles(triangle, 3, 0);
        mesh->SetReadable(false);
        mesh->SetKeepVertices(keepVertices);
        mesh->AfterLoad(kDidLoadFromDisk);
        EXPECT_NE(mesh->GetInternalMeshID(), 0u);
        EXPECT_EQ(mesh->GetVertexData().GetData() != nullptr, keepVertices);
        EXPECT_TRUE(mesh->GetIndexBuffer().empty());
        EXPECT_EQ(mesh->GetVertexCount(), 3u);
        MeshBuffers buffers;
        ASSERT_TRUE(mesh->GetMeshBuffers(buffers, 0x01));
        EXPECT_EQ(device.Contents<float>(buffers.streams[0].buffer).size(), 9u);
        EXPECT_EQ(device.Contents<uint16_t>(buffers.indexBuffer), (std::vector<uint16_t>{0, 1, 2}));
    }

    // A skinned mesh keeps everything.
    Mesh* skinned = MakeMesh(1);
    const BoneInfluence skin = {{1, 0, 0, 0}, {0, 0, 0, 0}};
    skinned->SetBoneWeights(&skin, 1);
    skinned->SetReadable(false);
    skinned->AfterLoad(kDidLoadFromDisk);
    EXPECT_NE(skinned->GetVertexData().GetData(), nullptr);
}

TEST_F(MeshUpload, InternalIDsAreUniqueAmongLiveMeshes) {
    Mesh* a = MakeMesh(1);
    Mesh* b = MakeMesh(1);
    a->AfterLoad(kDefaultAwakeFromLoad);
    b->AfterLoad(kDefaultAwakeFromLoad);
    EXPECT_NE(a->GetInternalMeshID(), 0u);
    EXPECT_NE(a->GetInternalMeshID(), b->GetInternalMeshID());
}

TEST_F(MeshUpload, SkinInfluenceBuffersHoldTheReducedForms) {
    Mesh* mesh = MakeMesh(2);
    const uint32_t triangle[3] = {0, 1, 1};
    mesh->SetTriangles(triangle, 3, 0);
    const BoneInfluence skin[2] = {{{0.5f, 0.5f, 0, 0}, {3, 4, 0, 0}}, {{1, 0, 0, 0}, {5, 0, 0, 0}}};
    mesh->SetBoneWeights(skin, 2);
    VertexBuffer* one = mesh->GetSkinInfluenceBuffer(1);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(device.Contents<int32_t>(one), (std::vector<int32_t>{3, 5}));
    EXPECT_EQ(mesh->GetSkinInfluenceBuffer(1), one);
    EXPECT_EQ(one->GetBufferSize(), 8u);
    EXPECT_EQ(mesh->GetSkinInfluenceBuffer(4)->GetBufferSize(), 64u);
}

TEST_F(MeshEditing, InstancingForAnOwnerMakesOneCopyPerOwner) {
    Object* owner = ProduceObject(kTransformClassID, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(owner, nullptr);
    Mesh* shared = MakeMesh(3);
    shared->SetName("Rock");
    Mesh* copy = Mesh::InstantiateForOwner(shared, *static_cast<Component*>(owner));
    ASSERT_NE(copy, shared);
    EXPECT_STREQ(copy->GetName(), "Rock Instance");
    EXPECT_EQ(copy->GetOwner(), owner->GetInstanceID());
    EXPECT_EQ(copy->GetVertexCount(), 3u);
    EXPECT_EQ(Mesh::InstantiateForOwner(copy, *static_cast<Component*>(owner)), copy);
    DestroySingleObject(copy);
    DestroySingleObject(owner);
}
