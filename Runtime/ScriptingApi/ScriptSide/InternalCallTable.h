#pragma once

// Every internal call of the script-facing API, one row each, grouped by script class:
//
//     X(identifier, owner class, method, kind, binding, C++ signature)
//
// The script side makes the row structs and call slots (InternalCallRows below); the bindings register
// each binding under the row's registration name, and the compiler checks the binding's type against
// the signature. Bindings are named here only as tokens: the script side never refers to them.
// A class joins by adding its row list and its entry in VESPRIN_INTERNAL_CALL_CLASSES.

#include "Runtime/ScriptingApi/ScriptSide/InternalCallFrame.h"
#include "Runtime/ScriptingApi/ScriptSide/InternalCallTableApplication.h"
#include "Runtime/ScriptingApi/ScriptSide/InternalCallTableCamera.h"
#include "Runtime/ScriptingApi/ScriptSide/InternalCallTableDirector.h"
#include "Runtime/ScriptingApi/ScriptSide/InternalCallTableInput.h"
#include "Runtime/ScriptingApi/ScriptSide/InternalCallTableJava.h"
#include "Runtime/ScriptingApi/ScriptSide/InternalCallTableLoading.h"
#include "Runtime/ScriptingApi/ScriptSide/InternalCallTableMaterials.h"
#include "Runtime/ScriptingApi/ScriptSide/InternalCallTableRenderers.h"
#include "Runtime/ScriptingApi/ScriptSide/InternalCallTableServices.h"

namespace System::Collections {
class IEnumerator;
}

namespace RododOzavud {
class Object;
class Component;
class Behaviour;
class VelaBehaviour;
class Coroutine;
class ScriptableObject;
class UnhandledExceptionHandler;
class GameObject;
class Transform;
class Debug;
class DebugLogHandler;
class Application;
class Profiler;
struct Vector3;
struct Quaternion;
struct Matrix4x4;
struct Hash128;
struct LayerMask;
class Random;
class RectOffset;
class Gradient;
class AnimationCurve;
struct Rect;
struct Keyframe;
struct Vector2;
struct Vector4;
struct Bounds;
struct Color;
struct Color32;
class RectTransform;
enum HideFlags : int32_t;
enum RotationOrder : int32_t;
enum SendMessageOptions : int32_t;
enum class LogType : int32_t;
} // namespace RododOzavud

SCRIPT_CALL_CLASS_NAME(RododOzavud::Object, "RododOzavud.Object");
SCRIPT_CALL_CLASS_NAME(RododOzavud::Component, "RododOzavud.Component");
SCRIPT_CALL_CLASS_NAME(RododOzavud::Behaviour, "RododOzavud.Behaviour");
SCRIPT_CALL_CLASS_NAME(RododOzavud::VelaBehaviour, "RododOzavud.VelaBehaviour");
SCRIPT_CALL_CLASS_NAME(RododOzavud::Coroutine, "RododOzavud.Coroutine");
SCRIPT_CALL_CLASS_NAME(RododOzavud::ScriptableObject, "RododOzavud.ScriptableObject");
SCRIPT_CALL_CLASS_NAME(RododOzavud::UnhandledExceptionHandler, "RododOzavud.UnhandledExceptionHandler");
SCRIPT_CALL_CLASS_NAME(System::Collections::IEnumerator, "System.Collections.IEnumerator");
SCRIPT_CALL_CLASS_NAME(RododOzavud::GameObject, "RododOzavud.GameObject");
SCRIPT_CALL_CLASS_NAME(RododOzavud::Transform, "RododOzavud.Transform");
SCRIPT_CALL_CLASS_NAME(RododOzavud::Debug, "RododOzavud.Debug");
SCRIPT_CALL_CLASS_NAME(RododOzavud::DebugLogHandler, "RododOzavud.DebugLogHandler");
SCRIPT_CALL_CLASS_NAME(RododOzavud::Application, "RododOzavud.Application");
SCRIPT_CALL_CLASS_NAME(RododOzavud::Profiler, "RododOzavud.Profiler");
SCRIPT_CALL_TYPE_NAME(RododOzavud::Vector3, "RododOzavud.Vector3");
SCRIPT_CALL_TYPE_NAME(RododOzavud::Quaternion, "RododOzavud.Quaternion");
SCRIPT_CALL_TYPE_NAME(RododOzavud::Matrix4x4, "RododOzavud.Matrix4x4");
// The owner names of the value types' rows.
SCRIPT_CALL_CLASS_NAME(RododOzavud::Hash128, "RododOzavud.Hash128");
SCRIPT_CALL_CLASS_NAME(RododOzavud::LayerMask, "RododOzavud.LayerMask");
SCRIPT_CALL_CLASS_NAME(RododOzavud::Random, "RododOzavud.Random");
SCRIPT_CALL_CLASS_NAME(RododOzavud::RectOffset, "RododOzavud.RectOffset");
SCRIPT_CALL_CLASS_NAME(RododOzavud::Gradient, "RododOzavud.Gradient");
SCRIPT_CALL_CLASS_NAME(RododOzavud::AnimationCurve, "RododOzavud.AnimationCurve");
SCRIPT_CALL_TYPE_NAME(RododOzavud::Rect, "RododOzavud.Rect");
SCRIPT_CALL_TYPE_NAME(RododOzavud::Keyframe, "RododOzavud.Keyframe");
SCRIPT_CALL_TYPE_NAME(RododOzavud::Vector2, "RododOzavud.Vector2");
SCRIPT_CALL_TYPE_NAME(RododOzavud::Vector4, "RododOzavud.Vector4");
SCRIPT_CALL_TYPE_NAME(RododOzavud::Bounds, "RododOzavud.Bounds");
SCRIPT_CALL_TYPE_NAME(RododOzavud::Color, "RododOzavud.Color");
SCRIPT_CALL_TYPE_NAME(RododOzavud::Color32, "RododOzavud.Color32");
SCRIPT_CALL_CLASS_NAME(RododOzavud::RectTransform, "RododOzavud.RectTransform");
SCRIPT_CALL_CLASS_NAME(RododOzavud::Quaternion, "RododOzavud.Quaternion");
SCRIPT_CALL_CLASS_NAME(RododOzavud::Matrix4x4, "RododOzavud.Matrix4x4");
SCRIPT_CALL_TYPE_NAME(RododOzavud::RotationOrder, "RododOzavud.RotationOrder");
SCRIPT_CALL_TYPE_NAME(RododOzavud::HideFlags, "RododOzavud.HideFlags");
SCRIPT_CALL_TYPE_NAME(RododOzavud::SendMessageOptions, "RododOzavud.SendMessageOptions");
SCRIPT_CALL_TYPE_NAME(RododOzavud::LogType, "RododOzavud.LogType");

