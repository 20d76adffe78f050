#include "Platform/Reactive/VirtualTimeScheduler.h"

#include <limits>

namespace Reactive {

Ticks VirtualTimeScheduler::get_Now() {
    std::lock_guard lock(m_Gate);
    return m_Clock;
}

void VirtualTimeScheduler::Schedule(ScheduledItem* item, System::TimeSpan dueTime) {
    Internal::RequireArgument(item, "item");
    std::lock_guard lock(m_Gate);
    m_Queue.Push(item, m_Clock + Internal::DueTicks(dueTime));
}

ScheduledItem* VirtualTimeScheduler::TakeDue(Ticks limit) {
    std::lock_guard lock(m_Gate);
    DropCancelled();
    if (m_Queue.IsEmpty() || m_Queue.NextDueTime() > limit) {
        return nullptr;
    }
    const Ticks due = m_Queue.NextDueTime();
    if (due > m_Clock) {
        m_Clock = due;
    }
    return m_Queue.Pop();
}

void VirtualTimeScheduler::AdvanceTo(Ticks time) {
    while (ScheduledItem* item = TakeDue(time)) {
        item->Run();
    }
    std::lock_guard lock(m_Gate);
    if (time > m_Clock) {
        m_Clock = time;
    }
}

void VirtualTimeScheduler::AdvanceBy(System::TimeSpan time) {
    AdvanceTo(get_Now() + time.get_Ticks());
}

void VirtualTimeScheduler::Start() {
    while (ScheduledItem* item = TakeDue(std::numeric_limits<Ticks>::max())) {
        item->Run();
    }
}

void VirtualTimeScheduler::DropCancelled() {
    while (!m_Queue.IsEmpty() && m_Queue.head->IsCancelled()) {
        m_Queue.Pop();
    }
}

bool VirtualTimeScheduler::HasPending() {
    std::lock_guard lock(m_Gate);
    DropCancelled();
    return !m_Queue.IsEmpty();
}

} // namespace Reactive
