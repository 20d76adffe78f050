#include "Runtime/ScriptingApi/Bindings/LoadingBindings.h"

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleLoadOperations.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/AssetBundles/BundleCache.h"
#include "Runtime/GameObjects/GameObjectUtility.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Objects/AsyncOperation.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/TextAsset.h"
#include "Runtime/SceneManager/LoadOperation.h"
#include "Runtime/SceneManager/LoadingHooks.h"
#include "Runtime/SceneManager/ResourceManager.h"
#include "Runtime/ScriptingApi/Bindings/BindingsUtility.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Vela/CommonScriptingClasses.h"
#include "Runtime/Vela/Coroutine.h"
#include "Runtime/Vela/ScriptingManager.h"
#include "Runtime/Vela/ScriptingObjectQueries.h"

#include <cstring>

namespace LoadingBindings {

namespace {

using Bytes = System::ArrayOf<uint8_t>;

::AsyncOperation* OperationOf(RododOzavud::AsyncOperation* self) {
    auto* operation = self != nullptr ? static_cast<::AsyncOperation*>(self->m_Ptr) : nullptr;
    if (operation == nullptr) {
        RaiseNullReferenceException("GetRef");
    }
    return operation;
}

template <class T>
T* TypedOperationOf(RododOzavud::AsyncOperation* self) {
    return static_cast<T*>(OperationOf(self));
}

ScriptClass* ObjectClass() {
    return RododOzavud::Object::StaticClass();
}

ScriptClass* ClassOfType(System::Type* type) {
    return type != nullptr ? ScriptClass::FromTypeObject(type) : nullptr;
}

// The engine class to ask loaders for: the one the script class mirrors, else the script component's.
int32_t EngineClassOf(System::Type* type) {
    VelaManager* manager = GetVelaManagerPtr();
    ScriptClass* klass = ClassOfType(type);
    const int32_t classID = manager != nullptr && klass != nullptr ? manager->GetClassIDForScriptClass(klass) : -1;
    return classID > 0 && classID < kScriptKindInt32 ? classID : kVelaBehaviourClassID;
}

// The object as the type asks for it: itself when its wrapper is of the class, else a game object's
// component of the type; null otherwise.
System::Object* MatchingWrapper(::Object* object, System::Type* type) {
    if (object == nullptr) {
        return nullptr;
    }
    System::Object* wrapper = GetOrCreateManagedWrapper(object);
    ScriptClass* wanted = ClassOfType(type);
    if (wrapper != nullptr && wanted != nullptr && wrapper->GetClass()->IsSubclassOf(wanted)) {
        return wrapper;
    }
    if (auto* gameObject = dynamic_cast<GameObject*>(object)) {
        ComponentQuery query{gameObject, type, nullptr, false, true, true, false, false};
        return QueryComponents(query);
    }
    return nullptr;
}

// The entry's object with its dependencies loaded first.
::Object* LoadEntry(ResourceManager& manager, int32_t instanceID) {
    ::Object* object = PPtr<::Object>(instanceID).Dereference();
    if (object != nullptr) {
        manager.PreloadDependencies(instanceID);
    }
    return object;
}

EngineString NormalisedPath(System::String* path) {
    EngineString text = ScriptingStringToCpp(path);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\') {
            text[i] = '/';
        }
    }
    return text;
}

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// `entry` equals `folder` or lies below it; an empty folder, or one ending in "/", takes any continuation.
bool MatchesFolder(const EngineString& entry, const EngineString& folder) {
    if (entry.size() < folder.size()) {
        return false;
    }
    for (size_t i = 0; i < folder.size(); ++i) {
        if (LowerAscii(entry[i]) != LowerAscii(folder[i])) {
            return false;
        }
    }
    return entry.size() == folder.size() || folder.empty() || folder[folder.size() - 1] == '/' ||
           entry[folder.size()] == '/';
}

