#pragma once

#include "Runtime/Jobs/JobTypes.h"

#include <cstdint>

class JobQueue;
struct AtomicNode;

// Collects one-job groups and hands them to the deferred queue in batches, so that many small jobs
// cost one queue operation and one round of wake-ups. batchSize -2: the worker count (at least 1);
// -1: only on Flush or destruction.
class JobBatchCollector {
public:
    JobBatchCollector(int32_t flags, int32_t batchSize, JobQueue* queue = nullptr);
    ~JobBatchCollector();
    JobBatchCollector(const JobBatchCollector&) = delete;
    JobBatchCollector& operator=(const JobBatchCollector&) = delete;

    // Waits for `fence` if set, then collects one job after `dependency` (none: the collector's default)
    // and makes `fence` refer to it.
    void ScheduleJob(JobFence& fence, JobFunc function, void* userData, const JobFence& dependency);
    void Flush();

    uint32_t GetCollectedCount() const { return m_Count; }

private:
    JobQueue* m_Queue;
    int32_t m_Flags;
    uint32_t m_BatchSize; // 0: only on Flush
    uint32_t m_Count = 0;
    AtomicNode* m_First = nullptr;
    AtomicNode* m_Last = nullptr;
};

// A set of for-each groups that one fence can wait for: Begin, Add up to `capacity` groups, Close.
class JobFenceGroup {
public:
    // Waits for `fence` if set and reserves room for `capacity` fences.
    void Begin(JobFence& fence, uint32_t capacity, JobQueue* queue = nullptr);
    // Schedules a for-each group (as ScheduleJobForEachAfter) and keeps its fence.
    void Add(JobFence& fence, JobForEachFunc function, void* userData, uint32_t count, const JobFence& dependency,
             JobFunc combine, int32_t flags);
    // Schedules one job, after the first kept fence, that waits for all of them and releases the
    // record; `fence` then refers to that job.
    void Close(JobFence& fence, int32_t flags);

private:
    struct Record;
    static void WaitAllAndFree(void* record);
    Record* m_Record = nullptr;
};
