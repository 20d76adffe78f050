#include "Runtime/Graphics/Mesh/Mesh.h"

#include "Runtime/Geometry/TriangleStrip.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Image/ImagePixels.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Memory/HandleAllocator.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/ObjectCopy.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/StaticInitialize.h"
#include "Runtime/Utilities/StringUtility.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace {

// The pool of internal mesh IDs; index 0 is never handed out.
struct MeshIDPool {
    HandleAllocator allocator{kMemVertexData, HandleAllocator::ReserveIndexZero{}};
};
RegisteredStaticObject<MeshIDPool> gMeshIDs(kMemVertexData, 16, "Mesh", "MeshIDPool", kCreateInInitPass);

constexpr uint32_t kAllChannels = (1u << kShaderChannelCount) - 1;

void AssertMainThread() {
    VESPRIN_ASSERT(CurrentThreadIsMainThread(), "mesh users, caches and IDs are main-thread data");
}

AABB BoxOf(const Vector3f& minimum, const Vector3f& maximum) {
    return AABB((maximum + minimum) * 0.5f, (maximum - minimum) * 0.5f);
}

void Widen(Vector3f& minimum, Vector3f& maximum, const Vector3f& p) {
    for (int axis = 0; axis < 3; ++axis) {
        minimum[axis] = std::min(minimum[axis], p[axis]);
        maximum[axis] = std::max(maximum[axis], p[axis]);
    }
}

template <typename T>
void FreeArray(dynamic_array<T>& array) {
    array = dynamic_array<T>(array.label());
}

const char* const kOutOfBoundsMessage =
    "Mesh.%s is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.";

void ReportOutOfBounds(const char* what) {
    ReportError(FormatString(kOutOfBoundsMessage, what).c_str());
}

} // namespace

// --- Shared blocks ---

SharedMeshData::SharedMeshData(MemoryLabel label) : ThreadSharedObject(label) {}

SharedMeshData::SharedMeshData(MemoryLabel label, const SharedMeshData& other)
    : ThreadSharedObject(label), vertexData(other.vertexData, other.vertexData.GetChannelMask()),
      indexBuffer(other.indexBuffer), subMeshes(other.subMeshes), bindPoses(other.bindPoses), skin(other.skin),
      skin2(other.skin2), skin1(other.skin1) {}

SharedMeshRenderingData::SharedMeshRenderingData(MemoryLabel label, const SharedMeshRenderingData& other)
    : ThreadSharedObject(label), indexBuffer(other.indexBuffer), vertexFormat(other.vertexFormat) {
    if (indexBuffer != nullptr) {
        indexBuffer->AddHolder();
    }
    for (int32_t s = 0; s < kMaxVertexStreams; ++s) {
        streams[s] = other.streams[s];
        if (streams[s].buffer != nullptr) {
            streams[s].buffer->AddHolder();
        }
    }
}

SharedMeshRenderingData::~SharedMeshRenderingData() {
    ReleaseBuffers();
    vertexFormat = nullptr;
}

void SharedMeshRenderingData::ReleaseBuffer(GfxBuffer* buffer) {
    if (buffer != nullptr && buffer->DropHolder()) {
        GetGfxDevice().DeleteBuffer(buffer);
    }
}

void SharedMeshRenderingData::ReleaseIndexBuffer() {
    ReleaseBuffer(indexBuffer);
    indexBuffer = nullptr;
}

void SharedMeshRenderingData::ReleaseVertexBuffer(int32_t stream) {
    ReleaseBuffer(streams[stream].buffer);
    streams[stream] = Stream{};
}

void SharedMeshRenderingData::ReleaseBuffers() {
    ReleaseIndexBuffer();
    for (int32_t s = 0; s < kMaxVertexStreams; ++s) {
        ReleaseVertexBuffer(s);
    }
}

// --- Blend shapes ---

const char* BlendShapeData::GetChannelName(int32_t index) const {
    return index >= 0 && size_t(index) < channels.size() ? channels[size_t(index)].name.c_str() : "";
}

int32_t BlendShapeData::GetChannelIndex(const char* name) const {
    for (size_t i = 0; i < channels.size(); ++i) {
        if (channels[i].name == name) {
            return int32_t(i);
        }
    }
    return -1;
}

int32_t BlendShapeData::GetChannelIndexByHash(uint32_t nameHash) const {
    for (size_t i = 0; i < channels.size(); ++i) {
        if (channels[i].nameHash == nameHash) {
            return int32_t(i);
        }
    }
    return -1;
}

void BlendShapeData::Clear() {
    vertices.clear();
    shapes.clear();
    channels.clear();
    fullWeights.clear();
}

// --- Creation and destruction ---

