#pragma once

#include <cstdint>
#include <cstring>

// Float-to-half conversion by table: for a float with sign s (bit 31), biased exponent e (bits 23..30)
// and mantissa m (bits 0..22) the half is (s << 15) | base[e] | (m >> shift[e]). The mantissa is
// truncated, not rounded; overflow gives infinity and NaN keeps its payload.
class FloatToHalfConverter {
public:
    uint16_t m_Base[256];
    uint8_t m_Shift[256];
    uint8_t m_Initialized = 0;

    // Fills the table; callers that own a converter call it when m_Initialized is 0.
    void Init();

    uint16_t Convert(float f) const {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof(bits));
        const uint32_t exponent = (bits >> 23) & 0xFF;
        return static_cast<uint16_t>(((bits >> 16) & 0x8000) | m_Base[exponent] |
                                     ((bits & 0x007FFFFF) >> m_Shift[exponent]));
    }
};

// The process-wide converter, built on first use (safe from any thread).
const FloatToHalfConverter& GetFloatToHalfConverter();

inline uint16_t FloatToHalf(float f) {
    return GetFloatToHalfConverter().Convert(f);
}

// IEEE 754 binary16 with the dropped mantissa bits rounded half away from zero (a carry may raise the
// exponent; 65520 and above give infinity); zeros and magnitudes below 2^-25 keep their sign, and a NaN
// keeps its top mantissa bits (stays a NaN). The image converters use it; pixel writes use the truncating
// FloatToHalf above.
uint16_t FloatToHalfRounding(float value);
// Exact.
float HalfToFloat(uint16_t half);

// The conversion tables: every half's float bits, and per float sign and exponent (512 entries) the
// half's sign and exponent bits for the 29 exponents 113..141 that give normal halves. Built once at
// start-up; until the flag says they are ready the converters compute without them.
struct HalfFloatTables {
    uint32_t halfToFloat[65536];
    uint16_t exponentBase[512];
    bool ready = false;
};
// Builds them (nothing when built); any thread.
void InitializeHalfFloatTables();
bool AreHalfFloatTablesReady();
const HalfFloatTables& GetHalfFloatTables();
