#include "Runtime/Graphics/Renderers/SkinnedMeshRenderer.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Renderers/RendererFixture.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Managers/PlayerSettings.h"
#include "Runtime/Managers/QualitySettings.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/HashFunctions.h"
#include "Tests/Support/RecordingModules.h"
#include "Tests/Support/SerializedObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using RendererTesting::RendererFixture;

struct Vertex {
    Vector3f position;
    Vector3f normal;
    Vector4f tangent;
};

uint32_t Crc(const char* text) {
    return Crc32Finish(Crc32Update(Crc32Init(), text, std::strlen(text)));
}

// The object each error was reported against, in order.
std::vector<int32_t> gErrorContexts;
void RecordContext(const TempString&, TempString&, TempString&, int32_t, TempString&, int32_t*, int32_t,
                   int32_t instanceID) {
    gErrorContexts.push_back(instanceID);
}

Matrix4x4f Translation(const Vector3f& t) {
    Matrix4x4f m;
    m.SetTranslate(t);
    return m;
}

class SkinnedMeshRendererTest : public RendererFixture {
protected:
    void SetUp() override {
        RendererFixture::SetUp();
        gErrorContexts.clear();
        SetLogStackTraceHook(&RecordContext);
    }
    void TearDown() override {
        SetLogStackTraceHook(nullptr);
        RendererFixture::TearDown();
    }

    // Three vertices over two bones at rest at the origin and at (0, 1, 0): vertex 0 on bone 0, vertex 1
    // half on each, vertex 2 on bone 1.
    Mesh* MakeSkinnedMesh() {
        Mesh* mesh = MakeMesh();
        const Vector3f normals[3] = {{0, 0, 1}, {0, 0, 1}, {1, 0, 0}};
        const Vector4f tangents[3] = {{1, 0, 0, 1}, {1, 0, 0, -1}, {0, 1, 0, 1}};
        mesh->SetNormals(normals, 3);
        mesh->SetTangents(tangents, 3);
        const BoneInfluence skin[3] = {
            {{1, 0, 0, 0}, {0, 0, 0, 0}}, {{0.5f, 0.5f, 0, 0}, {0, 1, 0, 0}}, {{1, 0, 0, 0}, {1, 0, 0, 0}}};
        EXPECT_TRUE(mesh->SetBoneWeights(skin, 3));
        const Matrix4x4f poses[2] = {Matrix4x4f(), Translation({0, -1, 0})};
        mesh->SetBindPoses(poses, 2);
        const uint32_t hashes[2] = {Crc("Hips"), Crc("Spine")};
        mesh->SetBoneNameHashes(hashes, 2);
        return mesh;
    }
    // A renderer (enabled, on an active object) of the mesh with two bone objects at the given places.
    SkinnedMeshRenderer& MakeRenderer(Mesh* mesh, const Vector3f& bone0 = {0, 0, 0},
                                      const Vector3f& bone1 = {0, 1, 0}) {
        Transform& transform = MakeObject("Skinned");
        auto* renderer = static_cast<SkinnedMeshRenderer*>(
            AddComponentByClassName(transform.GetGameObject(), "SkinnedMeshRenderer"));
        EXPECT_NE(renderer, nullptr);
        m_Bone0 = &MakeObject("Bone0");
        m_Bone1 = &MakeObject("Bone1");
        m_Bone0->SetLocalPosition(bone0);
        m_Bone1->SetLocalPosition(bone1);
        const int32_t bones[2] = {m_Bone0->GetInstanceID(), m_Bone1->GetInstanceID()};
        renderer->SetBones(bones, 2);
        renderer->SetQuality(4);
        renderer->SetMesh(mesh);
        renderer->SetSharedMaterial(MakeMaterial()->GetInstanceID());
        ProcessPendingRendererRefreshes(true);
        return *renderer;
    }
    std::vector<Vertex> Contents(VertexBuffer* buffer) {
        std::vector<Vertex> out;
        if (buffer == nullptr) {
            return out;
        }
        out.resize(buffer->GetBufferSize() / sizeof(Vertex));
        GfxDevice& owner = GetGfxDevice();
        if (void* bytes = owner.BeginBufferWrite(buffer, 0, buffer->GetBufferSize())) {
            std::memcpy(out.data(), bytes, out.size() * sizeof(Vertex));
            owner.EndBufferWrite(buffer, 0);
        }
        return out;
    }
    static void ExpectNear(const Vector3f& a, const Vector3f& b, float tolerance = 1e-5f) {
        EXPECT_NEAR(a.x, b.x, tolerance);
        EXPECT_NEAR(a.y, b.y, tolerance);
        EXPECT_NEAR(a.z, b.z, tolerance);
    }
    // A mesh with `count` blend-shape channels of no frames (enough for the weight API).
    Mesh* MakeMeshWithChannels(int32_t count) {
        Mesh* mesh = MakeMesh();
        for (int32_t c = 0; c < count; ++c) {
            MeshBlendShapeChannel channel;
            channel.name = EngineString(("shape" + std::to_string(c)).c_str());
            channel.nameHash = Crc(channel.name.c_str());
            mesh->GetBlendShapesForWriting().channels.push_back(channel);
        }
        return mesh;
    }

