#include "Runtime/Graphics/Mesh/SkinMeshInfo.h"

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Math/VectorKernels.h"
#include "Runtime/Memory/MemoryManager.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr size_t kRecordAlignment = 64;

size_t HeaderSize() {
    return (sizeof(SkinMeshInfo) + kRecordAlignment - 1) & ~(kRecordAlignment - 1);
}

Vector3f ReadVector3(const uint8_t* at) {
    Vector3f value;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

void WriteVector3(uint8_t* at, const Vector3f& value) {
    std::memcpy(at, &value, sizeof(value));
}

// The blended matrix of one vertex: the weighted sum of its bones' entries.
template <int Bones>
void BlendMatrix(const SkinMeshInfo& job, int32_t vertex, float out[16]) {
    const Matrix4x4f* bones = job.boneMatrices;
    if constexpr (Bones == 1) {
        const int32_t index = static_cast<const int32_t*>(job.influences)[vertex];
        std::memcpy(out, bones[index].m_Data, sizeof(float) * 16);
    } else {
        using Record = std::conditional_t<Bones == 2, BoneWeights2, BoneWeights4>;
        const Record& record = static_cast<const Record*>(job.influences)[vertex];
        for (int e = 0; e < 16; ++e) {
            out[e] = 0.0f;
        }
        for (int k = 0; k < Bones; ++k) {
            const float w = record.weight[k];
            const float* m = bones[record.boneIndex[k]].m_Data;
            for (int e = 0; e < 16; ++e) {
                out[e] += w * m[e];
            }
        }
    }
}

Vector3f TransformPoint(const float m[16], const Vector3f& p) {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

Vector3f TransformDirection(const float m[16], const Vector3f& d) {
    return {m[0] * d.x + m[4] * d.y + m[8] * d.z, m[1] * d.x + m[5] * d.y + m[9] * d.z,
            m[2] * d.x + m[6] * d.y + m[10] * d.z};
}

// The vertex is copied whole first, so bytes of the stride outside the skinned channels (and a tangent's
// w) keep the source's values, and nothing beyond one stride is touched.
template <int Bones, bool Normals, bool Tangents>
void SkinGeneric(const SkinMeshInfo& job) {
    const uint8_t* input = job.source;
    auto* output = static_cast<uint8_t*>(job.output);
    const size_t inStride = size_t(job.sourceStride);
    const size_t outStride = size_t(job.outputStride);
    const size_t copyBytes = std::min(inStride, outStride);
    float m[16];
    for (int32_t v = 0; v < job.vertexCount; ++v) {
        const uint8_t* in = input + size_t(v) * inStride;
        uint8_t* out = output + size_t(v) * outStride;
        if (in != out) {
            std::memmove(out, in, copyBytes);
        }
        BlendMatrix<Bones>(job, v, m);
        WriteVector3(out, TransformPoint(m, ReadVector3(in)));
        if constexpr (Normals) {
            WriteVector3(out + job.normalOffset, TransformDirection(m, ReadVector3(in + job.normalOffset)));
        }
        if constexpr (Tangents) {
            WriteVector3(out + job.tangentOffset, TransformDirection(m, ReadVector3(in + job.tangentOffset)));
        }
    }
}

template <int Bones>
void SkinGenericForLayout(const SkinMeshInfo& job) {
    if (job.hasNormals && job.hasTangents) {
        SkinGeneric<Bones, true, true>(job);
    } else if (job.hasNormals) {
        SkinGeneric<Bones, true, false>(job);
    } else if (job.hasTangents) {
        SkinGeneric<Bones, false, true>(job);
    } else {
        SkinGeneric<Bones, false, false>(job);
    }
}

} // namespace

SkinMeshInfo* SkinMeshInfo::Allocate(int32_t boneCount, int32_t blendShapeCount) {
    boneCount = std::max(boneCount, 0);
    blendShapeCount = std::max(blendShapeCount, 0);
    const int32_t matrices = boneCount == 0 && blendShapeCount == 0 ? 1 : boneCount;
    const size_t bytes = HeaderSize() + size_t(matrices) * sizeof(Matrix4x4f) + size_t(blendShapeCount) * sizeof(float);
    void* block = ENGINE_MALLOC_ALIGNED(kMemTempJobAlloc, bytes, kRecordAlignment);
    auto* info = new (block) SkinMeshInfo{};
    auto* base = static_cast<uint8_t*>(block);
    info->boneMatrices = reinterpret_cast<Matrix4x4f*>(base + HeaderSize());
    for (int32_t i = 0; i < matrices; ++i) {
        new (info->boneMatrices + i) Matrix4x4f();
    }
    info->blendShapeWeights = reinterpret_cast<float*>(base + HeaderSize() + size_t(matrices) * sizeof(Matrix4x4f));
    info->boneCount = boneCount;
    info->blendShapeCount = blendShapeCount;
    info->freeAfterRun = true;
    return info;
}

void SkinMeshInfo::Free(SkinMeshInfo* info) {
    if (info == nullptr) {
        return;
    }
    if (!info->dependency.IsEmpty()) {
        SyncFence(info->dependency);
    }
    if (info->meshDataReference != nullptr) {
        ThreadSharedObject::Release(info->meshDataReference);
        info->meshDataReference = nullptr;
    }
    info->~SkinMeshInfo();
    ENGINE_FREE(kMemTempJobAlloc, info);
}

void RunSkinJob(void* userData) {
    auto* job = static_cast<SkinMeshInfo*>(userData);
    if (job->vertexDestination != nullptr) {
        job->output = job->vertexDestination;
    }
    DeformSkinnedMesh(*job);
    if (job->freeAfterRun) {
        SkinMeshInfo::Free(job);
    }
}

void DeformSkinnedMesh(SkinMeshInfo& job) {
    if (!job.dependency.IsEmpty()) {
        SyncFence(job.dependency);
    }
    if (job.output == nullptr || job.vertexCount <= 0) {
        return;
    }
    const size_t bytes = size_t(job.vertexCount) * size_t(job.sourceStride);
    const bool blend = job.blendShapeCount > 0 && job.blendShapeData != nullptr;
    const bool bones = job.boneCount > 0 && job.influences != nullptr;
    if (!blend && !bones) {
        std::memmove(job.output, job.source, bytes);
        if (job.boneCount == 1 && job.influences == nullptr) {
            // A cloth without skin: the one matrix is the root's scale.
            auto* out = static_cast<uint8_t*>(job.output);
            for (int32_t v = 0; v < job.vertexCount; ++v) {
                uint8_t* at = out + size_t(v) * size_t(job.outputStride);
                WriteVector3(at, job.boneMatrices[0].MultiplyPoint3(ReadVector3(at)));
            }
        }
        return;
    }
    uint8_t* blended = nullptr;
    const uint8_t* source = job.source;
    if (blend) {
        blended = static_cast<uint8_t*>(ENGINE_MALLOC_ALIGNED(kMemTempJobAlloc, bytes, 16));
        ApplyBlendShapes(job, blended);
        if (bones) {
            job.source = blended;
        } else {
            std::memcpy(job.output, blended, bytes);
        }
    }
    if (bones) {
        if (!SkinVertices(job)) {
            SkinVerticesGeneric(job);
        }
    }
    job.source = source;
    if (blended != nullptr) {
        ENGINE_FREE(kMemTempJobAlloc, blended);
    }
}

void ApplyBlendShapes(SkinMeshInfo& job, uint8_t* destination) {
    std::memcpy(destination, job.source, size_t(job.vertexCount) * size_t(job.sourceStride));
    const BlendShapeData& data = *job.blendShapeData;
    const int32_t channels = std::min<int32_t>(job.blendShapeCount, int32_t(data.channels.size()));
    for (int32_t c = 0; c < channels; ++c) {
        const float w = job.blendShapeWeights[c];
        if (w <= kBlendShapeWeightEpsilon) {
            continue;
        }
        const MeshBlendShapeChannel& channel = data.channels[size_t(c)];
        const int32_t first = channel.frameIndex;
        const int32_t frames = channel.frameCount;
        if (frames <= 0 || first < 0 || size_t(first) + size_t(frames) > data.shapes.size() ||
            size_t(first) + size_t(frames) > data.fullWeights.size()) {
            continue; // loading refuses such ranges; a mesh edited by hand may still carry one
        }
        const float* full = data.fullWeights.data() + first;
        if (w < full[0] || frames == 1) {
            ApplyBlendShapeFrame(data.shapes[size_t(first)], data, job, destination, w / full[0]);
            continue;
        }
        int32_t j = frames - 2;
        for (int32_t k = 0; k <= frames - 2; ++k) {
            if (full[k + 1] >= w) {
                j = k;
                break;
            }
        }
        const float t = (w - full[j]) / (full[j + 1] - full[j]);
        ApplyBlendShapeFrame(data.shapes[size_t(first + j)], data, job, destination, 1.0f - t);
        ApplyBlendShapeFrame(data.shapes[size_t(first + j + 1)], data, job, destination, t);
    }
}

void ApplyBlendShapeFrame(const MeshBlendShape& frame, const BlendShapeData& data, const SkinMeshInfo& job,
                          uint8_t* destination, float weight) {
    if (!(weight > kBlendShapeWeightEpsilon)) {
        return;
    }
    weight = std::min(weight, 1.0f);
    if (size_t(frame.firstVertex) + size_t(frame.vertexCount) > data.vertices.size()) {
        return;
    }
    const bool normals = job.hasNormals && frame.hasNormals;
    const bool tangents = job.hasNormals && job.hasTangents && frame.hasNormals && frame.hasTangents;
    const size_t stride = size_t(job.outputStride);
    for (uint32_t i = 0; i < frame.vertexCount; ++i) {
        const BlendShapeVertex& delta = data.vertices[size_t(frame.firstVertex) + i];
        if (delta.index >= uint32_t(job.vertexCount)) {
            continue;
        }
        uint8_t* vertex = destination + size_t(delta.index) * stride;
        WriteVector3(vertex, ReadVector3(vertex) + delta.vertex * weight);
        if (normals) {
            uint8_t* at = vertex + job.normalOffset;
            WriteVector3(at, ReadVector3(at) + delta.normal * weight);
        }
        if (tangents) {
            uint8_t* at = vertex + job.tangentOffset;
            WriteVector3(at, ReadVector3(at) + delta.tangent * weight);
        }
    }
}

bool SkinVertices(SkinMeshInfo& job) {
    if (job.hasTangents && !job.hasNormals) {
        return false;
    }
    // The vector routines take the channels packed as position, normal, tangent.
    const int32_t packed = 12 + (job.hasNormals ? 12 : 0) + (job.hasTangents ? 16 : 0);
    if (job.sourceStride != packed || job.outputStride != packed || (job.hasNormals && job.normalOffset != 12) ||
        (job.hasTangents && job.tangentOffset != 24)) {
        return false;
    }
    SkinVerticesKernel kernel = GetSkinVerticesKernel(job.bonesPerVertex, job.hasNormals, job.hasTangents);
    if (kernel == nullptr) {
        return false;
    }
    if (job.vertexCount > 0) {
        kernel(job.boneMatrices, job.source, job.source + size_t(job.vertexCount) * size_t(packed), job.influences,
               job.output);
    }
    return true;
}

void SkinVerticesGeneric(SkinMeshInfo& job) {
    switch (job.bonesPerVertex) {
        case 1:
            SkinGenericForLayout<1>(job);
            break;
        case 2:
            SkinGenericForLayout<2>(job);
            break;
        case 4:
            SkinGenericForLayout<4>(job);
            break;
        default:
            break;
    }
}
