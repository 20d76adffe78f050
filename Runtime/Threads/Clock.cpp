#include "Runtime/Threads/Clock.h"

#include <atomic>
#include <cstdint>
#include <ctime>

namespace {

std::atomic<uint64_t> gStartTime{0}; // machine time of the first call; 0 = not taken
std::atomic<double> gSecondsPerTick{0.0};

uint64_t MachineTime() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

} // namespace

double GetTimeSinceStartupSeconds() {
    uint64_t now = MachineTime();
    uint64_t start = gStartTime.load(std::memory_order_acquire);
    if (start == 0) {
        timespec resolution{};
        // The monotonic clock counts nanoseconds; without it the clock reads 0.
        if (clock_getres(CLOCK_MONOTONIC, &resolution) == 0) {
            gSecondsPerTick.store(1e-9);
        }
        uint64_t expected = 0;
        start = gStartTime.compare_exchange_strong(expected, now, std::memory_order_acq_rel) ? now : expected;
    }
    return now > start ? static_cast<double>(now - start) * gSecondsPerTick.load() : 0.0;
}

void ResetTimeSinceStartupForTests() {
    gStartTime.store(0, std::memory_order_release);
}
