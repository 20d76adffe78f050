#include "Runtime/Graphics/Image/ImageRows.h"

#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Memory/MemoryManager.h"

#include <algorithm>

namespace {

template <int32_t kBytes>
void PointScaleRow(const ScaleJob& job) {
    uint32_t x = job.x;
    for (int32_t i = 0; i < job.count; ++i, x += job.step) {
        std::memcpy(job.out + i * kBytes, job.row0 + (x >> 16) * kBytes, kBytes);
    }
}

// Byte channels: each byte interpolated with 8-bit weights; four-byte pixels two channels at a time.
template <int32_t kBytes>
void BilinearScaleBytes(const ScaleJob& job) {
    const uint32_t wy = (job.fraction >> 8) & 0xFF;
    uint32_t x = job.x;
    const int32_t last = job.sourceWidth - 1;
    for (int32_t i = 0; i < job.count; ++i, x += job.step) {
        const int32_t x0 = static_cast<int32_t>(x >> 16);
        const int32_t x1 = std::min(x0 + 1, last);
        const uint32_t wx = (x >> 8) & 0xFF;
        if constexpr (kBytes == 4) {
            auto lerp = [](uint32_t a, uint32_t b, uint32_t w) {
                const uint32_t lo = (((a & 0x00FF00FF) * (256 - w) + (b & 0x00FF00FF) * w) >> 8) & 0x00FF00FF;
                const uint32_t hi =
                    ((((a >> 8) & 0x00FF00FF) * (256 - w) + ((b >> 8) & 0x00FF00FF) * w) >> 8) & 0x00FF00FF;
                return lo | hi << 8;
            };
            const uint32_t top = lerp(LoadPixel<4>(job.row0 + x0 * 4), LoadPixel<4>(job.row0 + x1 * 4), wx);
            const uint32_t bottom = lerp(LoadPixel<4>(job.row1 + x0 * 4), LoadPixel<4>(job.row1 + x1 * 4), wx);
            StorePixel<4>(job.out + i * 4, lerp(top, bottom, wy));
        } else {
            for (int32_t c = 0; c < kBytes; ++c) {
                const uint32_t top = (job.row0[x0 * kBytes + c] * (256 - wx) + job.row0[x1 * kBytes + c] * wx) >> 8;
                const uint32_t bottom = (job.row1[x0 * kBytes + c] * (256 - wx) + job.row1[x1 * kBytes + c] * wx) >> 8;
                job.out[i * kBytes + c] = static_cast<uint8_t>((top * (256 - wy) + bottom * wy) >> 8);
            }
        }
    }
}

// 16-bit pixels whose fields are interpolated with weights of kWeightBits bits.
template <int32_t kFormat, int32_t kWeightBits>
void BilinearScalePacked16(const ScaleJob& job) {
    constexpr FormatChannelLayout L = ChannelLayoutOf(kFormat);
    constexpr uint32_t W = 1u << kWeightBits;
    const uint32_t wy = (job.fraction >> (16 - kWeightBits)) & (W - 1);
    const FormatChannel channels[4] = {L.alpha, L.red, L.green, L.blue};
    uint32_t x = job.x;
    const int32_t last = job.sourceWidth - 1;
    for (int32_t i = 0; i < job.count; ++i, x += job.step) {
        const int32_t x0 = static_cast<int32_t>(x >> 16);
        const int32_t x1 = std::min(x0 + 1, last);
        const uint32_t wx = (x >> (16 - kWeightBits)) & (W - 1);
        const uint32_t a0 = LoadPixel<2>(job.row0 + x0 * 2), b0 = LoadPixel<2>(job.row0 + x1 * 2);
        const uint32_t a1 = LoadPixel<2>(job.row1 + x0 * 2), b1 = LoadPixel<2>(job.row1 + x1 * 2);
        uint32_t word = 0;
        for (const FormatChannel& c : channels) {
            if (c.bits == 0) {
                continue;
            }
            auto field = [&](uint32_t p) { return (p & c.mask) >> c.shift; };
            const uint32_t top = (field(a0) * (W - wx) + field(b0) * wx) >> kWeightBits;
            const uint32_t bottom = (field(a1) * (W - wx) + field(b1) * wx) >> kWeightBits;
            word |= ((top * (W - wy) + bottom * wy) >> kWeightBits) << c.shift;
        }
        StorePixel<2>(job.out + i * 2, word);
    }
}

} // namespace

ScaleFunction PointScaler(int32_t bytesPerPixel) {
    switch (bytesPerPixel) {
        case 1:
            return &PointScaleRow<1>;
        case 2:
            return &PointScaleRow<2>;
        case 3:
            return &PointScaleRow<3>;
        case 4:
            return &PointScaleRow<4>;
        default:
            return nullptr;
    }
}

ScaleFunction BilinearScaler(int32_t format) {
    switch (format) {
        case kTexFormatAlpha8:
            return &BilinearScaleBytes<1>;
        case kTexFormatRGB565:
            return &BilinearScalePacked16<kTexFormatRGB565, 5>;
        case kTexFormatARGB4444:
            return &BilinearScalePacked16<kTexFormatARGB4444, 4>;
        case kTexFormatRGBA4444:
            return &BilinearScalePacked16<kTexFormatRGBA4444, 4>;
        case kTexFormatRGB24:
        case kTexFormatBGR24:
            return &BilinearScaleBytes<3>;
        case kTexFormatARGB32:
        case kTexFormatABGR32:
        case kTexFormatBGRA32:
        case kTexFormatRGBA32:
            return &BilinearScaleBytes<4>;
        default:
            return nullptr;
    }
}

void RotateRowLeft8(uint8_t* out, const uint8_t* in, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t w = LoadPixel<4>(in + i * 4);
        StorePixel<4>(out + i * 4, (w << 8) | (w >> 24));
    }
}

void ReverseRowBytes(uint8_t* out, const uint8_t* in, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        StorePixel<4>(out + i * 4, __builtin_bswap32(LoadPixel<4>(in + i * 4)));
    }
}

RowDriver::~RowDriver() {
    ENGINE_FREE(kMemTempAlloc, m_Buffer);
}

void RowDriver::SetDirect(RowFunction row) {
    m_First = row;
    m_Second = nullptr;
    m_TwoStage = false;
}

void RowDriver::SetTwoStage(RowFunction first, RowFunction second, int32_t hubBytes) {
    m_First = first;
    m_Second = second;
    m_TwoStage = true;
    m_HubBytes = hubBytes;
}

uint8_t* RowDriver::TemporaryRow(int32_t count) {
    if (m_Capacity < count) {
        ENGINE_FREE(kMemTempAlloc, m_Buffer);
        m_Buffer = static_cast<uint8_t*>(ENGINE_MALLOC(kMemTempAlloc, static_cast<size_t>(count + 1) * m_HubBytes));
        m_Capacity = count;
    }
    return m_Buffer;
}

void RowDriver::Run(uint8_t* out, const uint8_t* in, int32_t count) {
    if (!m_TwoStage) {
        m_First(out, in, count);
        return;
    }
    uint8_t* hub = TemporaryRow(count);
    m_First(hub, in, count);
    m_Second(out, hub, count);
}

void ClipRectangle(RectInt& a, const RectInt& b) {
    const int32_t x = std::max(a.x, b.x);
    const int32_t y = std::max(a.y, b.y);
    const int32_t right = std::min(a.x + a.width, b.x + b.width);
    const int32_t top = std::min(a.y + a.height, b.y + b.height);
    a = RectInt{x, y, std::max(right - x, 0), std::max(top - y, 0)};
}
