// The stored form of meshes: one field list for every transfer kind, the older forms the tolerant reader
// accepts, compression, byte swapping, and the checks that loading makes of outside data.
#include "Runtime/Graphics/Mesh/CompressedMesh.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Utilities/StringUtility.h"

#include <algorithm>
#include <type_traits>
#include <utility>

namespace {

constexpr uint32_t kMetaFlowStyle = 0x200000;

// A byte list whose "Array" is aligned.
struct AlignedBytes {
    dynamic_array<uint8_t> bytes{kMemVertexData};

    static const char* GetTypeString() { return "vector"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) {
        if constexpr (std::is_same_v<TransferFunction, BinaryStreamReader> ||
                      std::is_same_v<TransferFunction, SwappedBinaryStreamReader>) {
            // Read straight into the array: the general path clears it first.
            int32_t count = 0;
            transfer.ReadBasic(count);
            if (!transfer.GetCachedReader().CheckCount(count, 1)) {
                count = 0;
            }
            bytes.resize_uninitialized(size_t(count));
            if (count > 0) {
                transfer.ReadBytes(bytes.data(), uint64_t(count));
            }
        } else {
            transfer.TransferArray(bytes);
        }
        transfer.Align();
    }
};

template <class TransferFunction>
void TransferAligned(TransferFunction& transfer, dynamic_array<uint8_t>& bytes, const char* name) {
    AlignedBytes stored;
    if constexpr (!TransferFunction::kIsReading) {
        stored.bytes.assign(bytes.begin(), bytes.end());
    }
    transfer.Transfer(stored, name, 1);
    if constexpr (TransferFunction::kIsReading) {
        bytes = std::move(stored.bytes);
    }
}

template <class TransferFunction>
constexpr bool kIsTolerant = std::is_same_v<TransferFunction, TolerantReader>;

} // namespace

template <>
struct SerializeTraits<SubMesh> {
    static constexpr bool kIsBasic = false;
    static constexpr bool kAcceptAnyStoredType = true;
    static constexpr uint64_t kMinStoredSize = 44;
    static const char* GetTypeString() { return "SubMesh"; }
    template <class TransferFunction>
    static void Transfer(SubMesh& subMesh, TransferFunction& transfer) {
        transfer.SetVersion(2);
        transfer.Transfer(subMesh.firstByte, "firstByte");
        transfer.Transfer(subMesh.indexCount, "indexCount");
        if (transfer.IsVersionAtMost(1)) {
            // Without the field the stored data says nothing: triangles.
            uint32_t isTriStrip = 0;
            transfer.Transfer(isTriStrip, "isTriStrip");
            subMesh.topology = isTriStrip != 0 ? kPrimitiveTriangleStrip : kPrimitiveTriangles;
        } else {
            transfer.Transfer(subMesh.topology, "topology");
        }
        transfer.Transfer(subMesh.firstVertex, "firstVertex");
        transfer.Transfer(subMesh.vertexCount, "vertexCount");
        transfer.Transfer(subMesh.localAABB, "localAABB");
    }
};

template <class TransferFunction>
void BlendShapeVertex::Transfer(TransferFunction& transfer) {
    transfer.Transfer(vertex, "vertex", kMetaFlowStyle);
    transfer.Transfer(normal, "normal", kMetaFlowStyle);
    transfer.Transfer(tangent, "tangent", kMetaFlowStyle);
    transfer.Transfer(index, "index");
}

template <class TransferFunction>
void MeshBlendShape::Transfer(TransferFunction& transfer) {
    transfer.Transfer(firstVertex, "firstVertex");
    transfer.Transfer(vertexCount, "vertexCount");
    transfer.Transfer(hasNormals, "hasNormals");
    transfer.Transfer(hasTangents, "hasTangents");
    transfer.Align();
}

