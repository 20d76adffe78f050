// Introsort: partitions shrink the depth budget to three quarters each; a range whose budget runs out is
// finished by heap sort, so the worst case stays n log n. Of each partition the smaller part goes to a free
// job slot (or a recursive call) and the larger is continued in the loop, which bounds the stack depth.

#include "Runtime/Camera/ParallelQueueSort.h"

#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Shaders/Materials/Material.h"

#include <algorithm>
#include <bit>
#include <new>
#include <utility>

namespace {

using Entry = RenderQueueEntry;

// Any order through the record's function pointer.
struct IndirectLess {
    ParallelQueueSort::Compare compare;
    bool sortByDistance;
    bool operator()(const Entry& a, const Entry& b) const { return compare(sortByDistance, a, b); }
};

// The deferred order itself, which the compiler can inline.
struct DeferredLess {
    bool sortByDistance;
    bool operator()(const Entry& a, const Entry& b) const { return CompareDeferredQueueEntries(sortByDistance, a, b); }
};

template <class Less>
Entry* MedianOfThree(Entry* a, Entry* b, Entry* c, const Less& less) {
    if (less(*a, *b)) {
        return less(*b, *c) ? b : (less(*a, *c) ? c : a);
    }
    return less(*a, *c) ? a : (less(*b, *c) ? c : b);
}

template <class Less>
Entry* ChoosePivot(Entry* first, Entry* last, const Less& less) {
    const ptrdiff_t count = last - first;
    Entry* middle = first + count / 2;
    Entry* back = last - 1;
    if (count <= 64) {
        return MedianOfThree(first, middle, back, less);
    }
    const ptrdiff_t step = count / 8;
    Entry* a = MedianOfThree(first, first + step, first + 2 * step, less);
    Entry* b = MedianOfThree(middle - step, middle, middle + step, less);
    Entry* c = MedianOfThree(back - 2 * step, back - step, back, less);
    return MedianOfThree(a, b, c, less);
}

// The pivot is moved to the end; both scans stop on entries equal to it, so runs of equal entries split
// evenly. Answers the pivot's final place: [first, p) are not after it, (p, last) not before it.
template <class Less>
Entry* Partition(Entry* first, Entry* last, const Less& less) {
    Entry* back = last - 1;
    std::swap(*ChoosePivot(first, last, less), *back);
    const Entry& pivot = *back;
    Entry* i = first;
    Entry* j = back - 1;
    for (;;) {
        while (i < back && less(*i, pivot)) {
            ++i;
        }
        while (j > first && less(pivot, *j)) {
            --j;
        }
        if (i >= j) {
            break;
        }
        std::swap(*i, *j);
        ++i;
        --j;
    }
    std::swap(*i, *back);
    return i;
}

template <class Less>
void InsertionSort(Entry* first, Entry* last, const Less& less) {
    for (Entry* i = first + 1; i < last; ++i) {
        if (!less(*i, *(i - 1))) {
            continue;
        }
        Entry value = *i;
        Entry* j = i;
        do {
            *j = *(j - 1);
            --j;
        } while (j > first && less(value, *(j - 1)));
        *j = value;
    }
}

void SortSlotJob(void* data) {
    auto& slot = *static_cast<ParallelQueueSort::Slot*>(data);
    ParallelQueueSort::Sort(slot.record, slot.first, slot.last, slot.depthBudget, slot.sortByDistance);
}

// A free slot index, or -1 when all allowed slots are taken.
int32_t ClaimSlot(ParallelQueueSort& record) {
    if (record.allowedJobs <= 0) {
        return -1;
    }
    const int32_t slot = record.slotCounter.fetch_add(1, std::memory_order_acq_rel) + 1;
    if (slot < record.allowedJobs) {
        return slot;
    }
    record.slotCounter.store(record.allowedJobs, std::memory_order_release);
    return -1;
}

template <class Less>
void SortRange(ParallelQueueSort& record, Entry* first, Entry* last, int32_t depthBudget, bool sortByDistance,
               const Less& less) {
    while (last - first > ParallelQueueSort::kInsertionSortMax) {
        if (depthBudget <= 0) {
            std::make_heap(first, last, less);
            std::sort_heap(first, last, less);
            return;
        }
        depthBudget = depthBudget / 4 + depthBudget / 2;
        Entry* pivot = Partition(first, last, less);
        Entry* smallFirst = first;
        Entry* smallLast = pivot;
        if (pivot - first < last - (pivot + 1)) {
            first = pivot + 1;
        } else {
            smallFirst = pivot + 1;
            smallLast = last;
            last = pivot;
        }
        const int32_t slotIndex = smallLast - smallFirst >= ParallelQueueSort::kMinJobPart ? ClaimSlot(record) : -1;
        if (slotIndex >= 0) {
            ParallelQueueSort::Slot& slot = record.slots[slotIndex];
            slot.record = &record;
            slot.first = smallFirst;
            slot.last = smallLast;
            slot.depthBudget = depthBudget;
            slot.sortByDistance = sortByDistance;
            ScheduleJobAlone(slot.fence, &SortSlotJob, &slot);
        } else {
            SortRange(record, smallFirst, smallLast, depthBudget, sortByDistance, less);
        }
    }
    if (last - first > 1) {
        InsertionSort(first, last, less);
    }
}

} // namespace

