#pragma once

// The rows of the cameras, lights and render settings; the format is InternalCallTable.h's, which lists
// these classes.

#include "Runtime/ScriptingApi/ScriptSide/InternalCallFrame.h"

namespace RododOzavud {
class Camera;
class Light;
class RenderSettings;
class GameObject;
class Texture;
class RenderTexture;
class Cubemap;
class Shader;
class Flare;
struct Rect;
struct Ray;
struct Matrix4x4;
struct Color;
struct Vector4;
struct RenderBuffer;
enum RenderingPath : int32_t;
enum TransparencySortMode : int32_t;
enum CameraClearFlags : int32_t;
enum CameraType : int32_t;
enum DepthTextureMode : int32_t;
enum QueryTriggerInteraction : int32_t;
enum LightType : int32_t;
enum LightShadows : int32_t;
enum LightRenderMode : int32_t;
namespace Rendering {
class CommandBuffer;
enum CameraEvent : int32_t;
enum LightEvent : int32_t;
enum OpaqueSortMode : int32_t;
enum AmbientMode : int32_t;
} // namespace Rendering
} // namespace RododOzavud

SCRIPT_CALL_CLASS_NAME(RododOzavud::Camera, "RododOzavud.Camera");
SCRIPT_CALL_CLASS_NAME(RododOzavud::Light, "RododOzavud.Light");
SCRIPT_CALL_CLASS_NAME(RododOzavud::RenderSettings, "RododOzavud.RenderSettings");
SCRIPT_CALL_CLASS_NAME(RododOzavud::Cubemap, "RododOzavud.Cubemap");
SCRIPT_CALL_CLASS_NAME(RododOzavud::Flare, "RododOzavud.Flare");
SCRIPT_CALL_TYPE_NAME(RododOzavud::Ray, "RododOzavud.Ray");
SCRIPT_CALL_TYPE_NAME(RododOzavud::RenderBuffer, "RododOzavud.RenderBuffer");
SCRIPT_CALL_TYPE_NAME(RododOzavud::RenderingPath, "RododOzavud.RenderingPath");
SCRIPT_CALL_TYPE_NAME(RododOzavud::TransparencySortMode, "RododOzavud.TransparencySortMode");
SCRIPT_CALL_TYPE_NAME(RododOzavud::CameraClearFlags, "RododOzavud.CameraClearFlags");
SCRIPT_CALL_TYPE_NAME(RododOzavud::CameraType, "RododOzavud.CameraType");
SCRIPT_CALL_TYPE_NAME(RododOzavud::DepthTextureMode, "RododOzavud.DepthTextureMode");
SCRIPT_CALL_TYPE_NAME(RododOzavud::QueryTriggerInteraction, "RododOzavud.QueryTriggerInteraction");
SCRIPT_CALL_TYPE_NAME(RododOzavud::LightType, "RododOzavud.LightType");
SCRIPT_CALL_TYPE_NAME(RododOzavud::LightShadows, "RododOzavud.LightShadows");
SCRIPT_CALL_TYPE_NAME(RododOzavud::LightRenderMode, "RododOzavud.LightRenderMode");
SCRIPT_CALL_TYPE_NAME(RododOzavud::Rendering::CameraEvent, "RododOzavud.Rendering.CameraEvent");
SCRIPT_CALL_TYPE_NAME(RododOzavud::Rendering::LightEvent, "RododOzavud.Rendering.LightEvent");
SCRIPT_CALL_TYPE_NAME(RododOzavud::Rendering::OpaqueSortMode, "RododOzavud.Rendering.OpaqueSortMode");
SCRIPT_CALL_TYPE_NAME(RododOzavud::Rendering::AmbientMode, "RododOzavud.Rendering.AmbientMode");

#define VESPRIN_CAMERA_INTERNAL_CALL_CLASSES(C)                                                                        \
    C(Camera, RododOzavud::Camera)                                                                                     \
    C(Light, RododOzavud::Light)                                                                                       \
    C(RenderSettings, RododOzavud::RenderSettings)

