#include "Runtime/ScriptingApi/Bindings/CameraBindings.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/GameObjects/GameObjectUtility.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/ScriptingApi/Bindings/BindingsUtility.h"
#include "Runtime/ScriptingApi/Bindings/CommandBufferListBindings.h"
#include "Runtime/ScriptingApi/Bindings/RendererBindingsInternal.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderRuntime/Shader.h"

#include <cmath>
#include <cstring>

namespace CameraBindings {

namespace {

using Self = RododOzavud::Camera*;
using RododOzavud::Rendering::CameraEvent;
using RododOzavud::Rendering::CommandBuffer;

constexpr const char* kCameraEvent = "CameraEvent";
constexpr uint32_t kIgnoreRaycastLayerBit = 1u << 2;

::Camera& Native(Self self) {
    return *ScriptingObjectToNative<::Camera>(self);
}

// The graphics classes' script wrappers are engine-object wrappers whatever their script class.
template <class T, class Wrapper>
T* NativeOrNull(Wrapper* wrapper) {
    return static_cast<T*>(ScriptingWrapperNative(reinterpret_cast<RododOzavud::Object*>(wrapper)));
}

Rectf ToEngine(const RododOzavud::Rect& r) {
    return Rectf(r.x, r.y, r.width, r.height);
}
RododOzavud::Rect ToScript(const Rectf& r) {
    RododOzavud::Rect out;
    out.x = r.x, out.y = r.y, out.width = r.width, out.height = r.height;
    return out;
}
// Both column-major: the layouts match.
Matrix4x4f ToEngine(const RododOzavud::Matrix4x4& m) {
    Matrix4x4f out;
    std::memcpy(out.m_Data, m.m, sizeof(out.m_Data));
    return out;
}
RododOzavud::Matrix4x4 ToScript(const Matrix4x4f& m) {
    RododOzavud::Matrix4x4 out;
    std::memcpy(out.m, m.m_Data, sizeof(out.m));
    return out;
}
RododOzavud::Vector3 ToScript(const Vector3f& v) {
    return {v.x, v.y, v.z};
}
Vector3f ToEngine(const RododOzavud::Vector3& v) {
    return {v.x, v.y, v.z};
}
RododOzavud::Ray ToScript(const Ray& ray) {
    RododOzavud::Ray out;
    out.m_Origin = ToScript(ray.m_Origin);
    out.m_Direction = ToScript(ray.m_Direction);
    return out;
}

CameraRenderBuffer ToEngine(const RododOzavud::RenderBuffer& buffer) {
    return CameraRenderBuffer{buffer.m_RenderTextureInstanceID, static_cast<RenderSurfaceBase*>(buffer.m_BufferPtr)};
}

// The registry's cameras, on-screen ones first, into `out` from index 0; later elements become null.
void FillCameras(System::ArrayOf<Self>& out) {
    const CameraRegistry* registry = GetCameraRegistryPtr();
    int64_t at = 0;
    if (registry != nullptr) {
        for (const dynamic_array<int32_t>* list : {&registry->GetOnScreenCameras(), &registry->GetOffScreenCameras()}) {
            for (int32_t id : *list) {
                out[at++] = static_cast<Self>(ScriptingObjectFromInstanceID(id));
            }
        }
    }
    for (const auto length = static_cast<int64_t>(out.GetLength()); at < length; ++at) {
        out[at] = nullptr;
    }
}

int32_t CameraCount() {
    const CameraRegistry* registry = GetCameraRegistryPtr();
    return registry != nullptr ? static_cast<int32_t>(registry->GetAllCamerasCount()) : 0;
}

void RenderWith(Self self, uint32_t flags, RododOzavud::Shader* shader, System::String* tag) {
    ::Camera& camera = Native(self);
    const std::string text = System::String::ToUtf8(tag);
    ::Camera::RenderOnRequest(camera, flags, NativeOrNull<::Shader>(shader), text.c_str());
}

template <class Wrapper>
bool RenderToCubemap(Self self, Wrapper* target, int32_t faceMask) {
    ::Camera& camera = Native(self);
    auto* texture = NativeOrNull<::Texture>(target);
    if (texture == nullptr) {
        ReportError("Cubemap must not be null", 0);
        return false;
    }
    return ::Camera::RenderToCubemap(camera, texture, faceMask);
}

// The ray's direction made unit length; false when it is too short to have one.
bool UnitRay(const RododOzavud::Ray& ray, Vector3f& origin, Vector3f& direction) {
    origin = ToEngine(ray.m_Origin);
    direction = ToEngine(ray.m_Direction);
    const float length = Magnitude(direction);
    if (!(length > 0.00001f)) {
        return false;
    }
    direction = direction / length;
    return true;
}

// Mouse events look only at layers the camera both draws and takes events from, never "Ignore Raycast".
uint32_t MouseEventMask(::Camera& camera) {
    return camera.GetCullingMask() & camera.GetEventMask() & ~kIgnoreRaycastLayerBit;
}

RododOzavud::GameObject* HitGameObject(bool hit, const PhysicsRaycastHit& record) {
    if (!hit || record.collider == nullptr) {
        return nullptr;
    }
    return ScriptingWrapperOf<RododOzavud::GameObject>(record.collider->GetGameObjectPtr());
}

float Sign(float v) {
    return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
}

} // namespace

// ---- Plain settings

#define CAMERA_ACCESSORS(Name, Type, Get, Set)                                                                         \
    Type get_##Name(Self self) {                                                                                       \
        return static_cast<Type>(Native(self).Get());                                                                  \
    }                                                                                                                  \
    void set_##Name(Self self, Type value) {                                                                           \
        Native(self).Set(value);                                                                                       \
    }
