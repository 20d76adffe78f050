#include "Runtime/Graphics/Renderers/MeshRenderer.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Serialize/FieldRenameRegistry.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <initializer_list>
#include <limits>

namespace {

MeshRenderer* MeshRendererOf(const Component& component) {
    GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<MeshRenderer*>(gameObject->QueryComponentByClassID(kMeshRendererClassID))
                                 : nullptr;
}

void HandleDidAddComponent(Object* receiver, int32_t, MessageData&) {
    static_cast<MeshFilter*>(receiver)->SyncRenderer();
}

void HandleMeshChanged(Object* receiver, int32_t, MessageData&) {
    static_cast<MeshRenderer*>(receiver)->OnMeshChanged();
}

void HandleMeshDeleted(Object* receiver, int32_t, MessageData&) {
    static_cast<MeshRenderer*>(receiver)->OnMeshDeleted();
}

} // namespace

// --- MeshFilter ---

void MeshFilter::InitializeClass() {
    RegisterFieldRename("MeshFilter", "m_LodMesh", "m_Mesh");
    RegisterMessageHandler(kClassID, kOnDidAddComponent, &HandleDidAddComponent, MessageIdentifier::kNoParameter);
}

template <class TransferFunction>
void MeshFilter::Transfer(TransferFunction& transfer) {
    Component::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh", 0x800);
}
IMPLEMENT_OBJECT_TRANSFER(MeshFilter)

void MeshFilter::AfterLoad(AwakeFromLoadMode mode) {
    Component::AfterLoad(mode);
    SyncRenderer();
}

void MeshFilter::SetSharedMesh(int32_t meshInstanceID) {
    m_Mesh = PPtr<Mesh>(meshInstanceID);
    if (MeshRenderer* renderer = MeshRendererOf(*this)) {
        renderer->SetMesh(meshInstanceID);
    }
}

Mesh* MeshFilter::GetInstancedMesh() {
    Mesh* mesh = Mesh::InstantiateForOwner(m_Mesh.Dereference(), *this);
    const int32_t id = mesh != nullptr ? mesh->GetInstanceID() : 0;
    if (id != m_Mesh.GetInstanceID()) {
        SetSharedMesh(id);
    }
    return mesh;
}

void MeshFilter::SyncRenderer() {
    MeshRenderer* renderer = MeshRendererOf(*this);
    if (renderer != nullptr && renderer->GetMeshID() != m_Mesh.GetInstanceID()) {
        renderer->SetMesh(m_Mesh.GetInstanceID());
    }
}

// --- MeshRenderer ---

MeshRenderer::MeshRenderer(MemoryLabel label, ObjectCreationMode mode) : Renderer(label, mode, kRendererMesh) {}

MeshRenderer::~MeshRenderer() {
    m_MeshUserLink.RemoveFromList();
}

void MeshRenderer::InitializeClass() {
    RegisterMessageHandler(kClassID, kOnDidModifyMeshBounds, &HandleMeshChanged, MessageIdentifier::kNoParameter);
    RegisterMessageHandler(kClassID, kOnDidModifyMesh, &HandleMeshChanged, MessageIdentifier::kNoParameter);
    RegisterMessageHandler(kClassID, kOnDidModifyMeshDelete, &HandleMeshDeleted, MessageIdentifier::kNoParameter);
}

template <class TransferFunction>
void MeshRenderer::Transfer(TransferFunction& transfer) {
    Renderer::Transfer(transfer);
    transfer.Transfer(m_AdditionalVertexStreams, "m_AdditionalVertexStreams", 1);
}
IMPLEMENT_OBJECT_TRANSFER(MeshRenderer)

void MeshRenderer::CleanupBeforeDestroy() {
    m_MeshUserLink.RemoveFromList();
    m_CachedMesh = nullptr;
    Renderer::CleanupBeforeDestroy();
}

void MeshRenderer::AfterLoad(AwakeFromLoadMode mode) {
    Renderer::AfterLoad(mode);
    UpdateCachedMesh();
}

void MeshRenderer::SetMesh(int32_t meshInstanceID) {
    m_MeshID = meshInstanceID;
    UpdateCachedMesh();
}

void MeshRenderer::UpdateCachedMesh() {
    Mesh* mesh = PPtr<Mesh>(m_MeshID).Dereference();
    if (mesh == m_CachedMesh) {
        return;
    }
    if (m_CachedMesh != nullptr) {
        ClearSubsetIndices();
    }
    m_CachedMesh = mesh;
    OnTransformChanged();
    m_MeshUserLink.RemoveFromList();
    if (mesh != nullptr) {
        mesh->AddObjectUser(m_MeshUserLink);
    }
}

