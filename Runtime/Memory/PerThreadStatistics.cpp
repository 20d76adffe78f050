#include "Runtime/Memory/PerThreadStatistics.h"

#include <pthread.h>

namespace {

// Threads take the lowest free slot index at their first update and give it back when they end;
// threads beyond the slots, and a thread whose index was given back while it still frees memory in its
// last moments, share the last slot, which is updated with atomic additions.
constexpr int kSharedSlot = PerThreadStatistics::kSlots - 1;
constexpr int kOwnSlots = kSharedSlot;

std::atomic<uint64_t> g_SlotsTaken[(kOwnSlots + 63) / 64];
std::atomic<int32_t> g_HighestSlot{0};
std::atomic<uint32_t> g_Generation[PerThreadStatistics::kSlots];
pthread_key_t g_ReleaseKey;
pthread_once_t g_ReleaseKeyOnce = PTHREAD_ONCE_INIT;

using Statistics = PerThreadStatistics;

void ReleaseSlot(void*) {
    int index = Statistics::t_StatisticsSlot.index;
    Statistics::t_StatisticsSlot.index = kSharedSlot;
    if (index >= 0 && index < kOwnSlots) {
        g_SlotsTaken[index / 64].fetch_and(~(uint64_t(1) << (index % 64)), std::memory_order_release);
    }
}

void MakeReleaseKey() {
    pthread_key_create(&g_ReleaseKey, &ReleaseSlot);
}

int TakeSlot() {
    pthread_once(&g_ReleaseKeyOnce, &MakeReleaseKey);
    for (int word = 0; word < (kOwnSlots + 63) / 64; ++word) {
        uint64_t taken = g_SlotsTaken[word].load(std::memory_order_relaxed);
        for (;;) {
            uint64_t free = ~taken;
            int bit = free == 0 ? 64 : __builtin_ctzll(free);
            int index = word * 64 + bit;
            if (bit == 64 || index >= kOwnSlots) {
                break;
            }
            // Acquire: the thread that had the slot before is done with it.
            if (g_SlotsTaken[word].compare_exchange_weak(taken, taken | (uint64_t(1) << bit), std::memory_order_acquire,
                                                         std::memory_order_relaxed)) {
                int highest = g_HighestSlot.load(std::memory_order_relaxed);
                while (highest < index &&
                       !g_HighestSlot.compare_exchange_weak(highest, index, std::memory_order_relaxed)) {
                }
                Statistics::t_StatisticsSlot.generation =
                    g_Generation[index].fetch_add(1, std::memory_order_relaxed) + 1;
                // A non-null value makes the key's destructor run when the thread ends.
                pthread_setspecific(g_ReleaseKey, &Statistics::t_StatisticsSlot);
                return index;
            }
        }
    }
    return kSharedSlot;
}

int CurrentSlot() {
    if (Statistics::t_StatisticsSlot.index < 0) {
        Statistics::t_StatisticsSlot.index = TakeSlot();
    }
    return Statistics::t_StatisticsSlot.index;
}

int SlotsInUse() {
    return g_HighestSlot.load(std::memory_order_relaxed) + 1;
}

} // namespace

constinit thread_local PerThreadStatistics::ThreadSlot PerThreadStatistics::t_StatisticsSlot;

int64_t PerThreadStatistics::SumOthers(int slot) const {
    int64_t sum = slot != kSharedSlot ? m_Slots[kSharedSlot].used.load(std::memory_order_relaxed) : 0;
    for (int i = 0, end = SlotsInUse(); i < end; ++i) {
        sum += i != slot ? m_Slots[i].used.load(std::memory_order_relaxed) : 0;
    }
    return sum;
}

void PerThreadStatistics::RaisePeak(int64_t total) {
    if (total <= 0) {
        return;
    }
    uint64_t peak = m_Peak.load(std::memory_order_relaxed);
    while (uint64_t(total) > peak && !m_Peak.compare_exchange_weak(peak, uint64_t(total), std::memory_order_relaxed)) {
    }
}

void PerThreadStatistics::AddSlow(int64_t usedDelta, int32_t countDelta) {
    int index = CurrentSlot();
    Slot& slot = m_Slots[index];
    if (index == kSharedSlot) {
        int64_t own = slot.used.fetch_add(usedDelta, std::memory_order_relaxed) + usedDelta;
        slot.count.fetch_add(countDelta, std::memory_order_relaxed);
        if (usedDelta > 0) {
            RaisePeak(own + SumOthers(index));
        }
        return;
    }
    // The slot's only writer: a load and a store, no read-modify-write.
    int64_t own = slot.used.load(std::memory_order_relaxed) + usedDelta;
    slot.used.store(own, std::memory_order_relaxed);
    slot.count.store(slot.count.load(std::memory_order_relaxed) + countDelta, std::memory_order_relaxed);

    int32_t writer = m_LastWriter.load(std::memory_order_relaxed);
    bool look = false;
    bool claim = false;
    if (slot.generation != Statistics::t_StatisticsSlot.generation) {
        // A new thread on this slot: nothing it knows is current.
        slot.generation = Statistics::t_StatisticsSlot.generation;
        slot.interleaved = false;
        look = claim = true;
    } else if (!slot.interleaved) {
        if (writer == index) {
            slot.calm += slot.calm < kCalm ? 1 : 0;
        } else if (slot.calm >= kCalm) {
            look = claim = true; // another thread's run has ended: look at once
        } else {
            // Met another writer soon after the last look: stop writing the shared word, look once now.
            slot.interleaved = true;
            slot.calm = 0;
            look = true;
        }
    } else if (writer != slot.lastSeen) {
        slot.calm = 0; // a thread has claimed the word since: its run has ended, so look
        look = true;
    } else if (++slot.calm >= kCalm) {
        slot.interleaved = false; // nobody else wrote for a while
        look = claim = true;
    } else if (++slot.skipped >= kCalm) {
        look = true;
    }
    slot.lastSeen = writer;
    if (look) {
        if (claim) {
            if (writer != index) {
                m_LastWriter.store(index, std::memory_order_relaxed);
            }
            slot.lastSeen = index;
            slot.calm = 0;
        }
        slot.skipped = 0;
        slot.others = SumOthers(index);
    }
    if (usedDelta > 0) {
        RaisePeak(own + slot.others);
    }
}

size_t PerThreadStatistics::GetUsed() const {
    int64_t sum = m_Slots[kSharedSlot].used.load(std::memory_order_relaxed);
    for (int i = 0, end = SlotsInUse(); i < end; ++i) {
        sum += m_Slots[i].used.load(std::memory_order_relaxed);
    }
    return sum > 0 ? size_t(sum) : 0;
}

uint32_t PerThreadStatistics::GetCount() const {
    int64_t sum = m_Slots[kSharedSlot].count.load(std::memory_order_relaxed);
    for (int i = 0, end = SlotsInUse(); i < end; ++i) {
        sum += m_Slots[i].count.load(std::memory_order_relaxed);
    }
    return sum > 0 ? uint32_t(sum) : 0;
}

size_t PerThreadStatistics::GetPeak() const {
    size_t peak = size_t(m_Peak.load(std::memory_order_relaxed));
    size_t used = GetUsed();
    return used > peak ? used : peak;
}
