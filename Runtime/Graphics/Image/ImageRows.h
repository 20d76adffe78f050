#pragma once

// The row machinery of the image operations: pixel rows convert, reorder and scale one whole row per
// call through small functions chosen by pixel format; a driver runs one function or two through a
// temporary row. Main thread or one worker per image; no shared state.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>
#include <cstring>

using RowFunction = void (*)(uint8_t* out, const uint8_t* in, int32_t count);

// Pixels of 1 to 4 bytes as little-endian words.
template <int32_t kBytes>
inline uint32_t LoadPixel(const uint8_t* p) {
    if constexpr (kBytes == 1) {
        return p[0];
    } else if constexpr (kBytes == 2) {
        return uint32_t(p[0]) | uint32_t(p[1]) << 8;
    } else if constexpr (kBytes == 3) {
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    } else {
        uint32_t w;
        std::memcpy(&w, p, 4);
        return w;
    }
}

template <int32_t kBytes>
inline void StorePixel(uint8_t* p, uint32_t w) {
    if constexpr (kBytes == 4) {
        std::memcpy(p, &w, 4);
    } else {
        for (int32_t i = 0; i < kBytes; ++i) {
            p[i] = uint8_t(w >> (8 * i));
        }
    }
}

// One destination row of a scaler: x and step are 16.16 fixed point (unsigned), fraction the low 16 bits
// of the vertical position (bilinear rows only); source pixels past sourceWidth - 1 are not read.
struct ScaleJob {
    uint8_t* out;
    const uint8_t* row0;
    const uint8_t* row1;
    int32_t count;
    uint32_t x;
    uint32_t step;
    uint32_t fraction; // low 16 bits of the y position
    int32_t sourceWidth;
};
using ScaleFunction = void (*)(const ScaleJob& job);

// Channel reorders of one 32-bit word per pixel: rotated left by 8 bits (the last byte moves to the front:
// RGBA32 to ARGB32, BGRA32 to ABGR32), or its four bytes reversed (ARGB32 and BGRA32, RGBA32 and ABGR32).
void RotateRowLeft8(uint8_t* out, const uint8_t* in, int32_t count);
void ReverseRowBytes(uint8_t* out, const uint8_t* in, int32_t count);

// Nearest-neighbour rows for 1 to 4 bytes per pixel (null for other sizes): pixel i is source column
// (x + i * step) >> 16.
ScaleFunction PointScaler(int32_t bytesPerPixel);
// Bilinear rows of a format class (8-bit alpha, RGB 565, the 4444 formats, 24- and 32-bit byte formats);
// null for a format without one.
ScaleFunction BilinearScaler(int32_t format);

// Runs one row function, or two through a temporary row of hubBytes per pixel that holds count + 1
// pixels (regrown only when too small, freed with the driver).
class RowDriver {
public:
    RowDriver() = default;
    ~RowDriver();
    RowDriver(const RowDriver&) = delete;
    RowDriver& operator=(const RowDriver&) = delete;

    void SetDirect(RowFunction row);
    void SetTwoStage(RowFunction first, RowFunction second, int32_t hubBytes);
    bool IsSet() const { return m_First != nullptr; }
    void Run(uint8_t* out, const uint8_t* in, int32_t count);
    // The temporary row, grown to count + 1 pixels when smaller.
    uint8_t* TemporaryRow(int32_t count);

private:
    RowFunction m_First = nullptr;
    RowFunction m_Second = nullptr;
    bool m_TwoStage = false;
    uint8_t* m_Buffer = nullptr;
    int32_t m_Capacity = 0;
    int32_t m_HubBytes = 4;
};

// a becomes its intersection with b: the larger origin, and the size up to the nearer far edge, never
// below 0.
void ClipRectangle(RectInt& a, const RectInt& b);