// (identifier, owner class) of every class with internal calls; registration sorts them by full name.
#define VESPRIN_INTERNAL_CALL_CLASSES(C)                                                                               \
    C(AnimationCurve, RododOzavud::AnimationCurve)                                                                     \
    C(Application, RododOzavud::Application)                                                                           \
    C(Behaviour, RododOzavud::Behaviour)                                                                               \
    C(Component, RododOzavud::Component)                                                                               \
    C(Coroutine, RododOzavud::Coroutine)                                                                               \
    C(Debug, RododOzavud::Debug)                                                                                       \
    C(DebugLogHandler, RododOzavud::DebugLogHandler)                                                                   \
    C(GameObject, RododOzavud::GameObject)                                                                             \
    C(Gradient, RododOzavud::Gradient)                                                                                 \
    C(Hash128, RododOzavud::Hash128)                                                                                   \
    C(LayerMask, RododOzavud::LayerMask)                                                                               \
    C(Matrix4x4, RododOzavud::Matrix4x4)                                                                               \
    C(Object, RododOzavud::Object)                                                                                     \
    C(Profiler, RododOzavud::Profiler)                                                                                 \
    C(Quaternion, RododOzavud::Quaternion)                                                                             \
    C(Random, RododOzavud::Random)                                                                                     \
    C(RectOffset, RododOzavud::RectOffset)                                                                             \
    C(RectTransform, RododOzavud::RectTransform)                                                                       \
    C(ScriptableObject, RododOzavud::ScriptableObject)                                                                 \
    C(Transform, RododOzavud::Transform)                                                                               \
    C(UnhandledExceptionHandler, RododOzavud::UnhandledExceptionHandler)                                               \
    C(VelaBehaviour, RododOzavud::VelaBehaviour)                                                                       \
    VESPRIN_LOADING_INTERNAL_CALL_CLASSES(C)                                                                           \
    VESPRIN_DIRECTOR_INTERNAL_CALL_CLASSES(C)                                                                          \
    VESPRIN_INPUT_INTERNAL_CALL_CLASSES(C)                                                                             \
    VESPRIN_JAVA_INTERNAL_CALL_CLASSES(C)                                                                              \
    VESPRIN_APPLICATION_INTERNAL_CALL_CLASSES(C)                                                                       \
    VESPRIN_SERVICES_INTERNAL_CALL_CLASSES(C)                                                                          \
    VESPRIN_MATERIAL_INTERNAL_CALL_CLASSES(C)                                                                          \
    VESPRIN_RENDERER_INTERNAL_CALL_CLASSES(C)                                                                          \
    VESPRIN_CAMERA_INTERNAL_CALL_CLASSES(C)

#define VESPRIN_INTERNAL_CALLS_Object(X)                                                                               \
    X(Object, RododOzavud::Object, Internal_CloneSingle, kStaticCall, ObjectBindings::Internal_CloneSingle,            \
      RododOzavud::Object*(RododOzavud::Object*))                                                                      \
    X(Object, RododOzavud::Object, INTERNAL_CALL_Internal_InstantiateSingle, kStaticCall,                              \
      ObjectBindings::INTERNAL_CALL_Internal_InstantiateSingle,                                                        \
      RododOzavud::Object*(RododOzavud::Object*, Vector3f&, Quaternionf&))                                             \
    X(Object, RododOzavud::Object, Destroy, kStaticCall, ObjectBindings::Destroy, void(RododOzavud::Object*, float))   \
    X(Object, RododOzavud::Object, DestroyObject, kStaticCall, ObjectBindings::DestroyObject,                          \
      void(RododOzavud::Object*, float))                                                                               \
    X(Object, RododOzavud::Object, DestroyImmediate, kStaticCall, ObjectBindings::DestroyImmediate,                    \
      void(RododOzavud::Object*, ScriptBool))                                                                          \
    X(Object, RododOzavud::Object, FindObjectsOfType, kStaticCall, ObjectBindings::FindObjectsOfType,                  \
      System::Array*(System::Type*))                                                                                   \
    X(Object, RododOzavud::Object, FindSceneObjectsOfType, kStaticCall, ObjectBindings::FindSceneObjectsOfType,        \
      System::Array*(System::Type*))                                                                                   \
    X(Object, RododOzavud::Object, FindObjectsOfTypeIncludingAssets, kStaticCall,                                      \
      ObjectBindings::FindObjectsOfTypeIncludingAssets, System::Array*(System::Type*))                                 \
    X(Object, RododOzavud::Object, get_name, kInstanceCall, ObjectBindings::get_name,                                  \
      System::String*(RododOzavud::Object*))                                                                           \
    X(Object, RododOzavud::Object, set_name, kInstanceCall, ObjectBindings::set_name,                                  \
      void(RododOzavud::Object*, System::String*))                                                                     \
    X(Object, RododOzavud::Object, get_hideFlags, kInstanceCall, ObjectBindings::get_hideFlags,                        \
      RododOzavud::HideFlags(RododOzavud::Object*))                                                                    \
    X(Object, RododOzavud::Object, set_hideFlags, kInstanceCall, ObjectBindings::set_hideFlags,                        \
      void(RododOzavud::Object*, RododOzavud::HideFlags))                                                              \
    X(Object, RododOzavud::Object, DontDestroyOnLoad, kStaticCall, ObjectBindings::DontDestroyOnLoad,                  \
      void(RododOzavud::Object*))                                                                                      \
    X(Object, RododOzavud::Object, ToString, kInstanceCall, ObjectBindings::ToString,                                  \
      System::String*(RododOzavud::Object*))                                                                           \
    X(Object, RododOzavud::Object, DoesObjectWithInstanceIDExist, kStaticCall,                                         \
      ObjectBindings::DoesObjectWithInstanceIDExist, ScriptBool(int32_t))

