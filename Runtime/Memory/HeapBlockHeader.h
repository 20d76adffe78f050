#pragma once

// Layout of a system-heap block handed out with an alignment: the word before the returned pointer
// holds (size × 2) + padded flag. When the aligned pointer is not the first 8 bytes into the raw block,
// the padding is filled with 0xAA and its length sits in the 32-bit word before the header, so the raw
// block start can be found again.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace HeapBlockHeader {

inline size_t RawSize(size_t size, size_t alignment) {
    return size + alignment - 1 + sizeof(uint64_t);
}

// True when RawSize would not fit in 64 bits.
inline bool RawSizeOverflows(size_t size, size_t alignment) {
    return size > SIZE_MAX - alignment - sizeof(uint64_t);
}

inline size_t Padding(const void* raw, size_t alignment) {
    uintptr_t first = reinterpret_cast<uintptr_t>(raw) + sizeof(uint64_t);
    return size_t(((first + alignment - 1) & ~uintptr_t(alignment - 1)) - first);
}

// Writes the header (and padding) into `raw`; returns the aligned pointer.
inline void* Place(void* raw, size_t size, size_t alignment) {
    size_t padding = Padding(raw, alignment);
    auto* pointer = static_cast<char*>(raw) + padding + sizeof(uint64_t);
    uint64_t word = uint64_t(size) * 2 + (padding != 0 ? 1 : 0);
    std::memcpy(pointer - sizeof(uint64_t), &word, sizeof word);
    if (padding == 8) {
        // The common case (16-byte alignment of a 16-byte aligned block): four 0xAA bytes and the length.
        uint64_t fill = 0xAAAAAAAAull | (uint64_t(8) << 32);
        std::memcpy(raw, &fill, sizeof fill);
    } else if (padding != 0) {
        std::memset(raw, 0xAA, padding);
        uint32_t length = uint32_t(padding);
        std::memcpy(pointer - sizeof(uint64_t) - sizeof(uint32_t), &length, sizeof length);
    }
    return pointer;
}

inline uint64_t Word(const void* pointer) {
    uint64_t word = 0;
    std::memcpy(&word, static_cast<const char*>(pointer) - sizeof(uint64_t), sizeof word);
    return word;
}

inline size_t Size(const void* pointer) {
    return size_t(Word(pointer) / 2);
}

inline size_t PaddingOf(const void* pointer) {
    if ((Word(pointer) & 1) == 0) {
        return 0;
    }
    uint32_t length = 0;
    std::memcpy(&length, static_cast<const char*>(pointer) - sizeof(uint64_t) - sizeof(uint32_t), sizeof length);
    return length;
}

inline void* Raw(void* pointer) {
    return static_cast<char*>(pointer) - PaddingOf(pointer) - sizeof(uint64_t);
}

} // namespace HeapBlockHeader
