#pragma once

#include <cstdint>
#include <ctime>

// Lowest and highest priority of a scheduling policy. Tests replace the platform's answer.
struct ThreadPriorityRange {
    int min;
    int max;
};
using ThreadPriorityRangeFunction = ThreadPriorityRange (*)(int policy);
// Null restores the platform's sched_get_priority_min/max.
void SetThreadPriorityRangeFunction(ThreadPriorityRangeFunction function);
ThreadPriorityRange GetThreadPriorityRange(int policy);

// The platform priority for an engine priority, given the priority the thread was created with.
int ComputePlatformPriority(int32_t priority, int creationPriority, ThreadPriorityRange range);

// Whole seconds and nanoseconds (at microsecond resolution) of a sleep.
timespec SplitSleepDuration(double seconds);

// What the platform shows of a thread name: at most 15 bytes.
void CutThreadName(const char* name, char (&out)[16]);