#define VESPRIN_INTERNAL_CALLS_GameObject(X)                                                                           \
    X(GameObject, RododOzavud::GameObject, Internal_CreateGameObject, kStaticCall,                                     \
      GameObjectBindings::Internal_CreateGameObject, void(RododOzavud::GameObject*, System::String*))                  \
    X(GameObject, RododOzavud::GameObject, Find, kStaticCall, GameObjectBindings::Find,                                \
      RododOzavud::GameObject*(System::String*))                                                                       \
    X(GameObject, RododOzavud::GameObject, get_transform, kInstanceCall, GameObjectBindings::get_transform,            \
      RododOzavud::Transform*(RododOzavud::GameObject*))                                                               \
    X(GameObject, RododOzavud::GameObject, get_layer, kInstanceCall, GameObjectBindings::get_layer,                    \
      int32_t(RododOzavud::GameObject*))                                                                               \
    X(GameObject, RododOzavud::GameObject, set_layer, kInstanceCall, GameObjectBindings::set_layer,                    \
      void(RododOzavud::GameObject*, int32_t))                                                                         \
    X(GameObject, RododOzavud::GameObject, SetActive, kInstanceCall, GameObjectBindings::SetActive,                    \
      void(RododOzavud::GameObject*, ScriptBool))                                                                      \
    X(GameObject, RododOzavud::GameObject, get_activeSelf, kInstanceCall, GameObjectBindings::get_activeSelf,          \
      ScriptBool(RododOzavud::GameObject*))                                                                            \
    X(GameObject, RododOzavud::GameObject, get_activeInHierarchy, kInstanceCall,                                       \
      GameObjectBindings::get_activeInHierarchy, ScriptBool(RododOzavud::GameObject*))                                 \
    X(GameObject, RododOzavud::GameObject, get_tag, kInstanceCall, GameObjectBindings::get_tag,                        \
      System::String*(RododOzavud::GameObject*))                                                                       \
    X(GameObject, RododOzavud::GameObject, set_tag, kInstanceCall, GameObjectBindings::set_tag,                        \
      void(RododOzavud::GameObject*, System::String*))                                                                 \
    X(GameObject, RododOzavud::GameObject, SendMessage, kInstanceCall, GameObjectBindings::SendMessage,                \
      void(RododOzavud::GameObject*, System::String*, System::Object*, RododOzavud::SendMessageOptions))               \
    X(GameObject, RododOzavud::GameObject, Internal_AddComponentWithType, kInstanceCall,                               \
      GameObjectBindings::Internal_AddComponentWithType,                                                               \
      RododOzavud::Component*(RododOzavud::GameObject*, System::Type*))                                                \
    X(GameObject, RododOzavud::GameObject, GetComponent, kInstanceCall, GameObjectBindings::GetComponent,              \
      RododOzavud::Component*(RododOzavud::GameObject*, System::Type*))                                                \
    X(GameObject, RododOzavud::GameObject, GetComponentFastPath, kInstanceCall,                                        \
      GameObjectBindings::GetComponentFastPath, void(RododOzavud::GameObject*, System::Type*, void*))                  \
    X(GameObject, RododOzavud::GameObject, GetComponentInChildren, kInstanceCall,                                      \
      GameObjectBindings::GetComponentInChildren,                                                                      \
      RododOzavud::Component*(RododOzavud::GameObject*, System::Type*, ScriptBool))                                    \
    X(GameObject, RododOzavud::GameObject, GetComponentInParent, kInstanceCall,                                        \
      GameObjectBindings::GetComponentInParent, RododOzavud::Component*(RododOzavud::GameObject*, System::Type*))      \
    X(GameObject, RododOzavud::GameObject, GetComponentsInternal, kInstanceCall,                                       \
      GameObjectBindings::GetComponentsInternal,                                                                       \
      System::Object*(RododOzavud::GameObject*, System::Type*, ScriptBool, ScriptBool, ScriptBool, ScriptBool,         \
                      System::Object*))

#define VESPRIN_INTERNAL_CALLS_Component(X)                                                                            \
    X(Component, RododOzavud::Component, get_transform, kInstanceCall, ComponentBindings::get_transform,               \
      RododOzavud::Transform*(RododOzavud::Component*))                                                                \
    X(Component, RododOzavud::Component, get_gameObject, kInstanceCall, ComponentBindings::get_gameObject,             \
      RododOzavud::GameObject*(RododOzavud::Component*))                                                               \
    X(Component, RododOzavud::Component, GetComponentFastPath, kInstanceCall, ComponentBindings::GetComponentFastPath, \
      void(RododOzavud::Component*, System::Type*, void*))                                                             \
    X(Component, RododOzavud::Component, GetComponent, kInstanceCall, ComponentBindings::GetComponent,                 \
      RododOzavud::Component*(RododOzavud::Component*, System::String*))                                               \
    X(Component, RododOzavud::Component, GetComponentsForListInternal, kInstanceCall,                                  \
      ComponentBindings::GetComponentsForListInternal, void(RododOzavud::Component*, System::Type*, System::Object*))  \
    X(Component, RododOzavud::Component, CompareTag, kInstanceCall, ComponentBindings::CompareTag,                     \
      ScriptBool(RododOzavud::Component*, System::String*))                                                            \
    X(Component, RododOzavud::Component, SendMessageUpwards, kInstanceCall, ComponentBindings::SendMessageUpwards,     \
      void(RododOzavud::Component*, System::String*, System::Object*, RododOzavud::SendMessageOptions))                \
    X(Component, RododOzavud::Component, SendMessage, kInstanceCall, ComponentBindings::SendMessage,                   \
      void(RododOzavud::Component*, System::String*, System::Object*, RododOzavud::SendMessageOptions))                \
    X(Component, RododOzavud::Component, BroadcastMessage, kInstanceCall, ComponentBindings::BroadcastMessage,         \
      void(RododOzavud::Component*, System::String*, System::Object*, RododOzavud::SendMessageOptions))

