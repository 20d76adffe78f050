#include "Runtime/Utilities/UnicodeConversion.h"

namespace {
constexpr uint16_t kReplacement = 0xFFFD;

bool IsContinuation(uint8_t b) {
    return (b & 0xC0) == 0x80;
}
} // namespace

void Utf8ToUtf16(const char* bytes, size_t byteCount, uint16_t* destination, size_t* outLength) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes);
    size_t i = 0;
    size_t out = 0;
    while (i < byteCount) {
        uint8_t lead = p[i];
        uint32_t code = 0;
        size_t extra = 0;
        uint32_t minimum = 0;
        if (lead < 0x80) {
            destination[out++] = lead;
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            code = lead & 0x1F;
            extra = 1;
            minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            code = lead & 0x0F;
            extra = 2;
            minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            code = lead & 0x07;
            extra = 3;
            minimum = 0x10000;
        } else {
            destination[out++] = kReplacement;
            ++i;
            continue;
        }
        bool valid = true;
        for (size_t k = 1; valid && k <= extra; ++k) {
            if (i + k >= byteCount || !IsContinuation(p[i + k])) {
                valid = false;
            } else {
                code = (code << 6) | (p[i + k] & 0x3F);
            }
        }
        if (!valid || code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            destination[out++] = kReplacement;
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            code -= 0x10000;
            destination[out++] = static_cast<uint16_t>(0xD800 + (code >> 10));
            destination[out++] = static_cast<uint16_t>(0xDC00 + (code & 0x3FF));
        } else {
            destination[out++] = static_cast<uint16_t>(code);
        }
        i += extra + 1;
    }
    *outLength = out;
}
