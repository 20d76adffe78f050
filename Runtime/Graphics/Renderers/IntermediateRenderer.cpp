#include "Runtime/Graphics/Renderers/IntermediateRenderer.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/SceneCullingRegistry.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Memory/MemoryPool.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/StaticInitialize.h"

#include <cmath>

namespace {

// No scale, uniform or non-uniform scale of the matrix's 3x3 part, within the tolerance.
uint8_t TransformTypeOfMatrix(const Matrix4x4f& m, float epsilon) {
    float lengths[3];
    for (int c = 0; c < 3; ++c) {
        lengths[c] = std::sqrt(m.Get(0, c) * m.Get(0, c) + m.Get(1, c) * m.Get(1, c) + m.Get(2, c) * m.Get(2, c));
    }
    const bool uniform = std::fabs(lengths[0] - lengths[1]) <= epsilon && std::fabs(lengths[0] - lengths[2]) <= epsilon;
    if (!uniform) {
        return kNonUniformScaleTransform;
    }
    return std::fabs(lengths[0] - 1.0f) <= epsilon ? kNoScaleTransform : kUniformScaleTransform;
}

struct CanvasBatchPool : MemoryPool {
    CanvasBatchPool()
        : MemoryPool(false, "CanvasBatchIntermediateRenderer", int(sizeof(CanvasBatchIntermediateRenderer)), 64 * 1024,
                     kMemRenderer, 16) {}
};
RegisteredStaticObject<CanvasBatchPool> gCanvasBatchPool(kMemRenderer, 16, "Renderers",
                                                         "CanvasBatchIntermediateRenderer", kCreateInInitPass);

} // namespace

// --- IntermediateRenderer ---

IntermediateRenderer::IntermediateRenderer() : BaseRenderer(kRendererIntermediate) {}

IntermediateRenderer::~IntermediateRenderer() {
    m_AssetLink.RemoveFromList();
    m_Visible = 0;
}

void IntermediateRenderer::Initialize(const Matrix4x4f& matrix, const AABB& localBounds, int32_t material,
                                      int32_t layer, uint8_t castShadows, bool receiveShadows) {
    m_Material = material;
    m_Layer = layer >= 0 && layer < 32 ? layer : 0;
    m_CastShadows = castShadows;
    m_ReceiveShadows = receiveShadows ? 1 : 0;
    m_WorldMatrix = matrix;
    m_TransformType = TransformTypeOfMatrix(matrix, 1e-5f);
    m_LocalBounds = localBounds;
    TransformBoxAffine(localBounds, matrix, m_WorldBounds);
    NotifyVisible();
    m_TransformDirty = 0;
    m_BoundsDirty = 0;
}

void NotifyIntermediateUsers(ListElement& users, int32_t kind) {
    if (kind == kIntermediateAssetDeleted) {
        while (users.GetNext() != &users) {
            auto* link = static_cast<MeshIntermediateUserLink*>(users.GetNext());
            link->RemoveFromList();
            link->GetUser().OnMeshDeleted();
        }
    } else if (kind == kIntermediateAssetBoundsChanged) {
        for (ListElement* e = users.GetNext(); e != &users;) {
            ListElement* next = e->GetNext();
            static_cast<MeshIntermediateUserLink*>(e)->GetUser().OnMeshBoundsChanged();
            e = next;
        }
    }
}

// --- CanvasBatchIntermediateRenderer ---

CanvasBatchIntermediateRenderer::CanvasBatchIntermediateRenderer() = default;

CanvasBatchIntermediateRenderer::~CanvasBatchIntermediateRenderer() {
    GetAssetLink().RemoveFromList();
    ReleaseSubBatches();
}

void* CanvasBatchIntermediateRenderer::operator new(size_t size) noexcept {
    return gCanvasBatchPool.GetOrCreate().Allocate(size);
}

void CanvasBatchIntermediateRenderer::operator delete(void* block) {
    gCanvasBatchPool.GetOrCreate().Deallocate(block);
}

CanvasBatchIntermediateRenderer*
CanvasBatchIntermediateRenderer::Create(ListElement& canvasUsers, GfxBuffer* vertexBuffer, GfxBuffer* indexBuffer,
                                        int32_t vertexStride, VertexDeclaration* declaration, const Matrix4x4f& matrix,
                                        uint16_t drawSequenceIndex, const AABB& localBounds, int32_t material,
                                        int32_t layer, Camera* camera) {
    auto* renderer = new CanvasBatchIntermediateRenderer();
    if (renderer == nullptr) {
        return nullptr;
    }
    MeshIntermediateUserLink& link = renderer->GetAssetLink();
    link.RemoveFromList();
    link.InsertAfter(*canvasUsers.GetPrev());
    renderer->m_DrawSequenceIndex = drawSequenceIndex;
    renderer->m_VertexBuffer = vertexBuffer;
    renderer->m_IndexBuffer = indexBuffer;
    renderer->m_VertexStride = vertexStride;
    renderer->m_Declaration = declaration;
    renderer->Initialize(matrix, localBounds, material, layer, 0, false);
    IntermediateRenderers& list =
        camera != nullptr ? camera->GetIntermediateRenderers() : GetIntermediateRendererList();
    list.Add(renderer);
    return renderer;
}

void CanvasBatchIntermediateRenderer::AddSubBatch(const DrawBuffersRange& range,
                                                  const ShaderPropertySheet* properties) {
    SubBatch batch{range, nullptr};
    if (properties != nullptr) {
        batch.properties = NewShared<ShaderPropertySheet>(kMemRenderer, *properties);
    }
    m_SubBatches.push_back(batch);
}

void CanvasBatchIntermediateRenderer::DrawSubset(int32_t, const ChannelAssigns& channels) {
    GfxDevice& device = GetGfxDevice();
    VertexStreamSource stream;
    stream.buffer = static_cast<VertexBuffer*>(m_VertexBuffer);
    stream.stride = uint32_t(m_VertexStride);
    for (const SubBatch& batch : m_SubBatches) {
        if (batch.properties != nullptr) {
            device.SetShaderPropertiesCopied(*batch.properties);
        }
        device.DrawBuffers(m_IndexBuffer, &stream, 1, &batch.range, 1, m_Declaration, channels);
    }
}

void CanvasBatchIntermediateRenderer::ReleaseSubBatches() {
    for (SubBatch& batch : m_SubBatches) {
        if (batch.properties != nullptr) {
            ThreadSharedObject::Release(batch.properties);
        }
    }
    m_SubBatches.clear();
    m_SubBatches.shrink_to_fit();
}
