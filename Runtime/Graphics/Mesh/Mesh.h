#pragma once

#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/VirtualFileSystem/ThreadSharedObject.h"

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

class Component;
class GfxDevice;
struct ColorRGBAf;

// One index range of a mesh. The first seven fields are the device's draw range.
struct SubMesh {
    int32_t topology = kPrimitiveTriangles;
    uint32_t firstByte = 0; // into the index buffer, always even
    uint32_t indexCount = 0;
    uint32_t baseVertex = 0;
    uint32_t firstVertex = 0; // lowest index used
    uint32_t vertexCount = 0; // highest - lowest + 1
    uint32_t instanceCount = 0;
    // Strips and quads: their triangle-list copy in the uploaded index buffer.
    uint32_t triangleListFirstByte = 0;
    uint32_t triangleListIndexCount = 0;
    AABB localAABB;
};

// Four bone weights and indices of a vertex.
struct BoneInfluence {
    float weight[4];
    int32_t boneIndex[4];

    static constexpr bool kBulkCopy = true;
    static const char* GetTypeString() { return "BoneInfluence"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) {
        transfer.Transfer(weight[0], "weight[0]");
        transfer.Transfer(weight[1], "weight[1]");
        transfer.Transfer(weight[2], "weight[2]");
        transfer.Transfer(weight[3], "weight[3]");
        transfer.Transfer(boneIndex[0], "boneIndex[0]");
        transfer.Transfer(boneIndex[1], "boneIndex[1]");
        transfer.Transfer(boneIndex[2], "boneIndex[2]");
        transfer.Transfer(boneIndex[3], "boneIndex[3]");
    }
};
static_assert(sizeof(BoneInfluence) == 32);

struct BoneInfluence2 {
    float weight[2];
    int32_t boneIndex[2];
};

// Blend shapes: per-vertex deltas, shapes over ranges of them, named channels over ranges of shapes.
struct BlendShapeVertex {
    Vector3f vertex;
    Vector3f normal;
    Vector3f tangent;
    uint32_t index; // the mesh vertex it moves

