// The collector's side of the runtime: allocation, finalisation and the finaliser thread.
//
// Finalisers are run on demand: the collector only queues ready finalisers and calls the notifier, which
// wakes the finaliser thread; that thread runs them with GC_invoke_finalizers. Script finalisers thus
// never run inside an allocation of another thread, where they could meet locks that thread holds.

#include "Platform/ScriptRuntime/ScriptDomain.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/ScriptRuntime/ScriptRuntimeInternal.h"
#include "Platform/ScriptRuntime/System/AppDomain.h"
#include "Platform/ScriptRuntime/System/Exception.h"
#include "Platform/ScriptRuntime/System/Object.h"
#include "Platform/ScriptRuntime/System/Threading/Thread.h"

#include <gc.h>

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <thread>

namespace {

struct FinalizerThreadState {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
    std::thread thread;
    bool running = false;
    bool stop = false;
    uint64_t requested = 0; // bumped by notifier and waiters
    uint64_t completed = 0; // the last request the thread has served
};

FinalizerThreadState& Finalizers() {
    static FinalizerThreadState* state = new FinalizerThreadState();
    return *state;
}

void GC_CALLBACK NotifyFinalizers() {
    FinalizerThreadState& state = Finalizers();
    {
        std::lock_guard lock(state.mutex);
        ++state.requested;
    }
    state.wake.notify_one();
}

void GC_CALLBACK RunFinalizer(void* object, void*) {
    try {
        static_cast<System::Object*>(object)->Finalize();
    } catch (const std::exception& error) {
        if (const auto* script = dynamic_cast<const ScriptException*>(&error)) {
            System::AppDomain::RaiseUnhandledException(script->GetException(),
                                                       ScriptRuntime::GetUnhandledExceptionPolicy() != 0);
        }
        if (ScriptRuntime::GetUnhandledExceptionPolicy() != 0) {
            ScriptRuntime::Report("Unhandled exception in a finaliser: %s", error.what());
            std::terminate();
        }
        ScriptRuntime::Report("Exception in a finaliser: %s", error.what());
    }
}

void FinalizerLoop() {
    FinalizerThreadState& state = Finalizers();
    ScriptThreadAttach(ScriptRuntime::GetRootDomain());
    std::unique_lock lock(state.mutex);
    while (true) {
        state.wake.wait(lock, [&] { return state.stop || state.requested != state.completed; });
        uint64_t serving = state.requested;
        lock.unlock();
        while (GC_should_invoke_finalizers()) {
            GC_invoke_finalizers();
        }
        lock.lock();
        state.completed = serving;
        state.done.notify_all();
        if (state.stop) {
            break;
        }
    }
    lock.unlock();
    ScriptThreadDetach(ScriptThreadCurrent());
}

void* CheckedAllocation(void* pointer) {
    if (pointer == nullptr) {
        throw std::bad_alloc();
    }
    return pointer;
}

} // namespace

void ScriptHeapInitialize() {
    static std::once_flag once;
    std::call_once(once, [] {
#if defined(__SANITIZE_THREAD__)
        ScriptHeapPrepareForThreadSanitizer();
#endif
        GC_INIT();
        GC_allow_register_threads();
        GC_set_finalize_on_demand(1);
        GC_set_finalizer_notifier(&NotifyFinalizers);
    });
}

void* System::Object::operator new(std::size_t size) {
    return CheckedAllocation(GC_MALLOC(size));
}

void System::Object::operator delete(void* pointer) {
    // Nothing else refers to an object whose constructor threw; the collector takes it back.
    (void)pointer;
}

void* System::Object::AllocateFinalizable(std::size_t size) {
    void* pointer = CheckedAllocation(GC_MALLOC(size));
    // Unordered, as script finalisers are: objects that refer to each other are finalised in one round.
    GC_REGISTER_FINALIZER_NO_ORDER(pointer, &RunFinalizer, nullptr, nullptr, nullptr);
    return pointer;
}

void System::Object::ForgetUnconstructed(void* pointer) {
    GC_REGISTER_FINALIZER_NO_ORDER(pointer, nullptr, nullptr, nullptr, nullptr);
}

void* System::ScriptAllocateAtomic(std::size_t size) {
    void* pointer = CheckedAllocation(GC_MALLOC_ATOMIC(size));
    std::memset(pointer, 0, size);
    return pointer;
}

void* ScriptAllocateUncollectable(size_t size) {
    return CheckedAllocation(GC_MALLOC_UNCOLLECTABLE(size));
}

void* ScriptAllocateAtomicUncollectable(size_t size) {
    void* pointer = CheckedAllocation(GC_malloc_atomic_uncollectable(size));
    std::memset(pointer, 0, size);
    return pointer;
}

void ScriptFreeUncollectable(void* pointer) {
    GC_FREE(pointer);
}

void ScriptHeapFree(void* pointer) {
    GC_FREE(pointer);
}

void ScriptFinalizerThreadStart() {
    FinalizerThreadState& state = Finalizers();
    std::lock_guard lock(state.mutex);
    if (state.running) {
        return;
    }
    state.stop = false;
    state.running = true;
    state.thread = std::thread(&FinalizerLoop);
}

void ScriptFinalizerThreadStop() {
    FinalizerThreadState& state = Finalizers();
    {
        std::lock_guard lock(state.mutex);
        if (!state.running) {
            return;
        }
        state.stop = true;
    }
    state.wake.notify_one();
    state.thread.join();
    std::lock_guard lock(state.mutex);
    state.running = false;
}

void ScriptRuntime::Collect() {
    ScriptHeapInitialize();
    GC_gcollect();
}

void ScriptRuntime::WaitForPendingFinalizers() {
    FinalizerThreadState& state = Finalizers();
    std::unique_lock lock(state.mutex);
    if (!state.running) {
        lock.unlock();
        while (GC_should_invoke_finalizers()) {
            GC_invoke_finalizers();
        }
        return;
    }
    uint64_t ticket = ++state.requested;
    state.wake.notify_one();
    state.done.wait(lock, [&] { return state.completed >= ticket || !state.running; });
}
