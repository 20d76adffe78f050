#include "Runtime/Graphics/Image/ImageBlitter.h"

#include "Runtime/Graphics/Image/ImageRows.h"
#include "Runtime/Graphics/Image/ImageView.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Math/FloatToHalfConverter.h"
#include "Runtime/Memory/MemoryManager.h"

#include <algorithm>
#include <cstring>

namespace {

// ---- Integer formats: unpacking to and packing from the ARGB32 hub (bytes A, R, G, B).

constexpr int32_t kIntegerFormats[] = {kTexFormatAlpha8, kTexFormatRGB565, kTexFormatRGB24,  kTexFormatARGB4444,
                                       kTexFormatARGB32, kTexFormatBGR24,  kTexFormatABGR32, kTexFormatRGBA4444,
                                       kTexFormatBGRA32, kTexFormatRGBA32};
constexpr int32_t kIntegerFormatCount = 10;

int32_t IntegerFormatIndex(int32_t format) {
    for (int32_t i = 0; i < kIntegerFormatCount; ++i) {
        if (kIntegerFormats[i] == format) {
            return i;
        }
    }
    return -1;
}

// Widening by bit replication (4 bits: v x 17, 5: v << 3 | v >> 2, 6: v << 2 | v >> 4).
constexpr uint32_t Widen(uint32_t v, uint32_t bits) {
    return bits >= 8 ? v : (v << (8 - bits)) | (v >> (2 * bits - 8));
}

template <int32_t kFormat>
inline uint32_t UnpackChannel(uint32_t word, const FormatChannel& c, uint32_t missing) {
    return c.bits == 0 ? missing : Widen((word & c.mask) >> c.shift, c.bits);
}

// Pixel word of kFormat to an ARGB32 word (A in bits 0-7). Missing colour channels are 0, missing alpha 255.
template <int32_t kFormat>
inline uint32_t ToHub(uint32_t word) {
    constexpr FormatChannelLayout L = ChannelLayoutOf(kFormat);
    if constexpr (kFormat == kTexFormatARGB32) {
        return word;
    }
    const uint32_t a = UnpackChannel<kFormat>(word, L.alpha, 255);
    const uint32_t r = UnpackChannel<kFormat>(word, L.red, 0);
    const uint32_t g = UnpackChannel<kFormat>(word, L.green, 0);
    const uint32_t b = UnpackChannel<kFormat>(word, L.blue, 0);
    return a | r << 8 | g << 16 | b << 24;
}

// Narrowing keeps the top bits.
template <int32_t kFormat>
inline uint32_t FromHub(uint32_t hub) {
    constexpr FormatChannelLayout L = ChannelLayoutOf(kFormat);
    if constexpr (kFormat == kTexFormatARGB32) {
        return hub;
    }
    uint32_t word = 0;
    auto put = [&](const FormatChannel& c, uint32_t v) {
        if (c.bits != 0) {
            word |= ((v & 0xFF) >> (8 - c.bits)) << c.shift;
        }
    };
    put(L.alpha, hub);
    put(L.red, hub >> 8);
    put(L.green, hub >> 16);
    put(L.blue, hub >> 24);
    return word;
}

template <int32_t kSource, int32_t kDestination>
void ConvertRow(uint8_t* out, const uint8_t* in, int32_t count) {
    constexpr int32_t kIn = ChannelLayoutOf(kSource).bytesPerPixel;
    constexpr int32_t kOut = ChannelLayoutOf(kDestination).bytesPerPixel;
    for (int32_t i = 0; i < count; ++i) {
        StorePixel<kOut>(out + i * kOut, FromHub<kDestination>(ToHub<kSource>(LoadPixel<kIn>(in + i * kIn))));
    }
}

// RGB24 to ARGB32 is the common upload path: each pixel is its three bytes shifted up by one, under an
// opaque alpha byte. Four pixels at a time from two 8-byte loads (which stay within the row's bytes).
template <>
void ConvertRow<kTexFormatRGB24, kTexFormatARGB32>(uint8_t* out, const uint8_t* in, int32_t count) {
    int32_t i = 0;
    for (; i + 5 <= count; i += 4) {
        uint64_t a, b;
        std::memcpy(&a, in + 3 * i, 8);
        std::memcpy(&b, in + 3 * i + 6, 8);
        const uint64_t first = ((a << 8) & 0xFFFFFF00u) | ((a << 16) & 0xFFFFFF0000000000u) | 0x000000FF000000FFu;
        const uint64_t second = ((b << 8) & 0xFFFFFF00u) | ((b << 16) & 0xFFFFFF0000000000u) | 0x000000FF000000FFu;
        std::memcpy(out + 4 * i, &first, 8);
        std::memcpy(out + 4 * i + 8, &second, 8);
    }
    for (; i < count; ++i) {
        const uint32_t w =
            0xFF | uint32_t(in[3 * i]) << 8 | uint32_t(in[3 * i + 1]) << 16 | uint32_t(in[3 * i + 2]) << 24;
        std::memcpy(out + 4 * i, &w, 4);
    }
}

// Moves of whole bytes between the 32-bit layouts: one rotation or one byte reversal per pixel.
template <>
void ConvertRow<kTexFormatRGBA32, kTexFormatARGB32>(uint8_t* out, const uint8_t* in, int32_t count) {
    RotateRowLeft8(out, in, count);
}
template <>
void ConvertRow<kTexFormatBGRA32, kTexFormatABGR32>(uint8_t* out, const uint8_t* in, int32_t count) {
    RotateRowLeft8(out, in, count);
}
template <>
void ConvertRow<kTexFormatARGB32, kTexFormatBGRA32>(uint8_t* out, const uint8_t* in, int32_t count) {
    ReverseRowBytes(out, in, count);
}
template <>
void ConvertRow<kTexFormatBGRA32, kTexFormatARGB32>(uint8_t* out, const uint8_t* in, int32_t count) {
    ReverseRowBytes(out, in, count);
}
template <>
void ConvertRow<kTexFormatRGBA32, kTexFormatABGR32>(uint8_t* out, const uint8_t* in, int32_t count) {
    ReverseRowBytes(out, in, count);
}

template <int32_t kSource>
constexpr RowFunction kToHub = &ConvertRow<kSource, kTexFormatARGB32>;
template <int32_t kDestination>
constexpr RowFunction kFromHub = &ConvertRow<kTexFormatARGB32, kDestination>;

constexpr RowFunction kToHubRows[kIntegerFormatCount] = {
    kToHub<kTexFormatAlpha8>, kToHub<kTexFormatRGB565>, kToHub<kTexFormatRGB24>,  kToHub<kTexFormatARGB4444>,
    kToHub<kTexFormatARGB32>, kToHub<kTexFormatBGR24>,  kToHub<kTexFormatABGR32>, kToHub<kTexFormatRGBA4444>,
    kToHub<kTexFormatBGRA32>, kToHub<kTexFormatRGBA32>};
constexpr RowFunction kFromHubRows[kIntegerFormatCount] = {
    kFromHub<kTexFormatAlpha8>, kFromHub<kTexFormatRGB565>, kFromHub<kTexFormatRGB24>,  kFromHub<kTexFormatARGB4444>,
    kFromHub<kTexFormatARGB32>, kFromHub<kTexFormatBGR24>,  kFromHub<kTexFormatABGR32>, kFromHub<kTexFormatRGBA4444>,
    kFromHub<kTexFormatBGRA32>, kFromHub<kTexFormatRGBA32>};

// The pairs with a converter of their own; every other pair goes through ARGB32 with a row buffer.
struct DirectPair {
    int32_t source;
    int32_t destination;
    RowFunction row;
};
#define VESPRIN_DIRECT(s, d)                                                                                           \
    { kTexFormat##s, kTexFormat##d, &ConvertRow<kTexFormat##s, kTexFormat##d> }
constexpr DirectPair kDirectPairs[] = {
    VESPRIN_DIRECT(RGB565, RGB24),   VESPRIN_DIRECT(RGB565, ARGB4444), VESPRIN_DIRECT(RGB565, BGR24),
    VESPRIN_DIRECT(RGB24, RGB565),   VESPRIN_DIRECT(RGB24, ARGB4444),  VESPRIN_DIRECT(ARGB4444, RGB565),
    VESPRIN_DIRECT(ARGB4444, RGB24), VESPRIN_DIRECT(ARGB4444, ABGR32), VESPRIN_DIRECT(RGBA4444, ABGR32),
    VESPRIN_DIRECT(BGRA32, ABGR32),  VESPRIN_DIRECT(RGBA32, ABGR32),
};
#undef VESPRIN_DIRECT

// ---- Half and float formats: pixels as four floats R, G, B, A.

struct FloatPixel {
    float c[4]; // r, g, b, a
};

float ReadComponent(const uint8_t* p, uint32_t kind, uint32_t index) {
    if (kind == kChannelKindHalf) {
        uint16_t h;
        std::memcpy(&h, p + index * 2, 2);
        return HalfToFloat(h);
    }
    float f;
    std::memcpy(&f, p + index * 4, 4);
    return f;
}

void WriteComponent(uint8_t* p, uint32_t kind, uint32_t index, float value) {
    if (kind == kChannelKindHalf) {
        const uint16_t h = FloatToHalfRounding(value);
        std::memcpy(p + index * 2, &h, 2);
    } else {
        std::memcpy(p + index * 4, &value, 4);
    }
}

const FormatChannel* ChannelsRGBA(const FormatChannelLayout& l, const FormatChannel* (&out)[4]) {
    out[0] = &l.red;
    out[1] = &l.green;
    out[2] = &l.blue;
    out[3] = &l.alpha;
    return out[0];
}

// Channels the source lacks are 1.0.
FloatPixel ReadFloatPixel(const uint8_t* p, const FormatChannelLayout& l) {
    const FormatChannel* channels[4];
    ChannelsRGBA(l, channels);
    FloatPixel pixel;
    for (int32_t i = 0; i < 4; ++i) {
        pixel.c[i] = channels[i]->bits != 0 ? ReadComponent(p, l.kind, channels[i]->shift) : 1.0f;
    }
    return pixel;
}

void WriteFloatPixel(uint8_t* p, const FormatChannelLayout& l, const FloatPixel& pixel) {
    const FormatChannel* channels[4];
    ChannelsRGBA(l, channels);
    for (int32_t i = 0; i < 4; ++i) {
        if (channels[i]->bits != 0) {
            WriteComponent(p, l.kind, channels[i]->shift, pixel.c[i]);
        }
    }
}

uint8_t FloatToByte(float x) {
    if (!(x >= 0.0f)) {
        return 0;
    }
    if (x > 1.0f) {
        return 255;
    }
    return static_cast<uint8_t>(x * 255.0f + 0.5f);
}

constexpr float kByteToFloat = 1.0f / 255.0f;

bool IsHalfOrFloat(int32_t format) {
    return IsHalfFormat(format) || IsFloatFormat(format);
}

// Converts rows between any two formats that have converters. Integer pairs run a direct function or two
// steps through ARGB32; pairs with a half or float side convert per pixel (through ARGB32 bytes when the
// other side is an integer format).
class RowConverter {
public:
    bool Init(int32_t source, int32_t destination) {
        m_Source = source;
        m_Destination = destination;
        const int32_t s = IntegerFormatIndex(source);
        const int32_t d = IntegerFormatIndex(destination);
        m_SourceFloat = IsHalfOrFloat(source);
        m_DestinationFloat = IsHalfOrFloat(destination);
        if ((s < 0 && !m_SourceFloat) || (d < 0 && !m_DestinationFloat)) {
            return false; // Opaque16 and the formats without pixels
        }
        m_SourceBytes = GetBytesPerPixel(source);
        m_DestinationBytes = GetBytesPerPixel(destination);
        if (!m_SourceFloat && !m_DestinationFloat) {
            if (source == kTexFormatARGB32 || destination == kTexFormatARGB32) {
                m_Integer.SetDirect(source == kTexFormatARGB32 ? kFromHubRows[d] : kToHubRows[s]);
                return true;
            }
            for (const DirectPair& pair : kDirectPairs) {
                if (pair.source == source && pair.destination == destination) {
                    m_Integer.SetDirect(pair.row);
                    return true;
                }
            }
            m_Integer.SetTwoStage(kToHubRows[s], kFromHubRows[d], 4);
            return true;
        }
        if (!m_SourceFloat) {
            m_First = kToHubRows[s];
        }
        if (!m_DestinationFloat) {
            m_Second = kFromHubRows[d];
        }
        return true;
    }

    void Convert(uint8_t* out, const uint8_t* in, int32_t count) {
        if (m_Integer.IsSet()) {
            m_Integer.Run(out, in, count);
            return;
        }
        const FormatChannelLayout& sourceLayout = GetFormatChannelLayout(m_Source);
        const FormatChannelLayout& destinationLayout = GetFormatChannelLayout(m_Destination);
        if (m_SourceFloat && m_DestinationFloat) {
            for (int32_t i = 0; i < count; ++i) {
                WriteFloatPixel(out + i * m_DestinationBytes, destinationLayout,
                                ReadFloatPixel(in + i * m_SourceBytes, sourceLayout));
            }
        } else if (m_SourceFloat) {
            // To ARGB32 bytes (clamped, absent channels 255), then to the destination.
            uint8_t* hub = m_Destination == kTexFormatARGB32 ? out : Hub(count);
            for (int32_t i = 0; i < count; ++i) {
                const FloatPixel p = ReadFloatPixel(in + i * m_SourceBytes, sourceLayout);
                hub[i * 4 + 0] = FloatToByte(p.c[3]);
                hub[i * 4 + 1] = FloatToByte(p.c[0]);
                hub[i * 4 + 2] = FloatToByte(p.c[1]);
                hub[i * 4 + 3] = FloatToByte(p.c[2]);
            }
            if (hub != out) {
                m_Second(out, hub, count);
            }
        } else {
            const uint8_t* hub = in;
            if (m_Source != kTexFormatARGB32) {
                uint8_t* buffer = Hub(count);
                m_First(buffer, in, count);
                hub = buffer;
            }
            for (int32_t i = 0; i < count; ++i) {
                FloatPixel p;
                p.c[3] = hub[i * 4 + 0] * kByteToFloat;
                p.c[0] = hub[i * 4 + 1] * kByteToFloat;
                p.c[1] = hub[i * 4 + 2] * kByteToFloat;
                p.c[2] = hub[i * 4 + 3] * kByteToFloat;
                WriteFloatPixel(out + i * m_DestinationBytes, destinationLayout, p);
            }
        }
    }

private:
    uint8_t* Hub(int32_t count) { return m_Integer.TemporaryRow(count); }

    int32_t m_Source = 0;
    int32_t m_Destination = 0;
    int32_t m_SourceBytes = 0;
    int32_t m_DestinationBytes = 0;
    bool m_SourceFloat = false;
    bool m_DestinationFloat = false;
    // Integer pairs: one converter or two through the ARGB32 hub; its row also serves the float paths.
    RowDriver m_Integer;
    RowFunction m_First = nullptr;
    RowFunction m_Second = nullptr;
};

void ConvertImage(const ImageView& source, const ImageView& destination) {
    RowConverter converter;
    if (!converter.Init(source.GetFormat(), destination.GetFormat())) {
        return;
    }
    const int32_t width = std::min(source.GetWidth(), destination.GetWidth());
    const int32_t height = std::min(source.GetHeight(), destination.GetHeight());
    for (int32_t y = 0; y < height; ++y) {
        converter.Convert(destination.GetRowPtr(y), source.GetRowPtr(y), width);
    }
}

struct AxisSteps {
    uint32_t start;
    uint32_t step;
};

AxisSteps ComputeSteps(int32_t source, int32_t destination, int32_t mode) {
    const uint32_t s = static_cast<uint32_t>(source) << 16;
    if (mode == BlitBilinear) {
        if (destination < source) {
            const uint32_t step = s / static_cast<uint32_t>(destination);
            return {step / 2 - 0x8000, step};
        }
        return {0, (s - 0x10000) / static_cast<uint32_t>(std::max(destination - 1, 1))};
    }
    const uint32_t step = s / static_cast<uint32_t>(destination);
    return {step / 2, step};
}

uint8_t* AllocateRow(int32_t pixels, int32_t bytesPerPixel) {
    return static_cast<uint8_t*>(ENGINE_MALLOC(kMemTempAlloc, static_cast<size_t>(pixels + 1) * bytesPerPixel));
}

int32_t ChooseWorkFormat(int32_t source, int32_t destination, int32_t destinationWidth, int32_t sourceWidth,
                         int32_t mode) {
    if (source == destination) {
        return source;
    }
    if (mode == BlitPoint) {
        return destinationWidth < sourceWidth ? source : destination;
    }
    static const int32_t kPreference[] = {kTexFormatARGB32,   kTexFormatABGR32, kTexFormatBGRA32, kTexFormatRGBA32,
                                          kTexFormatRGB24,    kTexFormatBGR24,  kTexFormatRGB565, kTexFormatARGB4444,
                                          kTexFormatRGBA4444, kTexFormatAlpha8};
    for (int32_t format : kPreference) {
        if (format == source || format == destination) {
            return format;
        }
    }
    return kTexFormatARGB32;
}

void ScaleIntegerImage(const ImageView& source, const ImageView& destination, int32_t mode) {
    const int32_t sourceFormat = source.GetFormat();
    const int32_t destinationFormat = destination.GetFormat();
    int32_t work = ChooseWorkFormat(sourceFormat, destinationFormat, destination.GetWidth(), source.GetWidth(), mode);
    ScaleFunction scaler = mode == BlitPoint ? PointScaler(GetBytesPerPixel(work)) : BilinearScaler(work);
    if (scaler == nullptr || IntegerFormatIndex(work) < 0) {
        work = kTexFormatARGB32;
        scaler = mode == BlitPoint ? PointScaler(4) : BilinearScaler(work);
    }
    RowConverter sourceConverter;
    RowConverter destinationConverter;
    const bool convertSource = sourceFormat != work;
    const bool convertDestination = destinationFormat != work;
    if ((convertSource && !sourceConverter.Init(sourceFormat, work)) ||
        (convertDestination && !destinationConverter.Init(work, destinationFormat))) {
        return;
    }
    const int32_t workBytes = GetBytesPerPixel(work);
    const int32_t widest = std::max(source.GetWidth(), destination.GetWidth());
    uint8_t* sourceRows[2] = {nullptr, nullptr};
    int32_t heldRows[2] = {-1, -1};
    if (convertSource) {
        sourceRows[0] = AllocateRow(widest, workBytes);
        if (mode == BlitBilinear) {
            sourceRows[1] = AllocateRow(widest, workBytes);
        }
    }
    uint8_t* destinationRow = convertDestination ? AllocateRow(widest, workBytes) : nullptr;

    // A converted source row is kept while consecutive destination rows use it.
    auto sourceRow = [&](int32_t y, int32_t avoid) -> const uint8_t* {
        if (!convertSource) {
            return source.GetRowPtr(y);
        }
        for (int32_t i = 0; i < 2; ++i) {
            if (sourceRows[i] != nullptr && heldRows[i] == y) {
                return sourceRows[i];
            }
        }
        int32_t slot = 0;
        if (sourceRows[1] != nullptr && (heldRows[0] == avoid || (heldRows[1] != avoid && heldRows[1] < heldRows[0]))) {
            slot = 1;
        }
        sourceConverter.Convert(sourceRows[slot], source.GetRowPtr(y), source.GetWidth());
        heldRows[slot] = y;
        return sourceRows[slot];
    };

    const AxisSteps xs = ComputeSteps(source.GetWidth(), destination.GetWidth(), mode);
    const AxisSteps ys = ComputeSteps(source.GetHeight(), destination.GetHeight(), mode);
    for (int32_t r = 0; r < destination.GetHeight(); ++r) {
        const uint32_t y = ys.start + static_cast<uint32_t>(r) * ys.step;
        const int32_t y0 = static_cast<int32_t>(y >> 16);
        const int32_t y1 = y0 + 1 < source.GetHeight() ? y0 + 1 : y0;
        ScaleJob job;
        job.row0 = sourceRow(y0, -1);
        job.row1 = mode == BlitBilinear ? sourceRow(y1, y0) : job.row0;
        job.out = convertDestination ? destinationRow : destination.GetRowPtr(r);
        job.count = destination.GetWidth();
        job.x = xs.start;
        job.step = xs.step;
        job.fraction = y & 0xFFFF;
        job.sourceWidth = source.GetWidth();
        scaler(job);
        if (convertDestination) {
            destinationConverter.Convert(destination.GetRowPtr(r), destinationRow, destination.GetWidth());
        }
    }
    ENGINE_FREE(kMemTempAlloc, sourceRows[0]);
    ENGINE_FREE(kMemTempAlloc, sourceRows[1]);
    ENGINE_FREE(kMemTempAlloc, destinationRow);
}

const char* const kFloatFormatsDiffer = "Bilinear floating-point blitter is not supported for different pixel formats";
const char* const kFloatNeedsRGBA = "Bilinear floating-point blitter is only supported for RGBA float formats";

bool IsRGBAFloat16Bytes(int32_t format) {
    return format == kTexFormatRGBAFloat || format == kTexFormatARGBFloat;
}

// Source and destination in the same 16-byte float format.
void ScaleFloatImage(const ImageView& source, const ImageView& destination) {
    const AxisSteps xs = ComputeSteps(source.GetWidth(), destination.GetWidth(), BlitBilinear);
    const AxisSteps ys = ComputeSteps(source.GetHeight(), destination.GetHeight(), BlitBilinear);
    for (int32_t r = 0; r < destination.GetHeight(); ++r) {
        const uint32_t y = ys.start + static_cast<uint32_t>(r) * ys.step;
        const int32_t y0 = static_cast<int32_t>(y >> 16);
        const int32_t y1 = std::min(y0 + 1, source.GetHeight() - 1);
        const float m = static_cast<float>(y & 0xFFFF) / 65536.0f;
        const float* r0 = reinterpret_cast<const float*>(source.GetRowPtr(y0));
        const float* r1 = reinterpret_cast<const float*>(source.GetRowPtr(y1));
        float* out = reinterpret_cast<float*>(destination.GetRowPtr(r));
        uint32_t x = xs.start;
        for (int32_t i = 0; i < destination.GetWidth(); ++i, x += xs.step) {
            const int32_t x0 = static_cast<int32_t>(x >> 16);
            const int32_t x1 = std::min(x0 + 1, source.GetWidth() - 1);
            const float t = static_cast<float>(x & 0xFFFF) / 65536.0f;
            for (int32_t c = 0; c < 4; ++c) {
                out[i * 4 + c] = (r0[x0 * 4 + c] * (1 - t) + r0[x1 * 4 + c] * t) * (1 - m) +
                                 (r1[x0 * 4 + c] * (1 - t) + r1[x1 * 4 + c] * t) * m;
            }
        }
    }
}

void BlitFloat(const ImageView& source, const ImageView& destination, bool scale) {
    const int32_t sourceFormat = source.GetFormat();
    const int32_t destinationFormat = destination.GetFormat();
    if (!scale) {
        ConvertImage(source, destination);
        return;
    }
    const bool sourceFloat = IsHalfOrFloat(sourceFormat);
    const bool destinationFloat = IsHalfOrFloat(destinationFormat);
    if (sourceFloat && destinationFloat) {
        if (sourceFormat != destinationFormat) {
            ReportError(kFloatFormatsDiffer);
        } else if (!IsRGBAFloat16Bytes(sourceFormat)) {
            ReportError(kFloatNeedsRGBA);
        } else {
            ScaleFloatImage(source, destination);
        }
        return;
    }
    if (sourceFloat) {
        if (!IsRGBAFloat16Bytes(sourceFormat)) {
            ReportError(kFloatNeedsRGBA);
            return;
        }
        ImageBuffer scaled(destination.GetWidth(), destination.GetHeight(), sourceFormat);
        if (scaled.GetImageData() == nullptr) {
            return;
        }
        ScaleFloatImage(source, scaled);
        ConvertImage(scaled, destination);
        return;
    }
    if (!IsRGBAFloat16Bytes(destinationFormat)) {
        ReportError(kFloatNeedsRGBA);
        return;
    }
    ImageBuffer converted(source.GetWidth(), source.GetHeight(), destinationFormat);
    if (converted.GetImageData() == nullptr) {
        return;
    }
    ConvertImage(source, converted);
    ScaleFloatImage(converted, destination);
}

} // namespace

void BlitImageConvertAndScale(const ImageView& source, const ImageView& destination, int32_t mode) {
    if (source.GetImageData() == nullptr || destination.GetImageData() == nullptr) {
        return;
    }
    const bool scale = (mode == BlitPoint || mode == BlitBilinear) &&
                       (source.GetWidth() != destination.GetWidth() || source.GetHeight() != destination.GetHeight());
    const bool convert = source.GetFormat() != destination.GetFormat();
    if (!scale && !convert) {
        const int32_t height = std::min(source.GetHeight(), destination.GetHeight());
        const size_t bytes = static_cast<size_t>(std::min(source.GetWidth(), destination.GetWidth())) *
                             GetBytesPerPixel(source.GetFormat());
        for (int32_t y = 0; y < height; ++y) {
            std::memmove(destination.GetRowPtr(y), source.GetRowPtr(y), bytes);
        }
        return;
    }
    if (IsHalfOrFloat(source.GetFormat()) || IsHalfOrFloat(destination.GetFormat())) {
        BlitFloat(source, destination, scale);
        return;
    }
    if (!scale) {
        ConvertImage(source, destination);
        return;
    }
    if (IntegerFormatIndex(source.GetFormat()) < 0 || IntegerFormatIndex(destination.GetFormat()) < 0) {
        return;
    }
    ScaleIntegerImage(source, destination, mode);
}
