#include "Runtime/Jobs/JobBatchCollector.h"

#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Jobs/JobQueueInternal.h"
#include "Runtime/Logging/Assert.h"
#include "Runtime/Memory/MemoryManager.h"

#include <algorithm>
#include <new>

JobBatchCollector::JobBatchCollector(int32_t flags, int32_t batchSize, JobQueue* queue)
    : m_Queue(queue != nullptr ? queue : GetJobQueue()), m_Flags(flags) {
    if (batchSize == -2) {
        m_BatchSize = std::max<uint32_t>(m_Queue->GetWorkerCount(), 1);
    } else if (batchSize <= 0) {
        m_BatchSize = 0;
    } else {
        m_BatchSize = static_cast<uint32_t>(batchSize);
    }
}

JobBatchCollector::~JobBatchCollector() {
    Flush();
}

void JobBatchCollector::ScheduleJob(JobFence& fence, JobFunc function, void* userData, const JobFence& dependency) {
    SyncFence(fence);
    JobGroup* group = m_Queue->AllocateGroup(1, dependency, m_Flags);
    TaggedPointer s = group->state.Load();
    JobNode* job = static_cast<JobNode*>(s.pointer);
    job->function = reinterpret_cast<void*>(function);
    job->userData = userData;
    job->index = 0;
    group->type.store(kGroupDeferred);
    // The deferred queue's reference is taken now: the group is as good as queued.
    group->count.fetch_add(kQueueReference);
    fence.group = group;
    fence.version = static_cast<uint32_t>(s.tag) + 2;

    AppendToList(m_First, m_Last, group->node);
    if (++m_Count == m_BatchSize) {
        Flush();
    }
}

void JobBatchCollector::Flush() {
    if (m_Count == 0) {
        return;
    }
    m_Queue->m_PendingJobs.fetch_add(static_cast<int32_t>(m_Count));
    m_Queue->m_Deferred->EnqueueAll(m_First, m_Last);
    m_Queue->WakeWorkers(m_Count);
    m_First = m_Last = nullptr;
    m_Count = 0;
}

struct JobFenceGroup::Record {
    JobQueue* queue;
    uint32_t capacity;
    uint32_t count;
    uint64_t reserved[2];
    JobFence fences[1]; // capacity of them
};

static_assert(sizeof(JobFence) == 16);

void JobFenceGroup::Begin(JobFence& fence, uint32_t capacity, JobQueue* queue) {
    SyncFence(fence);
    size_t bytes = size_t(capacity) * 16 + 32;
    m_Record = static_cast<Record*>(ENGINE_MALLOC_ALIGNED(kMemTempJobAlloc, std::max(bytes, sizeof(Record)), 16));
    m_Record->queue = queue != nullptr ? queue : GetJobQueue();
    m_Record->capacity = capacity;
    m_Record->count = 0;
    for (uint32_t i = 0; i < std::max<uint32_t>(capacity, 1); ++i) {
        new (&m_Record->fences[i]) JobFence();
    }
}

void JobFenceGroup::Add(JobFence& fence, JobForEachFunc function, void* userData, uint32_t count,
                        const JobFence& dependency, JobFunc combine, int32_t flags) {
    m_Record->queue->ScheduleJobForEach(fence, function, userData, count, dependency, combine, flags);
    // Past the capacity the group still runs, but Close does not wait for it.
    VESPRIN_ASSERT(m_Record->count < m_Record->capacity, "JobFenceGroup holds at most %u fences", m_Record->capacity);
    if (m_Record->count < m_Record->capacity) {
        m_Record->fences[m_Record->count++] = fence;
    }
}

void JobFenceGroup::WaitAllAndFree(void* data) {
    Record* record = static_cast<Record*>(data);
    for (uint32_t i = 0; i < record->count; ++i) {
        SyncFence(record->fences[i]);
    }
    ENGINE_FREE(kMemTempJobAlloc, record);
}

void JobFenceGroup::Close(JobFence& fence, int32_t flags) {
    Record* record = m_Record;
    m_Record = nullptr;
    JobFence first = record->count > 0 ? record->fences[0] : JobFence();
    record->queue->ScheduleJob(fence, &JobFenceGroup::WaitAllAndFree, record, first, flags);
}
