#include "Classes/DeviceInformation.h"

#include "Platform/AVFoundation/AVFoundation.h"
#include "Platform/Shell/DeviceServices.h"
#include "Platform/Shell/PlatformFolders.h"
#include "Platform/Shell/SystemVersion.h"
#include "Runtime/Platform/DeviceQueries.h"
#include "Runtime/Platform/ShellPaths.h"
#include "Runtime/VirtualFileSystem/FileHelpers.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

// The caches: filled on first successful use, never freed.
struct Caches {
    std::string advertisingIdentifier;
    std::string vendorIdentifier;
    std::string deviceName;
    std::string systemName;
    std::string systemVersion;
    std::string model;
    std::string languageCode;
    bool languageCodeRead = false;
    int32_t language = -1;
    int32_t generation = 0;
    float dpi = -1;
    std::string testModel;
    bool hasTestModel = false;
    std::string testLanguage;
    bool hasTestLanguage = false;
};
Caches& Cache() {
    static Caches* caches = new Caches();
    return *caches;
}

const char* OrNull(const std::string& text) {
    return text.empty() ? nullptr : text.c_str();
}

bool LooksLikeUuid(const std::string& text) {
    if (text.size() != 36) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) {
            return false;
        }
    }
    return true;
}

std::string NewUuidText() {
    uint8_t bytes[16];
    GenerateUniqueIdentifierBytes(bytes);
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3f) | 0x80);
    char text[37];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                  bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

} // namespace

const char* DirevAdvertisingIdentifier() {
    const char* now = GetAdvertisingIdentifier();
    if (now != nullptr && Cache().advertisingIdentifier != now) {
        Cache().advertisingIdentifier = now;
    }
    return OrNull(Cache().advertisingIdentifier);
}

bool DirevAdvertisingTrackingEnabled() {
    return IsAdvertisingTrackingEnabled();
}

const char* DirevVendorIdentifier() {
    std::string& cached = Cache().vendorIdentifier;
    if (!cached.empty()) {
        return cached.c_str();
    }
    const std::string folder = GetLibraryFolder();
    const std::string path = folder.empty() ? std::string() : folder + "/VendorIdentifier";
    std::string stored;
    if (!path.empty() && ReadFileToString(stored, path) && LooksLikeUuid(stored)) {
        cached = stored;
        return cached.c_str();
    }
    // A missing or damaged file gets a new identifier, written whole so a kill never leaves half of one.
    cached = NewUuidText();
    if (!path.empty()) {
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        WriteBufferToFile(cached.data(), cached.size(), path);
    }
    return cached.c_str();
}

const char* DirevDeviceUniqueIdentifier() {
    return DirevVendorIdentifier();
}

const char* DirevDeviceName() {
    if (Cache().deviceName.empty()) {
        Cache().deviceName = GetHostName();
    }
    return OrNull(Cache().deviceName);
}

const char* DirevSystemName() {
    if (Cache().systemName.empty()) {
        Cache().systemName = "Linux";
    }
    return Cache().systemName.c_str();
}

const char* DirevSystemVersion() {
    if (Cache().systemVersion.empty() && GetSystemVersion() != nullptr) {
        Cache().systemVersion = GetSystemVersion();
    }
    return OrNull(Cache().systemVersion);
}

std::string DirevOperatingSystem() {
    const char* name = DirevSystemName();
    const char* version = DirevSystemVersion();
    return std::string(name != nullptr ? name : "") + " " + (version != nullptr ? version : "");
}

const char* DirevDeviceModel() {
    Caches& c = Cache();
    if (c.model.empty()) {
        c.model = c.hasTestModel ? c.testModel : GetMachineName();
    }
    return OrNull(c.model);
}

uint32_t DirevProcessorCount() {
    return GetProcessorCount();
}

std::string DirevProcessorTypeName() {
    std::string name = GetMachineName();
    return name.empty() ? "UNKNOWN" : name;
}

const char* DirevSystemLanguageCode() {
    Caches& c = Cache();
    if (!c.languageCodeRead) {
        c.languageCode = c.hasTestLanguage ? c.testLanguage : GetPreferredLanguage();
        c.languageCodeRead = true;
    }
    return OrNull(c.languageCode);
}

