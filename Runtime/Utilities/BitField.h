#pragma once

#include <cstdint>

// A 32-bit mask (layer masks), stored as "BitField" version 2 holding "m_Bits".
struct BitField {
    uint32_t m_Bits = 0;

    constexpr BitField() = default;
    constexpr explicit BitField(uint32_t bits) : m_Bits(bits) {}

    friend constexpr bool operator==(const BitField&, const BitField&) = default;

    static const char* GetTypeString() { return "BitField"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) {
        transfer.SetVersion(2);
        transfer.Transfer(m_Bits, "m_Bits", 0x400001);
    }
};
