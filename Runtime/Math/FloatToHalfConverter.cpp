#include "Runtime/Math/FloatToHalfConverter.h"

#include <atomic>
#include <mutex>

void FloatToHalfConverter::Init() {
    for (int i = 0; i < 256; ++i) {
        const int e = i - 127;
        if (e < -24) {
            m_Base[i] = 0;
            m_Shift[i] = 24;
        } else if (e <= -15) {
            // Denormal halves: the implicit one becomes an explicit mantissa bit.
            m_Base[i] = static_cast<uint16_t>(0x0400 >> (-e - 14));
            m_Shift[i] = static_cast<uint8_t>(-e - 1);
        } else if (e <= 15) {
            m_Base[i] = static_cast<uint16_t>((e + 15) << 10);
            m_Shift[i] = 13;
        } else if (e <= 127) {
            m_Base[i] = 0x7C00;
            m_Shift[i] = 24;
        } else {
            m_Base[i] = 0x7C00;
            m_Shift[i] = 13;
        }
    }
    m_Initialized = 1;
}

const FloatToHalfConverter& GetFloatToHalfConverter() {
    // A function-local static makes the one-time fill safe when several threads convert first at once.
    static const FloatToHalfConverter converter = [] {
        FloatToHalfConverter c;
        c.Init();
        return c;
    }();
    return converter;
}

namespace {

HalfFloatTables gTables;
std::atomic<bool> gTablesReady{false};

float ComputeHalfToFloat(uint16_t half);

} // namespace

void InitializeHalfFloatTables() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (uint32_t h = 0; h < 65536; ++h) {
            const float f = ComputeHalfToFloat(static_cast<uint16_t>(h));
            std::memcpy(&gTables.halfToFloat[h], &f, sizeof(f));
        }
        for (uint32_t i = 0; i < 512; ++i) {
            const uint32_t exponent = i & 0xFF;
            const uint32_t sign = (i & 0x100) << 7;
            gTables.exponentBase[i] =
                static_cast<uint16_t>(exponent >= 113 && exponent <= 141 ? sign | ((exponent - 112) << 10) : 0);
        }
        gTables.ready = true;
        gTablesReady.store(true, std::memory_order_release);
    });
}

bool AreHalfFloatTablesReady() {
    return gTablesReady.load(std::memory_order_acquire);
}

const HalfFloatTables& GetHalfFloatTables() {
    InitializeHalfFloatTables();
    return gTables;
}

uint16_t FloatToHalfRounding(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    const uint32_t biased = (bits >> 23) & 0xFF;
    if (biased >= 113 && biased <= 141 && AreHalfFloatTablesReady()) {
        // Normal halves: sign and exponent from the table, the mantissa rounded half up in magnitude; a
        // carry out of the mantissa raises the exponent (to infinity from the top exponent).
        return static_cast<uint16_t>(gTables.exponentBase[bits >> 23] + (((bits & 0x007FFFFF) + 0x1000) >> 13));
    }
    const uint32_t sign = (bits >> 16) & 0x8000;
    const uint32_t magnitude = bits & 0x7FFFFFFF;
    if (magnitude > 0x7F800000) {
        // NaN keeps its top mantissa bits, and stays a NaN when they are all zero.
        const uint32_t payload = (magnitude >> 13) & 0x3FF;
        return static_cast<uint16_t>(sign | 0x7C00 | (payload != 0 ? payload : 0x200));
    }
    if (magnitude >= 0x477FF000) { // 65520 and above round past the largest finite half
        return static_cast<uint16_t>(sign | 0x7C00);
    }
    if (magnitude >= 0x38800000) { // normal halves; a carry out of the mantissa raises the exponent
        return static_cast<uint16_t>(sign | ((magnitude - 0x38000000 + 0x1000) >> 13));
    }
    if (magnitude < 0x33000000) { // below 2^-25
        return static_cast<uint16_t>(sign);
    }
    const uint32_t exponent = magnitude >> 23;
    const uint32_t mantissa = (magnitude & 0x007FFFFF) | 0x00800000;
    const uint32_t shift = 126 - exponent;
    return static_cast<uint16_t>(sign | ((mantissa + (1u << (shift - 1))) >> shift));
}

float HalfToFloat(uint16_t half) {
    if (AreHalfFloatTablesReady()) {
        float result;
        std::memcpy(&result, &gTables.halfToFloat[half], sizeof(result));
        return result;
    }
    return ComputeHalfToFloat(half);
}

namespace {

float ComputeHalfToFloat(uint16_t half) {
    const uint32_t sign = static_cast<uint32_t>(half & 0x8000) << 16;
    uint32_t exponent = (half >> 10) & 0x1F;
    uint32_t mantissa = half & 0x3FF;
    uint32_t bits;
    if (exponent == 0x1F) {
        bits = sign | 0x7F800000 | (mantissa << 13);
    } else if (exponent != 0) {
        bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
    } else if (mantissa == 0) {
        bits = sign;
    } else {
        exponent = 113;
        while ((mantissa & 0x400) == 0) {
            mantissa <<= 1;
            --exponent;
        }
        bits = sign | (exponent << 23) | ((mantissa & 0x3FF) << 13);
    }
    float result;
    std::memcpy(&result, &bits, sizeof(result));
    return result;
}

} // namespace
