#include "Runtime/Network/NetworkStatePacker.h"

#include <cmath>
#include <cstring>

NetworkStatePacker::NetworkStatePacker(NetworkBitStream& stream, dynamic_array<uint8_t>* newState,
                                       const uint8_t* previous, size_t previousLength, bool reading)
    : m_Stream(stream), m_NewState(newState), m_Previous(previous), m_PreviousLength(previous ? previousLength : 0),
      m_Reading(reading) {}

float NetworkStatePacker::TakePreviousFloat() {
    float value = 0.0f;
    if (m_Previous != nullptr && m_PreviousPosition + sizeof(float) <= m_PreviousLength) {
        std::memcpy(&value, m_Previous + m_PreviousPosition, sizeof(float));
    }
    m_PreviousPosition += sizeof(float);
    return value;
}

uint8_t NetworkStatePacker::TakePreviousByte() {
    uint8_t value = 0;
    if (m_Previous != nullptr && m_PreviousPosition < m_PreviousLength) {
        value = m_Previous[m_PreviousPosition];
    }
    m_PreviousPosition += 1;
    return value;
}

void NetworkStatePacker::Record(const void* bytes, size_t count) {
    if (m_NewState == nullptr) {
        return;
    }
    const auto* data = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < count; ++i) {
        m_NewState->push_back(data[i]);
    }
}

void NetworkStatePacker::Serialize(float& value, float precision) {
    bool hasPrevious = m_Previous != nullptr;
    float previous = TakePreviousFloat();
    if (m_Reading) {
        bool sent = true;
        if (hasPrevious && !m_Stream.ReadBit(sent)) {
            m_Valid = false;
            sent = false;
        }
        uint32_t bits = 0;
        if (sent && !m_Stream.ReadBits32(bits)) {
            m_Valid = false;
            sent = false;
        }
        if (sent) {
            std::memcpy(&value, &bits, sizeof(bits));
        } else {
            value = previous;
        }
    } else if (hasPrevious && std::fabs(value - previous) <= precision) {
        m_Stream.WriteBit(false);
        Record(&previous, sizeof(previous));
        return;
    } else {
        if (hasPrevious) {
            m_Stream.WriteBit(true);
        }
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof(bits));
        m_Stream.WriteBits32(bits);
        m_Changed = true;
    }
    Record(&value, sizeof(value));
}

void NetworkStatePacker::Serialize(bool& value) {
    bool hasPrevious = m_Previous != nullptr;
    bool previous = TakePreviousByte() != 0;
    if (m_Reading) {
        bool bit = false;
        if (m_Stream.ReadBit(bit)) {
            value = bit;
        } else {
            m_Valid = false;
            value = previous;
        }
    } else {
        m_Stream.WriteBit(value);
        if (!hasPrevious || value != previous) {
            m_Changed = true;
        }
    }
    uint8_t stored = value ? 1 : 0;
    Record(&stored, 1);
}

void NetworkStatePacker::Serialize(Vector3f& value, float precision) {
    Serialize(value.x, precision);
    Serialize(value.y, precision);
    Serialize(value.z, precision);
}

void NetworkStatePacker::Serialize(Quaternionf& value, float precision) {
    Serialize(value.x, precision);
    Serialize(value.y, precision);
    Serialize(value.z, precision);
    Serialize(value.w, precision);
}
