#include "Runtime/Jobs/JobQueue.h"

#include "Platform/Shell/DeviceServices.h"
#include "Runtime/Jobs/JobQueueInternal.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Threads/Mutex.h"

#include <algorithm>
#include <new>

// How the pieces meet: a scheduled group holds its job chain in its state until it starts; starting
// takes the chain with one tagged compare-and-swap (so exactly one thread starts a group) and either
// pushes it onto the ready stack or, when the group depends on an unfinished group, prepends it to
// that group's waiting list. The thread that finishes a group's last job swaps its state to the next
// version, which hands it the waiting list: dependent jobs go to the ready stack, waiter markers get
// their semaphore signalled. Nodes and groups are recycled through lock-free pools and freed only when
// the last queue shuts down, because a thread that lost a race may still read a node it saw.

namespace {

AtomicStack* g_FreeGroups = nullptr;
AtomicStack* g_FreeJobNodes = nullptr;
int g_PoolUsers = 0;
Mutex g_PoolLock; // creation and destruction of the pools only
JobQueue* g_MainJobQueue = nullptr;

void WaiterMarker(void*) {}

// The job of a for-each group: calls the item function for claimed items until all are claimed.
void RunItemRange(void* data) {
    auto* group = static_cast<JobGroup*>(data);
    const uint32_t count = group->itemCount;
    const uint32_t step = group->itemsPerClaim;
    const JobForEachFunc function = group->forEach;
    void* const userData = group->forEachData;
    for (;;) {
        uint32_t start = group->nextItem.fetch_add(step, std::memory_order_relaxed);
        if (start >= count) {
            return;
        }
        uint32_t end = count - start < step ? count : start + step;
        for (uint32_t item = start; item < end; ++item) {
            function(userData, item);
        }
    }
}

// Rounds a worker (or a waiting main thread) looks for work before it sleeps: waking a sleeping
// thread costs more than a short job, and work often follows work.
constexpr int kSpinRounds = 4000;

// One per thread that sleeps in a wait; freed when the thread ends.
struct WaitRecord {
    PlatformSemaphore semaphore;
    WaitRecord() { semaphore.Create(); }
    ~WaitRecord() { semaphore.Destroy(); }
};

struct WaitRecordHolder {
    WaitRecord* record = nullptr;
    ~WaitRecordHolder() {
        if (record != nullptr) {
            record->~WaitRecord();
            ENGINE_FREE(kMemThread, record);
        }
    }
};

thread_local WaitRecordHolder t_WaitRecord;

WaitRecord* GetWaitRecord() {
    if (t_WaitRecord.record == nullptr) {
        void* memory = ENGINE_MALLOC_ALIGNED(kMemThread, sizeof(WaitRecord), 16);
        t_WaitRecord.record = new (memory) WaitRecord();
    }
    return t_WaitRecord.record;
}

void AcquirePools() {
    Mutex::AutoLock lock(g_PoolLock);
    if (g_PoolUsers++ == 0) {
        g_FreeGroups = AtomicStack::Create();
        g_FreeJobNodes = AtomicStack::Create();
    }
}

void ReleasePools() {
    Mutex::AutoLock lock(g_PoolLock);
    if (--g_PoolUsers != 0) {
        return;
    }
    for (AtomicNode* node = g_FreeGroups->PopAll(); node != nullptr;) {
        AtomicNode* next = node->Next();
        JobGroup* group = static_cast<JobGroup*>(node->Data(0));
        group->~JobGroup();
        ENGINE_FREE(kMemThread, group);
        ENGINE_FREE(kMemThread, node);
        node = next;
    }
    for (AtomicNode* node = g_FreeJobNodes->PopAll(); node != nullptr;) {
        AtomicNode* next = node->Next();
        ENGINE_FREE(kMemThread, node);
        node = next;
    }
    AtomicStack::Destroy(g_FreeGroups);
    AtomicStack::Destroy(g_FreeJobNodes);
    g_FreeGroups = g_FreeJobNodes = nullptr;
}

JobNode* AllocateJobNode() {
    if (AtomicNode* pooled = g_FreeJobNodes->Pop()) {
        return JobNode::From(pooled);
    }
    return new (ENGINE_MALLOC_ALIGNED(kMemThread, sizeof(JobNode), 16)) JobNode();
}

void FreeJobNode(JobNode* node) {
    g_FreeJobNodes->Push(node->AsAtomic());
}

void FreeGroupNode(JobGroup* group) {
    // The group travels with its node; payload word 0 leads back to it.
    group->node->SetData(0, group);
    g_FreeGroups->Push(group->node);
}

bool IsRealDependency(const JobGroup* dependency, const JobQueue* queue);

} // namespace

