#pragma once

#include <atomic>
#include <cstdint>

class Object;

// Base of every asynchronous operation a script can wait on. Shared by the thread doing the work, the
// main thread and the script-side wrapper, so its lifetime is an atomic reference count: created with
// one reference, destroyed by the release that brings it to zero. Retain and Release may run on any
// thread; the queries are answered on the main thread.
class AsyncOperation {
public:
    using CoroutineCallback = void (*)(Object* owner, void* userData);
    using CoroutineCleanup = void (*)(void* userData);

    AsyncOperation() = default;
    virtual ~AsyncOperation();
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    virtual bool IsDone() = 0;
    virtual float GetProgress() = 0;
    virtual int32_t GetPriority() { return 0; }
    virtual void SetPriority(int32_t) {}
    virtual bool GetAllowSceneActivation() { return true; }
    virtual void SetAllowSceneActivation(bool) {}

    void Retain();
    // May destroy the operation.
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(); }

    // Attaches the waiter (all null detaches). The owner may be null.
    void SetCoroutineCallback(CoroutineCallback callback, Object* owner, void* userData, CoroutineCleanup cleanup);
    // Resumes the waiter when its owner still lives, then releases its data and detaches.
    void InvokeCoroutineCallback();
    // Releases the waiter's data without resuming it, then detaches.
    void CancelCoroutineCallback();
    bool HasCoroutineCallback() const { return m_Callback != nullptr; }

private:
    std::atomic<int32_t> m_RefCount{1};
    CoroutineCallback m_Callback = nullptr;
    CoroutineCleanup m_Cleanup = nullptr;
    void* m_UserData = nullptr;
    int32_t m_OwnerInstanceID = 0;
};

// Null does nothing.
inline void ReleaseAsyncOperation(AsyncOperation* operation) {
    if (operation != nullptr) {
        operation->Release();
    }
}
