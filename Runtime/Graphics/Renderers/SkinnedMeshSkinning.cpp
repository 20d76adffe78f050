// The skinned mesh renderer's deformation steps: building a skin job (bone matrices now or from an
// Animator bone job, blend-shape weights, the output), handing it to the device as a geometry job or as
// GPU skinning, the cloth hand-over, and the per-frame pass over the renderers visible, enabled and active.

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Renderers/SkinnedMeshRendererInternal.h"
#include "Runtime/Jobs/JobBatchCollector.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Managers/PlayerSettings.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// The Animator bone-matrix job's data, freed by the job.
struct BoneMatrixJob {
    JobFunc function;
    SkinMatrixJobData data;
    SharedMeshData* meshData; // one reference held
};

void RunBoneMatrixJob(void* userData) {
    auto* job = static_cast<BoneMatrixJob*>(userData);
    job->function(&job->data);
    ThreadSharedObject::Release(job->meshData);
    job->~BoneMatrixJob();
    ENGINE_FREE(kMemTempJobAlloc, job);
}

bool UseGPUSkinning() {
    const PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr && settings->gpuSkinning && GetGraphicsCaps().hasTransformFeedbackSkinning;
}

bool ChannelInStream0(const VertexData& data, int32_t channel) {
    const ChannelInfo& info = data.GetChannel(channel);
    return info.dimension != 0 && info.stream == 0;
}

} // namespace

// --- Geometry-job entries ---

struct SkinGeometryBatch::Link {
    SkinGeometryBatch* batch;
    SkinMeshInfo* job;
};

namespace {

size_t EntriesOffset() {
    return (sizeof(SkinGeometryBatch) + 15) & ~size_t(15);
}

} // namespace

SkinGeometryBatch* SkinGeometryBatch::Allocate(int32_t capacity) {
    capacity = std::max(capacity, 1);
    const size_t bytes = EntriesOffset() + sizeof(GeometryJobInstruction) * size_t(capacity) +
                         sizeof(SkinGeometryBatch::Link) * size_t(capacity);
    void* block = ENGINE_MALLOC_ALIGNED(kMemTempJobAlloc, bytes, 16);
    auto* batch = new (block) SkinGeometryBatch();
    batch->m_Capacity = capacity;
    return batch;
}

GeometryJobInstruction& SkinGeometryBatch::GetEntry(int32_t index) {
    auto* entries = reinterpret_cast<GeometryJobInstruction*>(reinterpret_cast<uint8_t*>(this) + EntriesOffset());
    return entries[index];
}

GeometryJobInstruction* SkinGeometryBatch::Append(SkinMeshInfo& job) {
    if (m_Count >= m_Capacity) {
        return nullptr;
    }
    auto* links = reinterpret_cast<Link*>(&GetEntry(m_Capacity));
    Link& link = links[m_Count];
    link.batch = this;
    link.job = &job;
    GeometryJobInstruction* entry = new (&GetEntry(m_Count)) GeometryJobInstruction();
    entry->userData = &link;
    ++m_Count;
    return entry;
}

void SkinGeometryBatch::Schedule(SkinGeometryBatch* batch, GfxDevice& device) {
    if (batch->m_Count == 0) {
        Discard(batch);
        return;
    }
    batch->m_Remaining.store(batch->m_Count, std::memory_order_release);
    device.ScheduleGeometryJobs(&RunSkinGeometryJob, &batch->GetEntry(0), batch->m_Count, false);
}

void SkinGeometryBatch::Discard(SkinGeometryBatch* batch) {
    batch->~SkinGeometryBatch();
    ENGINE_FREE(kMemTempJobAlloc, batch);
}

void SkinGeometryBatch::Release() {
    if (m_Remaining.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        Discard(this);
    }
}

void SkinGeometryBatch::RunSkinGeometryJob(void* instruction) {
    // The entry may be the device's copy; its link still points into the block.
    const auto* entry = static_cast<const GeometryJobInstruction*>(instruction);
    const Link* link = static_cast<const Link*>(entry->userData);
    SkinMeshInfo* job = link->job;
    job->vertexDestination = entry->mappedVertexData;
    job->vertexDestinationSize = entry->mappedVertexData != nullptr ? entry->vertexBytes : 0;
    link->batch->Release();
    RunSkinJob(job);
}