    Transform* m_Bone0 = nullptr;
    Transform* m_Bone1 = nullptr;
};

// --- Stored form ---

TEST_F(SkinnedMeshRendererTest, StoredFormRoundTripsAtVersion2) {
    Mesh* mesh = MakeSkinnedMesh();
    SkinnedMeshRenderer& source = MakeRenderer(mesh);
    source.SetRootBone(m_Bone1->GetInstanceID());
    source.SetUpdateWhenOffscreen(true);
    source.SetQuality(2);
    source.SetLocalBounds(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));

    Transform& other = MakeObject("Copy");
    auto* copy =
        static_cast<SkinnedMeshRenderer*>(AddComponentByClassName(other.GetGameObject(), "SkinnedMeshRenderer"));
    ASSERT_TRUE(TestSupport::CopyThroughStream(source, *copy));
    copy->AfterLoad(0);
    EXPECT_EQ(copy->GetCachedMesh(), mesh);
    ASSERT_EQ(copy->GetBones().size(), 2u);
    EXPECT_EQ(copy->GetBones()[1].GetInstanceID(), m_Bone1->GetInstanceID());
    EXPECT_EQ(copy->GetRootBone(), m_Bone1->GetInstanceID());
    EXPECT_EQ(copy->GetQuality(), 2);
    EXPECT_TRUE(copy->GetUpdateWhenOffscreen());
    EXPECT_EQ(copy->GetStoredAABB().m_Extent, Vector3f(4, 5, 6));
    EXPECT_FALSE(copy->IsAABBDirty());

    TestSupport::StoredData stored = TestSupport::StoreObject(source);
    EXPECT_EQ(stored.tree.Root().Node().version, 2);
    EXPECT_EQ(FindTypeTreeNode(stored.tree.Root(), "m_Quality").Node().metaFlags & 0x800u, 0x800u);
    EXPECT_STREQ(FindTypeTreeNode(stored.tree.Root(), "m_Mesh").TypeName(), "PPtr<Mesh>");
    EXPECT_STREQ(FindTypeTreeNode(stored.tree.Root(), "m_RootBone").TypeName(), "PPtr<Transform>");
    EXPECT_STREQ(FindTypeTreeNode(stored.tree.Root(), "m_AABB").TypeName(), "AABB");
    EXPECT_FALSE(FindTypeTreeNode(stored.tree.Root(), "m_BlendShapeWeights").IsEnd());
}

// --- Blend-shape weights ---

TEST_F(SkinnedMeshRendererTest, BlendShapeWeightsGrowToTheChannelsAndRefuseIndicesPastThem) {
    SkinnedMeshRenderer& renderer = MakeRenderer(MakeMeshWithChannels(4));
    renderer.SetBlendShapeWeight(2, 30.0f);
    const dynamic_array<float>& weights = renderer.GetBlendShapeWeights();
    ASSERT_EQ(weights.size(), 4u);
    EXPECT_EQ(std::vector<float>(weights.begin(), weights.end()), (std::vector<float>{0, 0, 30, 0}));

    renderer.SetBlendShapeWeight(4, 30.0f);
    EXPECT_TRUE(log.Has("Array index (4) is out of bounds (size=4)"));
    EXPECT_EQ(gErrorContexts.back(), 0) << "no object context";
    EXPECT_EQ(weights.size(), 4u);
    renderer.SetBlendShapeWeight(uint32_t(-1), 1.0f);
    EXPECT_TRUE(log.Has("Array index (-1) is out of bounds (size=4)"));

    EXPECT_EQ(renderer.GetBlendShapeWeight(2), 30.0f);
    EXPECT_EQ(renderer.GetBlendShapeWeight(5), 0.0f);
}

