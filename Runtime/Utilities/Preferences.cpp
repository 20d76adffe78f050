#include "Runtime/Utilities/Preferences.h"

#include "Platform/Shell/DeviceServices.h"

bool GetPreferenceBool(const char* key, bool defaultValue) {
    std::string stored = ReadPreferenceString(key, "");
    if (stored == "yes") {
        return true;
    }
    if (stored == "no") {
        return false;
    }
    return defaultValue;
}

void SetPreferenceBool(const char* key, bool value) {
    WritePreferenceString(key, value ? "yes" : "no");
}