// --- Preparation ---

SkinMeshInfo* SkinnedMeshRenderer::PrepareSkinning(uint32_t flags, JobBatchCollector* batch) {
    m_NeedsSkinning = false;
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0) {
        return nullptr;
    }
    int32_t bones = int32_t(mesh->GetBindPoses().size());
    const bool hasChannels = !mesh->GetBlendShapes().channels.empty();
    int32_t blendCount = 0;
    const size_t weights = std::min<size_t>(m_BlendShapeChannelCount, m_BlendShapeWeights.size());
    for (size_t i = 0; i < weights; ++i) {
        if (m_BlendShapeWeights[i] > kBlendShapeWeightEpsilon) {
            blendCount = int32_t(i) + 1;
        }
    }

    bool skin = false;
    bool blend = false;
    bool gpu = false;
    if (bones <= 0) {
        bones = 0;
        blend = hasChannels;
    } else if (!mesh->CheckBoneIndices(bones)) {
        ReportError("Bone influences do not match bones.", GetInstanceID());
        return nullptr;
    } else if (mesh->GetSkin().empty()) {
        bones = 0;
        blend = hasChannels;
    } else {
        if (m_Bones.empty() && m_Animator == nullptr) {
            BindAnimatorSkeleton();
        }
        if (m_Bones.empty() && m_Animator == nullptr) {
            bones = 0;
            blend = hasChannels;
        } else {
            skin = true;
            blend = blendCount > 0;
            if ((flags & kSkinAllowGPU) != 0 && blendCount == 0) {
                gpu = m_Cloth == nullptr && m_PoseBuffer != nullptr && UseGPUSkinning();
            }
        }
    }
    if (!blend) {
        blendCount = 0;
    }

    m_ChannelMask = mesh->GetChannelMask();
    Transform* root = GetRootBoneTransform();
    const bool clothScale = !skin && m_Cloth != nullptr && root != nullptr;
    const int32_t matrixCount = skin ? bones : (clothScale ? 1 : 0);
    SkinMeshInfo* job = SkinMeshInfo::Allocate(matrixCount, blendCount);
    job->boneCount = matrixCount;
    job->blendShapeCount = blendCount;
    const VertexData& vertices = mesh->GetVertexData();
    job->vertexCount = int32_t(vertices.GetVertexCount());
    job->gpuSkinning = gpu;

    if (skin) {
        job->bonesPerVertex = GetBonesPerVertex();
        job->influences = mesh->GetSkinInfluences(job->bonesPerVertex);
        if (!m_Bones.empty()) {
            const Matrix4x4f worldToRoot = root != nullptr ? root->ComputeWorldToLocalNoScale() : Matrix4x4f();
            if (!ComputeSkinMatrices(worldToRoot, job->boneMatrices, bones)) {
                SkinMeshInfo::Free(job);
                return nullptr;
            }
        } else {
            IAnimation* animation = GetAnimationModule();
            JobFunc function = animation != nullptr ? animation->GetSkinMatrixJobFunction() : nullptr;
            JobFence* animatorFence = animation != nullptr ? animation->GetAnimatorJobFence(*m_Animator) : nullptr;
            if (function == nullptr || animatorFence == nullptr || m_SkeletonBoneIndices.size() < size_t(bones)) {
                SkinMeshInfo::Free(job);
                return nullptr;
            }
            void* block = ENGINE_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(BoneMatrixJob), 16);
            auto* boneJob = new (block) BoneMatrixJob{};
            boneJob->function = function;
            boneJob->meshData = mesh->AcquireSharedMeshData();
            boneJob->data.animator = m_Animator;
            boneJob->data.skeletonIndices = m_SkeletonBoneIndices.data();
            boneJob->data.rootSkeletonIndex = m_RootSkeletonIndex;
            boneJob->data.count = bones;
            boneJob->data.meshData = boneJob->meshData;
            boneJob->data.mode = 0;
            boneJob->data.destination = job->boneMatrices;
            JobFence fence;
            const JobFence after = *animatorFence;
            if (batch != nullptr) {
                batch->ScheduleJob(fence, &RunBoneMatrixJob, boneJob, after);
            } else {
                ScheduleJob(fence, &RunBoneMatrixJob, boneJob, after);
            }
            m_BoneJobFence = fence;
            job->dependency = fence;
            *animatorFence = fence;
        }
    } else if (clothScale) {
        job->boneMatrices[0].SetFromMatrix3x3(root->ComputeWorldScaleMatrix());
    }

    if (blend) {
        std::copy_n(m_BlendShapeWeights.data(), blendCount, job->blendShapeWeights);
        job->blendShapeData = &mesh->GetBlendShapes();
    }

    const StreamInfo& stream0 = vertices.GetStream(0);
    job->source = vertices.GetData() != nullptr ? vertices.GetData() + stream0.offset : nullptr;
    job->sourceStride = stream0.stride;
    job->outputStride = stream0.stride;

    if ((flags & kSkinNoDeviceBuffer) == 0 && IsGfxDeviceCreated()) {
        GfxDevice& device = GetGfxDevice();
        if (m_SkinnedVertexBuffer == nullptr) {
            m_SkinnedVertexBuffer = device.CreateVertexBuffer();
            m_SkinnedBufferUsage = -1;
        }
        const int32_t usage = gpu ? 3 : (device.GetRenderer() == 0 ? 2 : 1);
        const size_t size = size_t(stream0.stride) * size_t(job->vertexCount);
        if (m_SkinnedVertexBuffer != nullptr &&
            (usage != m_SkinnedBufferUsage || size != m_SkinnedVertexBuffer->GetBufferSize())) {
            device.UpdateBuffer(m_SkinnedVertexBuffer, usage, 0, size, nullptr, 0);
            m_SkinnedBufferUsage = usage;
        }
    }
    if (gpu) {
        return job;
    }
    job->hasNormals = ChannelInStream0(vertices, kShaderChannelNormal);
    job->hasTangents = ChannelInStream0(vertices, kShaderChannelTangent);
    job->normalOffset = job->hasNormals ? vertices.GetChannel(kShaderChannelNormal).offset : 0;
    job->tangentOffset = job->hasTangents ? vertices.GetChannel(kShaderChannelTangent).offset : 0;
    if ((flags & kSkinToMemory) != 0) {
        m_SkinnedVertices.resize_uninitialized(size_t(job->vertexCount) * size_t(stream0.stride));
        job->output = m_SkinnedVertices.data();
    }
    // Without vertex bytes (data freed after upload) there is nothing to read.
    if (job->source == nullptr) {
        job->output = nullptr;
    }
    return job;
}

