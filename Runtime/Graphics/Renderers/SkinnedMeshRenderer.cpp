#include "Runtime/Graphics/Renderers/SkinnedMeshRenderer.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Renderers/MeshDrawing.h"
#include "Runtime/Graphics/Renderers/SkinnedMeshRendererInternal.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Managers/QualitySettings.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/HashFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>

using SkinnedMeshDetail::BoneMatrixScratch;
using SkinnedMeshDetail::ToAABB;

namespace {

ListElement& SkinnedList() {
    static ListElement head;
    if (!head.IsInList()) {
        head.MakeEmptyHead();
    }
    return head;
}

BlendshapePropertyBinding* gBlendShapeBinding = nullptr;

void HandleBecameVisible(Object* receiver, int32_t, MessageData&) {
    static_cast<SkinnedMeshRenderer*>(receiver)->BecameVisibleSkinned();
}
void HandleBecameInvisible(Object* receiver, int32_t, MessageData&) {
    static_cast<SkinnedMeshRenderer*>(receiver)->BecameInvisibleSkinned();
}
void HandleMeshDeleted(Object* receiver, int32_t, MessageData&) {
    static_cast<SkinnedMeshRenderer*>(receiver)->OnMeshDeleted();
}
void HandleMeshModified(Object*, int32_t, MessageData&) {}

uint32_t Crc32Of(const char* text, size_t length) {
    return Crc32Finish(Crc32Update(Crc32Init(), text, length));
}

// 0 when every axis column has length 1 (within 1e-5), 1 for a uniform scale, else 2.
int32_t TransformTypeOfMatrix(const Matrix4x4f& m) {
    float lengths[3];
    for (int axis = 0; axis < 3; ++axis) {
        const float x = m.Get(0, axis), y = m.Get(1, axis), z = m.Get(2, axis);
        lengths[axis] = std::sqrt(x * x + y * y + z * z);
    }
    const float smallest = std::min({lengths[0], lengths[1], lengths[2]});
    const float largest = std::max({lengths[0], lengths[1], lengths[2]});
    if (std::fabs(lengths[0] - 1.0f) <= 1e-5f && std::fabs(lengths[1] - 1.0f) <= 1e-5f &&
        std::fabs(lengths[2] - 1.0f) <= 1e-5f) {
        return 0;
    }
    if (smallest != 0.0f && largest / smallest < 1.0f + 1e-5f) {
        return 1;
    }
    return 2;
}

Component* FindAnimatorAbove(const SkinnedMeshRenderer& renderer) {
    GameObject* gameObject = renderer.GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransformComponent() : nullptr;
    for (; transform != nullptr; transform = transform->GetParent()) {
        GameObject* holder = transform->GetGameObjectPtr();
        if (Component* animator = holder != nullptr ? holder->QueryComponentByClassID(kAnimatorClassID) : nullptr) {
            return animator;
        }
    }
    return nullptr;
}

constexpr const char kBlendShapePrefix[] = "blendShape.";
constexpr const char kWeightsPathPrefix[] = "m_BlendShapeWeights.Array.data[";

} // namespace

ListElement& SkinnedMeshRenderer::GetSkinnedList() {
    return SkinnedList();
}

SkinnedMeshRenderer::SkinnedMeshRenderer(MemoryLabel label, ObjectCreationMode mode)
    : Renderer(label, mode, kRendererSkinnedMesh) {}

SkinnedMeshRenderer::~SkinnedMeshRenderer() {
    if (!m_BoneJobFence.IsEmpty()) {
        SyncFence(m_BoneJobFence);
    }
    m_MeshUserLink.RemoveFromList();
    m_SkinnedLink.RemoveFromList();
}

void SkinnedMeshRenderer::InitializeClass() {
    RegisterMessageHandler(kClassID, kOnBecameVisible, &HandleBecameVisible, MessageIdentifier::kNoParameter);
    RegisterMessageHandler(kClassID, kOnBecameInvisible, &HandleBecameInvisible, MessageIdentifier::kNoParameter);
    RegisterMessageHandler(kClassID, kOnDidModifyMeshDelete, &HandleMeshDeleted, MessageIdentifier::kNoParameter);
    RegisterMessageHandler(kClassID, kOnDidModifyMesh, &HandleMeshModified, MessageIdentifier::kNoParameter);
    if (IAnimation* animation = GetAnimationModule(); animation != nullptr && gBlendShapeBinding == nullptr) {
        gBlendShapeBinding =
            new (ENGINE_MALLOC(kMemAnimation, sizeof(BlendshapePropertyBinding))) BlendshapePropertyBinding();
        animation->RegisterAnimationBinding(kClassID, BlendshapePropertyBinding::kBindingKind, gBlendShapeBinding);
    }
}