#define CAMERA_BOOL_ACCESSORS(Name, Get, Set)                                                                          \
    ScriptBool get_##Name(Self self) {                                                                                 \
        return ToScriptBool(Native(self).Get());                                                                       \
    }                                                                                                                  \
    void set_##Name(Self self, ScriptBool value) {                                                                     \
        Native(self).Set(value != kScriptFalse);                                                                       \
    }
CAMERA_ACCESSORS(fieldOfView, float, GetFieldOfView, SetFieldOfView)
CAMERA_ACCESSORS(nearClipPlane, float, GetNear, SetNear)
CAMERA_ACCESSORS(farClipPlane, float, GetFar, SetFar)
CAMERA_ACCESSORS(orthographicSize, float, GetOrthographicSize, SetOrthographicSize)
CAMERA_ACCESSORS(depth, float, GetDepth, SetDepth)
CAMERA_ACCESSORS(aspect, float, GetAspect, SetAspect)
CAMERA_ACCESSORS(stereoSeparation, float, GetStereoSeparation, SetStereoSeparation)
CAMERA_ACCESSORS(stereoConvergence, float, GetStereoConvergence, SetStereoConvergence)
CAMERA_ACCESSORS(targetDisplay, int32_t, GetTargetDisplay, SetTargetDisplay)
CAMERA_BOOL_ACCESSORS(orthographic, GetOrthographic, SetOrthographic)
CAMERA_BOOL_ACCESSORS(stereoMirrorMode, GetStereoMirrorMode, SetStereoMirrorMode)
CAMERA_BOOL_ACCESSORS(useOcclusionCulling, GetUseOcclusionCulling, SetUseOcclusionCulling)
CAMERA_BOOL_ACCESSORS(layerCullSpherical, GetLayerCullSpherical, SetLayerCullSpherical)
CAMERA_BOOL_ACCESSORS(clearStencilAfterLightingPass, GetClearStencilAfterLightingPass, SetClearStencilAfterLightingPass)
#undef CAMERA_BOOL_ACCESSORS
#undef CAMERA_ACCESSORS

// Enumerations and masks cross as their 32-bit values.
#define CAMERA_CAST_ACCESSORS(Name, Type, Stored, Get, Set)                                                            \
    Type get_##Name(Self self) {                                                                                       \
        return static_cast<Type>(Native(self).Get());                                                                  \
    }                                                                                                                  \
    void set_##Name(Self self, Type value) {                                                                           \
        Native(self).Set(static_cast<Stored>(value));                                                                  \
    }
CAMERA_CAST_ACCESSORS(renderingPath, RododOzavud::RenderingPath, int32_t, GetRenderingPath, SetRenderingPath)
CAMERA_CAST_ACCESSORS(opaqueSortMode, RododOzavud::Rendering::OpaqueSortMode, int32_t, GetOpaqueSortMode,
                      SetOpaqueSortMode)
