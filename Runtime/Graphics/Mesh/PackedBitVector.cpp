#include "Runtime/Graphics/Mesh/PackedBitVector.h"

#include "Runtime/Logging/LogReporter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Sequential bit access over a byte array; reads past the end give zero bits, writes past it are dropped.
class BitCursor {
public:
    BitCursor(uint8_t* data, size_t size, uint64_t bit) : m_Data(data), m_Size(size), m_Bit(bit) {}

    uint32_t Read(uint32_t bits) {
        const uint64_t byte = m_Bit >> 3;
        if (byte + 8 <= m_Size) {
            // Up to 32 bits from a shift below 8 fit in one 64-bit load.
            uint64_t word;
            std::memcpy(&word, m_Data + byte, 8);
            m_Bit += bits;
            return uint32_t((word >> (m_Bit - bits - (byte << 3))) & ((uint64_t(1) << bits) - 1));
        }
        return ReadBytewise(bits);
    }
    uint32_t ReadBytewise(uint32_t bits) {
        uint32_t value = 0;
        for (uint32_t done = 0; done < bits;) {
            const uint64_t byte = m_Bit >> 3;
            const uint32_t shift = uint32_t(m_Bit & 7);
            const uint32_t take = std::min(8 - shift, bits - done);
            const uint32_t source = byte < m_Size ? m_Data[byte] : 0;
            value |= ((source >> shift) & ((1u << take) - 1)) << done;
            done += take;
            m_Bit += take;
        }
        return value;
    }
    void Write(uint32_t value, uint32_t bits) {
        for (uint32_t done = 0; done < bits;) {
            const uint64_t byte = m_Bit >> 3;
            const uint32_t shift = uint32_t(m_Bit & 7);
            const uint32_t take = std::min(8 - shift, bits - done);
            if (byte < m_Size) {
                m_Data[byte] |= uint8_t(((value >> done) & ((1u << take) - 1)) << shift);
            }
            done += take;
            m_Bit += take;
        }
    }

private:
    uint8_t* m_Data;
    size_t m_Size;
    uint64_t m_Bit;
};

uint32_t MaxItemValue(uint32_t bits) {
    return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
}

void ResetData(dynamic_array<uint8_t>& data, uint64_t bytes) {
    data.clear();
    data.resize_initialized(size_t(bytes), 0);
}

template <typename T>
void PackIntsOf(PackedIntVector& vector, const T* values, size_t count) {
    uint32_t largest = 0;
    for (size_t i = 0; i < count; ++i) {
        largest = std::max<uint32_t>(largest, values[i]);
    }
    const uint32_t bits = uint32_t(32 - std::countl_zero(largest));
    vector.m_NumItems = uint32_t(count);
    vector.m_BitSize = uint8_t(bits);
    ResetData(vector.m_Data, PackedBitVectorBytes(count, bits));
    BitCursor cursor(vector.m_Data.data(), vector.m_Data.size(), 0);
    for (size_t i = 0; i < count; ++i) {
        cursor.Write(values[i], bits);
    }
}

template <typename T>
void UnpackIntsOf(const PackedIntVector& vector, T* destination) {
    const uint32_t bits = std::min<uint32_t>(vector.m_BitSize, 32);
    BitCursor cursor(const_cast<uint8_t*>(vector.m_Data.data()), vector.m_Data.size(), 0);
    for (uint32_t i = 0; i < vector.m_NumItems; ++i) {
        destination[i] = T(cursor.Read(bits));
    }
}

} // namespace