SkinMeshInfo* SkinnedMeshRenderer::PrepareSkinningWithBuffer(uint32_t flags, JobBatchCollector* batch) {
    SkinMeshInfo* job = PrepareSkinning(flags, batch);
    if (job != nullptr && job->gpuSkinning) {
        job->gpuInfluenceBuffer = m_CachedMesh->GetSkinInfluenceBuffer(job->bonesPerVertex);
    }
    return job;
}

// --- Submission ---

void SkinnedMeshRenderer::FinishGeometryJob() {
    if (m_GeometryJob != 0) {
        GetGfxDevice().PutGeometryJobFence(m_GeometryJob);
        m_GeometryJob = 0;
    }
}

void SkinnedMeshRenderer::SubmitSkinning(SkinMeshInfo* job, bool last, GfxDevice& device, SkinGeometryBatch& batch) {
    FinishGeometryJob();
    Mesh* mesh = m_CachedMesh;
    if (job->gpuSkinning) {
        if (!job->dependency.IsEmpty()) {
            SyncFence(job->dependency);
        }
        device.UpdateGPUSkinningPoseBuffer(m_PoseBuffer, job->boneMatrices, job->boneCount);
        const uint32_t stream0Channels = mesh->GetVertexData().GetStream(0).channelMask;
        MeshBuffers buffers;
        if (mesh->GetMeshBuffers(buffers, stream0Channels) && buffers.streamCount > 0) {
            device.SkinOnGPU(buffers.streams[0], job->vertexCount, job->gpuInfluenceBuffer, m_PoseBuffer,
                             m_SkinnedVertexBuffer, job->bonesPerVertex, stream0Channels, last);
            device.GetFrameStats().frame.skinnedMeshes += 1;
            device.GetFrameStats().frame.skinnedVertices += job->vertexCount;
        }
        SkinMeshInfo::Free(job);
        return;
    }
    GeometryJobInstruction* entry = batch.Append(*job);
    if (entry == nullptr) {
        SkinMeshInfo::Free(job);
        return;
    }
    job->meshDataReference = mesh->AcquireSharedMeshData();
    m_GeometryJob = device.CreateGeometryJobFence();
    entry->fence = m_GeometryJob;
    entry->vertexBuffer = m_SkinnedVertexBuffer;
    entry->vertexOffset = 0;
    entry->vertexBytes = m_SkinnedVertexBuffer != nullptr ? uint32_t(m_SkinnedVertexBuffer->GetBufferSize()) : 0;
}