struct JobSystemInternal {
    static JobGroup* NoDependency(const JobQueue* q) { return q->m_NoDependency; }
    static AtomicStack* Ready(JobQueue* q) { return q->m_Ready; }

    // Prepends first..last to a running group's waiting list while its version is still `tag`.
    static bool PrependIfTag(JobGroup* group, uint64_t tag, JobNode* first, JobNode* last) {
        TaggedPointer current = group->state.Load();
        while (current.tag == tag) {
            last->SetNext(static_cast<JobNode*>(current.pointer));
            if (group->state.CompareAndSwap(current, {first->AsAtomic(), tag})) {
                return true;
            }
            current = group->state.Load();
        }
        return false;
    }

    static void PushReady(JobQueue* q, JobNode* first, JobNode* last) {
        q->m_Ready->PushAll(first->AsAtomic(), last->AsAtomic());
    }

    // Places a started group's job chain: ready when the dependency is done, otherwise behind it. A
    // dependency that has not started yet is started here (its chain then goes the same way).
    static void AttachChain(JobQueue* q, JobNode* first, JobNode* last, JobGroup* dependency,
                            uint32_t dependencyVersion) {
        for (;;) {
            if (!IsRealDependency(dependency, q)) {
                PushReady(q, first, last);
                return;
            }
            TaggedPointer s = dependency->state.Load();
            uint32_t v = static_cast<uint32_t>(s.tag);
            if (v == dependencyVersion - 2) {
                if (dependency->type.load() == kGroupMainThread) {
                    // Only the main thread may start it; whoever runs these jobs waits for it first.
                    PushReady(q, first, last);
                    return;
                }
                void* taken = s.pointer != nullptr ? dependency->state.TakeIfEqual(s.pointer, s.tag) : nullptr;
                if (taken != nullptr) {
                    // Nobody else holds the dependency's jobs now, so it cannot finish before we are behind it.
                    PrependIfTag(dependency, s.tag + 1, first, last);
                    first = static_cast<JobNode*>(taken);
                    last = dependency->lastJob;
                    JobGroup* next = dependency->dependency;
                    dependencyVersion = dependency->dependencyVersion;
                    dependency = next;
                }
                continue;
            }
            if (v == dependencyVersion - 1) {
                if (PrependIfTag(dependency, s.tag, first, last)) {
                    return;
                }
                continue;
            }
            PushReady(q, first, last);
            return;
        }
    }

    static void WaitForDependency(JobQueue* q, JobGroup* dependency, uint32_t dependencyVersion) {
        if (!GroupCycleDone(dependency, dependencyVersion) && dependency->type.load() != kGroupMainThread) {
            TaggedPointer s = dependency->state.Load();
            if (static_cast<uint32_t>(s.tag) == dependencyVersion - 2 && s.pointer != nullptr) {
                StartGroup(q, dependency, static_cast<JobNode*>(s.pointer), s.tag, 1, true);
            }
        }
        while (!GroupCycleDone(dependency, dependencyVersion)) {
            if (!RunOneReady(q) && !(CurrentThreadIsMainThread() && q->RunMainThreadJobGroup())) {
                CpuYield();
            }
        }
    }

    // Each of these first looks with a plain read: taking from a lock-free stack or queue writes its
    // head line even when there is nothing, and idle threads look often.
    static bool RunOneReady(JobQueue* q) {
        if (q->m_Ready->IsEmpty()) {
            return false;
        }
        AtomicNode* node = q->m_Ready->Pop();
        if (node == nullptr) {
            return false;
        }
        Execute(q, JobNode::From(node), 1);
        return true;
    }

