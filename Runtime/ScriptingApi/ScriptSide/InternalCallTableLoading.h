#pragma once

// The rows of the loading classes (resources, operations, bundles, downloads, scenes); the format is
// InternalCallTable.h's, which lists these classes.

#include "Runtime/ScriptingApi/ScriptSide/InternalCallFrame.h"

namespace RododOzavud {
class Object;
class Resources;
class AsyncOperation;
class ResourceRequest;
class AssetBundleCreateRequest;
class AssetBundleRequest;
class AssetBundle;
class Caching;
class TextAsset;
class Texture2D;
class WWW;
struct Hash128;
namespace SceneManagement {
class SceneManager;
struct Scene;
} // namespace SceneManagement
} // namespace RododOzavud

SCRIPT_CALL_CLASS_NAME(RododOzavud::Resources, "RododOzavud.Resources");
SCRIPT_CALL_CLASS_NAME(RododOzavud::AsyncOperation, "RododOzavud.AsyncOperation");
SCRIPT_CALL_CLASS_NAME(RododOzavud::ResourceRequest, "RododOzavud.ResourceRequest");
SCRIPT_CALL_CLASS_NAME(RododOzavud::AssetBundleCreateRequest, "RododOzavud.AssetBundleCreateRequest");
SCRIPT_CALL_CLASS_NAME(RododOzavud::AssetBundleRequest, "RododOzavud.AssetBundleRequest");
SCRIPT_CALL_CLASS_NAME(RododOzavud::AssetBundle, "RododOzavud.AssetBundle");
SCRIPT_CALL_CLASS_NAME(RododOzavud::Caching, "RododOzavud.Caching");
SCRIPT_CALL_CLASS_NAME(RododOzavud::TextAsset, "RododOzavud.TextAsset");
SCRIPT_CALL_CLASS_NAME(RododOzavud::Texture2D, "RododOzavud.Texture2D");
SCRIPT_CALL_CLASS_NAME(RododOzavud::WWW, "RododOzavud.WWW");
SCRIPT_CALL_TYPE_NAME(RododOzavud::Hash128, "RododOzavud.Hash128");
SCRIPT_CALL_CLASS_NAME(RododOzavud::SceneManagement::SceneManager, "RododOzavud.SceneManagement.SceneManager");
SCRIPT_CALL_CLASS_NAME(RododOzavud::SceneManagement::Scene, "RododOzavud.SceneManagement.Scene");
SCRIPT_CALL_TYPE_NAME(RododOzavud::SceneManagement::Scene, "RododOzavud.SceneManagement.Scene");

#define VESPRIN_LOADING_INTERNAL_CALL_CLASSES(C)                                                                       \
    C(AssetBundle, RododOzavud::AssetBundle)                                                                           \
    C(AssetBundleCreateRequest, RododOzavud::AssetBundleCreateRequest)                                                 \
    C(AssetBundleRequest, RododOzavud::AssetBundleRequest)                                                             \
    C(AsyncOperation, RododOzavud::AsyncOperation)                                                                     \
    C(Caching, RododOzavud::Caching)                                                                                   \
    C(Resources, RododOzavud::Resources)                                                                               \
    C(Scene, RododOzavud::SceneManagement::Scene)                                                                      \
    C(SceneManager, RododOzavud::SceneManagement::SceneManager)                                                        \
    C(TextAsset, RododOzavud::TextAsset)                                                                               \
    C(WWW, RododOzavud::WWW)

#define VESPRIN_INTERNAL_CALLS_Resources(X)                                                                            \
    X(Resources, RododOzavud::Resources, Load, kStaticCall, LoadingBindings::Load,                                     \
      RododOzavud::Object*(System::String*, System::Type*))                                                            \
    X(Resources, RododOzavud::Resources, LoadAsync, kStaticCall, LoadingBindings::LoadAsync,                           \
      RododOzavud::ResourceRequest*(System::String*, System::Type*))                                                   \
    X(Resources, RododOzavud::Resources, LoadAll, kStaticCall, LoadingBindings::LoadAll,                               \
      System::Array*(System::String*, System::Type*))                                                                  \
    X(Resources, RododOzavud::Resources, FindObjectsOfTypeAll, kStaticCall, LoadingBindings::FindObjectsOfTypeAll,     \
      System::Array*(System::Type*))                                                                                   \
    X(Resources, RododOzavud::Resources, GetBuiltinResource, kStaticCall, LoadingBindings::GetBuiltinResource,         \
      RododOzavud::Object*(System::Type*, System::String*))                                                            \
    X(Resources, RododOzavud::Resources, UnloadAsset, kStaticCall, LoadingBindings::UnloadAsset,                       \
      void(RododOzavud::Object*))                                                                                      \
    X(Resources, RododOzavud::Resources, UnloadUnusedAssets, kStaticCall, LoadingBindings::UnloadUnusedAssets,         \
      RododOzavud::AsyncOperation*())

