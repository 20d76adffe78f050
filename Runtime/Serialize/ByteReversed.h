#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

// Works on the bytes, not the value, so floats and any other trivially copyable type swap too.
template <typename T>
T ByteReversed(T value) {
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (size_t i = 0; i < sizeof(T) / 2; ++i) {
        std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
    }
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}
