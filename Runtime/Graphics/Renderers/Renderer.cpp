#include "Runtime/Graphics/Renderers/Renderer.h"

#include "Runtime/GameObjects/GameObjectUtility.h"
#include "Runtime/Graphics/Renderers/RendererAnimationBinding.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Managers/TagManager.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"

namespace {

// Bit 4 of a game object's supported messages: a script there handles "OnWillRenderObject".
constexpr uint32_t kSupportsWillRenderObject = 1u << 4;

// The two scene-refresh lists: renderers whose registration must be looked at, and those linked while a
// walk of the pending list ran. Heads live for the whole process; the lists are emptied at exit.
struct PendingLists {
    ListElement pending;
    ListElement deferred;
    PendingLists() {
        pending.MakeEmptyHead();
        deferred.MakeEmptyHead();
    }
    ~PendingLists() {
        Empty(pending);
        Empty(deferred);
    }
    static void Empty(ListElement& head) {
        while (head.GetNext() != &head) {
            head.GetNext()->RemoveFromList();
        }
        head.MakeEmptyHead();
    }
};

PendingLists& Lists() {
    static PendingLists lists;
    return lists;
}

// Moves every element of `from` to the end of `to`, in order.
void AppendList(ListElement& from, ListElement& to) {
    while (from.GetNext() != &from) {
        from.GetNext()->InsertAfter(*to.GetPrev());
    }
}

size_t CountList(const ListElement& head) {
    size_t count = 0;
    for (const ListElement* e = head.GetNext(); e != &head; e = e->GetNext()) {
        ++count;
    }
    return count;
}

const TagManager* TagManagerOrNull() {
    return static_cast<const TagManager*>(GetManagerFromTable(kTagManager));
}

int32_t gIdentityTransform = 0;

void HandleTransformChanged(Object* receiver, int32_t, MessageData&) {
    static_cast<Renderer*>(receiver)->OnTransformChanged();
}

void HandleLayersChanged(Object* receiver, int32_t, MessageData&) {
    static_cast<Renderer*>(receiver)->OnLayersChanged();
}

void HandleSceneHandleMoved(BaseRenderer& renderer, SceneHandle handle) {
    // Only renderer components are registered in the scene.
    static_cast<Renderer&>(renderer).SetSceneHandle(handle);
}

} // namespace

Renderer::Renderer(MemoryLabel label, ObjectCreationMode mode, uint8_t rendererType)
    : Component(label, mode), BaseRenderer(rendererType), m_Materials(label), m_SubsetIndices(label) {
    m_ReflectionProbeUsage = 1;
    m_LightProbeUsage = 1;
}

Renderer::~Renderer() {
    m_PendingLink.RemoveFromList();
}

void Renderer::InitializeClass() {
    RegisterMessageHandler(kClassID, kOnTransformChanged, &HandleTransformChanged, MessageIdentifier::kIntParameter);
    RegisterMessageHandler(kClassID, kOnLayersChanged, &HandleLayersChanged, MessageIdentifier::kNoParameter);
    SceneCullingRegistry::SetHandleMovedCallback(&HandleSceneHandleMoved);
    Lists();
    RendererAnimationBinding::Register();
}

void Renderer::CleanupClass() {
    RendererAnimationBinding::Unregister();
    SceneCullingRegistry::SetHandleMovedCallback(nullptr);
    gIdentityTransform = 0;
}

Transform* Renderer::GetIdentityTransform() {
    if (auto* transform = dynamic_cast<Transform*>(FindObjectByInstanceID(gIdentityTransform))) {
        return transform;
    }
    GameObject* holder =
        CreateGameObjectWithHideFlags("RendererIdentityTransform", true, kHideFlagHiddenHelper, {"Transform"});
    Transform* transform = holder != nullptr ? holder->GetTransformComponent() : nullptr;
    gIdentityTransform = transform != nullptr ? transform->GetInstanceID() : 0;
    return transform;
}

// --- Object life cycle ---