Mesh::Mesh(MemoryLabel label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Shared(NewShared<SharedMeshData>(kMemVertexData)),
      m_Rendering(NewShared<SharedMeshRenderingData>(kMemVertexData)) {
    m_Shared->subMeshes.push_back(SubMesh{});
    m_ObjectUsers.MakeEmptyHead();
    m_IntermediateUsers.MakeEmptyHead();
}

Mesh::~Mesh() {
    // Lists whose users were not told (no clean-up ran) are unlinked so that no user points here.
    while (m_ObjectUsers.GetNext() != &m_ObjectUsers) {
        m_ObjectUsers.GetNext()->RemoveFromList();
    }
    while (m_IntermediateUsers.GetNext() != &m_IntermediateUsers) {
        m_IntermediateUsers.GetNext()->RemoveFromList();
    }
    if (m_Rendering != nullptr) {
        ReleaseDeviceData();
        ThreadSharedObject::Release(m_Rendering);
    }
    ThreadSharedObject::Release(m_Shared);
    if (m_InternalMeshID != 0 && gMeshIDs.Get() != nullptr) {
        gMeshIDs.Get()->allocator.FreeIndex(m_InternalMeshID);
    }
}

void Mesh::ReleaseDeviceData() {
    ReleaseSkinBuffers();
}

void Mesh::CleanupBeforeDestroy() {
    AssertMainThread();
    NotifyObjectUsers(kOnDidModifyMeshDelete);
    while (m_ObjectUsers.GetNext() != &m_ObjectUsers) {
        m_ObjectUsers.GetNext()->RemoveFromList();
    }
    NotifyMeshDeleted();
    m_Collision.Release();
    ReleaseDeviceData();
    m_StateFlags |= kMeshVerticesDirty | kMeshIndicesDirty;
    // The device buffers go with the last record that refers to them (a render node may still hold this one).
    ThreadSharedObject::Release(m_Rendering);
    m_Rendering = nullptr;
    ThreadSharedObject::Release(m_Shared);
    m_Shared = nullptr;
    if (m_InternalMeshID != 0) {
        gMeshIDs.GetOrCreate().allocator.FreeIndex(m_InternalMeshID);
        m_InternalMeshID = 0;
    }
}

void Mesh::AfterLoad(AwakeFromLoadMode) {
    UploadMeshData(!m_IsReadable);
    if (m_InternalMeshID == 0) {
        m_InternalMeshID = gMeshIDs.GetOrCreate().allocator.AllocateIndex();
    }
}

void Mesh::BuildCollisionData() {
    m_Collision.Create(*this, uint32_t(m_MeshUsageFlags));
}

// --- Users ---

void Mesh::AddObjectUser(MeshObjectUserLink& link) {
    AssertMainThread();
    link.InsertAfter(*m_ObjectUsers.GetPrev());
}

void Mesh::AddIntermediateUser(MeshIntermediateUserLink& link) {
    AssertMainThread();
    link.InsertAfter(*m_IntermediateUsers.GetPrev());
}

size_t Mesh::GetObjectUserCount() const {
    size_t count = 0;
    for (const ListElement* e = m_ObjectUsers.GetNext(); e != &m_ObjectUsers; e = e->GetNext()) {
        ++count;
    }
    return count;
}

void Mesh::NotifyObjectUsers(const MessageIdentifier& message) {
    AssertMainThread();
    if (message.messageID < 0 || !IsMessageHandlerCreated()) {
        return;
    }
    MessageData data = MessageData::FromObject(this, kClassID);
    for (ListElement* e = m_ObjectUsers.GetNext(); e != &m_ObjectUsers;) {
        ListElement* next = e->GetNext(); // a user may unlink itself
        HandleMessageForObject(static_cast<MeshObjectUserLink*>(e)->GetUser(), message.messageID, data);
        e = next;
    }
}

void Mesh::NotifyBoundsChanged() {
    NotifyObjectUsers(kOnDidModifyMeshBounds);
    for (ListElement* e = m_IntermediateUsers.GetNext(); e != &m_IntermediateUsers;) {
        ListElement* next = e->GetNext();
        static_cast<MeshIntermediateUserLink*>(e)->GetUser().OnMeshBoundsChanged();
        e = next;
    }
}

void Mesh::NotifyMeshDeleted() {
    while (m_IntermediateUsers.GetNext() != &m_IntermediateUsers) {
        auto* link = static_cast<MeshIntermediateUserLink*>(m_IntermediateUsers.GetNext());
        link->RemoveFromList();
        link->GetUser().OnMeshDeleted();
    }
}

// --- Shared data ---

void Mesh::UnshareMeshData() {
    if (m_Shared->GetRefCount() == 1) {
        return;
    }
    SharedMeshData* copy = NewShared<SharedMeshData>(kMemVertexData, *m_Shared);
    ThreadSharedObject::Release(m_Shared);
    m_Shared = copy;
}

void Mesh::UnshareRenderingData() {
    if (m_Rendering->GetRefCount() == 1) {
        return;
    }
    SharedMeshRenderingData* copy = NewShared<SharedMeshRenderingData>(kMemVertexData, *m_Rendering);
    ThreadSharedObject::Release(m_Rendering);
    m_Rendering = copy;
}

SharedMeshData* Mesh::AcquireSharedMeshData() const {
    m_Shared->AddRef();
    return m_Shared;
}

SharedMeshRenderingData* Mesh::AcquireSharedMeshRenderingData() const {
    m_Rendering->AddRef();
    return m_Rendering;
}

StreamsLayout Mesh::GetStreamsLayout() const {
    if (!m_Shared->skin.empty() || !m_Shapes.channels.empty()) {
        return SkinnedStreamsLayout;
    }
    StreamsLayout layout = m_Shared->vertexData.GetStreamMasks();
    layout.masks[0] = 0xFF & ~(layout.masks[1] | layout.masks[2] | layout.masks[3]);
    return layout;
}

void Mesh::SetDynamicBuffers(bool dynamic) {
    m_StateFlags = uint8_t(dynamic ? m_StateFlags | kMeshDynamicBuffers : m_StateFlags & ~kMeshDynamicBuffers);
}

void Mesh::SetBufferModeFlag(bool on) {
    m_StateFlags = uint8_t(on ? m_StateFlags | kMeshBufferMode : m_StateFlags & ~kMeshBufferMode);
}

// --- Vertex channels ---

void Mesh::ResizeVertices(uint32_t count, uint32_t channels, uint32_t reformat, const ChannelFormats& formats,
                          const StreamsLayout& streams) {
    VertexData& data = m_Shared->vertexData;
    if (count == data.GetVertexCount() && reformat == 0 && channels == data.GetChannelMask()) {
        return;
    }
    UnshareMeshData();
    VertexData& vertices = m_Shared->vertexData;
    const uint32_t current = vertices.GetChannelMask();
    if ((reformat & (1u << kShaderChannelColor)) && vertices.HasChannel(kShaderChannelColor) &&
        formats[kShaderChannelColor].format != kChannelFormatColor) {
        RestoreStoredColorOrder(true);
    }
    vertices.Resize(count, reformat | (channels & ~current), current & ~channels, streams, formats);
    if (!m_Shared->skin.empty()) {
        m_Shared->skin.resize_initialized(count, BoneInfluence{});
    }
    m_StateFlags |= kMeshVerticesDirty;
}

void Mesh::RemoveChannel(int32_t channel) {
    UnshareMeshData();
    VertexData& data = m_Shared->vertexData;
    data.Resize(data.GetVertexCount(), 0, 1u << channel, GetStreamsLayout(), data.GetChannelFormats());
}

void Mesh::AssignChannel(int32_t channel, ChannelFormatPair format, const void* source, uint32_t elementSize,
                         uint32_t count) {
    const ChannelInfo& info = m_Shared->vertexData.GetChannel(channel);
    if (!m_Shared->vertexData.HasChannel(channel) || info.format != format.format ||
        info.dimension != format.dimension) {
        ChannelFormats formats = m_Shared->vertexData.GetChannelFormats();
        formats[channel] = format;
        ResizeVertices(GetVertexCount(), GetChannelMask() | (1u << channel), 1u << channel, formats);
    }
    VertexChannelAccess access = m_Shared->vertexData.GetStridedChannel(channel, 0);
    if (access.pointer == nullptr) {
        return;
    }
    const auto* bytes = static_cast<const uint8_t*>(source);
    count = std::min(count, GetVertexCount());
    for (uint32_t v = 0; v < count; ++v) {
        std::memcpy(access.pointer + size_t(v) * access.stride, bytes + size_t(v) * elementSize, elementSize);
    }
}

void Mesh::SetVertices(const Vector3f* positions, uint32_t count) {
    if (count > kMaxVertexCount) {
        ReportError("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.", GetInstanceID());
        return;
    }
    const uint32_t oldCount = GetVertexCount();
    if (count < oldCount && !IndicesInRange(count)) {
        ReportError("Mesh.vertices is too small. The supplied vertex array has less vertices than are referenced "
                    "by the triangles array.",
                    GetInstanceID());
        return;
    }
    UnshareMeshData();
    if (count != oldCount) {
        ResizeVertices(count, GetChannelMask() | 1u, 0, DefaultChannelFormats, GetStreamsLayout());
        const uint32_t others = GetChannelMask() & ~1u;
        if (count > oldCount && oldCount != 0 && others != 0) {
            m_Shared->vertexData.FillChannelDefaults(oldCount, count - oldCount, others);
        }
    }
    AssignChannel(kShaderChannelVertex, {kChannelFormatFloat, 3}, positions, sizeof(Vector3f), count);
    SetChannelsDirty(true, false);
    if (count != oldCount) {
        RecalculateBounds();
        NotifyBoundsChanged();
    }
}

bool Mesh::IndicesInRange(uint32_t limit) const {
    const uint16_t* indices = m_Shared->GetIndices();
    for (uint32_t i = 0, n = m_Shared->GetIndexCount(); i < n; ++i) {
        if (indices[i] >= limit) {
            return false;
        }
    }
    return true;
}

bool Mesh::SetPerVertexChannel(int32_t channel, const char* name, ChannelFormatPair format, const void* values,
                               uint32_t elementSize, uint32_t count) {
    UnshareMeshData();
    const bool assign = values != nullptr && count > 0;
    if (assign && count != GetVertexCount()) {
        ReportOutOfBounds(name);
        return false;
    }
    if (assign) {
        AssignChannel(channel, format, values, elementSize, count);
    } else {
        RemoveChannel(channel);
    }
    m_StateFlags |= kMeshVerticesDirty;
    NotifyObjectUsers(kOnDidModifyMesh);
    return true;
}

void Mesh::SetNormals(const Vector3f* normals, uint32_t count) {
    SetPerVertexChannel(kShaderChannelNormal, "normals", {kChannelFormatFloat, 3}, normals, sizeof(Vector3f), count);
}

void Mesh::SetTangents(const Vector4f* tangents, uint32_t count) {
    SetPerVertexChannel(kShaderChannelTangent, "tangents", {kChannelFormatFloat, 4}, tangents, sizeof(Vector4f), count);
}

void Mesh::SetColors32(const ColorRGBA32* colors, uint32_t count) {
    // Colours are kept in the device's order, which leaves their bytes as they are here.
    const bool deviceOrder = colors != nullptr && count > 0 && GetGraphicsCaps().needsDeviceColorOrder;
    if (SetPerVertexChannel(kShaderChannelColor, "colors", {kChannelFormatColor, 4}, colors, sizeof(ColorRGBA32),
                            count)) {
        m_StateFlags =
            uint8_t(deviceOrder ? m_StateFlags | kMeshColorsInDeviceOrder : m_StateFlags & ~kMeshColorsInDeviceOrder);
    }
}

void Mesh::SetUv(int32_t uvSet, const float* values, int32_t dimension, uint32_t count) {
    if (uvSet < 0 || uvSet > 3 || dimension < 1 || dimension > 4) {
        return;
    }
    UnshareMeshData();
    const int32_t channel = kShaderChannelTexCoord0 + uvSet;
    if (values == nullptr || count == 0) {
        RemoveChannel(channel);
        SetChannelsDirty(true, false);
        return;
    }
    if (count != GetVertexCount()) {
        static const char* const kNames[4] = {"uv", "uv2", "uv3", "uv4"};
        ReportOutOfBounds(kNames[uvSet]);
        return;
    }
    AssignChannel(channel, {kChannelFormatFloat, uint8_t(dimension)}, values, uint32_t(dimension) * 4, count);
    SetChannelsDirty(true, false);
}

bool Mesh::SetBoneWeights(const BoneInfluence* weights, uint32_t count) {
    UnshareMeshData();
    ClearSkinCache();
    if (count > 0) {
        if (count != GetVertexCount()) {
            ReportError("Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the "
                        "Mesh.vertices array.",
                        GetInstanceID());
            return false;
        }
        m_Shared->skin.assign(weights, weights + count);
        NotifyObjectUsers(kOnDidModifyMesh);
    } else {
        FreeArray(m_Shared->skin);
    }
    MakeFormatsDeviceCompatible();
    return true;
}

void Mesh::SetBindPoses(const Matrix4x4f* poses, uint32_t count) {
    UnshareMeshData();
    m_Shared->bindPoses.assign(poses, poses + count);
    ClearSkinCache();
}

void Mesh::ExtractChannel(int32_t channel, ChannelFormatPair format, void* out) const {
    const VertexData& data = m_Shared->vertexData;
    if (!data.HasChannel(channel) || data.GetData() == nullptr) {
        return;
    }
    const ChannelInfo& info = data.GetChannel(channel);
    const uint32_t count = data.GetVertexCount();
    if (info.format == format.format && info.dimension == format.dimension) {
        VertexChannelAccess access = data.GetStridedChannel(channel, 0);
        const uint32_t size = GetChannelFormatSize(format.format) * format.dimension;
        for (uint32_t v = 0; v < count; ++v) {
            std::memcpy(static_cast<uint8_t*>(out) + size_t(v) * size, access.pointer + size_t(v) * access.stride,
                        size);
        }
        return;
    }
    VertexData view;
    view.InitSingleChannel(out, count, channel, format);
    VertexData::CopyChannelsFrom(count, 1u << channel, data, view);
    view.ReleaseExternal();
}

void Mesh::ExtractVertices(Vector3f* out) const {
    ExtractChannel(kShaderChannelVertex, {kChannelFormatFloat, 3}, out);
}

void Mesh::ExtractColors32(ColorRGBA32* out) const {
    ExtractChannel(kShaderChannelColor, {kChannelFormatColor, 4}, out);
}

void Mesh::ExtractColors(ColorRGBAf* out) const {
    const VertexData& data = m_Shared->vertexData;
    if (data.GetChannel(kShaderChannelColor).format == kChannelFormatColor) {
        StridedChannel<const ColorRGBA32> colors =
            GetStridedChannelBegin<const ColorRGBA32>(kShaderChannelColor, kChannelFormatColor, 4);
        for (uint32_t v = 0; colors.pointer != nullptr && v < data.GetVertexCount(); ++v) {
            const ColorRGBA32& c = colors[v];
            out[v] = ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
        }
        return;
    }
    ExtractChannel(kShaderChannelColor, {kChannelFormatFloat, 4}, out);
}

void Mesh::ExtractUvs(int32_t uvSet, float* out, int32_t dimension) const {
    if (uvSet < 0 || uvSet > 3 || dimension < 1 || dimension > 4) {
        return;
    }
    ExtractChannel(kShaderChannelTexCoord0 + uvSet, {kChannelFormatFloat, uint8_t(dimension)}, out);
}

void Mesh::GetVertexDataInfo(VertexDataView& out, uint32_t& dataSize, uint32_t& vertexCount) const {
    out = m_Shared->vertexData.GetView();
    dataSize = m_Shared->vertexData.GetDataSize();
    vertexCount = m_Shared->vertexData.GetVertexCount();
}

// --- Indices and sub-meshes ---

void Mesh::ComputeSubMeshVertexRange(SubMesh& subMesh) const {
    subMesh.firstVertex = 0;
    subMesh.vertexCount = 0;
    const dynamic_array<uint8_t>& buffer = m_Shared->indexBuffer;
    if (subMesh.indexCount == 0 || size_t(subMesh.firstByte) + 2 * size_t(subMesh.indexCount) > buffer.size()) {
        return;
    }
    const auto* indices = reinterpret_cast<const uint16_t*>(buffer.data() + subMesh.firstByte);
    uint32_t lowest = 0xFFFF, highest = 0;
    for (uint32_t i = 0; i < subMesh.indexCount; ++i) {
        lowest = std::min<uint32_t>(lowest, indices[i]);
        highest = std::max<uint32_t>(highest, indices[i]);
    }
    subMesh.firstVertex = lowest;
    subMesh.vertexCount = highest - lowest + 1;
}

bool Mesh::SetIndices(const void* indices, uint32_t count, int32_t subMeshIndex, int32_t topology, uint32_t flags) {
    UnshareMeshData();
    if (indices == nullptr && count > 0) {
        ReportError("failed setting triangles. triangles is NULL", GetInstanceID());
        return false;
    }
    if (subMeshIndex < 0 || subMeshIndex >= GetSubMeshCount()) {
        ReportError("Failed setting triangles. Submesh index is out of bounds.", GetInstanceID());
        return false;
    }
    if (topology == kPrimitiveTriangles && count % 3 != 0) {
        ReportError("Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.",
                    GetInstanceID());
        return false;
    }
    const uint32_t vertexCount = GetVertexCount();
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t index = (flags & kMeshIndices16Bit) ? static_cast<const uint16_t*>(indices)[i]
                                                           : static_cast<const uint32_t*>(indices)[i];
        if (index >= vertexCount) {
            ReportError(FormatString("Failed setting triangles. Some indices are referencing out of bounds "
                                     "vertices. IndexCount: %d, VertexCount: %d",
                                     int32_t(count), int32_t(vertexCount))
                            .c_str(),
                        GetInstanceID());
            return false;
        }
    }

    dynamic_array<uint8_t>& buffer = m_Shared->indexBuffer;
    dynamic_array<SubMesh>& subMeshes = m_Shared->subMeshes;
    SubMesh& subMesh = subMeshes[size_t(subMeshIndex)];
    const size_t begin = std::min<size_t>(subMesh.firstByte, buffer.size());
    const size_t oldEnd = std::min<size_t>(begin + 2 * size_t(subMesh.indexCount), buffer.size());
    const size_t newBytes = 2 * size_t(count);
    // The range is replaced in place; the bytes after it move.
    dynamic_array<uint8_t> rebuilt(buffer.label());
    rebuilt.reserve(buffer.size() - (oldEnd - begin) + newBytes);
    rebuilt.assign(buffer.begin(), buffer.begin() + ptrdiff_t(begin));
    rebuilt.resize_initialized(begin + newBytes, 0);
    for (size_t i = oldEnd; i < buffer.size(); ++i) {
        rebuilt.push_back(buffer[i]);
    }
    buffer = std::move(rebuilt);
    subMesh.firstByte = uint32_t(begin);
    subMesh.indexCount = count;
    subMesh.topology = topology;
    for (size_t i = size_t(subMeshIndex) + 1; i < subMeshes.size(); ++i) {
        subMeshes[i].firstByte = subMeshes[i - 1].firstByte + 2 * subMeshes[i - 1].indexCount;
    }
    auto* out = reinterpret_cast<uint16_t*>(buffer.data() + begin);
    for (uint32_t i = 0; i < count; ++i) {
        out[i] = (flags & kMeshIndices16Bit) ? static_cast<const uint16_t*>(indices)[i]
                                             : uint16_t(static_cast<const uint32_t*>(indices)[i]);
    }
    ComputeSubMeshVertexRange(subMesh);
    RecalculateSubMeshBounds(subMeshIndex);
    NotifyBoundsChanged();
    if (flags & kMeshIndicesDirtyCollision) {
        m_Collision.MeshChanged();
    }
    SetChannelsDirty(false, true);
    return true;
}

