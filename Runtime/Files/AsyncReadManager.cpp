#include "Runtime/Files/AsyncReadManager.h"

#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Memory/MemoryManager.h"

#include <cstdio>
#include <new>

namespace {
AsyncReadManager* g_AsyncReadManager = nullptr;
}

AsyncReadManager::AsyncReadManager() : m_Pending(kMemDynamicArray) {
    m_Pending.reserve(16);
    m_Thread.SetName("AsyncReadManager");
    m_Thread.Run(&AsyncReadManager::ThreadLoop, this, 0, -1);
}

AsyncReadManager::~AsyncReadManager() {
    {
        Mutex::AutoLock lock(m_Mutex);
        m_ShuttingDown = true;
        m_BusyAtShutdown = m_Busy;
    }
    m_Thread.RequestQuit();
    m_Semaphore.Signal();
    m_Thread.WaitForExit(true);
    // Whatever the thread did not reach fails, so nobody waits for it forever.
    dynamic_array<AsyncReadRequest*> left(kMemFile);
    {
        Mutex::AutoLock lock(m_Mutex);
        left.assign(m_Pending.begin(), m_Pending.end());
        m_Pending.clear();
    }
    for (AsyncReadRequest* request : left) {
        Complete(*request, AsyncReadRequest::kFailed);
    }
    for (CachedFile& slot : m_Cache) {
        CloseSlot(slot);
    }
}

void AsyncReadManager::Queue(AsyncReadRequest& request) {
    {
        Mutex::AutoLock lock(m_Mutex);
        if (m_ShuttingDown) {
            request.status = AsyncReadRequest::kFailed;
            return;
        }
        request.status = AsyncReadRequest::kQueued;
        m_Pending.push_back(&request);
    }
    m_Semaphore.Signal();
}

void AsyncReadManager::Wait(AsyncReadRequest& request) {
    {
        Mutex::AutoLock lock(m_Mutex);
        if (request.status != AsyncReadRequest::kQueued) {
            return;
        }
        request.waiting = true;
    }
    // Complete clears the flag as it wakes us: a shutdown wakes its waiters and may free the manager
    // before they run again, so nothing of the manager is touched after the wait.
    request.semaphore.WaitForSignal();
}

bool AsyncReadManager::IsPending(const AsyncReadRequest& request) const {
    Mutex::AutoLock lock(m_Mutex);
    return request.status == AsyncReadRequest::kQueued;
}

void AsyncReadManager::CloseFile(const char* path) {
    AsyncReadRequest request;
    request.path = path;
    request.kind = AsyncReadRequest::kCloseFile;
    Queue(request);
    Wait(request);
}

void AsyncReadManager::Complete(AsyncReadRequest& request, int32_t status) {
    Mutex::AutoLock lock(m_Mutex);
    request.status = status;
    if (request.waiting) {
        request.waiting = false;
        request.semaphore.Signal();
    }
}

void* AsyncReadManager::ThreadLoop(void* self) {
    auto* manager = static_cast<AsyncReadManager*>(self);
    dynamic_array<AsyncReadRequest*> batch(kMemFile);
    bool last = false;
    while (!last && !manager->m_Thread.IsQuitSignaled()) {
        manager->m_Semaphore.WaitForSignal();
        {
            Mutex::AutoLock lock(manager->m_Mutex);
            // Once shutdown has begun the worker finishes the batch it was handling, or takes the commands
            // queued so far if it was sleeping, and no more: the quit request may come later than the
            // flag, and what is left fails in the destructor.
            if (manager->m_ShuttingDown && manager->m_BusyAtShutdown) {
                break;
            }
            last = manager->m_ShuttingDown;
            batch.assign(manager->m_Pending.begin(), manager->m_Pending.end());
            manager->m_Pending.clear();
            manager->m_Busy = true;
        }
        for (AsyncReadRequest* request : batch) {
            manager->Process(*request);
        }
        batch.clear();
        Mutex::AutoLock lock(manager->m_Mutex);
        manager->m_Busy = false;
    }
    return nullptr;
}

void AsyncReadManager::CloseSlot(CachedFile& slot) {
    slot.file.Close();
    Mutex::AutoLock lock(m_Mutex);
    slot.path = "";
    slot.stamp = 0;
}

void AsyncReadManager::Process(AsyncReadRequest& request) {
    switch (request.kind) {
        case AsyncReadRequest::kCloseAllFiles:
            for (CachedFile& slot : m_Cache) {
                CloseSlot(slot);
            }
            Complete(request, AsyncReadRequest::kCompleted);
            return;
        case AsyncReadRequest::kCloseFile:
            for (CachedFile& slot : m_Cache) {
                if (!slot.path.empty() && slot.path == request.path) {
                    CloseSlot(slot);
                }
            }
            Complete(request, AsyncReadRequest::kCompleted);
            return;
        case AsyncReadRequest::kRead: {
            FileAccessor* file = GetCachedFile(request.path);
            uint64_t read = 0;
            bool ok = file != nullptr && file->IsOpened() &&
                      file->ReadAt(request.offset, request.size, request.buffer, &read) && read == request.size;
            Complete(request, ok ? AsyncReadRequest::kCompleted : AsyncReadRequest::kFailed);
            return;
        }
        default:
            Complete(request, AsyncReadRequest::kFailed);
            return;
    }
}

FileAccessor* AsyncReadManager::GetCachedFile(const EngineString& path) {
    ++m_UseCounter;
    for (CachedFile& slot : m_Cache) {
        if (slot.path.size() == path.size() && !slot.path.empty() && slot.path == path) {
            Mutex::AutoLock lock(m_Mutex);
            slot.stamp = m_UseCounter;
            return &slot.file;
        }
    }
    CachedFile* oldest = &m_Cache[0];
    for (CachedFile& slot : m_Cache) {
        if (slot.stamp < oldest->stamp) {
            oldest = &slot;
        }
    }
    oldest->file.Close();
    if (oldest->file.Open(path.c_str(), kFileRead)) {
        Mutex::AutoLock lock(m_Mutex);
        oldest->path = path;
        oldest->stamp = m_UseCounter;
        return &oldest->file;
    }
    char message[1200];
    std::snprintf(message, sizeof message, "Could not open file %s for read", path.c_str());
    ReportLogMessage(message, 0, "", 54, kLogModeError, 0, 0, 0);
    Mutex::AutoLock lock(m_Mutex);
    oldest->stamp = 0;
    oldest->path = "";
    return nullptr;
}

std::vector<AsyncReadManager::CachedFileInfo> AsyncReadManager::GetCachedFiles() const {
    Mutex::AutoLock lock(m_Mutex);
    std::vector<CachedFileInfo> files;
    for (const CachedFile& slot : m_Cache) {
        files.push_back({slot.path, slot.stamp});
    }
    return files;
}

void CreateAsyncReadManager() {
    if (g_AsyncReadManager == nullptr) {
        void* memory = ENGINE_MALLOC_ALIGNED(kMemFile, sizeof(AsyncReadManager), 16);
        g_AsyncReadManager = new (memory) AsyncReadManager();
    }
}

void DestroyAsyncReadManager() {
    if (g_AsyncReadManager != nullptr) {
        g_AsyncReadManager->~AsyncReadManager();
        ENGINE_FREE(kMemFile, g_AsyncReadManager);
        g_AsyncReadManager = nullptr;
    }
}

AsyncReadManager* GetAsyncReadManager() {
    return g_AsyncReadManager;
}
