#pragma once

#include <cstdint>

// A 32-bit mask (layer masks), stored as "BitField" version 2 holding "m_Bits". Version 1 kept 16 bits;
// its bit 5 stood for every layer from 16 up, so reading it sets bits 16-31.
struct BitField {
    uint32_t m_Bits = 0;

    constexpr BitField() = default;
    constexpr explicit BitField(uint32_t bits) : m_Bits(bits) {}

    friend constexpr bool operator==(const BitField&, const BitField&) = default;

    static constexpr bool kBulkCopy = true;
    static const char* GetTypeString() { return "BitField"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) {
        transfer.SetVersion(2);
        transfer.Transfer(m_Bits, "m_Bits", 0x400001);
        if constexpr (TransferFunction::kIsReading) {
            if (transfer.IsVersionAtMost(1) && (m_Bits & 0x20u) != 0) {
                m_Bits |= 0xFFFF0000u;
            }
        }
    }
};