    // Runs one job; true when it finished its group.
    static bool Execute(JobQueue* q, JobNode* job, uint32_t decrement) {
        q->m_PendingJobs.fetch_sub(1);
        JobGroup* group = job->group;
        if (IsRealDependency(group->dependency, q)) {
            WaitForDependency(q, group->dependency, group->dependencyVersion);
        }
        if (job->index & kJobIndexForEach) {
            reinterpret_cast<JobForEachFunc>(job->function)(job->userData, job->index & ~kJobIndexForEach);
        } else {
            reinterpret_cast<JobFunc>(job->function)(job->userData);
        }

        // Read before counting down: once this job no longer counts, the group may finish, go back to
        // the pool and be handed out again with another combine step.
        JobFunc combine = group->combine;
        uint32_t remaining = group->count.fetch_sub(decrement) - decrement;
        if (combine != nullptr && (remaining & kJobCountMask) == 1) {
            combine(group->combineData);
            remaining = group->count.fetch_sub(1) - 1;
        }
        if ((remaining & kJobCountMask) != 0) {
            FreeJobNode(job);
            return false;
        }

        TaggedPointer s = group->state.Load();
        while (!group->state.CompareAndSwap(s, {nullptr, s.tag + 1})) {
            s = group->state.Load();
        }
        JobNode* readyFirst = nullptr;
        JobNode* readyLast = nullptr;
        uint32_t readyCount = 0;
        JobNode* markers = nullptr;
        for (JobNode* node = static_cast<JobNode*>(s.pointer); node != nullptr;) {
            JobNode* next = node->Next();
            if (node->function == reinterpret_cast<void*>(&WaiterMarker)) {
                static_cast<WaitRecord*>(node->userData)->semaphore.Signal();
                node->SetNext(markers);
                markers = node;
            } else {
                AppendToList(readyFirst, readyLast, node);
                ++readyCount;
            }
            node = next;
        }
        if (readyFirst != nullptr) {
            PushReady(q, readyFirst, readyLast);
            q->WakeWorkers(readyCount);
        }
        while (markers != nullptr) {
            JobNode* next = markers->Next();
            FreeJobNode(markers);
            markers = next;
        }
        if (remaining == 0) {
            FreeGroupNode(group);
        }
        FreeJobNode(job);
        return true;
    }

    // Drops the queue's hold on a group that someone else started; recycles it if it was the last hold.
    static void DropQueueReference(JobGroup* group) {
        uint32_t remaining = group->count.fetch_add(kQueueReference) + kQueueReference;
        if (remaining == 0) {
            // The last job has counted down but may not have published the next version yet.
            while (GroupVersion(group) & 1) {
                CpuYield();
            }
            FreeGroupNode(group);
        }
    }

    // Starts a group whose chain is `first` at `tag`; true when this completed the group.
    static bool StartGroup(JobQueue* q, JobGroup* group, JobNode* first, uint64_t tag, uint32_t decrement,
                           bool runHere) {
        if (group->state.TakeIfEqual(first, tag) == nullptr) {
            if (decrement & kQueueReference) {
                DropQueueReference(group);
            }
            return false;
        }
        if (IsRealDependency(group->dependency, q)) {
            if (decrement & kQueueReference) {
                group->count.fetch_add(kQueueReference);
            }
            AttachChain(q, first, group->lastJob, group->dependency, group->dependencyVersion);
            q->WakeWorkers(1);
            return false;
        }
        if (!runHere) {
            if (decrement & kQueueReference) {
                group->count.fetch_add(kQueueReference);
            }
            PushReady(q, first, group->lastJob);
            return false;
        }
        JobNode* rest = first->Next();
        if (rest != nullptr) {
            uint32_t restCount = 0;
            for (JobNode* n = rest; n != nullptr; n = n->Next()) {
                ++restCount;
            }
            PushReady(q, rest, group->lastJob);
            q->WakeWorkers(restCount);
        }
        first->SetNext(nullptr);
        return Execute(q, first, decrement);
    }

    // Worker side: dequeues one deferred group and starts it here.
    static bool StartOneDeferred(JobQueue* q, bool runHere) {
        if (q->m_Deferred->IsEmpty()) {
            return false;
        }
        AtomicNode* node = q->m_Deferred->Dequeue();
        if (node == nullptr) {
            return false;
        }
        JobGroup* group = static_cast<JobGroup*>(node->Data(0));
        group->node = node;
        TaggedPointer s = group->state.Load();
        if ((s.tag & 1) == 0 && s.pointer != nullptr) {
            StartGroup(q, group, static_cast<JobNode*>(s.pointer), s.tag, kQueueReference | 1, runHere);
        } else {
            DropQueueReference(group);
        }
        return true;
    }