TEST_F(SkinnedMeshRendererTest, TrailingAndTinyWeightsAreNotPartOfTheJob) {
    Mesh* mesh = MakeMeshWithChannels(4);
    SkinnedMeshRenderer& renderer = MakeRenderer(mesh);
    renderer.SetBlendShapeWeight(2, 50.0f);
    renderer.SetBlendShapeWeight(3, 1e-5f);
    SkinMeshInfo* job = renderer.PrepareSkinning(kSkinNoDeviceBuffer, nullptr);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->blendShapeCount, 3);
    EXPECT_EQ(job->blendShapeWeights[2], 50.0f);
    EXPECT_EQ(job->boneCount, 0) << "a mesh without skin is not bone-skinned";
    SkinMeshInfo::Free(job);
}

TEST_F(SkinnedMeshRendererTest, ADeletedMeshClearsTheCacheAndTheChannels) {
    Mesh* mesh = MakeMeshWithChannels(2);
    SkinnedMeshRenderer& renderer = MakeRenderer(mesh);
    EXPECT_EQ(renderer.GetBlendShapeChannelCount(), 2u);
    Forget(mesh);
    DestroySingleObject(mesh);
    EXPECT_EQ(renderer.GetCachedMesh(), nullptr);
    EXPECT_EQ(renderer.GetBlendShapeChannelCount(), 0u);
    RenderNodeQueue queue;
    EXPECT_EQ(renderer.AppendRenderNode(queue, -1, -1, -1), -1);
}

// --- Bones ---

TEST_F(SkinnedMeshRendererTest, BoneMatricesFollowTheListWithIdentityForMissingBones) {
    Mesh* mesh = MakeSkinnedMesh();
    SkinnedMeshRenderer& renderer = MakeRenderer(mesh, {2, 0, 0}, {0, 3, 0});
    Matrix4x4f matrices[2];
    ASSERT_TRUE(renderer.ComputeBoneMatrices(matrices, 2));
    EXPECT_EQ(matrices[0].GetPosition(), Vector3f(2, 0, 0));
    EXPECT_EQ(matrices[1].GetPosition(), Vector3f(0, 3, 0));
    EXPECT_FALSE(renderer.ComputeBoneMatrices(matrices, 3)) << "more than the list holds";
    EXPECT_FALSE(renderer.ComputeBoneMatrices(matrices, 0));

    const int32_t withGone[2] = {m_Bone0->GetInstanceID(), 987654};
    renderer.SetBones(withGone, 2);
    ASSERT_TRUE(renderer.ComputeBoneMatrices(matrices, 2));
    EXPECT_EQ(matrices[1].GetPosition(), Vector3f(0, 0, 0));
    EXPECT_EQ(matrices[1].Get(0, 0), 1.0f);

    const int32_t noneLive[2] = {987654, 987655};
    renderer.SetBones(noneLive, 2);
    EXPECT_FALSE(renderer.ComputeBoneMatrices(matrices, 2));
}

TEST_F(SkinnedMeshRendererTest, AShortBoneListSkinsAndDrawsNothing) {
    Mesh* mesh = MakeSkinnedMesh();
    SkinnedMeshRenderer& renderer = MakeRenderer(mesh);
    const int32_t one[1] = {m_Bone0->GetInstanceID()};
    renderer.SetBones(one, 1);
    EXPECT_EQ(renderer.PrepareSkinning(0, nullptr), nullptr);
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, 0);
    const size_t drawsBefore = device.order.size();
    renderer.DrawSubset(0, channels);
    EXPECT_EQ(device.order.size(), drawsBefore);
    RenderNodeQueue queue;
    EXPECT_EQ(renderer.AppendRenderNode(queue, -1, -1, -1), -1);
}

TEST_F(SkinnedMeshRendererTest, InfluencesPastTheBindPosesAreRefusedAgainstTheRenderer) {
    Mesh* mesh = MakeSkinnedMesh();
    const BoneInfluence skin[3] = {
        {{1, 0, 0, 0}, {0, 0, 0, 0}}, {{1, 0, 0, 0}, {2, 0, 0, 0}}, {{1, 0, 0, 0}, {1, 0, 0, 0}}};
    mesh->SetBoneWeights(skin, 3);
    SkinnedMeshRenderer& renderer = MakeRenderer(mesh);
    gErrorContexts.clear();
    EXPECT_EQ(renderer.PrepareSkinning(0, nullptr), nullptr);
    EXPECT_TRUE(log.Has("Bone influences do not match bones."));
    ASSERT_FALSE(gErrorContexts.empty());
    EXPECT_EQ(gErrorContexts.back(), renderer.GetInstanceID());
}

// --- The Animator skeleton ---

// No Animator class is built in this system: the tests give class 95 a stand-in component, which the
// recording animation module knows by its skeleton of bone name hashes.
class StandInAnimator : public Component {
public:
    static constexpr int32_t kClassID = kAnimatorClassID;
    StandInAnimator(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode) {}
    int32_t GetClassID() const override { return kClassID; }
};