void SkinnedMeshRenderer::CleanupClass() {
    if (gBlendShapeBinding == nullptr) {
        return;
    }
    if (IAnimation* animation = GetAnimationModule()) {
        animation->RegisterAnimationBinding(kClassID, BlendshapePropertyBinding::kBindingKind, nullptr);
    }
    gBlendShapeBinding->~BlendshapePropertyBinding();
    ENGINE_FREE(kMemAnimation, gBlendShapeBinding);
    gBlendShapeBinding = nullptr;
}

// --- Stored form ---

template <class TransferFunction>
void SkinnedMeshRenderer::Transfer(TransferFunction& transfer) {
    Renderer::Transfer(transfer);
    transfer.SetVersion(kClassVersion);
    transfer.Transfer(m_Quality, "m_Quality", 0x800);
    transfer.Transfer(m_UpdateWhenOffscreen, "m_UpdateWhenOffscreen", 0x800);
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_Bones, "m_Bones", 1);
    transfer.Align();
    transfer.Transfer(m_BlendShapeWeights, "m_BlendShapeWeights");
    transfer.Transfer(m_RootBone, "m_RootBone");
    transfer.Transfer(m_AABB, "m_AABB");
    transfer.Transfer(m_DirtyAABB, "m_DirtyAABB", 1);
    transfer.Align();
}
IMPLEMENT_OBJECT_TRANSFER(SkinnedMeshRenderer)

// --- Life cycle ---

void SkinnedMeshRenderer::Reset() {
    Renderer::Reset();
    m_AABB = AABB::zero;
    m_Quality = 0;
    m_UpdateWhenOffscreen = false;
}

void SkinnedMeshRenderer::AfterLoad(AwakeFromLoadMode mode) {
    if (m_PoseBuffer == nullptr && IsGfxDeviceCreated()) {
        m_PoseBuffer = GetGfxDevice().CreateGPUSkinningPoseBuffer();
    }
    Renderer::AfterLoad(mode);
    ApplyMesh();
    UpdateSkinnedListMembership(IsActiveInHierarchy());
    OnTransformChanged();
}

void SkinnedMeshRenderer::CleanupBeforeDestroy() {
    m_MeshUserLink.RemoveFromList();
    m_SkinnedLink.RemoveFromList();
    // The Animator must not call back into a dead renderer, and no job may still write its buffer.
    ReleaseAnimatorSkeleton();
    if (IsGfxDeviceCreated()) {
        GfxDevice& device = GetGfxDevice();
        FinishGeometryJob();
        if (m_PoseBuffer != nullptr) {
            device.DeleteGPUSkinningPoseBuffer(m_PoseBuffer);
        }
        if (m_SkinnedVertexBuffer != nullptr) {
            device.DeleteBuffer(m_SkinnedVertexBuffer);
        }
    }
    m_PoseBuffer = nullptr;
    m_SkinnedVertexBuffer = nullptr;
    m_GeometryJob = 0;
    Renderer::CleanupBeforeDestroy();
}

void SkinnedMeshRenderer::Deactivate(int32_t mode) {
    Renderer::Deactivate(mode);
    m_SkinnedLink.RemoveFromList();
    ReleaseAnimatorSkeleton();
}

// --- Mesh ---

void SkinnedMeshRenderer::SetMesh(Mesh* mesh) {
    m_Mesh = PPtr<Mesh>(mesh != nullptr ? mesh->GetInstanceID() : 0);
    ApplyMesh();
}

void SkinnedMeshRenderer::ApplyMesh() {
    Mesh* mesh = m_Mesh.Dereference();
    if (mesh != m_CachedMesh) {
        m_CachedMesh = mesh;
        OnTransformChanged();
        m_MeshUserLink.RemoveFromList();
        if (mesh != nullptr) {
            mesh->AddObjectUser(m_MeshUserLink);
        }
        if (m_Cloth != nullptr) {
            SkinForCloth();
        }
    }
    m_BlendShapeChannelCount = m_CachedMesh != nullptr ? uint32_t(m_CachedMesh->GetBlendShapes().channels.size()) : 0;
    ReleaseAnimatorSkeleton();
}