void Renderer::Reset() {
    Component::Reset();
    m_CastShadows = 1;
    m_ReceiveShadows = 1;
    m_LightmapIndex = kNoLightmap;
    m_LightmapIndexDynamic = kNoLightmap;
    m_LightmapTilingOffset = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    m_LightmapTilingOffsetDynamic = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    m_LightProbeUsage = 1;
    m_ReflectionProbeUsage = 1;
    m_ProbeAnchor = PPtr<Transform>();
    m_StaticBatchRoot = PPtr<Transform>();
    m_SortingLayerID = 0;
    m_SortingOrder = 0;
    m_SortingLayerValue = 0;
    m_SortingValue = ComputeSortingValue(0, 0);
}

void Renderer::SmartReset() {
    Component::SmartReset();
    SetMaterialCount(1);
}

void Renderer::CleanupBeforeDestroy() {
    m_PendingLink.RemoveFromList();
    UnregisterFromScene();
    Component::CleanupBeforeDestroy();
}

void Renderer::AfterLoad(AwakeFromLoadMode mode) {
    Component::AfterLoad(mode);
    if ((mode & kDidLoadFromDisk) == 0) {
        SetSceneAllowed(m_SceneAllowed != 0);
    }
    if ((mode & 0xD) != 0) {
        const TagManager* tags = TagManagerOrNull();
        m_SortingLayerValue =
            int16_t(tags != nullptr ? tags->SortingLayerValueFromUniqueID(uint32_t(m_SortingLayerID)) : 0);
    }
    GameObject* gameObject = GetGameObjectPtr();
    SetPendingRefresh(gameObject != nullptr && gameObject->IsActiveInHierarchy());
    RecomputeSortingValue();
}

void Renderer::CheckConsistency() {
    Component::CheckConsistency();
    // Files may carry more subsets than slots: the list is cut to the slots.
    if (m_SubsetIndices.size() > m_Materials.size()) {
        m_SubsetIndices.resize_uninitialized(m_Materials.size());
    }
    SyncSubsetIndexCount();
}

void Renderer::Deactivate(int32_t mode) {
    Component::Deactivate(mode);
    UnregisterFromScene();
    m_PendingLink.RemoveFromList();
}

void Renderer::SupportedMessagesDidChange(uint32_t mask) {
    if (IsInScene()) {
        GetSceneCullingRegistry().GetNode(m_SceneHandle).wantsWillRenderObject =
            (mask & kSupportsWillRenderObject) != 0 ? 1 : 0;
    }
}

// --- Stored form ---

template <class TransferFunction>
void Renderer::Transfer(TransferFunction& transfer) {
    Component::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", 1);
    transfer.Align();
    transfer.Transfer(m_CastShadows, "m_CastShadows", 0);
    transfer.Transfer(m_ReceiveShadows, "m_ReceiveShadows", 0);
    transfer.Align();
    transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", 0x800001);
    transfer.Transfer(m_LightmapIndexDynamic, "m_LightmapIndexDynamic", 0x800001);
    transfer.Transfer(m_LightmapTilingOffset, "m_LightmapTilingOffset", 0x800001 | 0x200000);
    transfer.Transfer(m_LightmapTilingOffsetDynamic, "m_LightmapTilingOffsetDynamic", 0x800001 | 0x200000);
    transfer.Transfer(m_Materials, "m_Materials", 0);
    transfer.Transfer(m_SubsetIndices, "m_SubsetIndices", 1);
    transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", 1);
    bool useLightProbes = m_LightProbeUsage == 1;
    transfer.Transfer(useLightProbes, "m_UseLightProbes", 0);
    if (TransferFunction::kIsReading) {
        m_LightProbeUsage = useLightProbes ? 1 : 0;
    } else if (!TransferFunction::kIsWriting) {
        m_LightProbeUsage = m_LightProbeUsage == 1 ? 1 : 0;
    }
    transfer.Align();
    transfer.Transfer(m_ReflectionProbeUsage, "m_ReflectionProbeUsage", 0);
    transfer.Transfer(m_ProbeAnchor, "m_ProbeAnchor", 0);
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", 1);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", 1);
    transfer.Align();
}
IMPLEMENT_OBJECT_TRANSFER(Renderer)