class SkinnedAnimatorTest : public SkinnedMeshRendererTest {
protected:
    void SetUp() override {
        SkinnedMeshRendererTest::SetUp();
        factories.Add(kAnimatorClassID, &ProduceObjectOfClass<StandInAnimator>);
    }
    // An Animator on a new parent of the renderer whose skeleton is (the renderer's path, "Spine", "Hips").
    Component& MakeAnimatorAbove(SkinnedMeshRenderer& renderer) {
        Transform& top = MakeObject("Character");
        renderer.GetGameObject().GetTransformComponent()->SetParent(&top);
        Component* animator = AddComponentByClassName(top.GetGameObject(), "Animator");
        EXPECT_NE(animator, nullptr);
        animation.skeletons[animator] = {Crc("Skinned"), Crc("Spine"), Crc("Hips")};
        return *animator;
    }
    TestSupport::ClassFactoryScope factories;
    TestSupport::RecordingAnimationModule animation;
};

TEST_F(SkinnedAnimatorTest, AnEmptyBoneListSkinsWithTheAncestorsSkeletonAfterItsBoneJob) {
    Mesh* mesh = MakeSkinnedMesh();
    SkinnedMeshRenderer& renderer = MakeRenderer(mesh);
    renderer.SetBones(nullptr, 0);
    Component& animator = MakeAnimatorAbove(renderer);

    SkinMeshInfo* job = renderer.PrepareSkinning(kSkinNoDeviceBuffer, nullptr);
    ASSERT_NE(job, nullptr);
    EXPECT_TRUE(renderer.HasSkeletonBinding());
    ASSERT_EQ(job->boneCount, 2);
    EXPECT_FALSE(job->dependency.IsEmpty());
    EXPECT_FALSE(animation.fences[&animator].IsEmpty()) << "what waits for the Animator waits for the bone job";
    JobFence fence = job->dependency;
    SyncFence(fence);
    // The recording job writes (skeleton index, root skeleton index, mode) as each matrix's translation:
    // "Hips" and "Spine" are skeleton bones 2 and 1, the renderer's path is bone 0, mode 0 with mesh data.
    EXPECT_EQ(job->boneMatrices[0].GetPosition(), Vector3f(2, 0, 0));
    EXPECT_EQ(job->boneMatrices[1].GetPosition(), Vector3f(1, 0, 0));
    SkinMeshInfo::Free(job);

    Matrix4x4f world[2];
    ASSERT_TRUE(renderer.ComputeBoneMatrices(world, 2));
    EXPECT_EQ(world[0].GetPosition(), Vector3f(2, 0, 1)) << "world matrices: mode 1";

    InvokeEvent(animator, 3);
    EXPECT_FALSE(renderer.HasSkeletonBinding());
    animation.publishJobFunction = false;
    EXPECT_EQ(renderer.PrepareSkinning(kSkinNoDeviceBuffer, nullptr), nullptr) << "no job function";
}

TEST_F(SkinnedAnimatorTest, BoneHashesThatDoNotMatchTheBindPosesAreReportedAgainstTheMesh) {
    Mesh* mesh = MakeSkinnedMesh();
    const uint32_t one[1] = {Crc("Hips")};
    mesh->SetBoneNameHashes(one, 1);
    SkinnedMeshRenderer& renderer = MakeRenderer(mesh);
    renderer.SetBones(nullptr, 0);
    gErrorContexts.clear();
    SkinMeshInfo* job = renderer.PrepareSkinning(kSkinNoDeviceBuffer, nullptr);
    EXPECT_TRUE(log.Has("Bones do not match bindpose."));
    ASSERT_FALSE(gErrorContexts.empty());
    EXPECT_EQ(gErrorContexts.front(), mesh->GetInstanceID());
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->boneCount, 0) << "not bone-skinned";
    EXPECT_FALSE(renderer.HasSkeletonBinding());
    SkinMeshInfo::Free(job);
}

// --- Transform and bounds ---

