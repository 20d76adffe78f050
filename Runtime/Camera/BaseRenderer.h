#pragma once

// What every drawable thing offers culling, the render loops, shadow casting and the batch drawer: the
// renderer interface with its data, the render node a renderer contributes to a queue, and the queue.
// Renderer components (Runtime/Graphics/Renderers) and the per-frame intermediate renderers derive from
// BaseRenderer.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class BaseRenderer;
class RenderNodeQueue;
class SharedMaterialData;
class ShaderPropertySheet;
class Transform;
struct ChannelAssigns;

// Renderer types, one byte in every renderer.
enum : uint8_t {
    kRendererMesh = 1,
    kRendererSkinnedMesh = 2,
    kRendererSprite = 4,
    kRendererParticleSystem = 8,
    kRendererIntermediate = 10,
};

// Lightmap index of a renderer without one.
constexpr uint16_t kNoLightmap = 0xFFFF;

// One object queued by the batch drawer: its world matrix, renderer, render-node index (-1 when it was
// added by renderer), sub-mesh and transform type.
struct BatchEntry {
    Matrix4x4f worldMatrix;
    BaseRenderer* renderer;
    int32_t nodeIndex;
    int32_t subMeshIndex;
    int32_t transformType;
};

// A run of consecutive objects of one renderer kind and one pass set-up, drawn at once.
struct RenderNodeBatch {
    const BatchEntry* entries = nullptr;
    int32_t count = 0;
    int32_t dynamicBatching = 0; // 1 when dynamic batching is allowed
};

// One material slot of a render node in the queue's byte buffer: the material's shared data with one
// reference taken, and the material's value for the caller's shader tag (-1 for an empty slot, which
// draws with the default material).
struct RenderNodeMaterial {
    SharedMaterialData* sharedData;
    int32_t tagValue;
};

// Draws one subset of a node with the pass already set up.
using RenderNodeDrawFunction = void (*)(const RenderNodeQueue& queue, int32_t nodeIndex, const ChannelAssigns& channels,
                                        int32_t subsetIndex);
// Draws a run of batched nodes of one renderer kind; `flag` is 1 from the batch drawer.
using RenderNodeBatchDrawFunction = void (*)(const RenderNodeQueue& queue, const RenderNodeBatch& batch,
                                             const ChannelAssigns& channels, int32_t flag);
// Releases what a node's draw data holds, when the queue is released.
using RenderNodeReleaseFunction = void (*)(RenderNodeQueue& queue, int32_t nodeIndex);

// Flags byte of a render node.
enum : uint8_t {
    kRenderNodeSupportsBatch = 1 << 0,
    kRenderNodeTwoSidedShadows = 1 << 1,
    kRenderNodeReceivesShadows = 1 << 2,
};

// One entry of a render-node queue. Variable data (material records, subset indices, draw data) lives in
// the queue's byte buffer by offset, so nodes stay valid when the buffer moves.
struct RenderNode {
    int32_t value0;
    int32_t value1;
    Matrix4x4f worldMatrix;
    int32_t transformType;
    int32_t materialCount;
    uint32_t propertyHash; // 0 without a custom property sheet
    uint32_t meshKey;
    int32_t staticBatchKey;
    Vector4f lightmapST;
    Vector4f dynamicLightmapST;
    uint16_t lightmapIndex;
    uint16_t dynamicLightmapIndex;
    int32_t reflectionProbeUsage;
    int64_t reflectionProbeHandle; // -1 none
    int32_t reflectionProbeIndex;  // -1 none
    AABB worldBounds;
    uint32_t materialsOffset;                      // RenderNodeMaterial[materialCount]
    uint32_t subsetIndicesOffset;                  // uint32_t[materialCount]
    int32_t drawDataOffset;                        // -1 none
    RenderNodeDrawFunction drawCallback;           // null: BaseRenderer::DrawSubset
    RenderNodeBatchDrawFunction batchDrawCallback; // may be null
    RenderNodeReleaseFunction releaseCallback;     // may be null
    uint8_t flags;
    int32_t rendererType;
    int32_t passValue;
    class BaseRenderer* renderer;
    ShaderPropertySheet* propertySheet; // one reference taken; may be null
};

