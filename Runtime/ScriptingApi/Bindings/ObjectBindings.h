#pragma once

#include "Runtime/ScriptingApi/ScriptSide/EngineObjects.h"

namespace ObjectBindings {

RododOzavud::Object* Internal_CloneSingle(RododOzavud::Object* data);
RododOzavud::Object* INTERNAL_CALL_Internal_InstantiateSingle(RododOzavud::Object* data, Vector3f& position,
                                                              Quaternionf& rotation);
void Destroy(RododOzavud::Object* object, float delay);
void DestroyObject(RododOzavud::Object* object, float delay);
// allowAssets is accepted and has no effect.
void DestroyImmediate(RododOzavud::Object* object, ScriptBool allowAssets);
System::Array* FindObjectsOfType(System::Type* type);
System::Array* FindSceneObjectsOfType(System::Type* type);
System::Array* FindObjectsOfTypeIncludingAssets(System::Type* type);
System::String* get_name(RododOzavud::Object* self);
void set_name(RododOzavud::Object* self, System::String* value);
RododOzavud::HideFlags get_hideFlags(RododOzavud::Object* self);
void set_hideFlags(RododOzavud::Object* self, RododOzavud::HideFlags value);
void DontDestroyOnLoad(RododOzavud::Object* target);
// "name (class)", or "null" for a null or dead receiver.
System::String* ToString(RododOzavud::Object* self);
ScriptBool DoesObjectWithInstanceIDExist(int32_t instanceID);

} // namespace ObjectBindings
