#include "Runtime/Utilities/EngineString.h"

#include "Runtime/Memory/MemoryManager.h"

#include <cstring>
#include <stdexcept>

namespace {

constexpr size_t kMaxFreshLength = 2147483631;
constexpr size_t kLargeCapacity = 1073741799;
constexpr size_t kLargestBlock = 2147483631;

size_t RoundUp16(size_t n) {
    return (n + 15) & ~size_t(15);
}

} // namespace

template <MemoryLabel kLabel>
BasicEngineString<kLabel>::BasicEngineString(const char* text) {
    AssignFresh(text, text != nullptr ? std::strlen(text) : 0);
}

template <MemoryLabel kLabel>
BasicEngineString<kLabel>::BasicEngineString(BasicEngineString&& other) noexcept {
    std::memcpy(static_cast<void*>(this), &other, sizeof(*this));
    other.SetInlineLength(0);
}

template <MemoryLabel kLabel>
BasicEngineString<kLabel>::~BasicEngineString() {
    FreeHeap();
}

template <MemoryLabel kLabel>
BasicEngineString<kLabel>& BasicEngineString<kLabel>::operator=(const BasicEngineString& other) {
    if (this != &other) {
        assign(other.data(), other.size());
    }
    return *this;
}

template <MemoryLabel kLabel>
BasicEngineString<kLabel>& BasicEngineString<kLabel>::operator=(BasicEngineString&& other) noexcept {
    if (this != &other) {
        FreeHeap();
        std::memcpy(static_cast<void*>(this), &other, sizeof(*this));
        other.SetInlineLength(0);
    }
    return *this;
}

template <MemoryLabel kLabel>
BasicEngineString<kLabel>& BasicEngineString<kLabel>::operator=(const char* text) {
    return assign(text, text != nullptr ? std::strlen(text) : 0);
}

template <MemoryLabel kLabel>
void BasicEngineString<kLabel>::SetInlineLength(size_t length) {
    m_Inline[length] = '\0';
    m_Inline[23] = static_cast<char>(length);
}

template <MemoryLabel kLabel>
void BasicEngineString<kLabel>::AssignFresh(const char* text, size_t length) {
    if (length <= kInlineCapacity) {
        std::memcpy(m_Inline, text, length);
        SetInlineLength(length);
        return;
    }
    if (length > kMaxFreshLength) {
        throw std::length_error("EngineString: text too long");
    }
    size_t block = RoundUp16(length + 1);
    auto* heap = static_cast<char*>(ENGINE_MALLOC(kLabel, block));
    std::memcpy(heap, text, length);
    heap[length] = '\0';
    m_Heap = {heap, length, block | kHeapBit};
}

template <MemoryLabel kLabel>
void BasicEngineString<kLabel>::FreeHeap() {
    if (IsHeap()) {
        ENGINE_FREE(kLabel, m_Heap.data);
        SetInlineLength(0);
    }
}

template <MemoryLabel kLabel>
size_t BasicEngineString<kLabel>::GrownBlockSize(size_t extra) const {
    size_t current = capacity();
    if (extra > kMaxCapacity - current) {
        throw std::length_error("EngineString: capacity too large");
    }
    size_t wanted = current + extra > 2 * current ? current + extra : 2 * current;
    if (current >= kLargeCapacity) {
        return kLargestBlock;
    }
    return wanted < 23 ? 23 : RoundUp16(wanted + 1);
}

template <MemoryLabel kLabel>
void BasicEngineString<kLabel>::AdoptBlock(char* heap, size_t block, size_t length) {
    heap[length] = '\0';
    FreeHeap();
    m_Heap = {heap, length, block | kHeapBit};
}

template <MemoryLabel kLabel>
void BasicEngineString<kLabel>::SetLength(size_t length) {
    if (IsHeap()) {
        m_Heap.size = length;
        m_Heap.data[length] = '\0';
    } else {
        SetInlineLength(length);
    }
}

template <MemoryLabel kLabel>
BasicEngineString<kLabel>& BasicEngineString<kLabel>::assign(const char* text, size_t length) {
    if (length <= capacity()) {
        std::memmove(data(), text, length);
        SetLength(length);
        return *this;
    }
    // The text may lie in the old block: copy it before that is freed.
    size_t block = GrownBlockSize(length - capacity());
    auto* heap = static_cast<char*>(ENGINE_MALLOC(kLabel, block));
    std::memcpy(heap, text, length);
    AdoptBlock(heap, block, length);
    return *this;
}

template <MemoryLabel kLabel>
BasicEngineString<kLabel>& BasicEngineString<kLabel>::append(const char* text, size_t length) {
    if (length == 0) {
        return *this;
    }
    size_t oldSize = size();
    if (capacity() - oldSize >= length) {
        std::memmove(data() + oldSize, text, length);
        SetLength(oldSize + length);
        return *this;
    }
    if (length > kMaxCapacity - oldSize) {
        throw std::length_error("EngineString: capacity too large");
    }
    size_t block = GrownBlockSize(oldSize + length - capacity());
    auto* heap = static_cast<char*>(ENGINE_MALLOC(kLabel, block));
    std::memcpy(heap, data(), oldSize);
    std::memcpy(heap + oldSize, text, length);
    AdoptBlock(heap, block, oldSize + length);
    return *this;
}

template <MemoryLabel kLabel>
void BasicEngineString<kLabel>::reserve(size_t n) {
    size_t length = size();
    size_t target = n > length ? n : length;
    if (target > kMaxCapacity) {
        throw std::length_error("EngineString: capacity too large");
    }
    size_t wanted = target < 23 ? kInlineCapacity : RoundUp16(target + 1) - 1;
    if (wanted == capacity()) {
        return;
    }
    if (wanted == kInlineCapacity) {
        char* heap = m_Heap.data;
        std::memcpy(m_Inline, heap, length);
        SetInlineLength(length);
        ENGINE_FREE(kLabel, heap);
        return;
    }
    auto* heap = static_cast<char*>(ENGINE_MALLOC(kLabel, wanted + 1));
    std::memcpy(heap, data(), length);
    AdoptBlock(heap, wanted + 1, length);
}

template <MemoryLabel kLabel>
void BasicEngineString<kLabel>::resize(size_t n, char fill) {
    size_t length = size();
    if (n > length) {
        if (n > capacity()) {
            reserve(n);
        }
        std::memset(data() + length, fill, n - length);
    }
    SetLength(n);
}

template class BasicEngineString<kMemString>;
template class BasicEngineString<kMemTempAlloc>;
