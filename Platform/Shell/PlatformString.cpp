#include "Platform/Shell/PlatformString.h"

#include <cstdint>

bool IsValidUtf8(const char* text) {
    const auto* p = reinterpret_cast<const uint8_t*>(text);
    while (*p != 0) {
        int extra = *p < 0x80 ? 0 : (*p & 0xE0) == 0xC0 ? 1 : (*p & 0xF0) == 0xE0 ? 2 : (*p & 0xF8) == 0xF0 ? 3 : -1;
        if (extra < 0 || (extra == 1 && *p < 0xC2)) {
            return false;
        }
        uint32_t code = *p & (0x7F >> extra);
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (p[i] & 0x3F);
        }
        if ((extra == 2 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
            (extra == 3 && (code < 0x10000 || code > 0x10FFFF))) {
            return false;
        }
        p += extra + 1;
    }
    return true;
}

PlatformString* PlatformString::CreateWithUTF8(const char* text) {
    if (text == nullptr || !IsValidUtf8(text)) {
        return nullptr;
    }
    return new PlatformString(text);
}
