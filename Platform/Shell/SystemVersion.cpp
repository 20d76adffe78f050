#include "Platform/Shell/SystemVersion.h"

#include <cctype>
#include <string>

namespace {

const char kDeviceSystemVersion[] = "9.1";
std::string g_Version = kDeviceSystemVersion;

// Reads the next run of digits as a number (0 when there is none) and steps past one separator.
unsigned long NextComponent(const char*& text) {
    unsigned long value = 0;
    while (std::isdigit(static_cast<unsigned char>(*text))) {
        value = value * 10 + static_cast<unsigned long>(*text - '0');
        ++text;
    }
    while (*text != '\0' && !std::isdigit(static_cast<unsigned char>(*text))) {
        ++text;
    }
    return value;
}

} // namespace

const char* GetSystemVersion() {
    return g_Version.c_str();
}

void SetSystemVersion(const char* version) {
    g_Version = version != nullptr ? version : kDeviceSystemVersion;
}

int CompareVersionsNumerically(const char* a, const char* b) {
    while (*a != '\0' || *b != '\0') {
        unsigned long left = NextComponent(a);
        unsigned long right = NextComponent(b);
        if (left != right) {
            return left < right ? -1 : 1;
        }
    }
    return 0;
}

bool SystemVersionAtLeast(const char* version) {
    return CompareVersionsNumerically(GetSystemVersion(), version) >= 0;
}
