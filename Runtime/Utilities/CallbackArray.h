#pragma once

#include <atomic>
#include <cstdint>

// One fixed list of up to kMaxCallback functions of one signature, kept in registration order without
// gaps. Registration is a main-thread affair; firing may happen on another thread (the log list), so
// the slots and the count are atomic.
template <typename Signature>
struct CallbackArray;

template <typename R, typename... Args>
struct CallbackArray<R(Args...)> {
    using Function = R (*)(Args...);
    static constexpr uint32_t kMaxCallback = 64;

    std::atomic<Function> entries[kMaxCallback] = {};
    std::atomic<uint32_t> count{0};

    // Calls entries 0 to count - 1 in order, reading the count again after each call.
    template <typename... CallArgs>
    void Invoke(CallArgs&&... args) const {
        for (uint32_t i = 0; i < count.load(std::memory_order_acquire); ++i) {
            if (Function function = entries[i].load(std::memory_order_acquire)) {
                function(args...);
            }
        }
    }
};

namespace CallbackArrayDetail {
void ReportRegistrationFailed();
}

// Appends the function; a 65th entry is reported and refused.
template <typename Signature>
void CallbackArray_Register(CallbackArray<Signature>& list, typename CallbackArray<Signature>::Function function) {
    uint32_t count = list.count.load(std::memory_order_relaxed);
    if (count >= CallbackArray<Signature>::kMaxCallback) {
        CallbackArrayDetail::ReportRegistrationFailed();
        return;
    }
    list.entries[count].store(function, std::memory_order_release);
    list.count.store(count + 1, std::memory_order_release);
}

// Removes the first entry equal to the function, moving the later ones down; nothing when absent.
template <typename Signature>
void CallbackArray_Unregister(CallbackArray<Signature>& list, typename CallbackArray<Signature>::Function function) {
    uint32_t count = list.count.load(std::memory_order_relaxed);
    for (uint32_t i = 0; i < count; ++i) {
        if (list.entries[i].load(std::memory_order_relaxed) != function) {
            continue;
        }
        for (uint32_t j = i + 1; j < count; ++j) {
            list.entries[j - 1].store(list.entries[j].load(std::memory_order_relaxed), std::memory_order_release);
        }
        list.count.store(count - 1, std::memory_order_release);
        list.entries[count - 1].store(nullptr, std::memory_order_release);
        return;
    }
}

template <typename Signature>
bool CallbackArray_Contains(const CallbackArray<Signature>& list,
                            typename CallbackArray<Signature>::Function function) {
    uint32_t count = list.count.load(std::memory_order_acquire);
    for (uint32_t i = 0; i < count; ++i) {
        if (list.entries[i].load(std::memory_order_acquire) == function) {
            return true;
        }
    }
    return false;
}