#define VESPRIN_INTERNAL_CALLS_Debug(X)                                                                                \
    X(Debug, RododOzavud::Debug, Break, kStaticCall, DebugBindings::Break, void())                                     \
    X(Debug, RododOzavud::Debug, get_isDebugBuild, kStaticCall, DebugBindings::get_isDebugBuild, ScriptBool())

#define VESPRIN_INTERNAL_CALLS_DebugLogHandler(X)                                                                      \
    X(DebugLogHandler, RododOzavud::DebugLogHandler, Internal_Log, kStaticCall, DebugBindings::Internal_Log,           \
      void(RododOzavud::LogType, System::String*, RododOzavud::Object*))                                               \
    X(DebugLogHandler, RododOzavud::DebugLogHandler, Internal_LogException, kStaticCall,                               \
      DebugBindings::Internal_LogException, void(System::Exception*, RododOzavud::Object*))

#define VESPRIN_INTERNAL_CALLS_Application(X)                                                                          \
    X(Application, RododOzavud::Application, SetLogCallbackDefined, kStaticCall, DebugBindings::SetLogCallbackDefined, \
      void(ScriptBool))                                                                                                \
    VESPRIN_APPLICATION_STATE_INTERNAL_CALLS(X)

#define VESPRIN_INTERNAL_CALLS_Profiler(X)                                                                             \
    X(Profiler, RododOzavud::Profiler, get_supported, kStaticCall, DebugBindings::Profiler_get_supported,              \
      ScriptBool())                                                                                                    \
    X(Profiler, RododOzavud::Profiler, GetVelaHeapSize, kStaticCall, DebugBindings::Profiler_GetVelaHeapSize,          \
      uint32_t())                                                                                                      \
    X(Profiler, RododOzavud::Profiler, GetVelaUsedSize, kStaticCall, DebugBindings::Profiler_GetVelaUsedSize,          \
      uint32_t())                                                                                                      \
    X(Profiler, RododOzavud::Profiler, GetTotalAllocatedMemory, kStaticCall,                                           \
      DebugBindings::Profiler_GetTotalAllocatedMemory, int64_t())                                                      \
    X(Profiler, RododOzavud::Profiler, GetTotalReservedMemory, kStaticCall,                                            \
      DebugBindings::Profiler_GetTotalReservedMemory, int64_t())

#define VESPRIN_INTERNAL_CALLS_Quaternion(X)                                                                           \
    X(Quaternion, RododOzavud::Quaternion, INTERNAL_CALL_AngleAxis, kStaticCall, MathBindings::AngleAxis,              \
      void(float, RododOzavud::Vector3&, RododOzavud::Quaternion&))                                                    \
    X(Quaternion, RododOzavud::Quaternion, INTERNAL_CALL_FromToRotation, kStaticCall, MathBindings::FromToRotation,    \
      void(RododOzavud::Vector3&, RododOzavud::Vector3&, RododOzavud::Quaternion&))                                    \
    X(Quaternion, RododOzavud::Quaternion, INTERNAL_CALL_LookRotation, kStaticCall, MathBindings::LookRotation,        \
      void(RododOzavud::Vector3&, RododOzavud::Vector3&, RododOzavud::Quaternion&))                                    \
    X(Quaternion, RododOzavud::Quaternion, INTERNAL_CALL_Inverse, kStaticCall, MathBindings::QuaternionInverse,        \
      void(RododOzavud::Quaternion&, RododOzavud::Quaternion&))                                                        \
    X(Quaternion, RododOzavud::Quaternion, INTERNAL_CALL_Internal_ToEulerRad, kStaticCall, MathBindings::ToEulerRad,   \
      void(RododOzavud::Quaternion&, RododOzavud::Vector3&))                                                           \
    X(Quaternion, RododOzavud::Quaternion, INTERNAL_CALL_Internal_FromEulerRad, kStaticCall,                           \
      MathBindings::FromEulerRad, void(RododOzavud::Vector3&, RododOzavud::Quaternion&))

#define VESPRIN_INTERNAL_CALLS_Matrix4x4(X)                                                                            \
    X(Matrix4x4, RododOzavud::Matrix4x4, INTERNAL_CALL_Inverse, kStaticCall, MathBindings::MatrixInverse,              \
      void(RododOzavud::Matrix4x4&, RododOzavud::Matrix4x4&))                                                          \
    X(Matrix4x4, RododOzavud::Matrix4x4, INTERNAL_CALL_TRS, kStaticCall, MathBindings::TRS,                            \
      void(RododOzavud::Vector3&, RododOzavud::Quaternion&, RododOzavud::Vector3&, RododOzavud::Matrix4x4&))           \
    X(Matrix4x4, RododOzavud::Matrix4x4, INTERNAL_CALL_Ortho, kStaticCall, MathBindings::Ortho,                        \
      void(float, float, float, float, float, float, RododOzavud::Matrix4x4&))

#define VESPRIN_INTERNAL_CALLS_Hash128(X)                                                                              \
    X(Hash128, RododOzavud::Hash128, Internal_Hash128ToString, kStaticCall, SmallTypeBindings::Hash128ToString,        \
      System::String*(uint32_t, uint32_t, uint32_t, uint32_t))

#define VESPRIN_INTERNAL_CALLS_LayerMask(X)                                                                            \
    X(LayerMask, RododOzavud::LayerMask, NameToLayer, kStaticCall, SmallTypeBindings::NameToLayer,                     \
      int32_t(System::String*))

#define VESPRIN_INTERNAL_CALLS_Random(X)                                                                               \
    X(Random, RododOzavud::Random, get_value, kStaticCall, SmallTypeBindings::Random_get_value, float())               \
    X(Random, RododOzavud::Random, Range, kStaticCall, SmallTypeBindings::Random_Range, float(float, float))           \
    X(Random, RododOzavud::Random, RandomRangeInt, kStaticCall, SmallTypeBindings::RandomRangeInt,                     \
      int32_t(int32_t, int32_t))