    static const char* GetTypeString() { return "BlendShapeVertex"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
struct MeshBlendShape {
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    bool hasNormals = false;
    bool hasTangents = false;

    static const char* GetTypeString() { return "MeshBlendShape"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
struct MeshBlendShapeChannel {
    EngineString name;
    uint32_t nameHash = 0;
    int32_t frameIndex = 0;
    int32_t frameCount = 0;

    static const char* GetTypeString() { return "MeshBlendShapeChannel"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
struct BlendShapeData {
    dynamic_array<BlendShapeVertex> vertices{kMemGeometry};
    dynamic_array<MeshBlendShape> shapes{kMemGeometry};
    std::vector<MeshBlendShapeChannel> channels;
    dynamic_array<float> fullWeights{kMemGeometry};

    // "" for an index outside the channels.
    const char* GetChannelName(int32_t index) const;
    // -1 when no channel has it.
    int32_t GetChannelIndex(const char* name) const;
    int32_t GetChannelIndexByHash(uint32_t nameHash) const;
    void Clear();

    static const char* GetTypeString() { return "BlendShapeData"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The CPU copy of a mesh, shared with render nodes and skinning jobs; copied before any change while
// another holder exists.
class SharedMeshData : public ThreadSharedObject {
public:
    explicit SharedMeshData(MemoryLabel label);
    SharedMeshData(MemoryLabel label, const SharedMeshData& other);

    VertexData vertexData;
    dynamic_array<uint8_t> indexBuffer{kMemVertexData}; // 16-bit indices, sub-meshes back to back
    dynamic_array<SubMesh> subMeshes{kMemGeometry};
    dynamic_array<Matrix4x4f> bindPoses{kMemVertexData};
    dynamic_array<BoneInfluence> skin{kMemVertexData};
    dynamic_array<BoneInfluence2> skin2{kMemVertexData}; // built on request
    dynamic_array<int32_t> skin1{kMemVertexData};        // built on request

    uint32_t GetIndexCount() const { return uint32_t(indexBuffer.size() / 2); }
    const uint16_t* GetIndices() const { return reinterpret_cast<const uint16_t*>(indexBuffer.data()); }
};

// The device copy of a mesh. Each device buffer carries a count of the records that refer to it, so a
// record copied for a change shares the buffers of one a render node still holds, and a buffer is
// deleted when the last record that refers to it goes.
class SharedMeshRenderingData : public ThreadSharedObject {
public:
    explicit SharedMeshRenderingData(MemoryLabel label) : ThreadSharedObject(label) {}
    // Shares the other's buffers (taking a reference on each) and format.
    SharedMeshRenderingData(MemoryLabel label, const SharedMeshRenderingData& other);
    ~SharedMeshRenderingData() override;

    struct Stream {
        VertexBuffer* buffer = nullptr;
        uint32_t stride = 0;
    };
    IndexBuffer* indexBuffer = nullptr;
    Stream streams[kMaxVertexStreams];
    MeshVertexFormat* vertexFormat = nullptr;

    // Drops this record's reference on each buffer (deleting the buffers nobody else refers to).
    void ReleaseBuffers();
    void ReleaseIndexBuffer();
    void ReleaseVertexBuffer(int32_t stream);

    // Drops one hold on a buffer; the last holder deletes it through the device.
    static void ReleaseBuffer(GfxBuffer* buffer);
};

// The two notifications a transient user (an intermediate renderer) takes from a mesh.
class IMeshIntermediateUser {
public:
    virtual void OnMeshDeleted() = 0;
    virtual void OnMeshBoundsChanged() = 0;

protected:
    ~IMeshIntermediateUser() = default;
};
// The link an intermediate user keeps in a mesh's list.
class MeshIntermediateUserLink : public ListElement {
public:
    explicit MeshIntermediateUserLink(IMeshIntermediateUser& user) : m_User(&user) {}
    IMeshIntermediateUser& GetUser() const { return *m_User; }

private:
    IMeshIntermediateUser* m_User;
};
// The link an object user (renderer, filter, collider ...) keeps in a mesh's list.
class MeshObjectUserLink : public ListElement {
public:
    explicit MeshObjectUserLink(Object& user) : m_User(&user) {}
    Object& GetUser() const { return *m_User; }

private:
    Object* m_User;
};

// State bits of a mesh.
enum : uint8_t {
    kMeshVerticesDirty = 1 << 0,
    kMeshIndicesDirty = 1 << 1,
    kMeshDynamicBuffers = 1 << 2,
    kMeshBufferMode = 1 << 3,
    kMeshColorsInDeviceOrder = 1 << 4,
};
// Usage flags: collision data built at load.
enum : int32_t {
    kMeshUsageConvexCollision = 2,
    kMeshUsageTriangleCollision = 4,
};
// SetIndices flags.
enum : uint32_t {
    kMeshIndices16Bit = 1,
    kMeshIndicesDirtyCollision = 4,
};

// A strided run of one channel (null and stride 0 when the channel is not there in that form).
template <typename T>
struct StridedChannel {
    T* pointer = nullptr;
    uint32_t stride = 0;

    // Elements are copied in and out: a layout with odd-sized channels leaves them unaligned.
    std::remove_const_t<T> operator[](uint32_t i) const {
        std::remove_const_t<T> value;
        std::memcpy(&value, At(i), sizeof(value));
        return value;
    }
    void Set(uint32_t i, const T& value) const { std::memcpy(At(i), &value, sizeof(value)); }

private:
    auto* At(uint32_t i) const {
        using Byte = std::conditional_t<std::is_const_v<T>, const uint8_t, uint8_t>;
        return reinterpret_cast<Byte*>(pointer) + size_t(i) * stride;
    }
};

// The triangle-mesh asset (class 43).
// The draw range of a sub-mesh; with replaceStrips a strip, and otherwise a quad list, becomes its
// triangle-list copy.
DrawBuffersRange GetSubMeshDrawRange(const SubMesh& subMesh, bool replaceStrips);

class Mesh : public NamedObject {
public:
    static constexpr int32_t kClassID = kMeshClassID;
    static constexpr const char* kClassName = "Mesh";
    static constexpr uint32_t kMaxVertexCount = 65535;
    static constexpr int32_t kClassVersion = 8;

    Mesh(MemoryLabel label, ObjectCreationMode mode);
    ~Mesh() override;

    int32_t GetClassID() const override { return kClassID; }
    void CleanupBeforeDestroy() override;
    void AfterLoad(AwakeFromLoadMode mode) override;
    void AfterLoadOnLoadingThread() override { BuildCollisionData(); }
    void BuildCollisionData();

    DECLARE_OBJECT_TRANSFER()

    // Vertex channels.
    void SetVertices(const Vector3f* positions, uint32_t count);
    void SetNormals(const Vector3f* normals, uint32_t count);
    void SetTangents(const Vector4f* tangents, uint32_t count);
    void SetColors32(const ColorRGBA32* colors, uint32_t count);
    void SetUv(int32_t uvSet, const float* values, int32_t dimension, uint32_t count);
    void SetUv(int32_t uvSet, const float* values, uint32_t count) { SetUv(uvSet, values, 2, count); }
    bool SetBoneWeights(const BoneInfluence* weights, uint32_t count);
    void ResizeVertices(uint32_t count, uint32_t channels, uint32_t reformatChannels, const ChannelFormats& formats,
                        const StreamsLayout& streams);
    void ResizeVertices(uint32_t count, uint32_t channels) {
        ResizeVertices(count, channels, 0, DefaultChannelFormats, GetStreamsLayout());
    }
    void ResizeVertices(uint32_t count, uint32_t channels, uint32_t reformatChannels, const ChannelFormats& formats) {
        ResizeVertices(count, channels, reformatChannels, formats, GetStreamsLayout());
    }
    void RemoveChannel(int32_t channel);
    void ExtractVertices(Vector3f* out) const;
    void ExtractColors32(ColorRGBA32* out) const;
    void ExtractColors(ColorRGBAf* out) const;
    void ExtractUvs(int32_t uvSet, float* out, int32_t dimension) const;
    template <typename T>
    StridedChannel<T> GetStridedChannelBegin(int32_t channel, uint8_t format, uint8_t minimumDimension) const;
    template <typename T>
    StridedChannel<T> GetStridedChannelEnd(int32_t channel, uint8_t format, uint8_t minimumDimension) const;
    void GetVertexDataInfo(VertexDataView& out, uint32_t& dataSize, uint32_t& vertexCount) const;
    bool IsReadable() const { return m_IsReadable; }
    uint32_t GetVertexCount() const { return m_Shared->vertexData.GetVertexCount(); }
    uint32_t GetChannelMask() const { return m_Shared->vertexData.GetChannelMask(); }
    const VertexData& GetVertexData() const { return m_Shared->vertexData; }

    // Indices and sub-meshes.
    int32_t GetSubMeshCount() const { return int32_t(m_Shared->subMeshes.size()); }
    const SubMesh& GetSubMesh(int32_t index) const { return m_Shared->subMeshes[size_t(index)]; }
    bool SetIndices(const void* indices, uint32_t count, int32_t subMesh, int32_t topology, uint32_t flags);
    bool SetTriangles(const uint32_t* indices, uint32_t count, int32_t subMesh) {
        return SetIndices(indices, count, subMesh, kPrimitiveTriangles, kMeshIndicesDirtyCollision);
    }
    void GetIndices(int32_t subMesh, dynamic_array<uint32_t>& out) const;
    void SetSubMeshCount(int32_t count, bool recalculateBounds = true);
    const uint16_t* GetSubMeshIndexPointer(int32_t subMesh) const;
    DrawBuffersRange GetSubMeshForDrawing(int32_t subMesh, bool replaceStrips) const;
    void SwapIndexBytes();
    const dynamic_array<uint8_t>& GetIndexBuffer() const { return m_Shared->indexBuffer; }

    // Whole mesh.
    void Clear(bool keepVertexLayout);
    void RecalculateBounds();
    void RecalculateBoundsAndNotify();
    void RecalculateSubMeshBounds(int32_t subMesh);
    void CopyTransformed(const Mesh& source, const Matrix4x4f& matrix);
    static Mesh* InstantiateForOwner(Mesh* shared, Component& owner);
    void SetChannelsDirty(bool vertices, bool indices);
    void NotifyObjectUsers(const MessageIdentifier& message);
    const AABB& GetLocalAABB() const { return m_LocalAABB; }
    void SetLocalAABB(const AABB& box) { m_LocalAABB = box; }
    int32_t GetOwner() const { return m_Owner; }

    // Shared blocks and the device copy.
    void UnshareMeshData();
    void UnshareRenderingData();
    SharedMeshData* AcquireSharedMeshData() const;
    SharedMeshRenderingData* AcquireSharedMeshRenderingData() const;
    const SharedMeshData& GetSharedMeshData() const { return *m_Shared; }
    const SharedMeshRenderingData& GetRenderingData() const { return *m_Rendering; }
    void UploadToDevice();
    void UploadMeshData(bool markNotReadable);
    bool GetMeshBuffers(MeshBuffers& out, uint32_t neededChannels, Mesh* additionalStreams = nullptr,
                        bool append = false);
    StreamsLayout GetStreamsLayout() const;
    uint8_t GetStateFlags() const { return m_StateFlags; }
    void SetDynamicBuffers(bool dynamic);
    void SetBufferModeFlag(bool on);
    uint32_t GetInternalMeshID() const { return m_InternalMeshID; }

    // Skinning.
    const void* GetSkinInfluences(int32_t bonesPerVertex);
    VertexBuffer* GetSkinInfluenceBuffer(int32_t bonesPerVertex);
    void ReleaseSkinBuffers();
    void ClearSkinCache();
    const dynamic_array<MinMaxBox>& GetBoneBounds();
    bool CheckBoneIndices(int32_t boneCount);
    const dynamic_array<BoneInfluence>& GetSkin() const { return m_Shared->skin; }
    const dynamic_array<Matrix4x4f>& GetBindPoses() const { return m_Shared->bindPoses; }
    void SetBindPoses(const Matrix4x4f* poses, uint32_t count);
    // The skeleton bone name of each bind pose (CRC-32) and of the root bone (0: none stored).
    const dynamic_array<uint32_t>& GetBoneNameHashes() const { return m_BoneNameHashes; }
    void SetBoneNameHashes(const uint32_t* hashes, uint32_t count) { m_BoneNameHashes.assign(hashes, hashes + count); }
    uint32_t GetRootBoneNameHash() const { return m_RootBoneNameHash; }
    void SetRootBoneNameHash(uint32_t hash) { m_RootBoneNameHash = hash; }
    void MakeFormatsDeviceCompatible();
    void ApplyDeviceColorOrder(bool convert);
    void RestoreStoredColorOrder(bool convert);
    // Whether the colour bytes are in the device's order (copied along with colour bytes).
    void SetColorsInDeviceOrderFlag(bool deviceOrder) {
        m_StateFlags =
            uint8_t(deviceOrder ? m_StateFlags | kMeshColorsInDeviceOrder : m_StateFlags & ~kMeshColorsInDeviceOrder);
    }

    // Blend shapes.
    const BlendShapeData& GetBlendShapes() const { return m_Shapes; }
    BlendShapeData& GetBlendShapesForWriting() { return m_Shapes; }

    // Users.
    void AddObjectUser(MeshObjectUserLink& link);
    void AddIntermediateUser(MeshIntermediateUserLink& link);
    size_t GetObjectUserCount() const;

    // Collision data.
    MeshCollisionCache& GetCollisionCache() { return m_Collision; }

    // File data carried for the skinned mesh renderer.
    uint8_t GetMeshCompression() const { return m_MeshCompression; }
    void SetMeshCompression(uint8_t level) { m_MeshCompression = level; }
    void SetReadable(bool readable) { m_IsReadable = readable; }
    void SetKeepVertices(bool keep) { m_KeepVertices = keep; }
    void SetKeepIndices(bool keep) { m_KeepIndices = keep; }
    int32_t GetMeshUsageFlags() const { return m_MeshUsageFlags; }
    void SetMeshUsageFlags(int32_t flags) { m_MeshUsageFlags = flags; }
    SharedMeshData& GetSharedMeshDataForWriting() {
        UnshareMeshData();
        return *m_Shared;
    }

private:
    friend class CompressedMesh;
    template <class TransferFunction>
    void TransferMeshFields(TransferFunction& transfer);
    template <class TransferFunction>
    void TransferOldVertexLists(TransferFunction& transfer);
    // The checks reading makes of outside data (files, bundles).
    void CheckLoadedData();
    void ReportDamage(const char* what);
    void NotifyBoundsChanged();
    void NotifyMeshDeleted();
    void BuildTriangleLists(dynamic_array<uint16_t>& indices);
    void ComputeSubMeshVertexRange(SubMesh& subMesh) const;
    bool IndicesInRange(uint32_t limit) const;
    // Normals, tangents and colours: the values (one per vertex) or, without any, no channel. False after
    // the out-of-bounds error.
    bool SetPerVertexChannel(int32_t channel, const char* name, ChannelFormatPair format, const void* values,
                             uint32_t elementSize, uint32_t count);
    void AssignChannel(int32_t channel, ChannelFormatPair format, const void* data, uint32_t elementSize,
                       uint32_t count);
    void ExtractChannel(int32_t channel, ChannelFormatPair format, void* out) const;
    void ReleaseDeviceData();

    SharedMeshData* m_Shared;
    SharedMeshRenderingData* m_Rendering;
    uint8_t m_MeshCompression = 0;
    bool m_IsReadable = true;
    bool m_KeepVertices = false;
    bool m_KeepIndices = false;
    uint8_t m_StateFlags = kMeshVerticesDirty | kMeshIndicesDirty;
    AABB m_LocalAABB;
    BlendShapeData m_Shapes;
    dynamic_array<uint32_t> m_BoneNameHashes{kMemVertexData};
    dynamic_array<MinMaxBox> m_BoneBounds{kMemVertexData};
    uint32_t m_RootBoneNameHash = 0;
    int32_t m_MaxBoneIndex = -1;
    VertexBuffer* m_SkinBuffers[3] = {}; // four-, two-, one-bone forms
    MeshCollisionCache m_Collision;
    int32_t m_MeshUsageFlags = 0;
    uint32_t m_InternalMeshID = 0;
    ListElement m_ObjectUsers;
    ListElement m_IntermediateUsers;
    int32_t m_Owner = 0;
};

template <typename T>
StridedChannel<T> Mesh::GetStridedChannelBegin(int32_t channel, uint8_t format, uint8_t minimumDimension) const {
    const VertexData& data = m_Shared->vertexData;
    const ChannelInfo& info = data.GetChannel(channel);
    if (info.format != format || info.dimension < minimumDimension || info.dimension == 0) {
        return {};
    }
    VertexChannelAccess access = data.GetStridedChannel(channel, 0);
    if (access.pointer == nullptr) {
        return {};
    }
    return {reinterpret_cast<T*>(access.pointer), access.stride};
}

template <typename T>
StridedChannel<T> Mesh::GetStridedChannelEnd(int32_t channel, uint8_t format, uint8_t minimumDimension) const {
    StridedChannel<T> begin = GetStridedChannelBegin<T>(channel, format, minimumDimension);
    if (begin.pointer == nullptr) {
        return begin;
    }
    begin.pointer = reinterpret_cast<T*>(reinterpret_cast<uintptr_t>(begin.pointer) +
                                         size_t(begin.stride) * m_Shared->vertexData.GetVertexCount());
    return begin;
}