// The nodes a render loop collects, with their variable data. Batching reads a node through its batch
// record, which the renderer that appended the node fills (a renderer without one leaves it empty).
// Main thread, or a job that owns the queue.
class RenderNodeQueue : public BatchRenderNodeQueue {
public:
    explicit RenderNodeQueue(MemoryLabel label = kMemTempAlloc);
    ~RenderNodeQueue() override;
    RenderNodeQueue(const RenderNodeQueue&) = delete;
    RenderNodeQueue& operator=(const RenderNodeQueue&) = delete;

    // Appends a node (zeroed) and its empty batch record; the index it got.
    int32_t AppendNode();
    RenderNode& GetRenderNode(int32_t index) { return m_Nodes[size_t(index)]; }
    const RenderNode& GetRenderNode(int32_t index) const { return m_Nodes[size_t(index)]; }
    int32_t GetNodeCount() const { return int32_t(m_Nodes.size()); }

    // Reserves `size` bytes (aligned to 8) in the byte buffer; the offset.
    uint32_t ReserveData(size_t size);
    template <typename T>
    T* GetData(uint32_t offset) {
        return reinterpret_cast<T*>(m_Data.data() + offset);
    }
    template <typename T>
    const T* GetData(uint32_t offset) const {
        return reinterpret_cast<const T*>(m_Data.data() + offset);
    }
    const RenderNodeMaterial* GetMaterials(int32_t index) const {
        return GetData<RenderNodeMaterial>(m_Nodes[size_t(index)].materialsOffset);
    }
    const uint32_t* GetSubsetIndices(int32_t index) const {
        return GetData<uint32_t>(m_Nodes[size_t(index)].subsetIndicesOffset);
    }

    // The record batching reads for a node (the render loop sets its sub-mesh before batching).
    BatchMeshRenderer& GetBatchRecord(int32_t index) { return m_Batch[size_t(index)]; }
    const BatchMeshRenderer& GetNode(int32_t nodeIndex) const override { return m_Batch[size_t(nodeIndex)]; }

    // Calls every node's release callback, drops the nodes' property sheet and material references and
    // frees both arrays.
    void Release();

private:
    dynamic_array<RenderNode> m_Nodes;
    dynamic_array<BatchMeshRenderer> m_Batch;
    dynamic_array<uint8_t> m_Data;
};

// The drawable interface with its data. The virtual operations keep their slot order.
class BaseRenderer {
public:
    explicit BaseRenderer(uint8_t rendererType);
    virtual ~BaseRenderer();
    BaseRenderer(const BaseRenderer&) = delete;
    BaseRenderer& operator=(const BaseRenderer&) = delete;

    virtual void DrawSubset(int32_t subsetIndex, const ChannelAssigns& channels) = 0;
    // The node's index, or -1 when there is nothing to draw.
    virtual int32_t AppendRenderNode(RenderNodeQueue& queue, int32_t value0, int32_t value1, ShaderTagID shaderTag);
    virtual bool SupportsBatchDraw() const { return false; }
    virtual void DrawBatch(const RenderNodeBatch& /*batch*/, const ChannelAssigns& /*channels*/) {}
    virtual void NotifyVisible() { m_Visible = true; }
    virtual void NotifyInvisible() { m_Visible = false; }
    // 0-31.
    virtual int32_t GetLayer() const = 0;
    virtual float GetDistanceBias() const { return 0.0f; }
    virtual int32_t GetMaterialCount() const = 0;
    // Instance identifier of the slot's material (0: empty slot).
    virtual int32_t GetMaterialID(int32_t slot) const = 0;
    virtual int32_t GetSubsetIndex(int32_t slot) const { return slot; }
    virtual int32_t GetStaticBatchKey() const { return 0; }
    virtual uint32_t GetMeshKey() const { return 0; }
    virtual int32_t GetDrawSequenceIndex() const { return 0; }
    // Recomputes what a dirty flag says is stale; the caller clears the flags.
    virtual void RefreshTransformAndBounds() = 0;