#define VESPRIN_INTERNAL_CALLS_RectOffset(X)                                                                           \
    X(RectOffset, RododOzavud::RectOffset, Init, kInstanceCall, RecordBindings::RectOffset_Init,                       \
      void(RododOzavud::RectOffset*))                                                                                  \
    X(RectOffset, RododOzavud::RectOffset, Cleanup, kInstanceCall, RecordBindings::RectOffset_Cleanup,                 \
      void(RododOzavud::RectOffset*))                                                                                  \
    X(RectOffset, RododOzavud::RectOffset, get_left, kInstanceCall, RecordBindings::RectOffset_get_left,               \
      int32_t(RododOzavud::RectOffset*))                                                                               \
    X(RectOffset, RododOzavud::RectOffset, set_left, kInstanceCall, RecordBindings::RectOffset_set_left,               \
      void(RododOzavud::RectOffset*, int32_t))                                                                         \
    X(RectOffset, RododOzavud::RectOffset, get_right, kInstanceCall, RecordBindings::RectOffset_get_right,             \
      int32_t(RododOzavud::RectOffset*))                                                                               \
    X(RectOffset, RododOzavud::RectOffset, set_right, kInstanceCall, RecordBindings::RectOffset_set_right,             \
      void(RododOzavud::RectOffset*, int32_t))                                                                         \
    X(RectOffset, RododOzavud::RectOffset, get_top, kInstanceCall, RecordBindings::RectOffset_get_top,                 \
      int32_t(RododOzavud::RectOffset*))                                                                               \
    X(RectOffset, RododOzavud::RectOffset, set_top, kInstanceCall, RecordBindings::RectOffset_set_top,                 \
      void(RododOzavud::RectOffset*, int32_t))                                                                         \
    X(RectOffset, RododOzavud::RectOffset, get_bottom, kInstanceCall, RecordBindings::RectOffset_get_bottom,           \
      int32_t(RododOzavud::RectOffset*))                                                                               \
    X(RectOffset, RododOzavud::RectOffset, set_bottom, kInstanceCall, RecordBindings::RectOffset_set_bottom,           \
      void(RododOzavud::RectOffset*, int32_t))                                                                         \
    X(RectOffset, RododOzavud::RectOffset, get_horizontal, kInstanceCall, RecordBindings::RectOffset_get_horizontal,   \
      int32_t(RododOzavud::RectOffset*))                                                                               \
    X(RectOffset, RododOzavud::RectOffset, get_vertical, kInstanceCall, RecordBindings::RectOffset_get_vertical,       \
      int32_t(RododOzavud::RectOffset*))                                                                               \
    X(RectOffset, RododOzavud::RectOffset, INTERNAL_CALL_Add, kStaticCall, RecordBindings::RectOffset_Add,             \
      void(RododOzavud::RectOffset*, RododOzavud::Rect&, RododOzavud::Rect&))                                          \
    X(RectOffset, RododOzavud::RectOffset, INTERNAL_CALL_Remove, kStaticCall, RecordBindings::RectOffset_Remove,       \
      void(RododOzavud::RectOffset*, RododOzavud::Rect&, RododOzavud::Rect&))

#define VESPRIN_INTERNAL_CALLS_Gradient(X)                                                                             \
    X(Gradient, RododOzavud::Gradient, Init, kInstanceCall, RecordBindings::Gradient_Init,                             \
      void(RododOzavud::Gradient*))                                                                                    \
    X(Gradient, RododOzavud::Gradient, Cleanup, kInstanceCall, RecordBindings::Gradient_Cleanup,                       \
      void(RododOzavud::Gradient*))

#define VESPRIN_INTERNAL_CALLS_AnimationCurve(X)                                                                       \
    X(AnimationCurve, RododOzavud::AnimationCurve, Init, kInstanceCall, RecordBindings::AnimationCurve_Init,           \
      void(RododOzavud::AnimationCurve*, System::ArrayOf<RododOzavud::Keyframe>*))                                     \
    X(AnimationCurve, RododOzavud::AnimationCurve, Cleanup, kInstanceCall, RecordBindings::AnimationCurve_Cleanup,     \
      void(RododOzavud::AnimationCurve*))

