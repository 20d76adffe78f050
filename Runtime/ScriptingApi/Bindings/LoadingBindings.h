#pragma once

// The native bindings of resources, operations, asset bundles, the bundle cache and text assets.

#include "Runtime/ScriptingApi/ScriptSide/AssetLoading.h"
#include "Runtime/ScriptingApi/ScriptSide/InternalCallFrame.h"

class AsyncOperation;

namespace LoadingBindings {

RododOzavud::Object* Load(System::String* path, System::Type* type);
RododOzavud::ResourceRequest* LoadAsync(System::String* path, System::Type* type);
System::Array* LoadAll(System::String* path, System::Type* type);
System::Array* FindObjectsOfTypeAll(System::Type* type);
RododOzavud::Object* GetBuiltinResource(System::Type* type, System::String* path);
void UnloadAsset(RododOzavud::Object* assetToUnload);
RododOzavud::AsyncOperation* UnloadUnusedAssets();

void InternalDestroy(RododOzavud::AsyncOperation* self);
ScriptBool get_isDone(RododOzavud::AsyncOperation* self);
float get_progress(RododOzavud::AsyncOperation* self);
int32_t get_priority(RododOzavud::AsyncOperation* self);
void set_priority(RododOzavud::AsyncOperation* self, int32_t priority);
ScriptBool get_allowSceneActivation(RododOzavud::AsyncOperation* self);
void set_allowSceneActivation(RododOzavud::AsyncOperation* self, ScriptBool allow);

RododOzavud::AssetBundle* get_createdBundle(RododOzavud::AssetBundleCreateRequest* self);
void DisableCompatibilityChecks(RododOzavud::AssetBundleCreateRequest* self);
RododOzavud::Object* get_asset(RododOzavud::AssetBundleRequest* self);
System::Array* get_allAssets(RododOzavud::AssetBundleRequest* self);

RododOzavud::AssetBundle* LoadFromFile(System::String* path, uint32_t crc, uint64_t offset);
RododOzavud::AssetBundle* LoadFromMemory(System::ArrayOf<uint8_t>* binary, uint32_t crc);
RododOzavud::AssetBundleCreateRequest* LoadFromMemoryAsync(System::ArrayOf<uint8_t>* binary, uint32_t crc);
RododOzavud::Object* LoadAsset_Internal(RododOzavud::AssetBundle* self, System::String* name, System::Type* type);
RododOzavud::AssetBundleRequest* LoadAssetAsync_Internal(RododOzavud::AssetBundle* self, System::String* name,
                                                         System::Type* type);
System::Array* LoadAssetWithSubAssets_Internal(RododOzavud::AssetBundle* self, System::String* name,
                                               System::Type* type);
void Unload(RododOzavud::AssetBundle* self, ScriptBool unloadAllLoadedObjects);

ScriptBool get_ready();

System::String* get_text(RododOzavud::TextAsset* self);
System::ArrayOf<uint8_t>* get_textBytes(RododOzavud::TextAsset* self);

// A new operation object of the common script class `T` names, taking over the caller's reference of
// `operation`; null for a null operation.
template <class T>
T* NewOperationObject(::AsyncOperation* operation);
RododOzavud::AsyncOperation* NewOperationObjectOfClass(ScriptClass* klass, ::AsyncOperation* operation);

} // namespace LoadingBindings