void SkinnedMeshRenderer::OnMeshDeleted() {
    m_CachedMesh = nullptr;
    m_BlendShapeChannelCount = 0;
}

uint32_t SkinnedMeshRenderer::GetMeshKey() const {
    return m_CachedMesh != nullptr ? m_CachedMesh->GetInternalMeshID() & 0xFFFFFFu : 0;
}

void SkinnedMeshRenderer::SetBones(const int32_t* instanceIDs, size_t count) {
    m_Bones.resize_initialized(count, PPtr<Transform>());
    for (size_t i = 0; i < count; ++i) {
        m_Bones[i] = PPtr<Transform>(instanceIDs[i]);
    }
    if (count > 0) {
        ReleaseAnimatorSkeleton();
    }
}

void SkinnedMeshRenderer::SetCloth(void* cloth) {
    m_Cloth = cloth;
    if (cloth != nullptr) {
        SkinForCloth();
    }
}

int32_t SkinnedMeshRenderer::GetBonesPerVertex() const {
    const int32_t quality = m_Quality != 0 ? m_Quality : GetCurrentQualitySetting().blendWeights;
    return quality == 1 || quality == 2 ? quality : 4;
}

void SkinnedMeshRenderer::SetUpdateWhenOffscreen(bool update) {
    m_UpdateWhenOffscreen = update;
    SetPendingRefresh(IsActiveInHierarchy());
    MarkBoundsDirty();
}

// --- Visibility and the global list ---

void SkinnedMeshRenderer::BecameVisibleSkinned() {
    m_VisibleSkinned = true;
    if (m_UpdateWhenOffscreen || m_RootBone.GetInstanceID() != 0) {
        SetTransformDirty();
    }
    UpdateSkinnedListMembership(IsActiveInHierarchy());
    m_NeedsSkinning = true;
}

void SkinnedMeshRenderer::BecameInvisibleSkinned() {
    m_VisibleSkinned = false;
    UpdateSkinnedListMembership(IsActiveInHierarchy());
}

void SkinnedMeshRenderer::UpdateSkinnedListMembership(bool active) {
    const bool wanted = m_VisibleSkinned && active && GetEnabled();
    if (!wanted) {
        m_SkinnedLink.RemoveFromList();
    } else if (!m_SkinnedLink.IsInList()) {
        m_SkinnedLink.InsertAfter(SkinnedList());
    }
}

void SkinnedMeshRenderer::RefreshSceneRegistration() {
    const bool active = IsActiveInHierarchy();
    if (GetEnabled() && active && (m_UpdateWhenOffscreen || m_RootBone.GetInstanceID() != 0)) {
        SetPendingRefresh(true);
        SetTransformDirty();
        MarkBoundsDirty();
    }
    UpdateSkinnedListMembership(active);
    Renderer::RefreshSceneRegistration();
}

// --- Bones ---

Transform* SkinnedMeshRenderer::GetRootBoneTransform() const {
    if (Transform* root = m_RootBone.Dereference()) {
        return root;
    }
    return GetRenderTransform();
}

bool SkinnedMeshRenderer::ComputeBoneMatricesFromList(Matrix4x4f* out, int32_t count) {
    if (count <= 0 || size_t(count) > m_Bones.size()) {
        return false;
    }
    bool resolved = false;
    for (int32_t i = 0; i < count; ++i) {
        if (Transform* bone = m_Bones[size_t(i)].Dereference()) {
            bone->ComputeLocalToWorldMatrix(out[i]);
            resolved = true;
        } else {
            out[i].SetIdentity();
        }
    }
    return resolved;
}

bool SkinnedMeshRenderer::ComputeBoneMatrices(Matrix4x4f* out, int32_t count) {
    if (m_Bones.empty() && m_CachedMesh != nullptr && !m_CachedMesh->GetBindPoses().empty()) {
        if (m_Animator == nullptr) {
            BindAnimatorSkeleton();
        }
        IAnimation* animation = GetAnimationModule();
        JobFunc function = animation != nullptr ? animation->GetSkinMatrixJobFunction() : nullptr;
        if (m_Animator == nullptr || function == nullptr || count <= 0 ||
            size_t(count) > m_SkeletonBoneIndices.size()) {
            return false;
        }
        if (!m_BoneJobFence.IsEmpty()) {
            SyncFence(m_BoneJobFence);
        }
        SkinMatrixJobData data;
        data.animator = m_Animator;
        data.skeletonIndices = m_SkeletonBoneIndices.data();
        data.rootSkeletonIndex = m_RootSkeletonIndex;
        data.count = count;
        data.mode = 1;
        data.destination = out;
        function(&data);
        return true;
    }
    return ComputeBoneMatricesFromList(out, count);
}