// --- Materials and subsets ---

int32_t Renderer::GetMaterialID(int32_t slot) const {
    return slot >= 0 && size_t(slot) < m_Materials.size() ? m_Materials[size_t(slot)].GetInstanceID() : 0;
}

Direv::Material* Renderer::GetMaterial(int32_t slot) const {
    return PPtr<Direv::Material>(GetMaterialID(slot)).Dereference();
}

void Renderer::SetMaterialCount(int32_t count) {
    if (count < 0 || size_t(count) == m_Materials.size()) {
        return;
    }
    m_Materials.resize_initialized(size_t(count), PPtr<Direv::Material>());
    SyncSubsetIndexCount();
    MarkBoundsDirty();
}

void Renderer::SetMaterialID(int32_t instanceID, int32_t slot) {
    if (slot >= 0 && size_t(slot) < m_Materials.size()) {
        m_Materials[size_t(slot)] = PPtr<Direv::Material>(instanceID);
    }
}

void Renderer::SetSharedMaterial(int32_t instanceID) {
    SetMaterialCount(std::max(GetMaterialCount(), 1));
    SetMaterialID(instanceID, 0);
}

Direv::Material* Renderer::AcquireMaterialInstance(int32_t slot, bool) {
    if (slot < 0) {
        return nullptr;
    }
    Direv::Material* stored = slot < GetMaterialCount() ? GetMaterial(slot) : nullptr;
    Direv::Material* instance = Direv::Material::GetInstantiatedMaterial(stored, *this);
    if (instance == nullptr) {
        return nullptr;
    }
    if (slot < GetMaterialCount() && instance == stored) {
        return instance;
    }
    SetMaterialCount(std::max(GetMaterialCount(), slot + 1));
    SetMaterialID(instance->GetInstanceID(), slot);
    return instance;
}

void Renderer::SyncSubsetIndexCount() {
    if (m_SubsetIndices.empty() || m_SubsetIndices.size() == m_Materials.size()) {
        return;
    }
    const size_t old = m_SubsetIndices.size();
    m_SubsetIndices.resize_uninitialized(m_Materials.size());
    for (size_t i = old; i < m_SubsetIndices.size(); ++i) {
        m_SubsetIndices[i] = uint32_t(i);
    }
    MarkBoundsDirty();
}

void Renderer::SetSubsetIndex(int32_t slot, int32_t subset) {
    if (m_SubsetIndices.empty()) {
        m_SubsetIndices.resize_uninitialized(m_Materials.size());
        for (size_t i = 0; i < m_SubsetIndices.size(); ++i) {
            m_SubsetIndices[i] = uint32_t(i);
        }
        // The renderer now draws from the batch root's space.
        m_TransformDirty = 1;
    }
    if (slot >= 0 && size_t(slot) < m_SubsetIndices.size()) {
        m_SubsetIndices[size_t(slot)] = uint32_t(subset);
    }
    MarkBoundsDirty();
}

int32_t Renderer::GetSubsetIndex(int32_t slot) const {
    if (!m_SubsetIndices.empty() && slot >= 0 && size_t(slot) < m_SubsetIndices.size()) {
        return int32_t(m_SubsetIndices[size_t(slot)]);
    }
    return slot;
}

void Renderer::ClearSubsetIndices() {
    // Back to the game object's own transform.
    if (!m_SubsetIndices.empty()) {
        m_TransformDirty = 1;
    }
    m_SubsetIndices.clear();
    m_SubsetIndices.shrink_to_fit();
    MarkBoundsDirty();
}

// --- Enabling and scene registration ---

