#include "Runtime/SceneManager/PreloadManager.h"

#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/SceneManager/LoadingHooks.h"
#include "Runtime/Threads/Clock.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

#include <atomic>
#include <utility>

namespace {

std::atomic<PreloadManager*> gPreloadManager{nullptr};

void RemoveAt(dynamic_array<PreloadManagerOperation*>& list, size_t index) {
    for (size_t i = index + 1; i < list.size(); ++i) {
        list[i - 1] = list[i];
    }
    list.pop_back();
}

} // namespace

PreloadManager::PreloadManager() {
    m_Thread.SetName("DirevPreload");
    m_Thread.SetPriority(kBelowNormalPriority);
    m_WorkSemaphore.Create();
    m_FinishedSemaphore.Create();
}

PreloadManager::~PreloadManager() {
    m_WorkSemaphore.Destroy();
    m_FinishedSemaphore.Destroy();
}

void PreloadManager::Enqueue(PreloadManagerOperation* operation) {
    Mutex::AutoLock lock(m_ListMutex);
    operation->Retain();
    m_Waiting.push_back(operation);
    m_WorkSemaphore.Signal();
}

void PreloadManager::StartThreadIfNeeded(bool noStart) {
    if (noStart || m_Thread.IsRunning()) {
        return;
    }
    {
        Mutex::AutoLock lock(m_ListMutex);
        if (m_Waiting.empty()) {
            return;
        }
    }
    // A thread that ran before and returned is joined before it starts again.
    m_Thread.WaitForExit(false);
    const LoadingHooks& hooks = GetLoadingHooks();
    m_ScriptingDomain = hooks.scriptingCurrentDomain != nullptr ? hooks.scriptingCurrentDomain() : nullptr;
    m_Thread.Run(&PreloadManager::ThreadMain, this, kStackSize, 1);
}

void* PreloadManager::ThreadMain(void* self) {
    static_cast<PreloadManager*>(self)->ThreadLoop();
    return nullptr;
}

void PreloadManager::ThreadLoop() {
    SetCurrentThreadTempAllocatorSize(kTempAllocatorSize);
    const LoadingHooks& hooks = GetLoadingHooks();
    if (hooks.scriptingAttachThread != nullptr) {
        hooks.scriptingAttachThread(m_ScriptingDomain);
    }
    m_ScriptingDomain = nullptr;
    for (;;) {
        m_WorkSemaphore.WaitForSignal();
        GetGlobalCallbacks().loadingThreadWake.Invoke();
        if (m_Thread.IsQuitSignaled()) {
            if (hooks.scriptingDetachThread != nullptr) {
                hooks.scriptingDetachThread();
            }
            return;
        }
        RunNextOperation();
        CurrentThreadTempAllocatorMaintenance();
    }
}

PreloadManagerOperation* PreloadManager::TakeNextOperation() {
    Mutex::AutoLock lock(m_ListMutex);
    if (m_Waiting.empty()) {
        return nullptr;
    }
    size_t best = 0;
    int32_t bestPriority = m_Waiting[0]->GetPriority();
    for (size_t i = 1; i < m_Waiting.size(); ++i) {
        int32_t priority = m_Waiting[i]->GetPriority();
        if (priority > bestPriority) {
            best = i;
            bestPriority = priority;
        }
    }
    PreloadManagerOperation* operation = m_Waiting[best];
    RemoveAt(m_Waiting, best);
    m_InWork.push_back(operation);
    return operation;
}

void PreloadManager::RunNextOperation() {
    PreloadManagerOperation* operation = TakeNextOperation();
    if (operation == nullptr) {
        return;
    }
    operation->Perform();
    bool allow = operation->AllowsLoadingToContinue();
    operation->SetState(PreloadManagerOperation::kPerformed);
    if (!allow) {
        m_FinishedSemaphore.WaitForSignal();
    }
}

PreloadManagerOperation* PreloadManager::CurrentOperation() {
    Mutex::AutoLock lock(m_ListMutex);
    return m_InWork.empty() ? nullptr : m_InWork[0];
}

dynamic_array<PreloadManagerOperation*> PreloadManager::GetQueuedOperations() {
    Mutex::AutoLock lock(m_ListMutex);
    dynamic_array<PreloadManagerOperation*> all(m_Waiting);
    for (PreloadManagerOperation* operation : m_InWork) {
        all.push_back(operation);
    }
    return all;
}

bool PreloadManager::IsBusy() {
    Mutex::AutoLock lock(m_ListMutex);
    return !m_Waiting.empty() || !m_InWork.empty();
}

