#include "Runtime/Graphics/Mesh/CompressedMesh.h"

#include "Runtime/Graphics/Image/ImagePixels.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Logging/LogReporter.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr MeshCompressionBits kCompressionBits[4] = {
    {-1, -1, -1, -1},
    {20, 8, 16, 8},
    {16, 8, 10, 6},
    {10, 6, 8, 4},
};

// Damaged records could otherwise ask for any amount of memory: a vector of no bits holds any count in
// no bytes.
constexpr uint32_t kMaxItems = 1u << 24;
constexpr int64_t kMaxVertices = 1 << 20;

bool HoldsItems(uint32_t items, uint8_t bitSize, size_t bytes) {
    return bitSize <= 32 && items <= kMaxItems && bytes >= PackedBitVectorBytes(items, bitSize);
}

// The normal or tangent xyz from its packed x and y and the sign of z.
Vector3f UnpackDirection(float x, float y, bool positiveZ) {
    const float s = 1.0f - x * x - y * y;
    float z = 0.0f;
    if (s >= 0.0f) {
        z = std::sqrt(s);
    } else {
        // Not of unit length: brought back to the xy-plane.
        const float length = std::sqrt(x * x + y * y + 0.0f);
        x /= length;
        y /= length;
        z /= length;
    }
    if (!positiveZ) {
        z = -z;
    }
    return {x, y, z};
}

} // namespace

const MeshCompressionBits& GetMeshCompressionBits(int32_t level) {
    return kCompressionBits[std::clamp(level, 0, 3)];
}