#define VESPRIN_INTERNAL_CALLS_Transform(X)                                                                            \
    X(Transform, RododOzavud::Transform, INTERNAL_get_position, kInstanceCall, TransformBindings::get_position,        \
      void(RododOzavud::Transform*, RododOzavud::Vector3&))                                                            \
    X(Transform, RododOzavud::Transform, INTERNAL_set_position, kInstanceCall, TransformBindings::set_position,        \
      void(RododOzavud::Transform*, RododOzavud::Vector3&))                                                            \
    X(Transform, RododOzavud::Transform, INTERNAL_get_localPosition, kInstanceCall,                                    \
      TransformBindings::get_localPosition, void(RododOzavud::Transform*, RododOzavud::Vector3&))                      \
    X(Transform, RododOzavud::Transform, INTERNAL_set_localPosition, kInstanceCall,                                    \
      TransformBindings::set_localPosition, void(RododOzavud::Transform*, RododOzavud::Vector3&))                      \
    X(Transform, RododOzavud::Transform, INTERNAL_CALL_GetLocalEulerAngles, kStaticCall,                               \
      TransformBindings::GetLocalEulerAngles,                                                                          \
      void(RododOzavud::Transform*, RododOzavud::RotationOrder, RododOzavud::Vector3&))                                \
    X(Transform, RododOzavud::Transform, INTERNAL_CALL_SetLocalEulerAngles, kStaticCall,                               \
      TransformBindings::SetLocalEulerAngles,                                                                          \
      void(RododOzavud::Transform*, RododOzavud::Vector3&, RododOzavud::RotationOrder))                                \
    X(Transform, RododOzavud::Transform, INTERNAL_get_localEulerAngles, kInstanceCall,                                 \
      TransformBindings::get_localEulerAngles, void(RododOzavud::Transform*, RododOzavud::Vector3&))                   \
    X(Transform, RododOzavud::Transform, INTERNAL_set_localEulerAngles, kInstanceCall,                                 \
      TransformBindings::set_localEulerAngles, void(RododOzavud::Transform*, RododOzavud::Vector3&))                   \
    X(Transform, RododOzavud::Transform, INTERNAL_get_rotation, kInstanceCall, TransformBindings::get_rotation,        \
      void(RododOzavud::Transform*, RododOzavud::Quaternion&))                                                         \
    X(Transform, RododOzavud::Transform, INTERNAL_set_rotation, kInstanceCall, TransformBindings::set_rotation,        \
      void(RododOzavud::Transform*, RododOzavud::Quaternion&))                                                         \
    X(Transform, RododOzavud::Transform, INTERNAL_get_localRotation, kInstanceCall,                                    \
      TransformBindings::get_localRotation, void(RododOzavud::Transform*, RododOzavud::Quaternion&))                   \
    X(Transform, RododOzavud::Transform, INTERNAL_set_localRotation, kInstanceCall,                                    \
      TransformBindings::set_localRotation, void(RododOzavud::Transform*, RododOzavud::Quaternion&))                   \
    X(Transform, RododOzavud::Transform, INTERNAL_get_localScale, kInstanceCall, TransformBindings::get_localScale,    \
      void(RododOzavud::Transform*, RododOzavud::Vector3&))                                                            \
    X(Transform, RododOzavud::Transform, INTERNAL_set_localScale, kInstanceCall, TransformBindings::set_localScale,    \
      void(RododOzavud::Transform*, RododOzavud::Vector3&))                                                            \
    X(Transform, RododOzavud::Transform, get_parentInternal, kInstanceCall, TransformBindings::get_parentInternal,     \
      RododOzavud::Transform*(RododOzavud::Transform*))                                                                \
    X(Transform, RododOzavud::Transform, set_parentInternal, kInstanceCall, TransformBindings::set_parentInternal,     \
      void(RododOzavud::Transform*, RododOzavud::Transform*))                                                          \
    X(Transform, RododOzavud::Transform, SetParent, kInstanceCall, TransformBindings::SetParent,                       \
      void(RododOzavud::Transform*, RododOzavud::Transform*, ScriptBool))                                              \
    X(Transform, RododOzavud::Transform, INTERNAL_get_worldToLocalMatrix, kInstanceCall,                               \
      TransformBindings::get_worldToLocalMatrix, void(RododOzavud::Transform*, RododOzavud::Matrix4x4&))               \
    X(Transform, RododOzavud::Transform, INTERNAL_get_localToWorldMatrix, kInstanceCall,                               \
      TransformBindings::get_localToWorldMatrix, void(RododOzavud::Transform*, RododOzavud::Matrix4x4&))               \
    X(Transform, RododOzavud::Transform, INTERNAL_CALL_RotateAroundInternal, kStaticCall,                              \
      TransformBindings::RotateAroundInternal, void(RododOzavud::Transform*, RododOzavud::Vector3&, float))            \
    X(Transform, RododOzavud::Transform, INTERNAL_CALL_LookAt, kStaticCall, TransformBindings::LookAt,                 \
      void(RododOzavud::Transform*, RododOzavud::Vector3&, RododOzavud::Vector3&))                                     \
    X(Transform, RododOzavud::Transform, INTERNAL_CALL_TransformDirection, kStaticCall,                                \
      TransformBindings::TransformDirection,                                                                           \
      void(RododOzavud::Transform*, RododOzavud::Vector3&, RododOzavud::Vector3&))                                     \
    X(Transform, RododOzavud::Transform, INTERNAL_CALL_InverseTransformDirection, kStaticCall,                         \
      TransformBindings::InverseTransformDirection,                                                                    \
      void(RododOzavud::Transform*, RododOzavud::Vector3&, RododOzavud::Vector3&))                                     \
    X(Transform, RododOzavud::Transform, INTERNAL_CALL_TransformVector, kStaticCall,                                   \
      TransformBindings::TransformVector, void(RododOzavud::Transform*, RododOzavud::Vector3&, RododOzavud::Vector3&)) \
    X(Transform, RododOzavud::Transform, INTERNAL_CALL_InverseTransformVector, kStaticCall,                            \
      TransformBindings::InverseTransformVector,                                                                       \
      void(RododOzavud::Transform*, RododOzavud::Vector3&, RododOzavud::Vector3&))                                     \
    X(Transform, RododOzavud::Transform, INTERNAL_CALL_TransformPoint, kStaticCall, TransformBindings::TransformPoint, \
      void(RododOzavud::Transform*, RododOzavud::Vector3&, RododOzavud::Vector3&))                                     \
    X(Transform, RododOzavud::Transform, INTERNAL_CALL_InverseTransformPoint, kStaticCall,                             \
      TransformBindings::InverseTransformPoint,                                                                        \
      void(RododOzavud::Transform*, RododOzavud::Vector3&, RododOzavud::Vector3&))                                     \
    X(Transform, RododOzavud::Transform, get_root, kInstanceCall, TransformBindings::get_root,                         \
      RododOzavud::Transform*(RododOzavud::Transform*))                                                                \
    X(Transform, RododOzavud::Transform, get_childCount, kInstanceCall, TransformBindings::get_childCount,             \
      int32_t(RododOzavud::Transform*))                                                                                \
    X(Transform, RododOzavud::Transform, DetachChildren, kInstanceCall, TransformBindings::DetachChildren,             \
      void(RododOzavud::Transform*))                                                                                   \
    X(Transform, RododOzavud::Transform, SetAsFirstSibling, kInstanceCall, TransformBindings::SetAsFirstSibling,       \
      void(RododOzavud::Transform*))                                                                                   \
    X(Transform, RododOzavud::Transform, SetAsLastSibling, kInstanceCall, TransformBindings::SetAsLastSibling,         \
      void(RododOzavud::Transform*))                                                                                   \
    X(Transform, RododOzavud::Transform, SetSiblingIndex, kInstanceCall, TransformBindings::SetSiblingIndex,           \
      void(RododOzavud::Transform*, int32_t))                                                                          \
    X(Transform, RododOzavud::Transform, GetSiblingIndex, kInstanceCall, TransformBindings::GetSiblingIndex,           \
      int32_t(RododOzavud::Transform*))                                                                                \
    X(Transform, RododOzavud::Transform, Find, kInstanceCall, TransformBindings::Find,                                 \
      RododOzavud::Transform*(RododOzavud::Transform*, System::String*))                                               \
    X(Transform, RododOzavud::Transform, INTERNAL_get_lossyScale, kInstanceCall, TransformBindings::get_lossyScale,    \
      void(RododOzavud::Transform*, RododOzavud::Vector3&))                                                            \
    X(Transform, RododOzavud::Transform, IsChildOf, kInstanceCall, TransformBindings::IsChildOf,                       \
      ScriptBool(RododOzavud::Transform*, RododOzavud::Transform*))                                                    \
    X(Transform, RododOzavud::Transform, get_hasChanged, kInstanceCall, TransformBindings::get_hasChanged,             \
      ScriptBool(RododOzavud::Transform*))                                                                             \
    X(Transform, RododOzavud::Transform, set_hasChanged, kInstanceCall, TransformBindings::set_hasChanged,             \
      void(RododOzavud::Transform*, ScriptBool))                                                                       \
    X(Transform, RododOzavud::Transform, INTERNAL_CALL_RotateAround, kStaticCall, TransformBindings::RotateAround,     \
      void(RododOzavud::Transform*, RododOzavud::Vector3&, float))                                                     \
    X(Transform, RododOzavud::Transform, INTERNAL_CALL_RotateAroundLocal, kStaticCall,                                 \
      TransformBindings::RotateAroundLocal, void(RododOzavud::Transform*, RododOzavud::Vector3&, float))               \
    X(Transform, RododOzavud::Transform, GetChild, kInstanceCall, TransformBindings::GetChild,                         \
      RododOzavud::Transform*(RododOzavud::Transform*, int32_t))                                                       \
    X(Transform, RododOzavud::Transform, GetChildCount, kInstanceCall, TransformBindings::GetChildCount,               \
      int32_t(RododOzavud::Transform*))

