#pragma once

// The skinned mesh renderer (class 137): draws a mesh deformed by bones and blend-shape weights. The bones
// are a list of transforms (one per bind pose) or, with an empty list, the skeleton of the nearest Animator
// among the renderer's ancestors. The renderer keeps its own device vertex buffer with the deformed stream
// 0 (positions, normals, tangents), which replaces the mesh's stream 0 when it draws. Skinned vertices are
// in the space of the root (the root bone, else the render transform) without its scale, so the world
// matrix of a skinned renderer is the root's position and rotation only. Main thread only; the skin jobs
// run on job workers (SkinMeshInfo).

#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SkinMeshInfo.h"
#include "Runtime/Graphics/Renderers/Renderer.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Player/ModuleInterfaces.h"

#include <atomic>
#include <cstdint>

class GfxDevice;
class JobBatchCollector;
class SkinnedMeshRenderer;
struct GeometryJobInstruction;

// Membership in the global list of renderers skinned each frame.
class SkinnedListLink : public ListElement {
public:
    explicit SkinnedListLink(SkinnedMeshRenderer& owner) : m_Owner(&owner) {}
    SkinnedMeshRenderer& GetOwner() const { return *m_Owner; }

private:
    SkinnedMeshRenderer* m_Owner;
};

// PrepareSkinning flags.
enum : uint32_t {
    kSkinNoDeviceBuffer = 1, // create no device output buffer
    kSkinToMemory = 2,       // output into the renderer's memory buffer (cloth)
    kSkinAllowGPU = 8,       // GPU skinning may be chosen
};

// The two passes of UpdateAllSkinnedMeshes.
enum class SkinningPass { kRendering, kCloth };

// The geometry-job entries of one submission. The device hands each job a pointer to its entry, so the
// entries live in one block that the last of its jobs frees once it has read its entry (a block never
// scheduled is freed by Discard).
class SkinGeometryBatch {
public:
    static SkinGeometryBatch* Allocate(int32_t capacity);
    // Schedules the entries appended so far as one call (RunSkinGeometryJob); the block then belongs to
    // the jobs. With no entries the block is freed at once.
    static void Schedule(SkinGeometryBatch* batch, GfxDevice& device);
    static void Discard(SkinGeometryBatch* batch);

    // The next free entry bound to the job; null when full.
    GeometryJobInstruction* Append(SkinMeshInfo& job);
    int32_t GetCount() const { return m_Count; }
    GeometryJobInstruction& GetEntry(int32_t index);

private:
    struct Link;
    static void RunSkinGeometryJob(void* instruction);
    void Release();

    std::atomic<int32_t> m_Remaining{0};
    int32_t m_Capacity = 0;
    int32_t m_Count = 0;
};

class SkinnedMeshRenderer : public Renderer {
public:
    static constexpr int32_t kClassID = kSkinnedMeshRendererClassID;
    static constexpr const char* kClassName = "SkinnedMeshRenderer";
    static constexpr int32_t kClassVersion = 2;

    SkinnedMeshRenderer(MemoryLabel label, ObjectCreationMode mode);
    ~SkinnedMeshRenderer() override;

    void CleanupBeforeDestroy() override;
    void AfterLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    int32_t GetClassID() const override { return kClassID; }
    DECLARE_OBJECT_TRANSFER()
    void Deactivate(int32_t mode) override;
    void RefreshTransformAndBounds() override;
    void RefreshSceneRegistration() override;
    void DrawSubset(int32_t subsetIndex, const ChannelAssigns& channels) override;
    int32_t AppendRenderNode(RenderNodeQueue& queue, int32_t value0, int32_t value1, ShaderTagID shaderTag) override;
    uint32_t GetMeshKey() const override;

    // The message handlers and the blend-shape binding (with the animation module); its removal.
    static void InitializeClass();
    static void CleanupClass();

    // "OnBecameVisible" and "OnBecameInvisible".
    void BecameVisibleSkinned();
    void BecameInvisibleSkinned();
    void OnMeshDeleted();

    // --- Mesh and bones.
    Mesh* GetMesh() const { return m_Mesh.Dereference(); }
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    void SetMesh(Mesh* mesh);
    void ApplyMesh();
    // A non-empty list releases the Animator skeleton binding.
    void SetBones(const int32_t* instanceIDs, size_t count);
    const dynamic_array<PPtr<Transform>>& GetBones() const { return m_Bones; }
    void SetRootBone(int32_t instanceID) { m_RootBone = PPtr<Transform>(instanceID); }
    int32_t GetRootBone() const { return m_RootBone.GetInstanceID(); }
    void SetQuality(int32_t quality) { m_Quality = quality; }
    int32_t GetQuality() const { return m_Quality; }
    // m_Quality, or "blendWeights" of the current quality level when it is 0.
    int32_t GetBonesPerVertex() const;
    bool GetUpdateWhenOffscreen() const { return m_UpdateWhenOffscreen; }
    void SetUpdateWhenOffscreen(bool update);
    // The transform of the skinned space: the live root bone, else the render transform; may be null.
    Transform* GetRootBoneTransform() const;

    // World matrices of the first `count` bones (identity for a bone that does not resolve); false for 0
    // bones, more than the list holds, none resolving, or without an Animator skeleton and job function.
    bool ComputeBoneMatrices(Matrix4x4f* out, int32_t count);
    bool ComputeBoneMatricesRelative(const Matrix4x4f& matrix, Matrix4x4f* out, int32_t count);
    // worldToRoot x bone x bind pose: what the skinning kernels take.
    bool ComputeSkinMatrices(const Matrix4x4f& worldToRoot, Matrix4x4f* out, int32_t count);
    bool CalculateBoneBounds(const Matrix4x4f* matrices, int32_t count, MinMaxBox& out);
    bool CalculateRootLocalBounds(MinMaxBox& out);
    void BindAnimatorSkeleton();
    void ReleaseAnimatorSkeleton();
    bool HasSkeletonBinding() const { return m_Animator != nullptr; }