    static bool RunOneMainThreadItem(JobQueue* q) {
        if (q->m_MainThread->IsEmpty()) {
            return false;
        }
        AtomicNode* node = q->m_MainThread->Dequeue();
        if (node == nullptr) {
            return false;
        }
        JobGroup* group = static_cast<JobGroup*>(node->Data(0));
        group->node = node;
        TaggedPointer s = group->state.Load();
        JobNode* first = static_cast<JobNode*>(s.pointer);
        // Taking the chain marks the group started, so no other thread steals its job.
        if ((s.tag & 1) == 0 && first != nullptr && group->state.TakeIfEqual(first, s.tag) != nullptr) {
            Execute(q, first, kQueueReference | 1);
        } else {
            DropQueueReference(group);
        }
        return true;
    }

    static void Sync(JobGroup* group, uint32_t fenceVersion) {
        JobQueue* q = group->queue.load(std::memory_order_acquire);
        bool mainThread = CurrentThreadIsMainThread();
        if (group->type.load() == kGroupMainThread) {
            while (!GroupCycleDone(group, fenceVersion)) {
                if (mainThread ? !RunOneMainThreadItem(q) : !RunOneReady(q)) {
                    CpuYield();
                }
            }
        } else {
            TaggedPointer s = group->state.Load();
            if (static_cast<uint32_t>(s.tag) == fenceVersion - 2 && s.pointer != nullptr) {
                StartGroup(q, group, static_cast<JobNode*>(s.pointer), s.tag, 1, true);
            }
            while (!GroupCycleDone(group, fenceVersion)) {
                if (RunOneReady(q)) {
                    continue;
                }
                if (!mainThread) {
                    CpuYield();
                    continue;
                }
                if (q->m_WorkerCount == 0 && StartOneDeferred(q, false)) {
                    continue;
                }
                if (RunOneMainThreadItem(q)) {
                    continue;
                }
                if (q->m_WorkerCount == 0) {
                    // Jobs another thread readies later (finishing a dependency) wake no worker, and that
                    // thread may then leave: only this one would run them, so it must not sleep.
                    CpuYield();
                    continue;
                }
                // The last jobs are running elsewhere: they usually end sooner than a sleep and a wake.
                for (int round = 0;
                     round < kSpinRounds && !GroupCycleDone(group, fenceVersion) && q->m_Ready->IsEmpty(); ++round) {
                    CpuYield();
                }
                TaggedPointer current = group->state.Load();
                if (static_cast<uint32_t>(current.tag) != fenceVersion - 1) {
                    continue;
                }
                WaitRecord* record = GetWaitRecord();
                JobNode* marker = AllocateJobNode();
                marker->function = reinterpret_cast<void*>(&WaiterMarker);
                marker->userData = record;
                marker->index = 0;
                marker->group = group;
                if (PrependIfTag(group, current.tag, marker, marker)) {
                    // The completing thread signals and recycles the marker.
                    record->semaphore.WaitForSignal();
                } else {
                    FreeJobNode(marker);
                }
            }
        }
        if (q->m_WorkerCount == 0) {
            StartOneDeferred(q, false);
        }
    }
};