bool SkinnedMeshRenderer::ComputeBoneMatricesRelative(const Matrix4x4f& matrix, Matrix4x4f* out, int32_t count) {
    if (!ComputeBoneMatrices(out, count)) {
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        MultiplyMatrices4x4(matrix, out[i], out[i]);
    }
    return true;
}

bool SkinnedMeshRenderer::ComputeSkinMatrices(const Matrix4x4f& worldToRoot, Matrix4x4f* out, int32_t count) {
    if (!ComputeBoneMatrices(out, count)) {
        return false;
    }
    const dynamic_array<Matrix4x4f>* poses = m_CachedMesh != nullptr ? &m_CachedMesh->GetBindPoses() : nullptr;
    for (int32_t i = 0; i < count; ++i) {
        Matrix4x4f rooted;
        MultiplyMatrices4x4(worldToRoot, out[i], rooted);
        if (poses != nullptr && size_t(i) < poses->size()) {
            MultiplyMatrices4x4(rooted, (*poses)[size_t(i)], out[i]);
        } else {
            out[i] = rooted;
        }
    }
    return true;
}

void SkinnedMeshRenderer::BindAnimatorSkeleton() {
    ReleaseAnimatorSkeleton();
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr) {
        return;
    }
    const dynamic_array<uint32_t>& hashes = mesh->GetBoneNameHashes();
    if (hashes.size() != mesh->GetBindPoses().size()) {
        ReportError("Bones do not match bindpose.", mesh->GetInstanceID());
        return;
    }
    IAnimation* animation = GetAnimationModule();
    Component* animator = FindAnimatorAbove(*this);
    if (animator == nullptr || animation == nullptr) {
        return;
    }
    if (!m_BoneJobFence.IsEmpty()) {
        SyncFence(m_BoneJobFence);
    }
    int32_t rootIndex = 0;
    if (animator->GetGameObjectPtr() != GetGameObjectPtr()) {
        uint32_t rootHash = mesh->GetRootBoneNameHash();
        if (rootHash == 0) {
            Transform* from = animator->GetGameObject().GetTransformComponent();
            Transform* to = GetGameObject().GetTransformComponent();
            if (from != nullptr && to != nullptr) {
                const EngineString path = to->GetPathRelativeTo(from);
                rootHash = Crc32Of(path.c_str(), path.size());
            }
        }
        if (rootHash == 0 || !animation->MapBoneHashesToSkeleton(*animator, &rootHash, 1, &rootIndex)) {
            return;
        }
    }
    m_SkeletonBoneIndices.resize_initialized(hashes.size(), 0);
    if (!hashes.empty() && !animation->MapBoneHashesToSkeleton(*animator, hashes.data(), int32_t(hashes.size()),
                                                               m_SkeletonBoneIndices.data())) {
        m_SkeletonBoneIndices.clear();
        return;
    }
    m_RootSkeletonIndex = rootIndex;
    m_Animator = animator;
    AddEvent(*animator, &OnAnimatorEvent, this);
}

void SkinnedMeshRenderer::OnAnimatorEvent(void* userData, Object*, int32_t kind) {
    if (kind == 3) {
        static_cast<SkinnedMeshRenderer*>(userData)->ReleaseAnimatorSkeleton();
    }
}

void SkinnedMeshRenderer::ReleaseAnimatorSkeleton() {
    if (m_Animator == nullptr) {
        return;
    }
    RemoveEvent(*m_Animator, &OnAnimatorEvent, this);
    if (!m_BoneJobFence.IsEmpty()) {
        SyncFence(m_BoneJobFence);
    }
    m_SkeletonBoneIndices.clear();
    m_SkeletonBoneIndices.shrink_to_fit();
    m_Animator = nullptr;
}

// --- Bounds ---