TEST_F(SkinnedMeshRendererTest, TheWorldMatrixCarriesNoScaleAndQualityMarksTheType) {
    Mesh* mesh = MakeSkinnedMesh();
    SkinnedMeshRenderer& renderer = MakeRenderer(mesh);
    Transform& own = *renderer.GetGameObject().GetTransformComponent();
    own.SetLocalPosition({5, 0, 0});
    own.SetLocalScale({3, 3, 3});

    const struct {
        int32_t quality;
        int32_t expectedBit;
    } cases[] = {{4, 2}, {2, 2}, {1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quality);
        renderer.SetQuality(c.quality);
        renderer.SetTransformDirty();
        renderer.GetWorldBounds();
        EXPECT_EQ(renderer.GetTransformType() & 2, c.expectedBit);
        EXPECT_EQ(renderer.GetWorldMatrix().Get(0, 0), 1.0f) << "no scale";
        EXPECT_EQ(renderer.GetWorldMatrix().GetPosition(), Vector3f(5, 0, 0));
    }
    own.SetLocalScale({1, 1, 1});
    renderer.SetQuality(2);
    renderer.SetTransformDirty();
    renderer.GetWorldBounds();
    EXPECT_EQ(renderer.GetTransformType(), 2) << "even for an unscaled root";
}

TEST_F(SkinnedMeshRendererTest, TheStoredBoundsComeFromTheBindPoseBonesOnceAndStayWhenSet) {
    Mesh* mesh = MakeSkinnedMesh();
    SkinnedMeshRenderer& renderer = MakeRenderer(mesh);
    // Registration in the scene ran the first refresh: the bones at rest put the vertices at (0,0,0),
    // (1,0,0) and (0,1,0) of root space.
    EXPECT_FALSE(renderer.IsAABBDirty());
    const AABB stored = renderer.GetStoredAABB();
    EXPECT_NEAR(stored.GetMin().x, 0.0f, 1e-5f);
    EXPECT_NEAR(stored.GetMax().x, 1.0f, 1e-5f);
    EXPECT_NEAR(stored.GetMax().y, 1.0f, 1e-5f);
    // The root's scale enters the world bounds, not the stored box.
    renderer.GetGameObject().GetTransformComponent()->SetLocalScale({2, 2, 2});
    renderer.SetTransformDirty();
    EXPECT_NEAR(renderer.GetWorldBounds().GetMax().x, 2.0f, 1e-5f);
    EXPECT_NEAR(renderer.GetLocalBoundsForScript().GetMax().x, 1.0f, 1e-5f);
    EXPECT_NEAR(renderer.GetStoredAABB().GetMax().x, 1.0f, 1e-5f);

    const AABB chosen(Vector3f(1, 1, 1), Vector3f(4, 4, 4));
    renderer.SetLocalBounds(chosen);
    m_Bone1->SetLocalPosition({0, 10, 0});
    renderer.SetTransformDirty();
    renderer.MarkBoundsDirty();
    renderer.GetWorldBounds();
    EXPECT_EQ(renderer.GetStoredAABB().m_Center, chosen.m_Center);
    EXPECT_EQ(renderer.GetStoredAABB().m_Extent, chosen.m_Extent);
}

TEST_F(SkinnedMeshRendererTest, UpdateWhenOffscreenBoundsFollowTheCurrentBones) {
    Mesh* mesh = MakeSkinnedMesh();
    SkinnedMeshRenderer& renderer = MakeRenderer(mesh);
    renderer.SetUpdateWhenOffscreen(true);
    EXPECT_TRUE(renderer.IsPendingRefresh());
    m_Bone1->SetLocalPosition({0, 5, 0});
    renderer.SetTransformDirty();
    const AABB world = renderer.GetWorldBounds();
    EXPECT_NEAR(world.GetMax().y, 5.0f, 1e-5f) << "vertex 2 rides bone 1";
    EXPECT_NEAR(renderer.GetLocalBoundsForScript().GetMax().y, 5.0f, 1e-5f);
    EXPECT_NEAR(renderer.GetStoredAABB().GetMax().y, 1.0f, 1e-5f) << "the stored box is left alone";
}

TEST_F(SkinnedMeshRendererTest, BakingUsesTheRenderersOwnSpaceAndKeepsTheRootBone) {
    Mesh* mesh = MakeSkinnedMesh();
    SkinnedMeshRenderer& renderer = MakeRenderer(mesh, {0, 0, 0}, {0, 2, 0});
    renderer.GetGameObject().GetTransformComponent()->SetLocalPosition({1, 0, 0});
    renderer.SetRootBone(m_Bone1->GetInstanceID());
    Mesh* target = MakeMesh();
    renderer.BakeMesh(*target);
    EXPECT_EQ(renderer.GetRootBone(), m_Bone1->GetInstanceID());
    ASSERT_EQ(target->GetVertexCount(), 3u);
    std::vector<Vector3f> positions(3);
    target->ExtractVertices(positions.data());
    // World positions (0,0,0), (1,0.5,0), (0,2,0) seen from the renderer at (1,0,0).
    ExpectNear(positions[0], {-1, 0, 0});
    ExpectNear(positions[1], {0, 0.5f, 0});
    ExpectNear(positions[2], {-1, 2, 0});
    EXPECT_TRUE(target->GetSkin().empty());
    EXPECT_EQ(target->GetSubMeshCount(), 1);
    EXPECT_NEAR(target->GetLocalAABB().GetMax().y, 2.0f, 1e-5f);
}