#define VESPRIN_INTERNAL_CALLS_AsyncOperation(X)                                                                       \
    X(AsyncOperation, RododOzavud::AsyncOperation, InternalDestroy, kInstanceCall, LoadingBindings::InternalDestroy,   \
      void(RododOzavud::AsyncOperation*))                                                                              \
    X(AsyncOperation, RododOzavud::AsyncOperation, get_isDone, kInstanceCall, LoadingBindings::get_isDone,             \
      ScriptBool(RododOzavud::AsyncOperation*))                                                                        \
    X(AsyncOperation, RododOzavud::AsyncOperation, get_progress, kInstanceCall, LoadingBindings::get_progress,         \
      float(RododOzavud::AsyncOperation*))                                                                             \
    X(AsyncOperation, RododOzavud::AsyncOperation, get_priority, kInstanceCall, LoadingBindings::get_priority,         \
      int32_t(RododOzavud::AsyncOperation*))                                                                           \
    X(AsyncOperation, RododOzavud::AsyncOperation, set_priority, kInstanceCall, LoadingBindings::set_priority,         \
      void(RododOzavud::AsyncOperation*, int32_t))                                                                     \
    X(AsyncOperation, RododOzavud::AsyncOperation, get_allowSceneActivation, kInstanceCall,                            \
      LoadingBindings::get_allowSceneActivation, ScriptBool(RododOzavud::AsyncOperation*))                             \
    X(AsyncOperation, RododOzavud::AsyncOperation, set_allowSceneActivation, kInstanceCall,                            \
      LoadingBindings::set_allowSceneActivation, void(RododOzavud::AsyncOperation*, ScriptBool))

#define VESPRIN_INTERNAL_CALLS_AssetBundleCreateRequest(X)                                                             \
    X(AssetBundleCreateRequest, RododOzavud::AssetBundleCreateRequest, get_assetBundle, kInstanceCall,                 \
      LoadingBindings::get_createdBundle, RododOzavud::AssetBundle*(RododOzavud::AssetBundleCreateRequest*))           \
    X(AssetBundleCreateRequest, RododOzavud::AssetBundleCreateRequest, DisableCompatibilityChecks, kInstanceCall,      \
      LoadingBindings::DisableCompatibilityChecks, void(RododOzavud::AssetBundleCreateRequest*))

#define VESPRIN_INTERNAL_CALLS_AssetBundleRequest(X)                                                                   \
    X(AssetBundleRequest, RododOzavud::AssetBundleRequest, get_asset, kInstanceCall, LoadingBindings::get_asset,       \
      RododOzavud::Object*(RododOzavud::AssetBundleRequest*))                                                          \
    X(AssetBundleRequest, RododOzavud::AssetBundleRequest, get_allAssets, kInstanceCall,                               \
      LoadingBindings::get_allAssets, System::Array*(RododOzavud::AssetBundleRequest*))

#define VESPRIN_INTERNAL_CALLS_AssetBundle(X)                                                                          \
    X(AssetBundle, RododOzavud::AssetBundle, LoadFromFile, kStaticCall, LoadingBindings::LoadFromFile,                 \
      RododOzavud::AssetBundle*(System::String*, uint32_t, uint64_t))                                                  \
    X(AssetBundle, RododOzavud::AssetBundle, LoadFromMemory, kStaticCall, LoadingBindings::LoadFromMemory,             \
      RododOzavud::AssetBundle*(System::ArrayOf<uint8_t>*, uint32_t))                                                  \
    X(AssetBundle, RododOzavud::AssetBundle, LoadFromMemoryAsync, kStaticCall, LoadingBindings::LoadFromMemoryAsync,   \
      RododOzavud::AssetBundleCreateRequest*(System::ArrayOf<uint8_t>*, uint32_t))                                     \
    X(AssetBundle, RododOzavud::AssetBundle, LoadAsset_Internal, kInstanceCall, LoadingBindings::LoadAsset_Internal,   \
      RododOzavud::Object*(RododOzavud::AssetBundle*, System::String*, System::Type*))                                 \
    X(AssetBundle, RododOzavud::AssetBundle, LoadAssetAsync_Internal, kInstanceCall,                                   \
      LoadingBindings::LoadAssetAsync_Internal,                                                                        \
      RododOzavud::AssetBundleRequest*(RododOzavud::AssetBundle*, System::String*, System::Type*))                     \
    X(AssetBundle, RododOzavud::AssetBundle, LoadAssetWithSubAssets_Internal, kInstanceCall,                           \
      LoadingBindings::LoadAssetWithSubAssets_Internal,                                                                \
      System::Array*(RododOzavud::AssetBundle*, System::String*, System::Type*))                                       \
    X(AssetBundle, RododOzavud::AssetBundle, Unload, kInstanceCall, LoadingBindings::Unload,                           \
      void(RododOzavud::AssetBundle*, ScriptBool))