System::Array* WrapperArray(const dynamic_array<System::Object*>& wrappers) {
    System::Array* array = System::Array::New(ObjectClass(), static_cast<int64_t>(wrappers.size()));
    for (size_t i = 0; i < wrappers.size(); ++i) {
        ScriptingArraySetElement(array, i, wrappers[i]);
    }
    return array;
}

System::Array* ObjectArray(const dynamic_array<::Object*>& objects) {
    return MakeScriptObjectArray(objects.data(), static_cast<int32_t>(objects.size()), ObjectClass());
}

void RefuseStreamedSceneBundle(AssetBundle& bundle) {
    if (bundle.m_IsStreamedSceneAssetBundle) {
        RaiseInvalidOperationException("This method cannot be used on a streamed scene AssetBundle.");
    }
}

// Waits until the procedural textures have no builds pending, when that system exists.
void FinishProceduralBuilds() {
    if (GetLoadingHooks().proceduralFinishPending != nullptr) {
        GetLoadingHooks().proceduralFinishPending();
    }
}

// Finalisers run on the runtime's finaliser thread; operations are released on the main thread.
void ReleaseOperation(void* operation) {
    static_cast<::AsyncOperation*>(operation)->Release();
}

} // namespace

RododOzavud::AsyncOperation* NewOperationObjectOfClass(ScriptClass* klass, ::AsyncOperation* operation) {
    if (operation == nullptr) {
        return nullptr;
    }
    auto* object = static_cast<RododOzavud::AsyncOperation*>(CreateScriptingObjectOfClass(klass));
    object->m_Ptr = operation;
    return object;
}

template <class T>
T* NewOperationObject(::AsyncOperation* operation) {
    CommonScriptingEntry entry = kCommonAsyncOperation;
    if constexpr (std::is_same_v<T, RododOzavud::ResourceRequest>) {
        entry = kCommonResourceRequest;
    } else if constexpr (std::is_same_v<T, RododOzavud::AssetBundleCreateRequest>) {
        entry = kCommonAssetBundleCreateRequest;
    } else if constexpr (std::is_same_v<T, RododOzavud::AssetBundleRequest>) {
        entry = kCommonAssetBundleRequest;
    }
    ScriptClass* klass = GetCommonScriptingClasses().Class(entry);
    return static_cast<T*>(NewOperationObjectOfClass(klass != nullptr ? klass : T::StaticClass(), operation));
}
template RododOzavud::AsyncOperation* NewOperationObject(::AsyncOperation*);
template RododOzavud::ResourceRequest* NewOperationObject(::AsyncOperation*);
template RododOzavud::AssetBundleCreateRequest* NewOperationObject(::AsyncOperation*);
template RododOzavud::AssetBundleRequest* NewOperationObject(::AsyncOperation*);

// Resources ------------------------------------------------------------------------------------------------

RododOzavud::Object* Load(System::String* path, System::Type* type) {
    ScriptingNullCheck(type);
    ResourceManager* manager = GetResourceManager();
    System::Object* result = nullptr;
    if (manager != nullptr) {
        for (auto [it, end] = manager->GetPathRange(NormalisedPath(path).c_str()); it != end && result == nullptr;
             ++it) {
            result = MatchingWrapper(LoadEntry(*manager, it->second.GetInstanceID()), type);
        }
    }
    FinishProceduralBuilds();
    return static_cast<RododOzavud::Object*>(result);
}

RododOzavud::ResourceRequest* LoadAsync(System::String* path, System::Type* type) {
    auto* request = NewOperationObject<RododOzavud::ResourceRequest>(LoadResourceAsync(NormalisedPath(path).c_str()));
    request->m_Path = path;
    request->m_Type = type;
    return request;
}

