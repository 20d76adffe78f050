#pragma once

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/Hash128.h"

#include <atomic>
#include <cstdint>

// The streaming bundle load that a download's bytes go into. The asset-bundle layer provides it (its
// stream load operation) through SetBundleStreamOperationFactory; this layer only feeds and asks it.
class BundleStreamOperation {
public:
    // Feeding thread. False when the bytes were refused (the load has failed).
    virtual bool Feed(const void* bytes, uint64_t length) = 0;
    // Feeding thread, after the last bytes: false when the bundle cannot be opened.
    virtual bool Finish() = 0;
    // Any thread.
    virtual EngineString GetErrorMessage() = 0;
    // True when the load writes its bundle into the downloaded-bundle cache.
    virtual bool HasCacheLocation() = 0;
    virtual float GetProgress() = 0;
    virtual void SetPriority(int32_t priority) = 0;
    // The archive's size from its header once known, else 0.
    virtual uint64_t GetTotalSize() = 0;
    // Main thread, once the last bytes were fed: creates the bundle object; its instance identifier, 0 when
    // none. At most once.
    virtual int32_t IntegrateBundle() = 0;
    // Gives up the load and every reference it still holds.
    virtual void Release() = 0;

protected:
    virtual ~BundleStreamOperation() = default;
};

// (URL, version hash, CRC or 0, store in the cache) -> a new load; null when it cannot be made.
using BundleStreamOperationFactory = BundleStreamOperation* (*)(const char* url, const Hash128& versionHash,
                                                                uint32_t crc, bool caching);
void SetBundleStreamOperationFactory(BundleStreamOperationFactory factory);
BundleStreamOperationFactory GetBundleStreamOperationFactory();

// The link between one download and the bundle load its bytes stream into. Records wait in one
// process-wide pending list until the frame completes them (CompletePendingBundleDownloads). The list
// and the reference counts are guarded by the list's mutex; the flags are written with release on the
// feeding thread and read with acquire elsewhere.
class CachedBundleDownload {
public:
    // The request that owns the record, when it should be released with it.
    using RequestRelease = void (*)(void* request);

    // Allocated under the "File" label with one reference (the creator's), at the end of the pending list.
    // Without a factory (no asset-bundle layer) the record has failed from the start.
    static CachedBundleDownload* Create(const char* url, const Hash128& versionHash, uint32_t crc, bool caching);

    void Retain();
    // The last release unlinks the record, releases the load and the request, and frees the record.
    void Release();
    void SetRequest(void* request, RequestRelease release);

    void SetPriority(int32_t priority);
    // Feeding thread: hands bytes to the load; the last part also finishes it.
    void Feed(const void* bytes, uint64_t length, bool last);
    // Failed, or all data fed and completed by the frame.
    bool IsDone() const;
    bool IsStoredInCache() const { return m_Stored.load(std::memory_order_acquire); }
    bool IsReady() const { return m_Ready.load(std::memory_order_acquire); }
    bool HasAllData() const { return m_AllData.load(std::memory_order_acquire); }
    bool HasFailed() const { return m_Failed.load(std::memory_order_acquire); }
    EngineString GetError();
    float GetProgress();
    uint64_t GetTotalSize();
    uint64_t GetBytesFed() const { return m_BytesFed.load(std::memory_order_acquire); }
    bool IsPending();
    // Sleeps 1 ms at a time until all data has been fed, then completes this record as the frame would.
    void WaitUntilFinal();
    // Main thread. The bundle's instance identifier: integrated on the first call (after waiting for all
    // data), remembered after; 0 when the download failed.
    int32_t TakeBundle();

private:
    CachedBundleDownload() = default;
    ~CachedBundleDownload() = default;
    void Fail(const EngineString& error);
    bool CompleteLocked();
    friend void CompletePendingBundleDownloads();
    friend void ReleasePendingBundleDownloads();
    friend struct PendingBundleDownloads;

    CachedBundleDownload* m_Previous = nullptr; // pending-list links; null when not pending
    CachedBundleDownload* m_Next = nullptr;
    int32_t m_RefCount = 1;
    std::atomic<bool> m_Ready{false};
    std::atomic<bool> m_AllData{false};
    std::atomic<bool> m_Failed{false};
    std::atomic<bool> m_Stored{false};
    Mutex m_ErrorLock;
    EngineString m_Error;
    void* m_Request = nullptr;
    RequestRelease m_RequestRelease = nullptr;
    BundleStreamOperation* m_Operation = nullptr; // null once the bundle was taken
    int32_t m_Bundle = 0;
    std::atomic<uint64_t> m_BytesFed{0};
};

// Per frame, main thread: every pending record that has not failed, still has its load and got all its
// data becomes ready and leaves the list. Failed records stay until released.
void CompletePendingBundleDownloads();
// Static clean-up: releases every record still pending once and empties the list.
void ReleasePendingBundleDownloads();

struct DownloadTimeEstimate {
    double seconds;     // time left; -1 when nothing has arrived yet (no rate to go by)
    uint64_t bytesLeft; // max(total - done, 0)
    int64_t difference; // total - done, unclamped
};
// From the bytes done so far, the bytes expected and the download's start (GetTimeSinceStartupSeconds);
// the elapsed time counts as at least 0.1 s.
DownloadTimeEstimate EstimateDownloadTimeLeft(uint64_t bytesDone, uint64_t bytesTotal, double startTime);
