#pragma once

#include <cstdint>
#include <type_traits>

namespace System::Threading {

// Atomic operations on a variable shared between threads, each a full memory fence.
struct Interlocked {
    template <class T>
    requires std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t>
    static T Increment(T& location) { return __atomic_add_fetch(&location, 1, __ATOMIC_SEQ_CST); }
    template <class T>
    requires std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t>
    static T Decrement(T& location) { return __atomic_sub_fetch(&location, 1, __ATOMIC_SEQ_CST); }
    // The new value.
    template <class T>
    requires std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t>
    static T Add(T& location, T value) { return __atomic_add_fetch(&location, value, __ATOMIC_SEQ_CST); }
    // The old value; script references are stored as they are.
    template <class T>
    static T Exchange(T& location, T value) {
        return __atomic_exchange_n(&location, value, __ATOMIC_SEQ_CST);
    }
    // Stores `value` when the variable holds `comparand`; the old value either way.
    template <class T>
    static T CompareExchange(T& location, T value, T comparand) {
        __atomic_compare_exchange_n(&location, &comparand, value, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
        return comparand;
    }
    static int64_t Read(int64_t& location) { return __atomic_load_n(&location, __ATOMIC_SEQ_CST); }
    static void MemoryBarrier() { __atomic_thread_fence(__ATOMIC_SEQ_CST); }
};

} // namespace System::Threading
