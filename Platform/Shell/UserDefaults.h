#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The application's user defaults: a typed key-value store kept in "Preferences/preferences.json" under
// the library folder. It is read on first use; `Synchronize` writes it whole through the writer it is
// given. Lookups also see a read-only global domain of device facts the platform keeps outside the
// application ("AppleLanguages", the preferred languages); removing keys never touches it. Any thread.

// A stored number and the type it was stored with, as a type code: "c" (also booleans), "C", "s", "S",
// "i", "I", "l", "L", "q", "Q", "f" or "d".
struct UserDefaultsNumber {
    char typeCode = 'q';
    int64_t integer = 0;          // the signed codes and booleans
    uint64_t unsignedInteger = 0; // "C", "S", "I", "L", "Q"
    double real = 0.0;            // "f" and "d"

    // The value converted as a C cast to the asked type converts it.
    int32_t IntValue() const;
    float FloatValue() const;
    bool IsReal() const { return typeCode == 'f' || typeCode == 'd'; }
};

struct UserDefaultsValue {
    enum class Kind { kNumber, kString, kStringArray };
    Kind kind = Kind::kString;
    UserDefaultsNumber number;
    std::string text;
    std::vector<std::string> texts;
};

// Replaces `path` whole with `size` bytes; false on failure, with errno telling why.
using UserDefaultsFileWriter = bool (*)(const char* path, const void* bytes, uint64_t size);

namespace UserDefaults {

// Signed values are kept as "q", unsigned as "Q" (64-bit integers), booleans as "c".
void SetInteger(const char* key, int64_t value);
void SetFloat(const char* key, float value);
void SetDouble(const char* key, double value);
void SetBool(const char* key, bool value);
void SetNumber(const char* key, const UserDefaultsNumber& value);
void SetString(const char* key, const char* utf8);
// The application's value, else the global domain's; none when neither holds the key.
std::optional<UserDefaultsValue> ValueForKey(const char* key);
void RemoveObjectForKey(const char* key);
// Every key and value lookups see: the application's over the global domain's.
std::map<std::string, UserDefaultsValue> DictionaryRepresentation();
// Writes the application's values through `writer` when they changed since the last write. False
// when the file cannot be written (reported, "Failed to save preferences to '%s': %s"); the values stay
// in memory for the next try.
bool Synchronize(UserDefaultsFileWriter writer);
// "<library folder>/Preferences/preferences.json"; empty when there is no library folder (the values
// then live in memory only).
std::string StorePath();

// Where reports go: standard error unless a layer with a log installs its own.
using Reporter = void (*)(const char* message);
void SetReporter(Reporter reporter);

// Forgets the values in memory, so the next use reads the file again, as a new process would (tests).
void ResetForTests();

} // namespace UserDefaults

// The engine's key for a preference: every "@" made "_".
std::string PreferenceStoreKey(const char* key);
// The typed reads of the engine's preferences (the key is mapped first): an integer or boolean
// number's value converted to 32 bits; a float or double number's value; a string's text. Anything
// else, or no value, gives none.
std::optional<int32_t> ReadPreferenceIntegerValue(const char* key);
std::optional<float> ReadPreferenceFloatValue(const char* key);
std::optional<std::string> ReadPreferenceStringValue(const char* key);