bool SkinnedMeshRenderer::CalculateBoneBounds(const Matrix4x4f* matrices, int32_t count, MinMaxBox& out) {
    out = MinMaxBox::Inverted();
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr || !mesh->CheckBoneIndices(count)) {
        return false;
    }
    const dynamic_array<MinMaxBox>& boxes = mesh->GetBoneBounds();
    if (count < 0 || boxes.size() < size_t(count)) {
        return false;
    }
    const float inf = std::numeric_limits<float>::infinity();
    for (int32_t i = 0; i < count; ++i) {
        const MinMaxBox& box = boxes[size_t(i)];
        const bool emptyMin = box.m_Min.x == inf && box.m_Min.y == inf && box.m_Min.z == inf;
        const bool emptyMax = box.m_Max.x == -inf && box.m_Max.y == -inf && box.m_Max.z == -inf;
        if (emptyMin || emptyMax) {
            continue;
        }
        AABB moved;
        TransformBoxAffine(ToAABB(box), matrices[i], moved);
        out.Encapsulate(moved.GetMin());
        out.Encapsulate(moved.GetMax());
    }
    return true;
}

bool SkinnedMeshRenderer::CalculateRootLocalBounds(MinMaxBox& out) {
    Transform* root = GetRootBoneTransform();
    if (m_CachedMesh == nullptr || root == nullptr) {
        out = MinMaxBox::Inverted();
        return false;
    }
    const int32_t count = int32_t(m_CachedMesh->GetBindPoses().size());
    BoneMatrixScratch matrices(count);
    if (!ComputeBoneMatricesRelative(root->ComputeWorldToLocalMatrix(), matrices.Get(), count)) {
        out = MinMaxBox::Inverted();
        return false;
    }
    return CalculateBoneBounds(matrices.Get(), count, out);
}

bool SkinnedMeshRenderer::IsSkinned() const {
    return m_CachedMesh == nullptr || !m_CachedMesh->GetSkin().empty();
}

void SkinnedMeshRenderer::RefreshTransformAndBounds() {
    Transform* root = GetRootBoneTransform();
    Vector3f position(0.0f, 0.0f, 0.0f);
    Quaternionf rotation = Quaternionf::Identity();
    int32_t rootFlags = 0;
    Matrix4x4f localToWorld;
    if (root != nullptr) {
        rootFlags = root->ComputeWorldPositionRotationAndType(position, rotation);
        root->ComputeLocalToWorldMatrix(localToWorld);
    }
    const bool skinned = IsSkinned();
    if (skinned || rootFlags == 0 || m_Cloth != nullptr) {
        m_WorldMatrix.SetTranslationRotation(position, rotation);
        m_TransformType = rootFlags & kOddNegativeScaleTransform;
    } else {
        m_WorldMatrix = localToWorld;
        m_TransformType = TransformTypeOfMatrix(localToWorld);
    }
    if (GetBonesPerVertex() != 1) {
        m_TransformType |= kNonUniformScaleTransform;
    }

    if (m_UpdateWhenOffscreen && skinned && m_CachedMesh != nullptr) {
        const int32_t count = int32_t(m_CachedMesh->GetBindPoses().size());
        BoneMatrixScratch matrices(count);
        MinMaxBox box;
        if (ComputeBoneMatrices(matrices.Get(), count) && CalculateBoneBounds(matrices.Get(), count, box)) {
            m_WorldBounds = ToAABB(box);
            InverseTransformBoxByPose(m_WorldBounds, position, rotation, m_LocalBounds);
            return;
        }
    }
    if (m_DirtyAABB) {
        if (!skinned) {
            m_AABB = m_CachedMesh->GetLocalAABB();
            m_DirtyAABB = false;
        } else {
            MinMaxBox box;
            if (CalculateRootLocalBounds(box)) {
                m_AABB = ToAABB(box);
                m_DirtyAABB = false;
            } else {
                m_AABB = AABB::zero;
            }
        }
    }
    if (rootFlags != 0) {
        TransformBoxAffine(m_AABB, localToWorld, m_WorldBounds);
        Matrix4x4f inversePose;
        inversePose.SetTRInverse(position, rotation);
        Matrix4x4f scaleOnly;
        MultiplyMatrices4x4(inversePose, localToWorld, scaleOnly);
        TransformBoxAffine(m_AABB, scaleOnly, m_LocalBounds);
    } else {
        m_LocalBounds = m_AABB;
        TransformBoxByPose(m_AABB, position, rotation, m_WorldBounds);
    }
}

