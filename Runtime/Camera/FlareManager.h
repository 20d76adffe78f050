#pragma once

// Lens flares: one entry per flaring light, a per-camera visibility that fades in and out as the flare
// is seen or hidden (physics ray casts in jobs), and the flares of a camera drawn after it rendered as
// view-space quads of the flare's elements. The flare layer component turns them on for a camera.
// Main thread, but for the visibility and geometry jobs, each on its own batch.

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <map>
#include <vector>

class Camera;

// The asset a light's flare draws. It has no stored form here: the light keeps it by pointer.
struct Flare {
    struct Element {
        int32_t imageIndex = 0;
        float position = 0.0f; // along the flare line: 0 at the light, 1 at the screen centre
        float size = 10.0f;
        ColorRGBAf color{1.0f, 1.0f, 1.0f, 1.0f};
        bool useLightColor = true;
        bool rotate = false;
        bool zoom = false;
        bool fade = true;
    };
    int32_t texture = 0; // instance ID of a Texture; 0 none
    int32_t textureLayout = 0;
    bool useFog = false;
    std::vector<Element> elements;
};

class FlareLayer : public Behaviour {
public:
    static constexpr int32_t kClassID = kFlareLayerClassID;
    static constexpr const char* kClassName = "FlareLayer";

    FlareLayer(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    int32_t GetClassID() const override { return kClassID; }
    void AddToManager() override;
    void RemoveFromManager() override;
    // The flare manager goes at engine clean-up.
    static void CleanupClass();
};

class FlareManager {
public:
    static constexpr int32_t kMaxElementsPerBatch = 64;
    static constexpr int32_t kFlaresPerVisibilityBatch = 10;
    static constexpr uint32_t kVertexStride = 24;

    struct Entry {
        ColorRGBAf color{0.0f, 0.0f, 0.0f, 0.0f}; // the light's colour times intensity
        Vector3f position{0.0f, 0.0f, 0.0f};      // world position, or the forward direction when directional
        const Flare* flare = nullptr;             // none
        int32_t layerBit = -1;                    // kept, not read
        uint32_t ignoreLayers = 0xFFFFFFFFu;      // layers that do not hide the flare
        float brightness = 0.0f;
        float fadeSpeed = 3.0f; // per second
        bool directional = false;
        bool used = true;
    };

    FlareManager();
    ~FlareManager();
    FlareManager(const FlareManager&) = delete;
    FlareManager& operator=(const FlareManager&) = delete;

    // The lowest free slot, else a new one.
    int32_t AddFlare();
    void UpdateFlare(int32_t handle, const Flare* flare, const Vector3f& position, bool directional,
                     const ColorRGBAf& color, int32_t layerBit, uint32_t ignoreLayers, float brightness,
                     float fadeSpeed);
    void DeleteFlare(int32_t handle);
    void AddCamera(Camera& camera);
    void RemoveCamera(Camera& camera);

    // For the registry's current camera: moves its visibilities towards what the camera sees.
    void UpdateVisibility();
    // For the registry's current camera; nothing without the flare material.
    void RenderFlares();

    const Entry& GetEntry(int32_t handle) const { return m_Entries[size_t(handle)]; }
    // Null when the camera has no array.
    const dynamic_array<float>* GetVisibilities(const Camera& camera) const;

    // The texture rectangle [u0, u1] x [v0, v1] of an image of a layout, inset by the half texel.
    static void GetImageRect(int32_t layout, int32_t image, float halfTexelX, float halfTexelY, float rect[4]);
    // The brightness encoding of the element colours.
    static float EncodeBrightness(float c);

private:
    dynamic_array<Entry> m_Entries;
    std::map<int32_t, dynamic_array<float>> m_Visibility; // by camera instance ID
    int32_t m_Material = 0;                               // instance ID; 0 when the shader was missing
};

// Made on first use.
FlareManager& GetFlareManager();
void DestroyFlareManager();