bool SkinnedMeshRenderer::SkinImmediately() {
    GfxDevice& device = GetGfxDevice();
    const int32_t renderer = device.GetRenderer();
    const uint32_t flags = renderer == 11 || renderer == 17 ? 0u : uint32_t(kSkinAllowGPU);
    SkinMeshInfo* job = PrepareSkinningWithBuffer(flags, nullptr);
    if (job == nullptr) {
        return false;
    }
    SkinGeometryBatch* batch = SkinGeometryBatch::Allocate(1);
    SubmitSkinning(job, flags != 0, device, *batch);
    SkinGeometryBatch::Schedule(batch, device);
    return true;
}

// --- Cloth ---

void SkinnedMeshRenderer::HandOverToCloth(const SkinMeshInfo& job, bool first) {
    IPhysics* physics = GetPhysicsModule();
    if (physics == nullptr || m_Cloth == nullptr || job.output == nullptr) {
        return;
    }
    auto* output = static_cast<uint8_t*>(job.output);
    physics->UpdateClothVertices(m_Cloth, output, job.hasNormals ? output + job.normalOffset : nullptr,
                                 job.hasTangents ? output + job.tangentOffset : nullptr, job.outputStride, first);
}

void SkinnedMeshRenderer::SkinForCloth() {
    if (m_Cloth == nullptr) {
        return;
    }
    SkinMeshInfo* job = PrepareSkinning(kSkinNoDeviceBuffer | kSkinToMemory, nullptr);
    if (job == nullptr) {
        return;
    }
    DeformSkinnedMesh(*job);
    HandOverToCloth(*job, true);
    SkinMeshInfo::Free(job);
}

void SkinnedMeshRenderer::FinishClothUpdate(SkinnedMeshRenderer* const* renderers, size_t count) {
    IPhysics* physics = GetPhysicsModule();
    for (size_t i = 0; i < count; ++i) {
        SkinnedMeshRenderer& renderer = *renderers[i];
        if (renderer.m_SkinnedVertices.empty()) {
            continue;
        }
        if (renderer.m_SkinnedVertexBuffer != nullptr && IsGfxDeviceCreated()) {
            GfxDevice& device = GetGfxDevice();
            const size_t bytes =
                std::min(renderer.m_SkinnedVertices.size(), renderer.m_SkinnedVertexBuffer->GetBufferSize());
            if (void* target = device.BeginBufferWrite(renderer.m_SkinnedVertexBuffer, 0, bytes)) {
                std::memcpy(target, renderer.m_SkinnedVertices.data(), bytes);
                device.EndBufferWrite(renderer.m_SkinnedVertexBuffer, bytes);
            }
        }
        Transform* root = renderer.GetRootBoneTransform();
        if (physics != nullptr && renderer.m_Cloth != nullptr && root != nullptr) {
            TransformBoxAffine(physics->GetClothWorldBounds(renderer.m_Cloth), root->ComputeWorldToLocalMatrix(),
                               renderer.m_AABB);
            renderer.m_DirtyAABB = false;
            renderer.MarkBoundsDirty();
        }
    }
}

