#pragma once

#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

// A plain bit stream: bits are appended most significant first within each byte, and read back
// from the start in the same order. Reads past the written bits fail and leave the position alone.
class NetworkBitStream {
public:
    NetworkBitStream();
    // A received stream of bitCount bits (at most bytes.size() * 8), read from its start.
    NetworkBitStream(const uint8_t* bytes, size_t bitCount);

    void WriteBit(bool bit);
    // The 32 bits of value, most significant first.
    void WriteBits32(uint32_t value);
    // False when no bit is left.
    bool ReadBit(bool& bit);
    // False when fewer than 32 bits are left.
    bool ReadBits32(uint32_t& value);

    size_t GetBitCount() const { return m_BitCount; }
    size_t GetReadPosition() const { return m_ReadPosition; }
    size_t GetBitsLeft() const { return m_BitCount - m_ReadPosition; }
    const dynamic_array<uint8_t>& GetBytes() const { return m_Bytes; }

private:
    dynamic_array<uint8_t> m_Bytes;
    size_t m_BitCount = 0;
    size_t m_ReadPosition = 0;
};
