#pragma once

// Short-lived renderers for draws that belong to no renderer component (canvas batches). They live in an
// intermediate renderer list until it is cleared, and follow the asset whose data they draw through its
// intermediate-user list.

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Camera;

// The notification kinds an asset sends to its intermediate users.
enum IntermediateUserNotification : int32_t {
    kIntermediateAssetDeleted = 0,
    kIntermediateAssetBoundsChanged = 1,
};

class IntermediateRenderer : public BaseRenderer, public IMeshIntermediateUser {
public:
    IntermediateRenderer();
    ~IntermediateRenderer() override;

    int32_t GetLayer() const override { return m_Layer; }
    int32_t GetMaterialCount() const override { return 1; }
    int32_t GetMaterialID(int32_t) const override { return m_Material; }
    void RefreshTransformAndBounds() override {}

    uint32_t GetLayerMask() const { return 1u << (uint32_t(m_Layer) & 31u); }
    virtual int32_t GetExtraValue() const { return 0; }
    virtual void OnAssetDeleted() = 0;
    virtual void OnAssetBoundsChanged() {}
    virtual void OnAssetOtherChange() {}

    // A mesh's notifications are the asset notifications.
    void OnMeshDeleted() override { OnAssetDeleted(); }
    void OnMeshBoundsChanged() override { OnAssetBoundsChanged(); }

    // Matrix, bounds and the rest are set once; a layer outside 0-31 becomes 0. The renderer starts
    // visible and clean.
    void Initialize(const Matrix4x4f& matrix, const AABB& localBounds, int32_t material, int32_t layer,
                    uint8_t castShadows, bool receiveShadows);

    // The link in the asset's intermediate-user list.
    MeshIntermediateUserLink& GetAssetLink() { return m_AssetLink; }

private:
    MeshIntermediateUserLink m_AssetLink{*this};
    int32_t m_Material = 0;
    int32_t m_Layer = 0;
};

// For each renderer of an asset's intermediate-user list, in order: `OnAssetDeleted` (kind 0, which also
// takes the renderer out of the list first) or `OnAssetBoundsChanged` (kind 1); other kinds do nothing.
void NotifyIntermediateUsers(ListElement& users, int32_t kind);

// One batch of canvas geometry: draws from the canvas's shared buffers, one device draw per sub-batch.
// Blocks come from a pool made at start-up; `delete` returns them to it.
class CanvasBatchIntermediateRenderer : public IntermediateRenderer {
public:
    struct SubBatch {
        DrawBuffersRange range;
        ShaderPropertySheet* properties; // owned copy, or null
    };

    // Links the renderer into the canvas's intermediate-user list and adds it to the camera's list, or
    // to the global one without a camera. Null when the pool has no block.
    static CanvasBatchIntermediateRenderer* Create(ListElement& canvasUsers, GfxBuffer* vertexBuffer,
                                                   GfxBuffer* indexBuffer, int32_t vertexStride,
                                                   VertexDeclaration* declaration, const Matrix4x4f& matrix,
                                                   uint16_t drawSequenceIndex, const AABB& localBounds,
                                                   int32_t material, int32_t layer, Camera* camera);
    ~CanvasBatchIntermediateRenderer() override;

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);

    // With a sheet, the batch keeps its own copy.
    void AddSubBatch(const DrawBuffersRange& range, const ShaderPropertySheet* properties);
    const dynamic_array<SubBatch>& GetSubBatches() const { return m_SubBatches; }

    void DrawSubset(int32_t subsetIndex, const ChannelAssigns& channels) override;
    int32_t GetDrawSequenceIndex() const override { return m_DrawSequenceIndex; }
    void OnAssetDeleted() override { ReleaseSubBatches(); }

private:
    CanvasBatchIntermediateRenderer();
    void ReleaseSubBatches();

    uint16_t m_DrawSequenceIndex = 0;
    GfxBuffer* m_VertexBuffer = nullptr;
    GfxBuffer* m_IndexBuffer = nullptr;
    int32_t m_VertexStride = 0;
    VertexDeclaration* m_Declaration = nullptr;
    dynamic_array<SubBatch> m_SubBatches{kMemDynamicArray};
};