void PackedFloatVector::PackFloats(const float* source, int32_t itemsPerChunk, int32_t chunkStride, int32_t chunkCount,
                                   int32_t bitSize, bool adjustBitSize) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(source);
    auto at = [&](int32_t chunk, int32_t item) {
        float value;
        std::memcpy(&value, bytes + ptrdiff_t(chunk) * chunkStride + 4 * item, 4);
        return value;
    };
    const int64_t count = int64_t(std::max(chunkCount, 0)) * std::max(itemsPerChunk, 0);
    float minimum = std::numeric_limits<float>::infinity();
    float maximum = -std::numeric_limits<float>::infinity();
    for (int32_t k = 0; k < chunkCount; ++k) {
        for (int32_t j = 0; j < itemsPerChunk; ++j) {
            const float value = at(k, j);
            minimum = value < minimum ? value : minimum;
            maximum = value > maximum ? value : maximum;
        }
    }
    if (count == 0) {
        minimum = maximum = 0.0f; // nothing packed: a finite, empty record
    }
    m_Range = maximum - minimum;
    int32_t bits = bitSize;
    if (adjustBitSize && m_Range > 0.0f) {
        bits += int32_t(std::ceil(std::log2(m_Range)));
    }
    bits = std::clamp(bits, 0, 32);
    if (maximum == minimum) {
        bits = 0;
    }
    m_Start = minimum;
    m_NumItems = uint32_t(count);
    m_BitSize = uint8_t(bits);
    ResetData(m_Data, PackedBitVectorBytes(uint64_t(count), uint32_t(bits)));
    if (bits == 0) {
        return;
    }
    const float scale = m_Range > 0.0f ? 1.0f / m_Range : 0.0f;
    const float top = float(MaxItemValue(uint32_t(bits)));
    BitCursor cursor(m_Data.data(), m_Data.size(), 0);
    for (int32_t k = 0; k < chunkCount; ++k) {
        for (int32_t j = 0; j < itemsPerChunk; ++j) {
            float x = (at(k, j) - m_Start) * scale;
            if (!std::isnan(x)) {
                x = std::clamp(x, 0.0f, 1.0f);
            }
            const float scaled = top * x + 0.5f;
            uint32_t item = 0;
            if (scaled >= 4294967295.0f) {
                item = 0xFFFFFFFFu;
            } else if (scaled >= 0.0f) { // NaN packs as 0
                item = uint32_t(scaled);
            }
            cursor.Write(item, uint32_t(bits));
        }
    }
}

void PackedFloatVector::UnpackFloats(float* destination, int32_t itemsPerChunk, int32_t chunkStride, int32_t firstItem,
                                     int32_t chunkCount) const {
    const uint32_t bits = std::min<uint32_t>(m_BitSize, 32);
    if (chunkCount == -1) {
        chunkCount = itemsPerChunk > 0 ? int32_t(m_NumItems / uint32_t(itemsPerChunk)) : 0;
    }
    const double scale = bits > 0 ? double(m_Range) / double(MaxItemValue(bits)) : double(m_Range);
    const double start = double(m_Start);
    const uint8_t* data = m_Data.data();
    const size_t size = m_Data.size();
    const uint64_t mask = MaxItemValue(bits);
    uint64_t bit = uint64_t(std::max(firstItem, 0)) * bits;
    auto* out = reinterpret_cast<uint8_t*>(destination);
    BitCursor tail(const_cast<uint8_t*>(data), size, 0);
    for (int32_t k = 0; k < chunkCount; ++k) {
        uint8_t* chunk = out + ptrdiff_t(k) * chunkStride;
        for (int32_t j = 0; j < itemsPerChunk; ++j, bit += bits) {
            const uint64_t byte = bit >> 3;
            uint32_t item;
            if (byte + 8 <= size) {
                uint64_t word;
                std::memcpy(&word, data + byte, 8);
                item = uint32_t((word >> (bit & 7)) & mask);
            } else {
                tail = BitCursor(const_cast<uint8_t*>(data), size, bit);
                item = tail.Read(bits);
            }
            const float value = float(scale * double(item) + start);
            std::memcpy(chunk + 4 * j, &value, 4);
        }
    }
}

void PackedIntVector::PackInts(const uint32_t* values, size_t count) {
    PackIntsOf(*this, values, count);
}

void PackedIntVector::PackInts(const uint16_t* values, size_t count) {
    PackIntsOf(*this, values, count);
}

void PackedIntVector::UnpackInts(uint32_t* destination) const {
    UnpackIntsOf(*this, destination);
}

void PackedIntVector::UnpackInts(uint16_t* destination) const {
    UnpackIntsOf(*this, destination);
}

void PackedQuatVector::PackQuats(const Quaternionf* quaternions, size_t count) {
    m_NumItems = uint32_t(count);
    ResetData(m_Data, uint64_t(count) * 4);
    BitCursor cursor(m_Data.data(), m_Data.size(), 0);
    for (size_t i = 0; i < count; ++i) {
        const Quaternionf& q = quaternions[i];
        int32_t largest = 0;
        for (int32_t c = 1; c < 4; ++c) {
            if (std::fabs(q[c]) > std::fabs(q[largest])) {
                largest = c;
            }
        }
        cursor.Write(uint32_t(largest) + (q[largest] < 0.0f ? 4u : 0u), 3);
        for (int32_t c = 0; c < 4; ++c) {
            if (c == largest) {
                continue;
            }
            const uint32_t bits = c == (largest + 1) % 4 ? 9 : 10;
            float t = (q[c] + 1.0f) * 0.5f;
            t = std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f);
            cursor.Write(uint32_t(float(MaxItemValue(bits)) * t), bits);
        }
    }
}

