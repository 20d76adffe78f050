#include "Platform/ScriptRuntime/System/Threading/Monitor.h"

#include <gc.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

// The lock word of an object points to its monitor record, made on first use. Records live in native
// memory; a record whose object was collected is freed by a later sweep.
struct ScriptMonitorAccess {
    static uintptr_t* Word(System::Object* object) { return &object->m_Monitor; }
};

namespace System::Threading {

namespace {

struct Waiter {
    Waiter* next = nullptr;
    bool signalled = false;
};

struct MonitorRecord {
    void* link = nullptr; // the object; the collector clears it once the object is gone
    MonitorRecord* nextRecord = nullptr;
    std::mutex mutex;
    std::condition_variable entry;
    std::condition_variable pulse;
    const void* owner = nullptr;
    int32_t recursion = 0;
    int32_t busy = 0; // threads inside an operation on the record
    Waiter* waiters = nullptr;
};

struct RecordTable {
    std::mutex mutex;
    MonitorRecord* records = nullptr;
    size_t count = 0;
    size_t sweepAt = 64;
};

RecordTable& Records() {
    static RecordTable* table = new RecordTable(); // never destroyed: threads may lock during exit
    return *table;
}

thread_local char t_Self;

const void* Self() {
    return &t_Self;
}

void Sweep(RecordTable& table) {
    MonitorRecord** at = &table.records;
    while (MonitorRecord* record = *at) {
        bool idle;
        {
            std::lock_guard lock(record->mutex);
            idle = GC_call_with_alloc_lock([](void* r) -> void* { return static_cast<MonitorRecord*>(r)->link; },
                                           record) == nullptr &&
                   record->owner == nullptr && record->busy == 0 && record->waiters == nullptr;
        }
        if (idle) {
            *at = record->nextRecord;
            delete record;
            --table.count;
        } else {
            at = &record->nextRecord;
        }
    }
    table.sweepAt = table.count * 2 + 64;
}

MonitorRecord* RecordOf(Object* object) {
    if (object == nullptr) {
        ScriptRaise(ScriptArgumentNullException("obj"));
    }
    uintptr_t* word = ScriptMonitorAccess::Word(object);
    uintptr_t existing = __atomic_load_n(word, __ATOMIC_ACQUIRE);
    if (existing != 0) {
        return reinterpret_cast<MonitorRecord*>(existing);
    }
    auto* record = new MonitorRecord();
    uintptr_t expected = 0;
    if (!__atomic_compare_exchange_n(word, &expected, reinterpret_cast<uintptr_t>(record), false, __ATOMIC_ACQ_REL,
                                     __ATOMIC_ACQUIRE)) {
        delete record;
        return reinterpret_cast<MonitorRecord*>(expected);
    }
    record->link = object;
    // Cleared only after the object's finaliser has run, which may still lock it.
    GC_register_long_link(&record->link, object);
    RecordTable& table = Records();
    std::lock_guard lock(table.mutex);
    if (table.count >= table.sweepAt) {
        Sweep(table);
    }
    record->nextRecord = table.records;
    table.records = record;
    ++table.count;
    return record;
}

[[noreturn]] void RaiseNotHeld() {
    ScriptThrow<SynchronizationLockException>(
        "Object synchronization method was called from an unsynchronized block of code.");
}

// Takes the lock for `self` within the time-out (-1: no limit); `lock` holds the record's mutex.
bool Acquire(MonitorRecord* record, std::unique_lock<std::mutex>& lock, int32_t millisecondsTimeout) {
    auto free = [&] { return record->owner == nullptr; };
    if (millisecondsTimeout < 0) {
        record->entry.wait(lock, free);
    } else if (!record->entry.wait_for(lock, std::chrono::milliseconds(millisecondsTimeout), free)) {
        return false;
    }
    record->owner = Self();
    return true;
}

bool Enter(Object* object, int32_t millisecondsTimeout) {
    if (millisecondsTimeout < -1) {
        ScriptThrow<ArgumentOutOfRangeException>("Number must be either non-negative and less than or equal to "
                                                 "Int32.MaxValue or -1.",
                                                 "millisecondsTimeout");
    }
    MonitorRecord* record = RecordOf(object);
    std::unique_lock lock(record->mutex);
    if (record->owner == Self()) {
        ++record->recursion;
        return true;
    }
    ++record->busy;
    bool taken = Acquire(record, lock, millisecondsTimeout);
    --record->busy;
    if (taken) {
        record->recursion = 1;
    }
    return taken;
}

} // namespace

void Monitor::Enter(Object* object) {
    Threading::Enter(object, -1);
}

bool Monitor::TryEnter(Object* object, int32_t millisecondsTimeout) {
    return Threading::Enter(object, millisecondsTimeout);
}

void Monitor::Exit(Object* object) {
    MonitorRecord* record = RecordOf(object);
    std::unique_lock lock(record->mutex);
    if (record->owner != Self()) {
        RaiseNotHeld();
    }
    if (--record->recursion == 0) {
        record->owner = nullptr;
        lock.unlock();
        record->entry.notify_one();
    }
}

bool Monitor::IsEntered(Object* object) {
    MonitorRecord* record = RecordOf(object);
    std::lock_guard lock(record->mutex);
    return record->owner == Self();
}

bool Monitor::Wait(Object* object, int32_t millisecondsTimeout) {
    MonitorRecord* record = RecordOf(object);
    std::unique_lock lock(record->mutex);
    if (record->owner != Self()) {
        RaiseNotHeld();
    }
    int32_t recursion = record->recursion;
    Waiter waiter;
    Waiter** tail = &record->waiters;
    while (*tail != nullptr) {
        tail = &(*tail)->next;
    }
    *tail = &waiter;
    ++record->busy;
    record->owner = nullptr;
    record->recursion = 0;
    record->entry.notify_one();
    auto signalled = [&] { return waiter.signalled; };
    if (millisecondsTimeout < 0) {
        record->pulse.wait(lock, signalled);
    } else {
        record->pulse.wait_for(lock, std::chrono::milliseconds(millisecondsTimeout), signalled);
    }
    if (!waiter.signalled) {
        for (Waiter** at = &record->waiters; *at != nullptr; at = &(*at)->next) {
            if (*at == &waiter) {
                *at = waiter.next;
                break;
            }
        }
    }
    Acquire(record, lock, -1);
    --record->busy;
    record->recursion = recursion;
    return waiter.signalled;
}

void Monitor::Pulse(Object* object) {
    MonitorRecord* record = RecordOf(object);
    std::lock_guard lock(record->mutex);
    if (record->owner != Self()) {
        RaiseNotHeld();
    }
    if (Waiter* first = record->waiters) {
        record->waiters = first->next;
        first->signalled = true;
        record->pulse.notify_all();
    }
}

void Monitor::PulseAll(Object* object) {
    MonitorRecord* record = RecordOf(object);
    std::lock_guard lock(record->mutex);
    if (record->owner != Self()) {
        RaiseNotHeld();
    }
    for (Waiter* waiter = record->waiters; waiter != nullptr; waiter = waiter->next) {
        waiter->signalled = true;
    }
    record->waiters = nullptr;
    record->pulse.notify_all();
}

} // namespace System::Threading