template <class TransferFunction>
void MeshBlendShapeChannel::Transfer(TransferFunction& transfer) {
    transfer.Transfer(name, "name");
    transfer.Transfer(nameHash, "nameHash");
    transfer.Transfer(frameIndex, "frameIndex");
    transfer.Transfer(frameCount, "frameCount");
}

template <class TransferFunction>
void BlendShapeData::Transfer(TransferFunction& transfer) {
    transfer.Transfer(vertices, "vertices");
    transfer.Transfer(shapes, "shapes");
    transfer.Transfer(channels, "channels");
    transfer.Transfer(fullWeights, "fullWeights");
}

template <class TransferFunction>
void Mesh::Transfer(TransferFunction& transfer) {
    NamedObject::Transfer(transfer);
    transfer.SetVersion(kClassVersion);
    if constexpr (!std::is_same_v<TransferFunction, ReferenceRemapper>) {
        TransferMeshFields(transfer);
    }
}

template <class TransferFunction>
void Mesh::TransferOldVertexLists(TransferFunction& transfer) {
    dynamic_array<Vector3f> positions(kMemTempAlloc), normals(kMemTempAlloc);
    dynamic_array<Vector2f> uv(kMemTempAlloc), uv1(kMemTempAlloc);
    dynamic_array<Vector4f> tangents(kMemTempAlloc);
    dynamic_array<ColorRGBA32> colors(kMemTempAlloc);
    transfer.Transfer(positions, "m_Vertices", 1);
    transfer.Transfer(uv, "m_UV", 1);
    transfer.Transfer(uv1, "m_UV1", 1);
    transfer.Transfer(tangents, "m_Tangents", 1);
    transfer.Transfer(normals, "m_Normals", 1);
    transfer.Transfer(colors, "m_Colors", 1);

    uint32_t channels = 0;
    const struct {
        bool present;
        int32_t channel;
    } lists[] = {{!positions.empty(), kShaderChannelVertex}, {!normals.empty(), kShaderChannelNormal},
                 {!tangents.empty(), kShaderChannelTangent}, {!uv.empty(), kShaderChannelTexCoord0},
                 {!uv1.empty(), kShaderChannelTexCoord1},    {!colors.empty(), kShaderChannelColor}};
    for (const auto& list : lists) {
        channels |= list.present ? 1u << list.channel : 0;
    }
    const uint32_t count = std::min<uint32_t>(uint32_t(positions.size()), kMaxVertexCount + 1);
    // Channels it keeps but in other formats than the lists hold are re-formatted.
    uint32_t reformat = 0;
    const VertexData& data = m_Shared->vertexData;
    for (int32_t c = 0; c < kShaderChannelCount; ++c) {
        const ChannelInfo& info = data.GetChannel(c);
        if (((channels >> c) & 1) && data.HasChannel(c) &&
            (info.format != DefaultChannelFormats[c].format || info.dimension != DefaultChannelFormats[c].dimension)) {
            reformat |= 1u << c;
        }
    }
    if (count != GetVertexCount() || channels != GetChannelMask() || reformat != 0) {
        ResizeVertices(count, channels, reformat, DefaultChannelFormats, GetStreamsLayout());
    }
    if (m_Shared->vertexData.GetData() == nullptr) {
        return;
    }
    auto copy = [&](int32_t channel, const void* source, size_t listSize, size_t elementSize) {
        VertexChannelAccess access = m_Shared->vertexData.GetStridedChannel(channel, 0);
        const size_t n = std::min<size_t>(count, listSize);
        for (size_t v = 0; access.pointer != nullptr && v < n; ++v) {
            std::memcpy(access.pointer + v * access.stride, static_cast<const uint8_t*>(source) + v * elementSize,
                        elementSize);
        }
    };
    copy(kShaderChannelVertex, positions.data(), positions.size(), 12);
    copy(kShaderChannelNormal, normals.data(), normals.size(), 12);
    copy(kShaderChannelTexCoord0, uv.data(), uv.size(), 8);
    copy(kShaderChannelTexCoord1, uv1.data(), uv1.size(), 8);
    copy(kShaderChannelTangent, tangents.data(), tangents.size(), 16);
    copy(kShaderChannelColor, colors.data(), colors.size(), 4);
}