// --- The per-frame pass ---

TEST_F(SkinnedMeshRendererTest, ThePassSkinsVisibleRenderersIntoTheirBuffers) {
    Mesh* mesh = MakeSkinnedMesh();
    SkinnedMeshRenderer& renderer = MakeRenderer(mesh, {0, 0, 0}, {1, 1, 0});
    SkinnedMeshRenderer& hidden = MakeRenderer(MakeSkinnedMesh());
    renderer.GetGameObject().GetTransformComponent()->SetLocalPosition({0, 0, 2});
    renderer.BecameVisible();
    ASSERT_TRUE(renderer.IsInSkinnedList());
    EXPECT_FALSE(hidden.IsInSkinnedList());

    dynamic_array<SkinnedMeshRenderer*> processed(kMemTempAlloc);
    UpdateAllSkinnedMeshes(SkinningPass::kRendering, &processed);
    ASSERT_EQ(processed.size(), 1u);
    EXPECT_EQ(processed[0], &renderer);
    EXPECT_NE(renderer.GetGeometryJobHandle(), 0u);
    renderer.FinishGeometryJob();
    EXPECT_EQ(renderer.GetGeometryJobHandle(), 0u);

    // Root space is the renderer's own at (0,0,2): bone 1 moved (1,0,0) from its rest.
    const std::vector<Vertex> out = Contents(renderer.GetSkinnedVertexBuffer());
    ASSERT_EQ(out.size(), 3u);
    ExpectNear(out[0].position, {0, 0, -2});
    ExpectNear(out[1].position, {1.5f, 0, -2});
    ExpectNear(out[2].position, {1, 1, -2});
    ExpectNear(out[2].normal, {1, 0, 0});
    EXPECT_EQ(out[1].tangent.w, -1.0f);
    EXPECT_EQ(hidden.GetSkinnedVertexBuffer(), nullptr);

    RenderNodeQueue queue;
    const int32_t node = renderer.AppendRenderNode(queue, -1, -1, -1);
    ASSERT_GE(node, 0);
    EXPECT_EQ(queue.GetRenderNode(node).rendererType, kRendererSkinnedMesh);
    EXPECT_EQ(queue.GetData<MeshRenderNodeData>(uint32_t(queue.GetRenderNode(node).drawDataOffset))->replacementStream0,
              renderer.GetSkinnedVertexBuffer());
    queue.Release();
}

TEST_F(SkinnedMeshRendererTest, OnlyEnabledActiveVisibleRenderersJoinTheList) {
    SkinnedMeshRenderer& renderer = MakeRenderer(MakeSkinnedMesh());
    GameObject& object = renderer.GetGameObject();
    object.SetActive(false);
    renderer.BecameVisibleSkinned();
    EXPECT_FALSE(renderer.IsInSkinnedList()) << "inactive";
    object.SetActive(true);
    ProcessPendingRendererRefreshes(true);
    renderer.BecameVisibleSkinned();
    EXPECT_TRUE(renderer.IsInSkinnedList());

    renderer.SetEnabled(false);
    renderer.UpdateSkinnedListMembership(true);
    EXPECT_FALSE(renderer.IsInSkinnedList()) << "disabled";
    renderer.SetEnabled(true);
    renderer.RefreshSceneRegistration();
    EXPECT_TRUE(renderer.IsInSkinnedList());

    renderer.BecameInvisibleSkinned();
    EXPECT_FALSE(renderer.IsInSkinnedList());
    renderer.BecameVisibleSkinned();
    object.SetActive(false);
    EXPECT_FALSE(renderer.IsInSkinnedList()) << "deactivation leaves the list";
}

TEST_F(SkinnedMeshRendererTest, AnInvisibleRendererSkinsWhenItIsDrawn) {
    SkinnedMeshRenderer& renderer = MakeRenderer(MakeSkinnedMesh(), {0, 0, 0}, {0, 1, 0});
    EXPECT_EQ(renderer.GetSkinnedVertexBuffer(), nullptr);
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, 0);
    renderer.DrawSubset(0, channels);
    ASSERT_NE(renderer.GetSkinnedVertexBuffer(), nullptr);
    EXPECT_EQ(renderer.GetGeometryJobHandle(), 0u) << "finished before the draw";
    EXPECT_EQ(device.order.back(), "draw 3");
    const std::vector<Vertex> out = Contents(renderer.GetSkinnedVertexBuffer());
    ASSERT_EQ(out.size(), 3u);
    ExpectNear(out[2].position, {0, 1, 0});
}

