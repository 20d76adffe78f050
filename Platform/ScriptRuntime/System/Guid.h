#pragma once

#include "Platform/ScriptRuntime/System/Array.h"
#include "Platform/ScriptRuntime/System/String.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace System {

// A 128-bit identifier, laid out as a 32-bit, two 16-bit and eight 8-bit fields.
struct Guid {
    int32_t _a = 0;
    int16_t _b = 0;
    int16_t _c = 0;
    uint8_t _d = 0, _e = 0, _f = 0, _g = 0, _h = 0, _i = 0, _j = 0, _k = 0;

    constexpr Guid() = default;
    // From the 16 bytes of ToByteArray; raises ArgumentException for another length, ArgumentNullException
    // for null.
    explicit Guid(ArrayOf<uint8_t>* bytes);

    static Guid Empty() { return Guid(); }
    // A random (version 4) identifier.
    static Guid NewGuid();

    // The first three fields little-endian, then the eight bytes.
    ArrayOf<uint8_t>* ToByteArray() const;
    // "D" (also empty): 32 hexadecimal digits in groups 8-4-4-4-12; "N": without hyphens; "B": in braces;
    // "P": in parentheses. Another format raises FormatException.
    std::u16string Format(std::u16string_view format) const;
    String* ToString(String* format = nullptr) const;
    int32_t GetHashCode() const;

    friend bool operator==(const Guid&, const Guid&) = default;
};

} // namespace System
