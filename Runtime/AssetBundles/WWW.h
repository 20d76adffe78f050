#pragma once

#include "Runtime/Files/CachedBundleDownload.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/Hash128.h"

#include <atomic>
#include <cstdint>
#include <map>

class AssetBundle;
class Object;

// Request headers: name to value, names compared exactly.
using WWWHeaders = std::map<EngineString, EngineString>;

// The bundle stream of a download is the cached-bundle download record.
using DownloadBundleStream = CachedBundleDownload;

// The platform-independent base of every web download: the reference count, the request set-up, the
// bundle stream that turns arriving archive bytes into a bundle load while they download, the error
// text, priority and the coroutine wait. Created, polled, cancelled and released on the main thread; the
// platform download calls FeedBundleStream on the thread that receives its bytes.
class WWW {
public:
    static constexpr const char* kVersionHeader = "X-Direv-Version";
    static constexpr const char* kVersion = "5.3.5z8";

    // Makes the platform download: (URL, body or null, body length, headers, cache flag, version hash, CRC).
    using Factory = WWW* (*)(const char* url, const void* body, int32_t bodyLength, const WWWHeaders& headers,
                             int32_t cacheFlag, const Hash128& versionHash, uint32_t crc);
    // The platform shell installs its download here; null removes it. Returns the factory it replaces.
    static Factory SetFactory(Factory factory);
    // A new download with one reference; null when no platform download is installed. URLs that begin
    // with "http" (exactly; https too) carry the engine version header, replacing a caller's value.
    static WWW* Create(const char* url, const void* body, int32_t bodyLength, const WWWHeaders& headers,
                       int32_t cacheFlag, const Hash128& versionHash, uint32_t crc);
    // The headers Create hands to the platform download for a URL.
    static WWWHeaders PrepareHeaders(const char* url, const WWWHeaders& headers);

    // Any thread that holds a reference. The last release destroys the download.
    void AddRef();
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(); }

    // ---- The download's operations, in slot order.
    virtual const uint8_t* GetData() = 0;
    virtual const uint8_t* GetPartialData() = 0;
    virtual size_t GetDataSize() = 0;
    virtual size_t GetPartialDataSize() = 0;
    virtual double GetETA() = 0; // seconds
    // Guard the received bytes while they are examined or fed.
    virtual void LockPartialData() = 0;
    virtual void UnlockPartialData() = 0;
    virtual void Cancel() = 0;
    // With a bundle stream its outcome, else the download's.
    virtual bool IsDone();
    virtual float GetProgress() = 0;
    virtual float GetUploadProgress() = 0;
    // Empty when there is none.
    virtual EngineString GetError();
    virtual void SetError(const char* text);
    virtual EngineString GetUrl() = 0;
    virtual EngineString GetResponseHeaders();
    virtual bool HasData() = 0;
    virtual void WaitUntilDone() = 0;
    virtual bool HasCrossDomainPolicy();
    // 1 the platform download, 2 a cached download.
    virtual int32_t GetType() = 0;
    // Null until the first bytes were recognised as an archive.
    virtual DownloadBundleStream* GetBundleStream();
    virtual bool IsStoredInCache();
    virtual int32_t GetPriority();
    // The bundle stream takes it on the feeding thread with the next bytes (only that thread drives its load).
    virtual void SetPriority(int32_t priority);
    virtual uint64_t GetUserData();
    virtual void SetUserData(uint64_t value);
    virtual bool IsDownloadDone() = 0;
    // Releases the bundle stream.
    virtual ~WWW();

    // The stream's error with the URL when the error text is empty and the stream failed.
    EngineString GetBaseError();
    // The archive size the bundle stream expects, 0 without one.
    uint64_t GetBundleStreamSize();
    // Called by the platform download for every arrival of bytes and once more, final, at the end.
    void FeedBundleStream(bool final);

    using ResumeFunction = void (*)(void* coroutine);
    using CleanupFunction = void (*)(void* coroutine);
    // A script coroutine waiting for the download: resumed in the first update pass of a frame in which the
    // download is done, then the wait lets the download go and calls cleanup. Holds a reference meanwhile.
    // The wait is a delayed call of the behaviour; without one (null) it is dropped, with its cleanup, as
    // delayed calls of no object are.
    static void WaitInCoroutine(WWW* download, ResumeFunction resume, Object* behaviour, void* coroutine,
                                CleanupFunction cleanup);

    WWW(const WWW&) = delete;
    WWW& operator=(const WWW&) = delete;

protected:
    WWW(int32_t cacheFlag, const Hash128& versionHash, uint32_t crc);

    // Guards the error text.
    Mutex m_Lock;
    EngineString m_Error;
    EngineString m_ResponseHeaders; // empty in the base
    int32_t m_CacheFlag;
    Hash128 m_VersionHash;
    uint32_t m_Crc;
    std::atomic<int32_t> m_Priority{2};
    int32_t m_StreamPriority = 2; // what the bundle stream was last given; feeding thread only

private:
    bool ExamineReceivedBytes(bool final);

    std::atomic<DownloadBundleStream*> m_BundleStream{nullptr}; // written by the feeding thread
    bool m_StreamExamined = false;                              // feeding thread only
    uint64_t m_BytesStreamed = 0;                               // feeding thread, under the partial-data lock
    std::atomic<uint64_t> m_UserData{0};
    std::atomic<int32_t> m_RefCount{1};
};

// The bundle of a finished download, integrated on the calling (main) thread; null when the download has
// no readable data or brought no bundle.
AssetBundle* GetAssetBundleFromWWW(WWW& download);

// The bundle stream operation of downloads: a stream load of the asset-bundle layer, converting on its
// own thread, into the cache when caching is asked. The layer installs it as the records' factory.
BundleStreamOperation* CreateDownloadStreamOperation(const char* url, const Hash128& versionHash, uint32_t crc,
                                                     bool caching);

// True for https URLs and for http URLs whose host is 127.0.0.1, ::1 or localhost: only those may turn
// into live objects.
bool IsSecureOrLoopbackUrl(const char* url);
