// ThreadSanitizer builds only: what the collector needs to stop and restart threads under it.
//
// The collector stops the world by signalling every attached thread and restarts it with a second
// signal. ThreadSanitizer holds an asynchronous signal back until its thread leaves the library call it
// is in, and two consequences would hang collections:
// - A thread waiting in pthread_mutex_lock for a lock whose owner has just been stopped never stops
//   itself. The lock calls below therefore wait for a contended mutex or read-write lock in short
//   sleeps, where the signal gets through. They tell ThreadSanitizer about the lock exactly as its own
//   lock calls do, so races, lock-order inversions and lock misuse are still reported.
// - A restart signal held back inside a stop handler that was itself delivered late is run nested in
//   it, and that leaves the thread with every signal blocked, so the next collection cannot stop it.
//   The restart signal is therefore SIGSYS, which ThreadSanitizer delivers at once.

#if defined(__SANITIZE_THREAD__)

#include "Platform/ScriptRuntime/ScriptRuntimeInternal.h"

#include <sanitizer/tsan_interface.h>

#include <gc.h>

#include <cerrno>
#include <csignal>
#include <dlfcn.h>
#include <pthread.h>
#include <time.h>

namespace {

template <class Function>
Function FromC(const char* name) {
    // The C library's own entry, past ThreadSanitizer's replacement of the same name.
    static void* library = dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
    return reinterpret_cast<Function>(dlsym(library, name));
}

// Retries `attempt` until it stops reporting EBUSY, sleeping between tries.
template <class Attempt>
int WaitFor(void* lock, unsigned flags, Attempt attempt) {
    // ThreadSanitizer runs the signal handlers it held back when a call it wraps returns, as its own
    // lock calls did; this one is cheap, and a thread taking free locks in a tight loop still stops.
    timespec now;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    __tsan_mutex_pre_lock(lock, flags);
    int result;
    for (int tries = 0; (result = attempt()) == EBUSY; ++tries) {
        __tsan_mutex_pre_divert(lock, 0);
        timespec pause{0, tries < 64 ? 0 : 20000};
        nanosleep(&pause, nullptr);
        __tsan_mutex_post_divert(lock, 0);
    }
    __tsan_mutex_post_lock(lock, result == 0 ? flags : flags | __tsan_mutex_try_lock_failed, 0);
    return result;
}

} // namespace

void ScriptHeapPrepareForThreadSanitizer() {
    GC_set_thr_restart_signal(SIGSYS);
}

extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex) {
    using TryLock = int (*)(pthread_mutex_t*);
    static TryLock tryLock = FromC<TryLock>("pthread_mutex_trylock");
    return WaitFor(mutex, 0, [&] { return tryLock(mutex); });
}

extern "C" int pthread_rwlock_rdlock(pthread_rwlock_t* lock) {
    using TryLock = int (*)(pthread_rwlock_t*);
    static TryLock tryLock = FromC<TryLock>("pthread_rwlock_tryrdlock");
    return WaitFor(lock, __tsan_mutex_read_lock, [&] { return tryLock(lock); });
}

extern "C" int pthread_rwlock_wrlock(pthread_rwlock_t* lock) {
    using TryLock = int (*)(pthread_rwlock_t*);
    static TryLock tryLock = FromC<TryLock>("pthread_rwlock_trywrlock");
    return WaitFor(lock, 0, [&] { return tryLock(lock); });
}

#endif
