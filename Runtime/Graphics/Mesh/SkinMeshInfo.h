#pragma once

// The deformation of a skinned mesh's stream 0 (positions, normals, tangents): blend-shape deltas, then
// bone matrices. One self-contained record per renderer and frame describes the work; it is built on the
// main thread and run on a job worker, usually as a device geometry job that writes straight into a
// mapped vertex buffer. A record reads the mesh's vertex data through its pointers and holds a reference
// on the mesh's shared data while a job may still read it.

#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>

class SharedMeshData;
class VertexBuffer;
struct BlendShapeData;
struct MeshBlendShape;

// Weights at or below this cost nothing.
inline constexpr float kBlendShapeWeightEpsilon = 1e-4f;

struct SkinMeshInfo {
    // Filled by the device when the record runs as a geometry job: the mapped vertex buffer.
    void* vertexDestination;
    void* indexDestination; // stays null: skin jobs write no indices
    uint32_t vertexDestinationSize;
    uint32_t indexDestinationSize;

    int32_t bonesPerVertex; // 1, 2 or 4
    const void* influences; // the mesh's skin in that form (Mesh::GetSkinInfluences)
    int32_t boneCount;      // matrices at boneMatrices
    const uint8_t* source;  // the mesh's vertex data + stream 0's offset
    void* output;           // where deformed vertices go; null skips the work
    int32_t sourceStride;   // stream 0's stride
    int32_t outputStride;   // equal to sourceStride
    int32_t normalOffset;   // bytes into a vertex
    int32_t tangentOffset;  // bytes into a vertex
    bool hasNormals;
    bool hasTangents;
    int32_t vertexCount;
    Matrix4x4f* boneMatrices; // into this record, column-major
    float* blendShapeWeights; // into this record
    int32_t blendShapeCount;  // weights used: up to and including the last above the epsilon
    const BlendShapeData* blendShapeData;
    JobFence dependency; // a bone-matrix job this one waits for; may be empty
    bool freeAfterRun;   // RunSkinJob frees the record
    bool gpuSkinning;    // the device skins this one on the GPU
    VertexBuffer* gpuInfluenceBuffer;
    SharedMeshData* meshDataReference; // released with the record; may be null

    // One 64-byte-aligned block under the temporary-job label: this header, boneCount matrices (one when
    // both counts are 0), then blendShapeCount weights. Every field is cleared, freeAfterRun set.
    static SkinMeshInfo* Allocate(int32_t boneCount, int32_t blendShapeCount);
    // Waits for the dependency, releases the mesh data reference and frees the block; null is ignored.
    static void Free(SkinMeshInfo* info);
};

// The job function: a device-supplied destination becomes the output, then the deformation; frees the
// record when its freeAfterRun flag is set. `userData` is the record.
void RunSkinJob(void* userData);

void DeformSkinnedMesh(SkinMeshInfo& job);
// Copies the source vertices into `destination` and adds the weighted frames of the active channels.
void ApplyBlendShapes(SkinMeshInfo& job, uint8_t* destination);
// Adds weight x the frame's deltas (weights above 1 count as 1; at or below the epsilon nothing happens).
void ApplyBlendShapeFrame(const MeshBlendShape& frame, const BlendShapeData& data, const SkinMeshInfo& job,
                          uint8_t* destination, float weight);
// The vector routines from the source (the mesh or the blended copy) into the output; false for a layout
// they do not take (tangents without normals, or a stride other than the packed channels).
bool SkinVertices(SkinMeshInfo& job);
// Scalar routines for every layout; touch nothing past the vertex data.
void SkinVerticesGeneric(SkinMeshInfo& job);