void PackedQuatVector::UnpackQuats(Quaternionf* destination) const {
    BitCursor cursor(const_cast<uint8_t*>(m_Data.data()), m_Data.size(), 0);
    for (uint32_t i = 0; i < m_NumItems; ++i) {
        const uint32_t field = cursor.Read(3);
        const int32_t largest = int32_t(field & 3);
        Quaternionf q;
        float sum = 0.0f;
        for (int32_t c = 0; c < 4; ++c) {
            if (c == largest) {
                continue;
            }
            const uint32_t bits = c == (largest + 1) % 4 ? 9 : 10;
            const uint32_t u = cursor.Read(bits);
            q[c] = float(double(u) / (double(MaxItemValue(bits)) * 0.5) - 1.0);
            sum += q[c] * q[c];
        }
        q[largest] = std::sqrt(1.0f - sum);
        if (field & 4) {
            q[largest] = -q[largest];
        }
        destination[i] = q;
    }
}

void CompressQuaternionCurve(CompressedAnimationCurve& compressed, const QuaternionCurve& curve) {
    const auto& keys = curve.curve.GetKeys();
    const size_t count = keys.size();
    for (const auto& key : keys) {
        if (key.time < 0.0f) {
            ReportError("Quaternion curve with a key time below 0 cannot be compressed");
            compressed = CompressedAnimationCurve();
            return;
        }
    }
    dynamic_array<uint32_t> ticks(kMemTempAlloc);
    ticks.resize_uninitialized(count);
    uint32_t previous = 0;
    for (size_t i = 0; i < count; ++i) {
        const float scaled = keys[i].time * 100.0f;
        const uint32_t tick = scaled >= 4294967295.0f ? 0xFFFFFFFFu : uint32_t(scaled);
        ticks[i] = tick - previous;
        previous = tick;
    }
    compressed.m_Times.PackInts(ticks.data(), count);

    dynamic_array<Quaternionf> values(kMemTempAlloc);
    values.resize_uninitialized(count);
    bool sameSlopes = true;
    for (size_t i = 0; i < count; ++i) {
        values[i] = keys[i].value;
        sameSlopes = sameSlopes && keys[i].inSlope == keys[i].outSlope;
    }
    compressed.m_Values.PackQuats(values.data(), count);

    dynamic_array<Quaternionf> slopes(kMemTempAlloc);
    slopes.resize_uninitialized(sameSlopes ? count : 2 * count);
    for (size_t i = 0; i < count; ++i) {
        slopes[i] = keys[i].inSlope;
        if (!sameSlopes) {
            slopes[count + i] = keys[i].outSlope;
        }
    }
    compressed.m_Slopes.PackFloats(reinterpret_cast<const float*>(slopes.data()), 1, 4, int32_t(slopes.size() * 4), 6,
                                   false);
    compressed.m_PreInfinity = curve.curve.GetPreInfinityInternal();
    compressed.m_PostInfinity = curve.curve.GetPostInfinityInternal();
    compressed.m_Path = curve.path;
}

void DecompressQuaternionCurve(const CompressedAnimationCurve& compressed, QuaternionCurve& curve) {
    const size_t count = compressed.m_Times.m_NumItems;
    dynamic_array<uint32_t> ticks(kMemTempAlloc);
    ticks.resize_uninitialized(count);
    compressed.m_Times.UnpackInts(ticks.data());

    dynamic_array<Quaternionf> values(kMemTempAlloc);
    values.resize_initialized(std::max<size_t>(compressed.m_Values.m_NumItems, count), Quaternionf());
    compressed.m_Values.UnpackQuats(values.data());

    const size_t slopeFloats = compressed.m_Slopes.m_NumItems;
    dynamic_array<float> slopes(kMemTempAlloc);
    slopes.resize_initialized(std::max<size_t>(slopeFloats, 8 * count), 0.0f);
    compressed.m_Slopes.UnpackFloats(slopes.data(), 1, 4, 0, int32_t(slopeFloats));
    const bool separateOut = slopeFloats == 8 * count;

    auto& keys = curve.curve.GetKeys();
    keys.resize_uninitialized(count);
    uint32_t running = 0; // the writer's differences wrap in 32 bits
    auto slopeAt = [&](size_t first) {
        return Quaternionf(slopes[first], slopes[first + 1], slopes[first + 2], slopes[first + 3]);
    };
    for (size_t i = 0; i < count; ++i) {
        running += ticks[i];
        keys[i].time = float(double(running) * 0.01);
        keys[i].value = values[i];
        keys[i].inSlope = slopeAt(4 * i);
        keys[i].outSlope = separateOut ? slopeAt(4 * (count + i)) : keys[i].inSlope;
    }
    curve.curve.SetInfinityInternal(compressed.m_PreInfinity, compressed.m_PostInfinity);
    curve.path = compressed.m_Path;
}