AABB SkinnedMeshRenderer::GetLocalBoundsForScript() {
    if (IsTransformDirty() || IsBoundsDirty()) {
        BaseRenderer::GetLocalBounds();
    }
    return m_UpdateWhenOffscreen ? m_LocalBounds : m_AABB;
}

void SkinnedMeshRenderer::SetLocalBounds(const AABB& box) {
    m_AABB = box;
    m_DirtyAABB = false;
}

// --- Drawing ---

void SkinnedMeshRenderer::DrawSubset(int32_t subsetIndex, const ChannelAssigns& channels) {
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr) {
        return;
    }
    if ((m_NeedsSkinning || m_SkinnedVertexBuffer == nullptr) && !SkinImmediately()) {
        return;
    }
    GfxDevice& device = GetGfxDevice();
    if (ShaderPropertySheet* sheet = GetCustomProperties()) {
        device.SetShaderPropertiesCopied(*sheet);
    }
    FinishGeometryJob();
    MeshBuffers buffers;
    if (!mesh->GetMeshBuffers(buffers, channels.sourceMap)) {
        return;
    }
    if (buffers.streamCount == 0) {
        buffers.streamCount = 1;
        buffers.streams[0].stride = mesh->GetVertexData().GetStream(0).stride;
    }
    buffers.streams[0].buffer = m_SkinnedVertexBuffer;
    DrawMeshSubMesh(buffers, *mesh, channels, subsetIndex);
}

int32_t SkinnedMeshRenderer::AppendRenderNode(RenderNodeQueue& queue, int32_t value0, int32_t value1,
                                              ShaderTagID shaderTag) {
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr) {
        return -1;
    }
    if ((mesh->GetStateFlags() & (kMeshVerticesDirty | kMeshIndicesDirty)) != 0) {
        mesh->UploadToDevice();
    }
    if ((m_NeedsSkinning || m_SkinnedVertexBuffer == nullptr) && !SkinImmediately()) {
        return -1;
    }
    FinishGeometryJob();
    const int32_t index = FillRenderNode(queue, value0, value1, shaderTag);
    CompleteMeshRenderNode(
        queue, index, *mesh,
        {kRendererSkinnedMesh, GetMeshKey(), 0, GetSubsetIndex(0), GetInstanceID(), nullptr, m_SkinnedVertexBuffer});
    return index;
}

// --- Baking ---

void SkinnedMeshRenderer::BakeMesh(Mesh& target) {
    Mesh* source = m_CachedMesh;
    if (source == nullptr) {
        return;
    }
    const PPtr<Transform> savedRoot = m_RootBone;
    m_RootBone = PPtr<Transform>();
    SkinMeshInfo* job = PrepareSkinning(kSkinNoDeviceBuffer, nullptr);
    if (job == nullptr) {
        m_RootBone = savedRoot;
        return;
    }
    target.SetBoneWeights(nullptr, 0);
    const VertexData& sourceData = source->GetVertexData();
    const uint32_t vertexCount = sourceData.GetVertexCount();
    target.ResizeVertices(vertexCount, sourceData.GetChannelMask(), sourceData.GetChannelMask(),
                          sourceData.GetChannelFormats(), sourceData.GetStreamMasks());
    SharedMeshData& written = target.GetSharedMeshDataForWriting();
    if (written.vertexData.GetDataSize() == sourceData.GetDataSize() && sourceData.GetData() != nullptr) {
        // Every stream but 0 as it is; stream 0 from the job.
        std::memcpy(written.vertexData.GetData(), sourceData.GetData(), sourceData.GetDataSize());
        job->output = written.vertexData.GetData() + written.vertexData.GetStream(0).offset;
        job->freeAfterRun = false;
        RunSkinJob(job);
    }
    SkinMeshInfo::Free(job);

    if (&target.GetSharedMeshData() != &source->GetSharedMeshData()) {
        SharedMeshData& indices = target.GetSharedMeshDataForWriting();
        indices.indexBuffer = source->GetSharedMeshData().indexBuffer;
        indices.subMeshes = source->GetSharedMeshData().subMeshes;
    }
    target.SetColorsInDeviceOrderFlag((source->GetStateFlags() & kMeshColorsInDeviceOrder) != 0);
    target.SetChannelsDirty(true, true);

    Transform* own = GetRenderTransform();
    const int32_t count = int32_t(source->GetBindPoses().size());
    if (own != nullptr && count > 0) {
        BoneMatrixScratch matrices(count);
        MinMaxBox box;
        if (ComputeBoneMatricesRelative(own->ComputeWorldToLocalNoScale(), matrices.Get(), count) &&
            CalculateBoneBounds(matrices.Get(), count, box)) {
            target.SetLocalAABB(ToAABB(box));
        }
    }
    m_RootBone = savedRoot;
}

