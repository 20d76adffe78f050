#include "Runtime/Graphics/Renderers/MeshDrawing.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <algorithm>
#include <cstring>

namespace {

// Renderer identifiers whose meshes may be drawn from the dynamic vertex buffer.
constexpr int32_t kDynamicMeshRendererA = 0;
constexpr int32_t kDynamicMeshRendererB = 18;

int32_t ClampSubMesh(int32_t index, int32_t count) {
    if (count <= 0) {
        return 0;
    }
    return std::clamp(index, 0, count - 1);
}

void DrawRange(GfxDevice& device, const MeshBuffers& buffers, const ChannelAssigns& channels, DrawBuffersRange range) {
    if (range.indexCount == 0) {
        return;
    }
    // Stored sub-meshes carry no instance count; a draw is always at least one instance.
    range.instanceCount = std::max(range.instanceCount, 1u);
    device.DrawBuffers(buffers.indexBuffer, buffers.streams, int32_t(buffers.streamCount), &range, 1,
                       buffers.declaration, channels);
}

} // namespace

bool IsTessellationActive() {
    GfxDevice& device = GetGfxDevice();
    return device.IsShaderActive(kShaderStageHull) || device.IsShaderActive(kShaderStageDomain);
}

void DrawMeshSubMesh(const MeshBuffers& buffers, const Mesh& mesh, const ChannelAssigns& channels,
                     int32_t subMeshIndex) {
    const int32_t count = mesh.GetSubMeshCount();
    if (count <= 0) {
        return;
    }
    const int32_t index = ClampSubMesh(subMeshIndex, count);
    DrawRange(GetGfxDevice(), buffers, channels, GetSubMeshDrawRange(mesh.GetSubMesh(index), IsTessellationActive()));
}

void DrawMesh(const ChannelAssigns& channels, Mesh& mesh, int32_t subMeshIndex, Mesh* additionalStreams) {
    MeshBuffers buffers;
    if (mesh.GetMeshBuffers(buffers, channels.sourceMap, additionalStreams)) {
        DrawMeshSubMesh(buffers, mesh, channels, subMeshIndex);
    }
}

void DrawMeshThroughDynamicVBO(const ChannelAssigns& channels, Mesh& mesh, uint32_t channelMask) {
    GfxDevice& device = GetGfxDevice();
    const int32_t renderer = device.GetRenderer();
    if (renderer != kDynamicMeshRendererA && renderer != kDynamicMeshRendererB) {
        DrawMesh(channels, mesh, 0);
        return;
    }
    const VertexData& vertices = mesh.GetVertexData();
    const uint32_t vertexCount = vertices.GetVertexCount();
    const uint32_t indexCount = mesh.GetSharedMeshData().GetIndexCount();
    if (vertexCount == 0 || mesh.GetSubMeshCount() == 0) {
        return;
    }
    // The mesh's own channel formats, packed in channel order into one stream.
    const uint32_t channelsToCopy = channelMask & vertices.GetChannelMask();
    VertexChannelsLayout layout;
    uint32_t stride = 0;
    for (int32_t c = 0; c < kShaderChannelCount; ++c) {
        if ((channelsToCopy & (1u << c)) == 0) {
            continue;
        }
        const ChannelInfo& info = vertices.GetChannel(c);
        layout.channels[c] = {0, uint8_t(stride), info.format, info.dimension};
        stride += GetChannelFormatSize(info.format) * info.dimension;
    }
    if (stride == 0) {
        return;
    }
    const int32_t topology = mesh.GetSubMesh(0).topology;
    DynamicVBO& vbo = device.GetDynamicVBO();
    DynamicVBOChunk chunk;
    if (!vbo.GetChunk(stride, vertexCount, indexCount, topology, &chunk) || !DynamicVBO::IsValidChunk(chunk)) {
        return;
    }
    auto* out = static_cast<uint8_t*>(chunk.vertexData);
    for (int32_t c = 0; c < kShaderChannelCount; ++c) {
        if ((channelsToCopy & (1u << c)) == 0) {
            continue;
        }
        const VertexChannelAccess source = vertices.GetStridedChannel(c, 0);
        const uint32_t size = GetChannelFormatSize(layout.channels[c].format) * layout.channels[c].dimension;
        const auto* in = static_cast<const uint8_t*>(source.pointer);
        for (uint32_t v = 0; v < vertexCount && in != nullptr; ++v) {
            std::memcpy(out + size_t(v) * stride + layout.channels[c].offset, in + size_t(v) * source.stride, size);
        }
    }
    if (indexCount != 0 && chunk.indexData != nullptr) {
        std::memcpy(chunk.indexData, mesh.GetSharedMeshData().GetIndices(), sizeof(uint16_t) * indexCount);
    }
    vbo.ReleaseChunk(chunk, vertexCount, indexCount);
    MeshVertexFormat* format = GetMeshVertexFormatManager().GetFormatForLayout(layout);
    vbo.DrawChunk(chunk, channels, channelsToCopy, format->GetVertexDeclaration(channels.sourceMap, nullptr), nullptr,
                  0);
}