System::Array* LoadAll(System::String* path, System::Type* type) {
    if (path == nullptr) {
        RaiseArgumentException("Input path is null.");
    }
    ScriptingNullCheck(type);
    dynamic_array<System::Object*> found(kMemTempAlloc);
    if (ResourceManager* manager = GetResourceManager()) {
        const EngineString folder = NormalisedPath(path);
        for (const auto& [key, reference] : manager->m_Container) {
            if (!MatchesFolder(key, folder)) {
                continue;
            }
            if (System::Object* match = MatchingWrapper(LoadEntry(*manager, reference.GetInstanceID()), type)) {
                found.push_back(match);
            }
        }
    }
    FinishProceduralBuilds();
    return WrapperArray(found);
}

System::Array* FindObjectsOfTypeAll(System::Type* type) {
    constexpr int32_t kEverythingHiddenIncluded = 2;
    return FindAllObjectsOfType(type, kEverythingHiddenIncluded);
}

RododOzavud::Object* GetBuiltinResource(System::Type* type, System::String* path) {
    ScriptingNullCheck(type);
    ::Object* object = ::GetBuiltinResource(EngineClassOf(type), ScriptingStringToCpp(path).c_str());
    return ScriptingWrapperOf<RododOzavud::Object>(object);
}

void UnloadAsset(RododOzavud::Object* assetToUnload) {
    UnloadAssetObject(ScriptingWrapperNative(assetToUnload));
}

RododOzavud::AsyncOperation* UnloadUnusedAssets() {
    return NewOperationObject<RododOzavud::AsyncOperation>(CreateUnloadUnusedAssetsOperation(0));
}

// AsyncOperation -------------------------------------------------------------------------------------------

void InternalDestroy(RododOzavud::AsyncOperation* self) {
    if (self == nullptr || self->m_Ptr == nullptr) {
        return;
    }
    void* operation = self->m_Ptr;
    self->m_Ptr = nullptr;
    if (CurrentThreadIsMainThread()) {
        ReleaseOperation(operation);
    } else {
        QueueMainThreadRelease(&ReleaseOperation, operation);
    }
}

ScriptBool get_isDone(RododOzavud::AsyncOperation* self) {
    return ToScriptBool(OperationOf(self)->IsDone());
}

float get_progress(RododOzavud::AsyncOperation* self) {
    return OperationOf(self)->GetProgress();
}

int32_t get_priority(RododOzavud::AsyncOperation* self) {
    return OperationOf(self)->GetPriority();
}

void set_priority(RododOzavud::AsyncOperation* self, int32_t priority) {
    ::AsyncOperation* operation = OperationOf(self);
    if (priority < 0) {
        ReportError("Priority can't be set to negative value");
        priority = 0;
    }
    operation->SetPriority(priority);
}

ScriptBool get_allowSceneActivation(RododOzavud::AsyncOperation* self) {
    return ToScriptBool(OperationOf(self)->GetAllowSceneActivation());
}

void set_allowSceneActivation(RododOzavud::AsyncOperation* self, ScriptBool allow) {
    OperationOf(self)->SetAllowSceneActivation(allow != kScriptFalse);
}

RododOzavud::AssetBundle* get_createdBundle(RododOzavud::AssetBundleCreateRequest* self) {
    const int32_t id = TypedOperationOf<AssetBundleLoadFromAsyncOperation>(self)->GetBundleInstanceID();
    return id != 0 ? static_cast<RododOzavud::AssetBundle*>(ScriptingObjectFromInstanceID(id)) : nullptr;
}

void DisableCompatibilityChecks(RododOzavud::AssetBundleCreateRequest* self) {
    TypedOperationOf<AssetBundleLoadFromAsyncOperation>(self)->DisableCompatibilityChecks();
}

RododOzavud::Object* get_asset(RododOzavud::AssetBundleRequest* self) {
    return ScriptingWrapperOf<RododOzavud::Object>(TypedOperationOf<AssetBundleLoadAssetOperation>(self)->GetAsset());
}

System::Array* get_allAssets(RododOzavud::AssetBundleRequest* self) {
    dynamic_array<::Object*> assets(kMemTempAlloc);
    TypedOperationOf<AssetBundleLoadAssetOperation>(self)->GetAllAssets(assets);
    return ObjectArray(assets);
}

