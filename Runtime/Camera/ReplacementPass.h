#pragma once

// Two light passes over a set of objects, each drawn with a shader chosen per object and none of its
// lighting: the replacement pass draws every object with the matching sub-shader of one replacement
// shader (the depth-normals texture), the depth pass every opaque object with its shadow-caster pass (the
// depth texture). A pass is built on the main thread, its items sorted on a job, and drawn through the
// device's asynchronous command, which waits for the sort. The pass owns copies of all it draws with, so
// the caller may go on at once.

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderQueueEntry.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/VirtualFileSystem/ThreadSharedObject.h"

#include <cstdint>
#include <unordered_map>

class Shader;
namespace Direv {
class Material;
}

// The argument of a device asynchronous command: reference counted, released through the device's
// ReleaseSharedJobData once the command ran.
struct GfxDeviceAsyncCommand {
    class Arg : public ThreadSharedObject {
    public:
        explicit Arg(MemoryLabel label) : ThreadSharedObject(label) {}
        ~Arg() override = default;
    };
};

// Bits 27-31 sub-shader, 19-26 the low byte of the static-batch key, 9-18 the top ten bits of the depth
// float (negative in front of the camera, so nearer comes first), 4-8 bits 1-5 of the material's
// instance identifier.
uint32_t MakeReplacementSortKey(int32_t subShader, int32_t staticBatchKey, float depth, int32_t materialInstanceID);

struct ReplacementSortItem {
    uint32_t key;
    int32_t nodeIndex;
    int32_t subShaderIndex;
    Shader* shader;
    int32_t materialIndex;
    float lodFade;
    uint32_t sortingValue;
    uint16_t batchOrder;
};

struct DepthSortItem {
    uint32_t key;
    int32_t nodeIndex;
    int32_t subShaderIndex;
    Shader* shader;
    int32_t materialIndex;
    float lodFade;
};

// Replacement items: sorting value, then key ascending, then batch order descending. Depth items: key.
bool ReplacementSortLess(const ReplacementSortItem& a, const ReplacementSortItem& b);
bool DepthSortLess(const DepthSortItem& a, const DepthSortItem& b);
// Sorts on the calling thread with up to min(4, max(0, floor(log2 n) - 5)) further jobs.
void SortReplacementItems(ReplacementSortItem* items, size_t count);
void SortDepthItems(DepthSortItem* items, size_t count);

// One object and material slot a pass considers.
struct PassObject {
    const VisibleNode* node;
    int32_t slot;
    Direv::Material* material; // null: the slot is empty or its material gone
    float depth;               // negative in front of the camera
    uint32_t sortingValue;
    uint16_t batchOrder;
};

// What both passes hold: the nodes of the objects (one per renderer), the caller's pass context, the
// camera's world-to-camera matrix and the sort fence.
class RenderPassArgBase : public GfxDeviceAsyncCommand::Arg {
public:
    explicit RenderPassArgBase(MemoryLabel label);
    ~RenderPassArgBase() override;

    const RenderNodeQueue& GetNodes() const { return m_Nodes; }
    const Matrix4x4f& GetWorldToCamera() const { return m_WorldToCamera; }

protected:
    // The node of the visible node's renderer, added at its first material; -1 when it has nothing to draw.
    int32_t NodeFor(const VisibleNode& node, ShaderTagID tag);
    float ViewDepth(const VisibleNode& node) const;
    PassObject NodeObject(const VisibleNode& node, int32_t slot) const;
    static PassObject EntryObject(const RenderQueueEntry& entry);
    // add(object) for every material slot of every node (shadow-only renderers skipped when asked).
    template <typename Add>
    void ForEachNodeObject(const dynamic_array<VisibleNode>& nodes, bool skipShadowOnly, Add add) const;
    template <typename Add>
    static void ForEachEntryObject(const dynamic_array<RenderQueueEntry>& entries, Add add);
    // Copies the context, schedules the sort (when asked), hands the draw to the device and drops the
    // caller's reference; the pass is gone afterwards.
    void SubmitSorted(const ShaderPassContext& context, bool sort, JobFunc sortJob, intptr_t (*draw)(void* userData));

    RenderNodeQueue m_Nodes;
    std::unordered_map<const BaseRenderer*, int32_t> m_NodeIndices;
    ShaderPassContext m_Context;
    Matrix4x4f m_WorldToCamera;
    JobFence m_SortFence;
};

class ReplacementPass : public RenderPassArgBase {
public:
    explicit ReplacementPass(MemoryLabel label) : RenderPassArgBase(label) {}

    // Built and not yet submitted (one reference held by the caller). An empty or null tag is tag -1.
    static ReplacementPass* CreateFromNodes(const dynamic_array<VisibleNode>& nodes, Shader* shader, const char* tag);
    static ReplacementPass* CreateFromEntries(const dynamic_array<RenderQueueEntry>& entries, Shader* shader,
                                              const char* tag);
    // Build, submit and release in one.
    static void RenderNodes(const dynamic_array<VisibleNode>& nodes, Shader* shader, const char* tag,
                            const ShaderPassContext& context);
    static void RenderEntries(const dynamic_array<RenderQueueEntry>& entries, Shader* shader, const char* tag,
                              const ShaderPassContext& context);

    // Copies the context, sorts on a job, hands the draw to the device and drops the caller's reference.
    void Submit(const ShaderPassContext& context);
    const dynamic_array<ReplacementSortItem>& GetItems() const { return m_Items; }

private:
    static intptr_t Draw(void* userData);
    void Add(const PassObject& object, Shader* shader, ShaderTagID tag);

    dynamic_array<ReplacementSortItem> m_Items{kMemTempJobAlloc};
};

class DepthPass : public RenderPassArgBase {
public:
    explicit DepthPass(MemoryLabel label) : RenderPassArgBase(label) {}

    // The replacement settings are the culling results' (null shader: each material's own shader).
    static DepthPass* CreateFromNodes(const dynamic_array<VisibleNode>& nodes, Shader* replacement,
                                      ShaderTagID replacementTag, bool drawAlone);
    static DepthPass* CreateFromEntries(const dynamic_array<RenderQueueEntry>& entries, Shader* replacement,
                                        ShaderTagID replacementTag, bool drawAlone);
    static void RenderNodes(const dynamic_array<VisibleNode>& nodes, Shader* replacement, ShaderTagID replacementTag,
                            bool drawAlone, const ShaderPassContext& context);
    static void RenderEntries(const dynamic_array<RenderQueueEntry>& entries, Shader* replacement,
                              ShaderTagID replacementTag, bool drawAlone, const ShaderPassContext& context);

    void Submit(const ShaderPassContext& context);
    const dynamic_array<DepthSortItem>& GetItems() const { return m_Items; }

private:
    static intptr_t Draw(void* userData);
    void Add(const PassObject& object, Shader* replacement, ShaderTagID tag);

    dynamic_array<DepthSortItem> m_Items{kMemTempJobAlloc};
    int32_t m_DrawAlone = 0;
};