void Mesh::GetIndices(int32_t subMeshIndex, dynamic_array<uint32_t>& out) const {
    out.clear();
    if (subMeshIndex < 0 || subMeshIndex >= GetSubMeshCount()) {
        ReportError("Failed getting indices. Submesh index is out of bounds.", GetInstanceID());
        return;
    }
    const SubMesh& subMesh = GetSubMesh(subMeshIndex);
    const dynamic_array<uint8_t>& buffer = m_Shared->indexBuffer;
    if (size_t(subMesh.firstByte) + 2 * size_t(subMesh.indexCount) > buffer.size()) {
        return;
    }
    const auto* indices = reinterpret_cast<const uint16_t*>(buffer.data() + subMesh.firstByte);
    out.resize_uninitialized(subMesh.indexCount);
    for (uint32_t i = 0; i < subMesh.indexCount; ++i) {
        out[i] = indices[i];
    }
}

void Mesh::SetSubMeshCount(int32_t count, bool recalculateBounds) {
    UnshareMeshData();
    count = std::max(count, 0);
    dynamic_array<SubMesh>& subMeshes = m_Shared->subMeshes;
    dynamic_array<uint8_t>& buffer = m_Shared->indexBuffer;
    const size_t current = subMeshes.size();
    if (count == 0) {
        buffer.clear();
        subMeshes.clear();
    } else if (size_t(count) < current) {
        buffer.resize_uninitialized(std::min<size_t>(subMeshes[size_t(count)].firstByte, buffer.size()));
        subMeshes.resize_uninitialized(size_t(count));
    } else if (size_t(count) > current) {
        SubMesh added;
        added.firstByte = uint32_t(buffer.size());
        subMeshes.resize_initialized(size_t(count), added);
        if (recalculateBounds) {
            RecalculateBounds();
            NotifyBoundsChanged();
        }
    }
}

