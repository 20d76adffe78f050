#include "Runtime/Math/FloatToHalfConverter.h"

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