void DrawMeshWithMatrix(const ChannelAssigns& channels, Mesh& mesh, const Matrix4x4f& matrix, int32_t subMeshIndex,
                        int32_t transformType) {
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Matrix4x4f savedView = device.GetViewMatrix();
    CameraRegistry* registry = GetCameraRegistryPtr();
    if (Camera* camera = registry != nullptr ? registry->GetCurrentCamera() : nullptr) {
        device.SetViewMatrix(camera->GetWorldToCameraMatrix());
    }
    device.SetWorldMatrixAndType(matrix, transformType);
    if (subMeshIndex == -1) {
        for (int32_t i = 0; i < mesh.GetSubMeshCount(); ++i) {
            DrawMesh(channels, mesh, i);
        }
    } else {
        DrawMesh(channels, mesh, subMeshIndex);
    }
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

// --- Mesh render nodes ---

bool BuildMeshNodeDrawBuffers(const MeshRenderNodeData& data, uint32_t requestedChannels, MeshBuffers& out) {
    out.Clear();
    const SharedMeshRenderingData* rendering = data.renderingData;
    if (rendering == nullptr || rendering->vertexFormat == nullptr || data.meshData == nullptr ||
        data.meshData->vertexData.GetVertexCount() == 0) {
        return false;
    }
    out.indexBuffer = rendering->indexBuffer;
    for (int32_t s = 0; s < kMaxVertexStreams && rendering->streams[s].buffer != nullptr; ++s) {
        out.AppendStream(rendering->streams[s].buffer, rendering->streams[s].stride);
    }
    if (data.replacementStream0 != nullptr) {
        if (out.streamCount == 0) {
            out.streamCount = 1;
        }
        out.streams[0].buffer = data.replacementStream0;
    }
    uint32_t available = data.meshData->vertexData.GetChannelMask();
    const MeshVertexFormat* extra = nullptr;
    if (const SharedMeshRenderingData* other = data.additionalRenderingData) {
        bool appended = false;
        for (int32_t s = 0; s < kMaxVertexStreams && other->streams[s].buffer != nullptr; ++s) {
            out.AppendStream(other->streams[s].buffer, other->streams[s].stride);
            appended = true;
        }
        if (appended) {
            if (data.additionalMeshData != nullptr) {
                available |= data.additionalMeshData->vertexData.GetChannelMask();
            }
            extra = other->vertexFormat;
        }
    }
    AddDefaultVertexStreams(GetGfxDevice(), out, data.meshData->vertexData.GetVertexCount(), requestedChannels,
                            available);
    out.declaration = rendering->vertexFormat->GetVertexDeclaration(requestedChannels, extra);
    return out.indexBuffer != nullptr || out.streamCount > 0;
}

void CompleteMeshRenderNode(RenderNodeQueue& queue, int32_t index, const Mesh& mesh, const MeshRenderNodeSetup& setup) {
    const uint32_t dataOffset = queue.ReserveData(sizeof(MeshRenderNodeData));
    RenderNode& node = queue.GetRenderNode(index);
    node.rendererType = setup.rendererType;
    node.meshKey = setup.meshKey;
    node.staticBatchKey = setup.staticBatchKey;
    node.drawDataOffset = int32_t(dataOffset);
    node.drawCallback = &DrawMeshRenderNode;
    node.batchDrawCallback = &DrawMeshRenderNodeBatch;
    node.releaseCallback = &ReleaseMeshRenderNodeData;

    MeshRenderNodeData& data = *queue.GetData<MeshRenderNodeData>(dataOffset);
    const Mesh* additional = setup.additionalStreams;
    data.meshData = mesh.AcquireSharedMeshData();
    data.renderingData = mesh.AcquireSharedMeshRenderingData();
    data.additionalMeshData = additional != nullptr ? additional->AcquireSharedMeshData() : nullptr;
    data.additionalRenderingData = additional != nullptr ? additional->AcquireSharedMeshRenderingData() : nullptr;
    data.rendererInstanceID = setup.rendererInstanceID;
    data.replacementStream0 = setup.replacementStream0;

    BatchMeshRenderer& batch = queue.GetBatchRecord(index);
    batch.staticBatchKey = node.staticBatchKey;
    batch.subMeshIndex = setup.subMeshIndex;
    batch.transformType = node.transformType;
    batch.worldMatrix = node.worldMatrix;
    batch.customProperties = node.propertySheet;
}

void DrawMeshRenderNode(const RenderNodeQueue& queue, int32_t nodeIndex, const ChannelAssigns& channels,
                        int32_t subsetIndex) {
    const RenderNode& node = queue.GetRenderNode(nodeIndex);
    if (node.drawDataOffset < 0) {
        return;
    }
    const MeshRenderNodeData& data = *queue.GetData<MeshRenderNodeData>(uint32_t(node.drawDataOffset));
    MeshBuffers buffers;
    if (!BuildMeshNodeDrawBuffers(data, channels.sourceMap, buffers)) {
        return;
    }
    const dynamic_array<SubMesh>& subMeshes = data.meshData->subMeshes;
    if (subMeshes.empty()) {
        return;
    }
    const SubMesh& subMesh = subMeshes[size_t(ClampSubMesh(subsetIndex, int32_t(subMeshes.size())))];
    GfxDevice& device = GetGfxDevice();
    const DrawBuffersRange range = GetSubMeshDrawRange(subMesh, IsTessellationActive());
    device.SetWorldMatrixAndType(node.worldMatrix, node.transformType);
    if (node.propertySheet != nullptr) {
        device.SetShaderPropertiesShared(*node.propertySheet);
    }
    DrawRange(device, buffers, channels, range);
}

void ReleaseMeshRenderNodeData(RenderNodeQueue& queue, int32_t nodeIndex) {
    RenderNode& node = queue.GetRenderNode(nodeIndex);
    if (node.drawDataOffset < 0) {
        return;
    }
    MeshRenderNodeData& data = *queue.GetData<MeshRenderNodeData>(uint32_t(node.drawDataOffset));
    ThreadSharedObject::Release(data.meshData);
    ThreadSharedObject::Release(data.additionalMeshData);
    ThreadSharedObject::Release(data.renderingData);
    ThreadSharedObject::Release(data.additionalRenderingData);
    data = MeshRenderNodeData{};
    node.drawDataOffset = -1;
}

void DrawMeshRenderNodeBatch(const RenderNodeQueue& queue, const RenderNodeBatch& batch, const ChannelAssigns& channels,
                             int32_t) {
    for (int32_t i = 0; i < batch.count; ++i) {
        DrawMeshRenderNode(queue, batch.entries[i].nodeIndex, channels, batch.entries[i].subMeshIndex);
    }
}

// --- Procedural draws ---

void DrawProcedural(int32_t topology, int32_t vertexCount, int32_t instanceCount) {
    if (instanceCount > 1 && !GetGraphicsCaps().gles.hasInstancing) {
        ReportError("Can't do instanced Graphics.DrawProcedural");
        return;
    }
    GfxDevice& device = GetGfxDevice();
    device.DrawNullGeometry(topology, vertexCount, instanceCount);
    GfxDeviceStats::DrawStats& stats = device.GetFrameStats().frame.draws;
    const int32_t drawn = vertexCount * instanceCount;
    stats.calls += 1;
    stats.objects += 1;
    stats.primitives += drawn;
    stats.vertices += drawn;
}

void DrawProceduralIndirect(int32_t topology, ComputeBufferID argumentsBuffer, uint32_t argumentsOffset) {
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.gles.hasInstancing || !caps.gles.hasIndirectDraw) {
        ReportError("Can't do indirect Graphics.DrawProcedural");
        return;
    }
    if (argumentsBuffer == 0) {
        ReportError("Graphics.DrawProcedural with invalid buffer");
        return;
    }
    GfxDevice& device = GetGfxDevice();
    device.DrawNullGeometryIndirect(topology, argumentsBuffer, argumentsOffset);
    GfxDeviceStats::DrawStats& stats = device.GetFrameStats().frame.draws;
    stats.calls += 1;
    stats.objects += 1;
    stats.primitives += 1;
    stats.vertices += 1;
}
