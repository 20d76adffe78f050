#pragma once

#include "Runtime/Utilities/EngineString.h"

#include <cstdint>

// The engine's persistent key-value store for integers, floats and strings, over the platform's user
// defaults (Platform/Shell/UserDefaults.h). A key's "@" characters are stored as "_". A value reads back
// only through the getter of the kind it was stored with: anything else gives the caller's default.
// Main thread.
class PlayerPrefs {
public:
    // The setters always answer true; a failing store shows when Save reports it.
    static bool SetInt(const char* key, int32_t value);
    static bool SetFloat(const char* key, float value);
    static bool SetString(const char* key, const char* value);
    // Integer and boolean numbers; floats, doubles and strings give the default.
    static int32_t GetInt(const char* key, int32_t defaultValue = 0);
    // Float and double numbers only: an integer stored with SetInt gives the default.
    static float GetFloat(const char* key, float defaultValue = 0.0f);
    static EngineString GetString(const char* key, const char* defaultValue = "");
    static bool HasKey(const char* key);
    static void DeleteKey(const char* key);
    // Removes every key the store shows; the platform's own (global) keys stay readable.
    static void DeleteAll();
    // Writes the store to its file; a failure is reported and the values stay for the next Save.
    static void Save();
};
