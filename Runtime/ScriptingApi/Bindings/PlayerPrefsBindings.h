#pragma once

// The PlayerPrefs class's calls over the engine's preference store; keys and values cross as UTF-8, a
// null text as the empty one.

#include "Runtime/ScriptingApi/ScriptSide/InternalCallFrame.h"

namespace PlayerPrefsBindings {

// The store never refuses here: each answers true.
ScriptBool TrySetInt(System::String* key, int32_t value);
ScriptBool TrySetFloat(System::String* key, float value);
ScriptBool TrySetSetString(System::String* key, System::String* value);
int32_t GetInt(System::String* key, int32_t defaultValue);
float GetFloat(System::String* key, float defaultValue);
// The default itself (null included) when the key holds no text.
System::String* GetString(System::String* key, System::String* defaultValue);
ScriptBool HasKey(System::String* key);
void DeleteKey(System::String* key);
void DeleteAll();
void Save();

} // namespace PlayerPrefsBindings
