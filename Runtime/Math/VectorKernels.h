#pragma once

// Four-lane loops over whole vertex and matrix arrays: CPU skinning, sprite quads, strided vertex-stream
// transforms, matrix-array products and the transpose used for uploads.
//
// Points are transformed as M * (p, 1) keeping x, y, z (no perspective divide); directions (normals,
// tangent xyz) by the upper 3x3 of M, not renormalised; a tangent's w is copied. Vertex loops run from
// the input pointer to the end pointer they are given and need at least one vertex. Outputs must not
// overlap the inputs; nothing is written past the end of an output.

#include "Runtime/Math/Matrix4x4.h"

#include <cstddef>
#include <cstdint>

// out = transpose of in; in and out may be the same matrix.
void TransposeMatrix4x4(const Matrix4x4f* in, Matrix4x4f* out);

// out[i] = (base * a[i]) * b[i] for i < count; out may be the same array as a. The skinned-mesh renderer
// forms its skinning matrices this way from the root, the bone matrices and the bind poses.
void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out,
                                    int count);

// Skinning records, one per vertex, in an array of their own. Weights are used as given.
struct BoneWeights1 {
    int32_t boneIndex;
};

struct BoneWeights2 {
    float weight[2];
    int32_t boneIndex[2];
};

struct BoneWeights4 {
    float weight[4];
    int32_t boneIndex[4];
};

// Skinned vertices (input and output alike) are packed position (3 floats), normal (3 floats) when
// present, tangent (4 floats) when present: 12, 24 or 40 bytes. `skin` points at the BoneWeights records
// that match the member. The blended matrix is the weighted sum of all sixteen entries of the bones.
using SkinVerticesKernel = void (*)(const Matrix4x4f* bones, const void* input, const void* inputEnd, const void* skin,
                                    void* output);

// The member for 1, 2 or 4 bones per vertex and the given channels; null for any other layout (other bone
// counts, or tangents without normals), which the caller skins with scalar code.
SkinVerticesKernel GetSkinVerticesKernel(int bonesPerVertex, bool hasNormal, bool hasTangent);

// Sprite input vertices are packed position (3 floats) and uv (2 floats), 20 bytes. Output per vertex:
// plain M*p, colour, uv (24 bytes); with normal M*p, N, colour, uv (36 bytes); with normal and tangent
// M*p, N, colour, uv, T (52 bytes); N = -(column 2 of M), T = (column 0 of M, -1); colour is written
// unchanged.
using TransformSpriteVerticesKernel = void (*)(const void* input, const void* inputEnd, const Matrix4x4f& matrix,
                                               void* output, uint32_t color);

// The member with normal and tangent when both are wanted, with normal when only normals are, else plain.
TransformSpriteVerticesKernel GetTransformSpriteVerticesKernel(bool wantNormal, bool wantTangent);

// Strided vertex-stream transform for batching. The entry for (group, extra bytes) is
// kStridedTransformKernels[6 * group + extra / 4] with extra in {0, 4, ..., 20} bytes copied verbatim per
// vertex from `extra`, which advances by the same input stride as the positions. Output is packed:
//   group 0: M*p, extra                          (12 + extra bytes)
//   group 1: M*p, M3*n, extra                    (24 + extra bytes; n are floats 3..5 of the vertex)
//   group 2: M*p, M3*n, extra, (M3*t.xyz, t.w)   (40 + extra bytes; t read at `tangent`, same stride)
// `extra` and `tangent` may be null when the entry does not read them.
using StridedTransformKernel = void (*)(const void* position, const void* positionEnd, const void* extra,
                                        const Matrix4x4f& matrix, void* output, size_t inputStride,
                                        const void* tangent);

enum { kStridedTransformGroupCount = 3, kStridedTransformExtraSteps = 6, kStridedTransformKernelCount = 18 };

extern const StridedTransformKernel kStridedTransformKernels[kStridedTransformKernelCount];
