#include "Runtime/Memory/SystemBlockCache.h"

#include <cstdlib>
#include <pthread.h>

namespace SystemBlockCache {

namespace {

constexpr size_t kClasses = kLargestCached / kClassBytes + 1;

// Plain data, so that it stays usable while the thread's other thread-local objects are destroyed;
// the key's destructor empties it after them and closes it.
struct Cache {
    void* heads[kClasses];
    uint32_t counts[kClasses];
    bool registered;
    bool closed;
};
thread_local Cache t_Cache;

pthread_key_t g_Key;
pthread_once_t g_KeyOnce = PTHREAD_ONCE_INIT;

void* NextOf(void* block) {
    return *static_cast<void**>(block);
}

void Close(void*) {
    Cache& cache = t_Cache;
    cache.closed = true;
    for (size_t c = 0; c < kClasses; ++c) {
        while (void* block = cache.heads[c]) {
            cache.heads[c] = NextOf(block);
            std::free(block);
        }
        cache.counts[c] = 0;
    }
}

void MakeKey() {
    pthread_key_create(&g_Key, &Close);
}

} // namespace

void* Take(size_t size) {
    if (!kEnabled || size > kLargestCached) {
        return nullptr;
    }
    Cache& cache = t_Cache;
    size_t c = size / kClassBytes;
    void* block = cache.heads[c];
    if (block != nullptr) {
        cache.heads[c] = NextOf(block);
        --cache.counts[c];
    }
    return block;
}

bool Give(void* block, size_t size) {
    if (!kEnabled || size > kLargestCached || size % kClassBytes != 0) {
        return false;
    }
    Cache& cache = t_Cache;
    size_t c = size / kClassBytes;
    if (cache.closed || cache.counts[c] >= kMostPerClass) {
        return false;
    }
    if (!cache.registered) {
        // A non-null value makes the key's destructor run when the thread ends.
        pthread_once(&g_KeyOnce, &MakeKey);
        pthread_setspecific(g_Key, &cache);
        cache.registered = true;
    }
    *static_cast<void**>(block) = cache.heads[c];
    cache.heads[c] = block;
    ++cache.counts[c];
    return true;
}

} // namespace SystemBlockCache