CAMERA_CAST_ACCESSORS(transparencySortMode, RododOzavud::TransparencySortMode, int32_t, GetTransparencySortMode,
                      SetTransparencySortMode)
CAMERA_CAST_ACCESSORS(cullingMask, int32_t, uint32_t, GetCullingMask, SetCullingMask)
CAMERA_CAST_ACCESSORS(eventMask, int32_t, uint32_t, GetEventMask, SetEventMask)
CAMERA_CAST_ACCESSORS(clearFlags, RododOzavud::CameraClearFlags, uint32_t, GetClearFlags, SetClearFlags)
CAMERA_CAST_ACCESSORS(cameraType, RododOzavud::CameraType, int32_t, GetCameraType, SetCameraType)
CAMERA_CAST_ACCESSORS(depthTextureMode, RododOzavud::DepthTextureMode, uint32_t, GetDepthTextureMode,
                      SetDepthTextureMode)
#undef CAMERA_CAST_ACCESSORS

RododOzavud::RenderingPath get_actualRenderingPath(Self self) {
    return static_cast<RododOzavud::RenderingPath>(Native(self).CalculateRenderingPath());
}

// The decision in effect, not the stored request.
ScriptBool get_hdr(Self self) {
    return ToScriptBool(Native(self).IsHDRActive());
}
void set_hdr(Self self, ScriptBool value) {
    Native(self).SetHDR(value != kScriptFalse);
}

System::ArrayOf<System::String*>* GetHDRWarnings(Self self) {
    const std::vector<EngineString> warnings = Native(self).GetHDRWarnings();
    auto* result = System::ArrayOf<System::String*>::New(static_cast<int64_t>(warnings.size()));
    for (size_t i = 0; i < warnings.size(); ++i) {
        (*result)[static_cast<int64_t>(i)] = System::String::NewUtf8(warnings[i].c_str());
    }
    return result;
}

int32_t get_PreviewCullingLayer() {
    return 31;
}

ScriptBool IsFiltered(Self self, RododOzavud::GameObject*) {
    Native(self);
    return kScriptTrue;
}

ScriptBool get_stereoEnabled(Self self) {
    return ToScriptBool(Native(self).GetStereoEnabled());
}

// ---- Colours, rectangles, targets

void INTERNAL_get_backgroundColor(Self self, RododOzavud::Color& value) {
    value = ToScript<RododOzavud::Color>(ColorRGBAf(Native(self).GetBackgroundColor()));
}
void INTERNAL_set_backgroundColor(Self self, RododOzavud::Color& value) {
    Native(self).SetBackgroundColor(SavedColor(value.r, value.g, value.b, value.a));
}

void INTERNAL_get_rect(Self self, RododOzavud::Rect& value) {
    value = ToScript(Native(self).GetNormalizedViewportRect());
}
void INTERNAL_set_rect(Self self, RododOzavud::Rect& value) {
    Native(self).SetNormalizedViewportRect(ToEngine(value));
}
void INTERNAL_get_pixelRect(Self self, RododOzavud::Rect& value) {
    value = ToScript(Native(self).GetPixelRect());
}
void INTERNAL_set_pixelRect(Self self, RododOzavud::Rect& value) {
    Native(self).SetPixelRect(ToEngine(value));
}
int32_t get_pixelWidth(Self self) {
    return Native(self).GetPixelWidth();
}
int32_t get_pixelHeight(Self self) {
    return Native(self).GetPixelHeight();
}

RododOzavud::RenderTexture* get_targetTexture(Self self) {
    return reinterpret_cast<RododOzavud::RenderTexture*>(GetOrCreateManagedWrapper(Native(self).GetTargetTexture()));
}
void set_targetTexture(Self self, RododOzavud::RenderTexture* value) {
    ::Camera& camera = Native(self);
    camera.SetTargetTexture(NativeOrNull<::RenderTexture>(value));
}

void SetTargetBuffersImpl(Self self, RododOzavud::RenderBuffer& color, RododOzavud::RenderBuffer& depth) {
    ::Camera& camera = Native(self);
    const CameraRenderBuffer colors[1] = {ToEngine(color)};
    camera.SetTargetBuffers(1, colors, ToEngine(depth));
}