// --- GPU skinning ---

class PoseBuffer final : public GPUSkinPoseBuffer {
public:
    int32_t GetBoneCount() const override { return bones; }
    int32_t bones = 0;
};

class GPUSkinningDevice : public RendererTesting::RendererTestDevice {
public:
    GPUSkinPoseBuffer* CreateGPUSkinningPoseBuffer() override { return new PoseBuffer(); }
    void DeleteGPUSkinningPoseBuffer(GPUSkinPoseBuffer* buffer) override { delete buffer; }
    void UpdateGPUSkinningPoseBuffer(GPUSkinPoseBuffer* buffer, const Matrix4x4f* bones, int32_t count) override {
        static_cast<PoseBuffer*>(buffer)->bones = count;
        poses.assign(bones, bones + count);
    }
    void SkinOnGPU(const VertexStreamSource&, int32_t vertexCount, VertexBuffer*, GPUSkinPoseBuffer*,
                   VertexBuffer* destination, int32_t bonesPerVertex, uint32_t, bool flush) override {
        calls.push_back({vertexCount, bonesPerVertex, flush, destination});
    }
    struct Call {
        int32_t vertexCount, bonesPerVertex;
        bool flush;
        VertexBuffer* destination;
    };
    std::vector<Call> calls;
    std::vector<Matrix4x4f> poses;
};

// The GPU-skinning device is the current one for the whole test, so the renderers' device objects are
// made and deleted on it.
class SkinnedGPUTest : public SkinnedMeshRendererTest {
protected:
    void SetUp() override {
        m_Caps = GetGraphicsCaps();
        GetGraphicsCaps().hasTransformFeedbackSkinning = true;
        SkinnedMeshRendererTest::SetUp();
        settings = TestSupport::MakeManagerInSlot<PlayerSettings>(kPlayerSettings);
        settings->gpuSkinning = true;
    }
    void TearDown() override {
        SkinnedMeshRendererTest::TearDown();
        SetManagerInTable(kPlayerSettings, nullptr);
        settings.reset();
        GetGraphicsCaps() = m_Caps;
    }
    GPUSkinningDevice gpu;
    TestSupport::ObjectHandle<PlayerSettings> settings;

private:
    GraphicsCaps m_Caps;
};

TEST_F(SkinnedGPUTest, GPUSkinningTakesTheBoneMatricesWhenEverythingAllowsIt) {
    SkinnedMeshRenderer& first = MakeRenderer(MakeSkinnedMesh(), {0, 0, 0}, {0, 3, 0});
    SkinnedMeshRenderer& second = MakeRenderer(MakeSkinnedMesh());
    ASSERT_NE(first.GetGPUPoseBuffer(), nullptr);
    first.BecameVisible();
    second.BecameVisible();
    UpdateAllSkinnedMeshes(SkinningPass::kRendering, nullptr);
    ASSERT_EQ(gpu.calls.size(), 2u);
    EXPECT_FALSE(gpu.calls[0].flush);
    EXPECT_TRUE(gpu.calls[1].flush) << "the last GPU job flushes";
    EXPECT_EQ(gpu.calls[0].bonesPerVertex, 4);
    EXPECT_EQ(gpu.GetFrameStats().frame.skinnedMeshes, 2);
    EXPECT_EQ(gpu.GetFrameStats().frame.skinnedVertices, 6);
    EXPECT_EQ(first.GetGeometryJobHandle(), 0u);

    // Drawing on an OpenGL ES 3 device never picks the GPU path.
    gpu.UseRenderer(kGfxRendererOpenGLES3x);
    first.BecameVisible();
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, 0);
    first.DrawSubset(0, channels);
    EXPECT_EQ(gpu.calls.size(), 2u);
    ExpectNear(Contents(first.GetSkinnedVertexBuffer()).at(2).position, {0, 3, 0});

    settings->gpuSkinning = false;
    second.BecameVisible();
    gpu.UseRenderer(kGfxRendererNull);
    UpdateAllSkinnedMeshes(SkinningPass::kRendering, nullptr);
    EXPECT_EQ(gpu.calls.size(), 2u) << "the player setting is off";
    first.FinishGeometryJob();
    second.FinishGeometryJob();
}

// --- Cloth ---

