#include "Runtime/Utilities/PlatformQueries.h"

namespace {

constexpr int32_t kThisRuntimePlatform = 8;

constexpr const char* kLanguageCodes[] = {
    "af", "ar", "eu", "be", "bg", "ca", "zh", "cs", "da", "nl", "en", "et", "fo", "fi",
    "fr", "de", "el", "he", "hu", "is", "id", "it", "ja", "ko", "lv", "lt", "no", "pl",
    "pt", "ro", "ru", "hr", "sk", "sl", "es", "sv", "th", "tr", "uk", "vi",
};
static_assert(sizeof(kLanguageCodes) / sizeof(kLanguageCodes[0]) == 40);

} // namespace

int32_t GetRuntimePlatform() {
    return kThisRuntimePlatform;
}

bool IsPlatformInRange3To5(int32_t platform) {
    // One unsigned comparison: values below 3 wrap far above the range.
    return static_cast<uint32_t>(platform) - 3u < 3u;
}

const char* SystemLanguageToISOCode(int32_t language) {
    constexpr uint32_t kCount = sizeof(kLanguageCodes) / sizeof(kLanguageCodes[0]);
    return static_cast<uint32_t>(language) < kCount ? kLanguageCodes[language] : "";
}
