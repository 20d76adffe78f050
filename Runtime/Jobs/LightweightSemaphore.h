#pragma once

#include "Runtime/Threads/Semaphore.h"

#include <atomic>
#include <cstdint>

// A counting semaphore that stays in user space while wake-ups are available: the count is positive
// for banked wake-ups and negative for sleeping threads, and only sleepers cost a kernel signal. The
// count never rises above the maximum, so releasing more than there are workers banks nothing extra.
class LightweightSemaphore {
public:
    explicit LightweightSemaphore(uint32_t maximum) : m_Maximum(static_cast<int32_t>(maximum)) {}

    void Release(uint32_t count);
    void Wait();

    int32_t GetCount() const { return m_Count.load(); }

private:
    std::atomic<int32_t> m_Count{0};
    int32_t m_Maximum;
    Semaphore m_Semaphore;
};
