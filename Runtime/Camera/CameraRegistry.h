#pragma once

#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <map>
#include <vector>

class Camera;
class RenderTexture;
struct CullResults;
struct RenderSurfaceBase;

// Something the render loop draws at a render queue of its own choosing (the halo manager).
class CustomRenderObject {
public:
    virtual ~CustomRenderObject() = default;
    virtual void RenderAtQueue(Camera& camera, int32_t queue) = 0;
    // What the render loop calls: with the culling results of the camera being rendered (may be null).
    virtual void RenderWithResults(Camera& camera, int32_t queue, const CullResults* /*results*/) {
        RenderAtQueue(camera, queue);
    }
};

// Every enabled camera, sorted by depth into the cameras that draw to a display and those that draw
// into a texture; the current camera; the behaviours that want "OnRenderObject"; the custom render
// objects by queue. Additions and removals made while a render operation runs wait until it ends.
// Main thread only.
class CameraRegistry {
public:
    CameraRegistry();
    ~CameraRegistry();
    CameraRegistry(const CameraRegistry&) = delete;
    CameraRegistry& operator=(const CameraRegistry&) = delete;

    void AddCamera(Camera& camera);
    void RemoveCamera(Camera& camera);
    void ApplyPendingChanges();

    void RenderOffscreenCameras();
    void RenderCameras(int32_t display);

    Camera* GetCurrentCamera() const;
    int32_t GetCurrentCameraInstanceID() const { return m_CurrentCamera; }
    void SetCurrentCamera(Camera* camera);
    bool IsRendering() const { return m_Rendering; }

    // On-screen cameras first, then off-screen ones, each in sorted order (missing ones left out).
    std::vector<Camera*> GetAllCameras() const;
    size_t GetAllCamerasCount() const { return m_OnScreen.size() + m_OffScreen.size(); }
    const dynamic_array<int32_t>& GetOnScreenCameras() const { return m_OnScreen; }
    const dynamic_array<int32_t>& GetOffScreenCameras() const { return m_OffScreen; }

    void RegisterRenderObject(CustomRenderObject* object, int32_t queue);
    void UnregisterRenderObject(CustomRenderObject* object);
    const std::multimap<int32_t, CustomRenderObject*>& GetRenderObjects() const { return m_RenderObjects; }

    // The node joins the "OnRenderObject" list; its behaviour unlinks it when it leaves its managers.
    void LinkRenderObjectBehaviour(BehaviourListNode& node);
    void RenderOnRenderObject();

    void OnScreenSizeChanged();
    void OnRenderSurfaceDestroyed(RenderSurfaceBase* surface, RenderTexture* texture);
    void OnRenderTextureReleased(RenderTexture* texture);
    void ClearCameraIntermediateRenderers();
    void ClearAllIntermediateRenderers();

private:
    void AddNow(Camera& camera);
    void RemoveNow(int32_t id);
    // Steps 2 of both render operations for one listed camera: current, then set up and cleared.
    void RenderOne(Camera& camera);

    int32_t m_CurrentCamera = 0;
    dynamic_array<int32_t> m_OnScreen;
    dynamic_array<int32_t> m_OffScreen;
    dynamic_array<int32_t> m_PendingAdditions;
    dynamic_array<int32_t> m_PendingRemovals;
    bool m_Rendering = false;
    std::multimap<int32_t, CustomRenderObject*> m_RenderObjects;
    BehaviourListNode m_RenderObjectBehaviours; // list head
};

// Null outside the graphics settings' class lifetime.
CameraRegistry* GetCameraRegistryPtr();
CameraRegistry& GetCameraRegistry();
void CreateCameraRegistry();
void DestroyCameraRegistry();

// Displays: whether one is active and its rendering size (headless: display 0 only, the screen's size).
bool IsDisplayActive(int32_t display);
bool GetDisplayRenderingSize(int32_t display, int32_t& width, int32_t& height);
