#pragma once

#include "Runtime/Memory/MemoryLabel.h"
#include "Runtime/Memory/MemoryManager.h"

#include <atomic>
#include <new>
#include <utility>

// Reference-counted data shared between threads; made with NewShared, starts with one reference, and
// is destroyed and freed under its label when the last one goes.
class ThreadSharedObject {
public:
    explicit ThreadSharedObject(MemoryLabel label) : m_Label(label) {}
    ThreadSharedObject(const ThreadSharedObject&) = delete;
    ThreadSharedObject& operator=(const ThreadSharedObject&) = delete;
    virtual ~ThreadSharedObject() = default;

    void AddRef() { m_Count.fetch_add(1, std::memory_order_relaxed); }
    int GetRefCount() const { return m_Count.load(std::memory_order_acquire); }
    MemoryLabel GetLabel() const { return m_Label; }

    static void Release(ThreadSharedObject* object) {
        if (object != nullptr && object->m_Count.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            MemoryLabel label = object->m_Label;
            object->~ThreadSharedObject();
            EngineFree(object, label);
        }
    }

private:
    std::atomic<int> m_Count{1};
    MemoryLabel m_Label;
};

template <class T, class... Args>
T* NewShared(MemoryLabel label, Args&&... args) {
    void* block = EngineAllocate(sizeof(T), label, alignof(T), "", __LINE__);
    return new (block) T(label, std::forward<Args>(args)...);
}

// Plain objects allocated under a label.
template <class T, class... Args>
T* NewUnderLabel(MemoryLabel label, Args&&... args) {
    void* block = EngineAllocate(sizeof(T), label, alignof(T), "", __LINE__);
    return new (block) T(std::forward<Args>(args)...);
}

template <class T>
void DeleteUnderLabel(T* object, MemoryLabel label) {
    if (object != nullptr) {
        object->~T();
        EngineFree(object, label);
    }
}
