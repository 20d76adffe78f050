#include "Runtime/Camera/CameraRegistry.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraSetup.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/LightingServices.h"
#include "Runtime/Graphics/Texture/ScreenManager.h"
#include "Runtime/Logging/Assert.h"
#include "Runtime/Player/BehaviourRenderHooks.h"
#include "Runtime/Player/PlayerHooks.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <algorithm>

namespace {

CameraRegistry* gRegistry = nullptr;

Camera* FindCamera(int32_t id) {
    return dynamic_cast<Camera*>(FindObjectByInstanceID(id));
}

void RemoveAll(dynamic_array<int32_t>& list, int32_t id) {
    int32_t* end = std::remove(list.begin(), list.end(), id);
    list.resize_uninitialized(size_t(end - list.begin()));
}

void InsertAt(dynamic_array<int32_t>& list, size_t index, int32_t id) {
    list.push_back(id);
    std::rotate(list.begin() + index, list.end() - 1, list.end());
}

void MakeEmptyList(BehaviourListNode& head) {
    head.previous = &head;
    head.next = &head;
}

void Append(BehaviourListNode& head, BehaviourListNode& node) {
    node.previous = head.previous;
    node.next = &head;
    head.previous->next = &node;
    head.previous = &node;
}

} // namespace

CameraRegistry::CameraRegistry() {
    MakeEmptyList(m_RenderObjectBehaviours);
}

CameraRegistry::~CameraRegistry() {
    // The behaviours still listed keep nodes that must not point at a freed head.
    while (m_RenderObjectBehaviours.next != &m_RenderObjectBehaviours) {
        m_RenderObjectBehaviours.next->Unlink();
    }
}

Camera* CameraRegistry::GetCurrentCamera() const {
    return m_CurrentCamera != 0 ? FindCamera(m_CurrentCamera) : nullptr;
}

void CameraRegistry::SetCurrentCamera(Camera* camera) {
    m_CurrentCamera = camera != nullptr ? camera->GetInstanceID() : 0;
}

void CameraRegistry::AddCamera(Camera& camera) {
    const int32_t id = camera.GetInstanceID();
    if (m_Rendering) {
        RemoveAll(m_PendingRemovals, id);
        m_PendingAdditions.push_back(id);
        return;
    }
    AddNow(camera);
}

void CameraRegistry::AddNow(Camera& camera) {
    const int32_t id = camera.GetInstanceID();
    RemoveAll(m_PendingAdditions, id);
    RemoveAll(m_PendingRemovals, id);
    RemoveAll(m_OnScreen, id);
    RemoveAll(m_OffScreen, id);
    dynamic_array<int32_t>& list = camera.HasTargetTexture() ? m_OffScreen : m_OnScreen;
    size_t index = list.size();
    for (size_t i = 0; i < list.size(); ++i) {
        Camera* listed = FindCamera(list[i]);
        if (listed != nullptr && listed->GetDepth() > camera.GetDepth()) {
            index = i;
            break;
        }
    }
    InsertAt(list, index, id);
}

void CameraRegistry::RemoveCamera(Camera& camera) {
    const int32_t id = camera.GetInstanceID();
    RemoveAll(m_PendingAdditions, id);
    RemoveAll(m_PendingRemovals, id);
    if (m_Rendering) {
        m_PendingRemovals.push_back(id);
    } else {
        RemoveNow(id);
    }
    if (m_CurrentCamera == id) {
        m_CurrentCamera = m_OnScreen.empty() ? 0 : m_OnScreen[0];
    }
}

void CameraRegistry::RemoveNow(int32_t id) {
    RemoveAll(m_OnScreen, id);
    RemoveAll(m_OffScreen, id);
}

void CameraRegistry::ApplyPendingChanges() {
    VESPRIN_ASSERT(!m_Rendering, "pending camera changes applied during a render");
    dynamic_array<int32_t> removals = m_PendingRemovals;
    m_PendingRemovals.clear();
    for (int32_t id : removals) {
        RemoveNow(id);
    }
    dynamic_array<int32_t> additions = m_PendingAdditions;
    m_PendingAdditions.clear();
    for (int32_t id : additions) {
        if (Camera* camera = FindCamera(id)) {
            AddNow(*camera);
        }
    }
}

void CameraRegistry::RenderOne(Camera& camera) {
    m_CurrentCamera = camera.GetInstanceID();
    CullResults results;
    Camera::StandardCull(camera, results);
    Camera::StandardRender(camera, results, GetSharedPassContext(), kRenderSetupTarget);
}

void CameraRegistry::RenderOffscreenCameras() {
    m_Rendering = true;
    // A copy: the list itself only changes once the operation ends, but a callback may still read it.
    const dynamic_array<int32_t> cameras = m_OffScreen;
    for (int32_t id : cameras) {
        Camera* camera = FindCamera(id);
        if (camera == nullptr) {
            m_CurrentCamera = 0;
            continue;
        }
        RenderOne(*camera);
    }
    GetLightingServices().updateRealtimeReflectionProbes();
    m_Rendering = false;
    ApplyPendingChanges();
}