// The six command-buffer calls that cameras and lights share, with their event enumeration.
#define VESPRIN_COMMAND_BUFFER_ROWS(X, Id, Owner, Bindings, Event)                                                     \
    X(Id, Owner, AddCommandBuffer, kInstanceCall, Bindings::AddCommandBuffer,                                          \
      void(Owner*, Event, RododOzavud::Rendering::CommandBuffer*))                                                     \
    X(Id, Owner, RemoveCommandBuffer, kInstanceCall, Bindings::RemoveCommandBuffer,                                    \
      void(Owner*, Event, RododOzavud::Rendering::CommandBuffer*))                                                     \
    X(Id, Owner, RemoveCommandBuffers, kInstanceCall, Bindings::RemoveCommandBuffers, void(Owner*, Event))             \
    X(Id, Owner, RemoveAllCommandBuffers, kInstanceCall, Bindings::RemoveAllCommandBuffers, void(Owner*))              \
    X(Id, Owner, GetCommandBuffers, kInstanceCall, Bindings::GetCommandBuffers,                                        \
      System::ArrayOf<RododOzavud::Rendering::CommandBuffer*>*(Owner*, Event))                                         \
    X(Id, Owner, get_commandBufferCount, kInstanceCall, Bindings::get_commandBufferCount, int32_t(Owner*))

