#include "Runtime/Network/NetworkBitStream.h"

NetworkBitStream::NetworkBitStream() : m_Bytes(kMemNetwork) {}

NetworkBitStream::NetworkBitStream(const uint8_t* bytes, size_t bitCount) : m_Bytes(kMemNetwork) {
    size_t byteCount = (bitCount + 7) / 8;
    m_Bytes.assign(bytes, bytes + byteCount);
    m_BitCount = bitCount;
}

void NetworkBitStream::WriteBit(bool bit) {
    size_t byte = m_BitCount / 8;
    if (byte == m_Bytes.size()) {
        m_Bytes.push_back(0);
    }
    if (bit) {
        m_Bytes[byte] = static_cast<uint8_t>(m_Bytes[byte] | (0x80u >> (m_BitCount % 8)));
    }
    ++m_BitCount;
}

void NetworkBitStream::WriteBits32(uint32_t value) {
    for (int shift = 31; shift >= 0; --shift) {
        WriteBit(((value >> shift) & 1u) != 0);
    }
}

bool NetworkBitStream::ReadBit(bool& bit) {
    if (m_ReadPosition >= m_BitCount) {
        return false;
    }
    bit = (m_Bytes[m_ReadPosition / 8] & (0x80u >> (m_ReadPosition % 8))) != 0;
    ++m_ReadPosition;
    return true;
}

bool NetworkBitStream::ReadBits32(uint32_t& value) {
    if (GetBitsLeft() < 32) {
        return false;
    }
    uint32_t read = 0;
    for (int i = 0; i < 32; ++i) {
        bool bit = false;
        ReadBit(bit);
        read = (read << 1) | (bit ? 1u : 0u);
    }
    value = read;
    return true;
}
