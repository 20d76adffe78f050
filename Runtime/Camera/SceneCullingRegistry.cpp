#include "Runtime/Camera/SceneCullingRegistry.h"

#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/StaticInitialize.h"

#include <algorithm>
#include <new>

// --- IntermediateRenderers ---

void IntermediateRenderers::Add(BaseRenderer* renderer) {
    SceneNode node{};
    node.renderer = renderer;
    node.layer = renderer != nullptr ? renderer->GetLayer() : 0;
    node.occlusionIndex = -1;
    m_Nodes.push_back(node);
    m_Bounds.push_back(renderer != nullptr ? renderer->GetWorldBounds() : AABB::zero);
}

void IntermediateRenderers::ClearFrom(size_t index) {
    for (size_t i = index; i < m_Nodes.size(); ++i) {
        BaseRenderer* renderer = m_Nodes[i].renderer;
        m_Nodes[i].renderer = nullptr;
        delete renderer;
    }
    // Growing first when shorter, so both arrays are exactly `index` long afterwards.
    if (m_Nodes.size() < index) {
        m_Nodes.resize_initialized(index, SceneNode{});
    }
    if (m_Bounds.size() < index) {
        m_Bounds.resize_initialized(index, AABB::zero);
    }
    m_Nodes.resize_uninitialized(index);
    m_Bounds.resize_uninitialized(index);
}

// --- SceneCullingRegistry ---

namespace {

SceneCullingRegistry::HandleMovedFunction gHandleMoved = nullptr;
SceneCullingRegistry* gRegistry = nullptr;

void CreateRegistry(void*) {
    if (gRegistry == nullptr) {
        void* memory = EngineAllocate(sizeof(SceneCullingRegistry), kMemRenderer, 16, "", __LINE__);
        gRegistry = new (memory) SceneCullingRegistry();
    }
}

void DestroyRegistry(void*) {
    if (gRegistry != nullptr) {
        gRegistry->~SceneCullingRegistry();
        EngineFree(gRegistry, kMemRenderer);
        gRegistry = nullptr;
    }
}

const StaticInitCallbackRegistrar gRegistrar(&CreateRegistry, &DestroyRegistry);

} // namespace

SceneCullingRegistry::SceneCullingRegistry() = default;

SceneCullingRegistry::~SceneCullingRegistry() {
    m_IntermediateRenderers.ClearFrom(0);
    m_OcclusionData = nullptr;
    m_OcclusionVisibility = nullptr;
}

void SceneCullingRegistry::SetHandleMovedCallback(HandleMovedFunction function) {
    gHandleMoved = function;
}

SceneCullingRegistry::HandleMovedFunction SceneCullingRegistry::GetHandleMovedCallback() {
    return gHandleMoved;
}

SceneHandle SceneCullingRegistry::AddRenderer(BaseRenderer& renderer) {
    if (m_CallbackLock > 0) {
        return kInvalidSceneHandle;
    }
    const AABB& bounds = renderer.GetWorldBounds();
    SceneNode node{};
    node.renderer = &renderer;
    node.layer = renderer.GetLayer();
    node.occlusionIndex = -1;
    const SceneHandle handle = SceneHandle(m_Nodes.size());
    m_Nodes.push_back(node);
    m_Bounds.push_back(bounds);
    m_Visibility.push_back(0);
    return handle;
}

BaseRenderer* SceneCullingRegistry::RemoveNode(SceneHandle handle) {
    if (handle < 0 || size_t(handle) >= m_Nodes.size()) {
        ReportError("Invalid SceneHandle");
        return nullptr;
    }
    BaseRenderer* renderer = m_Nodes[size_t(handle)].renderer;
    if (m_CallbackLock > 0) {
        m_PendingRemovals.push_back(handle);
        m_Nodes[size_t(handle)].pendingRemoval = 1;
        return renderer;
    }
    RemoveNow(handle);
    return renderer;
}

void SceneCullingRegistry::RemoveNow(SceneHandle handle) {
    const size_t h = size_t(handle);
    if (h < GetStaticNodeCount()) {
        m_Nodes[h].renderer = nullptr;
        m_Nodes[h].boundsDirty = 0;
        m_Visibility[h] = 0;
        return;
    }
    const size_t last = m_Nodes.size() - 1;
    if (h != last && m_Nodes[last].renderer != nullptr) {
        m_Nodes[h] = m_Nodes[last];
        m_Bounds[h] = m_Bounds[last];
        m_Visibility[h] = m_Visibility[last] != 0 ? 1 : 0;
        if (m_Nodes[h].boundsDirty) {
            m_DirtyList.push_back(handle);
        }
        if (m_Nodes[h].pendingRemoval) {
            // The moved node waits for removal: its queue entry follows it, and no renderer owns it any more.
            std::replace(m_PendingRemovals.begin(), m_PendingRemovals.end(), SceneHandle(last), handle);
        } else if (gHandleMoved != nullptr) {
            gHandleMoved(*m_Nodes[h].renderer, handle);
        }
    }
    m_Nodes.resize_uninitialized(last);
    m_Bounds.resize_uninitialized(last);
    m_Visibility.resize_uninitialized(last);
}