namespace {

bool IsRealDependency(const JobGroup* dependency, const JobQueue* queue) {
    return dependency != nullptr && dependency != JobSystemInternal::NoDependency(queue);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// JobQueue

JobQueue::JobQueue(uint32_t workerCount, int32_t affinity, uint32_t flags, const char* poolName, const char* threadName)
    : m_WorkerCount(workerCount), m_Flags(flags), m_WakeUp(workerCount), m_PoolName(poolName),
      m_ThreadName(threadName) {
    AcquirePools();
    m_Ready = AtomicStack::Create();
    m_Deferred = AtomicQueue::Create();
    m_MainThread = AtomicQueue::Create();
    m_NoDependency = AllocateGroup(0, JobFence(), kJobNoDefaultDependency);
    m_NoDependencyVersion = GroupVersion(m_NoDependency);

    if (m_WorkerCount > 0) {
        void* memory = ENGINE_MALLOC_ALIGNED(kMemJobScheduler, sizeof(Thread) * m_WorkerCount, 16);
        m_Workers = static_cast<Thread*>(memory);
        for (uint32_t i = 0; i < m_WorkerCount; ++i) {
            new (&m_Workers[i]) Thread();
        }
    }
    for (uint32_t i = 0; i < m_WorkerCount; ++i) {
        int32_t workerAffinity = -1;
        if (affinity >= 0 && affinity + i < 31) {
            workerAffinity = int32_t(1u << (affinity + i));
        }
        m_Workers[i].SetName(threadName);
        m_Workers[i].Run(&JobQueue::WorkerLoop, this, 0, workerAffinity);
    }
}

JobQueue::~JobQueue() {
    Shutdown();
}

void JobQueue::Shutdown() {
    if (m_Quit.exchange(1) == 1) {
        return;
    }
    m_WakeUp.Release(m_WorkerCount);
    for (uint32_t i = 0; i < m_WorkerCount; ++i) {
        // A worker may have gone to sleep after the release above used up its wake-ups.
        while (m_Workers[i].IsRunning()) {
            m_WakeUp.Release(m_WorkerCount);
            Thread::Sleep(0.0001);
        }
        m_Workers[i].WaitForExit(true);
        m_Workers[i].~Thread();
    }
    if (m_Workers != nullptr) {
        ENGINE_FREE(kMemJobScheduler, m_Workers);
        m_Workers = nullptr;
    }
    // Work still scheduled runs here, so no group is left outside the pool.
    while (JobSystemInternal::RunOneReady(this) || JobSystemInternal::StartOneDeferred(this, true) ||
           JobSystemInternal::RunOneMainThreadItem(this)) {
    }
    FreeGroupNode(m_NoDependency);
    m_NoDependency = nullptr;
    AtomicStack::Destroy(m_Ready);
    AtomicQueue::Destroy(m_Deferred);
    AtomicQueue::Destroy(m_MainThread);
    m_Ready = nullptr;
    m_Deferred = m_MainThread = nullptr;
    ReleasePools();
}

void JobQueue::SetThreadPriority(int32_t priority) {
    for (uint32_t i = 0; i < m_WorkerCount; ++i) {
        m_Workers[i].SetPriority(priority);
    }
}

void* JobQueue::WorkerLoop(void* self) {
    JobQueue* q = static_cast<JobQueue*>(self);
    q->m_WorkersInLoop.fetch_add(1);
    int idle = 0;
    while (q->m_Quit.load() != 1) {
        if (JobSystemInternal::RunOneReady(q) || JobSystemInternal::StartOneDeferred(q, true)) {
            idle = 0;
            continue;
        }
        if (++idle < kSpinRounds) {
            CpuYield();
            continue;
        }
        idle = 0;
        if (q->m_PendingJobs.load() < q->m_WorkersInLoop.load()) {
            q->m_WorkersInLoop.fetch_sub(1);
            q->m_WakeUp.Wait();
            q->m_WorkersInLoop.fetch_add(1);
        } else {
            Thread::Sleep(0);
        }
    }
    q->m_WorkersInLoop.fetch_sub(1);
    return nullptr;
}

void JobQueue::WakeWorkers(uint32_t jobs) {
    uint32_t n = std::min(m_WorkerCount, jobs);
    if (n > 0) {
        m_WakeUp.Release(n);
    }
}

JobGroup* JobQueue::AllocateGroup(uint32_t jobCount, const JobFence& dependency, int32_t flags) {
    JobGroup* group;
    AtomicNode* node = g_FreeGroups->Pop();
    if (node != nullptr) {
        group = static_cast<JobGroup*>(node->Data(0));
    } else {
        node = new (ENGINE_MALLOC_ALIGNED(kMemThread, sizeof(AtomicNode), 16)) AtomicNode();
        group = new (ENGINE_MALLOC_ALIGNED(kMemThread, sizeof(JobGroup), 16)) JobGroup();
        group->state.Clear();
    }
    node->SetData(0, group);
    group->node = node;
    group->queue.store(this, std::memory_order_release);

    JobNode* first = nullptr;
    JobNode* last = nullptr;
    for (uint32_t i = 0; i < jobCount; ++i) {
        JobNode* job = AllocateJobNode();
        job->group = group;
        AppendToList(first, last, job);
    }
    group->count.store(jobCount);
    group->lastJob = last;
    if (dependency.group != nullptr) {
        group->dependency = dependency.group;
        group->dependencyVersion = dependency.version;
    } else if (flags & kJobNoDefaultDependency) {
        group->dependency = nullptr;
        group->dependencyVersion = 0;
    } else {
        group->dependency = m_NoDependency;
        group->dependencyVersion = m_NoDependencyVersion;
    }
    group->combine = nullptr;
    group->combineData = nullptr;
    group->type.store(kGroupDeferred);
    uint64_t version = group->state.LoadTag();
    group->state.Store({first != nullptr ? first->AsAtomic() : nullptr, version});
    return group;
}

void JobQueue::ScheduleGroup(JobFence& fence, JobGroup* group, int32_t type) {
    TaggedPointer s = group->state.Load();
    JobNode* first = static_cast<JobNode*>(s.pointer);
    if (first == nullptr) {
        fence = JobFence();
        FreeGroupNode(group);
        return;
    }
    fence.group = group;
    fence.version = static_cast<uint32_t>(s.tag) + 2;
    uint32_t jobs = group->count.load() - (group->combine != nullptr ? 1 : 0);
    m_PendingJobs.fetch_add(static_cast<int32_t>(jobs));
    group->type.store(type);
    if (type == kGroupStartAtOnce) {
        group->state.Store({nullptr, s.tag + 1});
        JobSystemInternal::AttachChain(this, first, group->lastJob, group->dependency, group->dependencyVersion);
        WakeWorkers(jobs);
    } else if (type == kGroupMainThread) {
        group->count.fetch_add(kQueueReference);
        m_MainThread->Enqueue(group->node);
    } else {
        group->count.fetch_add(kQueueReference);
        m_Deferred->Enqueue(group->node);
        WakeWorkers(jobs);
    }
}

namespace {
int32_t TypeOf(int32_t flags) {
    int32_t type = flags & ~kJobNoDefaultDependency;
    return (type == kGroupStartAtOnce || type == kGroupMainThread) ? type : kGroupDeferred;
}
} // namespace

void JobQueue::ScheduleJob(JobFence& fence, JobFunc function, void* userData, const JobFence& dependency,
                           int32_t flags) {
    SyncFence(fence);
    JobGroup* group = AllocateGroup(1, dependency, flags);
    JobNode* job = static_cast<JobNode*>(group->state.Load().pointer);
    job->function = reinterpret_cast<void*>(function);
    job->userData = userData;
    job->index = 0;
    ScheduleGroup(fence, group, TypeOf(flags));
}

void JobQueue::ScheduleJobList(JobFence& fence, const std::pair<JobFunc, void*>* jobs, uint32_t count,
                               const JobFence& dependency, int32_t flags) {
    SyncFence(fence);
    if (count == 0) {
        return;
    }
    JobGroup* group = AllocateGroup(count, dependency, flags);
    JobNode* job = static_cast<JobNode*>(group->state.Load().pointer);
    for (uint32_t i = 0; i < count; ++i, job = job->Next()) {
        job->function = reinterpret_cast<void*>(jobs[i].first);
        job->userData = jobs[i].second;
        job->index = 0;
    }
    ScheduleGroup(fence, group, TypeOf(flags));
}

void JobQueue::ScheduleJobForEach(JobFence& fence, JobForEachFunc function, void* userData, uint32_t count,
                                  const JobFence& dependency, JobFunc combine, int32_t flags) {
    SyncFence(fence);
    if (count == 0) {
        return;
    }
    // One range job per thread that can take part (a main-thread group holds one job), each claiming
    // about a quarter of its share at a time so that uneven items still spread.
    int32_t type = TypeOf(flags);
    uint32_t jobs = type == kGroupMainThread ? 1 : std::min(count, m_WorkerCount + 1);
    JobGroup* group = AllocateGroup(jobs, dependency, flags);
    group->forEach = function;
    group->forEachData = userData;
    group->itemCount = count;
    group->itemsPerClaim = std::max(1u, count / (jobs * 4));
    group->nextItem.store(0, std::memory_order_relaxed);
    JobNode* job = static_cast<JobNode*>(group->state.Load().pointer);
    for (uint32_t i = 0; i < jobs; ++i, job = job->Next()) {
        job->function = reinterpret_cast<void*>(&RunItemRange);
        job->userData = group;
        job->index = 0;
    }
    if (combine != nullptr) {
        group->combine = combine;
        group->combineData = userData;
        group->count.fetch_add(1);
    }
    ScheduleGroup(fence, group, TypeOf(flags));
}

bool JobQueue::HelpRunOneJob() {
    return JobSystemInternal::RunOneReady(this) || JobSystemInternal::StartOneDeferred(this, true);
}

bool JobQueue::RunMainThreadJobGroup() {
    return JobSystemInternal::RunOneMainThreadItem(this);
}

// ---------------------------------------------------------------------------------------------------
// Fences and the main pool

void SyncFence(JobFence& fence) {
    if (fence.group != nullptr) {
        if (!GroupCycleDone(fence.group, fence.version)) {
            JobSystemInternal::Sync(fence.group, fence.version);
        }
#if defined(__SANITIZE_THREAD__)
        // The done check reads the tag half of the state with an 8-byte load, the finishing job swaps both
        // halves at once: ThreadSanitizer keys the two at different addresses and would see no order
        // between the group's writes and the caller's reads. A whole-unit read orders them for it.
        (void)fence.group->state.Load();
#endif
    }
    fence = JobFence();
}

bool FenceIsDone(const JobFence& fence) {
    return GroupCycleDone(fence.group, fence.version);
}

void StartJobSystem(uint32_t processorCount) {
    if (g_MainJobQueue != nullptr) {
        return;
    }
    if (processorCount == 0) {
        processorCount = GetProcessorCount();
    }
    uint32_t workers = std::min<uint32_t>(processorCount - 1, 128);
    void* memory = ENGINE_MALLOC_ALIGNED(kMemJobScheduler, sizeof(JobQueue), 64);
    g_MainJobQueue = new (memory) JobQueue(workers, -1, 0, "Direv Job System", "Worker Thread");
}

void StopJobSystem() {
    if (g_MainJobQueue == nullptr) {
        return;
    }
    g_MainJobQueue->~JobQueue();
    ENGINE_FREE(kMemJobScheduler, g_MainJobQueue);
    g_MainJobQueue = nullptr;
}

JobQueue* GetJobQueue() {
    return g_MainJobQueue;
}

uint32_t GetWorkerThreadCount() {
    return g_MainJobQueue != nullptr ? g_MainJobQueue->GetWorkerCount() : 0;
}

JobQueue* CreateBackgroundJobQueue(uint32_t processorCount) {
    if (processorCount == 0) {
        processorCount = GetProcessorCount();
    }
    JobQueue* queue = new JobQueue(processorCount, -1, 0, "Background Workers", "BackgroundWorker");
    queue->SetThreadPriority(kLowPriority);
    return queue;
}

void ScheduleJobAlone(JobFence& fence, JobFunc function, void* userData, int32_t flags) {
    g_MainJobQueue->ScheduleJob(fence, function, userData, JobFence(), flags);
}

void ScheduleJob(JobFence& fence, JobFunc function, void* userData, const JobFence& dependency, int32_t flags) {
    g_MainJobQueue->ScheduleJob(fence, function, userData, dependency, flags);
}

void ScheduleJobList(JobFence& fence, const std::pair<JobFunc, void*>* jobs, uint32_t count, const JobFence& dependency,
                     int32_t flags) {
    g_MainJobQueue->ScheduleJobList(fence, jobs, count, dependency, flags);
}

void ScheduleJobForEach(JobFence& fence, JobForEachFunc function, void* userData, uint32_t count, JobFunc combine,
                        int32_t flags) {
    g_MainJobQueue->ScheduleJobForEach(fence, function, userData, count, JobFence(), combine, flags);
}

void ScheduleJobForEachAfter(JobFence& fence, JobForEachFunc function, void* userData, uint32_t count,
                             const JobFence& dependency, JobFunc combine, int32_t flags) {
    g_MainJobQueue->ScheduleJobForEach(fence, function, userData, count, dependency, combine, flags);
}

bool RunMainThreadJobGroup() {
    return g_MainJobQueue != nullptr && g_MainJobQueue->RunMainThreadJobGroup();
}

bool HelpRunOneJob() {
    return g_MainJobQueue != nullptr && g_MainJobQueue->HelpRunOneJob();
}
