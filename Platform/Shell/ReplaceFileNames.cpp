#include "Platform/Shell/ReplaceFileNames.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

constexpr std::string_view kMarker = ".replace-";
constexpr std::string_view kSuffix = ".tmp";
constexpr size_t kIdDigits = 16;
static_assert(kMarker.size() + kIdDigits + kSuffix.size() == ReplaceFileNames::kSuffixLength);

uint64_t NextTemporaryId() {
    static std::atomic<uint64_t> counter{0};
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    uint64_t x = (uint64_t(getpid()) << 32) ^ (counter.fetch_add(1) << 12) ^ uint64_t(now.tv_nsec) ^
                 (uint64_t(now.tv_sec) << 40);
    x += 0x9e3779b97f4a7c15ull; // splitmix64 finaliser: spreads the digits
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

} // namespace

void ReplaceFileNames::NewSuffix(char (&suffix)[kSuffixLength + 1]) {
    std::snprintf(suffix, sizeof suffix, ".replace-%016llx.tmp", static_cast<unsigned long long>(NextTemporaryId()));
}

bool ReplaceFileNames::IsTemporaryOf(std::string_view name, std::string_view stem) {
    if (name.size() != stem.size() + kSuffixLength || !name.starts_with(stem) ||
        name.substr(stem.size(), kMarker.size()) != kMarker || !name.ends_with(kSuffix)) {
        return false;
    }
    for (char c : name.substr(stem.size() + kMarker.size(), kIdDigits)) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}
