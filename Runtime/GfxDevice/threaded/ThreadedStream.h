#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/threaded/DeviceCommands.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Threads/StreamRing.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// The field conventions of the threaded device's command stream. Every field is its own reservation:
// 4-byte slots (integers, floats, booleans), 8-byte slots at multiples of 8 (pointers, 64-bit values),
// records of a fixed size (4- or 8-aligned), pairs of 4-byte values in one 8-byte reservation at 4,
// data blocks in one of three encodings, and strings. The reader repeats the writer's reservations
// exactly, so both skip the same bytes when a reservation restarts at the ring's start.

namespace ThreadedStream {

constexpr uint32_t kStreamChunkSize = 4096;

inline uint32_t Align4(size_t size) {
    return static_cast<uint32_t>((size + 3) & ~size_t(3));
}

// A data block goes by reference when the caller keeps the memory valid, streamed when it is larger than
// half the ring (never while capturing or replaying a display list), inline otherwise.
enum class BlockEncoding { kByReference, kStreamed, kInline };
inline BlockEncoding ChooseBlockEncoding(size_t size, bool byReference, uint32_t halfCapacity, bool listStream) {
    if (byReference) {
        return BlockEncoding::kByReference;
    }
    return !listStream && size > halfCapacity ? BlockEncoding::kStreamed : BlockEncoding::kInline;
}

// The fixed record of one batched mesh (10040): what both sides reserve for it.
struct DynamicBatchMeshPayload {
    Matrix4x4f matrix;
    BatchVertexSource source;
    uint32_t firstVertex, vertexCount;
    const uint16_t* indices;
    uint32_t indexCount;
    int32_t transformFlags;
};

} // namespace ThreadedStream

// The client's side: fields into the current ring (the main ring, or the capture ring while capturing).
class CommandWriter {
public:
    CommandWriter(StreamRing& ring, bool capturing) : m_Ring(ring), m_Capturing(capturing) {}

    StreamRing& Ring() const { return m_Ring; }
    bool IsCapturing() const { return m_Capturing; }

    void Id(DeviceCommand id) { Put<int32_t>(id); }
    template <class T>
    void Put(T value) {
        static_assert(sizeof(T) == 4 && std::is_trivially_copyable_v<T>);
        std::memcpy(m_Ring.ReserveWrite(4, 4), &value, 4);
    }
    void U32(uint32_t value) { Put<uint32_t>(value); }
    void I32(int32_t value) { Put<int32_t>(value); }
    void F32(float value) { Put<float>(value); }
    void B32(bool value) { Put<uint32_t>(value ? 1u : 0u); }
    // A boolean in the first byte of a 4-byte slot.
    void B8(bool value) { Put<uint32_t>(value ? 1u : 0u); }
    void Ptr(const void* pointer) { std::memcpy(m_Ring.ReserveWrite(8, 8), &pointer, 8); }
    void U64(uint64_t value) { std::memcpy(m_Ring.ReserveWrite(8, 8), &value, 8); }
    void Pair(uint32_t first, uint32_t second) {
        uint32_t* slot = static_cast<uint32_t*>(m_Ring.ReserveWrite(8, 4));
        slot[0] = first;
        slot[1] = second;
    }
    // A fixed record of `size` bytes; the pointer is good until the next reservation.
    void* Record(size_t size, bool align8) { return m_Ring.ReserveWrite(static_cast<uint32_t>(size), align8 ? 8 : 4); }
    template <class T>
    void RecordOf(const T& value, bool align8 = false) {
        std::memcpy(Record(sizeof(T), align8), &value, sizeof(T));
    }
    void Bytes(const void* data, size_t size, bool align8 = false) {
        if (size != 0) {
            std::memcpy(Record(size, align8), data, size);
        }
    }
    // size bytes padded to a multiple of 4, 4-aligned.
    void PaddedBytes(const void* data, size_t size) {
        const uint32_t padded = ThreadedStream::Align4(size);
        if (padded == 0) {
            return;
        }
        uint8_t* target = static_cast<uint8_t*>(m_Ring.ReserveWrite(padded, 4));
        if (data != nullptr) {
            std::memcpy(target, data, size);
        }
        std::memset(target + size, 0, padded - size);
    }
    // One data block (its byte count travelled earlier in the command); publishes at the end.
    void DataBlock(const void* data, size_t size, bool byReference);
    // A streamed block whatever its size.
    void Streamed(const void* data, size_t size) {
        m_Ring.WriteStreamed(data, static_cast<uint32_t>(size), 4, ThreadedStream::kStreamChunkSize);
    }
    // The string's bytes with their terminating zero, padded to 4; its length plus one went before it.
    void StringBytes(const char* text, uint32_t lengthPlusOne) { PaddedBytes(text, lengthPlusOne); }
    void Submit() { m_Ring.PublishWrite(); }

private:
    StreamRing& m_Ring;
    bool m_Capturing;
};