bool Renderer::ShouldBeInScene() const {
    GameObject* gameObject = GetGameObjectPtr();
    return m_Enabled != 0 && m_SceneAllowed != 0 && gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

void Renderer::SetEnabled(bool enabled) {
    m_Enabled = enabled ? 1 : 0;
    SetSceneAllowed(m_SceneAllowed != 0);
}

void Renderer::SetSceneAllowed(bool allowed) {
    m_SceneAllowed = allowed ? 1 : 0;
    const bool should = ShouldBeInScene();
    if (should == IsInScene()) {
        return;
    }
    if (should) {
        if (!m_PendingLink.IsInList()) {
            m_PendingLink.InsertAfter(*Lists().pending.GetPrev());
        }
        return;
    }
    UnregisterFromScene();
    m_PendingLink.RemoveFromList();
    InvokeEvent(*this, 1);
}

void Renderer::SetPendingRefresh(bool pending) {
    if (pending == m_PendingLink.IsInList()) {
        return;
    }
    if (pending) {
        m_PendingLink.InsertAfter(*Lists().pending.GetPrev());
    } else {
        m_PendingLink.RemoveFromList();
    }
}

void ProcessPendingRendererRefreshes(bool includeDeferred) {
    PendingLists& lists = Lists();
    if (includeDeferred) {
        AppendList(lists.deferred, lists.pending);
    }
    // The walk takes the list as it is now; renderers linked during it go to the deferred list.
    ListElement walk;
    walk.MakeEmptyHead();
    AppendList(lists.pending, walk);
    while (walk.GetNext() != &walk) {
        Renderer& renderer = static_cast<RendererListLink*>(walk.GetNext())->GetOwner();
        renderer.m_PendingLink.RemoveFromList();
        renderer.RefreshSceneRegistration();
    }
    walk.RemoveFromList();
    AppendList(lists.pending, lists.deferred);
}

size_t GetPendingRendererCount() {
    return CountList(Lists().pending);
}

size_t GetDeferredRendererCount() {
    return CountList(Lists().deferred);
}

void Renderer::RefreshSceneRegistration() {
    if (ShouldBeInScene()) {
        RegisterInScene();
        if (IsInScene()) {
            WriteSceneNode();
        }
    } else {
        UnregisterFromScene();
    }
}

void Renderer::RegisterInScene() {
    if (m_SceneHandle == kInvalidSceneHandle) {
        m_SceneHandle = GetSceneCullingRegistry().AddRenderer(*this);
    }
}

void Renderer::UnregisterFromScene() {
    if (m_SceneHandle == kInvalidSceneHandle) {
        return;
    }
    const bool wasVisible = IsVisible();
    GetSceneCullingRegistry().RemoveNode(m_SceneHandle);
    m_SceneHandle = kInvalidSceneHandle;
    if (wasVisible) {
        BecameInvisible();
    }
}

void Renderer::WriteSceneNode() {
    SceneCullingRegistry& registry = GetSceneCullingRegistry();
    registry.GetBoundsAt(m_SceneHandle) = GetWorldBounds();
    SceneNode& node = registry.GetNode(m_SceneHandle);
    node.boundsDirty = 0;
    GameObject* gameObject = GetGameObjectPtr();
    node.wantsWillRenderObject =
        gameObject != nullptr && (gameObject->GetSupportedMessages() & kSupportsWillRenderObject) != 0 ? 1 : 0;
    node.layer = GetLayer();
    node.lodGroupManagerIndex = 0;
    node.lodGroupIndex = 0;
    node.lodMask = 0;
}

void Renderer::MarkBoundsDirty() {
    m_BoundsDirty = 1;
    if (IsInScene()) {
        SceneCullingRegistry& registry = GetSceneCullingRegistry();
        if (!registry.GetNode(m_SceneHandle).boundsDirty) {
            registry.MarkNodeDirty(m_SceneHandle);
        }
    }
}

void Renderer::OnTransformChanged() {
    m_TransformDirty = 1;
    MarkBoundsDirty();
}

void Renderer::OnLayersChanged() {
    if (IsInScene()) {
        GetSceneCullingRegistry().GetNode(m_SceneHandle).layer = GetLayer();
    }
}

// --- Visibility ---

void Renderer::BecameVisible() {
    m_Visible = 1;
    InvokeEvent(*this, 0);
    MessageData data;
    SendMessageToGameObject(kOnBecameVisible, data);
}

void Renderer::BecameInvisible() {
    m_Visible = 0;
    MessageData data;
    SendMessageToGameObject(kOnBecameInvisible, data);
    InvokeEvent(*this, 1);
}

int32_t Renderer::GetLayer() const {
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? int32_t(gameObject->GetLayer()) : 0;
}

// --- Transform and bounds ---

Transform* Renderer::GetRenderTransform() const {
    if (!m_SubsetIndices.empty()) {
        if (Transform* root = m_StaticBatchRoot.Dereference()) {
            return root;
        }
        return GetIdentityTransform();
    }
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetTransformComponent() : nullptr;
}

void Renderer::RefreshTransformAndBounds() {
    Transform* transform = GetRenderTransform();
    if (m_TransformDirty) {
        if (transform != nullptr) {
            m_TransformType = transform->ComputeLocalToWorldMatrix(m_WorldMatrix);
        } else {
            m_WorldMatrix.SetIdentity();
            m_TransformType = 0;
        }
    }
    if (m_BoundsDirty) {
        RecomputeLocalBounds();
    }
    TransformBoxAffine(m_LocalBounds, m_WorldMatrix, m_WorldBounds);
}

// --- Sorting ---

void Renderer::RecomputeSortingValue() {
    m_SortingValue = ComputeSortingValue(m_SortingLayerValue, m_SortingOrder);
}

void Renderer::SetSortingLayerID(int32_t id) {
    if (id == m_SortingLayerID) {
        return;
    }
    const TagManager* tags = TagManagerOrNull();
    const bool valid = id == 0 || (tags != nullptr && tags->IsValidSortingLayerID(uint32_t(id)));
    if (!valid) {
        ReportError(
            "Invalid layer id. Please use the unique id of the layer (which is not the same as its index in the list).",
            GetInstanceID());
        return;
    }
    m_SortingLayerID = id;
    m_SortingLayerValue = int16_t(tags != nullptr ? tags->SortingLayerValueFromUniqueID(uint32_t(id)) : 0);
    RecomputeSortingValue();
}

void Renderer::SetSortingLayerName(const char* name) {
    const TagManager* tags = TagManagerOrNull();
    const uint32_t id = tags != nullptr && name != nullptr ? tags->SortingLayerUniqueIDFromName(name) : 0;
    SetSortingLayerID(int32_t(id));
}

EngineString Renderer::GetSortingLayerName() const {
    if (m_SortingLayerID == 0) {
        return EngineString("Default");
    }
    const TagManager* tags = TagManagerOrNull();
    return EngineString(tags != nullptr ? tags->SortingLayerNameFromUniqueID(uint32_t(m_SortingLayerID))
                                        : "<unknown layer>");
}

void Renderer::SetSortingOrder(int16_t order) {
    if (order == m_SortingOrder) {
        return;
    }
    m_SortingOrder = order;
    RecomputeSortingValue();
}

// --- Property block ---

ShaderPropertySheet& Renderer::GetWritablePropertySheet() {
    if (m_CustomProperties != nullptr && m_CustomProperties->GetRefCount() == 1) {
        return *m_CustomProperties;
    }
    ShaderPropertySheet* fresh = m_CustomProperties != nullptr
                                     ? NewShared<ShaderPropertySheet>(kMemRenderer, *m_CustomProperties)
                                     : NewShared<ShaderPropertySheet>(kMemRenderer);
    ThreadSharedObject::Release(m_CustomProperties);
    m_CustomProperties = fresh;
    return *m_CustomProperties;
}

void Renderer::SetPropertyBlock(const ShaderPropertySheet& sheet) {
    if (m_CustomProperties != nullptr && m_CustomProperties->GetHash() == sheet.GetHash()) {
        return;
    }
    GetWritablePropertySheet().CopyFrom(sheet);
}

void Renderer::ClearPropertyBlock() {
    ThreadSharedObject::Release(m_CustomProperties);
    m_CustomProperties = nullptr;
}