void CameraRegistry::RenderCameras(int32_t display) {
    m_Rendering = true;
    const dynamic_array<int32_t> cameras = m_OnScreen;
    for (int32_t id : cameras) {
        Camera* camera = FindCamera(id);
        if (camera == nullptr || camera->GetTargetDisplay() != display || !IsDisplayActive(display)) {
            continue;
        }
        RenderOne(*camera);
    }
    m_Rendering = false;
    ApplyPendingChanges();
}

std::vector<Camera*> CameraRegistry::GetAllCameras() const {
    std::vector<Camera*> cameras;
    for (const dynamic_array<int32_t>* list : {&m_OnScreen, &m_OffScreen}) {
        for (int32_t id : *list) {
            if (Camera* camera = FindCamera(id)) {
                cameras.push_back(camera);
            }
        }
    }
    return cameras;
}

void CameraRegistry::RegisterRenderObject(CustomRenderObject* object, int32_t queue) {
    m_RenderObjects.emplace(queue, object); // after the entries of an equal queue
}

void CameraRegistry::UnregisterRenderObject(CustomRenderObject* object) {
    for (auto it = m_RenderObjects.begin(); it != m_RenderObjects.end();) {
        it = it->second == object ? m_RenderObjects.erase(it) : std::next(it);
    }
}

void CameraRegistry::LinkRenderObjectBehaviour(BehaviourListNode& node) {
    node.Unlink();
    Append(m_RenderObjectBehaviours, node);
}

void CameraRegistry::RenderOnRenderObject() {
    // Detach the list, then move one behaviour back at a time before calling it: a behaviour that
    // unlinks or relinks itself during its call neither breaks the walk nor runs twice.
    BehaviourListNode pending;
    MakeEmptyList(pending);
    if (m_RenderObjectBehaviours.next != &m_RenderObjectBehaviours) {
        pending.next = m_RenderObjectBehaviours.next;
        pending.previous = m_RenderObjectBehaviours.previous;
        pending.next->previous = &pending;
        pending.previous->next = &pending;
        MakeEmptyList(m_RenderObjectBehaviours);
    }
    auto call = GetBehaviourRenderHooks().callRenderObject;
    while (pending.next != &pending) {
        BehaviourListNode* node = pending.next;
        node->Unlink();
        Append(m_RenderObjectBehaviours, *node);
        if (call != nullptr && node->behaviour != nullptr) {
            call(*node->behaviour);
        }
    }
}

void CameraRegistry::OnScreenSizeChanged() {
    for (int32_t id : m_OnScreen) {
        if (Camera* camera = FindCamera(id)) {
            camera->ResetAspectIfImplicit();
        }
    }
}

void CameraRegistry::OnRenderSurfaceDestroyed(RenderSurfaceBase* surface, RenderTexture* texture) {
    for (const dynamic_array<int32_t>* list : {&m_OffScreen, &m_OnScreen}) {
        const dynamic_array<int32_t> ids = *list;
        for (int32_t id : ids) {
            if (Camera* camera = FindCamera(id)) {
                camera->OnRenderSurfaceDestroyed(surface, texture);
            }
        }
    }
}

void CameraRegistry::OnRenderTextureReleased(RenderTexture* texture) {
    // Releasing moves the camera to the on-screen list, so walk a copy.
    const dynamic_array<int32_t> ids = m_OffScreen;
    for (int32_t id : ids) {
        if (Camera* camera = FindCamera(id)) {
            camera->OnRenderTextureReleased(texture);
        }
    }
}

void CameraRegistry::ClearCameraIntermediateRenderers() {
    for (const dynamic_array<int32_t>* list : {&m_OffScreen, &m_OnScreen}) {
        for (int32_t id : *list) {
            if (Camera* camera = FindCamera(id)) {
                camera->GetIntermediateRenderers().ClearFrom(0);
            }
        }
    }
}

void CameraRegistry::ClearAllIntermediateRenderers() {
    GetIntermediateRendererList().ClearFrom(0);
    ClearCameraIntermediateRenderers();
}

CameraRegistry* GetCameraRegistryPtr() {
    return gRegistry;
}

CameraRegistry& GetCameraRegistry() {
    VESPRIN_ASSERT(gRegistry != nullptr, "the camera registry is used outside the graphics settings' lifetime");
    return *gRegistry;
}

void CreateCameraRegistry() {
    if (gRegistry == nullptr) {
        gRegistry = new CameraRegistry();
    }
}

void DestroyCameraRegistry() {
    delete gRegistry;
    gRegistry = nullptr;
}

bool IsDisplayActive(int32_t display) {
    if (auto active = GetPlatformShellHooks().isDisplayActive) {
        return active(display);
    }
    return display == 0;
}

bool GetDisplayRenderingSize(int32_t display, int32_t& width, int32_t& height) {
    if (auto size = GetPlatformShellHooks().displayRenderingSize) {
        return size(display, width, height);
    }
    ScreenManager* screen = GetScreenManagerOrNull();
    if (display != 0 || screen == nullptr) {
        return false;
    }
    width = screen->GetWidth();
    height = screen->GetHeight();
    return true;
}