// --- Blend shapes ---

float SkinnedMeshRenderer::GetBlendShapeWeight(uint32_t index) const {
    const size_t limit = std::min<size_t>(m_BlendShapeChannelCount, m_BlendShapeWeights.size());
    return index < limit ? m_BlendShapeWeights[index] : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(uint32_t index, float weight) {
    if (index >= m_BlendShapeChannelCount) {
        char message[96];
        std::snprintf(message, sizeof message, "Array index (%d) is out of bounds (size=%d)", int32_t(index),
                      int32_t(m_BlendShapeChannelCount));
        ReportError(message);
        return;
    }
    if (m_BlendShapeWeights.size() < size_t(index) + 1) {
        m_BlendShapeWeights.resize_initialized(m_BlendShapeChannelCount, 0.0f);
    }
    m_BlendShapeWeights[index] = weight;
}

// --- Blend-shape binding ---

float BlendshapePropertyBinding::GetFloatValue(const BoundCurve& curve) const {
    auto* renderer = static_cast<SkinnedMeshRenderer*>(curve.target);
    return renderer != nullptr ? renderer->GetBlendShapeWeight(curve.attribute) : 0.0f;
}

void BlendshapePropertyBinding::SetFloatValue(const BoundCurve& curve, float value) const {
    if (auto* renderer = static_cast<SkinnedMeshRenderer*>(curve.target)) {
        renderer->SetBlendShapeWeight(curve.attribute, value);
    }
}

bool BlendshapePropertyBinding::GenerateBinding(const char* path, bool isPPtrCurve, GenericBinding& out) const {
    constexpr size_t kPrefixLength = sizeof(kBlendShapePrefix) - 1;
    if (isPPtrCurve || path == nullptr || std::strncmp(path, kBlendShapePrefix, kPrefixLength) != 0) {
        return false;
    }
    const char* name = path + kPrefixLength;
    out.attribute = Crc32Of(name, std::strlen(name));
    return true;
}

int32_t BlendshapePropertyBinding::BindValueType(const BoundCurve& curve, const GenericBinding& generic,
                                                 uint32_t& attribute) const {
    auto* renderer = static_cast<SkinnedMeshRenderer*>(curve.target);
    Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
    if (mesh == nullptr) {
        return -1;
    }
    const int32_t channel = mesh->GetBlendShapes().GetChannelIndexByHash(generic.attribute);
    if (channel < 0) {
        return -1;
    }
    attribute = uint32_t(channel);
    return kFloatValueType;
}

const char* BlendshapePropertyBinding::GetAttributeName(Object* target, const char* serializedPath) const {
    thread_local std::string name;
    name.clear();
    constexpr size_t kPrefixLength = sizeof(kWeightsPathPrefix) - 1;
    if (target == nullptr || serializedPath == nullptr ||
        !IsDerivedFrom(target->GetClassID(), SkinnedMeshRenderer::kClassID) ||
        std::strncmp(serializedPath, kWeightsPathPrefix, kPrefixLength) != 0) {
        return name.c_str();
    }
    const char* digits = serializedPath + kPrefixLength;
    char* end = nullptr;
    const unsigned long index = std::strtoul(digits, &end, 10);
    if (end == digits || *digits == '-' || *digits == '+') {
        return name.c_str();
    }
    Mesh* mesh = static_cast<SkinnedMeshRenderer*>(target)->GetMesh();
    if (mesh == nullptr || index >= mesh->GetBlendShapes().channels.size()) {
        return name.c_str();
    }
    name = kBlendShapePrefix;
    name += mesh->GetBlendShapes().GetChannelName(int32_t(index));
    return name.c_str();
}

const char* BlendshapePropertyBinding::GetSerializedPath(const GenericBinding& binding) const {
    thread_local std::string path;
    path = kWeightsPathPrefix;
    path += std::to_string(binding.attribute);
    path += "]";
    return path.c_str();
}