    // Refreshes when either dirty flag is set (clearing both), then answers.
    const AABB& GetWorldBounds();
    const AABB& GetLocalBounds();
    // Appends and fills one node for this renderer; the index it got.
    int32_t FillRenderNode(RenderNodeQueue& queue, int32_t value0, int32_t value1, ShaderTagID shaderTag);

    uint8_t GetRendererType() const { return m_RendererType; }
    bool IsVisible() const { return m_Visible != 0; }
    bool IsTransformDirty() const { return m_TransformDirty != 0; }
    bool IsBoundsDirty() const { return m_BoundsDirty != 0; }
    void SetTransformDirty() { m_TransformDirty = 1; }
    void SetBoundsDirtyFlag() { m_BoundsDirty = 1; }
    const Matrix4x4f& GetWorldMatrix() const { return m_WorldMatrix; }
    int32_t GetTransformType() const { return m_TransformType; }
    uint32_t GetSortingValue() const { return m_SortingValue; }
    void SetSortingValue(uint32_t value) { m_SortingValue = value; }
    ShaderPropertySheet* GetCustomProperties() const { return m_CustomProperties; }
    uint8_t GetCastShadows() const { return m_CastShadows; }
    bool GetReceiveShadows() const { return m_ReceiveShadows != 0; }
    void SetCastShadows(uint8_t mode) { m_CastShadows = mode; }
    void SetReceiveShadows(bool receive) { m_ReceiveShadows = receive ? 1 : 0; }
    uint16_t GetLightmapIndex() const { return m_LightmapIndex; }
    uint16_t GetDynamicLightmapIndex() const { return m_LightmapIndexDynamic; }
    void SetLightmapIndex(uint16_t index) { m_LightmapIndex = index; }
    void SetDynamicLightmapIndex(uint16_t index) { m_LightmapIndexDynamic = index; }
    // Both indices as one value: -1 when the renderer uses neither lightmap.
    int32_t GetLightmapIndices() const {
        return int32_t(uint32_t(m_LightmapIndex) | (uint32_t(m_LightmapIndexDynamic) << 16));
    }
    const Vector4f& GetLightmapST() const { return m_LightmapTilingOffset; }
    const Vector4f& GetDynamicLightmapST() const { return m_LightmapTilingOffsetDynamic; }
    int32_t GetReflectionProbeUsage() const { return m_ReflectionProbeUsage; }
    int32_t GetLightProbeUsage() const { return m_LightProbeUsage; }
    int32_t GetLightProbeSearchHint() const { return m_LightProbeSearchHint; }
    void SetLightProbeSearchHint(int32_t hint) { m_LightProbeSearchHint = hint; }
    // Null when unset or gone.
    Transform* GetProbeAnchor() const;

    // The sorting value of a layer value and an order: (value + 0x8000) << 16 | (order + 0x8000), each
    // half cut to 16 bits.
    static uint32_t ComputeSortingValue(int32_t layerValue, int16_t order) {
        return ((uint32_t(layerValue + 0x8000) & 0xFFFFu) << 16) | (uint32_t(int32_t(order) + 0x8000) & 0xFFFFu);
    }

protected:
    Vector4f m_LightmapTilingOffset{1.0f, 1.0f, 0.0f, 0.0f};
    Vector4f m_LightmapTilingOffsetDynamic{1.0f, 1.0f, 0.0f, 0.0f};
    uint16_t m_LightmapIndex = kNoLightmap;
    uint16_t m_LightmapIndexDynamic = kNoLightmap;
    uint8_t m_RendererType;
    uint8_t m_CastShadows = 1;
    uint8_t m_ReceiveShadows = 1;
    uint8_t m_Visible = 0;
    int32_t m_ReflectionProbeUsage = 0;
    uint8_t m_TransformDirty = 1;
    uint8_t m_BoundsDirty = 1;
    Matrix4x4f m_WorldMatrix;
    AABB m_WorldBounds;
    AABB m_LocalBounds;
    int32_t m_TransformType = 0;
    ShaderPropertySheet* m_CustomProperties = nullptr; // one reference held; may be null
    uint32_t m_SortingValue = 0x80008000u;
    int32_t m_LightProbeUsage = 0;
    int32_t m_LightProbeSearchHint = -1;
    PPtr<Transform> m_ProbeAnchor;
};
