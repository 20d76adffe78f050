#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// Used bytes and live block count of one allocator, kept in one slot per thread so that allocating and
// freeing on several threads writes no line that another thread writes. The figures are the sums over
// the slots: exact whenever no thread is between two updates. A block freed on another thread than the
// one that allocated it moves that thread's slot below zero; only the sum means anything.
//
// The peak is the highest sum reached. A thread knows the other slots' sum from its last look and looks
// again when another thread has written since (the last writer is one shared word, written only when
// the writer changes); so while one thread at a time allocates, in runs of a few hundred requests or
// more, the peak is exact. Threads that keep interleaving would write that word on every request, so a
// thread that meets another one soon after its last look stops writing it and looks only every few
// hundred requests, until it has seen no other writer for as long; meanwhile the peak is the highest
// sum those looks saw (and never below the current use).
class PerThreadStatistics {
public:
    static constexpr int kSlots = 128;
    // Requests without meeting another writer after which a thread counts as running alone.
    static constexpr uint32_t kCalm = 256;

    PerThreadStatistics() = default;
    PerThreadStatistics(const PerThreadStatistics&) = delete;
    PerThreadStatistics& operator=(const PerThreadStatistics&) = delete;

    // On the calling thread's slot. The common case (the thread has its own slot and was the last to
    // write) is inline.
    void Add(int64_t usedDelta, int32_t countDelta) {
        const ThreadSlot& thread = t_StatisticsSlot;
        if (thread.index >= 0 && thread.index < kSlots - 1) {
            Slot& slot = m_Slots[thread.index];
            if (slot.generation == thread.generation && !slot.interleaved &&
                m_LastWriter.load(std::memory_order_relaxed) == thread.index) {
                int64_t own = slot.used.load(std::memory_order_relaxed) + usedDelta;
                slot.used.store(own, std::memory_order_relaxed);
                slot.count.store(slot.count.load(std::memory_order_relaxed) + countDelta, std::memory_order_relaxed);
                slot.calm += slot.calm < kCalm ? 1 : 0;
                if (usedDelta > 0 && own + slot.others > int64_t(m_Peak.load(std::memory_order_relaxed))) {
                    RaisePeak(own + slot.others);
                }
                return;
            }
        }
        AddSlow(usedDelta, countDelta);
    }

    // The calling thread's slot index (-1 until its first update) and which holder of that index it is.
    struct ThreadSlot {
        int index = -1;
        uint32_t generation = 0;
    };
    static constinit thread_local ThreadSlot t_StatisticsSlot;

    size_t GetUsed() const;
    uint32_t GetCount() const;
    // Never below the current use, which a look may have missed while threads interleaved.
    size_t GetPeak() const;

private:
    struct alignas(64) Slot {
        std::atomic<int64_t> used{0};
        std::atomic<int64_t> count{0};
        // Below: read and written only by the slot's thread.
        int64_t others = 0;      // the other slots' used sum at this thread's last look
        uint32_t generation = 0; // which thread those belong to (a slot passes on when its thread ends)
        uint32_t calm = 0;       // requests since this thread last met another writer
        uint32_t skipped = 0;    // requests since the last look while interleaved
        int32_t lastSeen = -1;   // the last writer as this thread last saw it
        bool interleaved = false;
    };

    void AddSlow(int64_t usedDelta, int32_t countDelta);
    int64_t SumOthers(int slot) const;
    void RaisePeak(int64_t total);

    Slot m_Slots[kSlots];
    std::atomic<int32_t> m_LastWriter{-1};
    std::atomic<uint64_t> m_Peak{0};
};
