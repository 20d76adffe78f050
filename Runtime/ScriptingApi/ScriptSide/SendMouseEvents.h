#pragma once

// Mouse events for game objects: once per frame the player loop calls DoSendMouseEvents by name, which
// finds, for each of three kinds of hit (GUI element, 3D physics, 2D physics), the game object under the
// pointer in which camera, and sends the seven pointer messages by comparing this frame's hits with the
// last frame's and with the hits at the last press. Cameras are looked at in the order of the camera list,
// a later one overwriting what an earlier one found.

#include "Platform/ScriptRuntime/System/Array.h"
#include "Platform/ScriptRuntime/System/Object.h"
#include "Runtime/ScriptingApi/ScriptSide/CameraClasses.h"
#include "Runtime/ScriptingApi/ScriptSide/EngineObjects.h"
#include "Runtime/ScriptingApi/ScriptSide/GeometryTypes.h"
#include "Runtime/ScriptingApi/ScriptSide/MathTypes.h"

#include <cstdint>

class ScriptImage;

namespace RododOzavud {

// The seven pointer messages, sent by name, with no argument, to the game object hit.
struct MouseEventMessages {
    static constexpr const char* kDown = "OnMouseDown";
    static constexpr const char* kUpAsButton = "OnMouseUpAsButton";
    static constexpr const char* kUp = "OnMouseUp";
    static constexpr const char* kDrag = "OnMouseDrag";
    static constexpr const char* kEnter = "OnMouseEnter";
    static constexpr const char* kOver = "OnMouseOver";
    static constexpr const char* kExit = "OnMouseExit";
};

// What the pointer lies over: a game object and the camera that saw it there (both may be null).
struct HitInfo {
    GameObject* target = nullptr;
    Camera* camera = nullptr;

    // Both there and alive.
    bool IsSet() const;
    static bool Compare(const HitInfo& a, const HitInfo& b);
    // "SendMessage" on the target, no receiver required; a null target raises the null-reference error.
    void SendMessage(const char* name) const;
};

// What one pass reads about the pointer, button 0 and the cameras. The player's pass reads it through
// the internal calls of Input, Camera and GUILayer; tests give their own.
class MouseEventSource {
public:
    virtual Vector3 GetMousePosition() = 0;
    virtual bool GetButtonDown() = 0; // went down this frame
    virtual bool GetButtonHeld() = 0; // held or went down
    virtual int32_t GetCameraCount() = 0;
    // Fills the array (of the count's length) with the cameras in list order.
    virtual void GetCameras(System::ArrayOf<Camera*>* cameras) = 0;
    virtual Rect GetPixelRect(Camera* camera) = 0;
    // Its target texture, when it has a live one.
    virtual bool RendersIntoTexture(Camera* camera) = 0;
    // The game object of the GUI element under the point; null when none is. `hasLayer` tells whether the
    // camera has a live GUI layer at all.
    virtual GameObject* HitTestGUILayer(Camera* camera, Vector3 point, bool& hasLayer) = 0;
    virtual int32_t GetEventMask(Camera* camera) = 0;
    virtual int32_t GetCullingMask(Camera* camera) = 0;
    virtual int32_t GetClearFlags(Camera* camera) = 0;
    virtual float GetNearClipPlane(Camera* camera) = 0;
    virtual float GetFarClipPlane(Camera* camera) = 0;
    virtual Ray ScreenPointToRay(Camera* camera, Vector3 point) = 0;
    virtual GameObject* RaycastTry(Camera* camera, Ray ray, float distance, int32_t layerMask) = 0;
    virtual GameObject* RaycastTry2D(Camera* camera, Ray ray, float distance, int32_t layerMask) = 0;

protected:
    ~MouseEventSource() = default;
};

class SendMouseEvents final : public System::Object {
    SCRIPT_OBJECT(SendMouseEvents, System::Object)

public:
    static constexpr int32_t kHitCount = 3; // 0 GUI element, 1 3D physics, 2 2D physics

    // One pass over the cameras and the three dispatches; cameras rendering into textures are left out
    // when skipTextureCameras is not 0.
    static void DoSendMouseEvents(int32_t skipTextureCameras);
    static void DoSendMouseEvents(MouseEventSource& source, int32_t skipTextureCameras);
    // The immediate-mode GUI used the pointer: the next pass finds no hits.
    static void SetMouseMoved() { s_GuiUsedMouse = true; }

    static bool s_GuiUsedMouse;
    static System::ArrayOf<HitInfo>* m_LastHits;
    static System::ArrayOf<HitInfo>* m_PressHits;
    static System::ArrayOf<HitInfo>* m_CurrentHits;
    static System::ArrayOf<Camera*>* m_CameraBuffer;

    // The static constructor's state: no hits, no camera buffer.
    static void ResetState();

private:
    static void SendEvents(MouseEventSource& source, int32_t i, HitInfo hit);
};

void RegisterSendMouseEventsClasses(ScriptImage* engine);

} // namespace RododOzavud