#define VESPRIN_INTERNAL_CALLS_RectTransform(X)                                                                        \
    X(RectTransform, RododOzavud::RectTransform, INTERNAL_get_rect, kInstanceCall, RectTransformBindings::get_rect,    \
      void(RododOzavud::RectTransform*, RododOzavud::Rect&))                                                           \
    X(RectTransform, RododOzavud::RectTransform, INTERNAL_get_anchorMin, kInstanceCall,                                \
      RectTransformBindings::get_anchorMin, void(RododOzavud::RectTransform*, RododOzavud::Vector2&))                  \
    X(RectTransform, RododOzavud::RectTransform, INTERNAL_set_anchorMin, kInstanceCall,                                \
      RectTransformBindings::set_anchorMin, void(RododOzavud::RectTransform*, RododOzavud::Vector2&))                  \
    X(RectTransform, RododOzavud::RectTransform, INTERNAL_get_anchorMax, kInstanceCall,                                \
      RectTransformBindings::get_anchorMax, void(RododOzavud::RectTransform*, RododOzavud::Vector2&))                  \
    X(RectTransform, RododOzavud::RectTransform, INTERNAL_set_anchorMax, kInstanceCall,                                \
      RectTransformBindings::set_anchorMax, void(RododOzavud::RectTransform*, RododOzavud::Vector2&))                  \
    X(RectTransform, RododOzavud::RectTransform, INTERNAL_get_anchoredPosition, kInstanceCall,                         \
      RectTransformBindings::get_anchoredPosition, void(RododOzavud::RectTransform*, RododOzavud::Vector2&))           \
    X(RectTransform, RododOzavud::RectTransform, INTERNAL_set_anchoredPosition, kInstanceCall,                         \
      RectTransformBindings::set_anchoredPosition, void(RododOzavud::RectTransform*, RododOzavud::Vector2&))           \
    X(RectTransform, RododOzavud::RectTransform, INTERNAL_get_sizeDelta, kInstanceCall,                                \
      RectTransformBindings::get_sizeDelta, void(RododOzavud::RectTransform*, RododOzavud::Vector2&))                  \
    X(RectTransform, RododOzavud::RectTransform, INTERNAL_set_sizeDelta, kInstanceCall,                                \
      RectTransformBindings::set_sizeDelta, void(RododOzavud::RectTransform*, RododOzavud::Vector2&))                  \
    X(RectTransform, RododOzavud::RectTransform, INTERNAL_get_pivot, kInstanceCall, RectTransformBindings::get_pivot,  \
      void(RododOzavud::RectTransform*, RododOzavud::Vector2&))                                                        \
    X(RectTransform, RododOzavud::RectTransform, INTERNAL_set_pivot, kInstanceCall, RectTransformBindings::set_pivot,  \
      void(RododOzavud::RectTransform*, RododOzavud::Vector2&))

#define VESPRIN_INTERNAL_CALLS_Behaviour(X)                                                                            \
    X(Behaviour, RododOzavud::Behaviour, get_enabled, kInstanceCall, BehaviourBindings::get_enabled,                   \
      ScriptBool(RododOzavud::Behaviour*))                                                                             \
    X(Behaviour, RododOzavud::Behaviour, set_enabled, kInstanceCall, BehaviourBindings::set_enabled,                   \
      void(RododOzavud::Behaviour*, ScriptBool))                                                                       \
    X(Behaviour, RododOzavud::Behaviour, get_isActiveAndEnabled, kInstanceCall,                                        \
      BehaviourBindings::get_isActiveAndEnabled, ScriptBool(RododOzavud::Behaviour*))

