#pragma once

#include "Runtime/Logging/Assert.h"
#include "Runtime/Memory/MemoryLabel.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

static_assert(std::endian::native == std::endian::little, "the inline/heap bit lives in the last byte");

// The engine's string: 24 bytes, up to 22 characters inline, longer texts in a heap block under the
// string's label (sizes rounded to 16). Always zero-terminated. Not thread-safe.
//
// Layout: inline, bytes 0-22 hold the characters and the zero and byte 23 the length (top bit clear);
// heap, a pointer, the length and the block size with the top bit set (so byte 23 has it set).
template <MemoryLabel kLabel>
class BasicEngineString {
public:
    static constexpr size_t kInlineCapacity = 22;
    // Largest usable capacity; growing past it throws std::length_error.
    static constexpr size_t kMaxCapacity = 2147483630;

    BasicEngineString() { SetInlineLength(0); }
    BasicEngineString(const char* text);
    BasicEngineString(const char* text, size_t length) { AssignFresh(text, length); }
    BasicEngineString(std::string_view text) { AssignFresh(text.data(), text.size()); }
    BasicEngineString(const BasicEngineString& other) { AssignFresh(other.data(), other.size()); }
    BasicEngineString(BasicEngineString&& other) noexcept;
    ~BasicEngineString();

    BasicEngineString& operator=(const BasicEngineString& other);
    BasicEngineString& operator=(BasicEngineString&& other) noexcept;
    BasicEngineString& operator=(std::string_view text) { return assign(text.data(), text.size()); }
    BasicEngineString& operator=(const char* text);

    // Source may overlap this string.
    BasicEngineString& assign(const char* text, size_t length);
    BasicEngineString& append(const char* text, size_t length);
    BasicEngineString& append(std::string_view text) { return append(text.data(), text.size()); }
    BasicEngineString& operator+=(std::string_view text) { return append(text.data(), text.size()); }
    BasicEngineString& operator+=(char c) { return append(&c, 1); }
    void push_back(char c) { append(&c, 1); }

    // Sets the capacity for at least max(n, size()); may shrink, back into the inline buffer below 23.
    void reserve(size_t n);
    // Grows or cuts to n characters; new ones are `fill`.
    void resize(size_t n, char fill = '\0');
    void clear() { resize(0); }

    const char* c_str() const { return data(); }
    const char* data() const { return IsHeap() ? m_Heap.data : m_Inline; }
    char* data() { return IsHeap() ? m_Heap.data : m_Inline; }
    size_t size() const { return IsHeap() ? m_Heap.size : static_cast<uint8_t>(m_Inline[23]); }
    size_t length() const { return size(); }
    bool empty() const { return size() == 0; }
    // Usable capacity: 22 inline, block size - 1 on the heap.
    size_t capacity() const { return IsHeap() ? (m_Heap.blockWord & ~kHeapBit) - 1 : kInlineCapacity; }
    bool IsHeap() const { return (static_cast<uint8_t>(m_Inline[23]) & 0x80) != 0; }

    // Up to size(): the terminating zero may be read (and must stay zero).
    char& operator[](size_t index) {
        VESPRIN_ASSERT(index <= size(), "string index %zu out of range (size %zu)", index, size());
        return data()[index];
    }
    char operator[](size_t index) const {
        VESPRIN_ASSERT(index <= size(), "string index %zu out of range (size %zu)", index, size());
        return data()[index];
    }
    const char* begin() const { return data(); }
    const char* end() const { return data() + size(); }

    std::string_view view() const { return {data(), size()}; }
    operator std::string_view() const { return view(); }

    friend bool operator==(const BasicEngineString& a, std::string_view b) { return a.view() == b; }
    friend auto operator<=>(const BasicEngineString& a, std::string_view b) { return a.view() <=> b; }
    // Two engine strings (of any labels) compare exactly, without going through a conversion: with the
    // text forms alone, a == b and a < b would have a candidate each way round, which C++20 calls ambiguous.
    template <MemoryLabel kOther>
    friend bool operator==(const BasicEngineString& a, const BasicEngineString<kOther>& b) {
        return a.view() == b.view();
    }
    template <MemoryLabel kOther>
    friend auto operator<=>(const BasicEngineString& a, const BasicEngineString<kOther>& b) {
        return a.view() <=> b.view();
    }

private:
    static constexpr uint64_t kHeapBit = 1ull << 63;

    void SetInlineLength(size_t length);
    void AssignFresh(const char* text, size_t length);
    void SetLength(size_t length);
    // Size of the block that gives `extra` more characters of capacity (doubling at least).
    size_t GrownBlockSize(size_t extra) const;
    // Frees the old block and takes `heap` (block bytes, `length` characters) in its place.
    void AdoptBlock(char* heap, size_t block, size_t length);
    void FreeHeap();

    struct Heap {
        char* data;
        uint64_t size;
        uint64_t blockWord; // block size in bytes | kHeapBit
    };
    union {
        Heap m_Heap;
        char m_Inline[24];
    };
};

using EngineString = BasicEngineString<kMemString>;
using TempString = BasicEngineString<kMemTempAlloc>;

extern template class BasicEngineString<kMemString>;
extern template class BasicEngineString<kMemTempAlloc>;

static_assert(sizeof(EngineString) == 24);
