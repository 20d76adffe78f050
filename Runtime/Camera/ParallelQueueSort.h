#pragma once

// The deferred paths' opaque sort: an introsort of render-queue entries in place that hands the smaller
// part of a partition to one of four job slots while slots are free and the part is large enough, so
// the sort runs on several workers while the main thread prepares the G-buffer pass.
//
// Use: Create, Sort on the calling thread, then schedule Finish as a job (it waits for every slot job
// and frees the record); wait on that job's fence before reading the entries.

#include "Runtime/Camera/RenderQueueEntry.h"
#include "Runtime/Jobs/JobTypes.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

// The deferred shading path's entry order (true when a draws before b): sorting value, queue, the top 8
// bits of the distance when sorting by distance, lightmaps ascending, static batch descending, material
// instance identifier, then distance descending (nearer first).
bool CompareDeferredQueueEntries(bool sortByDistance, const RenderQueueEntry& a, const RenderQueueEntry& b);
// The same keys three-way, for orders that break its ties further: negative when a draws first,
// positive when b does, 0 when every key is equal.
int32_t CompareDeferredEntryKeys(bool sortByDistance, const RenderQueueEntry& a, const RenderQueueEntry& b);

struct ParallelQueueSort {
    using Compare = bool (*)(bool sortByDistance, const RenderQueueEntry& a, const RenderQueueEntry& b);

    static constexpr int32_t kMaxJobs = 4;
    // Ranges of at most this many entries get insertion sort.
    static constexpr ptrdiff_t kInsertionSortMax = 31;
    // Only parts of at least this many entries go to a job.
    static constexpr ptrdiff_t kMinJobPart = 32;

    struct Slot {
        ParallelQueueSort* record = nullptr;
        RenderQueueEntry* first = nullptr;
        RenderQueueEntry* last = nullptr;
        int32_t depthBudget = 0;
        bool sortByDistance = false;
        JobFence fence;
    };

    Slot slots[kMaxJobs];
    // Index of the last claimed slot; -1 before any claim, clamped to allowedJobs once exhausted.
    std::atomic<int32_t> slotCounter{-1};
    int32_t allowedJobs = 0;
    Compare compare = nullptr;

    // floor(log2(count)) - 5 clamped to 0..4: no job under 64 entries, four from 512.
    static int32_t AllowedJobs(size_t count);
    // A record for sorting `count` entries, allocated with the temporary job label.
    static ParallelQueueSort* Create(size_t count, Compare compare);
    // Sorts [first, last) in place; depthBudget is the entry count at the top level.
    static void Sort(ParallelQueueSort* record, RenderQueueEntry* first, RenderQueueEntry* last, int32_t depthBudget,
                     bool sortByDistance);
    // Job body: waits for every claimed slot's job, then frees the record.
    static void Finish(void* record);

    // Create, Sort and schedule Finish into `fence` in one (nothing for an empty range).
    static void Start(JobFence& fence, RenderQueueEntry* first, RenderQueueEntry* last, bool sortByDistance,
                      Compare compare);
};