void SetTargetBuffersMRTImpl(Self self, System::ArrayOf<RododOzavud::RenderBuffer>* color,
                             RododOzavud::RenderBuffer& depth) {
    ::Camera& camera = Native(self);
    const int64_t count = color != nullptr ? static_cast<int64_t>(color->GetLength()) : 0;
    if (count < 1 || count > ::Camera::kMaxColorBuffers) {
        ReportError("Invalid color buffer count for SetTargetBuffers", 0);
        return;
    }
    CameraRenderBuffer colors[::Camera::kMaxColorBuffers];
    for (int64_t i = 0; i < count; ++i) {
        colors[i] = ToEngine((*color)[i]);
    }
    camera.SetTargetBuffers(static_cast<int32_t>(count), colors, ToEngine(depth));
}

// ---- Matrices

void INTERNAL_get_cameraToWorldMatrix(Self self, RododOzavud::Matrix4x4& value) {
    value = ToScript(Native(self).GetCameraToWorldMatrix());
}
void INTERNAL_get_worldToCameraMatrix(Self self, RododOzavud::Matrix4x4& value) {
    value = ToScript(Native(self).GetWorldToCameraMatrix());
}
void INTERNAL_set_worldToCameraMatrix(Self self, RododOzavud::Matrix4x4& value) {
    Native(self).SetWorldToCameraMatrix(ToEngine(value));
}
void INTERNAL_get_projectionMatrix(Self self, RododOzavud::Matrix4x4& value) {
    value = ToScript(Native(self).GetProjectionMatrix());
}
void INTERNAL_set_projectionMatrix(Self self, RododOzavud::Matrix4x4& value) {
    Native(self).SetProjectionMatrix(ToEngine(value));
}
void INTERNAL_CALL_ResetWorldToCameraMatrix(Self self) {
    Native(self).ResetWorldToCameraMatrix();
}
void INTERNAL_CALL_ResetProjectionMatrix(Self self) {
    Native(self).ResetProjectionMatrix();
}
void INTERNAL_CALL_ResetAspect(Self self) {
    Native(self).ResetAspect();
}
void INTERNAL_CALL_ResetFieldOfView(Self self) {
    Native(self).ResetFieldOfView();
}
void INTERNAL_get_velocity(Self self, Vector3f& value) {
    value = Native(self).GetVelocity();
}

void INTERNAL_CALL_SetStereoViewMatrices(Self self, RododOzavud::Matrix4x4& left, RododOzavud::Matrix4x4& right) {
    Native(self).SetStereoViewMatrices(ToEngine(left), ToEngine(right));
}
void ResetStereoViewMatrices(Self self) {
    Native(self).ResetStereoViewMatrices();
}
void INTERNAL_CALL_SetStereoProjectionMatrices(Self self, RododOzavud::Matrix4x4& left, RododOzavud::Matrix4x4& right) {
    Native(self).SetStereoProjectionMatrices(ToEngine(left), ToEngine(right));
}
void ResetStereoProjectionMatrices(Self self) {
    Native(self).ResetStereoProjectionMatrices();
}

// ---- Conversions

void INTERNAL_CALL_WorldToScreenPoint(Self self, Vector3f& position, Vector3f& value) {
    value = Native(self).WorldToScreenPoint(position);
}
void INTERNAL_CALL_WorldToViewportPoint(Self self, Vector3f& position, Vector3f& value) {
    value = Native(self).WorldToViewportPoint(position);
}
void INTERNAL_CALL_ViewportToWorldPoint(Self self, Vector3f& position, Vector3f& value) {
    value = Native(self).ViewportToWorldPoint(position);
}
void INTERNAL_CALL_ScreenToWorldPoint(Self self, Vector3f& position, Vector3f& value) {
    value = Native(self).ScreenToWorldPoint(position);
}
void INTERNAL_CALL_ScreenToViewportPoint(Self self, Vector3f& position, Vector3f& value) {
    value = Native(self).ScreenToViewportPoint(position);
}
void INTERNAL_CALL_ViewportToScreenPoint(Self self, Vector3f& position, Vector3f& value) {
    value = Native(self).ViewportToScreenPoint(position);
}
void INTERNAL_CALL_ViewportPointToRay(Self self, Vector3f& position, RododOzavud::Ray& value) {
    value = ToScript(Native(self).ViewportPointToRay(Vector2f(position.x, position.y)));
}
void INTERNAL_CALL_ScreenPointToRay(Self self, Vector3f& position, RododOzavud::Ray& value) {
    value = ToScript(Native(self).ScreenPointToRay(Vector2f(position.x, position.y)));
}