    // --- Bounds.
    AABB GetLocalBoundsForScript();
    void SetLocalBounds(const AABB& box);
    const AABB& GetStoredAABB() const { return m_AABB; }
    bool IsAABBDirty() const { return m_DirtyAABB; }

    // --- Baking and blend shapes.
    void BakeMesh(Mesh& target);
    float GetBlendShapeWeight(uint32_t index) const;
    void SetBlendShapeWeight(uint32_t index, float weight);
    const dynamic_array<float>& GetBlendShapeWeights() const { return m_BlendShapeWeights; }
    uint32_t GetBlendShapeChannelCount() const { return m_BlendShapeChannelCount; }

    // --- Skinning (SkinnedMeshSkinning.cpp).
    SkinMeshInfo* PrepareSkinning(uint32_t flags, JobBatchCollector* batch);
    SkinMeshInfo* PrepareSkinningWithBuffer(uint32_t flags, JobBatchCollector* batch);
    // GPU jobs are skinned (and freed) here; CPU jobs get a geometry job handle and an entry in `batch`.
    void SubmitSkinning(SkinMeshInfo* job, bool last, GfxDevice& device, SkinGeometryBatch& batch);
    bool SkinImmediately();
    void SkinForCloth();
    static void FinishClothUpdate(SkinnedMeshRenderer* const* renderers, size_t count);
    SkinMeshInfo* PrepareClothSkinning(const Matrix4x4f& worldToRoot);
    void FinishGeometryJob();
    // Feeds the cloth the job's output; `first` right after the cloth was attached.
    void HandOverToCloth(const SkinMeshInfo& job, bool first);

    // --- State the per-frame pass, the physics module and tests read.
    bool IsInSkinnedList() const { return m_SkinnedLink.IsInList(); }
    void UpdateSkinnedListMembership(bool active);
    bool GetNeedsSkinning() const { return m_NeedsSkinning; }
    VertexBuffer* GetSkinnedVertexBuffer() const { return m_SkinnedVertexBuffer; }
    const dynamic_array<uint8_t>& GetSkinnedVerticesInMemory() const { return m_SkinnedVertices; }
    GPUSkinPoseBuffer* GetGPUPoseBuffer() const { return m_PoseBuffer; }
    uint32_t GetGeometryJobHandle() const { return m_GeometryJob; }
    // The physics module's cloth handle (null: none); attaching one skins for it at once.
    void SetCloth(void* cloth);
    void* GetCloth() const { return m_Cloth; }

    // The renderers visible, enabled and active, most recently linked first.
    static ListElement& GetSkinnedList();

private:
    bool ComputeBoneMatricesFromList(Matrix4x4f* out, int32_t count);
    bool IsSkinned() const;
    static void OnAnimatorEvent(void* userData, Object* object, int32_t kind);

    JobFence m_BoneJobFence;
    uint32_t m_GeometryJob = 0;
    PPtr<Mesh> m_Mesh;
    Mesh* m_CachedMesh = nullptr;
    dynamic_array<PPtr<Transform>> m_Bones{kMemRenderer};
    PPtr<Transform> m_RootBone;
    dynamic_array<int32_t> m_SkeletonBoneIndices{kMemRenderer};
    int32_t m_RootSkeletonIndex = 0;
    Component* m_Animator = nullptr;
    uint32_t m_BlendShapeChannelCount = 0;
    dynamic_array<float> m_BlendShapeWeights{kMemRenderer};
    AABB m_AABB = AABB::zero;
    int32_t m_Quality = 0;
    bool m_UpdateWhenOffscreen = false;
    bool m_DirtyAABB = true;
    bool m_VisibleSkinned = false;
    VertexBuffer* m_SkinnedVertexBuffer = nullptr;
    int32_t m_SkinnedBufferUsage = -1;
    dynamic_array<uint8_t> m_SkinnedVertices{kMemRenderer};
    uint32_t m_ChannelMask = 0;
    bool m_NeedsSkinning = false;
    void* m_Cloth = nullptr;
    GPUSkinPoseBuffer* m_PoseBuffer = nullptr;
    MeshObjectUserLink m_MeshUserLink{*this};
    SkinnedListLink m_SkinnedLink{*this};
};

// Skins every renderer of the global list for the pass (cloth renderers in the cloth pass, the others in
// the rendering pass); `out` (may be null) receives the renderers processed, in order.
void UpdateAllSkinnedMeshes(SkinningPass pass, dynamic_array<SkinnedMeshRenderer*>* out);

// The animation binding of blend-shape weights: "blendShape.<channel name>" curves on class 137.
class BlendshapePropertyBinding : public IAnimationBinding {
public:
    static constexpr int32_t kBindingKind = 20;
    static constexpr int32_t kFloatValueType = 100002;

    float GetFloatValue(const BoundCurve& curve) const override;
    void SetFloatValue(const BoundCurve& curve, float value) const override;
    void SetPPtrValue(const BoundCurve&, int32_t) const override {}
    int32_t GetPPtrValue(const BoundCurve&) const override { return 0; }
    bool GenerateBinding(const char* path, bool isPPtrCurve, GenericBinding& out) const override;
    // -1 without mesh or without a channel of the binding's name hash.
    int32_t BindValueType(const BoundCurve& curve, const GenericBinding& generic, uint32_t& attribute) const override;
    // Valid until the next call on the same thread.
    const char* GetAttributeName(Object* target, const char* serializedPath) const override;
    const char* GetSerializedPath(const GenericBinding& binding) const override;
};