SkinMeshInfo* SkinnedMeshRenderer::PrepareClothSkinning(const Matrix4x4f& worldToRoot) {
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr || mesh->GetBindPoses().empty() || mesh->GetSkin().empty()) {
        return nullptr;
    }
    if (m_Bones.empty() && m_Animator == nullptr) {
        BindAnimatorSkeleton();
        if (m_Animator == nullptr) {
            return nullptr;
        }
    }
    const int32_t bones = int32_t(mesh->GetBindPoses().size());
    SkinMeshInfo* job = SkinMeshInfo::Allocate(bones, 0);
    job->boneCount = bones;
    job->bonesPerVertex = GetBonesPerVertex();
    job->influences = mesh->GetSkinInfluences(job->bonesPerVertex);
    if (!ComputeSkinMatrices(worldToRoot, job->boneMatrices, bones)) {
        SkinMeshInfo::Free(job);
        return nullptr;
    }
    return job;
}

// --- The per-frame pass ---

void UpdateAllSkinnedMeshes(SkinningPass pass, dynamic_array<SkinnedMeshRenderer*>* out) {
    ListElement& list = SkinnedMeshRenderer::GetSkinnedList();
    size_t length = 0;
    for (ListElement* at = list.GetNext(); at != &list; at = at->GetNext()) {
        ++length;
    }
    if (out != nullptr) {
        out->clear();
    }
    if (length == 0) {
        return;
    }
    dynamic_array<SkinnedMeshRenderer*> renderers(kMemTempAlloc);
    dynamic_array<SkinMeshInfo*> jobs(kMemTempAlloc);
    renderers.reserve(length);
    jobs.reserve(length);
    JobBatchCollector batch(kJobDeferred, -1);

    const bool clothPass = pass == SkinningPass::kCloth;
    const uint32_t flags = clothPass ? uint32_t(kSkinToMemory) : uint32_t(kSkinAllowGPU);
    int32_t lastGPU = -1;
    for (ListElement* at = list.GetNext(); at != &list;) {
        SkinnedMeshRenderer& renderer = static_cast<SkinnedListLink*>(at)->GetOwner();
        at = at->GetNext();
        if ((renderer.GetCloth() != nullptr) != clothPass) {
            continue;
        }
        SkinMeshInfo* job = renderer.PrepareSkinningWithBuffer(flags, &batch);
        if (job == nullptr) {
            continue;
        }
        job->freeAfterRun = renderer.GetCloth() == nullptr;
        if (job->gpuSkinning) {
            lastGPU = int32_t(jobs.size());
        }
        renderers.push_back(&renderer);
        jobs.push_back(job);
    }
    batch.Flush();

    if (!clothPass) {
        GfxDevice& device = GetGfxDevice();
        SkinGeometryBatch* entries = SkinGeometryBatch::Allocate(int32_t(jobs.size()));
        for (size_t i = 0; i < jobs.size(); ++i) {
            renderers[i]->SubmitSkinning(jobs[i], int32_t(i) == lastGPU, device, *entries);
        }
        SkinGeometryBatch::Schedule(entries, device);
    } else {
        dynamic_array<JobFence> fences(kMemTempAlloc);
        fences.resize_initialized(jobs.size(), JobFence());
        for (size_t i = 0; i < jobs.size(); ++i) {
            batch.ScheduleJob(fences[i], &RunSkinJob, jobs[i], jobs[i]->dependency);
        }
        batch.Flush();
        for (size_t i = 0; i < jobs.size(); ++i) {
            SyncFence(fences[i]);
            renderers[i]->HandOverToCloth(*jobs[i], false);
            SkinMeshInfo::Free(jobs[i]);
        }
    }
    if (out != nullptr) {
        out->assign(renderers.begin(), renderers.end());
    }
}