// ---- Finding cameras

// Scripts see the tagged cameras in the order their objects were last activated or tagged. The object
// model inserts a newly linked object at the front of its active list, so that order is the list read
// from its back. Nothing is cached: every call searches again.
Self get_main() {
    constexpr uint16_t kMainCameraTag = 5;
    dynamic_array<GameObject*> tagged(kMemTempAlloc);
    GameObject::ActiveLink& list = GetActiveGameObjectList(0);
    for (GameObject::ActiveLink* link = list.previous; link != nullptr && link != &list; link = link->previous) {
        if (link->owner->GetTag() == kMainCameraTag) {
            tagged.push_back(link->owner);
        }
    }
    for (GameObject* gameObject : tagged) {
        auto* camera = static_cast<::Camera*>(gameObject->QueryComponentByClassID(::Camera::kClassID));
        if (camera != nullptr && camera->GetEnabled()) {
            return ScriptingWrapperOf<RododOzavud::Camera>(camera);
        }
    }
    return nullptr;
}

Self get_current() {
    const CameraRegistry* registry = GetCameraRegistryPtr();
    return registry != nullptr ? ScriptingWrapperOf<RododOzavud::Camera>(registry->GetCurrentCamera()) : nullptr;
}

int32_t get_allCamerasCount() {
    return CameraCount();
}

System::ArrayOf<Self>* get_allCameras() {
    auto* result = System::ArrayOf<Self>::New(CameraCount());
    FillCameras(*result);
    return result;
}

int32_t GetAllCameras(System::ArrayOf<Self>* cameras) {
    ScriptingNullCheck(cameras);
    const int32_t count = CameraCount();
    if (cameras->GetLength() < static_cast<size_t>(count)) {
        RaiseArgumentException("Passed in array to fill with cameras is to small to hold the number of cameras. Use "
                               "Camera.allCamerasCount to get the needed size.");
    }
    FillCameras(*cameras);
    return count;
}

// ---- Rendering

void Render(Self self) {
    RenderWith(self, kRenderSetupTarget, nullptr, nullptr);
}
void RenderWithShader(Self self, RododOzavud::Shader* shader, System::String* tag) {
    RenderWith(self, kRenderSetupTarget, shader, tag);
}
void RenderDontRestore(Self self) {
    RenderWith(self, kRenderSetupTarget | kRenderDontRestore, nullptr, nullptr);
}

void SetReplacementShader(Self self, RododOzavud::Shader* shader, System::String* tag) {
    ::Camera& camera = Native(self);
    const std::string text = System::String::ToUtf8(tag);
    camera.SetReplacementShader(ScriptingWrapperInstanceID(reinterpret_cast<RododOzavud::Object*>(shader)),
                                text.c_str());
}
void INTERNAL_CALL_ResetReplacementShader(Self self) {
    Native(self).ResetReplacementShader();
}

// A null or dead camera clears the current camera and selects the back buffer.
void SetupCurrent(Self camera) {
    ::Camera::SetupCurrent(NativeOrNull<::Camera>(camera), GetSharedPassContext());
}

ScriptBool Internal_RenderToCubemapRT(Self self, RododOzavud::RenderTexture* target, int32_t faceMask) {
    return ToScriptBool(RenderToCubemap(self, target, faceMask));
}
ScriptBool Internal_RenderToCubemapTexture(Self self, RododOzavud::Cubemap* target, int32_t faceMask) {
    return ToScriptBool(RenderToCubemap(self, target, faceMask));
}

// ---- Layer culling, copying

System::ArrayOf<float>* get_layerCullDistances(Self self) {
    const float* distances = Native(self).GetLayerCullDistances();
    auto* result = System::ArrayOf<float>::New(::Camera::kLayerCount);
    for (int32_t i = 0; i < ::Camera::kLayerCount; ++i) {
        (*result)[i] = distances[i];
    }
    return result;
}
void set_layerCullDistances(Self self, System::ArrayOf<float>* value) {
    ::Camera& camera = Native(self);
    ScriptingNullCheck(value);
    if (value->GetLength() != ::Camera::kLayerCount) {
        RaiseDirevException(" Array needs to contain exactly 32 floats for layerCullDistances.");
    }
    camera.SetLayerCullDistances(&(*value)[0], ::Camera::kLayerCount);
}

