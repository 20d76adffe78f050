#include "Runtime/ScriptingApi/ScriptSide/AssetLoading.h"

#include "Platform/ScriptRuntime/ScriptClassBuilder.h"
#include "Platform/ScriptRuntime/ScriptImage.h"
#include "Platform/ScriptRuntime/System/Exception.h"
#include "Runtime/ScriptingApi/ScriptSide/DebugLogging.h"
#include "Runtime/ScriptingApi/ScriptSide/InternalCallTable.h"
#include "Runtime/ScriptingApi/ScriptSide/MathTypes.h"
#include "Runtime/Vela/Coroutine.h"
#include "Runtime/Vela/ScriptingBridge.h"

#include <cstddef>

namespace RododOzavud {

// The coroutine step reads the engine operation straight from this field.
static_assert(offsetof(AsyncOperation, m_Ptr) == kAsyncOperationNativeOffset);

namespace {

constexpr uint16_t kStatic = ScriptMethodFlags::kPublic | ScriptMethodFlags::kStatic;
constexpr uint16_t kOverride = ScriptMethodFlags::kPublic | ScriptMethodFlags::kVirtual;

ScriptInternalCall gAnimationClips("RododOzavud.RuntimeAnimatorController::get_animationClips()");

} // namespace

// AsyncOperation and its requests ---------------------------------------------------------------------------

void AsyncOperation::Finalize() {
    FinalizeAfterRelease(this, [this] { SCRIPT_INTERNAL_CALL(AsyncOperation, InternalDestroy)(this); });
}

bool AsyncOperation::get_isDone() {
    return SCRIPT_INTERNAL_CALL(AsyncOperation, get_isDone)(this) != kScriptFalse;
}

float AsyncOperation::get_progress() {
    return SCRIPT_INTERNAL_CALL(AsyncOperation, get_progress)(this);
}

int32_t AsyncOperation::get_priority() {
    return SCRIPT_INTERNAL_CALL(AsyncOperation, get_priority)(this);
}

void AsyncOperation::set_priority(int32_t value) {
    SCRIPT_INTERNAL_CALL(AsyncOperation, set_priority)(this, value);
}

bool AsyncOperation::get_allowSceneActivation() {
    return SCRIPT_INTERNAL_CALL(AsyncOperation, get_allowSceneActivation)(this) != kScriptFalse;
}

void AsyncOperation::set_allowSceneActivation(bool value) {
    SCRIPT_INTERNAL_CALL(AsyncOperation, set_allowSceneActivation)(this, ToScriptBool(value));
}

Object* ResourceRequest::get_asset() {
    return Resources::Load(m_Path, m_Type);
}

AssetBundle* AssetBundleCreateRequest::get_assetBundle() {
    return SCRIPT_INTERNAL_CALL(AssetBundleCreateRequest, get_assetBundle)(this);
}

void AssetBundleCreateRequest::DisableCompatibilityChecks() {
    SCRIPT_INTERNAL_CALL(AssetBundleCreateRequest, DisableCompatibilityChecks)(this);
}

Object* AssetBundleRequest::get_asset() {
    return SCRIPT_INTERNAL_CALL(AssetBundleRequest, get_asset)(this);
}

System::Array* AssetBundleRequest::get_allAssets() {
    return SCRIPT_INTERNAL_CALL(AssetBundleRequest, get_allAssets)(this);
}

// Resources -------------------------------------------------------------------------------------------------

Object* Resources::Load(System::String* path) {
    return Load(path, TypeObjectOf<RododOzavud::Object>());
}

Object* Resources::Load(System::String* path, System::Type* type) {
    return SCRIPT_INTERNAL_CALL(Resources, Load)(path, type);
}

ResourceRequest* Resources::LoadAsync(System::String* path) {
    return LoadAsync(path, TypeObjectOf<RododOzavud::Object>());
}

ResourceRequest* Resources::LoadAsync(System::String* path, System::Type* type) {
    return SCRIPT_INTERNAL_CALL(Resources, LoadAsync)(path, type);
}

System::Array* Resources::LoadAll(System::String* path, System::Type* type) {
    return SCRIPT_INTERNAL_CALL(Resources, LoadAll)(path, type);
}

System::Array* Resources::FindObjectsOfTypeAll(System::Type* type) {
    return SCRIPT_INTERNAL_CALL(Resources, FindObjectsOfTypeAll)(type);
}

Object* Resources::GetBuiltinResource(System::Type* type, System::String* path) {
    return SCRIPT_INTERNAL_CALL(Resources, GetBuiltinResource)(type, path);
}

void Resources::UnloadAsset(RododOzavud::Object* assetToUnload) {
    SCRIPT_INTERNAL_CALL(Resources, UnloadAsset)(assetToUnload);
}

AsyncOperation* Resources::UnloadUnusedAssets() {
    return SCRIPT_INTERNAL_CALL(Resources, UnloadUnusedAssets)();
}

// AssetBundle -----------------------------------------------------------------------------------------------

AssetBundle* AssetBundle::LoadFromFile(System::String* path) {
    return LoadFromFile(path, 0, 0);
}

AssetBundle* AssetBundle::LoadFromFile(System::String* path, uint32_t crc, uint64_t offset) {
    return SCRIPT_INTERNAL_CALL(AssetBundle, LoadFromFile)(path, crc, offset);
}

AssetBundle* AssetBundle::LoadFromMemory(System::ArrayOf<uint8_t>* binary) {
    return LoadFromMemory(binary, 0);
}

AssetBundle* AssetBundle::LoadFromMemory(System::ArrayOf<uint8_t>* binary, uint32_t crc) {
    return SCRIPT_INTERNAL_CALL(AssetBundle, LoadFromMemory)(binary, crc);
}

AssetBundleCreateRequest* AssetBundle::LoadFromMemoryAsync(System::ArrayOf<uint8_t>* binary) {
    return LoadFromMemoryAsync(binary, 0);
}

AssetBundleCreateRequest* AssetBundle::LoadFromMemoryAsync(System::ArrayOf<uint8_t>* binary, uint32_t crc) {
    return SCRIPT_INTERNAL_CALL(AssetBundle, LoadFromMemoryAsync)(binary, crc);
}

void AssetBundle::CheckAssetArguments(System::String* name, System::Type* type) {
    if (name == nullptr) {
        RaiseArgumentNullException("name");
    }
    if (name->GetLength() == 0) {
        RaiseArgumentException("The input asset name cannot be empty.");
    }
    if (type == nullptr) {
        RaiseArgumentNullException("type");
    }
}

Object* AssetBundle::LoadAsset(System::String* name, System::Type* type) {
    CheckAssetArguments(name, type);
    return SCRIPT_INTERNAL_CALL(AssetBundle, LoadAsset_Internal)(this, name, type);
}

AssetBundleRequest* AssetBundle::LoadAssetAsync(System::String* name, System::Type* type) {
    CheckAssetArguments(name, type);
    return SCRIPT_INTERNAL_CALL(AssetBundle, LoadAssetAsync_Internal)(this, name, type);
}

System::Array* AssetBundle::LoadAllAssets(System::Type* type) {
    if (type == nullptr) {
        RaiseArgumentNullException("type");
    }
    return LoadAssetWithSubAssets_Internal(System::String::NewUtf8(""), type);
}

System::Array* AssetBundle::LoadAssetWithSubAssets_Internal(System::String* name, System::Type* type) {
    return SCRIPT_INTERNAL_CALL(AssetBundle, LoadAssetWithSubAssets_Internal)(this, name, type);
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    SCRIPT_INTERNAL_CALL(AssetBundle, Unload)(this, ToScriptBool(unloadAllLoadedObjects));
}

// Caching, TextAsset, RuntimeAnimatorController -------------------------------------------------------------

bool Caching::get_ready() {
    return SCRIPT_INTERNAL_CALL(Caching, get_ready)() != kScriptFalse;
}

System::String* TextAsset::get_text() {
    return SCRIPT_INTERNAL_CALL(TextAsset, get_text)(this);
}

System::ArrayOf<uint8_t>* TextAsset::get_bytes() {
    return SCRIPT_INTERNAL_CALL(TextAsset, get_bytes)(this);
}

System::ArrayOf<AnimationClip*>* RuntimeAnimatorController::get_animationClips() {
    return gAnimationClips.Get<System::ArrayOf<AnimationClip*>* (*)(RuntimeAnimatorController*)>()(this);
}

// Scenes ----------------------------------------------------------------------------------------------------

namespace SceneManagement {

System::String* Scene::get_name() const {
    return SCRIPT_INTERNAL_CALL(Scene, GetNameInternal)(m_Handle);
}

bool Scene::Equals(System::Object* other) const {
    const Scene* that = UnboxedValueAs<Scene>(other);
    return that != nullptr && that->m_Handle == m_Handle;
}

Scene SceneManager::GetActiveScene() {
    Scene scene;
    SCRIPT_INTERNAL_CALL(SceneManager, INTERNAL_CALL_GetActiveScene)(scene);
    return scene;
}

void SceneManager::LoadScene(System::String* sceneName) {
    LoadScene(sceneName, Single);
}

void SceneManager::LoadScene(System::String* sceneName, LoadSceneMode mode) {
    SCRIPT_INTERNAL_CALL(SceneManager, LoadSceneAsyncNameIndexInternal)
    (sceneName, -1, ToScriptBool(mode == Additive), kScriptTrue);
}

AsyncOperation* SceneManager::LoadSceneAsync(System::String* sceneName) {
    return LoadSceneAsync(sceneName, Single);
}

AsyncOperation* SceneManager::LoadSceneAsync(System::String* sceneName, LoadSceneMode mode) {
    return SCRIPT_INTERNAL_CALL(SceneManager, LoadSceneAsyncNameIndexInternal)(
        sceneName, -1, ToScriptBool(mode == Additive), kScriptFalse);
}

} // namespace SceneManagement

void Application::LoadLevel(System::String* name) {
    SceneManagement::SceneManager::LoadScene(name, SceneManagement::Single);
}

// Registration ----------------------------------------------------------------------------------------------

void RegisterAssetLoadingClasses(ScriptImage* engine) {
    ScriptClassBuilder<AsyncOperation>(engine, "RododOzavud", "AsyncOperation")
        .Field("m_Ptr", SCRIPT_FIELD(AsyncOperation, m_Ptr), ScriptFieldFlags::kPrivate)
        .Method<&AsyncOperation::get_isDone>("get_isDone")
        .Method<&AsyncOperation::get_progress>("get_progress")
        .Method<&AsyncOperation::get_priority>("get_priority")
        .Method<&AsyncOperation::set_priority>("set_priority")
        .Method<&AsyncOperation::get_allowSceneActivation>("get_allowSceneActivation")
        .Method<&AsyncOperation::set_allowSceneActivation>("set_allowSceneActivation");
    ScriptClassBuilder<ResourceRequest>(engine, "RododOzavud", "ResourceRequest")
        .Flags(ScriptClassFlags::kSealed)
        .Field("m_Path", SCRIPT_FIELD(ResourceRequest, m_Path), ScriptFieldFlags::kPrivate)
        .Field("m_Type", SCRIPT_FIELD(ResourceRequest, m_Type), ScriptFieldFlags::kPrivate)
        .Method<&ResourceRequest::get_asset>("get_asset");
    ScriptClassBuilder<AssetBundleCreateRequest>(engine, "RododOzavud", "AssetBundleCreateRequest")
        .Flags(ScriptClassFlags::kSealed)
        .Method<&AssetBundleCreateRequest::get_assetBundle>("get_assetBundle")
        .Method<&AssetBundleCreateRequest::DisableCompatibilityChecks>("DisableCompatibilityChecks");
    ScriptClassBuilder<AssetBundleRequest>(engine, "RododOzavud", "AssetBundleRequest")
        .Flags(ScriptClassFlags::kSealed)
        .Method<&AssetBundleRequest::get_asset>("get_asset")
        .Method<&AssetBundleRequest::get_allAssets>("get_allAssets");

    using Loader = Object* (*)(System::String*, System::Type*);
    using AsyncLoader = ResourceRequest* (*)(System::String*, System::Type*);
    ScriptClassBuilder<Resources>(engine, "RododOzavud", "Resources")
        .Flags(ScriptClassFlags::kSealed)
        .Method<static_cast<Object* (*)(System::String*)>(&Resources::Load)>("Load", kStatic)
        .Method<static_cast<Loader>(&Resources::Load)>("Load", kStatic)
        .Method<static_cast<ResourceRequest* (*)(System::String*)>(&Resources::LoadAsync)>("LoadAsync", kStatic)
        .Method<static_cast<AsyncLoader>(&Resources::LoadAsync)>("LoadAsync", kStatic)
        .Method<&Resources::LoadAll>("LoadAll", kStatic)
        .Method<&Resources::FindObjectsOfTypeAll>("FindObjectsOfTypeAll", kStatic)
        .Method<static_cast<Object* (*)(System::Type*, System::String*)>(&Resources::GetBuiltinResource)>(
            "GetBuiltinResource", kStatic)
        .Method<&Resources::UnloadAsset>("UnloadAsset", kStatic)
        .Method<&Resources::UnloadUnusedAssets>("UnloadUnusedAssets", kStatic);

    using Bytes = System::ArrayOf<uint8_t>;
    ScriptClassBuilder<AssetBundle>(engine, "RododOzavud", "AssetBundle")
        .Flags(ScriptClassFlags::kSealed)
        .Method<static_cast<AssetBundle* (*)(System::String*)>(&AssetBundle::LoadFromFile)>("LoadFromFile", kStatic)
        .Method<static_cast<AssetBundle* (*)(System::String*, uint32_t, uint64_t)>(&AssetBundle::LoadFromFile)>(
            "LoadFromFile", kStatic)
        .Method<static_cast<AssetBundle* (*)(Bytes*)>(&AssetBundle::LoadFromMemory)>("LoadFromMemory", kStatic)
        .Method<static_cast<AssetBundle* (*)(Bytes*, uint32_t)>(&AssetBundle::LoadFromMemory)>("LoadFromMemory",
                                                                                               kStatic)
        .Method<static_cast<AssetBundleCreateRequest* (*)(Bytes*)>(&AssetBundle::LoadFromMemoryAsync)>(
            "LoadFromMemoryAsync", kStatic)
        .Method<static_cast<AssetBundleCreateRequest* (*)(Bytes*, uint32_t)>(&AssetBundle::LoadFromMemoryAsync)>(
            "LoadFromMemoryAsync", kStatic)
        .Method<&AssetBundle::LoadAsset>("LoadAsset")
        .Method<&AssetBundle::LoadAssetAsync>("LoadAssetAsync")
        .Method<&AssetBundle::LoadAllAssets>("LoadAllAssets")
        .Method<&AssetBundle::LoadAssetWithSubAssets_Internal>("LoadAssetWithSubAssets_Internal")
        .Method<&AssetBundle::Unload>("Unload");
    ScriptClassBuilder<Caching>(engine, "RododOzavud", "Caching")
        .Flags(ScriptClassFlags::kSealed)
        .Method<&Caching::get_ready>("get_ready", kStatic);
    ScriptClassBuilder<TextAsset>(engine, "RododOzavud", "TextAsset")
        .Flags(ScriptClassFlags::kSealed)
        .Method<&TextAsset::get_text>("get_text")
        .Method<&TextAsset::get_bytes>("get_bytes")
        .Method<&TextAsset::ToString>("ToString", kOverride);
    ScriptClassBuilder<Texture>(engine, "RododOzavud", "Texture");
    ScriptClassBuilder<Texture2D>(engine, "RododOzavud", "Texture2D").Flags(ScriptClassFlags::kSealed);
    ScriptClassBuilder<AnimationClip>(engine, "RododOzavud", "AnimationClip").Flags(ScriptClassFlags::kSealed);
    ScriptClassBuilder<RuntimeAnimatorController>(engine, "RododOzavud", "RuntimeAnimatorController")
        .Method<&RuntimeAnimatorController::get_animationClips>("get_animationClips");

    using SceneManagement::LoadSceneMode;
    using SceneManagement::Scene;
    using SceneManagement::SceneManager;
    ScriptClassBuilder<LoadSceneMode>(engine, "RododOzavud.SceneManagement", "LoadSceneMode")
        .EnumValue("Single", SceneManagement::Single)
        .EnumValue("Additive", SceneManagement::Additive);
    ScriptClassBuilder<Scene>(engine, "RododOzavud.SceneManagement", "Scene")
        .Field("m_Handle", SCRIPT_FIELD(Scene, m_Handle), ScriptFieldFlags::kPrivate)
        .Method<&Scene::get_handle>("get_handle")
        .Method<&Scene::get_name>("get_name")
        .Method<&Scene::Equals>("Equals", kOverride)
        .Method<&Scene::GetHashCode>("GetHashCode", kOverride);
    ScriptClassBuilder<SceneManager>(engine, "RododOzavud.SceneManagement", "SceneManager")
        .Flags(ScriptClassFlags::kSealed)
        .Method<&SceneManager::GetActiveScene>("GetActiveScene", kStatic)
        .Method<static_cast<void (*)(System::String*)>(&SceneManager::LoadScene)>("LoadScene", kStatic)
        .Method<static_cast<void (*)(System::String*, LoadSceneMode)>(&SceneManager::LoadScene)>("LoadScene", kStatic)
        .Method<static_cast<AsyncOperation* (*)(System::String*)>(&SceneManager::LoadSceneAsync)>("LoadSceneAsync",
                                                                                                  kStatic)
        .Method<static_cast<AsyncOperation* (*)(System::String*, LoadSceneMode)>(&SceneManager::LoadSceneAsync)>(
            "LoadSceneAsync", kStatic);
}

} // namespace RododOzavud
