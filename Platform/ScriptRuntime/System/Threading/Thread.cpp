#include "Platform/ScriptRuntime/System/Threading/Thread.h"

#include "Platform/ScriptRuntime/ScriptGCHandle.h"
#include "Platform/ScriptRuntime/ScriptRuntimeInternal.h"

#include <gc.h>

#include <atomic>

namespace System::Threading {

class ThreadAccess {
public:
    static Thread* Make(int32_t id) {
        Thread* thread = new Thread();
        thread->m_ManagedThreadId = id;
        return thread;
    }
};

Thread* Thread::get_CurrentThread() {
    return ScriptThreadCurrent();
}

} // namespace System::Threading

namespace {

// The calling thread's attachment. Its thread object is kept by a strong handle: thread-local storage
// is not scanned by the collector.
struct Attachment {
    System::Threading::Thread* thread = nullptr;
    ScriptGCHandle handle = 0;
    bool registeredHere = false;

    void Release() {
        if (thread == nullptr) {
            return;
        }
        ScriptGCHandleFree(handle);
        thread = nullptr;
        handle = 0;
        if (registeredHere) {
            registeredHere = false;
            GC_unregister_my_thread();
        }
    }
    // A thread that ends attached must leave the collector's list, or the next collection signals it.
    ~Attachment() { Release(); }
};

thread_local Attachment t_Attachment;
std::atomic<int32_t> s_NextThreadId{1};

} // namespace

System::Threading::Thread* ScriptThreadCurrent() {
    return t_Attachment.thread;
}

System::Threading::Thread* ScriptThreadAttach(ScriptDomain*) {
    Attachment& attachment = t_Attachment;
    if (attachment.thread != nullptr) {
        return attachment.thread;
    }
    ScriptHeapInitialize();
    GC_stack_base base;
    GC_get_stack_base(&base);
    // The thread that set up the collector is registered already and stays so.
    attachment.registeredHere = GC_register_my_thread(&base) == GC_SUCCESS;
    attachment.thread = System::Threading::ThreadAccess::Make(s_NextThreadId++);
    attachment.handle = ScriptGCHandleNew(attachment.thread);
    return attachment.thread;
}

void ScriptThreadDetach(System::Threading::Thread* thread) {
    if (thread == nullptr || thread != t_Attachment.thread) {
        return;
    }
    t_Attachment.Release();
}
