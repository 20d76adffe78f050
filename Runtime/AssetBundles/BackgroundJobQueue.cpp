#include "Runtime/AssetBundles/BackgroundJobQueue.h"

#include "Platform/Shell/DeviceServices.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/AdsIdHandler.h"

#include <new>
#include <utility>

namespace {

RuntimeStatic<BackgroundJobQueue> gQueue(kMemJobScheduler, 16, "", "", kCreatedByOwner, 0);

} // namespace

BackgroundJobQueue::BackgroundJobQueue() : m_Completions(kMemJobScheduler) {}

BackgroundJobQueue::~BackgroundJobQueue() {
    Stop();
}

bool BackgroundJobQueue::Start() {
    Mutex::AutoLock lock(m_PoolLock);
    if (m_Pool != nullptr) {
        return false;
    }
    // One worker per processor, not one less as for the main pool: the main thread does not help here.
    const uint32_t workers = GetProcessorCount();
    m_Pool = new (EngineAllocate(sizeof(JobQueue), kMemJobScheduler, alignof(JobQueue), "", __LINE__))
        JobQueue(workers, -1, 0, "Background Workers", "BackgroundWorker");
    m_Pool->SetThreadPriority(kLowPriority);
    m_Running.store(true, std::memory_order_release);
    return true;
}

void BackgroundJobQueue::Stop() {
    JobQueue* pool = nullptr;
    {
        Mutex::AutoLock lock(m_PoolLock);
        pool = m_Pool;
        m_Pool = nullptr;
        m_Running.store(false, std::memory_order_release);
    }
    // Outside the lock: a job still running may schedule (and be refused) or queue a completion.
    if (pool != nullptr) {
        pool->Shutdown();
        pool->~JobQueue();
        EngineFree(pool, kMemJobScheduler);
    }
}

bool BackgroundJobQueue::ScheduleJob(JobFunc function, void* userData, JobFence* fence) {
    Mutex::AutoLock lock(m_PoolLock);
    if (m_Pool == nullptr) {
        return false;
    }
    JobFence scheduled;
    m_Pool->ScheduleJob(scheduled, function, userData, JobFence(), kJobStartAtOnce);
    if (fence != nullptr) {
        *fence = scheduled;
    }
    return true;
}

void BackgroundJobQueue::AddMainThreadCompletion(Completion completion, void* userData) {
    Mutex::AutoLock lock(m_Lock);
    m_Completions.push_back({completion, userData});
}

void BackgroundJobQueue::RunMainThreadCompletions() {
    if (!IsRunning()) {
        return;
    }
    dynamic_array<PendingCompletion> completions(kMemJobScheduler);
    {
        Mutex::AutoLock lock(m_Lock);
        if (m_Completions.empty()) {
            return;
        }
        // The queue's list is left empty and without storage.
        completions = std::move(m_Completions);
    }
    for (const auto& [completion, userData] : completions) {
        completion(userData);
    }
}

BackgroundJobQueue& GetBackgroundJobQueue() {
    if (gQueue.Get() == nullptr) {
        gQueue.GetOrCreate().Start();
    }
    return *gQueue.Get();
}
