#pragma once

// The script layer's small persistent store: integers, floats and strings under string keys. A value
// reads back only through the getter of the kind it was stored with; any other read gives the default.

#include "Platform/ScriptRuntime/System/Exception.h"
#include "Platform/ScriptRuntime/System/Object.h"
#include "Platform/ScriptRuntime/System/String.h"

#include <cstdint>

class ScriptImage;

namespace RododOzavud {

// Raised by the setters when the store refuses a value.
class PlayerPrefsStoreException final : public System::Exception {
    SCRIPT_OBJECT(PlayerPrefsStoreException, System::Exception)

public:
    PlayerPrefsStoreException();
    static constexpr const char* kMessage = "Could not store preference value";
};

class PlayerPrefs final : public System::Object {
    SCRIPT_OBJECT(PlayerPrefs, System::Object)

public:
    static void SetInt(System::String* key, int32_t value);
    static void SetFloat(System::String* key, float value);
    static void SetString(System::String* key, System::String* value);
    static int32_t GetInt(System::String* key, int32_t defaultValue);
    static float GetFloat(System::String* key, float defaultValue);
    static System::String* GetString(System::String* key, System::String* defaultValue);
    // The empty string when the key holds no string.
    static System::String* GetString(System::String* key);
    static bool HasKey(System::String* key);
    static void DeleteKey(System::String* key);
    // Every key of the store, also those written by others.
    static void DeleteAll();
    static void Save();
};

void RegisterPlayerPrefsClasses(ScriptImage* engine);

} // namespace RododOzavud