#define VESPRIN_INTERNAL_CALLS_Caching(X)                                                                              \
    X(Caching, RododOzavud::Caching, get_ready, kStaticCall, LoadingBindings::get_ready, ScriptBool())

#define VESPRIN_INTERNAL_CALLS_TextAsset(X)                                                                            \
    X(TextAsset, RododOzavud::TextAsset, get_text, kInstanceCall, LoadingBindings::get_text,                           \
      System::String*(RododOzavud::TextAsset*))                                                                        \
    X(TextAsset, RododOzavud::TextAsset, get_bytes, kInstanceCall, LoadingBindings::get_textBytes,                     \
      System::ArrayOf<uint8_t>*(RododOzavud::TextAsset*))

#define VESPRIN_INTERNAL_CALLS_WWW(X)                                                                                  \
    X(WWW, RododOzavud::WWW, InitWWW, kInstanceCall, WebBindings::InitWWW,                                             \
      void(RododOzavud::WWW*, System::String*, System::ArrayOf<uint8_t>*, System::ArrayOf<System::String*>*))          \
    X(WWW, RododOzavud::WWW, INTERNAL_CALL_WWW, kStaticCall, WebBindings::INTERNAL_CALL_WWW,                           \
      void(RododOzavud::WWW*, System::String*, RododOzavud::Hash128&, uint32_t))                                       \
    X(WWW, RododOzavud::WWW, DestroyWWW, kInstanceCall, WebBindings::DestroyWWW, void(RododOzavud::WWW*, ScriptBool))  \
    X(WWW, RododOzavud::WWW, get_isDone, kInstanceCall, WebBindings::get_isDone, ScriptBool(RododOzavud::WWW*))        \
    X(WWW, RododOzavud::WWW, get_progress, kInstanceCall, WebBindings::get_progress, float(RododOzavud::WWW*))         \
    X(WWW, RododOzavud::WWW, get_error, kInstanceCall, WebBindings::get_error, System::String*(RododOzavud::WWW*))     \
    X(WWW, RododOzavud::WWW, get_responseHeadersString, kInstanceCall, WebBindings::get_responseHeadersString,         \
      System::String*(RododOzavud::WWW*))                                                                              \
    X(WWW, RododOzavud::WWW, get_bytes, kInstanceCall, WebBindings::get_bytes,                                         \
      System::ArrayOf<uint8_t>*(RododOzavud::WWW*))                                                                    \
    X(WWW, RododOzavud::WWW, GetTexture, kInstanceCall, WebBindings::GetTexture,                                       \
      RododOzavud::Texture2D*(RododOzavud::WWW*, ScriptBool))                                                          \
    X(WWW, RododOzavud::WWW, get_assetBundle, kInstanceCall, WebBindings::get_assetBundle,                             \
      RododOzavud::AssetBundle*(RododOzavud::WWW*))

#define VESPRIN_INTERNAL_CALLS_SceneManager(X)                                                                         \
    X(SceneManager, RododOzavud::SceneManagement::SceneManager, INTERNAL_CALL_GetActiveScene, kStaticCall,             \
      SceneBindings::INTERNAL_CALL_GetActiveScene, void(RododOzavud::SceneManagement::Scene&))                         \
    X(SceneManager, RododOzavud::SceneManagement::SceneManager, LoadSceneAsyncNameIndexInternal, kStaticCall,          \
      SceneBindings::LoadSceneAsyncNameIndexInternal,                                                                  \
      RododOzavud::AsyncOperation*(System::String*, int32_t, ScriptBool, ScriptBool))

#define VESPRIN_INTERNAL_CALLS_Scene(X)                                                                                \
    X(Scene, RododOzavud::SceneManagement::Scene, GetNameInternal, kStaticCall, SceneBindings::GetNameInternal,        \
      System::String*(int32_t))
