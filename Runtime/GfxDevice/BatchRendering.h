#pragma once

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>

class ShaderPropertySheet;
class ThreadSharedObject;

// Batched mesh drawing: a run of renderers that share one material pass is merged into static-batch
// draws of several sub-mesh ranges, dynamic batches in one chunk of the dynamic vertex buffer, and
// single draws for the rest. Main thread.

// Limits of the merged draws (16-bit indices, one dynamic chunk).
enum : uint32_t {
    kStaticBatchMaxIndices = 49152,
    kDynamicBatchMaxMeshVertices = 300,
    kDynamicBatchMaxVertexChannelProduct = 900,
    kDynamicBatchMaxFirstMeshIndices = 31999,
    kDynamicBatchMaxVertices = 65535,
    kDynamicBatchMaxIndices = 32000,
    // Draw ranges kept on the stack (28 x count + 15 <= 1999); more take a temporary allocation.
    kBatchStackRanges = 70,
};

// Channels a dynamic batch may fill with defaults when the first mesh lacks them: normals, colours,
// tangents.
constexpr uint32_t kBatchAlwaysAvailableChannels =
    (1u << kShaderChannelNormal) | (1u << kShaderChannelColor) | (1u << kShaderChannelTangent);

// Flags of a dynamically batched mesh: defaulted normals, colours and tangents; a scaled transform whose
// normals the pass uses.
enum : int32_t {
    kBatchDefaultNormals = 0x01,
    kBatchDefaultColors = 0x02,
    kBatchDefaultTangents = 0x08,
    kBatchScaledNormals = 0x10,
};

// Transform type bits of a renderer.
enum : int32_t { kBatchTransformScaled = 2, kBatchTransformMirrored = 4 };

// One sub-mesh: its range, and the triangle-list form of a strip or quad sub-mesh.
struct BatchSubMesh {
    int32_t topology = kPrimitiveTriangles;
    uint32_t firstIndexByte = 0;
    uint32_t indexCount = 0;
    uint32_t baseVertex = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t triangleListFirstIndexByte = 0;
    uint32_t triangleListIndexCount = 0;
};

// The vertex buffers of a mesh prepared for a channel mask.
struct BatchMeshBuffers {
    enum { kMaxStreams = 4 };
    GfxBuffer* indexBuffer = nullptr;
    VertexStreamSource streams[kMaxStreams];
    int32_t streamCount = 0;
    VertexDeclaration* declaration = nullptr;
    uint32_t channelMask = 0; // the channels the buffers carry

    bool SameBuffers(const BatchMeshBuffers& other) const;
};

// What batching needs of a mesh; the engine's meshes implement it.
class BatchMesh {
public:
    virtual ~BatchMesh() = default;
    // False when the buffers cannot be prepared (the renderer is then skipped).
    virtual bool PrepareVertexBuffers(uint32_t channels, BatchMeshBuffers& out) = 0;
    virtual int32_t GetSubMeshCount() const = 0;
    virtual const BatchSubMesh& GetSubMesh(int32_t index) const = 0;
    // The mesh's shared data, handed to the device with one more reference while a batch uses it.
    virtual ThreadSharedObject* GetSharedData() = 0;
    virtual bool HasVertexData() const = 0;
    // The channels the mesh has.
    virtual uint32_t GetChannelMask() const = 0;
    // Format and dimension of a channel.
    virtual VertexChannelsLayout::Channel GetChannelFormat(int32_t channel) const = 0;
    // The CPU vertices of the given channels as a batch reads them, and the 16-bit indices.
    virtual BatchVertexSource GetBatchVertexSource(uint32_t channels) const = 0;
    virtual const uint16_t* GetIndexData() const = 0;
    // The packed layout of a batch carrying `channels` (mesh channels plus defaulted ones): its
    // declaration and stride.
    virtual VertexDeclaration* GetBatchVertexLayout(uint32_t channels, uint32_t& stride) = 0;
};

// One renderer of a run (or one render node).
struct BatchMeshRenderer {
    BatchMesh* mesh = nullptr;
    int32_t staticBatchKey = 0; // the combined mesh's identifier when statically batched, else 0
    int32_t subMeshIndex = 0;
    int32_t transformType = 0;
    Matrix4x4f worldMatrix;
    BatchMesh* extraVertexStream = nullptr;
    const ShaderPropertySheet* customProperties = nullptr;
};

// The render-node queue of the render loops, as batching reads it.
class BatchRenderNodeQueue {
public:
    virtual ~BatchRenderNodeQueue() = default;
    virtual const BatchMeshRenderer& GetNode(int32_t nodeIndex) const = 0;
};

// The pass's channel mask widened over colour and texture coordinates 0-3 (bits 2-6): every bit from the
// lowest set one there up to the highest.
uint32_t WidenBatchChannels(uint32_t passChannels);

// Vertex count at most 300, vertex data present, vertex count x channel count at most 900.
bool CanDynamicBatch(const BatchMesh& mesh, uint32_t channels, uint32_t vertexCount);

// Draws a run of renderers; `channels` is the pass's channel binding, its source map the pass's
// channel mask.
void BatchRenderMeshes(const BatchMeshRenderer* renderers, int32_t count, const ChannelAssigns& channels,
                       bool dynamicBatching, bool sharedProperties);
// The same rules for render nodes (their draw callback); adds no batch statistics.
void BatchRenderNodes(const BatchRenderNodeQueue& queue, const int32_t* nodeIndices, int32_t count,
                      const ChannelAssigns& channels, bool sharedProperties);
// One draw of the sub-mesh ranges of a static batch.
void DrawStaticBatch(BatchMesh& mesh, const BatchMeshBuffers& buffers, const BatchMeshRenderer* const* renderers,
                     int32_t count, const ChannelAssigns& channels, bool addStats = true);

// A sprite's geometry: packed position and uv (20 bytes a vertex) and 16-bit indices.
struct SpriteBatchGeometry {
    const void* vertices = nullptr;
    uint32_t vertexCount = 0;
    const uint16_t* indices = nullptr;
    uint32_t indexCount = 0;
};
enum : uint32_t { kSpriteBatchNormals = 0x02, kSpriteBatchTangents = 0x80 };
// The vertex size the flags select: 52 with normals and tangents, 36 with normals, else 24.
uint32_t GetSpriteBatchVertexSize(uint32_t flags);
// Transforms the sprite's vertices to `vertexOut` and copies its indices (plus baseVertex) to
// `indexOut`, advancing both.
void AppendSpriteBatch(const SpriteBatchGeometry& sprite, uint16_t*& indexOut, uint32_t flags, uint8_t*& vertexOut,
                       const Matrix4x4f& matrix, uint32_t color, uint16_t baseVertex);