void CompressedMesh::Compress(const Mesh& mesh, const MeshCompressionBits& bits) {
    const VertexData& data = mesh.GetVertexData();
    const uint32_t n = data.GetVertexCount();
    dynamic_array<float> floats(kMemTempAlloc);

    if (data.HasChannel(kShaderChannelVertex) && data.GetData() != nullptr) {
        floats.resize_initialized(3 * size_t(n), 0.0f);
        mesh.ExtractVertices(reinterpret_cast<Vector3f*>(floats.data()));
        m_Vertices.PackFloats(floats.data(), 3, 12, int32_t(n), bits.vertices, false);
    }

    const dynamic_array<uint8_t>& indexBuffer = mesh.GetIndexBuffer();
    m_Triangles.PackInts(reinterpret_cast<const uint16_t*>(indexBuffer.data()), indexBuffer.size() / 2);

    m_UVInfo = 0;
    floats.clear();
    for (int32_t set = 0; set < 4; ++set) {
        const ChannelInfo& info = data.GetChannel(kShaderChannelTexCoord0 + set);
        if (info.dimension == 0 || data.GetData() == nullptr) {
            continue;
        }
        m_UVInfo |= (uint32_t(info.dimension - 1) | 4u) << (4 * set);
        const size_t at = floats.size();
        floats.resize_initialized(at + size_t(info.dimension) * n, 0.0f);
        mesh.ExtractUvs(set, floats.data() + at, info.dimension);
    }
    m_UV.PackFloats(floats.data(), int32_t(floats.size()), 0, floats.empty() ? 0 : 1, bits.uvs, true);

    // Normals and tangents: x and y, with the signs of the rest.
    dynamic_array<uint32_t> signs(kMemTempAlloc);
    if (data.GetChannel(kShaderChannelNormal).dimension != 0 && data.GetData() != nullptr) {
        dynamic_array<Vector3f> normals(n, Vector3f(0, 0, 0), kMemTempAlloc);
        mesh.ExtractChannel(kShaderChannelNormal, {kChannelFormatFloat, 3}, normals.data());
        floats.resize_uninitialized(2 * size_t(n));
        signs.resize_uninitialized(n);
        for (uint32_t v = 0; v < n; ++v) {
            floats[2 * v] = normals[v].x;
            floats[2 * v + 1] = normals[v].y;
            signs[v] = normals[v].z > 0.0f ? 1 : 0;
        }
        m_Normals.PackFloats(floats.data(), 2, 8, int32_t(n), bits.normals, false);
        m_NormalSigns.PackInts(signs.data(), signs.size());
    }
    if (data.GetChannel(kShaderChannelTangent).dimension != 0 && data.GetData() != nullptr) {
        dynamic_array<Vector4f> tangents(n, Vector4f(0, 0, 0, 0), kMemTempAlloc);
        mesh.ExtractChannel(kShaderChannelTangent, {kChannelFormatFloat, 4}, tangents.data());
        floats.resize_uninitialized(2 * size_t(n));
        signs.resize_uninitialized(2 * size_t(n));
        for (uint32_t v = 0; v < n; ++v) {
            floats[2 * v] = tangents[v].x;
            floats[2 * v + 1] = tangents[v].y;
            signs[2 * v] = tangents[v].z > 0.0f ? 1 : 0;
            signs[2 * v + 1] = tangents[v].w > 0.0f ? 1 : 0;
        }
        m_Tangents.PackFloats(floats.data(), 2, 8, int32_t(n), bits.normals, false);
        m_TangentSigns.PackInts(signs.data(), signs.size());
    }
    if (data.GetChannel(kShaderChannelColor).dimension != 0 && data.GetData() != nullptr) {
        floats.resize_initialized(4 * size_t(n), 0.0f);
        mesh.ExtractColors(reinterpret_cast<ColorRGBAf*>(floats.data()));
        m_FloatColors.PackFloats(floats.data(), 4, 16, int32_t(n), bits.colors, false);
    }

    const dynamic_array<BoneInfluence>& skin = mesh.GetSkin();
    if (!skin.empty()) {
        dynamic_array<uint32_t> weights(kMemTempAlloc);
        dynamic_array<uint32_t> bones(kMemTempAlloc);
        for (uint32_t v = 0; v < n && v < skin.size(); ++v) {
            const BoneInfluence& influence = skin[v];
            int32_t last = 0;
            for (int32_t l = 3; l >= 1; --l) {
                if (influence.weight[l] != 0.0f) {
                    last = l;
                    break;
                }
            }
            uint32_t total = 0;
            for (int32_t l = 0; l <= 2 && l <= last && total <= 30; ++l) {
                const float scaled = influence.weight[l] * 31.0f;
                // A weight above 1 (damaged data) counts as 1; NaN and below 0 as 0.
                const uint32_t q = scaled >= 31.0f ? 31u : scaled > 0.0f ? uint32_t(scaled) : 0u;
                weights.push_back(q);
                bones.push_back(uint32_t(influence.boneIndex[l]));
                total += q;
            }
            if (last <= 2) {
                if (total <= 30) {
                    weights.back() += 31 - total; // the vertex's weights sum to 31
                }
            } else if (total <= 30) {
                bones.push_back(uint32_t(influence.boneIndex[3])); // its weight is what is left
            }
        }
        m_Weights.PackInts(weights.data(), weights.size());
        m_BoneIndices.PackInts(bones.data(), bones.size());
    }
}

bool CompressedMesh::IsValid() const {
    const int64_t n = int64_t(m_Vertices.m_NumItems) / 3;
    if (m_Vertices.m_NumItems % 3 != 0 || n > kMaxVertices) {
        return false;
    }
    if (!m_Normals.IsEmpty() && (m_Normals.m_NumItems != 2 * n || m_NormalSigns.m_NumItems != n)) {
        return false;
    }
    if (!m_Tangents.IsEmpty() && (m_Tangents.m_NumItems != 2 * n || m_TangentSigns.m_NumItems != 2 * n)) {
        return false;
    }
    if (!m_FloatColors.IsEmpty() && m_FloatColors.m_NumItems != 4 * n) {
        return false;
    }
    for (const PackedFloatVector* v : {&m_Vertices, &m_UV, &m_Normals, &m_Tangents, &m_FloatColors}) {
        if (!HoldsItems(v->m_NumItems, v->m_BitSize, v->m_Data.size())) {
            return false;
        }
    }
    for (const PackedIntVector* v : {&m_NormalSigns, &m_TangentSigns, &m_Weights, &m_BoneIndices, &m_Triangles}) {
        if (!HoldsItems(v->m_NumItems, v->m_BitSize, v->m_Data.size())) {
            return false;
        }
    }
    return true;
}

