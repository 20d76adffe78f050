#pragma once

#include "Runtime/Memory/BaseAllocator.h"
#include "Runtime/Threads/Mutex.h"

#include <pthread.h>

class MemoryManager;

// Front end of the per-thread temporary allocators: each call goes to the calling thread's own
// allocator (null / false on a thread without one). Only one instance may exist.
template <typename T>
class TLSAllocator : public BaseAllocator {
public:
    static constexpr int kMaxThreads = 128;

    // `manager` frees the per-thread allocators (null: the process-wide manager).
    explicit TLSAllocator(const char* name, MemoryManager* manager = nullptr);
    ~TLSAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* pointer, size_t size, size_t alignment) override;
    void Free(void* pointer) override;
    bool FreeIfOwned(void* pointer) override;
    bool Contains(const void* pointer) override;
    size_t GetBlockSize(const void* pointer) override;
    bool IsUsableOnThisThread() const override;
    bool VerifyIntegrity() override { return true; }
    // Sums over the registered threads.
    size_t GetUsedMemory() const override;
    size_t GetReservedMemory() const override;
    size_t GetOverheadMemory() const override;
    // Takes ownership of `allocator` as the calling thread's; a thread beyond the table still works.
    void InitializeThread(T* allocator) override;
    // Destroys the calling thread's allocator and frees it under "Manager".
    void CleanupThread() override;
    void FrameMaintenance(bool cleanup) override;

    // The calling thread's allocator, or null.
    T* GetCurrentAllocator() const { return static_cast<T*>(pthread_getspecific(m_Key)); }

private:
    template <typename Get>
    size_t Sum(Get get) const;

    pthread_key_t m_Key;
    T* m_Threads[kMaxThreads] = {};
    mutable Mutex m_ThreadsMutex;
    MemoryManager* m_Manager;
};

class StackAllocator;
extern template class TLSAllocator<StackAllocator>;