int32_t LanguageValueForCode(const char* code) {
    static const struct {
        const char* code;
        int32_t value;
    } kLanguages[] = {
        {"af", 0},       {"ar", 1},     {"eu", 2},  {"be", 3},  {"bg", 4},  {"ca", 5},  {"zh", 6},  {"zh-Hans", 40},
        {"zh-Hant", 41}, {"zh-HK", 41}, {"hr", 31}, {"cs", 7},  {"da", 8},  {"nl", 9},  {"en", 10}, {"et", 11},
        {"fo", 12},      {"fi", 13},    {"fr", 14}, {"de", 15}, {"el", 16}, {"he", 17}, {"iw", 17}, {"hu", 18},
        {"is", 19},      {"id", 20},    {"in", 20}, {"it", 21}, {"ja", 22}, {"ko", 23}, {"lv", 24}, {"lt", 25},
        {"no", 26},      {"nb", 26},    {"pl", 27}, {"pt", 28}, {"ro", 29}, {"ru", 30}, {"sr", 31}, {"sk", 32},
        {"sl", 33},      {"es", 34},    {"sv", 35}, {"th", 36}, {"tr", 37}, {"uk", 38}, {"vi", 39},
    };
    if (code == nullptr) {
        return 42;
    }
    for (const auto& row : kLanguages) {
        if (std::strcmp(row.code, code) == 0) {
            return row.value;
        }
    }
    if (std::strlen(code) >= 2) {
        for (const auto& row : kLanguages) {
            if (std::strncmp(row.code, code, 2) == 0) {
                return row.value;
            }
        }
    }
    return 42;
}

int32_t DirevSystemLanguage() {
    Caches& c = Cache();
    if (c.language < 0) {
        c.language = LanguageValueForCode(DirevSystemLanguageCode());
    }
    return c.language;
}

int32_t DeviceGenerationForModel(const char* model) {
    if (model == nullptr) {
        return 0;
    }
    const std::string m = model;
    auto starts = [&m](const char* prefix) { return m.rfind(prefix, 0) == 0; };
    // The number after a prefix that ends in a comma.
    auto after = [&m](const char* prefix) { return std::atoi(m.c_str() + std::strlen(prefix)); };
    if (m == "iPhone2,1") {
        return 3;
    }
    if (starts("iPhone3,")) {
        return 8;
    }
    if (starts("iPhone4,")) {
        return 11;
    }
    if (starts("iPhone5,")) {
        return after("iPhone5,") > 2 ? 17 : 13;
    }
    if (starts("iPhone6,")) {
        return 18;
    }
    if (starts("iPhone7,2")) {
        return 21;
    }
    if (starts("iPhone7,1")) {
        return 22;
    }
    if (starts("iPhone8,1")) {
        return 25;
    }
    if (starts("iPhone8,2")) {
        return 26;
    }
    if (starts("iPhone8,4")) {
        return 29;
    }
    if (m == "iPod4,1") {
        return 9;
    }
    if (starts("iPod5,")) {
        return 14;
    }
    if (starts("iPad2,")) {
        return after("iPad2,") > 4 ? 15 : 10;
    }
    if (starts("iPad3,")) {
        return after("iPad3,") > 3 ? 16 : 12;
    }
    if (starts("iPad4,")) {
        const int n = after("iPad4,");
        return n >= 7 ? 23 : n >= 4 ? 20 : 19;
    }
    if (starts("iPad5,")) {
        const int n = after("iPad5,");
        if (n == 1 || n == 2) {
            return 28;
        }
        if (n >= 3) {
            return 24;
        }
    } else if (starts("iPad6,")) {
        const int n = after("iPad6,");
        if (n == 7 || n == 8) {
            return 27;
        }
        if (n == 3 || n == 4) {
            return 30;
        }
    }
    if (starts("iPhone")) {
        return 10001;
    }
    if (starts("iPad")) {
        return 10002;
    }
    if (starts("iPod")) {
        return 10003;
    }
    return 0;
}

int32_t DirevDeviceGeneration() {
    Caches& c = Cache();
    if (c.generation == 0) {
        c.generation = DeviceGenerationForModel(DirevDeviceModel());
    }
    return c.generation;
}

bool DirevDeviceSupportsStylus() {
    const int32_t generation = DirevDeviceGeneration();
    return generation == 27 || generation == 30;
}

