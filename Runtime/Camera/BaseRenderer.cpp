#include "Runtime/Camera/BaseRenderer.h"

#include "Runtime/Camera/LightingServices.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"

#include <cstring>

// --- RenderNodeQueue ---

RenderNodeQueue::RenderNodeQueue(MemoryLabel label) : m_Nodes(label), m_Batch(label), m_Data(label) {}

RenderNodeQueue::~RenderNodeQueue() {
    Release();
}

int32_t RenderNodeQueue::AppendNode() {
    const int32_t index = int32_t(m_Nodes.size());
    RenderNode& node = m_Nodes.emplace_back_uninitialized();
    std::memset(static_cast<void*>(&node), 0, sizeof(RenderNode));
    m_Batch.push_back(BatchMeshRenderer());
    return index;
}

uint32_t RenderNodeQueue::ReserveData(size_t size) {
    const size_t offset = (m_Data.size() + 7) & ~size_t(7);
    m_Data.resize_uninitialized(offset + size);
    return uint32_t(offset);
}

void RenderNodeQueue::Release() {
    for (int32_t i = 0; i < int32_t(m_Nodes.size()); ++i) {
        RenderNode& node = m_Nodes[size_t(i)];
        if (node.releaseCallback != nullptr) {
            node.releaseCallback(*this, i);
        }
        if (node.propertySheet != nullptr) {
            ThreadSharedObject::Release(node.propertySheet);
            node.propertySheet = nullptr;
        }
        RenderNodeMaterial* materials = GetData<RenderNodeMaterial>(node.materialsOffset);
        for (int32_t m = 0; m < node.materialCount; ++m) {
            ThreadSharedObject::Release(materials[m].sharedData);
        }
        node.materialCount = 0;
    }
    // The storage stays for the next frame's nodes.
    m_Nodes.clear();
    m_Batch.clear();
    m_Data.clear();
}

// --- BaseRenderer ---

BaseRenderer::BaseRenderer(uint8_t rendererType) : m_RendererType(rendererType) {}

BaseRenderer::~BaseRenderer() {
    if (m_CustomProperties != nullptr) {
        ThreadSharedObject::Release(m_CustomProperties);
        m_CustomProperties = nullptr;
    }
}

int32_t BaseRenderer::AppendRenderNode(RenderNodeQueue& queue, int32_t value0, int32_t value1, ShaderTagID shaderTag) {
    return FillRenderNode(queue, value0, value1, shaderTag);
}

const AABB& BaseRenderer::GetWorldBounds() {
    if (m_TransformDirty || m_BoundsDirty) {
        RefreshTransformAndBounds();
        m_TransformDirty = 0;
        m_BoundsDirty = 0;
    }
    return m_WorldBounds;
}

const AABB& BaseRenderer::GetLocalBounds() {
    GetWorldBounds();
    return m_LocalBounds;
}

Transform* BaseRenderer::GetProbeAnchor() const {
    return m_ProbeAnchor.Dereference();
}

int32_t BaseRenderer::FillRenderNode(RenderNodeQueue& queue, int32_t value0, int32_t value1, ShaderTagID shaderTag) {
    const int32_t index = queue.AppendNode();
    GetWorldBounds();
    const int32_t materialCount = GetMaterialCount();

    RenderNode& node = queue.GetRenderNode(index);
    node.value0 = value0;
    node.value1 = value1;
    node.worldMatrix = m_WorldMatrix;
    node.transformType = m_TransformType;
    node.materialCount = materialCount;
    node.rendererType = m_RendererType;
    node.renderer = this;
    node.passValue = 0;
    node.meshKey = 0;
    node.staticBatchKey = 0;
    node.propertyHash = m_CustomProperties != nullptr ? uint32_t(m_CustomProperties->GetHash()) : 0;
    node.lightmapST = m_LightmapTilingOffset;
    node.dynamicLightmapST = m_LightmapTilingOffsetDynamic;
    node.lightmapIndex = m_LightmapIndex;
    node.dynamicLightmapIndex = m_LightmapIndexDynamic;
    node.reflectionProbeUsage = m_ReflectionProbeUsage;
    node.worldBounds = m_WorldBounds;

    int64_t probeHandle = -1;
    int32_t probeIndex = -1;
    if (!GetLightingServices().chooseReflectionProbe(GetProbeAnchor(), m_WorldBounds, probeHandle, probeIndex)) {
        probeHandle = -1;
        probeIndex = -1;
    }
    node.reflectionProbeHandle = probeHandle;
    node.reflectionProbeIndex = probeIndex;

    uint8_t flags = 0;
    flags |= SupportsBatchDraw() ? kRenderNodeSupportsBatch : 0;
    flags |= m_CastShadows == 2 ? kRenderNodeTwoSidedShadows : 0;
    flags |= m_ReceiveShadows != 0 ? kRenderNodeReceivesShadows : 0;
    node.flags = flags;

    // The byte buffer may move while it grows: the node is looked up again after each reservation.
    const size_t count = size_t(materialCount > 0 ? materialCount : 0);
    const uint32_t materialsOffset = queue.ReserveData(sizeof(RenderNodeMaterial) * count);
    const uint32_t subsetsOffset = queue.ReserveData(sizeof(uint32_t) * count);
    RenderNode& filled = queue.GetRenderNode(index);
    filled.materialsOffset = materialsOffset;
    filled.subsetIndicesOffset = subsetsOffset;
    RenderNodeMaterial* materials = queue.GetData<RenderNodeMaterial>(materialsOffset);
    uint32_t* subsets = queue.GetData<uint32_t>(subsetsOffset);
    for (size_t i = 0; i < count; ++i) {
        Direv::Material* material = PPtr<Direv::Material>(GetMaterialID(int32_t(i))).Dereference();
        if (material != nullptr) {
            materials[i].sharedData = material->AcquireSharedMaterialData();
            materials[i].tagValue = material->GetTag(shaderTag);
        } else {
            Direv::Material* fallback = Direv::Material::GetDefaultMaterial();
            materials[i].sharedData = fallback != nullptr ? fallback->AcquireSharedMaterialData() : nullptr;
            materials[i].tagValue = -1;
        }
        subsets[i] = uint32_t(GetSubsetIndex(int32_t(i)));
    }

    filled.drawDataOffset = -1;
    filled.drawCallback = nullptr;
    filled.batchDrawCallback = nullptr;
    filled.releaseCallback = nullptr;
    if (m_CustomProperties != nullptr) {
        filled.propertyHash = uint32_t(m_CustomProperties->GetHash());
        m_CustomProperties->AddRef();
        filled.propertySheet = m_CustomProperties;
    } else {
        filled.propertySheet = nullptr;
    }
    return index;
}