#define VESPRIN_CAM RododOzavud::Camera
// A plain instance property of the camera: getter and setter of one type.
#define VESPRIN_CAMERA_PROPERTY(X, Name, Type)                                                                         \
    X(Camera, VESPRIN_CAM, get_##Name, kInstanceCall, CameraBindings::get_##Name, Type(VESPRIN_CAM*))                  \
    X(Camera, VESPRIN_CAM, set_##Name, kInstanceCall, CameraBindings::set_##Name, void(VESPRIN_CAM*, Type))
// A value-type property: an out slot to fill and a value by reference.
#define VESPRIN_CAMERA_VALUE_PROPERTY(X, Name, Type)                                                                   \
    X(Camera, VESPRIN_CAM, INTERNAL_get_##Name, kInstanceCall, CameraBindings::INTERNAL_get_##Name,                    \
      void(VESPRIN_CAM*, Type&))                                                                                       \
    X(Camera, VESPRIN_CAM, INTERNAL_set_##Name, kInstanceCall, CameraBindings::INTERNAL_set_##Name,                    \
      void(VESPRIN_CAM*, Type&))
// A conversion: the camera, the point by reference and the out slot.
#define VESPRIN_CAMERA_CONVERSION(X, Name, Out)                                                                        \
    X(Camera, VESPRIN_CAM, INTERNAL_CALL_##Name, kStaticCall, CameraBindings::INTERNAL_CALL_##Name,                    \
      void(VESPRIN_CAM*, Vector3f&, Out&))
// An INTERNAL_CALL_ reset taking only the camera.
#define VESPRIN_CAMERA_RESET(X, Name)                                                                                  \
    X(Camera, VESPRIN_CAM, INTERNAL_CALL_##Name, kStaticCall, CameraBindings::INTERNAL_CALL_##Name, void(VESPRIN_CAM*))

#define VESPRIN_INTERNAL_CALLS_Camera(X)                                                                               \
    VESPRIN_CAMERA_PROPERTY(X, fieldOfView, float)                                                                     \
    VESPRIN_CAMERA_PROPERTY(X, nearClipPlane, float)                                                                   \
    VESPRIN_CAMERA_PROPERTY(X, farClipPlane, float)                                                                    \
    VESPRIN_CAMERA_PROPERTY(X, renderingPath, RododOzavud::RenderingPath)                                              \
    X(Camera, VESPRIN_CAM, get_actualRenderingPath, kInstanceCall, CameraBindings::get_actualRenderingPath,            \
      RododOzavud::RenderingPath(VESPRIN_CAM*))                                                                        \
    VESPRIN_CAMERA_PROPERTY(X, hdr, ScriptBool)                                                                        \
    X(Camera, VESPRIN_CAM, GetHDRWarnings, kInstanceCall, CameraBindings::GetHDRWarnings,                              \
      System::ArrayOf<System::String*>*(VESPRIN_CAM*))                                                                 \
    VESPRIN_CAMERA_PROPERTY(X, orthographicSize, float)                                                                \
    VESPRIN_CAMERA_PROPERTY(X, orthographic, ScriptBool)                                                               \
    VESPRIN_CAMERA_PROPERTY(X, opaqueSortMode, RododOzavud::Rendering::OpaqueSortMode)                                 \
    VESPRIN_CAMERA_PROPERTY(X, transparencySortMode, RododOzavud::TransparencySortMode)                                \
    VESPRIN_CAMERA_PROPERTY(X, depth, float)                                                                           \
    VESPRIN_CAMERA_PROPERTY(X, aspect, float)                                                                          \
    VESPRIN_CAMERA_PROPERTY(X, cullingMask, int32_t)                                                                   \
    X(Camera, VESPRIN_CAM, get_PreviewCullingLayer, kStaticCall, CameraBindings::get_PreviewCullingLayer, int32_t())   \
    VESPRIN_CAMERA_PROPERTY(X, eventMask, int32_t)                                                                     \
    VESPRIN_CAMERA_VALUE_PROPERTY(X, backgroundColor, RododOzavud::Color)                                              \
    VESPRIN_CAMERA_VALUE_PROPERTY(X, rect, RododOzavud::Rect)                                                          \
    VESPRIN_CAMERA_VALUE_PROPERTY(X, pixelRect, RododOzavud::Rect)                                                     \
    VESPRIN_CAMERA_PROPERTY(X, targetTexture, RododOzavud::RenderTexture*)                                             \
    X(Camera, VESPRIN_CAM, SetTargetBuffersImpl, kInstanceCall, CameraBindings::SetTargetBuffersImpl,                  \
      void(VESPRIN_CAM*, RododOzavud::RenderBuffer&, RododOzavud::RenderBuffer&))                                      \
    X(Camera, VESPRIN_CAM, SetTargetBuffersMRTImpl, kInstanceCall, CameraBindings::SetTargetBuffersMRTImpl,            \
      void(VESPRIN_CAM*, System::ArrayOf<RododOzavud::RenderBuffer>*, RododOzavud::RenderBuffer&))                     \
    X(Camera, VESPRIN_CAM, get_pixelWidth, kInstanceCall, CameraBindings::get_pixelWidth, int32_t(VESPRIN_CAM*))       \
    X(Camera, VESPRIN_CAM, get_pixelHeight, kInstanceCall, CameraBindings::get_pixelHeight, int32_t(VESPRIN_CAM*))     \
    X(Camera, VESPRIN_CAM, INTERNAL_get_cameraToWorldMatrix, kInstanceCall,                                            \
      CameraBindings::INTERNAL_get_cameraToWorldMatrix, void(VESPRIN_CAM*, RododOzavud::Matrix4x4&))                   \
    VESPRIN_CAMERA_VALUE_PROPERTY(X, worldToCameraMatrix, RododOzavud::Matrix4x4)                                      \
    VESPRIN_CAMERA_RESET(X, ResetWorldToCameraMatrix)                                                                  \
    VESPRIN_CAMERA_VALUE_PROPERTY(X, projectionMatrix, RododOzavud::Matrix4x4)                                         \
    VESPRIN_CAMERA_RESET(X, ResetProjectionMatrix)                                                                     \
    VESPRIN_CAMERA_RESET(X, ResetAspect)                                                                               \
    VESPRIN_CAMERA_RESET(X, ResetFieldOfView)                                                                          \
    X(Camera, VESPRIN_CAM, INTERNAL_get_velocity, kInstanceCall, CameraBindings::INTERNAL_get_velocity,                \
      void(VESPRIN_CAM*, Vector3f&))                                                                                   \
    VESPRIN_CAMERA_PROPERTY(X, clearFlags, RododOzavud::CameraClearFlags)                                              \
    X(Camera, VESPRIN_CAM, get_stereoEnabled, kInstanceCall, CameraBindings::get_stereoEnabled,                        \
      ScriptBool(VESPRIN_CAM*))                                                                                        \
    VESPRIN_CAMERA_PROPERTY(X, stereoSeparation, float)                                                                \
    VESPRIN_CAMERA_PROPERTY(X, stereoConvergence, float)                                                               \
    VESPRIN_CAMERA_PROPERTY(X, cameraType, RododOzavud::CameraType)                                                    \
    VESPRIN_CAMERA_PROPERTY(X, stereoMirrorMode, ScriptBool)                                                           \
    X(Camera, VESPRIN_CAM, INTERNAL_CALL_SetStereoViewMatrices, kStaticCall,                                           \
      CameraBindings::INTERNAL_CALL_SetStereoViewMatrices,                                                             \
      void(VESPRIN_CAM*, RododOzavud::Matrix4x4&, RododOzavud::Matrix4x4&))                                            \
    X(Camera, VESPRIN_CAM, ResetStereoViewMatrices, kInstanceCall, CameraBindings::ResetStereoViewMatrices,            \
      void(VESPRIN_CAM*))                                                                                              \
    X(Camera, VESPRIN_CAM, INTERNAL_CALL_SetStereoProjectionMatrices, kStaticCall,                                     \
      CameraBindings::INTERNAL_CALL_SetStereoProjectionMatrices,                                                       \
      void(VESPRIN_CAM*, RododOzavud::Matrix4x4&, RododOzavud::Matrix4x4&))                                            \
    X(Camera, VESPRIN_CAM, ResetStereoProjectionMatrices, kInstanceCall,                                               \
      CameraBindings::ResetStereoProjectionMatrices, void(VESPRIN_CAM*))                                               \
    VESPRIN_CAMERA_PROPERTY(X, targetDisplay, int32_t)                                                                 \
    VESPRIN_CAMERA_CONVERSION(X, WorldToScreenPoint, Vector3f)                                                         \
    VESPRIN_CAMERA_CONVERSION(X, WorldToViewportPoint, Vector3f)                                                       \
    VESPRIN_CAMERA_CONVERSION(X, ViewportToWorldPoint, Vector3f)                                                       \
    VESPRIN_CAMERA_CONVERSION(X, ScreenToWorldPoint, Vector3f)                                                         \
    VESPRIN_CAMERA_CONVERSION(X, ScreenToViewportPoint, Vector3f)                                                      \
    VESPRIN_CAMERA_CONVERSION(X, ViewportToScreenPoint, Vector3f)                                                      \
    VESPRIN_CAMERA_CONVERSION(X, ViewportPointToRay, RododOzavud::Ray)                                                 \
    VESPRIN_CAMERA_CONVERSION(X, ScreenPointToRay, RododOzavud::Ray)                                                   \
    X(Camera, VESPRIN_CAM, get_main, kStaticCall, CameraBindings::get_main, VESPRIN_CAM*())                            \
    X(Camera, VESPRIN_CAM, get_current, kStaticCall, CameraBindings::get_current, VESPRIN_CAM*())                      \
    X(Camera, VESPRIN_CAM, get_allCameras, kStaticCall, CameraBindings::get_allCameras,                                \
      System::ArrayOf<VESPRIN_CAM*>*())                                                                                \
    X(Camera, VESPRIN_CAM, get_allCamerasCount, kStaticCall, CameraBindings::get_allCamerasCount, int32_t())           \
    X(Camera, VESPRIN_CAM, GetAllCameras, kStaticCall, CameraBindings::GetAllCameras,                                  \
      int32_t(System::ArrayOf<VESPRIN_CAM*>*))                                                                         \
    X(Camera, VESPRIN_CAM, Render, kInstanceCall, CameraBindings::Render, void(VESPRIN_CAM*))                          \
    X(Camera, VESPRIN_CAM, RenderWithShader, kInstanceCall, CameraBindings::RenderWithShader,                          \
      void(VESPRIN_CAM*, RododOzavud::Shader*, System::String*))                                                       \
    X(Camera, VESPRIN_CAM, SetReplacementShader, kInstanceCall, CameraBindings::SetReplacementShader,                  \
      void(VESPRIN_CAM*, RododOzavud::Shader*, System::String*))                                                       \
    VESPRIN_CAMERA_RESET(X, ResetReplacementShader)                                                                    \
    VESPRIN_CAMERA_PROPERTY(X, useOcclusionCulling, ScriptBool)                                                        \
    X(Camera, VESPRIN_CAM, RenderDontRestore, kInstanceCall, CameraBindings::RenderDontRestore, void(VESPRIN_CAM*))    \
    X(Camera, VESPRIN_CAM, SetupCurrent, kStaticCall, CameraBindings::SetupCurrent, void(VESPRIN_CAM*))                \
    X(Camera, VESPRIN_CAM, Internal_RenderToCubemapRT, kInstanceCall, CameraBindings::Internal_RenderToCubemapRT,      \
      ScriptBool(VESPRIN_CAM*, RododOzavud::RenderTexture*, int32_t))                                                  \
    X(Camera, VESPRIN_CAM, Internal_RenderToCubemapTexture, kInstanceCall,                                             \
      CameraBindings::Internal_RenderToCubemapTexture, ScriptBool(VESPRIN_CAM*, RododOzavud::Cubemap*, int32_t))       \
    VESPRIN_CAMERA_PROPERTY(X, layerCullDistances, System::ArrayOf<float>*)                                            \
    VESPRIN_CAMERA_PROPERTY(X, layerCullSpherical, ScriptBool)                                                         \
    X(Camera, VESPRIN_CAM, CopyFrom, kInstanceCall, CameraBindings::CopyFrom, void(VESPRIN_CAM*, VESPRIN_CAM*))        \
    VESPRIN_CAMERA_PROPERTY(X, depthTextureMode, RododOzavud::DepthTextureMode)                                        \
    VESPRIN_CAMERA_PROPERTY(X, clearStencilAfterLightingPass, ScriptBool)                                              \
    X(Camera, VESPRIN_CAM, IsFiltered, kInstanceCall, CameraBindings::IsFiltered,                                      \
      ScriptBool(VESPRIN_CAM*, RododOzavud::GameObject*))                                                              \
    VESPRIN_COMMAND_BUFFER_ROWS(X, Camera, VESPRIN_CAM, CameraBindings, RododOzavud::Rendering::CameraEvent)           \
    X(Camera, VESPRIN_CAM, INTERNAL_CALL_RaycastTry, kStaticCall, CameraBindings::INTERNAL_CALL_RaycastTry,            \
      RododOzavud::GameObject*(VESPRIN_CAM*, RododOzavud::Ray&, float, int32_t, RododOzavud::QueryTriggerInteraction)) \
    X(Camera, VESPRIN_CAM, INTERNAL_CALL_RaycastTry2D, kStaticCall, CameraBindings::INTERNAL_CALL_RaycastTry2D,        \
      RododOzavud::GameObject*(VESPRIN_CAM*, RododOzavud::Ray&, float, int32_t))                                       \
    X(Camera, VESPRIN_CAM, INTERNAL_CALL_CalculateObliqueMatrix, kStaticCall,                                          \
      CameraBindings::INTERNAL_CALL_CalculateObliqueMatrix,                                                            \
      void(VESPRIN_CAM*, RododOzavud::Vector4&, RododOzavud::Matrix4x4&))

#define VESPRIN_LIGHT RododOzavud::Light
#define VESPRIN_LIGHT_PROPERTY(X, Name, Type)                                                                          \
    X(Light, VESPRIN_LIGHT, get_##Name, kInstanceCall, LightBindings::get_##Name, Type(VESPRIN_LIGHT*))                \
    X(Light, VESPRIN_LIGHT, set_##Name, kInstanceCall, LightBindings::set_##Name, void(VESPRIN_LIGHT*, Type))

#define VESPRIN_INTERNAL_CALLS_Light(X)                                                                                \
    VESPRIN_LIGHT_PROPERTY(X, type, RododOzavud::LightType)                                                            \
    X(Light, VESPRIN_LIGHT, INTERNAL_get_color, kInstanceCall, LightBindings::INTERNAL_get_color,                      \
      void(VESPRIN_LIGHT*, RododOzavud::Color&))                                                                       \
    X(Light, VESPRIN_LIGHT, INTERNAL_set_color, kInstanceCall, LightBindings::INTERNAL_set_color,                      \
      void(VESPRIN_LIGHT*, RododOzavud::Color&))                                                                       \
    VESPRIN_LIGHT_PROPERTY(X, intensity, float)                                                                        \
    VESPRIN_LIGHT_PROPERTY(X, bounceIntensity, float)                                                                  \
    VESPRIN_LIGHT_PROPERTY(X, shadows, RododOzavud::LightShadows)                                                      \
    VESPRIN_LIGHT_PROPERTY(X, shadowStrength, float)                                                                   \
    VESPRIN_LIGHT_PROPERTY(X, shadowBias, float)                                                                       \
    VESPRIN_LIGHT_PROPERTY(X, shadowNormalBias, float)                                                                 \
    VESPRIN_LIGHT_PROPERTY(X, shadowNearPlane, float)                                                                  \
    VESPRIN_LIGHT_PROPERTY(X, shadowSoftness, float)                                                                   \
    VESPRIN_LIGHT_PROPERTY(X, shadowSoftnessFade, float)                                                               \
    VESPRIN_LIGHT_PROPERTY(X, range, float)                                                                            \
    VESPRIN_LIGHT_PROPERTY(X, spotAngle, float)                                                                        \
    VESPRIN_LIGHT_PROPERTY(X, cookieSize, float)                                                                       \
    VESPRIN_LIGHT_PROPERTY(X, cookie, RododOzavud::Texture*)                                                           \
    VESPRIN_LIGHT_PROPERTY(X, flare, RododOzavud::Flare*)                                                              \
    VESPRIN_LIGHT_PROPERTY(X, renderMode, RododOzavud::LightRenderMode)                                                \
    VESPRIN_LIGHT_PROPERTY(X, alreadyLightmapped, ScriptBool)                                                          \
    VESPRIN_LIGHT_PROPERTY(X, cullingMask, int32_t)                                                                    \
    VESPRIN_COMMAND_BUFFER_ROWS(X, Light, VESPRIN_LIGHT, LightBindings, RododOzavud::Rendering::LightEvent)            \
    X(Light, VESPRIN_LIGHT, get_pixelLightCount, kStaticCall, LightBindings::get_pixelLightCount, int32_t())           \
    X(Light, VESPRIN_LIGHT, set_pixelLightCount, kStaticCall, LightBindings::set_pixelLightCount, void(int32_t))       \
    X(Light, VESPRIN_LIGHT, GetLights, kStaticCall, LightBindings::GetLights,                                          \
      System::ArrayOf<VESPRIN_LIGHT*>*(RododOzavud::LightType, int32_t))

#define VESPRIN_INTERNAL_CALLS_RenderSettings(X)                                                                       \
    X(RenderSettings, RododOzavud::RenderSettings, set_ambientMode, kStaticCall, LightBindings::set_ambientMode,       \
      void(RododOzavud::Rendering::AmbientMode))                                                                       \
    X(RenderSettings, RododOzavud::RenderSettings, INTERNAL_set_ambientSkyColor, kStaticCall,                          \
      LightBindings::INTERNAL_set_ambientSkyColor, void(RododOzavud::Color&))                                          \
    X(RenderSettings, RododOzavud::RenderSettings, INTERNAL_set_ambientEquatorColor, kStaticCall,                      \
      LightBindings::INTERNAL_set_ambientEquatorColor, void(RododOzavud::Color&))                                      \
    X(RenderSettings, RododOzavud::RenderSettings, INTERNAL_set_ambientGroundColor, kStaticCall,                       \
      LightBindings::INTERNAL_set_ambientGroundColor, void(RododOzavud::Color&))                                       \
    X(RenderSettings, RododOzavud::RenderSettings, set_ambientIntensity, kStaticCall,                                  \
      LightBindings::set_ambientIntensity, void(float))