const uint16_t* Mesh::GetSubMeshIndexPointer(int32_t subMeshIndex) const {
    const dynamic_array<uint8_t>& buffer = m_Shared->indexBuffer;
    if (buffer.empty() || subMeshIndex < 0 || subMeshIndex >= GetSubMeshCount() ||
        GetSubMesh(subMeshIndex).firstByte >= buffer.size()) {
        return nullptr;
    }
    return reinterpret_cast<const uint16_t*>(buffer.data() + GetSubMesh(subMeshIndex).firstByte);
}

DrawBuffersRange GetSubMeshDrawRange(const SubMesh& subMesh, bool replaceStrips) {
    DrawBuffersRange range;
    range.topology = subMesh.topology;
    range.firstIndexByte = subMesh.firstByte;
    range.indexCount = subMesh.indexCount;
    range.baseVertex = subMesh.baseVertex;
    range.firstVertex = subMesh.firstVertex;
    range.vertexCount = subMesh.vertexCount;
    range.instanceCount = subMesh.instanceCount;
    if ((replaceStrips && subMesh.topology == kPrimitiveTriangleStrip) ||
        (!replaceStrips && subMesh.topology == kPrimitiveQuads)) {
        range.topology = kPrimitiveTriangles;
        range.firstIndexByte = subMesh.triangleListFirstByte;
        range.indexCount = subMesh.triangleListIndexCount;
    }
    return range;
}

