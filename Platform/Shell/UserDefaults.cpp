// The file holds one JSON object: each key's value is {"type": <type code>, "value": <number>} or
// {"type": "string", "value": <text>}. A file that does not read as that (or a name that is no regular
// file) is set aside as "preferences.json.damaged" (then ".damaged.1", ".damaged.2", ...) before the store
// writes a new one, so nothing the user had is lost.
#include "Platform/Shell/UserDefaults.h"

#include "Platform/Shell/DeviceServices.h"
#include "Platform/Shell/PlatformFolders.h"
#include "Platform/Shell/RegularFile.h"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <mutex>

namespace {

constexpr const char* kGlobalLanguages = "AppleLanguages";
constexpr const char* kSignedCodes = "csilq";
constexpr const char* kUnsignedCodes = "CSILQ";

bool IsSignedCode(char code) {
    return code != '\0' && std::strchr(kSignedCodes, code) != nullptr;
}

bool IsUnsignedCode(char code) {
    return code != '\0' && std::strchr(kUnsignedCodes, code) != nullptr;
}

struct Store {
    std::mutex mutex;
    bool loaded = false;
    bool dirty = false;
    std::map<std::string, UserDefaultsValue> values;
};

Store& TheStore() {
    static Store store;
    return store;
}

void ReportToStandardError(const char* message) {
    std::fprintf(stderr, "%s\n", message);
}

std::atomic<UserDefaults::Reporter> g_Reporter{&ReportToStandardError};

void Report(const std::string& message) {
    g_Reporter.load()(message.c_str());
}

bool ReadEntry(const rapidjson::Value& entry, UserDefaultsValue& value) {
    if (!entry.IsObject() || !entry.HasMember("type") || !entry["type"].IsString() || !entry.HasMember("value")) {
        return false;
    }
    const std::string type = entry["type"].GetString();
    const rapidjson::Value& stored = entry["value"];
    if (type == "string") {
        if (!stored.IsString()) {
            return false;
        }
        value.kind = UserDefaultsValue::Kind::kString;
        value.text.assign(stored.GetString(), stored.GetStringLength());
        return true;
    }
    if (type.size() != 1) {
        return false;
    }
    const char code = type[0];
    value.kind = UserDefaultsValue::Kind::kNumber;
    value.number.typeCode = code;
    if (code == 'f' || code == 'd') {
        if (!stored.IsNumber()) {
            return false;
        }
        value.number.real = stored.GetDouble();
        return true;
    }
    if (IsSignedCode(code)) {
        if (!stored.IsInt64()) {
            return false;
        }
        value.number.integer = stored.GetInt64();
        return true;
    }
    if (IsUnsignedCode(code)) {
        if (!stored.IsUint64()) {
            return false;
        }
        value.number.unsignedInteger = stored.GetUint64();
        return true;
    }
    return false;
}

bool ParseStore(const std::string& text, std::map<std::string, UserDefaultsValue>& values) {
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    if (document.HasParseError() || !document.IsObject()) {
        return false;
    }
    // By index: clang in C++20 finds rapidjson's member-iterator comparisons ambiguous.
    for (rapidjson::SizeType i = 0; i < document.MemberCount(); ++i) {
        const auto& member = *(document.MemberBegin() + i);
        UserDefaultsValue value;
        if (!ReadEntry(member.value, value)) {
            return false;
        }
        values[std::string(member.name.GetString(), member.name.GetStringLength())] = std::move(value);
    }
    return true;
}

std::string SerializeStore(const std::map<std::string, UserDefaultsValue>& values) {
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    for (const auto& [key, value] : values) {
        writer.Key(key.c_str(), static_cast<rapidjson::SizeType>(key.size()));
        writer.StartObject();
        writer.Key("type");
        if (value.kind == UserDefaultsValue::Kind::kString) {
            writer.String("string");
            writer.Key("value");
            writer.String(value.text.c_str(), static_cast<rapidjson::SizeType>(value.text.size()));
        } else {
            const UserDefaultsNumber& number = value.number;
            const char code[2] = {number.typeCode, '\0'};
            writer.String(code);
            writer.Key("value");
            if (number.IsReal()) {
                writer.Double(number.real);
            } else if (IsUnsignedCode(number.typeCode)) {
                writer.Uint64(number.unsignedInteger);
            } else {
                writer.Int64(number.integer);
            }
        }
        writer.EndObject();
    }
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

// Called with the store locked.
void LoadIfNeeded(Store& store) {
    if (store.loaded) {
        return;
    }
    store.loaded = true;
    const std::string path = UserDefaults::StorePath();
    if (path.empty()) {
        return;
    }
    // Only a regular file is read, without blocking: a directory, FIFO or link loop of that name counts
    // as damaged like a file that does not parse.
    std::string text;
    const RegularFileOpen read = ReadRegularFile(path.c_str(), text);
    if (read == RegularFileOpen::kMissing) {
        return;
    }
    const bool readWhole = read == RegularFileOpen::kOpened;
    std::map<std::string, UserDefaultsValue> values;
    if (readWhole && ParseStore(text, values)) {
        store.values = std::move(values);
        return;
    }
    // Every damaged copy is kept: the first free of ".damaged", ".damaged.1", ".damaged.2", ...
    std::string aside = path + ".damaged";
    std::error_code error;
    for (int n = 1; std::filesystem::symlink_status(aside, error).type() != std::filesystem::file_type::not_found;
         ++n) {
        aside = path + ".damaged." + std::to_string(n);
    }
    Report("Preferences file '" + path + "' is damaged; starting with empty preferences");
    std::filesystem::rename(path, aside, error);
    store.dirty = true;
}

std::optional<UserDefaultsValue> GlobalValue(const std::string& key) {
    if (key != kGlobalLanguages) {
        return std::nullopt;
    }
    UserDefaultsValue value;
    value.kind = UserDefaultsValue::Kind::kStringArray;
    const std::string language = GetPreferredLanguage();
    value.texts.push_back(language.empty() ? "en" : language);
    return value;
}

UserDefaultsNumber MakeNumber(char code, int64_t integer, double real) {
    UserDefaultsNumber number;
    number.typeCode = code;
    number.integer = integer;
    number.real = real;
    return number;
}

void Set(const char* key, UserDefaultsValue value) {
    if (key == nullptr) {
        return;
    }
    Store& store = TheStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    LoadIfNeeded(store);
    store.values[key] = std::move(value);
    store.dirty = true;
}

} // namespace

int32_t UserDefaultsNumber::IntValue() const {
    if (IsReal()) {
        return static_cast<int32_t>(real);
    }
    if (IsUnsignedCode(typeCode)) {
        return static_cast<int32_t>(unsignedInteger);
    }
    return static_cast<int32_t>(integer);
}

float UserDefaultsNumber::FloatValue() const {
    if (IsReal()) {
        return static_cast<float>(real);
    }
    if (IsUnsignedCode(typeCode)) {
        return static_cast<float>(unsignedInteger);
    }
    return static_cast<float>(integer);
}

namespace UserDefaults {

void SetNumber(const char* key, const UserDefaultsNumber& number) {
    UserDefaultsValue value;
    value.kind = UserDefaultsValue::Kind::kNumber;
    value.number = number;
    if (number.typeCode == 'f') {
        value.number.real = static_cast<float>(number.real);
    }
    Set(key, std::move(value));
}

void SetInteger(const char* key, int64_t value) {
    SetNumber(key, MakeNumber('q', value, 0.0));
}

void SetFloat(const char* key, float value) {
    SetNumber(key, MakeNumber('f', 0, value));
}

void SetDouble(const char* key, double value) {
    SetNumber(key, MakeNumber('d', 0, value));
}

void SetBool(const char* key, bool value) {
    SetNumber(key, MakeNumber('c', value ? 1 : 0, 0.0));
}

void SetString(const char* key, const char* utf8) {
    UserDefaultsValue value;
    value.kind = UserDefaultsValue::Kind::kString;
    value.text = utf8 != nullptr ? utf8 : "";
    Set(key, std::move(value));
}

std::optional<UserDefaultsValue> ValueForKey(const char* key) {
    if (key == nullptr) {
        return std::nullopt;
    }
    Store& store = TheStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    LoadIfNeeded(store);
    auto it = store.values.find(key);
    if (it != store.values.end()) {
        return it->second;
    }
    return GlobalValue(key);
}

void RemoveObjectForKey(const char* key) {
    if (key == nullptr) {
        return;
    }
    Store& store = TheStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    LoadIfNeeded(store);
    if (store.values.erase(key) != 0) {
        store.dirty = true;
    }
}

std::map<std::string, UserDefaultsValue> DictionaryRepresentation() {
    std::map<std::string, UserDefaultsValue> all;
    if (std::optional<UserDefaultsValue> languages = GlobalValue(kGlobalLanguages)) {
        all[kGlobalLanguages] = std::move(*languages);
    }
    Store& store = TheStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    LoadIfNeeded(store);
    for (const auto& [key, value] : store.values) {
        all[key] = value;
    }
    return all;
}

bool Synchronize(UserDefaultsFileWriter writer) {
    Store& store = TheStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    LoadIfNeeded(store);
    if (!store.dirty) {
        return true;
    }
    const std::string path = StorePath();
    if (path.empty()) {
        return true;
    }
    const std::string text = SerializeStore(store.values);
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    errno = 0;
    if (writer == nullptr || !writer(path.c_str(), text.data(), text.size())) {
        const int cause = error ? error.value() : errno;
        Report("Failed to save preferences to '" + path +
               "': " + (cause != 0 ? std::strerror(cause) : "the file could not be written"));
        return false;
    }
    store.dirty = false;
    return true;
}

std::string StorePath() {
    const std::string library = GetLibraryFolder();
    if (library.empty()) {
        return {};
    }
    return library + "/Preferences/preferences.json";
}

void SetReporter(Reporter reporter) {
    g_Reporter.store(reporter != nullptr ? reporter : &ReportToStandardError);
}

void ResetForTests() {
    Store& store = TheStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    store.loaded = false;
    store.dirty = false;
    store.values.clear();
}

} // namespace UserDefaults

std::string PreferenceStoreKey(const char* key) {
    std::string mapped = key != nullptr ? key : "";
    for (char& c : mapped) {
        c = c == '@' ? '_' : c;
    }
    return mapped;
}

std::optional<int32_t> ReadPreferenceIntegerValue(const char* key) {
    const std::optional<UserDefaultsValue> value = UserDefaults::ValueForKey(PreferenceStoreKey(key).c_str());
    // The integer and boolean codes; floats and doubles are not integers here.
    if (value && value->kind == UserDefaultsValue::Kind::kNumber && value->number.typeCode != '\0' &&
        std::strchr("cCiIsSlLqQ", value->number.typeCode) != nullptr) {
        return value->number.IntValue();
    }
    return std::nullopt;
}

std::optional<float> ReadPreferenceFloatValue(const char* key) {
    const std::optional<UserDefaultsValue> value = UserDefaults::ValueForKey(PreferenceStoreKey(key).c_str());
    if (value && value->kind == UserDefaultsValue::Kind::kNumber && value->number.IsReal()) {
        return value->number.FloatValue();
    }
    return std::nullopt;
}

std::optional<std::string> ReadPreferenceStringValue(const char* key) {
    const std::optional<UserDefaultsValue> value = UserDefaults::ValueForKey(PreferenceStoreKey(key).c_str());
    if (value && value->kind == UserDefaultsValue::Kind::kString) {
        return value->text;
    }
    return std::nullopt;
}