void CompressedMesh::Decompress(Mesh& mesh) const {
    if (!IsValid()) {
        ReportError("Corrupt compressed mesh", mesh.GetInstanceID());
        return;
    }
    const uint32_t n = m_Vertices.m_NumItems / 3;
    SharedMeshData& shared = mesh.GetSharedMeshDataForWriting();

    shared.indexBuffer.resize_initialized(2 * size_t(m_Triangles.m_NumItems), 0);
    m_Triangles.UnpackInts(reinterpret_cast<uint16_t*>(shared.indexBuffer.data()));

    ChannelFormats formats = DefaultChannelFormats;
    uint32_t channels = 0;
    if (!m_Vertices.IsEmpty()) {
        channels |= 1u << kShaderChannelVertex;
    }
    if (!m_Normals.IsEmpty()) {
        channels |= 1u << kShaderChannelNormal;
    }
    if (m_UVInfo != 0) {
        for (int32_t set = 0; set < 4; ++set) {
            const uint32_t info = (m_UVInfo >> (4 * set)) & 0xF;
            if (info & 4) {
                channels |= 1u << (kShaderChannelTexCoord0 + set);
                formats[kShaderChannelTexCoord0 + set] = {kChannelFormatFloat, uint8_t((info & 3) + 1)};
            }
        }
    } else if (!m_UV.IsEmpty()) {
        channels |= 1u << kShaderChannelTexCoord0;
        if (m_UV.m_NumItems == 4 * n) {
            channels |= 1u << kShaderChannelTexCoord1;
        }
    }
    if (!m_Tangents.IsEmpty()) {
        channels |= 1u << kShaderChannelTangent;
    }
    if (!m_FloatColors.IsEmpty()) {
        channels |= 1u << kShaderChannelColor;
        if (m_FloatColors.m_Start < 0.0f || m_FloatColors.m_Start + m_FloatColors.m_Range > 1.0f) {
            formats[kShaderChannelColor] = {kChannelFormatFloat, 4};
        }
    }
    mesh.ResizeVertices(n, channels, channels, formats, mesh.GetStreamsLayout());
    mesh.RestoreStoredColorOrder(false);
    const VertexData& data = mesh.GetVertexData();
    if (data.GetData() == nullptr) {
        return; // no vertices
    }
    auto channelAt = [&](int32_t channel) { return data.GetStridedChannel(channel, 0); };

    if (!m_Vertices.IsEmpty()) {
        VertexChannelAccess positions = channelAt(kShaderChannelVertex);
        m_Vertices.UnpackFloats(reinterpret_cast<float*>(positions.pointer), 3, int32_t(positions.stride), 0,
                                int32_t(n));
    }
    uint32_t item = 0;
    for (int32_t set = 0; set < 4; ++set) {
        const int32_t channel = kShaderChannelTexCoord0 + set;
        if (!data.HasChannel(channel)) {
            continue;
        }
        const uint32_t dimension = data.GetChannel(channel).dimension;
        // Only what the record holds is read; vertices past it keep zero coordinates.
        const uint32_t left = item < m_UV.m_NumItems ? m_UV.m_NumItems - item : 0;
        const uint32_t vertices = std::min<uint32_t>(n, left / dimension);
        VertexChannelAccess uv = channelAt(channel);
        m_UV.UnpackFloats(reinterpret_cast<float*>(uv.pointer), int32_t(dimension), int32_t(uv.stride), int32_t(item),
                          int32_t(vertices));
        item += dimension * n;
    }
    dynamic_array<float> floats(kMemTempAlloc);
    dynamic_array<uint32_t> signs(kMemTempAlloc);
    if (!m_Normals.IsEmpty() && n >= 1) {
        floats.resize_uninitialized(2 * size_t(n));
        signs.resize_uninitialized(n);
        m_Normals.UnpackFloats(floats.data(), 2, 8);
        m_NormalSigns.UnpackInts(signs.data());
        StridedChannel<Vector3f> normals =
            mesh.GetStridedChannelBegin<Vector3f>(kShaderChannelNormal, kChannelFormatFloat, 3);
        for (uint32_t v = 0; normals.pointer != nullptr && v < n; ++v) {
            normals.Set(v, UnpackDirection(floats[2 * v], floats[2 * v + 1], signs[v] != 0));
        }
    }
    if (!m_Tangents.IsEmpty() && n >= 1) {
        floats.resize_uninitialized(2 * size_t(n));
        signs.resize_uninitialized(2 * size_t(n));
        m_Tangents.UnpackFloats(floats.data(), 2, 8);
        m_TangentSigns.UnpackInts(signs.data());
        StridedChannel<Vector4f> tangents =
            mesh.GetStridedChannelBegin<Vector4f>(kShaderChannelTangent, kChannelFormatFloat, 4);
        for (uint32_t v = 0; tangents.pointer != nullptr && v < n; ++v) {
            const Vector3f xyz = UnpackDirection(floats[2 * v], floats[2 * v + 1], signs[2 * v] != 0);
            tangents.Set(v, Vector4f(xyz.x, xyz.y, xyz.z, signs[2 * v + 1] != 0 ? 1.0f : -1.0f));
        }
    }
    if (!m_FloatColors.IsEmpty()) {
        floats.resize_uninitialized(4 * size_t(n));
        m_FloatColors.UnpackFloats(floats.data(), 4, 16);
        VertexChannelAccess colors = channelAt(kShaderChannelColor);
        if (data.GetChannel(kShaderChannelColor).format == kChannelFormatColor) {
            for (uint32_t v = 0; v < n; ++v) {
                uint8_t* c = colors.pointer + size_t(v) * colors.stride;
                for (int32_t k = 0; k < 4; ++k) {
                    const float f = floats[4 * v + k];
                    const float clamped = f > 0.0f ? (f < 1.0f ? f : 1.0f) : 0.0f; // NaN as 0
                    c[k] = uint8_t(clamped * 255.0f + 0.5f);
                }
            }
            mesh.ApplyDeviceColorOrder(true);
        } else {
            for (uint32_t v = 0; v < n; ++v) {
                std::memcpy(colors.pointer + size_t(v) * colors.stride, &floats[4 * v], 16);
            }
        }
    }
    if (!m_Weights.IsEmpty()) {
        dynamic_array<uint32_t> weights(kMemTempAlloc);
        dynamic_array<uint32_t> bones(kMemTempAlloc);
        weights.resize_uninitialized(m_Weights.m_NumItems);
        bones.resize_uninitialized(m_BoneIndices.m_NumItems);
        m_Weights.UnpackInts(weights.data());
        m_BoneIndices.UnpackInts(bones.data());
        dynamic_array<BoneInfluence>& skin = mesh.GetSharedMeshDataForWriting().skin;
        // Influences the weights do not reach stay zero.
        skin.clear();
        skin.resize_initialized(n, BoneInfluence{});
        auto boneAt = [&](uint32_t b) { return b < bones.size() ? int32_t(bones[b]) : 0; };
        uint32_t b = 0, v = 0, l = 0, total = 0;
        for (uint32_t k = 0; k < weights.size() && v < n; ++k) {
            BoneInfluence& influence = skin[v];
            influence.weight[l] = float(double(weights[k]) / 31.0);
            influence.boneIndex[l] = boneAt(b++);
            total += weights[k];
            if (total >= 31) {
                ++v;
                l = total = 0;
            } else if (l == 2) {
                influence.weight[3] = float(double(31 - total) / 31.0);
                influence.boneIndex[3] = boneAt(b++);
                ++v;
                l = total = 0;
            } else {
                ++l;
            }
        }
    }
}