template <class TransferFunction>
void Mesh::TransferMeshFields(TransferFunction& transfer) {
    constexpr bool kReading = TransferFunction::kIsReading;
    UnshareMeshData();
    [[maybe_unused]] const bool deviceOrder = (m_StateFlags & kMeshColorsInDeviceOrder) != 0;
    RestoreStoredColorOrder(true);
    SharedMeshData& shared = *m_Shared;

    transfer.Transfer(shared.subMeshes, "m_SubMeshes", 1);
    transfer.Transfer(m_Shapes, "m_Shapes", 1);
    transfer.Transfer(shared.bindPoses, "m_BindPose", 1);
    transfer.Transfer(m_BoneNameHashes, "m_BoneNameHashes", 1);
    transfer.Transfer(m_RootBoneNameHash, "m_RootBoneNameHash", 1);
    transfer.Transfer(m_MeshCompression, "m_MeshCompression", 1);
    transfer.Transfer(m_IsReadable, "m_IsReadable", 1);
    transfer.Transfer(m_KeepVertices, "m_KeepVertices", 1);
    transfer.Transfer(m_KeepIndices, "m_KeepIndices", 1);
    transfer.Align();

    const uint32_t flags = transfer.GetFlags();
    const bool swapped = kIsTolerant<TransferFunction> ? (flags & TransferFlags::SwapByteOrder) != 0
                                                       : std::is_same_v<TransferFunction, SwappedBinaryStreamReader>;
    const bool uncompressed = m_MeshCompression == 0 || (flags & TransferFlags::CloneObject) != 0;
    if (uncompressed) {
        TransferAligned(transfer, shared.indexBuffer, "m_IndexBuffer");
        if (kReading && swapped) {
            SwapIndexBytes();
        }
        transfer.Transfer(shared.skin, "m_Skin", 1);
        bool oldForm = false;
        if constexpr (kIsTolerant<TransferFunction>) {
            oldForm = transfer.IsVersionAtMost(5);
        }
        if constexpr (kReading) {
            if (oldForm) {
                TransferOldVertexLists(transfer);
            } else {
                transfer.Transfer(m_Shared->vertexData, "m_VertexData", 1);
                if (swapped) {
                    m_Shared->vertexData.SwapEndian();
                }
            }
        } else {
            transfer.Transfer(shared.vertexData, "m_VertexData", 1);
        }
    } else {
        dynamic_array<uint8_t> indexBuffer(kMemTempAlloc);
        dynamic_array<BoneInfluence> skin(kMemTempAlloc);
        VertexData vertexData;
        TransferAligned(transfer, indexBuffer, "m_IndexBuffer");
        transfer.Transfer(skin, "m_Skin", 1);
        transfer.Transfer(vertexData, "m_VertexData", 1);
    }
    transfer.Align();

    CompressedMesh compressed;
    if constexpr (!kReading) {
        if (!uncompressed && std::is_same_v<TransferFunction, BinaryStreamWriter>) {
            compressed.Compress(*this, GetMeshCompressionBits(m_MeshCompression));
        }
    }
    transfer.Transfer(compressed, "m_CompressedMesh", 1);
    if constexpr (kReading) {
        bool found = true;
        if constexpr (kIsTolerant<TransferFunction>) {
            found = transfer.DidReadLastField();
        }
        if (!uncompressed && found) {
            compressed.Decompress(*this);
        }
    }
    transfer.Transfer(m_LocalAABB, "m_LocalAABB", 1);
    transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags", 1);

    dynamic_array<uint8_t> convex(kMemTempAlloc), triangles(kMemTempAlloc);
    TransferAligned(transfer, convex, "m_BakedConvexCollisionMesh");
    TransferAligned(transfer, triangles, "m_BakedTriangleCollisionMesh");

    if constexpr (kReading) {
        if (IPhysics* physics = GetPhysicsModule()) {
            if (!convex.empty()) {
                m_Collision.Adopt(1, physics->CreateCollisionMeshFromCooked(true, convex.data(), convex.size()));
            }
            if (!triangles.empty()) {
                m_Collision.Adopt(0, physics->CreateCollisionMeshFromCooked(false, triangles.data(), triangles.size()));
            }
        }
        CheckLoadedData();
        ClearSkinCache();
        m_StateFlags |= kMeshVerticesDirty | kMeshIndicesDirty;
    } else if (deviceOrder) {
        ApplyDeviceColorOrder(true);
    }
}

