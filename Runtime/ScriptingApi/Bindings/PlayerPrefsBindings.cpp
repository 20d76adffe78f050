#include "Runtime/ScriptingApi/Bindings/PlayerPrefsBindings.h"

#include "Platform/Shell/UserDefaults.h"
#include "Runtime/Platform/PlayerPrefs.h"
#include "Runtime/Vela/ScriptingBridge.h"

#include <optional>
#include <string>
#include <string_view>

namespace PlayerPrefsBindings {

ScriptBool TrySetInt(System::String* key, int32_t value) {
    return ToScriptBool(PlayerPrefs::SetInt(ScriptingStringToCpp(key).c_str(), value));
}

ScriptBool TrySetFloat(System::String* key, float value) {
    return ToScriptBool(PlayerPrefs::SetFloat(ScriptingStringToCpp(key).c_str(), value));
}

ScriptBool TrySetSetString(System::String* key, System::String* value) {
    return ToScriptBool(PlayerPrefs::SetString(ScriptingStringToCpp(key).c_str(), ScriptingStringToCpp(value).c_str()));
}

int32_t GetInt(System::String* key, int32_t defaultValue) {
    return PlayerPrefs::GetInt(ScriptingStringToCpp(key).c_str(), defaultValue);
}

float GetFloat(System::String* key, float defaultValue) {
    return PlayerPrefs::GetFloat(ScriptingStringToCpp(key).c_str(), defaultValue);
}

System::String* GetString(System::String* key, System::String* defaultValue) {
    // The stored text only when there is one: otherwise the caller's own default object comes back.
    const std::optional<std::string> stored = ReadPreferenceStringValue(ScriptingStringToCpp(key).c_str());
    return stored ? System::String::NewUtf8(std::string_view(*stored)) : defaultValue;
}

ScriptBool HasKey(System::String* key) {
    return ToScriptBool(PlayerPrefs::HasKey(ScriptingStringToCpp(key).c_str()));
}

void DeleteKey(System::String* key) {
    PlayerPrefs::DeleteKey(ScriptingStringToCpp(key).c_str());
}

void DeleteAll() {
    PlayerPrefs::DeleteAll();
}

void Save() {
    PlayerPrefs::Save();
}

} // namespace PlayerPrefsBindings