float DotsPerInchForGeneration(int32_t generation) {
    switch (generation) {
        case 3:
        case 15:
            return 163;
        case 10:
            return 132;
        case 12:
        case 16:
        case 19:
        case 24:
        case 27:
        case 30:
        case 10002:
            return 264;
        case 22:
        case 26:
            return 401;
        case 8:
        case 9:
        case 11:
        case 13:
        case 14:
        case 17:
        case 18:
        case 20:
        case 21:
        case 23:
        case 25:
        case 28:
        case 29:
        case 10001:
        case 10003:
            return 326;
        default:
            return 0;
    }
}

float DirevDeviceDPI() {
    Caches& c = Cache();
    if (c.dpi < 0) {
        c.dpi = DotsPerInchForGeneration(DirevDeviceGeneration());
    }
    return c.dpi;
}

int32_t DirevInternetReachability() {
    return GetNetworkReachability();
}

int32_t DirevCapturePermission(int32_t kind) {
    if (kind != 1 && kind != 2) {
        return 2;
    }
    const int32_t status =
        AVCaptureDevice::RespondsToAuthorizationStatus()
            ? AVCaptureDevice::authorizationStatusForMediaType(kind == 1 ? AVMediaTypeVideo : AVMediaTypeAudio)
            : AVAuthorizationStatusAuthorized;
    return status == 0 ? 0 : status == 3 ? 1 : 2;
}

bool DirevStringContainsEmoji(const std::u16string& text) {
    const icu::UnicodeString unicode(false, reinterpret_cast<const UChar*>(text.data()), int32_t(text.size()));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) {
        return false;
    }
    characters->setText(unicode);
    for (int32_t start = characters->first(), end = characters->next(); end != icu::BreakIterator::DONE;
         start = end, end = characters->next()) {
        const int32_t length = end - start;
        const char16_t h = text[size_t(start)];
        if (h >= 0xD800 && h <= 0xDBFF && length >= 2) {
            const char16_t l = text[size_t(start) + 1];
            const uint32_t point = 0x10000u + ((uint32_t(h) - 0xD800u) << 10) + (uint32_t(l) - 0xDC00u);
            if (point >= 0x1D000 && point <= 0x1F9FF) {
                return true;
            }
        } else if (length >= 2) {
            if (text[size_t(start) + 1] == 0x20E3 || (h >= 0x270A && h <= 0x270D)) {
                return true;
            }
        } else if ((h >= 0x2100 && h <= 0x27FF) || (h >= 0x2900 && h <= 0x297F) || (h >= 0x2B05 && h <= 0x2BFF)) {
            return true;
        }
    }
    return false;
}

bool DirevSetNoBackupFlag(const char* path, uint32_t mask, uint32_t values) {
    if ((mask & (1u | 8u)) == 0) {
        return true;
    }
    if ((mask & 8u) != 0 || (values & (1u | 8u)) != 0) {
        return ShellSetExcludedFromBackup(path, (values & (1u | 8u)) != 0);
    }
    return true;
}

void ResetDeviceInformationCaches() {
    Caches& c = Cache();
    const Caches fresh;
    std::string testModel = c.testModel, testLanguage = c.testLanguage;
    const bool hasModel = c.hasTestModel, hasLanguage = c.hasTestLanguage;
    c = fresh;
    c.testModel = testModel;
    c.hasTestModel = hasModel;
    c.testLanguage = testLanguage;
    c.hasTestLanguage = hasLanguage;
}

void SetDeviceModelForTests(const char* model) {
    Cache().hasTestModel = model != nullptr;
    Cache().testModel = model != nullptr ? model : "";
    ResetDeviceInformationCaches();
}

void SetSystemLanguageCodeForTests(const char* code) {
    Cache().hasTestLanguage = code != nullptr;
    Cache().testLanguage = code != nullptr ? code : "";
    ResetDeviceInformationCaches();
}

void InstallDeviceQueries() {
    DeviceQueryHooks hooks{};
    hooks.deviceModel = &DirevDeviceModel;
    hooks.deviceName = &DirevDeviceName;
    hooks.systemName = &DirevSystemName;
    hooks.vendorIdentifier = &DirevDeviceUniqueIdentifier;
    hooks.deviceGeneration = &DirevDeviceGeneration;
    hooks.systemLanguage = &DirevSystemLanguage;
    hooks.internetReachability = &DirevInternetReachability;
    SetDeviceQueryHooks(hooks);
}