void MeshRenderer::OnMeshChanged() {
    OnTransformChanged();
}

void MeshRenderer::OnMeshDeleted() {
    m_CachedMesh = nullptr;
}

void MeshRenderer::RecomputeLocalBounds() {
    if (m_CachedMesh == nullptr) {
        m_LocalBounds = AABB::zero;
        return;
    }
    const dynamic_array<uint32_t>& subsets = GetSubsetIndices();
    if (subsets.empty()) {
        m_LocalBounds = m_CachedMesh->GetLocalAABB();
        return;
    }
    const int32_t subMeshCount = m_CachedMesh->GetSubMeshCount();
    auto subMeshBounds = [&](int32_t slot) -> const AABB* {
        const int32_t subset = GetSubsetIndex(slot);
        // A stored subset past the mesh's sub-meshes adds nothing.
        return subset >= 0 && subset < subMeshCount ? &m_CachedMesh->GetSubMesh(subset).localAABB : nullptr;
    };
    if (GetMaterialCount() == 1) {
        const AABB* box = subMeshBounds(0);
        m_LocalBounds = box != nullptr ? *box : AABB::zero;
        return;
    }
    const float inf = std::numeric_limits<float>::infinity();
    Vector3f minimum(inf, inf, inf), maximum(-inf, -inf, -inf);
    bool any = false;
    for (int32_t slot = 0; slot < GetMaterialCount(); ++slot) {
        const AABB* box = subMeshBounds(slot);
        if (box == nullptr) {
            continue;
        }
        any = true;
        const Vector3f low = box->GetMin(), high = box->GetMax();
        for (int axis = 0; axis < 3; ++axis) {
            minimum[axis] = std::min(minimum[axis], low[axis]);
            maximum[axis] = std::max(maximum[axis], high[axis]);
        }
    }
    m_LocalBounds = any ? AABB((maximum + minimum) * 0.5f, (maximum - minimum) * 0.5f) : AABB::zero;
}

int32_t MeshRenderer::GetStaticBatchKey() const {
    return m_CachedMesh != nullptr && !GetSubsetIndices().empty() ? m_CachedMesh->GetInstanceID() : 0;
}

uint32_t MeshRenderer::GetMeshKey() const {
    return m_CachedMesh != nullptr ? m_CachedMesh->GetInternalMeshID() & 0xFFFFFFu : 0;
}

int32_t MeshRenderer::AppendRenderNode(RenderNodeQueue& queue, int32_t value0, int32_t value1, ShaderTagID shaderTag) {
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr) {
        return -1;
    }
    Mesh* additional = m_AdditionalVertexStreams.Dereference();
    // The node shares the meshes' device copies, so edited meshes are uploaded first.
    for (Mesh* used : {mesh, additional}) {
        if (used != nullptr && (used->GetStateFlags() & (kMeshVerticesDirty | kMeshIndicesDirty)) != 0) {
            used->UploadToDevice();
        }
    }
    const int32_t index = FillRenderNode(queue, value0, value1, shaderTag);
    CompleteMeshRenderNode(
        queue, index, *mesh,
        {kRendererMesh, GetMeshKey(), GetStaticBatchKey(), GetSubsetIndex(0), GetInstanceID(), additional, nullptr});
    return index;
}

void MeshRenderer::DrawSubset(int32_t subsetIndex, const ChannelAssigns& channels) {
    if (m_CachedMesh == nullptr) {
        return;
    }
    if (ShaderPropertySheet* sheet = GetCustomProperties()) {
        GetGfxDevice().SetShaderPropertiesCopied(*sheet);
    }
    DrawMesh(channels, *m_CachedMesh, subsetIndex, m_AdditionalVertexStreams.Dereference());
}

void MeshRenderer::DrawBatch(const RenderNodeBatch& batch, const ChannelAssigns& channels) {
    GfxDevice& device = GetGfxDevice();
    for (int32_t i = 0; i < batch.count; ++i) {
        const BatchEntry& entry = batch.entries[i];
        device.SetWorldMatrixAndType(entry.worldMatrix, entry.transformType);
        entry.renderer->DrawSubset(entry.subMeshIndex, channels);
    }
}