DrawBuffersRange Mesh::GetSubMeshForDrawing(int32_t subMeshIndex, bool replaceStrips) const {
    return GetSubMeshDrawRange(GetSubMesh(subMeshIndex), replaceStrips);
}

void Mesh::SwapIndexBytes() {
    dynamic_array<uint8_t>& buffer = m_Shared->indexBuffer;
    for (size_t i = 0; i + 1 < buffer.size(); i += 2) {
        std::swap(buffer[i], buffer[i + 1]);
    }
}

// --- Whole mesh ---

void Mesh::Clear(bool keepVertexLayout) {
    UnshareMeshData();
    const uint32_t oldChannels = GetChannelMask();
    m_Shared->subMeshes.clear();
    m_Shared->subMeshes.push_back(SubMesh{});
    m_Shapes.Clear();
    m_Shared->indexBuffer.clear();
    if (GetVertexCount() != 0) {
        if (keepVertexLayout) {
            ResizeVertices(0, GetChannelMask(), 0, m_Shared->vertexData.GetChannelFormats());
        } else {
            VertexData empty;
            m_Shared->vertexData.Swap(empty);
            m_StateFlags |= kMeshVerticesDirty;
        }
    }
    FreeArray(m_Shared->skin);
    m_StateFlags &= uint8_t(~kMeshColorsInDeviceOrder);
    ClearSkinCache();
    SetChannelsDirty(oldChannels != 0, true);
}

void Mesh::RecalculateBounds() {
    UnshareMeshData();
    StridedChannel<const Vector3f> positions =
        GetStridedChannelBegin<const Vector3f>(kShaderChannelVertex, kChannelFormatFloat, 3);
    const uint32_t count = positions.pointer != nullptr ? GetVertexCount() : 0;
    if (count == 0) {
        m_LocalAABB = AABB();
    } else {
        Vector3f minimum = positions[0], maximum = positions[0];
        for (uint32_t v = 1; v < count; ++v) {
            Widen(minimum, maximum, positions[v]);
        }
        for (const BlendShapeVertex& shapeVertex : m_Shapes.vertices) {
            if (shapeVertex.index < count) {
                Widen(minimum, maximum, positions[shapeVertex.index] + shapeVertex.vertex);
            }
        }
        m_LocalAABB = BoxOf(minimum, maximum);
    }
    for (int32_t i = 0; i < GetSubMeshCount(); ++i) {
        RecalculateSubMeshBounds(i);
    }
}

void Mesh::RecalculateSubMeshBounds(int32_t subMeshIndex) {
    SubMesh& subMesh = m_Shared->subMeshes[size_t(subMeshIndex)];
    StridedChannel<const Vector3f> positions =
        GetStridedChannelBegin<const Vector3f>(kShaderChannelVertex, kChannelFormatFloat, 3);
    const dynamic_array<uint8_t>& buffer = m_Shared->indexBuffer;
    const uint32_t vertexCount = GetVertexCount();
    bool any = false;
    Vector3f minimum{0, 0, 0}, maximum{0, 0, 0};
    if (positions.pointer != nullptr && size_t(subMesh.firstByte) + 2 * size_t(subMesh.indexCount) <= buffer.size()) {
        const auto* indices = reinterpret_cast<const uint16_t*>(buffer.data() + subMesh.firstByte);
        for (uint32_t i = 0; i < subMesh.indexCount; ++i) {
            if (indices[i] >= vertexCount) {
                continue;
            }
            const Vector3f& p = positions[indices[i]];
            if (!any) {
                minimum = maximum = p;
                any = true;
            } else {
                Widen(minimum, maximum, p);
            }
        }
    }
    subMesh.localAABB = any ? BoxOf(minimum, maximum) : AABB();
}

void Mesh::RecalculateBoundsAndNotify() {
    RecalculateBounds();
    NotifyBoundsChanged();
}

void Mesh::SetChannelsDirty(bool vertices, bool indices) {
    if (vertices) {
        m_StateFlags |= kMeshVerticesDirty;
    }
    if (indices) {
        m_StateFlags |= kMeshIndicesDirty;
    }
    if (vertices || indices) {
        m_Collision.MeshChanged();
        FreeArray(m_BoneBounds);
    }
    NotifyObjectUsers(kOnDidModifyMesh);
}

