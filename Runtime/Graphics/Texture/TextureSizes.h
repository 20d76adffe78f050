#pragma once

// Size arithmetic the texture classes share; overflow-safe where sizes come from outside.

#include "Runtime/Graphics/Image/TextureFormat.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace TextureSizes {

inline bool IsPowerOfTwo(int32_t value) {
    return value > 0 && std::has_single_bit(static_cast<uint32_t>(value));
}

inline int32_t NextPowerOfTwo(int32_t value) {
    return value <= 1 ? 1 : static_cast<int32_t>(std::bit_ceil(static_cast<uint32_t>(value)));
}

// The exponent of the next power of two at or above the value (0 for 1 and below).
inline int32_t CeilLog2(int32_t value) {
    return value <= 1 ? 0 : static_cast<int32_t>(std::bit_width(static_cast<uint32_t>(value - 1)));
}

// Bytes of one level, in 64 bits (the 32-bit form overflows past 2 GiB).
inline int64_t LevelSize64(int32_t width, int32_t height, int32_t format) {
    const int32_t bytesPerPixel = GetBytesPerPixel(format);
    if (bytesPerPixel > 0) {
        return int64_t(width) * int64_t(height) * bytesPerPixel;
    }
    return ComputeImageDataSize(width, height, format);
}

inline int64_t MipChainSize64(int32_t width, int32_t height, int32_t format, int32_t mipCount) {
    if (width <= 0 || height <= 0 || mipCount < 1) {
        return 0;
    }
    int64_t total = 0;
    for (int32_t i = 0; i < mipCount; ++i) {
        total += LevelSize64(std::max(1, width >> std::min(i, 31)), std::max(1, height >> std::min(i, 31)), format);
    }
    return total;
}

} // namespace TextureSizes
