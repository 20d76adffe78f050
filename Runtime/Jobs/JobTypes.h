#pragma once

#include <cstdint>

struct JobGroup;

using JobFunc = void (*)(void* userData);
using JobForEachFunc = void (*)(void* userData, uint32_t index);

// Scheduling flags. Start-at-once groups go straight to the ready stack (or behind their dependency);
// deferred groups wait in the deferred queue until a worker or a waiter starts them; main-thread
// groups run only in RunMainThreadJobGroup or a main-thread wait.
enum JobScheduleFlags : int32_t {
    kJobDeferred = 0,
    kJobStartAtOnce = 1,
    kJobNoDefaultDependency = 2,
    kJobMainThread = 4,
};

// Refers to one scheduled cycle of a group: done once the group's version has moved past the cycle.
// Cheap to copy; an old fence stays done when its group is reused.
struct JobFence {
    JobGroup* group = nullptr;
    uint32_t version = 0;

    JobFence() = default;
    bool IsEmpty() const { return group == nullptr; }
};