void Mesh::CopyTransformed(const Mesh& source, const Matrix4x4f& matrix) {
    UnshareMeshData();
    const VertexData& from = source.m_Shared->vertexData;
    VertexData& to = m_Shared->vertexData;
    const uint32_t channels = from.GetChannelMask();
    if (&source != this) {
        to.Resize(from.GetVertexCount(), channels, kAllChannels & ~channels, from.GetStreamMasks(),
                  from.GetChannelFormats());
        VertexData::CopyChannelsFrom(from.GetVertexCount(), channels, from, to);
    }
    const uint32_t count = to.GetVertexCount();
    if (StridedChannel<Vector3f> p = GetStridedChannelBegin<Vector3f>(kShaderChannelVertex, kChannelFormatFloat, 3);
        p.pointer != nullptr) {
        for (uint32_t v = 0; v < count; ++v) {
            p.Set(v, matrix.MultiplyPoint3(p[v]));
        }
    }
    auto normalized = [](const Vector3f& v) {
        const float length = Magnitude(v);
        return length > 1e-5f ? v / length : Vector3f(0, 0, 0);
    };
    if (to.GetChannel(kShaderChannelNormal).format == kChannelFormatFloat &&
        to.GetChannel(kShaderChannelNormal).dimension == 3) {
        Matrix3x3f normalMatrix = Matrix3x3f::FromMatrix4x4(matrix);
        normalMatrix.InvertTranspose();
        StridedChannel<Vector3f> n = GetStridedChannelBegin<Vector3f>(kShaderChannelNormal, kChannelFormatFloat, 3);
        for (uint32_t v = 0; n.pointer != nullptr && v < count; ++v) {
            n.Set(v, normalized(normalMatrix.MultiplyVector3(n[v])));
        }
    }
    if (StridedChannel<Vector4f> t = GetStridedChannelBegin<Vector4f>(kShaderChannelTangent, kChannelFormatFloat, 4);
        t.pointer != nullptr) {
        for (uint32_t v = 0; v < count; ++v) {
            const Vector3f turned = normalized(matrix.MultiplyVector3(Vector3f(t[v].x, t[v].y, t[v].z)));
            t.Set(v, Vector4f(turned.x, turned.y, turned.z, t[v].w));
        }
    }
    if (source.m_Shared != m_Shared) {
        m_Shared->indexBuffer = source.m_Shared->indexBuffer;
        m_Shared->subMeshes = source.m_Shared->subMeshes;
        m_Shared->skin = source.m_Shared->skin;
    }
    m_StateFlags =
        uint8_t((m_StateFlags & ~kMeshColorsInDeviceOrder) | (source.m_StateFlags & kMeshColorsInDeviceOrder));
    m_LocalAABB = source.m_LocalAABB;
    m_Collision.MeshChanged();
    SetChannelsDirty(channels != 0, true);
    ClearSkinCache();
}

