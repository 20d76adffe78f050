#pragma once

// Float to integer conversions that saturate: the plain conversion is undefined out of range.
#include <cstdint>
#include <limits>

// Toward zero, inside int32's range; NaN gives 0.
inline int32_t SaturatingFloatToInt32(float value) {
    if (!(value == value)) {
        return 0;
    }
    if (value >= 2147483647.0f) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value <= -2147483648.0f) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

// Toward zero, inside uint32's range; negative values and NaN give 0.
inline uint32_t SaturatingFloatToUInt32(float value) {
    if (!(value > 0.0f)) {
        return 0;
    }
    return value >= 4294967295.0f ? std::numeric_limits<uint32_t>::max() : static_cast<uint32_t>(value);
}