// The worker's side: the same reservations on the ring being read.
class CommandReader {
public:
    CommandReader(StreamRing& ring, bool listStream, dynamic_array<uint8_t>& scratch)
        : m_Ring(ring), m_ListStream(listStream), m_Scratch(scratch) {}

    StreamRing& Ring() const { return m_Ring; }
    bool IsListStream() const { return m_ListStream; }

    template <class T>
    T Get() {
        static_assert(sizeof(T) == 4 && std::is_trivially_copyable_v<T>);
        T value;
        std::memcpy(&value, m_Ring.ReserveRead(4, 4), 4);
        return value;
    }
    uint32_t U32() { return Get<uint32_t>(); }
    int32_t I32() { return Get<int32_t>(); }
    float F32() { return Get<float>(); }
    bool B32() { return Get<uint32_t>() != 0; }
    bool B8() { return (Get<uint32_t>() & 0xFFu) != 0; }
    template <class T = void>
    T* Ptr() {
        T* pointer;
        std::memcpy(&pointer, m_Ring.ReserveRead(8, 8), 8);
        return pointer;
    }
    uint64_t U64() {
        uint64_t value;
        std::memcpy(&value, m_Ring.ReserveRead(8, 8), 8);
        return value;
    }
    void Pair(uint32_t& first, uint32_t& second) {
        const uint32_t* slot = static_cast<const uint32_t*>(m_Ring.ReserveRead(8, 4));
        first = slot[0];
        second = slot[1];
    }
    // In place: good until the read position is released.
    const void* Record(size_t size, bool align8) {
        return m_Ring.ReserveRead(static_cast<uint32_t>(size), align8 ? 8 : 4);
    }
    // A copy, for payloads that must outlive a release (commands with a data block after them).
    template <class T>
    T RecordOf(bool align8 = false) {
        T value;
        std::memcpy(&value, Record(sizeof(T), align8), sizeof(T));
        return value;
    }
    const void* Bytes(size_t size, bool align8 = false) { return size != 0 ? Record(size, align8) : nullptr; }
    const void* PaddedBytes(size_t size) {
        const uint32_t padded = ThreadedStream::Align4(size);
        return padded != 0 ? m_Ring.ReserveRead(padded, 4) : nullptr;
    }
    // The data of one block: the caller's pointer, the scratch array filled from a streamed block, or
    // the bytes in place.
    const void* DataBlock(size_t size, bool byReference);
    // A streamed block into the scratch array.
    const void* Streamed(size_t size) {
        m_Scratch.resize_uninitialized(size);
        m_Ring.ReadStreamed(m_Scratch.data(), static_cast<uint32_t>(size), 4, ThreadedStream::kStreamChunkSize);
        return m_Scratch.data();
    }
    void SkipStreamed(size_t size) {
        m_Ring.ReadStreamed(nullptr, static_cast<uint32_t>(size), 4, ThreadedStream::kStreamChunkSize);
    }
    const char* StringBytes(uint32_t lengthPlusOne) { return static_cast<const char*>(PaddedBytes(lengthPlusOne)); }
    void Release() { m_Ring.ReleaseRead(); }

private:
    StreamRing& m_Ring;
    bool m_ListStream;
    dynamic_array<uint8_t>& m_Scratch;
};
