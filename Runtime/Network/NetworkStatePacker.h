#pragma once

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Network/NetworkBitStream.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

// Packs or unpacks one state update of a network view: a walk over the observed component's items
// (floats with a precision, bools), the same walk on both peers.
//
// With a previous state (the bytes of the last state sent or received: 4 per float, 1 per bool, in
// item order), a float within its precision of the previous one is one 0 bit and keeps the previous
// value; otherwise it is a 1 bit and its 32 bits. Without one, a float is its 32 bits. A bool is always
// one bit. Every item's value (sent or kept) is appended to the new-state record, which becomes the
// next update's previous state. A write sets the changed flag when an item had to be sent; reads
// never do. A read that runs out of bits marks the packer invalid and takes the previous value.
class NetworkStatePacker {
public:
    // previous null: no previous state. newState may be null; it is appended to, not cleared.
    NetworkStatePacker(NetworkBitStream& stream, dynamic_array<uint8_t>* newState, const uint8_t* previous,
                       size_t previousLength, bool reading);

    bool IsReading() const { return m_Reading; }
    bool HasChanged() const { return m_Changed; }
    bool IsValid() const { return m_Valid; }

    // Writes value, or reads into it.
    void Serialize(float& value, float precision);
    void Serialize(bool& value);
    // x, y, z as three floats of one precision.
    void Serialize(Vector3f& value, float precision);
    // x, y, z, w as four floats of one precision.
    void Serialize(Quaternionf& value, float precision);

private:
    // The previous state's value at the current position (0 when it is shorter), moving past it.
    float TakePreviousFloat();
    uint8_t TakePreviousByte();
    void Record(const void* bytes, size_t count);

    NetworkBitStream& m_Stream;
    dynamic_array<uint8_t>* m_NewState;
    const uint8_t* m_Previous;
    size_t m_PreviousLength;
    size_t m_PreviousPosition = 0;
    bool m_Reading;
    bool m_Changed = false;
    bool m_Valid = true;
};
