#pragma once

#include "Runtime/AssetBundles/WWW.h"
#include "Runtime/Threads/Thread.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace Poco::Net {
class HTTPClientSession;
}

namespace TestSupport {

// The platform download of the tests, until the platform shell's web stack exists: an HTTP request
// (Poco's client session) made on a thread of its own. It keeps the received bytes under its lock and
// calls FeedBundleStream for every arriving piece and once more, final, at the end, as the platform
// download does; a transfer that ends short of its announced length, or with an error status, ends with
// an error text.
class LoopbackWWW final : public WWW {
public:
    // Fetches `url`; GetUrl answers `reportedUrl` when one is given.
    LoopbackWWW(const char* url, const void* body, int32_t bodyLength, const WWWHeaders& headers, int32_t cacheFlag,
                const Hash128& versionHash, uint32_t crc, const char* reportedUrl = nullptr);
    // A WWW::Factory.
    static WWW* Make(const char* url, const void* body, int32_t bodyLength, const WWWHeaders& headers,
                     int32_t cacheFlag, const Hash128& versionHash, uint32_t crc);

    const uint8_t* GetData() override;
    const uint8_t* GetPartialData() override;
    size_t GetDataSize() override;
    size_t GetPartialDataSize() override;
    double GetETA() override;
    void LockPartialData() override { m_DataLock.Lock(); }
    void UnlockPartialData() override { m_DataLock.Unlock(); }
    // Stops the transfer: done at once, no further bytes kept.
    void Cancel() override;
    float GetProgress() override;
    float GetUploadProgress() override { return m_ReceivingStarted.load() ? 1.0f : 0.0f; }
    // The transfer's error, else the base's (the bundle stream's).
    EngineString GetError() override;
    EngineString GetUrl() override { return m_ReportedUrl; }
    bool HasData() override { return m_Complete.load(); }
    // The transfer, then the bundle stream's last piece.
    void WaitUntilDone() override;
    int32_t GetType() override { return 1; }
    bool IsDownloadDone() override { return m_Aborted.load() || m_Complete.load(); }
    ~LoopbackWWW() override;

    int GetStatus() const { return m_Status.load(); }
    size_t GetReceivedSize();

private:
    static void* FetchMain(void* self);
    void Fetch();
    void Append(const char* bytes, size_t count);
    void SetTransferError(const EngineString& text);

    EngineString m_FetchUrl;
    EngineString m_ReportedUrl;
    std::vector<uint8_t> m_Body;
    WWWHeaders m_Headers;

    Mutex m_DataLock; // the received bytes
    std::vector<uint8_t> m_Received;
    EngineString m_TransferError; // under m_Lock
    std::atomic<uint64_t> m_Expected{0};
    std::atomic<bool> m_Complete{false};
    std::atomic<bool> m_Aborted{false};
    std::atomic<bool> m_ReceivingStarted{false};
    std::atomic<int> m_Status{0};
    std::atomic<double> m_ETA{0.0};
    double m_StartTime;

    std::mutex m_SessionMutex;
    std::unique_ptr<Poco::Net::HTTPClientSession> m_Session; // while the request runs
    std::mutex m_DoneMutex;
    std::condition_variable m_DoneChanged;
    bool m_TransferEnded = false; // under m_DoneMutex
    Thread m_Thread;
};

// Installs LoopbackWWW as the platform download for a scope.
class LoopbackWWWScope {
public:
    LoopbackWWWScope() : m_Previous(WWW::SetFactory(&LoopbackWWW::Make)) {}
    ~LoopbackWWWScope() { WWW::SetFactory(m_Previous); }
    LoopbackWWWScope(const LoopbackWWWScope&) = delete;
    LoopbackWWWScope& operator=(const LoopbackWWWScope&) = delete;

private:
    WWW::Factory m_Previous;
};

} // namespace TestSupport