#define VESPRIN_INTERNAL_CALLS_VelaBehaviour(X)                                                                        \
    X(VelaBehaviour, RododOzavud::VelaBehaviour, Invoke, kInstanceCall, BehaviourBindings::Invoke,                     \
      void(RododOzavud::VelaBehaviour*, System::String*, float))                                                       \
    X(VelaBehaviour, RododOzavud::VelaBehaviour, InvokeRepeating, kInstanceCall, BehaviourBindings::InvokeRepeating,   \
      void(RododOzavud::VelaBehaviour*, System::String*, float, float))                                                \
    X(VelaBehaviour, RododOzavud::VelaBehaviour, CancelInvoke, kInstanceCall, BehaviourBindings::CancelInvoke,         \
      void(RododOzavud::VelaBehaviour*, System::String*))                                                              \
    X(VelaBehaviour, RododOzavud::VelaBehaviour, Internal_CancelInvokeAll, kInstanceCall,                              \
      BehaviourBindings::Internal_CancelInvokeAll, void(RododOzavud::VelaBehaviour*))                                  \
    X(VelaBehaviour, RododOzavud::VelaBehaviour, IsInvoking, kInstanceCall, BehaviourBindings::IsInvoking,             \
      ScriptBool(RododOzavud::VelaBehaviour*, System::String*))                                                        \
    X(VelaBehaviour, RododOzavud::VelaBehaviour, Internal_IsInvokingAll, kInstanceCall,                                \
      BehaviourBindings::Internal_IsInvokingAll, ScriptBool(RododOzavud::VelaBehaviour*))                              \
    X(VelaBehaviour, RododOzavud::VelaBehaviour, StartCoroutine_Auto, kInstanceCall,                                   \
      BehaviourBindings::StartCoroutine_Auto,                                                                          \
      RododOzavud::Coroutine*(RododOzavud::VelaBehaviour*, System::Collections::IEnumerator*))                         \
    X(VelaBehaviour, RododOzavud::VelaBehaviour, StartCoroutine, kInstanceCall, BehaviourBindings::StartCoroutine,     \
      RododOzavud::Coroutine*(RododOzavud::VelaBehaviour*, System::String*, System::Object*))                          \
    X(VelaBehaviour, RododOzavud::VelaBehaviour, StopCoroutine, kInstanceCall, BehaviourBindings::StopCoroutine,       \
      void(RododOzavud::VelaBehaviour*, System::String*))                                                              \
    X(VelaBehaviour, RododOzavud::VelaBehaviour, StopCoroutineViaEnumerator_Auto, kInstanceCall,                       \
      BehaviourBindings::StopCoroutineViaEnumerator_Auto,                                                              \
      void(RododOzavud::VelaBehaviour*, System::Collections::IEnumerator*))                                            \
    X(VelaBehaviour, RododOzavud::VelaBehaviour, StopCoroutine_Auto, kInstanceCall,                                    \
      BehaviourBindings::StopCoroutine_Auto, void(RododOzavud::VelaBehaviour*, RododOzavud::Coroutine*))               \
    X(VelaBehaviour, RododOzavud::VelaBehaviour, StopAllCoroutines, kInstanceCall,                                     \
      BehaviourBindings::StopAllCoroutines, void(RododOzavud::VelaBehaviour*))                                         \
    X(VelaBehaviour, RododOzavud::VelaBehaviour, get_useGUILayout, kInstanceCall, BehaviourBindings::get_useGUILayout, \
      ScriptBool(RododOzavud::VelaBehaviour*))                                                                         \
    X(VelaBehaviour, RododOzavud::VelaBehaviour, set_useGUILayout, kInstanceCall, BehaviourBindings::set_useGUILayout, \
      void(RododOzavud::VelaBehaviour*, ScriptBool))

#define VESPRIN_INTERNAL_CALLS_Coroutine(X)                                                                            \
    X(Coroutine, RododOzavud::Coroutine, ReleaseCoroutine, kInstanceCall, BehaviourBindings::ReleaseCoroutine,         \
      void(RododOzavud::Coroutine*))

#define VESPRIN_INTERNAL_CALLS_ScriptableObject(X)                                                                     \
    X(ScriptableObject, RododOzavud::ScriptableObject, Internal_CreateScriptableObject, kStaticCall,                   \
      BehaviourBindings::Internal_CreateScriptableObject, void(RododOzavud::ScriptableObject*))                        \
    X(ScriptableObject, RododOzavud::ScriptableObject, CreateInstance, kStaticCall, BehaviourBindings::CreateInstance, \
      RododOzavud::ScriptableObject*(System::String*))                                                                 \
    X(ScriptableObject, RododOzavud::ScriptableObject, CreateInstanceFromType, kStaticCall,                            \
      BehaviourBindings::CreateInstanceFromType, RododOzavud::ScriptableObject*(System::Type*))

#define VESPRIN_INTERNAL_CALLS_UnhandledExceptionHandler(X)                                                            \
    X(UnhandledExceptionHandler, RododOzavud::UnhandledExceptionHandler, NativeUnhandledExceptionHandler, kStaticCall, \
      BehaviourBindings::NativeUnhandledExceptionHandler, void(System::String*, System::String*, System::String*))

// One struct per row.
#define VESPRIN_INTERNAL_CALL_ROW(Id, OwnerType, Method, Kind, Binding, ...)                                           \
    struct Id##_##Method {                                                                                             \
        using Owner = OwnerType;                                                                                       \
        using Signature = __VA_ARGS__;                                                                                 \
        static constexpr std::string_view kMethod = #Method;                                                           \
        static constexpr InternalCallKind kKind = Kind;                                                                \
    };
#define VESPRIN_INTERNAL_CALL_CLASS_ROWS(Id, OwnerType) VESPRIN_INTERNAL_CALLS_##Id(VESPRIN_INTERNAL_CALL_ROW)

namespace InternalCallRows {
VESPRIN_INTERNAL_CALL_CLASSES(VESPRIN_INTERNAL_CALL_CLASS_ROWS)
} // namespace InternalCallRows

// Every wrapper's slot, in table order (the self-test resolves each).
struct InternalCallWrapperEntry {
    std::string_view registrationName;
    ScriptInternalCall* slot;
};
size_t GetInternalCallWrapperCount();
const InternalCallWrapperEntry* GetInternalCallWrappers();
