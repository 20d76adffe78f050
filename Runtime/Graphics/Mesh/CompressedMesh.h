#pragma once

#include "Runtime/Graphics/Mesh/PackedBitVector.h"

#include <cstdint>

class Mesh;

// Bits per item of a compression level; level 0 is never used to compress (all -1).
struct MeshCompressionBits {
    int32_t vertices;
    int32_t normals; // and tangents
    int32_t uvs;
    int32_t colors;
};
// Levels above 3 have no row of their own and take level 3's.
const MeshCompressionBits& GetMeshCompressionBits(int32_t level);

// The lossy stored form of a mesh's vertices, indices and skin, made of packed bit vectors. Exists for
// one transfer only.
class CompressedMesh {
public:
    // Fills an empty record from the mesh.
    void Compress(const Mesh& mesh, const MeshCompressionBits& bits);
    // Rebuilds the mesh's index buffer, vertex data and skin; a record that fails IsValid logs
    // "Corrupt compressed mesh" and changes nothing.
    void Decompress(Mesh& mesh) const;
    // The counts agree with each other and every vector's bytes hold its items.
    bool IsValid() const;

    static const char* GetTypeString() { return "CompressedMesh"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) {
        transfer.Transfer(m_Vertices, "m_Vertices");
        transfer.Transfer(m_UV, "m_UV");
        transfer.Transfer(m_Normals, "m_Normals");
        transfer.Transfer(m_Tangents, "m_Tangents");
        transfer.Transfer(m_Weights, "m_Weights");
        transfer.Transfer(m_NormalSigns, "m_NormalSigns");
        transfer.Transfer(m_TangentSigns, "m_TangentSigns");
        transfer.Transfer(m_FloatColors, "m_FloatColors");
        transfer.Transfer(m_BoneIndices, "m_BoneIndices");
        transfer.Transfer(m_Triangles, "m_Triangles");
        transfer.Transfer(m_UVInfo, "m_UVInfo");
    }

    PackedFloatVector m_Vertices;
    PackedFloatVector m_UV;
    PackedFloatVector m_Normals;
    PackedIntVector m_NormalSigns;
    PackedFloatVector m_Tangents;
    PackedIntVector m_TangentSigns;
    PackedFloatVector m_FloatColors;
    PackedIntVector m_Weights; // in 31sts
    PackedIntVector m_BoneIndices;
    PackedIntVector m_Triangles;
    uint32_t m_UVInfo = 0; // per set i at bit 4i: dimension - 1 in bits 0-1, present in bit 2
};