// AssetBundle ----------------------------------------------------------------------------------------------

RododOzavud::AssetBundle* LoadFromFile(System::String* path, uint32_t crc, uint64_t offset) {
    return ScriptingWrapperOf<RododOzavud::AssetBundle>(
        AssetBundleLoadFromFile(ScriptingStringToCpp(path).c_str(), crc, offset));
}

RododOzavud::AssetBundle* LoadFromMemory(Bytes* binary, uint32_t crc) {
    if (binary == nullptr) {
        return nullptr;
    }
    return ScriptingWrapperOf<RododOzavud::AssetBundle>(
        AssetBundleLoadFromMemory(binary->Data(), binary->GetLength(), crc));
}

RododOzavud::AssetBundleCreateRequest* LoadFromMemoryAsync(Bytes* binary, uint32_t crc) {
    if (binary == nullptr) {
        return nullptr;
    }
    return NewOperationObject<RododOzavud::AssetBundleCreateRequest>(
        AssetBundleLoadFromMemoryAsync(binary->Data(), binary->GetLength(), crc));
}

RododOzavud::Object* LoadAsset_Internal(RododOzavud::AssetBundle* self, System::String* name, System::Type* type) {
    AssetBundle& bundle = *ScriptingObjectToNative<AssetBundle>(self);
    RefuseStreamedSceneBundle(bundle);
    ::Object* asset = AssetBundleLoadAsset(bundle, ScriptingStringToCpp(name).c_str(), EngineClassOf(type));
    return static_cast<RododOzavud::Object*>(MatchingWrapper(asset, type));
}

RododOzavud::AssetBundleRequest* LoadAssetAsync_Internal(RododOzavud::AssetBundle* self, System::String* name,
                                                         System::Type* type) {
    AssetBundle& bundle = *ScriptingObjectToNative<AssetBundle>(self);
    RefuseStreamedSceneBundle(bundle);
    return NewOperationObject<RododOzavud::AssetBundleRequest>(
        AssetBundleLoadAssetAsync(bundle, ScriptingStringToCpp(name).c_str(), EngineClassOf(type)));
}

System::Array* LoadAssetWithSubAssets_Internal(RododOzavud::AssetBundle* self, System::String* name,
                                               System::Type* type) {
    AssetBundle& bundle = *ScriptingObjectToNative<AssetBundle>(self);
    RefuseStreamedSceneBundle(bundle);
    dynamic_array<::Object*> assets(kMemTempAlloc);
    AssetBundleLoadAssetWithSubAssets(bundle, ScriptingStringToCpp(name).c_str(), EngineClassOf(type), assets);
    dynamic_array<System::Object*> found(kMemTempAlloc);
    for (::Object* asset : assets) {
        if (System::Object* match = MatchingWrapper(asset, type)) {
            found.push_back(match);
        }
    }
    return WrapperArray(found);
}

void Unload(RododOzavud::AssetBundle* self, ScriptBool unloadAllLoadedObjects) {
    UnloadAssetBundle(*ScriptingObjectToNative<AssetBundle>(self), unloadAllLoadedObjects != kScriptFalse);
}

// Caching, TextAsset ---------------------------------------------------------------------------------------

ScriptBool get_ready() {
    return ToScriptBool(GetBundleCache().IsReady());
}

System::String* get_text(RododOzavud::TextAsset* self) {
    // Stops at the first zero byte.
    return System::String::NewUtf8(ScriptingObjectToNative<TextAsset>(self)->GetScriptText().c_str());
}

System::ArrayOf<uint8_t>* get_textBytes(RododOzavud::TextAsset* self) {
    const EngineString& text = ScriptingObjectToNative<TextAsset>(self)->GetScriptText();
    Bytes* bytes = Bytes::New(static_cast<int64_t>(text.size()));
    if (!text.empty()) {
        std::memcpy(bytes->Data(), text.data(), text.size());
    }
    return bytes;
}

} // namespace LoadingBindings
