#include "Runtime/Utilities/StringUtility.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kFormatBufferSize = 10240;

template <typename... Args>
std::string FormatNumber(const char* format, Args... args) {
    char buffer[256];
    std::snprintf(buffer, sizeof(buffer), format, args...);
    return buffer;
}

} // namespace

bool BeginsWith(const char* text, const char* prefix) {
    for (; *prefix != '\0'; ++text, ++prefix) {
        if (*text != *prefix) {
            return false;
        }
    }
    return true;
}

bool EndsWith(const char* text, size_t length, const char* suffix, size_t suffixLength) {
    return length >= suffixLength && std::memcmp(text + length - suffixLength, suffix, suffixLength) == 0;
}

bool EndsWithCaseInsensitive(const char* text, size_t length, const char* suffix, size_t suffixLength) {
    if (length < suffixLength) {
        return false;
    }
    const char* tail = text + length - suffixLength;
    for (size_t i = 0; i < suffixLength; ++i) {
        if (ToLowerAscii(tail[i]) != ToLowerAscii(suffix[i])) {
            return false;
        }
    }
    return true;
}

int StrCmp(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (ToLowerAscii(a[i]) != ToLowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

int StrICmp(const char* a, const char* b) {
    while (*a != '\0' && ToLowerAscii(*a) == ToLowerAscii(*b)) {
        ++a;
        ++b;
    }
    return static_cast<unsigned char>(ToLowerAscii(*a)) - static_cast<unsigned char>(ToLowerAscii(*b));
}

TempString JoinWithSeparator(std::string_view a, std::string_view separator, std::string_view b) {
    TempString result(a);
    if (!a.empty() && !b.empty()) {
        result.append(separator);
    }
    result.append(b);
    return result;
}

std::string ConcatStrings(std::string_view a, std::string_view b) {
    std::string result(a);
    result.append(b);
    return result;
}

std::string Trim(std::string_view text, std::string_view characters) {
    if (characters.empty()) {
        return std::string(text);
    }
    size_t first = text.find_first_not_of(characters);
    if (first == std::string_view::npos) {
        return {};
    }
    size_t last = text.find_last_not_of(characters);
    return std::string(text.substr(first, last - first + 1));
}

std::vector<std::string> Split(std::string_view text, char separator, size_t maximum) {
    std::vector<std::string> pieces;
    if (maximum == 1) {
        pieces.emplace_back(text);
        return pieces;
    }
    size_t at = 0;
    while (at < text.size()) {
        if (text[at] == separator) {
            ++at;
            continue;
        }
        if (maximum != 0 && pieces.size() + 1 == maximum) {
            pieces.emplace_back(text.substr(at));
            break;
        }
        size_t end = text.find(separator, at);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        pieces.emplace_back(text.substr(at, end - at));
        at = end;
    }
    return pieces;
}

std::vector<std::string> SplitCharRange(const char* characters, size_t length, char separator) {
    return Split(std::string_view(characters, length), separator, 0);
}

long StringToInt(const char* text) {
    return std::atol(text);
}

float StringToFloat(const char* text, size_t* consumed) {
    const char* at = text;
    double sign = 1.0;
    if (*at == '+' || *at == '-') {
        sign = *at == '-' ? -1.0 : 1.0;
        ++at;
    }
    double value = 0.0;
    while (*at >= '0' && *at <= '9') {
        value = value * 10.0 + (*at - '0');
        ++at;
    }
    if (*at == '.') {
        ++at;
        double weight = 0.1;
        while (*at >= '0' && *at <= '9') {
            value += (*at - '0') * weight;
            weight *= 0.1;
            ++at;
        }
    }
    if (consumed != nullptr) {
        *consumed = static_cast<size_t>(at - text);
    }
    return static_cast<float>(sign * value);
}

std::string IntToString(int32_t value) {
    return FormatNumber("%i", value);
}

std::string UnsignedIntToString(uint32_t value) {
    return FormatNumber("%u", value);
}

std::string Int64ToString(int64_t value) {
    return FormatNumber("%lli", static_cast<long long>(value));
}

std::string UInt64ToString(uint64_t value) {
    return FormatNumber("%llu", static_cast<unsigned long long>(value));
}

std::string DoubleToString(double value) {
    return FormatNumber("%f", value);
}

std::string FormatString(const char* format, ...) {
    char buffer[kFormatBufferSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return buffer;
}

TempString FormatTempString(const char* format, ...) {
    char buffer[kFormatBufferSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return TempString(buffer);
}

void HexToBytes(const char* text, size_t byteCount, uint8_t* out) {
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'a' && c <= 'z') {
            return c - 'a' + 10;
        }
        if (c >= 'A' && c <= 'Z') {
            return c - 'A' + 10;
        }
        return 0;
    };
    for (size_t i = 0; i < byteCount; ++i) {
        out[i] = static_cast<uint8_t>(digit(text[2 * i]) * 16 + digit(text[2 * i + 1]));
    }
}

void BytesToHex(const uint8_t* bytes, size_t count, char* out) {
    static const char kDigits[] = "0123456789abcdef";
    for (size_t i = 0; i < count; ++i) {
        out[2 * i] = kDigits[bytes[i] >> 4];
        out[2 * i + 1] = kDigits[bytes[i] & 15];
    }
}

std::string BytesToHexString(const void* bytes, size_t count) {
    std::string text(2 * count, '\0');
    BytesToHex(static_cast<const uint8_t*>(bytes), count, text.data());
    return text;
}

uint32_t GetNumericVersion(std::string_view version) {
    if (version.empty()) {
        return 0;
    }
    auto at = [&](size_t i) -> char { return i < version.size() ? version[i] : '\0'; };
    auto digit = [](char c) -> uint32_t { return static_cast<uint32_t>(c - '0'); };

    uint32_t major = digit(at(0));
    size_t pos = 1;
    if (at(1) >= '0' && at(1) <= '8') {
        major = major * 10 + digit(at(1));
        pos = 2;
    }
    uint32_t minor = 0;
    uint32_t fix = 0;
    bool endedEarly = false;
    if (at(pos) == '.') {
        if (at(pos + 1) == '\0') {
            endedEarly = true;
        } else {
            minor = digit(at(pos + 1));
            pos += 2;
            if (at(pos) == '.') {
                if (at(pos + 1) == '\0') {
                    endedEarly = true;
                } else {
                    fix = digit(at(pos + 1));
                    pos += 2;
                }
            }
        }
    }
    char type = 'r';
    uint32_t build = 0;
    if (!endedEarly && at(pos) != '\0') {
        type = at(pos);
        ++pos;
        for (int i = 0; i < 3 && at(pos) != '\0'; ++i, ++pos) {
            build = build * 10 + digit(at(pos));
        }
    }
    uint32_t typeCode = 0;
    switch (type) {
        case 'a':
        case 'A':
            typeCode = 4;
            break;
        case 'b':
        case 'B':
            typeCode = 6;
            break;
        case 'd':
        case 'D':
            typeCode = 2;
            break;
        case 'f':
        case 'F':
        case 'r':
        case 'R':
            typeCode = 8;
            break;
        case 'p':
        case 'P':
            typeCode = 10;
            break;
        default:
            typeCode = 0;
            break;
    }
    return ((major / 10) % 10) << 28 | (major % 10) << 24 | (minor % 10) << 20 | (fix % 10) << 16 |
           (typeCode & 15) << 12 | ((build / 100) % 10) << 8 | ((build / 10) % 10) << 4 | (build % 10);
}

void ColorToColor32(const float (&color)[4], uint8_t (&out)[4]) {
    for (int i = 0; i < 4; ++i) {
        float c = color[i];
        if (std::isnan(c) || c < 0.0f) {
            out[i] = 0;
        } else if (c > 1.0f) {
            out[i] = 255;
        } else {
            out[i] = static_cast<uint8_t>(c * 255.0f + 0.5f);
        }
    }
}