bool PreloadManager::Step(uint32_t flags, int32_t budgetMs) {
    bool stopping = (flags & kStepStopping) != 0;
    bool forced = (flags & kStepForced) != 0;
    StartThreadIfNeeded(stopping);
    const LoadingHooks& hooks = GetLoadingHooks();
    if (hooks.applyAsyncUploadSettings != nullptr) {
        hooks.applyAsyncUploadSettings();
    }
    if (hooks.proceduralHasPendingWork != nullptr && hooks.proceduralHasPendingWork() &&
        hooks.proceduralUpdate != nullptr) {
        hooks.proceduralUpdate(stopping);
    }
    PreloadManagerOperation* operation = CurrentOperation();
    if (operation == nullptr) {
        return false;
    }
    int32_t state = operation->GetState();
    if (!operation->IntegrateWithinBudget(budgetMs)) {
        return false;
    }
    bool activation = operation->GetAllowSceneActivation();
    if (state != PreloadManagerOperation::kPerformed || (!stopping && !forced && !activation)) {
        return false;
    }
    {
        Mutex::AutoLock lock(m_ListMutex);
        RemoveAt(m_InWork, 0);
    }
    operation->FinishOnMainThread();
    if (!operation->AllowsLoadingToContinue()) {
        m_FinishedSemaphore.Signal();
    }
    operation->SetState(PreloadManagerOperation::kFinished);
    operation->InvokeCoroutineCallback();
    operation->Release();
    return true;
}

int32_t PreloadManager::BudgetForPriority(int32_t priority) {
    switch (priority) {
        case 0:
            return 2;
        case 1:
            return 4;
        case 2:
            return 10;
        case 3:
            return 4;
        case 4:
            return 50;
        default:
            return 4;
    }
}

bool PreloadManager::AnyMustFinishNow() {
    Mutex::AutoLock lock(m_ListMutex);
    for (PreloadManagerOperation* operation : m_Waiting) {
        if (operation->MustFinishNow()) {
            return true;
        }
    }
    for (PreloadManagerOperation* operation : m_InWork) {
        if (operation->MustFinishNow()) {
            return true;
        }
    }
    return false;
}

void PreloadManager::IntegrateOnMainThread() {
    if (AnyMustFinishNow()) {
        WaitForAll();
        return;
    }
    int32_t budget = BudgetForPriority(GetLoadingPriority());
    uint64_t start = GetTicks();
    bool finished = Step(0, budget);
    while (finished) {
        auto elapsed = static_cast<int64_t>(MachTicksToNanoseconds(GetTicks() - start) / 1000000);
        int64_t remaining = budget - elapsed;
        if (remaining <= 0) {
            break;
        }
        finished = Step(0, static_cast<int32_t>(remaining));
    }
}

void PreloadManager::WaitForAll() {
    int32_t previous = GetLoadingPriority();
    SetLoadingPriority(kHighPriority);
    while (IsBusy()) {
        Step(kStepForced, kUnlimitedBudget);
        Thread::Sleep(0.010);
        Thread::Sleep(0.001);
    }
    SetLoadingPriority(previous);
}

void PreloadManager::Stop() {
    m_Thread.RequestQuit();
    std::atomic_thread_fence(std::memory_order_seq_cst);
    m_WorkSemaphore.Signal();
    for (;;) {
        bool inWork;
        {
            Mutex::AutoLock lock(m_ListMutex);
            inWork = !m_InWork.empty();
        }
        if (!m_Thread.IsRunning() && !inWork) {
            break;
        }
        Step(kStepStopping, kUnlimitedBudget);
        Thread::Sleep(0.010);
    }
    m_Thread.WaitForExit(true);
    m_WorkSemaphore.Reset();
    dynamic_array<PreloadManagerOperation*> dropped{kMemDynamicArray};
    {
        Mutex::AutoLock lock(m_ListMutex);
        dropped = std::move(m_Waiting);
        m_Waiting = dynamic_array<PreloadManagerOperation*>(kMemDynamicArray);
    }
    // Their cleanups may enqueue or release other work; the list lock is not held for them.
    for (PreloadManagerOperation* operation : dropped) {
        operation->CancelCoroutineCallback();
        operation->Release();
    }
}

PreloadManager& GetPreloadManager() {
    PreloadManager* manager = gPreloadManager.load(std::memory_order_acquire);
    if (manager == nullptr) {
        manager = new PreloadManager();
        gPreloadManager.store(manager, std::memory_order_release);
    }
    return *manager;
}

PreloadManager* GetPreloadManagerIfExists() {
    return gPreloadManager.load(std::memory_order_acquire);
}

void DestroyPreloadManager() {
    PreloadManager* manager = gPreloadManager.load(std::memory_order_acquire);
    if (manager == nullptr) {
        return;
    }
    manager->Stop();
    delete manager;
    gPreloadManager.store(nullptr, std::memory_order_release);
}

void StopPreloadManager() {
    if (PreloadManager* manager = GetPreloadManagerIfExists()) {
        manager->Stop();
    }
}
