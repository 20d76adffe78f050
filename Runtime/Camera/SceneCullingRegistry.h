#pragma once

// The flat list of everything culling tests: one node per registered renderer with its world bounds in a
// parallel array, the per-frame visibility states behind the became-visible and became-invisible
// notifications, the nodes whose bounds must be refreshed, and removals deferred while culling
// callbacks run. It also holds the global list of intermediate renderers. Main thread only; culling
// jobs read the arrays while the main thread waits for them.

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

// Index of a node; -1 when not registered.
using SceneHandle = int32_t;
constexpr SceneHandle kInvalidSceneHandle = -1;

// One entry of the registry or of an intermediate renderer list; moved as a unit.
struct SceneNode {
    BaseRenderer* renderer; // null for an empty slot
    int32_t layer;
    int32_t occlusionIndex; // -1: no occlusion data (always here)
    uint16_t lodGroupManagerIndex;
    uint16_t lodGroupIndex;
    uint32_t lodMask;
    uint8_t wantsWillRenderObject;
    uint8_t boundsDirty;
    uint8_t pendingRemoval;
};

// Renderers that live until the list is cleared, in insertion order, each with a node (handle field -1)
// and its world bounds. The list owns its renderers. Main thread.
class IntermediateRenderers {
public:
    IntermediateRenderers() = default;
    ~IntermediateRenderers() { ClearFrom(0); }
    IntermediateRenderers(const IntermediateRenderers&) = delete;
    IntermediateRenderers& operator=(const IntermediateRenderers&) = delete;

    // Takes ownership of the renderer.
    void Add(BaseRenderer* renderer);
    // Deletes the renderers of the entries from index on and shortens both arrays to it; storage kept.
    void ClearFrom(size_t index);

    size_t size() const { return m_Nodes.size(); }
    const dynamic_array<SceneNode>& GetNodes() const { return m_Nodes; }
    const dynamic_array<AABB>& GetBounds() const { return m_Bounds; }

private:
    dynamic_array<SceneNode> m_Nodes{kMemDynamicArray};
    dynamic_array<AABB> m_Bounds{kMemDynamicArray};
};

// Visibility state bits of a node.
enum : uint8_t {
    kSceneNodeSeenThisFrame = 1 << 0,
    kSceneNodeSeenLastFrame = 1 << 1,
    kSceneNodeNotifiedThisFrame = 1 << 2,
};

class SceneCullingRegistry {
public:
    // Tells a renderer its node moved to a new handle; the renderer class installs it.
    using HandleMovedFunction = void (*)(BaseRenderer& renderer, SceneHandle handle);

    SceneCullingRegistry();
    ~SceneCullingRegistry();
    SceneCullingRegistry(const SceneCullingRegistry&) = delete;
    SceneCullingRegistry& operator=(const SceneCullingRegistry&) = delete;

    // -1 while the callback lock is held.
    SceneHandle AddRenderer(BaseRenderer& renderer);
    // The node's renderer; null (after "Invalid SceneHandle") for a handle out of range. Deferred while
    // the callback lock is held.
    BaseRenderer* RemoveNode(SceneHandle handle);
    void UpdateDirtyBounds();
    void ProcessPendingRemovals();
    // Early in every rendered frame: the became-invisible notifications, then the states roll over.
    void RollVisibilityStates();
    // After a camera's scene culling: marks the visible nodes (dynamic indices after the static count) and
    // sends the became-visible notifications under the callback lock.
    void NotifySceneCulled(const int32_t* visibleStatic, size_t staticCount, const int32_t* visibleDynamic,
                           size_t dynamicCount);
    void LockCallbacks(bool lock) { m_CallbackLock += lock ? 1 : -1; }
    bool AreCallbacksLocked() const { return m_CallbackLock > 0; }
    // Only with occlusion data, which this system never has.
    void RebuildStaticNodesIfNeeded();

    // Queues a node's bounds for the next UpdateDirtyBounds (the caller tests the node's dirty flag).
    void MarkNodeDirty(SceneHandle handle);
    SceneNode& GetNode(SceneHandle handle) { return m_Nodes[size_t(handle)]; }
    AABB& GetBoundsAt(SceneHandle handle) { return m_Bounds[size_t(handle)]; }
    uint8_t GetVisibilityState(SceneHandle handle) const { return m_Visibility[size_t(handle)]; }

    size_t GetNodeCount() const { return m_Nodes.size(); }
    const SceneNode* GetStaticNodes() const { return m_Nodes.data(); }
    size_t GetStaticNodeCount() const { return 0; }
    const SceneNode* GetDynamicNodes() const { return m_Nodes.data(); }
    size_t GetDynamicNodeCount() const { return m_Nodes.size(); }
    const AABB* GetStaticBounds() const { return m_Bounds.data(); }
    const AABB* GetDynamicBounds() const { return m_Bounds.data(); }
    const dynamic_array<SceneHandle>& GetDirtyList() const { return m_DirtyList; }
    const dynamic_array<SceneHandle>& GetPendingRemovals() const { return m_PendingRemovals; }

    IntermediateRenderers& GetIntermediateRenderers() { return m_IntermediateRenderers; }

    static void SetHandleMovedCallback(HandleMovedFunction function);
    static HandleMovedFunction GetHandleMovedCallback();

private:
    void RemoveNow(SceneHandle handle);

    IntermediateRenderers m_IntermediateRenderers;
    dynamic_array<SceneHandle> m_PendingRemovals{kMemDynamicArray};
    dynamic_array<SceneNode> m_Nodes{kMemDynamicArray};
    dynamic_array<AABB> m_Bounds{kMemDynamicArray};
    dynamic_array<uint8_t> m_Visibility{kMemDynamicArray};
    dynamic_array<SceneHandle> m_DirtyList{kMemDynamicArray};
    void* m_OcclusionVisibility = nullptr;
    void* m_OcclusionData = nullptr;
    int32_t m_CallbackLock = 0;
    uint8_t m_RebuildStaticNodes = 0;
};

// The instance (made by the static initialisation and, should it be missing, on first use).
SceneCullingRegistry& GetSceneCullingRegistry();
// The global intermediate renderer list the cameras draw (the registry's).
IntermediateRenderers& GetIntermediateRendererList();
// Empties the global list (the frame's end and engine graphics start-up).
void ClearIntermediateRenderersCallback();
