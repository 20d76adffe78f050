#include "Runtime/Player/MainThreadTaskQueue.h"

#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/StaticInitialize.h"

#include <atomic>
#include <new>

namespace {

// The holder of the process's queue. Producers on any thread may be the first to ask for it, so it is
// published through an atomic and made under a lock; the clean-up pass destroys it.
std::atomic<MainThreadTaskQueue*> gQueue{nullptr};

Mutex& CreationLock() {
    static Mutex lock;
    return lock;
}

void DestroyTask(MainThreadTask* task) {
    task->~MainThreadTask();
    EngineFree(task, kMemMessageLoop);
}

void DestroyQueue(void*) {
    Mutex::AutoLock lock(CreationLock());
    if (MainThreadTaskQueue* queue = gQueue.exchange(nullptr, std::memory_order_acq_rel)) {
        queue->~MainThreadTaskQueue();
        EngineFree(queue, kMemMessageLoop);
    }
}

const StaticInitCallbackRegistrar gCleanup(nullptr, &DestroyQueue);

} // namespace

MainThreadTaskQueue::MainThreadTaskQueue() : m_Queue(AtomicQueue::Create()), m_Pool(kMemMessageLoop, kInitialNodes) {}

MainThreadTaskQueue::~MainThreadTaskQueue() {
    while (AtomicNode* node = m_Queue->Dequeue()) {
        DestroyTask(static_cast<MainThreadTask*>(node->Data(0)));
        m_Pool.GiveBack(node);
    }
    AtomicQueue::Destroy(m_Queue);
}

MainThreadTaskQueue& GetMainThreadTaskQueue() {
    MainThreadTaskQueue* queue = gQueue.load(std::memory_order_acquire);
    if (queue != nullptr) {
        return *queue;
    }
    Mutex::AutoLock lock(CreationLock());
    queue = gQueue.load(std::memory_order_acquire);
    if (queue == nullptr) {
        queue =
            new (EngineAllocate(sizeof(MainThreadTaskQueue), kMemMessageLoop, 16, "", __LINE__)) MainThreadTaskQueue();
        gQueue.store(queue, std::memory_order_release);
    }
    return *queue;
}

AtomicNode* GetTaskNode() {
    return GetMainThreadTaskQueue().GetNodePool().Take();
}

void RunMainThreadTasks() {
    MainThreadTaskQueue& queue = GetMainThreadTaskQueue();
    while (AtomicNode* node = queue.GetQueue().Dequeue()) {
        auto* task = static_cast<MainThreadTask*>(node->Data(0));
        task->Run();
        DestroyTask(task);
        queue.GetNodePool().GiveBack(node);
    }
}
