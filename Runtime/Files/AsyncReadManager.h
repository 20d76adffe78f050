#pragma once

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"

#include <cstdint>
#include <vector>

// One read or close command. The caller owns it and keeps it (and its buffer) alive until it has
// completed; it may be queued again afterwards.
struct AsyncReadRequest {
    enum Status : int32_t {
        kCompleted = 0,
        kQueued = 1,
        kFailed = 2,
        kNotQueued = 3,
    };
    enum Kind : int32_t {
        kRead = 0,
        kCloseFile = 1,
        kCloseAllFiles = 2,
    };

    EngineString path;
    void* buffer = nullptr;
    uint64_t size = 0;
    uint64_t offset = 0;
    int32_t status = kNotQueued; // guarded by the manager's mutex
    int32_t kind = kRead;
    bool waiting = false; // guarded by the manager's mutex
    Semaphore semaphore;
};

// Reads byte ranges of files on one background thread, "AsyncReadManager", keeping the five most
// recently used files open between commands.
class AsyncReadManager {
public:
    static constexpr int kCachedFiles = 5;

    AsyncReadManager();
    // Stops the thread; commands it never got to fail with status 2 and their waiters wake.
    ~AsyncReadManager();

    // Any thread. After shutdown has begun the command fails at once with status 2.
    void Queue(AsyncReadRequest& request);
    // Returns at once unless the command is queued; otherwise sleeps until it completes.
    void Wait(AsyncReadRequest& request);
    // True while the command waits for or is being served by the read thread.
    bool IsPending(const AsyncReadRequest& request) const;
    // Closes the cached file of `path`, synchronously.
    void CloseFile(const char* path);

    struct CachedFileInfo {
        EngineString path; // empty: unused slot
        uint32_t stamp;
    };
    // The open-file cache as the worker last left it.
    std::vector<CachedFileInfo> GetCachedFiles() const;

private:
    struct CachedFile {
        FileAccessor file; // through the file system, so reads reach mounted archives too
        EngineString path;
        uint32_t stamp = 0;
    };

    static void* ThreadLoop(void* self);
    void Process(AsyncReadRequest& request);
    void Complete(AsyncReadRequest& request, int32_t status);
    FileAccessor* GetCachedFile(const EngineString& path);
    void CloseSlot(CachedFile& slot);

    dynamic_array<AsyncReadRequest*> m_Pending;
    mutable Mutex m_Mutex; // pending list, every command's status and waiting flag, slot paths
    Thread m_Thread;
    Semaphore m_Semaphore;
    CachedFile m_Cache[kCachedFiles];
    uint32_t m_UseCounter = 0;
    bool m_ShuttingDown = false;   // guarded by the mutex, as are the two below
    bool m_Busy = false;           // the worker is handling a batch
    bool m_BusyAtShutdown = false; // so it takes no further batch
};

void CreateAsyncReadManager();
void DestroyAsyncReadManager();
AsyncReadManager* GetAsyncReadManager(); // null outside engine start-up and shutdown
