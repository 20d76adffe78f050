#pragma once

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

// Long runs of numbers stored in a fixed number of bits per item, least significant bit first: bit k
// of the stream is bit k % 8 of byte k / 8. All three forms are stored as "PackedBitVector". Unpacking
// reads nothing past m_Data: missing bits read as 0, so a record whose counts disagree with its bytes
// gives wrong values, never a read outside it (callers validate what they rely on).

// Bytes a run of count items of bitSize bits needs.
constexpr uint64_t PackedBitVectorBytes(uint64_t count, uint32_t bitSize) {
    return (count * bitSize + 7) / 8;
}

// Floats quantised between m_Start and m_Start + m_Range.
class PackedFloatVector {
public:
    // Packs chunkCount x itemsPerChunk floats, item j of chunk k at source + k x chunkStride bytes + 4j.
    // adjustBitSize widens bitSize by ceiling(log2(range)), clamped to 0..32.
    void PackFloats(const float* source, int32_t itemsPerChunk, int32_t chunkStride, int32_t chunkCount,
                    int32_t bitSize, bool adjustBitSize);
    // Unpacks from item firstItem into a strided destination; chunkCount -1 is m_NumItems / itemsPerChunk.
    void UnpackFloats(float* destination, int32_t itemsPerChunk, int32_t chunkStride, int32_t firstItem = 0,
                      int32_t chunkCount = -1) const;
    bool IsEmpty() const { return m_NumItems == 0; }

    static const char* GetTypeString() { return "PackedBitVector"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Range, "m_Range");
        transfer.Transfer(m_Start, "m_Start");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
        transfer.Transfer(m_BitSize, "m_BitSize");
        transfer.Align();
    }

    uint32_t m_NumItems = 0;
    float m_Range = 0.0f;
    float m_Start = 0.0f;
    uint8_t m_BitSize = 0;
    dynamic_array<uint8_t> m_Data{kMemDynamicArray};
};

// Unsigned integers with as many bits as the largest needs.
class PackedIntVector {
public:
    void PackInts(const uint32_t* values, size_t count);
    void PackInts(const uint16_t* values, size_t count);
    // m_NumItems values.
    void UnpackInts(uint32_t* destination) const;
    void UnpackInts(uint16_t* destination) const;
    bool IsEmpty() const { return m_NumItems == 0; }

    static const char* GetTypeString() { return "PackedBitVector"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
        transfer.Transfer(m_BitSize, "m_BitSize");
        transfer.Align();
    }

    uint32_t m_NumItems = 0;
    uint8_t m_BitSize = 0;
    dynamic_array<uint8_t> m_Data{kMemDynamicArray};
};

// Unit quaternions in 32 bits: the largest component's index (plus 4 when negative) in 3 bits, then the
// other three in increasing order, the one after the largest in 9 bits, the other two in 10.
class PackedQuatVector {
public:
    void PackQuats(const Quaternionf* quaternions, size_t count);
    void UnpackQuats(Quaternionf* destination) const;
    bool IsEmpty() const { return m_NumItems == 0; }

    static const char* GetTypeString() { return "PackedBitVector"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
    }

    uint32_t m_NumItems = 0;
    dynamic_array<uint8_t> m_Data{kMemDynamicArray};
};

// A quaternion curve as the animation clips keep it: keys with their slopes, the infinity modes (as
// stored) and the path of the animated transform.
struct QuaternionCurve {
    EngineString path;
    AnimationCurveQuat curve;
};

// The compressed form of one quaternion curve: tick differences (hundredths of a second), the values and
// the slopes (four floats per key, or eight when in and out slopes differ).
struct CompressedAnimationCurve {
    EngineString m_Path;
    PackedIntVector m_Times;
    PackedQuatVector m_Values;
    PackedFloatVector m_Slopes;
    int32_t m_PreInfinity = 0;
    int32_t m_PostInfinity = 0;

    static const char* GetTypeString() { return "CompressedAnimationCurve"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) {
        transfer.Transfer(m_Path, "m_Path");
        transfer.Transfer(m_Times, "m_Times");
        transfer.Transfer(m_Values, "m_Values");
        transfer.Transfer(m_Slopes, "m_Slopes");
        transfer.Transfer(m_PreInfinity, "m_PreInfinity");
        transfer.Transfer(m_PostInfinity, "m_PostInfinity");
    }
};

// The stored form has no base time, so a key before 0 cannot be kept: such a curve is refused with an
// error and the compressed record is left empty.
void CompressQuaternionCurve(CompressedAnimationCurve& compressed, const QuaternionCurve& curve);
void DecompressQuaternionCurve(const CompressedAnimationCurve& compressed, QuaternionCurve& curve);
