#pragma once

// The render paths' drawing service: consecutive draws with the same pass set-up and renderer kind are
// handed to the renderer kind's batch-draw operation in one call, others are drawn at once; the per-draw
// property sheet is applied to the device before drawing. With it, the per-draw state the paths share:
// LOD fade, winding sign, the draw-state key and the reflection-probe state. A BatchRenderer lives on the
// stack of one drawing loop; entries hold no references, so what they name must outlive the next flush.

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class GfxDevice;
struct BuiltinShaderParamValues;
struct ChannelAssigns;
struct RenderQueueEntry;
struct VisibleNode;

class BatchRenderer {
public:
    BatchRenderer();
    BatchRenderer(const BatchRenderer&) = delete;
    BatchRenderer& operator=(const BatchRenderer&) = delete;

    // Queues or draws one object given by renderer.
    void Add(BaseRenderer& renderer, const VisibleNode& node, int32_t subMeshIndex, const ChannelAssigns& channels);
    // The same for a node of `nodes`; nothing without a node queue.
    void AddNode(int32_t nodeIndex, int32_t subMeshIndex, const ChannelAssigns& channels);
    // Draws and empties the pending entries.
    void Flush();
    // Draw one object at once (pending entries are not flushed first).
    void RenderSingle(BaseRenderer& renderer, const VisibleNode& node, int32_t subMeshIndex,
                      const ChannelAssigns& channels);
    void RenderNodeSingle(int32_t nodeIndex, int32_t subMeshIndex, const ChannelAssigns& channels);
    // Hands the sheet to the device and clears it, keeping its storage.
    void ApplyProperties();

    ShaderPropertySheet& GetProperties() { return m_Properties; }
    BuiltinShaderParamValues& GetBuiltins() { return *m_Builtins; }
    GfxDevice& GetDevice() { return *m_Device; }
    size_t GetPendingCount() const { return m_Entries.size(); }
    void SetNodes(const RenderNodeQueue* nodes) { m_Nodes = nodes; }
    void SetDynamicBatching(bool enabled) { m_DynamicBatching = enabled ? 1 : 0; }

private:
    void SetChannelsAndType(const ChannelAssigns* channels, int32_t rendererType, bool canBatch);
    void DrawEntryAlone(const BatchEntry& entry, const ChannelAssigns& channels);

    ShaderPropertySheet m_Properties;
    BuiltinShaderParamValues* m_Builtins;
    GfxDevice* m_Device;
    dynamic_array<BatchEntry> m_Entries{kMemTempAlloc};
    const ChannelAssigns* m_CurrentChannels = nullptr;
    int32_t m_CurrentRendererType = -1;
    uint8_t m_DynamicBatching = 1;
    const RenderNodeQueue* m_Nodes = nullptr;
};

// Sets the device's LOD fade to |fade| and the pass context's LOD keywords: "LOD_FADE_CROSSFADE" for a
// positive fade, "LOD_FADE_PERCENTAGE" for a negative one, neither for 0.
void ApplyLODFade(GfxDevice& device, ShaderPassContext& context, float fade);
// "direv_WorldTransformParams".w: -1 for a mirrored draw, else +1.
void SetOddNegativeScale(GfxDevice& device, bool mirrored);

// The draw state of one render-queue entry: a change needs a new pass set-up.
struct DrawBatchKey {
    const void* material = nullptr;
    const void* shader = nullptr;
    uint32_t propertyHash = 0;
    uint16_t subShaderWord = 0;
    uint32_t lightmapIndices = 0;
    float lodFade = 0.0f;

    static void Set(DrawBatchKey& key, const RenderQueueEntry& entry);
    static bool Differs(const DrawBatchKey& a, const DrawBatchKey& b);
};

// The two reflection probes of a draw and their blend, written to a batch's sheet and the device.
struct ReflectionProbeState {
    struct Probe {
        Vector3f center{0.0f, 0.0f, 0.0f};
        Vector3f extents{0.0f, 0.0f, 0.0f};
        int32_t textureID = 0;
        Vector4f hdrDecode{0.0f, 0.0f, 0.0f, 0.0f};
        Vector4f probePosition{0.0f, 0.0f, 0.0f, 0.0f}; // w: box projection
        friend bool operator==(const Probe&, const Probe&) = default;
    };
    Probe probes[2];
    float blend = 0.0f;

    bool SameValues(const ReflectionProbeState& other) const {
        return probes[0] == other.probes[0] && probes[1] == other.probes[1] && blend == other.blend;
    }
    // Zeroes the values and applies them.
    static void Init(ReflectionProbeState& state, BatchRenderer& batcher);
    // Flushes pending entries, then writes the probe values to the sheet and the device's built-ins.
    static void Apply(BatchRenderer& batcher, const ReflectionProbeState& state);
};
