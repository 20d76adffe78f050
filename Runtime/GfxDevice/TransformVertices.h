#pragma once

// The vertex side of dynamic batching: a source mesh's or sprite's vertices transformed into a shared,
// tightly packed world-space array. Positions go by the matrix, tangents by its upper 3x3, normals by
// the normal matrix (the upper 3x3, or its inverse transpose with kTransformInverseTransposeNormals);
// the other channels are copied. A fast vector routine serves every layout it covers and gives the same
// bytes as the generic loops.

#include "Runtime/Math/Matrix4x4.h"

#include <cstddef>
#include <cstdint>

enum : uint32_t {
    kTransformGenerateNormal = 0x01,   // the image of (0, 0, 1) under the normal matrix
    kTransformGenerateColor = 0x02,    // opaque white
    kTransformGenerateTexCoord = 0x04, // (0, 0)
    kTransformGenerateTangent = 0x08,  // the image of (1, 0, 0), w 1
    kTransformInverseTransposeNormals = 0x10,
};

// The extras description: bytes of extra words per vertex (a multiple of 4) in the high 32 bits, the
// stride between the extras of consecutive vertices in the low 32 bits.
inline uint64_t MakeExtrasDescription(uint32_t bytesPerVertex, uint32_t stride) {
    return (uint64_t(bytesPerVertex) << 32) | stride;
}

// Writes `count` output vertices, packed: position (3 floats), normal (3, when the source has one or
// flag 0x1 asks), colour (0x2), texture coordinate (0x4), the extra words, tangent (4, when the source
// has one or flag 0x8 asks). Offsets are bytes inside a source vertex, -1 for absent; `extras` is the
// first extra word of the first vertex, or null.
void TransformVerticesStrided(void* destination, const Matrix4x4f& matrix, uint32_t count, const void* source,
                              int32_t normalOffset, int32_t tangentOffset, uint32_t stride, const void* extras,
                              uint64_t extrasDescription, uint32_t flags);
// The portable loops; answers the position after the last output vertex.
uint8_t* TransformVerticesGeneric(void* destination, const Matrix4x4f& matrix, uint32_t count, const void* source,
                                  int32_t normalOffset, int32_t tangentOffset, uint32_t stride, const void* extras,
                                  uint64_t extrasDescription, uint32_t flags);

// Sprite vertices of 20 bytes (position, texture coordinate), `sourceBytes` = count x 20. Output per
// vertex: position, the normal -(column 2) when normals are wanted, the colour word, the texture
// coordinate, the tangent (column 0, -1) when both are wanted: 24, 36 or 52 bytes.
void TransformSpriteVertices(void* destination, const void* source, size_t sourceBytes, const Matrix4x4f& matrix,
                             uint32_t color, bool withNormals, bool withTangents);
