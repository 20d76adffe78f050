#pragma once

#include "Runtime/Logging/Assert.h"
#include "Runtime/Memory/MemoryManager.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

// The engine's growable array of plain elements, allocated under its label. It may borrow storage it
// does not own (never freed or reallocated by it): the first growth copies into an owned block.
// Not thread-safe. Element access past the end is an assert.
//
// Growth: the memory manager reports memory it cannot give. The try_ forms then answer false and leave
// the array as it was (storage, capacity, contents); use them wherever the size comes from outside the
// program (a file, a download). The plain forms stop the process after the report: their callers go on
// writing into the grown array, and an array that did not grow must never be written past its end.
template <typename T>
class dynamic_array {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "elements are moved with memcpy");

public:
    explicit dynamic_array(MemoryLabel label = kMemDynamicArray) : m_Label(label) {}
    dynamic_array(size_t count, const T& value, MemoryLabel label = kMemDynamicArray) : m_Label(label) {
        resize_initialized(count, value);
    }
    dynamic_array(const dynamic_array& other) : m_Label(other.m_Label) { assign(other.begin(), other.end()); }
    dynamic_array(dynamic_array&& other) noexcept
        : m_Data(other.m_Data), m_Label(other.m_Label), m_Size(other.m_Size), m_Capacity(other.m_Capacity) {
        other.m_Data = nullptr;
        other.m_Size = 0;
        other.m_Capacity = 0;
    }
    ~dynamic_array() { FreeOwned(); }

    dynamic_array& operator=(const dynamic_array& other) {
        if (this != &other) {
            assign(other.begin(), other.end());
        }
        return *this;
    }
    dynamic_array& operator=(dynamic_array&& other) noexcept {
        if (this != &other) {
            FreeOwned();
            m_Data = other.m_Data;
            m_Label = other.m_Label;
            m_Size = other.m_Size;
            m_Capacity = other.m_Capacity;
            other.m_Data = nullptr;
            other.m_Size = 0;
            other.m_Capacity = 0;
        }
        return *this;
    }

    // Wraps count elements at data without copying; the caller keeps ownership.
    void assign_external(T* data, size_t count) {
        FreeOwned();
        m_Data = data;
        m_Size = count;
        m_Capacity = count | kBorrowedBit;
    }

    // Appends an uninitialised slot and returns it.
    T& emplace_back_uninitialized() {
        // Grow before counting the new slot: a growth copies `size` elements out of borrowed storage.
        if (capacity() < m_Size + 1) {
            size_t doubled = 2 * capacity();
            reserve(doubled > 1 ? doubled : 1);
        }
        return m_Data[m_Size++];
    }
    void push_back(const T& value) {
        T copy = value; // value may live in the storage that growth replaces
        emplace_back_uninitialized() = copy;
    }
    // On an empty array: an assert, and the array stays empty.
    void pop_back() {
        VESPRIN_ASSERT(m_Size != 0, "dynamic_array::pop_back on an empty array");
        if (m_Size != 0) {
            --m_Size;
        }
    }

    void reserve(size_t n) {
        if (!try_reserve(n)) {
            StopAfterFailedGrowth();
        }
    }
    // Capacity at least n; false (reported, the array unchanged) when the memory cannot be had.
    bool try_reserve(size_t n) {
        if (capacity() >= n) {
            return true;
        }
        // A count whose bytes overflow asks for everything, which the manager refuses and reports.
        size_t bytes = n > SIZE_MAX / sizeof(T) ? SIZE_MAX : n * sizeof(T);
        if (owns_data()) {
            void* grown = EngineReallocate(m_Data, bytes, alignof(T), m_Label, 0, "", __LINE__);
            if (grown == nullptr) {
                return false; // the old block is still ours
            }
            m_Data = static_cast<T*>(grown);
        } else {
            auto* owned = static_cast<T*>(EngineAllocateWithOptions(bytes, alignof(T), m_Label, 0, "", __LINE__));
            if (owned == nullptr) {
                return false;
            }
            if (m_Size != 0) {
                std::memcpy(static_cast<void*>(owned), m_Data, m_Size * sizeof(T));
            }
            m_Data = owned;
        }
        m_Capacity = n;
        return true;
    }
    // Gives owned storage exactly the size (borrowed storage is left as it is).
    void shrink_to_fit() {
        if (!owns_data() || capacity() == m_Size) {
            return;
        }
        if (m_Size == 0) {
            FreeOwned();
            m_Data = nullptr;
            m_Capacity = 0;
            return;
        }
        m_Data = static_cast<T*>(EngineReallocate(m_Data, m_Size * sizeof(T), alignof(T), m_Label, 0, "", __LINE__));
        m_Capacity = m_Size;
    }

    void assign(const T* first, const T* last) {
        auto count = static_cast<size_t>(last - first);
        if (count > capacity()) {
            // first..last may be our own storage: keep it until copied.
            dynamic_array copy(m_Label);
            copy.reserve(count);
            if (count != 0) {
                std::memcpy(static_cast<void*>(copy.m_Data), first, count * sizeof(T));
            }
            copy.m_Size = count;
            *this = static_cast<dynamic_array&&>(copy);
            return;
        }
        if (count != 0) {
            std::memmove(static_cast<void*>(m_Data), first, count * sizeof(T));
        }
        m_Size = count;
    }

    void resize_uninitialized(size_t count) {
        reserve(count);
        m_Size = count;
    }
    void resize_initialized(size_t count, const T& value = T()) {
        size_t old = m_Size;
        resize_uninitialized(count);
        for (size_t i = old; i < count; ++i) {
            m_Data[i] = value;
        }
    }
    // The resizes for sizes from outside: false (reported, the array unchanged) when it cannot grow.
    bool try_resize_uninitialized(size_t count) {
        if (!try_reserve(count)) {
            return false;
        }
        m_Size = count;
        return true;
    }
    bool try_resize_initialized(size_t count, const T& value = T()) {
        size_t old = m_Size;
        if (!try_resize_uninitialized(count)) {
            return false;
        }
        for (size_t i = old; i < count; ++i) {
            m_Data[i] = value;
        }
        return true;
    }
    void clear() { m_Size = 0; }

    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    size_t capacity() const { return m_Capacity & ~kBorrowedBit; }
    bool owns_data() const { return (m_Capacity & kBorrowedBit) == 0; }
    MemoryLabel label() const { return m_Label; }
    // Only an array without storage may change its label (readers give it the label of what they fill).
    void set_label(MemoryLabel label) {
        if (m_Data == nullptr) {
            m_Label = label;
        }
    }

    T* data() { return m_Data; }
    const T* data() const { return m_Data; }
    T& operator[](size_t index) {
        VESPRIN_ASSERT(index < m_Size, "dynamic_array index %zu out of range (size %zu)", index, m_Size);
        return m_Data[index];
    }
    const T& operator[](size_t index) const {
        VESPRIN_ASSERT(index < m_Size, "dynamic_array index %zu out of range (size %zu)", index, m_Size);
        return m_Data[index];
    }
    T& back() {
        VESPRIN_ASSERT(m_Size != 0, "dynamic_array::back on an empty array");
        return m_Data[m_Size - 1];
    }
    const T& back() const {
        VESPRIN_ASSERT(m_Size != 0, "dynamic_array::back on an empty array");
        return m_Data[m_Size - 1];
    }
    T* begin() { return m_Data; }
    T* end() { return m_Data + m_Size; }
    const T* begin() const { return m_Data; }
    const T* end() const { return m_Data + m_Size; }

private:
    static constexpr size_t kBorrowedBit = size_t(1) << 63;

    // After the memory manager's own report of what it could not give.
    [[noreturn]] static void StopAfterFailedGrowth() {
        std::fputs("dynamic_array could not grow: stopping\n", stderr);
        std::abort();
    }

    void FreeOwned() {
        if (owns_data() && m_Data != nullptr) {
            EngineFree(m_Data, m_Label);
        }
    }

    T* m_Data = nullptr;
    MemoryLabel m_Label;
    size_t m_Size = 0;
    size_t m_Capacity = 0; // top bit: borrowed storage
};
