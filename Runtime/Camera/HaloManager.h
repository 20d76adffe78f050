#pragma once

#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct CullResults;
class RenderNodeQueue;
class Renderable;

// What a renderable's node carries in its draw data.
struct RenderableNodeData {
    int32_t renderQueue;
    int32_t customRenderable; // 1
    Renderable* renderable;
};
struct GeometryJobInstruction;

// Something registered with the camera registry under a render queue: it adds a node to a camera's
// queue and is called back to draw it.
class Renderable : public CustomRenderObject {
public:
    // The node is zeroed but for its draw data: a RenderableNodeData.
    virtual void AddToRenderQueue(RenderNodeQueue& nodes, int32_t renderQueue) = 0;
    virtual void Render(const CullResults* results) = 0;

    // The render loop reaches renderables through the registry's custom render objects.
    void RenderAtQueue(Camera&, int32_t) override { Render(nullptr); }
    void RenderWithResults(Camera&, int32_t, const CullResults* results) override { Render(results); }
};

// A glow sprite per halo-drawing light; all visible halos of a camera draw in one call. Main thread.
class HaloManager final : public Renderable {
public:
    static constexpr int32_t kRenderQueue = 3000;
    static constexpr int32_t kVerticesPerHalo = 21;
    static constexpr int32_t kHalosPerBatch = 64;
    static constexpr uint32_t kVertexStride = 24;

    struct Halo {
        Vector3f position{0.0f, 0.0f, 0.0f};     // world space
        Vector3f viewPosition{0.0f, 0.0f, 0.0f}; // rewritten at every render
        ColorRGBA32 color{0, 0, 0, 255};
        float size = 1.0f; // world units
        int32_t handle = 0;
        uint32_t layerMask = 1;
    };

    ~HaloManager() override;

    // A handle one past the last record's (1 with none).
    int32_t AddHalo();
    // Unknown handles change nothing.
    void UpdateHalo(int32_t handle, const Vector3f& position, ColorRGBA32 color, uint32_t layerMask, float size);
    void DeleteHalo(int32_t handle);
    const dynamic_array<Halo>& GetHalos() const { return m_Halos; }

    void AddToRenderQueue(RenderNodeQueue& nodes, int32_t renderQueue) override;
    // For the registry's current camera; nothing with a replacement shader in the results.
    void Render(const CullResults* results) override;

    // One halo's 21 vertices (24 bytes each) from its view position; `linear` decodes the colour.
    static void WriteHaloVertices(const Halo& halo, bool linear, uint8_t* out);

private:
    static void HaloGeometryJob(void* instruction);
    dynamic_array<Halo> m_Halos;
    int32_t m_Material = 0; // instance ID, 0 until first made
};

// Null outside the graphics settings' class lifetime.
HaloManager* GetHaloManagerPtr();
void CreateHaloManager();
void DestroyHaloManager();
