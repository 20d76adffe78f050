#pragma once

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/SceneCullingRegistry.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

namespace Direv {
class Material;
}

class Renderer;

// A renderer's membership in the pending or deferred scene-refresh list.
class RendererListLink : public ListElement {
public:
    explicit RendererListLink(Renderer& owner) : m_Owner(&owner) {}
    Renderer& GetOwner() const { return *m_Owner; }

private:
    Renderer* m_Owner;
};

// The abstract renderer component (class 25): the material slots, the subsets they draw, lightmap
// placement, shadow and probe settings, sorting, the per-renderer property block, and the registration in
// the scene culling registry while it should be drawn. Registration changes wait in a pending list that
// ProcessPendingRendererRefreshes applies. Main thread only.
class Renderer : public Component, public BaseRenderer {
public:
    static constexpr int32_t kClassID = kRendererClassID;
    static constexpr const char* kClassName = "Renderer";
    // Binding kinds of the two animation bindings.
    static constexpr int32_t kMaterialSlotBindingKind = 21;
    static constexpr int32_t kMaterialPropertyBindingKind = 22;

    Renderer(MemoryLabel label, ObjectCreationMode mode, uint8_t rendererType);
    ~Renderer() override;

    void CleanupBeforeDestroy() override;
    void AfterLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    // The reset of a newly added component: one empty material slot.
    void SmartReset() override;
    int32_t GetClassID() const override { return kClassID; }
    void SupportedMessagesDidChange(uint32_t mask) override;
    void Deactivate(int32_t mode) override;
    DECLARE_OBJECT_TRANSFER()

    // Class start-up: the message handlers, the handle-moved callback, the animation bindings.
    static void InitializeClass();
    static void CleanupClass();

    // The renderer's own slots (after the component's).
    virtual void BecameVisible();
    virtual void BecameInvisible();
    int32_t GetLayer() const override;
    void RefreshTransformAndBounds() override;
    virtual void RecomputeLocalBounds() {}
    int32_t GetMaterialCount() const override { return int32_t(m_Materials.size()); }
    int32_t GetMaterialID(int32_t slot) const override;
    int32_t GetSubsetIndex(int32_t slot) const override;
    virtual void SetSubsetIndex(int32_t slot, int32_t subset);
    virtual void RefreshSceneRegistration();
    virtual void RegisterInScene();
    virtual void UnregisterFromScene();
    void NotifyVisible() override { BecameVisible(); }
    void NotifyInvisible() override { BecameInvisible(); }

    // --- Materials and subsets.
    void SetMaterialCount(int32_t count);
    // The caller guarantees the slot exists; nothing is marked dirty.
    void SetMaterialID(int32_t instanceID, int32_t slot);
    Direv::Material* AcquireMaterialInstance(int32_t slot, bool allowOutsidePlay);
    // Null for an empty slot, a slot out of range or a material that is gone.
    Direv::Material* GetMaterial(int32_t slot) const;
    void SyncSubsetIndexCount();
    void ClearSubsetIndices();
    const dynamic_array<uint32_t>& GetSubsetIndices() const { return m_SubsetIndices; }
    // What the script-facing material setters store: at least one slot, the material in slot 0.
    void SetSharedMaterial(int32_t instanceID);

    // --- Enabling.
    bool GetEnabled() const { return m_Enabled != 0; }
    void SetEnabled(bool enabled);
    void SetSceneAllowed(bool allowed);
    bool ShouldBeInScene() const;

    // --- Sorting.
    int32_t GetSortingLayerID() const { return m_SortingLayerID; }
    int16_t GetSortingOrder() const { return m_SortingOrder; }
    int16_t GetSortingLayerValue() const { return m_SortingLayerValue; }
    void SetSortingLayerID(int32_t id);
    void SetSortingLayerName(const char* name);
    EngineString GetSortingLayerName() const;
    void SetSortingOrder(int16_t order);

    // --- Property block.
    void SetPropertyBlock(const ShaderPropertySheet& sheet);
    void ClearPropertyBlock();
    ShaderPropertySheet& GetWritablePropertySheet();

    // --- Scene.
    SceneHandle GetSceneHandle() const { return m_SceneHandle; }
    void SetSceneHandle(SceneHandle handle) { m_SceneHandle = handle; }
    bool IsInScene() const { return m_SceneHandle != kInvalidSceneHandle; }
    void MarkBoundsDirty();
    void SetPendingRefresh(bool pending);
    bool IsPendingRefresh() const { return m_PendingLink.IsInList(); }
    void OnTransformChanged();
    void OnLayersChanged();
    // The static batch root (or the identity transform) for a statically batched renderer, else the
    // game object's own transform. Null without a game object.
    Transform* GetRenderTransform() const;

    // --- Stored settings the tests and later subsystems set.
    void SetStaticBatchRoot(int32_t transformInstanceID) { m_StaticBatchRoot = PPtr<Transform>(transformInstanceID); }
    void SetProbeAnchor(int32_t transformInstanceID) { m_ProbeAnchor = PPtr<Transform>(transformInstanceID); }
    void SetLightProbeUsage(int32_t usage) { m_LightProbeUsage = usage; }
    void SetReflectionProbeUsage(int32_t usage) { m_ReflectionProbeUsage = usage; }
    void SetLightmapST(const Vector4f& st) { m_LightmapTilingOffset = st; }
    void SetDynamicLightmapST(const Vector4f& st) { m_LightmapTilingOffsetDynamic = st; }

    // The hidden game object whose transform stands for a missing static batch root.
    static Transform* GetIdentityTransform();

private:
    void WriteSceneNode();
    void RecomputeSortingValue();

    SceneHandle m_SceneHandle = kInvalidSceneHandle;
    dynamic_array<PPtr<Direv::Material>> m_Materials;
    dynamic_array<uint32_t> m_SubsetIndices;
    PPtr<Transform> m_StaticBatchRoot;
    RendererListLink m_PendingLink{*this};
    uint8_t m_Enabled = 1;
    uint8_t m_SceneAllowed = 1;
    int32_t m_SortingLayerID = 0;
    int16_t m_SortingOrder = 0;
    int16_t m_SortingLayerValue = 0;

    friend void ProcessPendingRendererRefreshes(bool includeDeferred);
};

// Registers, refreshes or removes every renderer of the pending list; with includeDeferred the deferred
// list (renderers linked while an earlier walk ran) goes first.
void ProcessPendingRendererRefreshes(bool includeDeferred);
size_t GetPendingRendererCount();
size_t GetDeferredRendererCount();