int32_t CompareDeferredEntryKeys(bool sortByDistance, const RenderQueueEntry& a, const RenderQueueEntry& b) {
    if (a.sortingValue != b.sortingValue) {
        return a.sortingValue < b.sortingValue ? -1 : 1;
    }
    if (a.queue != b.queue) {
        return a.queue < b.queue ? -1 : 1;
    }
    if (sortByDistance) {
        const uint32_t ka = std::bit_cast<uint32_t>(a.sortDistance) >> 24;
        const uint32_t kb = std::bit_cast<uint32_t>(b.sortDistance) >> 24;
        if (ka != kb) {
            return ka < kb ? -1 : 1;
        }
    }
    if (a.lightmapIndices != b.lightmapIndices) {
        return a.lightmapIndices < b.lightmapIndices ? -1 : 1;
    }
    if (a.staticBatchIndex != b.staticBatchIndex) {
        return a.staticBatchIndex > b.staticBatchIndex ? -1 : 1;
    }
    if (a.material != b.material) {
        return a.material->GetInstanceID() < b.material->GetInstanceID() ? -1 : 1;
    }
    if (a.sortDistance > b.sortDistance) {
        return -1;
    }
    return b.sortDistance > a.sortDistance ? 1 : 0;
}

bool CompareDeferredQueueEntries(bool sortByDistance, const RenderQueueEntry& a, const RenderQueueEntry& b) {
    return CompareDeferredEntryKeys(sortByDistance, a, b) < 0;
}

int32_t ParallelQueueSort::AllowedJobs(size_t count) {
    if (count == 0) {
        return 0;
    }
    const int32_t log = int32_t(std::bit_width(count)) - 1;
    return std::clamp(log - 5, 0, kMaxJobs);
}

ParallelQueueSort* ParallelQueueSort::Create(size_t count, Compare compare) {
    void* memory =
        EngineAllocate(sizeof(ParallelQueueSort), kMemTempJobAlloc, alignof(ParallelQueueSort), "", __LINE__);
    auto* record = new (memory) ParallelQueueSort();
    // Without a job pool everything is sorted on the calling thread.
    record->allowedJobs = GetJobQueue() != nullptr ? AllowedJobs(count) : 0;
    record->compare = compare;
    return record;
}

void ParallelQueueSort::Sort(ParallelQueueSort* record, RenderQueueEntry* first, RenderQueueEntry* last,
                             int32_t depthBudget, bool sortByDistance) {
    if (record->compare == &CompareDeferredQueueEntries) {
        SortRange(*record, first, last, depthBudget, sortByDistance, DeferredLess{sortByDistance});
    } else {
        SortRange(*record, first, last, depthBudget, sortByDistance, IndirectLess{record->compare, sortByDistance});
    }
}

void ParallelQueueSort::Finish(void* data) {
    auto* record = static_cast<ParallelQueueSort*>(data);
    // A slot is claimed only by the calling thread's Sort or by an earlier slot's job, so once the
    // earlier fences are done the later slots are written.
    for (Slot& slot : record->slots) {
        if (!slot.fence.IsEmpty()) {
            SyncFence(slot.fence);
        }
    }
    record->~ParallelQueueSort();
    EngineFree(record, kMemTempJobAlloc);
}

void ParallelQueueSort::Start(JobFence& fence, RenderQueueEntry* first, RenderQueueEntry* last, bool sortByDistance,
                              Compare compare) {
    const ptrdiff_t count = last - first;
    if (count <= 0) {
        return;
    }
    ParallelQueueSort* record = Create(size_t(count), compare);
    Sort(record, first, last, int32_t(count), sortByDistance);
    if (GetJobQueue() != nullptr) {
        ScheduleJobAlone(fence, &Finish, record);
    } else {
        Finish(record);
    }
}
