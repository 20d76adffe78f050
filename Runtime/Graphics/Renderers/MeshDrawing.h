#pragma once

// Small drawing entry points of renderers, render loops, command buffers and the canvas: one sub-mesh (or
// every one) of a mesh with the current pass, optionally under a world matrix and the current camera's
// view; the render and release callbacks of mesh render nodes; the checks in front of the device's draws
// without vertex buffers. Main thread.

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>

class Mesh;
class SharedMeshData;
class SharedMeshRenderingData;
struct ChannelAssigns;
struct SubMesh;

// The draw data a mesh render node keeps in its queue's byte buffer: one reference on each block it names.
struct MeshRenderNodeData {
    SharedMeshData* meshData;
    SharedMeshData* additionalMeshData;               // may be null
    SharedMeshRenderingData* renderingData;           // may be null (a mesh never uploaded)
    SharedMeshRenderingData* additionalRenderingData; // may be null
    int32_t rendererInstanceID;
    VertexBuffer* replacementStream0; // null for mesh renderers
};

// Whether the active program has a hull or domain stage.
bool IsTessellationActive();

// Draws the sub-mesh (clamped to the mesh's range) when its range has indices.
void DrawMeshSubMesh(const MeshBuffers& buffers, const Mesh& mesh, const ChannelAssigns& channels,
                     int32_t subMeshIndex);
// Prepares the streams the pass needs (with the additional streams) and draws the sub-mesh.
void DrawMesh(const ChannelAssigns& channels, Mesh& mesh, int32_t subMeshIndex, Mesh* additionalStreams = nullptr);
// Sub-mesh 0 through the device's dynamic vertex buffer on renderers 0 and 18, else DrawMesh.
void DrawMeshThroughDynamicVBO(const ChannelAssigns& channels, Mesh& mesh, uint32_t channelMask);
// Under the matrix (and the current camera's view, when there is one); -1 draws every sub-mesh.
void DrawMeshWithMatrix(const ChannelAssigns& channels, Mesh& mesh, const Matrix4x4f& matrix, int32_t subMeshIndex,
                        int32_t transformType);

// Fills the buffer set of a node's draw data for the requested channels; false when there is nothing to
// draw.
bool BuildMeshNodeDrawBuffers(const MeshRenderNodeData& data, uint32_t requestedChannels, MeshBuffers& out);
// Completes a node FillRenderNode appended for a mesh: its kind and keys, the draw data (one reference on
// each of the meshes' shared blocks) with the mesh callbacks, and its batch record.
struct MeshRenderNodeSetup {
    int32_t rendererType;
    uint32_t meshKey;
    int32_t staticBatchKey;
    int32_t subMeshIndex;
    int32_t rendererInstanceID;
    Mesh* additionalStreams;          // may be null
    VertexBuffer* replacementStream0; // may be null
};
void CompleteMeshRenderNode(RenderNodeQueue& queue, int32_t index, const Mesh& mesh, const MeshRenderNodeSetup& setup);
// The render and release callbacks of mesh render nodes.
void DrawMeshRenderNode(const RenderNodeQueue& queue, int32_t nodeIndex, const ChannelAssigns& channels,
                        int32_t subsetIndex);
void ReleaseMeshRenderNodeData(RenderNodeQueue& queue, int32_t nodeIndex);
// The batch-draw callback of mesh render nodes: the queue's batch drawer over the nodes' batch records.
void DrawMeshRenderNodeBatch(const RenderNodeQueue& queue, const RenderNodeBatch& batch, const ChannelAssigns& channels,
                             int32_t flag);

// Draws without buffers; an instance count above 1 needs instancing ("Can't do instanced
// Graphics.DrawProcedural").
void DrawProcedural(int32_t topology, int32_t vertexCount, int32_t instanceCount);
// Draws with arguments from a compute buffer; needs instancing and indirect draws.
void DrawProceduralIndirect(int32_t topology, ComputeBufferID argumentsBuffer, uint32_t argumentsOffset);
