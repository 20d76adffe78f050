#include "Runtime/Jobs/LightweightSemaphore.h"

#include <algorithm>
#include <climits>

void LightweightSemaphore::Release(uint32_t count) {
    int32_t current = m_Count.load(std::memory_order_seq_cst);
    int32_t wanted;
    do {
        int64_t raised = std::min<int64_t>(int64_t(current) + count, m_Maximum);
        wanted = static_cast<int32_t>(std::max<int64_t>(raised, current));
        if (wanted == current) {
            return;
        }
    } while (!m_Count.compare_exchange_weak(current, wanted, std::memory_order_seq_cst));
    // One signal per sleeper that this release covers.
    for (int32_t value = current; value < wanted && value < 0; ++value) {
        m_Semaphore.Signal();
    }
}

void LightweightSemaphore::Wait() {
    int32_t current = m_Count.load(std::memory_order_relaxed);
    do {
        if (current - 1 == INT_MIN) {
            return;
        }
    } while (!m_Count.compare_exchange_weak(current, current - 1, std::memory_order_seq_cst));
    if (current <= 0) {
        m_Semaphore.WaitForSignal();
    }
    std::atomic_thread_fence(std::memory_order_seq_cst);
}
