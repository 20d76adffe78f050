#pragma once

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderers/MeshDrawing.h"
#include "Runtime/Graphics/Renderers/Renderer.h"

#include <cstdint>

// Names the mesh of its game object (class 33) and hands it to the game object's mesh renderer.
class MeshFilter : public Component {
public:
    static constexpr int32_t kClassID = kMeshFilterClassID;
    static constexpr const char* kClassName = "MeshFilter";

    MeshFilter(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode) {}

    void AfterLoad(AwakeFromLoadMode mode) override;
    int32_t GetClassID() const override { return kClassID; }
    DECLARE_OBJECT_TRANSFER()

    // The field rename of older files and the "OnDidAddComponent" handler.
    static void InitializeClass();

    void SetSharedMesh(int32_t meshInstanceID);
    int32_t GetSharedMesh() const { return m_Mesh.GetInstanceID(); }
    // A mesh owned by this filter (a copy of the shared one, or a new empty mesh), which becomes the
    // filter's mesh.
    Mesh* GetInstancedMesh();
    void SyncRenderer();

private:
    PPtr<Mesh> m_Mesh;
};

// Draws its mesh with the renderer's materials (class 23). It caches the mesh, is one of its object
// users (edits and deletion reach it) and writes render nodes whose draw data holds the mesh's shared
// blocks, so that the mesh may change while a frame draws.
class MeshRenderer : public Renderer {
public:
    static constexpr int32_t kClassID = kMeshRendererClassID;
    static constexpr const char* kClassName = "MeshRenderer";

    MeshRenderer(MemoryLabel label, ObjectCreationMode mode);
    ~MeshRenderer() override;

    void CleanupBeforeDestroy() override;
    void AfterLoad(AwakeFromLoadMode mode) override;
    int32_t GetClassID() const override { return kClassID; }
    DECLARE_OBJECT_TRANSFER()

    // The handlers of the mesh's three notifications.
    static void InitializeClass();

    void RecomputeLocalBounds() override;
    bool SupportsBatchDraw() const override { return true; }
    void DrawBatch(const RenderNodeBatch& batch, const ChannelAssigns& channels) override;
    void DrawSubset(int32_t subsetIndex, const ChannelAssigns& channels) override;
    int32_t AppendRenderNode(RenderNodeQueue& queue, int32_t value0, int32_t value1, ShaderTagID shaderTag) override;
    int32_t GetStaticBatchKey() const override;
    uint32_t GetMeshKey() const override;

    void SetMesh(int32_t meshInstanceID);
    int32_t GetMeshID() const { return m_MeshID; }
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    int32_t GetAdditionalVertexStreams() const { return m_AdditionalVertexStreams.GetInstanceID(); }
    // Takes effect at the next render node; nothing else changes.
    void SetAdditionalVertexStreams(int32_t meshInstanceID) { m_AdditionalVertexStreams = PPtr<Mesh>(meshInstanceID); }
    bool IsMeshUser() const { return m_MeshUserLink.IsInList(); }

    void OnMeshChanged();
    void OnMeshDeleted();

    static bool BuildDrawBuffers(const MeshRenderNodeData& data, uint32_t requestedChannels, MeshBuffers& out) {
        return BuildMeshNodeDrawBuffers(data, requestedChannels, out);
    }

private:
    void UpdateCachedMesh();

    MeshObjectUserLink m_MeshUserLink{*this};
    Mesh* m_CachedMesh = nullptr;
    int32_t m_MeshID = 0;
    PPtr<Mesh> m_AdditionalVertexStreams;
};