Mesh* Mesh::InstantiateForOwner(Mesh* shared, Component& owner) {
    Object& ownerObject = owner;
    if (shared != nullptr && shared->m_Owner == ownerObject.GetInstanceID()) {
        return shared;
    }
    if (!IsPlayModeActive()) {
        ReportError("Instantiating mesh due to calling MeshFilter.mesh during edit mode. This will leak meshes. "
                    "Please use MeshFilter.sharedMesh instead.",
                    ownerObject.GetInstanceID());
    }
    if (shared != nullptr && shared->m_Shared->vertexData.GetData() != nullptr) {
        auto* copy = static_cast<Mesh*>(ProduceObject(kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        CopyObjectData(*shared, *copy);
        EngineString name(shared->GetName());
        name += " Instance";
        copy->SetName(name.c_str());
        copy->m_Owner = ownerObject.GetInstanceID();
        return copy;
    }
    Mesh* mesh = shared != nullptr
                     ? shared
                     : static_cast<Mesh*>(ProduceObject(kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    mesh->SetName(ownerObject.GetName());
    mesh->m_Owner = ownerObject.GetInstanceID();
    mesh->AfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return mesh;
}

// --- Device copy ---

void Mesh::BuildTriangleLists(dynamic_array<uint16_t>& indices) {
    const dynamic_array<uint8_t>& buffer = m_Shared->indexBuffer;
    for (SubMesh& subMesh : m_Shared->subMeshes) {
        if (subMesh.topology != kPrimitiveTriangleStrip && subMesh.topology != kPrimitiveQuads) {
            continue;
        }
        subMesh.triangleListFirstByte = uint32_t(2 * indices.size());
        subMesh.triangleListIndexCount = 0;
        if (size_t(subMesh.firstByte) + 2 * size_t(subMesh.indexCount) > buffer.size()) {
            continue;
        }
        const auto* source = reinterpret_cast<const uint16_t*>(buffer.data() + subMesh.firstByte);
        if (subMesh.topology == kPrimitiveTriangleStrip && subMesh.indexCount > 2) {
            const int32_t triangles = CountStripTriangles(source, int32_t(subMesh.indexCount));
            const size_t at = indices.size();
            indices.resize_uninitialized(at + 3 * size_t(triangles));
            StripToTriangleList(source, int32_t(subMesh.indexCount), indices.data() + at);
            subMesh.triangleListIndexCount = uint32_t(3 * triangles);
        } else if (subMesh.topology == kPrimitiveQuads && subMesh.indexCount > 3) {
            for (uint32_t q = 0; q + 4 <= subMesh.indexCount; q += 4) {
                const uint16_t* quad = source + q;
                for (uint16_t index : {quad[0], quad[1], quad[2], quad[0], quad[2], quad[3]}) {
                    indices.push_back(index);
                }
            }
            subMesh.triangleListIndexCount = uint32_t(indices.size() - subMesh.triangleListFirstByte / 2);
        }
    }
}

void Mesh::UploadToDevice() {
    GfxDevice& device = GetGfxDevice();
    const int32_t usage = (m_StateFlags & kMeshDynamicBuffers) ? 1 : 0;
    const int32_t mode = (m_StateFlags & kMeshBufferMode) ? 1 : 0;
    m_Shared->AddRef(); // the device's, handed over below
    SharedMeshData* handed = m_Shared;
    UnshareRenderingData();
    SharedMeshRenderingData& rendering = *m_Rendering;
    const VertexData& vertices = m_Shared->vertexData;

    if ((m_StateFlags & kMeshVerticesDirty) && vertices.GetData() != nullptr) {
        ReleaseSkinBuffers();
        const uint32_t count = vertices.GetVertexCount();
        for (int32_t s = 0; s < kMaxVertexStreams; ++s) {
            const StreamInfo& stream = vertices.GetStream(s);
            if (stream.channelMask != 0 && count > 0) {
                if (rendering.streams[s].buffer == nullptr) {
                    rendering.streams[s].buffer = device.CreateVertexBuffer();
                }
                if (rendering.streams[s].buffer != nullptr) {
                    device.UpdateBuffer(rendering.streams[s].buffer, usage, mode, size_t(stream.stride) * count,
                                        vertices.GetData() + stream.offset, 1);
                    device.SetBufferName(rendering.streams[s].buffer, GetName());
                }
                rendering.streams[s].stride = stream.stride;
            } else {
                rendering.ReleaseVertexBuffer(s);
            }
        }
        rendering.vertexFormat = GetMeshVertexFormatManager().GetFormatForLayout(vertices.GetChannelsLayout());
    }
    if (m_StateFlags & kMeshIndicesDirty) {
        const dynamic_array<uint8_t>& buffer = m_Shared->indexBuffer;
        if (buffer.size() < 2) {
            rendering.ReleaseIndexBuffer();
        } else {
            if (rendering.indexBuffer == nullptr) {
                rendering.indexBuffer = device.CreateIndexBuffer();
            }
            bool converts = false;
            for (const SubMesh& subMesh : m_Shared->subMeshes) {
                converts =
                    converts || subMesh.topology == kPrimitiveTriangleStrip || subMesh.topology == kPrimitiveQuads;
            }
            if (rendering.indexBuffer != nullptr) {
                if (converts) {
                    dynamic_array<uint16_t> indices(kMemTempAlloc);
                    indices.assign(m_Shared->GetIndices(), m_Shared->GetIndices() + m_Shared->GetIndexCount());
                    BuildTriangleLists(indices);
                    device.UpdateBuffer(rendering.indexBuffer, usage, mode, 2 * indices.size(), indices.data(), 0);
                } else {
                    device.UpdateBuffer(rendering.indexBuffer, usage, mode, buffer.size(), buffer.data(), 1);
                }
                device.SetBufferName(rendering.indexBuffer, GetName());
            }
        }
    }
    device.ReleaseSharedMeshData(handed);
    m_StateFlags &= uint8_t(~(kMeshVerticesDirty | kMeshIndicesDirty));
    ReleaseSkinBuffers();
}

void Mesh::UploadMeshData(bool markNotReadable) {
    if (markNotReadable) {
        m_IsReadable = false;
    }
    ClearSkinCache();
    MakeFormatsDeviceCompatible();
    if (m_StateFlags & (kMeshVerticesDirty | kMeshIndicesDirty)) {
        UploadToDevice();
    }
    if (m_IsReadable || !m_Shared->skin.empty()) {
        return;
    }
    UnshareMeshData();
    if (!m_KeepVertices) {
        m_Shared->vertexData.FreeData();
    }
    if (!m_KeepIndices) {
        FreeArray(m_Shared->indexBuffer);
    }
}

bool Mesh::GetMeshBuffers(MeshBuffers& out, uint32_t needed, Mesh* additional, bool append) {
    if ((m_IsReadable || m_KeepVertices) && (m_StateFlags & (kMeshVerticesDirty | kMeshIndicesDirty))) {
        UploadToDevice();
    }
    const SharedMeshRenderingData& rendering = *m_Rendering;
    if (rendering.vertexFormat == nullptr || GetVertexCount() == 0) {
        out.Clear();
        return false;
    }
    if (!append) {
        out.indexBuffer = rendering.indexBuffer;
        out.streamCount = 0;
    }
    uint32_t available = GetChannelMask();
    for (int32_t s = 0; s < kMaxVertexStreams && rendering.streams[s].buffer != nullptr; ++s) {
        out.AppendStream(rendering.streams[s].buffer, rendering.streams[s].stride);
    }
    const MeshVertexFormat* extra = nullptr;
    if (additional != nullptr) {
        const SharedMeshRenderingData& other = *additional->m_Rendering;
        bool appended = false;
        for (int32_t s = 0; s < kMaxVertexStreams && other.streams[s].buffer != nullptr; ++s) {
            out.AppendStream(other.streams[s].buffer, other.streams[s].stride);
            appended = true;
        }
        if (appended) {
            available |= additional->GetChannelMask();
            extra = other.vertexFormat;
        }
    }
    if (!append) {
        AddDefaultVertexStreams(GetGfxDevice(), out, GetVertexCount(), needed, available);
        out.declaration = rendering.vertexFormat->GetVertexDeclaration(needed, extra);
    }
    return out.indexBuffer != nullptr || out.streamCount > 0;
}

// --- Skinning ---

const void* Mesh::GetSkinInfluences(int32_t bonesPerVertex) {
    const dynamic_array<BoneInfluence>& skin = m_Shared->skin;
    if (skin.empty()) {
        return nullptr;
    }
    if (bonesPerVertex == 4) {
        return skin.data();
    }
    if (bonesPerVertex == 2) {
        dynamic_array<BoneInfluence2>& reduced = m_Shared->skin2;
        if (reduced.empty()) {
            reduced.resize_uninitialized(skin.size());
            for (size_t v = 0; v < skin.size(); ++v) {
                const float sum = skin[v].weight[0] + skin[v].weight[1];
                // Two zero weights would divide by zero: the first bone takes the vertex.
                const float inverse = sum > 0.0f ? 1.0f / sum : 0.0f;
                reduced[v].weight[0] = sum > 0.0f ? skin[v].weight[0] * inverse : 1.0f;
                reduced[v].weight[1] = sum > 0.0f ? skin[v].weight[1] * inverse : 0.0f;
                reduced[v].boneIndex[0] = skin[v].boneIndex[0];
                reduced[v].boneIndex[1] = skin[v].boneIndex[1];
            }
        }
        return reduced.data();
    }
    if (bonesPerVertex == 1) {
        dynamic_array<int32_t>& reduced = m_Shared->skin1;
        if (reduced.empty()) {
            reduced.resize_uninitialized(skin.size());
            for (size_t v = 0; v < skin.size(); ++v) {
                reduced[v] = skin[v].boneIndex[0];
            }
        }
        return reduced.data();
    }
    return nullptr;
}

VertexBuffer* Mesh::GetSkinInfluenceBuffer(int32_t bonesPerVertex) {
    const void* influences = GetSkinInfluences(bonesPerVertex);
    MeshBuffers buffers;
    GetMeshBuffers(buffers, GetChannelMask());
    if (influences == nullptr || m_Rendering->indexBuffer == nullptr) {
        return nullptr;
    }
    const int32_t slot = bonesPerVertex == 4 ? 0 : bonesPerVertex == 2 ? 1 : 2;
    const size_t bytesPerVertex = bonesPerVertex == 4 ? 32 : bonesPerVertex == 2 ? 16 : 4;
    if (m_SkinBuffers[slot] == nullptr) {
        GfxDevice& device = GetGfxDevice();
        m_SkinBuffers[slot] = device.CreateVertexBuffer();
        if (m_SkinBuffers[slot] != nullptr) {
            device.UpdateBuffer(m_SkinBuffers[slot], 0, 0, bytesPerVertex * GetVertexCount(), influences, 0);
        }
    }
    return m_SkinBuffers[slot];
}

void Mesh::ReleaseSkinBuffers() {
    for (VertexBuffer*& buffer : m_SkinBuffers) {
        if (buffer != nullptr) {
            GetGfxDevice().DeleteBuffer(buffer);
            buffer = nullptr;
        }
    }
}

void Mesh::ClearSkinCache() {
    FreeArray(m_BoneBounds);
    if (!m_Shared->skin2.empty() || !m_Shared->skin1.empty()) {
        UnshareMeshData();
        FreeArray(m_Shared->skin2);
        FreeArray(m_Shared->skin1);
    }
    m_MaxBoneIndex = -1;
    ReleaseSkinBuffers();
}

bool Mesh::CheckBoneIndices(int32_t boneCount) {
    if (m_MaxBoneIndex == -2) {
        return false;
    }
    if (m_MaxBoneIndex >= 0) {
        return m_MaxBoneIndex < boneCount;
    }
    m_MaxBoneIndex = -2;
    int32_t highest = 0;
    for (const BoneInfluence& influence : m_Shared->skin) {
        for (int32_t bone : influence.boneIndex) {
            if (bone < 0) {
                return false;
            }
            highest = std::max(highest, bone);
        }
    }
    m_MaxBoneIndex = highest;
    return highest < boneCount;
}

const dynamic_array<MinMaxBox>& Mesh::GetBoneBounds() {
    const dynamic_array<Matrix4x4f>& poses = m_Shared->bindPoses;
    if (m_BoneBounds.size() == poses.size()) {
        return m_BoneBounds;
    }
    if (!CheckBoneIndices(int32_t(poses.size()))) {
        ReportError("Bone influences index is not within the number of bones.", GetInstanceID());
        FreeArray(m_BoneBounds);
        return m_BoneBounds;
    }
    m_BoneBounds.resize_initialized(poses.size(), MinMaxBox::Inverted());
    const dynamic_array<BoneInfluence>& skin = m_Shared->skin;
    StridedChannel<const Vector3f> positions =
        GetStridedChannelBegin<const Vector3f>(kShaderChannelVertex, kChannelFormatFloat, 3);
    const uint32_t count = GetVertexCount();
    // Without one influence per vertex the boxes stay empty.
    if (positions.pointer == nullptr || skin.size() != count || count == 0) {
        return m_BoneBounds;
    }
    // Per vertex the lowest and highest point it reaches (blend shapes move vertices).
    alignas(16) uint8_t stackBytes[2000];
    dynamic_array<Vector3f> heapPoints(kMemTempAlloc);
    Vector3f* lows;
    if (size_t(count) * 12 * 2 + 15 <= sizeof(stackBytes)) {
        lows = reinterpret_cast<Vector3f*>(stackBytes);
    } else {
        heapPoints.resize_uninitialized(2 * size_t(count));
        lows = heapPoints.data();
    }
    Vector3f* highs = lows + count;
    for (uint32_t v = 0; v < count; ++v) {
        lows[v] = highs[v] = positions[v];
    }
    for (const BlendShapeVertex& shapeVertex : m_Shapes.vertices) {
        if (shapeVertex.index < count) {
            const Vector3f moved = positions[shapeVertex.index] + shapeVertex.vertex;
            Widen(lows[shapeVertex.index], highs[shapeVertex.index], moved);
        }
    }
    const bool twoPoints = !m_Shapes.vertices.empty();
    for (uint32_t v = 0; v < count; ++v) {
        for (int32_t k = 0; k < 4; ++k) {
            if (skin[v].weight[k] <= 0.0f) {
                continue;
            }
            const int32_t bone = skin[v].boneIndex[k];
            const Matrix4x4f& pose = poses[size_t(bone)];
            m_BoneBounds[size_t(bone)].Encapsulate(pose.MultiplyPoint3(lows[v]));
            if (twoPoints) {
                m_BoneBounds[size_t(bone)].Encapsulate(pose.MultiplyPoint3(highs[v]));
            }
        }
    }
    return m_BoneBounds;
}

// --- Formats and colour order ---

void Mesh::MakeFormatsDeviceCompatible() {
    const GraphicsCaps& caps = GetGraphicsCaps();
    const VertexData& data = m_Shared->vertexData;
    ChannelFormats formats = data.GetChannelFormats();
    uint32_t reformat = 0;
    for (int32_t c = 0; c < kShaderChannelCount; ++c) {
        if (!data.HasChannel(c)) {
            continue;
        }
        ChannelFormatPair& pair = formats[c];
        if ((pair.format == kChannelFormatFloat16 && !caps.hasHalfVertexFormat) ||
            (pair.format == kChannelFormatByte && !caps.hasByteVertexFormat)) {
            pair.format = kChannelFormatFloat;
            reformat |= 1u << c;
        }
        if (c == kShaderChannelNormal && pair.format == kChannelFormatFloat && pair.dimension != 3) {
            pair.dimension = 3;
            reformat |= 1u << c;
        }
    }
    const StreamsLayout layout = GetStreamsLayout();
    VertexData probe;
    probe.UpdateLayout(data.GetVertexCount(), data.GetChannelMask(), 0, layout, formats);
    const bool changes = std::memcmp(probe.GetChannels(), data.GetChannels(), sizeof(ChannelInfo) * 8) != 0 ||
                         std::memcmp(probe.GetStreams(), data.GetStreams(), sizeof(StreamInfo) * 4) != 0;
    // A mesh whose CPU copy was dropped keeps its tables: a new block would be uploaded as zeros.
    if (changes && data.GetData() != nullptr) {
        UnshareMeshData();
        m_Shared->vertexData.Resize(GetVertexCount(), reformat, 0, layout, formats);
        m_StateFlags |= kMeshVerticesDirty;
    }
    ApplyDeviceColorOrder(true);
}

void Mesh::ApplyDeviceColorOrder(bool) {
    if (m_Shared->vertexData.GetChannel(kShaderChannelColor).format != kChannelFormatColor ||
        !m_Shared->vertexData.HasChannel(kShaderChannelColor)) {
        m_StateFlags &= uint8_t(~kMeshColorsInDeviceOrder);
        return;
    }
    const bool wanted = GetGraphicsCaps().needsDeviceColorOrder;
    if (((m_StateFlags & kMeshColorsInDeviceOrder) != 0) == wanted) {
        return;
    }
    // The device's order is the stored one on this platform: the colours are left as they are.
    m_StateFlags = uint8_t(wanted ? m_StateFlags | kMeshColorsInDeviceOrder : m_StateFlags & ~kMeshColorsInDeviceOrder);
}

void Mesh::RestoreStoredColorOrder(bool) {
    // As above, turning the colours back leaves their bytes.
    m_StateFlags &= uint8_t(~kMeshColorsInDeviceOrder);
}
