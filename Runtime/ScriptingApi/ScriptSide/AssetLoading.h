#pragma once

// The script side of loading: resources, asset bundles and the asynchronous operations scripts poll,
// the bundle cache's state, text assets, the textures a download gives, and scene changes.

#include "Platform/ScriptRuntime/System/Array.h"
#include "Platform/ScriptRuntime/System/Exception.h"
#include "Platform/ScriptRuntime/System/Object.h"
#include "Platform/ScriptRuntime/System/String.h"
#include "Platform/ScriptRuntime/System/Type.h"
#include "Runtime/ScriptingApi/ScriptSide/EngineObjects.h"

#include <cstddef>
#include <cstdint>

class ScriptImage;

namespace RododOzavud {

class AssetBundle;

// Holds one reference of the engine's operation; its finaliser gives it back.
class AsyncOperation : public System::Object {
    SCRIPT_OBJECT(AsyncOperation, System::Object)
    SCRIPT_FINALIZABLE

public:
    void* m_Ptr = nullptr; // the engine operation; the coroutine step reads it here
    static constexpr size_t kNativeOffset = 16;

    // Releases through "RododOzavud.AsyncOperation::InternalDestroy()", then the base finaliser; an error
    // of the release is raised again afterwards.
    void Finalize() override;

    bool get_isDone();
    float get_progress();
    int32_t get_priority();
    // Negative values are reported and replaced by 0.
    void set_priority(int32_t value);
    bool get_allowSceneActivation();
    void set_allowSceneActivation(bool value);
};

class ResourceRequest final : public AsyncOperation {
    SCRIPT_OBJECT(ResourceRequest, AsyncOperation)

public:
    System::String* m_Path = nullptr;
    System::Type* m_Type = nullptr;

    // The resource the request asked for (the load is finished by then or finishes now).
    RododOzavud::Object* get_asset();
};

class AssetBundleCreateRequest final : public AsyncOperation {
    SCRIPT_OBJECT(AssetBundleCreateRequest, AsyncOperation)

public:
    // Null until the operation recorded a bundle.
    AssetBundle* get_assetBundle();
    void DisableCompatibilityChecks();
};

class AssetBundleRequest final : public AsyncOperation {
    SCRIPT_OBJECT(AssetBundleRequest, AsyncOperation)

public:
    RododOzavud::Object* get_asset();
    System::Array* get_allAssets();
};

class Resources final : public System::Object {
    SCRIPT_OBJECT(Resources, System::Object)

public:
    static RododOzavud::Object* Load(System::String* path);
    // Paths ignore ASCII case and may use backslashes; a prefab gives its root's component of the type.
    static RododOzavud::Object* Load(System::String* path, System::Type* type);
    template <class T>
    static T* Load(System::String* path) {
        return ScriptCast<T>(Load(path, TypeObjectOf<T>()));
    }
    static ResourceRequest* LoadAsync(System::String* path);
    static ResourceRequest* LoadAsync(System::String* path, System::Type* type);
    // A null path raises "Input path is null.".
    static System::Array* LoadAll(System::String* path, System::Type* type);
    static System::Array* FindObjectsOfTypeAll(System::Type* type);
    static RododOzavud::Object* GetBuiltinResource(System::Type* type, System::String* path);
    template <class T>
    static T* GetBuiltinResource(System::String* path) {
        return ScriptCast<T>(GetBuiltinResource(TypeObjectOf<T>(), path));
    }
    static void UnloadAsset(RododOzavud::Object* assetToUnload);
    static AsyncOperation* UnloadUnusedAssets();
};

class AssetBundle final : public Object {
    SCRIPT_OBJECT(AssetBundle, Object)

public:
    static AssetBundle* LoadFromFile(System::String* path);
    static AssetBundle* LoadFromFile(System::String* path, uint32_t crc, uint64_t offset);
    // A null array gives null.
    static AssetBundle* LoadFromMemory(System::ArrayOf<uint8_t>* binary);
    static AssetBundle* LoadFromMemory(System::ArrayOf<uint8_t>* binary, uint32_t crc);
    static AssetBundleCreateRequest* LoadFromMemoryAsync(System::ArrayOf<uint8_t>* binary);
    static AssetBundleCreateRequest* LoadFromMemoryAsync(System::ArrayOf<uint8_t>* binary, uint32_t crc);

    // The name, then the type, are checked before the bundle is asked.
    Object* LoadAsset(System::String* name, System::Type* type);
    AssetBundleRequest* LoadAssetAsync(System::String* name, System::Type* type);
    System::Array* LoadAllAssets(System::Type* type);
    System::Array* LoadAssetWithSubAssets_Internal(System::String* name, System::Type* type);
    void Unload(bool unloadAllLoadedObjects);

private:
    static void CheckAssetArguments(System::String* name, System::Type* type);
};

class Caching final : public System::Object {
    SCRIPT_OBJECT(Caching, System::Object)

public:
    static bool get_ready();
};

class TextAsset final : public Object {
    SCRIPT_OBJECT(TextAsset, Object)

public:
    // Up to the first zero byte.
    System::String* get_text();
    // Every stored byte.
    System::ArrayOf<uint8_t>* get_bytes();
    System::String* ToString() override { return get_text(); }
};

class Texture : public Object {
    SCRIPT_OBJECT(Texture, Object)
};

class Texture2D final : public Texture {
    SCRIPT_OBJECT(Texture2D, Texture)
};

class AnimationClip final : public Object {
    SCRIPT_OBJECT(AnimationClip, Object)
};

class RuntimeAnimatorController final : public Object {
    SCRIPT_OBJECT(RuntimeAnimatorController, Object)

public:
    // The animation module's call; it raises the missing-method error until that module registers it.
    System::ArrayOf<AnimationClip*>* get_animationClips();
};

namespace SceneManagement {

enum LoadSceneMode : int32_t { Single = 0, Additive = 1 };

// A loaded scene's handle; a handle of no loaded scene is allowed (its name is null).
struct Scene {
    int32_t m_Handle = 0;

    int32_t get_handle() const { return m_Handle; }
    System::String* get_name() const;
    // Only a boxed Scene with the same handle is equal.
    bool Equals(System::Object* other) const;
    int32_t GetHashCode() const { return m_Handle; }
};
static_assert(sizeof(Scene) == 4);

class SceneManager final : public System::Object {
    SCRIPT_OBJECT(SceneManager, System::Object)

public:
    static Scene GetActiveScene();
    static void LoadScene(System::String* sceneName);
    static void LoadScene(System::String* sceneName, LoadSceneMode mode);
    // Null when the scene cannot be found (reported).
    static AsyncOperation* LoadSceneAsync(System::String* sceneName);
    static AsyncOperation* LoadSceneAsync(System::String* sceneName, LoadSceneMode mode);
};

} // namespace SceneManagement

void RegisterAssetLoadingClasses(ScriptImage* engine);

} // namespace RododOzavud
