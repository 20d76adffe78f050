#include "Runtime/Memory/TLSAllocator.h"

#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Memory/StackAllocator.h"

#include <atomic>

namespace {

// The thread-local key serves one instance.
std::atomic<int> g_TLSAllocatorInstances{0};

} // namespace

template <typename T>
TLSAllocator<T>::TLSAllocator(const char* name, MemoryManager* manager)
    : BaseAllocator(name), m_Manager(manager != nullptr ? manager : &GetMemoryManager()) {
    if (g_TLSAllocatorInstances.fetch_add(1) != 0) {
        ReportLogMessageFormatted(1, "%s",
                                  "Only one instance of the TLS allocator is allowed because of TLS implementation");
    }
    pthread_key_create(&m_Key, nullptr);
}

template <typename T>
TLSAllocator<T>::~TLSAllocator() {
    pthread_key_delete(m_Key);
    g_TLSAllocatorInstances.fetch_sub(1);
}

template <typename T>
void* TLSAllocator<T>::Allocate(size_t size, size_t alignment) {
    T* allocator = GetCurrentAllocator();
    return allocator != nullptr ? allocator->Allocate(size, alignment) : nullptr;
}

template <typename T>
void* TLSAllocator<T>::Reallocate(void* pointer, size_t size, size_t alignment) {
    T* allocator = GetCurrentAllocator();
    return allocator != nullptr ? allocator->Reallocate(pointer, size, alignment) : nullptr;
}

template <typename T>
void TLSAllocator<T>::Free(void* pointer) {
    if (T* allocator = GetCurrentAllocator()) {
        allocator->Free(pointer);
    }
}

template <typename T>
bool TLSAllocator<T>::FreeIfOwned(void* pointer) {
    T* allocator = GetCurrentAllocator();
    return allocator != nullptr && allocator->FreeIfOwned(pointer);
}

template <typename T>
bool TLSAllocator<T>::Contains(const void* pointer) {
    T* allocator = GetCurrentAllocator();
    return allocator != nullptr && allocator->Contains(pointer);
}

template <typename T>
size_t TLSAllocator<T>::GetBlockSize(const void* pointer) {
    T* allocator = GetCurrentAllocator();
    return allocator != nullptr ? allocator->GetBlockSize(pointer) : 0;
}

template <typename T>
bool TLSAllocator<T>::IsUsableOnThisThread() const {
    return GetCurrentAllocator() != nullptr;
}

template <typename T>
template <typename Get>
size_t TLSAllocator<T>::Sum(Get get) const {
    Mutex::AutoLock lock(m_ThreadsMutex);
    size_t total = 0;
    for (T* allocator : m_Threads) {
        total += allocator != nullptr ? get(allocator) : 0;
    }
    return total;
}

template <typename T>
size_t TLSAllocator<T>::GetUsedMemory() const {
    return Sum([](T* allocator) { return allocator->GetUsedMemory(); });
}

template <typename T>
size_t TLSAllocator<T>::GetReservedMemory() const {
    return Sum([](T* allocator) { return allocator->GetReservedMemory(); });
}

template <typename T>
size_t TLSAllocator<T>::GetOverheadMemory() const {
    return Sum([](T* allocator) { return allocator->GetOverheadMemory(); });
}

template <typename T>
void TLSAllocator<T>::InitializeThread(T* allocator) {
    pthread_setspecific(m_Key, allocator);
    Mutex::AutoLock lock(m_ThreadsMutex);
    for (T*& slot : m_Threads) {
        if (slot == nullptr) {
            slot = allocator;
            break;
        }
    }
}

template <typename T>
void TLSAllocator<T>::CleanupThread() {
    T* allocator = GetCurrentAllocator();
    if (allocator == nullptr) {
        return;
    }
    pthread_setspecific(m_Key, nullptr);
    {
        Mutex::AutoLock lock(m_ThreadsMutex);
        for (T*& slot : m_Threads) {
            if (slot == allocator) {
                slot = nullptr;
                break;
            }
        }
    }
    allocator->~T();
    m_Manager->Free(allocator, kMemManager);
}

template <typename T>
void TLSAllocator<T>::FrameMaintenance(bool cleanup) {
    if (T* allocator = GetCurrentAllocator()) {
        allocator->FrameMaintenance(cleanup);
    }
}

template class TLSAllocator<StackAllocator>;
