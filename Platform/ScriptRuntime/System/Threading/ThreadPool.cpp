#include "Platform/ScriptRuntime/System/Threading/ThreadPool.h"

#include "Platform/ScriptRuntime/ScriptClassBuilder.h"
#include "Platform/ScriptRuntime/ScriptImage.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/ScriptRuntime/ScriptRuntimeInternal.h"
#include "Platform/ScriptRuntime/System/AppDomain.h"
#include "Platform/ScriptRuntime/System/Collections/Generic/Queue.h"
#include "Platform/ScriptRuntime/System/Threading/Thread.h"

#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <thread>

namespace System::Threading {

// One queued callback with its state.
class WorkItem final : public Object {
    SCRIPT_OBJECT(WorkItem, Object)

public:
    WorkItem(WaitCallback* callback, Object* state) : m_Callback(callback), m_State(state) {}

    WaitCallback* m_Callback;
    Object* m_State;
};

namespace {

struct PoolState {
    std::mutex mutex;
    std::condition_variable ready;
    int32_t workers = 0;
};

PoolState& Pool() {
    static PoolState* state = new PoolState(); // never destroyed: workers run until the process ends
    return *state;
}

// In scanned static data, so the queued items stay visible to the collector; guarded by the pool's mutex.
Collections::Generic::Queue<WorkItem*>* s_Items = nullptr;

void RunItem(WorkItem* item) {
    try {
        item->m_Callback->Invoke(item->m_State);
    } catch (const std::exception& error) {
        if (const auto* script = dynamic_cast<const ScriptException*>(&error)) {
            System::AppDomain::RaiseUnhandledException(script->GetException(),
                                                       ScriptRuntime::GetUnhandledExceptionPolicy() != 0);
        }
        if (ScriptRuntime::GetUnhandledExceptionPolicy() != 0) {
            ScriptRuntime::Report("Unhandled exception in a thread pool work item: %s", error.what());
            std::terminate();
        }
        ScriptRuntime::Report("Exception in a thread pool work item: %s", error.what());
    }
}

void WorkerLoop() {
    ScriptThreadAttach(ScriptRuntime::GetRootDomain());
    PoolState& pool = Pool();
    while (true) {
        WorkItem* item;
        {
            std::unique_lock lock(pool.mutex);
            pool.ready.wait(lock, [] { return s_Items->get_Count() > 0; });
            item = s_Items->Dequeue();
        }
        RunItem(item);
    }
}

} // namespace

bool ThreadPool::QueueUserWorkItem(WaitCallback* callback, Object* state) {
    if (callback == nullptr) {
        ScriptRaise(ScriptArgumentNullException("callBack"));
    }
    auto* item = new WorkItem(callback, state);
    PoolState& pool = Pool();
    {
        std::lock_guard lock(pool.mutex);
        if (s_Items == nullptr) {
            s_Items = new Collections::Generic::Queue<WorkItem*>();
            unsigned cores = std::thread::hardware_concurrency();
            pool.workers = static_cast<int32_t>(cores < 2 ? 2 : cores);
            for (int32_t i = 0; i < pool.workers; ++i) {
                std::thread(WorkerLoop).detach();
            }
        }
        s_Items->Enqueue(item);
    }
    pool.ready.notify_one();
    return true;
}

int32_t ThreadPool::GetWorkerCount() {
    PoolState& pool = Pool();
    std::lock_guard lock(pool.mutex);
    return pool.workers;
}

} // namespace System::Threading

void ScriptRegisterThreadPoolClasses(ScriptImage* corlib) {
    using namespace System::Threading;
    ScriptClassBuilder<WaitCallback>(corlib, "System.Threading", "WaitCallback").Flags(ScriptClassFlags::kSealed);
    ScriptClassBuilder<WorkItem>(corlib, "System.Threading", "QueueUserWorkItemCallback")
        .Flags(ScriptClassFlags::kSealed);
}
