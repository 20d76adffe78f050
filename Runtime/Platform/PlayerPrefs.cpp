#include "Runtime/Platform/PlayerPrefs.h"

#include "Platform/Shell/DeviceServices.h"
#include "Platform/Shell/UserDefaults.h"
#include "Runtime/VirtualFileSystem/AtomicFileWriter.h"

bool PlayerPrefs::SetInt(const char* key, int32_t value) {
    WritePreferenceInteger(key, value);
    return true;
}

bool PlayerPrefs::SetFloat(const char* key, float value) {
    UserDefaults::SetFloat(PreferenceStoreKey(key).c_str(), value);
    return true;
}

bool PlayerPrefs::SetString(const char* key, const char* value) {
    WritePreferenceString(key, value);
    return true;
}

int32_t PlayerPrefs::GetInt(const char* key, int32_t defaultValue) {
    return ReadPreferenceIntegerValue(key).value_or(defaultValue);
}

float PlayerPrefs::GetFloat(const char* key, float defaultValue) {
    return ReadPreferenceFloatValue(key).value_or(defaultValue);
}

EngineString PlayerPrefs::GetString(const char* key, const char* defaultValue) {
    const std::optional<std::string> value = ReadPreferenceStringValue(key);
    if (value) {
        return EngineString(std::string_view(*value));
    }
    return EngineString(defaultValue != nullptr ? defaultValue : "");
}

bool PlayerPrefs::HasKey(const char* key) {
    return UserDefaults::ValueForKey(PreferenceStoreKey(key).c_str()).has_value();
}

void PlayerPrefs::DeleteKey(const char* key) {
    DeletePreference(key);
}

void PlayerPrefs::DeleteAll() {
    for (const auto& entry : UserDefaults::DictionaryRepresentation()) {
        UserDefaults::RemoveObjectForKey(entry.first.c_str());
    }
}

void PlayerPrefs::Save() {
    UserDefaults::Synchronize(&ReplaceFileContents);
}
