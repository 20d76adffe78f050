#include "Runtime/Threads/Clock.h"

#include "Runtime/Threads/Mutex.h"

#include <atomic>
#include <cstdint>
#include <ctime>

namespace {

std::atomic<uint64_t> gStartTime{0}; // machine time of the first call; 0 = not taken
std::atomic<double> gSecondsPerTick{0.0};

// The monotonic clock counts nanoseconds: one tick is one nanosecond.
void PlatformTimebase(uint32_t* numerator, uint32_t* denominator) {
    *numerator = 1;
    *denominator = 1;
}

std::atomic<TimebaseSource> gTimebaseSource{&PlatformTimebase};
// Filled once; the flag is raised (release) after both halves are stored, readers take it (acquire).
std::atomic<bool> gTimebaseFilled{false};
uint32_t gTimebaseNumerator = 0;
uint32_t gTimebaseDenominator = 0;

Mutex& TimebaseMutex() {
    static Mutex mutex;
    return mutex;
}

} // namespace

uint64_t GetTicks() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

uint64_t MachTicksToNanoseconds(uint64_t ticks) {
    if (!gTimebaseFilled.load(std::memory_order_acquire)) {
        Mutex::AutoLock lock(TimebaseMutex());
        if (!gTimebaseFilled.load(std::memory_order_relaxed)) {
            gTimebaseSource.load()(&gTimebaseNumerator, &gTimebaseDenominator);
            gTimebaseFilled.store(true, std::memory_order_release);
        }
    }
    if (gTimebaseDenominator == 0) {
        return 0;
    }
    return ticks * gTimebaseNumerator / gTimebaseDenominator;
}

void SetTimebaseSourceForTests(TimebaseSource source) {
    Mutex::AutoLock lock(TimebaseMutex());
    gTimebaseSource.store(source != nullptr ? source : &PlatformTimebase);
    gTimebaseFilled.store(false, std::memory_order_release);
}

double GetTimeSinceStartupSeconds() {
    uint64_t now = GetTicks();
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