TEST_F(SkinnedMeshRendererTest, ClothGetsTheSkinnedVerticesAndGivesBackItsBounds) {
    TestSupport::RecordingClothPhysics physics;
    physics.vertexCount = 3;
    SkinnedMeshRenderer& renderer = MakeRenderer(MakeSkinnedMesh(), {0, 0, 0}, {0, 4, 0});
    int cloth = 0;
    renderer.SetCloth(&cloth);
    ASSERT_EQ(physics.updates.size(), 1u);
    EXPECT_TRUE(physics.updates[0].firstUpdate);
    EXPECT_TRUE(physics.updates[0].hasNormals);
    ExpectNear(physics.updates[0].positions[2], {0, 4, 0});

    renderer.BecameVisible();
    dynamic_array<SkinnedMeshRenderer*> processed(kMemTempAlloc);
    UpdateAllSkinnedMeshes(SkinningPass::kRendering, &processed);
    EXPECT_TRUE(processed.empty()) << "cloth renderers skin in the cloth pass";
    UpdateAllSkinnedMeshes(SkinningPass::kCloth, &processed);
    ASSERT_EQ(processed.size(), 1u);
    ASSERT_EQ(physics.updates.size(), 2u);
    EXPECT_FALSE(physics.updates[1].firstUpdate);

    renderer.GetGameObject().GetTransformComponent()->SetLocalPosition({1, 0, 0});
    physics.bounds[&cloth] = AABB(Vector3f(1, 2, 0), Vector3f(1, 1, 1));
    SkinnedMeshRenderer* list[1] = {&renderer};
    SkinnedMeshRenderer::FinishClothUpdate(list, 1);
    EXPECT_FALSE(renderer.IsAABBDirty());
    EXPECT_EQ(renderer.GetStoredAABB().m_Center, Vector3f(0, 2, 0));
    ExpectNear(Contents(renderer.GetSkinnedVertexBuffer()).at(2).position, {0, 4, 0});

    SkinMeshInfo* bonesOnly = renderer.PrepareClothSkinning(Matrix4x4f());
    ASSERT_NE(bonesOnly, nullptr);
    EXPECT_EQ(bonesOnly->boneCount, 2);
    EXPECT_EQ(bonesOnly->boneMatrices[1].GetPosition(), Vector3f(0, 3, 0)) << "bone x bind pose";
    SkinMeshInfo::Free(bonesOnly);
}

// --- The blend-shape binding ---

TEST_F(SkinnedMeshRendererTest, BlendShapeCurvesBindByChannelNameHash) {
    SkinnedMeshRenderer& renderer = MakeRenderer(MakeMeshWithChannels(3));
    BlendshapePropertyBinding binding;
    GenericBinding generic;
    EXPECT_FALSE(binding.GenerateBinding("blendShapeshape1", false, generic));
    EXPECT_FALSE(binding.GenerateBinding("blendShape.shape1", true, generic)) << "object-reference curve";
    ASSERT_TRUE(binding.GenerateBinding("blendShape.shape1", false, generic));
    EXPECT_EQ(generic.attribute, Crc("shape1"));

    BoundCurve curve{&renderer, 0};
    EXPECT_EQ(binding.BindValueType(curve, generic, curve.attribute), BlendshapePropertyBinding::kFloatValueType);
    EXPECT_EQ(curve.attribute, 1u);
    binding.SetFloatValue(curve, 12.5f);
    EXPECT_EQ(renderer.GetBlendShapeWeight(1), 12.5f);
    EXPECT_EQ(binding.GetFloatValue(curve), 12.5f);

    GenericBinding unknown;
    ASSERT_TRUE(binding.GenerateBinding("blendShape.nothing", false, unknown));
    uint32_t attribute = 0;
    EXPECT_EQ(binding.BindValueType(curve, unknown, attribute), -1);

    GenericBinding bound{2};
    EXPECT_STREQ(binding.GetSerializedPath(bound), "m_BlendShapeWeights.Array.data[2]");
    EXPECT_STREQ(binding.GetAttributeName(&renderer, "m_BlendShapeWeights.Array.data[2]"), "blendShape.shape2");
    SkinnedMeshRenderer& two = MakeRenderer(MakeMeshWithChannels(2));
    EXPECT_STREQ(binding.GetAttributeName(&two, "m_BlendShapeWeights.Array.data[2]"), "");
    EXPECT_STREQ(
        binding.GetAttributeName(renderer.GetGameObject().GetTransformComponent(), "m_BlendShapeWeights.Array.data[0]"),
        "")
        << "not a skinned mesh renderer";
}

} // namespace
