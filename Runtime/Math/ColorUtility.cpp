#include "Runtime/Math/ColorUtility.h"

#include "Runtime/Utilities/StringUtility.h"

#include <atomic>
#include <string_view>

namespace {

struct NamedColor {
    const char* name;
    uint32_t rgba; // r in the top byte, as the colour is written
};

// Matched in this order; the first match wins.
constexpr NamedColor kNamedColors[] = {
    {"red", 0xFF0000FF},       {"cyan", 0x00FFFFFF},    {"blue", 0x0000FFFF},   {"darkblue", 0x0000A0FF},
    {"lightblue", 0xADD8E6FF}, {"purple", 0x800080FF},  {"yellow", 0xFFFF00FF}, {"lime", 0x00FF00FF},
    {"fuchsia", 0xFF00FFFF},   {"white", 0xFFFFFFFF},   {"silver", 0xC0C0C0FF}, {"grey", 0x808080FF},
    {"black", 0x000000FF},     {"orange", 0xFFA500FF},  {"brown", 0xA52A2AFF},  {"maroon", 0x800000FF},
    {"green", 0x008000FF},     {"olive", 0x808000FF},   {"navy", 0x000080FF},   {"teal", 0x008080FF},
    {"aqua", 0x00FFFFFF},      {"magenta", 0xFF00FFFF},
};

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::atomic<int32_t> g_CachedActiveColorSpace{-1};
std::atomic<DesiredColorSpaceFunction> g_DesiredColorSpace{nullptr};

} // namespace

bool ParseHtmlColor(const EngineString& text, ColorRGBA32& out) {
    out = ColorRGBA32(0xFF, 0xFF, 0xFF, 0xFF);
    const std::string_view s = text.view();
    if (!s.empty() && s[0] == '#') {
        if (s.size() > 9) {
            return false;
        }
        int digits[8];
        const size_t count = s.size() - 1;
        for (size_t i = 0; i < count; ++i) {
            digits[i] = HexValue(s[i + 1]);
            if (digits[i] < 0) {
                return false;
            }
        }
        int expanded[8];
        size_t pairs;
        if (count == 3 || count == 4) {
            for (size_t i = 0; i < count; ++i) {
                expanded[i * 2] = expanded[i * 2 + 1] = digits[i];
            }
            pairs = count;
        } else if (count == 6 || count == 8) {
            for (size_t i = 0; i < count; ++i) {
                expanded[i] = digits[i];
            }
            pairs = count / 2;
        } else {
            return false;
        }
        uint8_t bytes[4] = {0xFF, 0xFF, 0xFF, 0xFF};
        for (size_t p = 0; p < pairs; ++p) {
            bytes[p] = uint8_t(expanded[p * 2] << 4 | expanded[p * 2 + 1]);
        }
        out = ColorRGBA32(bytes[0], bytes[1], bytes[2], bytes[3]);
        return true;
    }
    for (const NamedColor& named : kNamedColors) {
        if (EqualsIgnoringCase(s, named.name)) {
            out = ColorRGBA32(uint8_t(named.rgba >> 24), uint8_t(named.rgba >> 16), uint8_t(named.rgba >> 8),
                              uint8_t(named.rgba));
            return true;
        }
    }
    return false;
}

int32_t GetActiveColorSpace() {
    const DesiredColorSpaceFunction desired = g_DesiredColorSpace.load(std::memory_order_acquire);
    if (desired == nullptr) {
        return -1;
    }
    const int32_t space = desired();
    g_CachedActiveColorSpace.store(space, std::memory_order_relaxed);
    return space;
}

int32_t GetCachedActiveColorSpace() {
    return g_CachedActiveColorSpace.load(std::memory_order_relaxed);
}

void ResetCachedActiveColorSpaceForTests() {
    g_CachedActiveColorSpace.store(-1, std::memory_order_relaxed);
}

void SetDesiredColorSpaceFunction(DesiredColorSpaceFunction function) {
    g_DesiredColorSpace.store(function, std::memory_order_release);
}
