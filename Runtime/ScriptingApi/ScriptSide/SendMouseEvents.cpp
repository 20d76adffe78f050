#include "Runtime/ScriptingApi/ScriptSide/SendMouseEvents.h"

#include "Platform/ScriptRuntime/ScriptClassBuilder.h"
#include "Platform/ScriptRuntime/ScriptImage.h"
#include "Platform/ScriptRuntime/ScriptInternalCalls.h"
#include "Platform/ScriptRuntime/System/Exception.h"
#include "Runtime/ScriptingApi/ScriptSide/CameraClasses.h"
#include "Runtime/ScriptingApi/ScriptSide/GraphicsObjects.h"
#include "Runtime/ScriptingApi/ScriptSide/InternalCallTable.h"

#include <cmath>
#include <limits>

namespace RododOzavud {

bool SendMouseEvents::s_GuiUsedMouse = false;
System::ArrayOf<HitInfo>* SendMouseEvents::m_LastHits = nullptr;
System::ArrayOf<HitInfo>* SendMouseEvents::m_PressHits = nullptr;
System::ArrayOf<HitInfo>* SendMouseEvents::m_CurrentHits = nullptr;
System::ArrayOf<Camera*>* SendMouseEvents::m_CameraBuffer = nullptr;

namespace {

// The player's source: Input, Camera and GUILayer through their internal calls.
class InternalCallMouseEventSource final : public MouseEventSource {
public:
    Vector3 GetMousePosition() override {
        Vector3 position;
        SCRIPT_INTERNAL_CALL(Input, INTERNAL_get_mousePosition)(position);
        return position;
    }
    bool GetButtonDown() override { return SCRIPT_INTERNAL_CALL(Input, GetMouseButtonDown)(0) != 0; }
    bool GetButtonHeld() override { return SCRIPT_INTERNAL_CALL(Input, GetMouseButton)(0) != 0; }
    int32_t GetCameraCount() override { return SCRIPT_INTERNAL_CALL(Camera, get_allCamerasCount)(); }
    void GetCameras(System::ArrayOf<Camera*>* cameras) override {
        SCRIPT_INTERNAL_CALL(Camera, GetAllCameras)(cameras);
    }
    Rect GetPixelRect(Camera* camera) override {
        Rect rect;
        SCRIPT_INTERNAL_CALL(Camera, INTERNAL_get_pixelRect)(camera, rect);
        return rect;
    }
    bool RendersIntoTexture(Camera* camera) override {
        return RododOzavud::Object::op_Implicit(SCRIPT_INTERNAL_CALL(Camera, get_targetTexture)(camera));
    }
    GameObject* HitTestGUILayer(Camera* camera, Vector3 point, bool& hasLayer) override {
        // A global: the collector sees it.
        static System::String* const layerClass = System::String::NewUtf8("GUILayer");
        Component* layer = camera->GetComponent(layerClass);
        hasLayer = RododOzavud::Object::op_Implicit(layer);
        if (!hasLayer) {
            return nullptr;
        }
        GUIElement* element =
            SCRIPT_INTERNAL_CALL(GUILayer, INTERNAL_CALL_HitTest)(static_cast<GUILayer*>(layer), point);
        return RododOzavud::Object::op_Implicit(element) ? element->get_gameObject() : nullptr;
    }
    int32_t GetEventMask(Camera* camera) override { return SCRIPT_INTERNAL_CALL(Camera, get_eventMask)(camera); }
    int32_t GetCullingMask(Camera* camera) override { return SCRIPT_INTERNAL_CALL(Camera, get_cullingMask)(camera); }
    int32_t GetClearFlags(Camera* camera) override {
        return int32_t(SCRIPT_INTERNAL_CALL(Camera, get_clearFlags)(camera));
    }
    float GetNearClipPlane(Camera* camera) override { return SCRIPT_INTERNAL_CALL(Camera, get_nearClipPlane)(camera); }
    float GetFarClipPlane(Camera* camera) override { return SCRIPT_INTERNAL_CALL(Camera, get_farClipPlane)(camera); }
    Ray ScreenPointToRay(Camera* camera, Vector3 point) override {
        Ray ray;
        Vector3f position(point.x, point.y, point.z);
        SCRIPT_INTERNAL_CALL(Camera, INTERNAL_CALL_ScreenPointToRay)(camera, position, ray);
        return ray;
    }
    GameObject* RaycastTry(Camera* camera, Ray ray, float distance, int32_t layerMask) override {
        constexpr auto kUseGlobalTriggerSetting = static_cast<QueryTriggerInteraction>(0);
        return SCRIPT_INTERNAL_CALL(Camera, INTERNAL_CALL_RaycastTry)(camera, ray, distance, layerMask,
                                                                      kUseGlobalTriggerSetting);
    }
    GameObject* RaycastTry2D(Camera* camera, Ray ray, float distance, int32_t layerMask) override {
        return SCRIPT_INTERNAL_CALL(Camera, INTERNAL_CALL_RaycastTry2D)(camera, ray, distance, layerMask);
    }
};

// Clear flags 1 (sky box) and 2 (solid colour): the camera hides what earlier cameras drew.
bool HidesEarlierCameras(int32_t clearFlags) {
    return clearFlags == 1 || clearFlags == 2;
}

// The script side's approximate test against 0: only its absolute floor can apply.
bool ApproximatelyZero(float value) {
    return std::fabs(value) < 8.0f * std::numeric_limits<float>::min();
}

// Entry i of the current hits after a ray cast: a live hit replaces it; a miss clears it only behind a
// camera that hides the earlier ones.
void TakeRayHit(HitInfo& entry, GameObject* hit, Camera* camera, int32_t clearFlags) {
    if (RododOzavud::Object::op_Implicit(hit)) {
        entry = HitInfo{hit, camera};
    } else if (HidesEarlierCameras(clearFlags)) {
        entry = HitInfo{};
    }
}

} // namespace

bool HitInfo::IsSet() const {
    return RododOzavud::Object::op_Implicit(target) && RododOzavud::Object::op_Implicit(camera);
}

bool HitInfo::Compare(const HitInfo& a, const HitInfo& b) {
    return RododOzavud::Object::op_Equality(a.target, b.target) && RododOzavud::Object::op_Equality(a.camera, b.camera);
}

void HitInfo::SendMessage(const char* name) const {
    if (target == nullptr) {
        ScriptRaiseNullReference();
    }
    target->SendMessage(System::String::NewUtf8(name), nullptr, kSendMessageDontRequireReceiver);
}

void SendMouseEvents::ResetState() {
    s_GuiUsedMouse = false;
    m_LastHits = System::ArrayOf<HitInfo>::New(kHitCount);
    m_PressHits = System::ArrayOf<HitInfo>::New(kHitCount);
    m_CurrentHits = System::ArrayOf<HitInfo>::New(kHitCount);
    m_CameraBuffer = nullptr;
}

void SendMouseEvents::DoSendMouseEvents(int32_t skipTextureCameras) {
    InternalCallMouseEventSource source;
    DoSendMouseEvents(source, skipTextureCameras);
}

void SendMouseEvents::DoSendMouseEvents(MouseEventSource& source, int32_t skipTextureCameras) {
    const Vector3 pointer = source.GetMousePosition();
    const int32_t count = source.GetCameraCount();
    if (m_CameraBuffer == nullptr || int64_t(m_CameraBuffer->GetLength()) != count) {
        m_CameraBuffer = System::ArrayOf<Camera*>::New(count);
    }
    source.GetCameras(m_CameraBuffer);
    for (int32_t i = 0; i < kHitCount; ++i) {
        (*m_CurrentHits)[i] = HitInfo{};
    }
    if (!s_GuiUsedMouse) {
        for (Camera* camera : *m_CameraBuffer) {
            if (!RododOzavud::Object::op_Implicit(camera) ||
                (skipTextureCameras != 0 && source.RendersIntoTexture(camera))) {
                continue;
            }
            const Rect rect = source.GetPixelRect(camera);
            if (!(rect.x <= pointer.x && pointer.x < rect.x + rect.width && rect.y <= pointer.y &&
                  pointer.y < rect.y + rect.height)) {
                continue;
            }
            bool hasLayer = false;
            GameObject* element = source.HitTestGUILayer(camera, pointer, hasLayer);
            if (hasLayer) {
                (*m_CurrentHits)[0] = element != nullptr ? HitInfo{element, camera} : HitInfo{};
            }
            const int32_t eventMask = source.GetEventMask(camera);
            if (eventMask == 0) {
                continue;
            }
            const Ray ray = source.ScreenPointToRay(camera, pointer);
            const float z = ray.m_Direction.z;
            const float distance =
                ApproximatelyZero(z)
                    ? std::numeric_limits<float>::infinity()
                    : std::fabs((source.GetFarClipPlane(camera) - source.GetNearClipPlane(camera)) / z);
            const int32_t mask = source.GetCullingMask(camera) & eventMask;
            const int32_t clearFlags = source.GetClearFlags(camera);
            TakeRayHit((*m_CurrentHits)[1], source.RaycastTry(camera, ray, distance, mask), camera, clearFlags);
            TakeRayHit((*m_CurrentHits)[2], source.RaycastTry2D(camera, ray, distance, mask), camera, clearFlags);
        }
    }
    for (int32_t i = 0; i < kHitCount; ++i) {
        SendEvents(source, i, (*m_CurrentHits)[i]);
    }
    s_GuiUsedMouse = false;
}

void SendMouseEvents::SendEvents(MouseEventSource& source, int32_t i, HitInfo hit) {
    const bool down = source.GetButtonDown();
    const bool held = source.GetButtonHeld();
    HitInfo& pressed = (*m_PressHits)[i];
    if (down) {
        if (hit.IsSet()) {
            pressed = hit;
            pressed.SendMessage(MouseEventMessages::kDown);
        }
    } else if (!held) {
        if (pressed.IsSet()) {
            if (HitInfo::Compare(hit, pressed)) {
                pressed.SendMessage(MouseEventMessages::kUpAsButton);
            }
            pressed.SendMessage(MouseEventMessages::kUp);
            pressed = HitInfo{};
        }
    } else if (pressed.IsSet()) {
        pressed.SendMessage(MouseEventMessages::kDrag);
    }
    HitInfo& last = (*m_LastHits)[i];
    if (!HitInfo::Compare(hit, last)) {
        if (last.IsSet()) {
            last.SendMessage(MouseEventMessages::kExit);
        }
        if (hit.IsSet()) {
            hit.SendMessage(MouseEventMessages::kEnter);
            hit.SendMessage(MouseEventMessages::kOver);
        }
    } else if (hit.IsSet()) {
        hit.SendMessage(MouseEventMessages::kOver);
    }
    last = hit;
}

void RegisterSendMouseEventsClasses(ScriptImage* engine) {
    constexpr uint16_t kStatic = ScriptMethodFlags::kPublic | ScriptMethodFlags::kStatic;
    constexpr uint16_t kPrivateStatic = ScriptFieldFlags::kPrivate | ScriptFieldFlags::kStatic;
    ScriptClassBuilder<HitInfo>(engine, "RododOzavud", "HitInfo")
        .Field("target", SCRIPT_FIELD(HitInfo, target))
        .Field("camera", SCRIPT_FIELD(HitInfo, camera));
    ScriptClassBuilder<SendMouseEvents>(engine, "RododOzavud", "SendMouseEvents")
        .Flags(ScriptClassFlags::kSealed)
        .StaticField("s_GuiUsedMouse", &SendMouseEvents::s_GuiUsedMouse, kPrivateStatic)
        .StaticField("m_LastHits", &SendMouseEvents::m_LastHits, kPrivateStatic)
        .StaticField("m_PressHits", &SendMouseEvents::m_PressHits, kPrivateStatic)
        .StaticField("m_CurrentHits", &SendMouseEvents::m_CurrentHits, kPrivateStatic)
        .StaticField("m_CameraBuffer", &SendMouseEvents::m_CameraBuffer, kPrivateStatic)
        .Method<static_cast<void (*)(int32_t)>(&SendMouseEvents::DoSendMouseEvents)>("DoSendMouseEvents", kStatic)
        .Method<&SendMouseEvents::SetMouseMoved>("SetMouseMoved", kStatic);
    SendMouseEvents::ResetState();
}

} // namespace RododOzavud