void SceneCullingRegistry::ProcessPendingRemovals() {
    if (m_PendingRemovals.empty()) {
        return;
    }
    std::sort(m_PendingRemovals.begin(), m_PendingRemovals.end());
    for (size_t i = m_PendingRemovals.size(); i-- > 0;) {
        const SceneHandle handle = m_PendingRemovals[i];
        // A handle queued twice is removed once.
        if (i + 1 < m_PendingRemovals.size() && m_PendingRemovals[i + 1] == handle) {
            continue;
        }
        if (handle >= 0 && size_t(handle) < m_Nodes.size()) {
            RemoveNow(handle);
        }
    }
    m_PendingRemovals.clear();
    m_PendingRemovals.shrink_to_fit();
}

void SceneCullingRegistry::MarkNodeDirty(SceneHandle handle) {
    m_DirtyList.push_back(handle);
    m_Nodes[size_t(handle)].boundsDirty = 1;
}

void SceneCullingRegistry::UpdateDirtyBounds() {
    for (SceneHandle handle : m_DirtyList) {
        if (handle < 0 || size_t(handle) >= m_Nodes.size()) {
            continue;
        }
        SceneNode& node = m_Nodes[size_t(handle)];
        if (!node.boundsDirty) {
            continue;
        }
        if (node.renderer != nullptr) {
            m_Bounds[size_t(handle)] = node.renderer->GetWorldBounds();
        }
        node.boundsDirty = 0;
    }
    m_DirtyList.clear();
}

void SceneCullingRegistry::RollVisibilityStates() {
    // "OnBecameInvisible" may disable or destroy renderers: their removals wait under the lock until the
    // walk is done, so no node moves under it and no removed renderer is left in a node.
    LockCallbacks(true);
    for (size_t i = 0; i < m_Nodes.size(); ++i) {
        if (m_Visibility[i] == kSceneNodeSeenLastFrame && m_Nodes[i].renderer != nullptr &&
            !m_Nodes[i].pendingRemoval) {
            m_Nodes[i].renderer->NotifyInvisible();
        }
    }
    LockCallbacks(false);
    for (size_t i = 0; i < m_Visibility.size(); ++i) {
        m_Visibility[i] = uint8_t((m_Visibility[i] & kSceneNodeSeenThisFrame) << 1);
    }
    if (m_CallbackLock == 0) {
        ProcessPendingRemovals();
    }
}

void SceneCullingRegistry::NotifySceneCulled(const int32_t* visibleStatic, size_t staticCount,
                                             const int32_t* visibleDynamic, size_t dynamicCount) {
    const size_t nodes = m_Nodes.size();
    for (size_t i = 0; i < staticCount; ++i) {
        if (visibleStatic[i] >= 0 && size_t(visibleStatic[i]) < nodes) {
            m_Visibility[size_t(visibleStatic[i])] |= kSceneNodeSeenThisFrame;
        }
    }
    const size_t offset = GetStaticNodeCount();
    for (size_t i = 0; i < dynamicCount; ++i) {
        const size_t index = size_t(visibleDynamic[i]) + offset;
        if (visibleDynamic[i] >= 0 && index < nodes) {
            m_Visibility[index] |= kSceneNodeSeenThisFrame;
        }
    }
    LockCallbacks(true);
    for (size_t i = 0; i < m_Nodes.size(); ++i) {
        if (m_Visibility[i] == kSceneNodeSeenThisFrame && m_Nodes[i].renderer != nullptr &&
            !m_Nodes[i].pendingRemoval) {
            m_Nodes[i].renderer->NotifyVisible();
            m_Visibility[i] |= kSceneNodeNotifiedThisFrame;
        }
    }
    LockCallbacks(false);
}

void SceneCullingRegistry::RebuildStaticNodesIfNeeded() {
    if (!m_RebuildStaticNodes) {
        return;
    }
    UpdateDirtyBounds();
    m_OcclusionData = nullptr;
    m_RebuildStaticNodes = 0;
}

SceneCullingRegistry& GetSceneCullingRegistry() {
    if (gRegistry == nullptr) {
        CreateRegistry(nullptr);
    }
    return *gRegistry;
}

IntermediateRenderers& GetIntermediateRendererList() {
    return GetSceneCullingRegistry().GetIntermediateRenderers();
}

void ClearIntermediateRenderersCallback() {
    GetIntermediateRendererList().ClearFrom(0);
}