void Mesh::ReportDamage(const char* what) {
    ReportError(FormatString("Mesh '%s': %s", GetName(), what).c_str(), GetInstanceID());
}

void Mesh::CheckLoadedData() {
    SharedMeshData& shared = *m_Shared;
    const uint32_t damage = shared.vertexData.TakeReadDamage();
    if (damage & VertexData::kReadDamageChannels) {
        ReportDamage("vertex channels that cannot be laid out were dropped");
    }
    if (damage & VertexData::kReadDamageShortData) {
        ReportDamage("the vertex data is shorter than its layout; the rest reads as zero");
    }
    if (shared.vertexData.GetVertexCount() != 0 && shared.vertexData.GetVertexSize() == 0) {
        // Nothing backs such a count, yet the draw path would size default streams by it.
        ReportDamage("the vertices have no channels; their count is dropped");
        VertexData empty;
        shared.vertexData.Swap(empty);
    }
    const uint32_t vertexCount = GetVertexCount();
    const size_t indexBytes = shared.indexBuffer.size();
    for (SubMesh& subMesh : shared.subMeshes) {
        bool fits =
            subMesh.firstByte % 2 == 0 && uint64_t(subMesh.firstByte) + 2 * uint64_t(subMesh.indexCount) <= indexBytes;
        if (fits && subMesh.indexCount != 0) {
            const auto* indices = reinterpret_cast<const uint16_t*>(shared.indexBuffer.data() + subMesh.firstByte);
            uint32_t highest = 0;
            for (uint32_t i = 0; i < subMesh.indexCount; ++i) {
                highest = std::max<uint32_t>(highest, indices[i]);
            }
            fits = highest < vertexCount;
        }
        if (!fits) {
            ReportDamage("a sub-mesh lies outside the index buffer or indexes missing vertices; its indices are "
                         "dropped");
            subMesh.firstByte = 0;
            subMesh.indexCount = 0;
            subMesh.firstVertex = 0;
            subMesh.vertexCount = 0;
        }
    }
    if (!shared.skin.empty() && shared.skin.size() != vertexCount) {
        ReportDamage("the skin does not have one entry per vertex; it is dropped");
        shared.skin = dynamic_array<BoneInfluence>(shared.skin.label());
    }
    bool shapesFit = true;
    for (const BlendShapeVertex& vertex : m_Shapes.vertices) {
        shapesFit = shapesFit && vertex.index < vertexCount;
    }
    for (const MeshBlendShape& shape : m_Shapes.shapes) {
        shapesFit = shapesFit && uint64_t(shape.firstVertex) + shape.vertexCount <= m_Shapes.vertices.size();
    }
    for (const MeshBlendShapeChannel& channel : m_Shapes.channels) {
        const int64_t end = int64_t(channel.frameIndex) + channel.frameCount;
        shapesFit = shapesFit && channel.frameIndex >= 0 && channel.frameCount >= 0 &&
                    end <= int64_t(m_Shapes.shapes.size()) && end <= int64_t(m_Shapes.fullWeights.size());
    }
    if (!shapesFit) {
        ReportDamage("the blend shapes refer outside their vertices, shapes or weights; they are dropped");
        m_Shapes.Clear();
    }
}

IMPLEMENT_OBJECT_TRANSFER(Mesh)
