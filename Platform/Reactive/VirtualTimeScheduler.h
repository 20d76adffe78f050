#pragma once

#include "Platform/Reactive/IScheduler.h"

#include <mutex>

namespace Reactive {

// A scheduler whose clock moves only when told to, for tests: work runs inside AdvanceTo, AdvanceBy and
// Start, on the calling thread, in due-time order, with the clock set to each item's due time while it
// runs; cancelled work neither runs nor moves the clock. Errors of work leave the advancing call.
class VirtualTimeScheduler final : public System::Object, public IScheduler {
    SCRIPT_OBJECT(VirtualTimeScheduler, System::Object)

public:
    explicit VirtualTimeScheduler(Ticks initialClock = 0) : m_Clock(initialClock) {}

    Ticks get_Now() override;
    void Schedule(ScheduledItem* item, System::TimeSpan dueTime) override;

    // Runs every item due at or before `time`, then sets the clock to `time` (never backwards).
    void AdvanceTo(Ticks time);
    void AdvanceBy(System::TimeSpan time);
    // Runs items until none is left; the clock stops at the last one's due time.
    void Start();
    // Whether work that was not cancelled waits.
    bool HasPending();

private:
    // Next item due at or before `limit`, or null.
    ScheduledItem* TakeDue(Ticks limit);
    // Cancelled items at the front are dropped; those behind a live one wait until they reach the front.
    void DropCancelled();

    std::mutex m_Gate;
    Ticks m_Clock;
    ScheduledQueue m_Queue;
};

} // namespace Reactive