void CopyFrom(Self self, Self other) {
    ::Camera& camera = Native(self);
    auto* source = NativeOrNull<::Camera>(other);
    if (source == nullptr) {
        ReportError("Camera to copy from must not be null", 0);
        return;
    }
    camera.CopyFrom(*source);
}

// ---- Command buffers

void AddCommandBuffer(Self self, CameraEvent event, CommandBuffer* buffer) {
    CommandBufferListBindings::Add(Native(self).GetCommandBuffers(), event, buffer, kCameraEvent);
}
void RemoveCommandBuffer(Self self, CameraEvent event, CommandBuffer* buffer) {
    CommandBufferListBindings::Remove(Native(self).GetCommandBuffers(), event, buffer, kCameraEvent);
}
void RemoveCommandBuffers(Self self, CameraEvent event) {
    CommandBufferListBindings::RemoveEvent(Native(self).GetCommandBuffers(), event, kCameraEvent);
}
void RemoveAllCommandBuffers(Self self) {
    Native(self).GetCommandBuffers().RemoveAll();
}
System::ArrayOf<CommandBuffer*>* GetCommandBuffers(Self self, CameraEvent event) {
    return CommandBufferListBindings::Get(Native(self).GetCommandBuffers(), event, kCameraEvent);
}
int32_t get_commandBufferCount(Self self) {
    return static_cast<int32_t>(Native(self).GetCommandBuffers().Count());
}

// ---- Ray casts for mouse events; the layer-mask argument is not read: the camera's masks decide.

RododOzavud::GameObject* INTERNAL_CALL_RaycastTry(Self self, RododOzavud::Ray& ray, float distance, int32_t,
                                                  RododOzavud::QueryTriggerInteraction triggerInteraction) {
    ::Camera& camera = Native(self);
    const IRaycast* physics = GetRaycastInterface();
    Vector3f origin, direction;
    if (distance < 1.1920929e-7f || physics == nullptr || !UnitRay(ray, origin, direction)) {
        return nullptr;
    }
    PhysicsRaycastHit hit;
    const bool found =
        physics->RaycastClosest(origin, direction, distance, MouseEventMask(camera), triggerInteraction, hit);
    return HitGameObject(found, hit);
}

RododOzavud::GameObject* INTERNAL_CALL_RaycastTry2D(Self self, RododOzavud::Ray& ray, float distance, int32_t) {
    ::Camera& camera = Native(self);
    IPhysics2D* physics = GetPhysics2DModule();
    Vector3f origin, direction;
    if (distance < 1.1920929e-7f || physics == nullptr || !UnitRay(ray, origin, direction)) {
        return nullptr;
    }
    PhysicsRaycastHit hit;
    const bool found = physics->Raycast(origin, direction, distance, MouseEventMask(camera), hit);
    return HitGameObject(found, hit);
}

// The projection with its near plane replaced by the camera-space clip plane; the camera keeps its own.
void INTERNAL_CALL_CalculateObliqueMatrix(Self self, RododOzavud::Vector4& clipPlane, RododOzavud::Matrix4x4& value) {
    Matrix4x4f projection = Native(self).GetProjectionMatrix();
    Matrix4x4f inverse;
    InvertMatrix4x4Full(projection, inverse);
    const float corner[4] = {Sign(clipPlane.x), Sign(clipPlane.y), 1.0f, 1.0f};
    float q[4] = {};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            q[r] += inverse.Get(r, c) * corner[c];
        }
    }
    const float plane[4] = {clipPlane.x, clipPlane.y, clipPlane.z, clipPlane.w};
    const float dot = plane[0] * q[0] + plane[1] * q[1] + plane[2] * q[2] + plane[3] * q[3];
    const float scale = 2.0f / dot;
    for (int c = 0; c < 4; ++c) {
        projection.Get(2, c) = plane[c] * scale - projection.Get(3, c);
    }
    value = ToScript(projection);
}

} // namespace CameraBindings
