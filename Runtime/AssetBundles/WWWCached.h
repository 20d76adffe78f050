#pragma once

#include "Runtime/AssetBundles/WWW.h"

class AssetBundleLoadFromCacheAsyncOperation;

// The download of one bundle version through the downloaded-bundle cache: read from the cache when it is
// there; otherwise downloaded (stored into the cache while it arrives once the cache index is ready) and
// then read back from the cache. Main thread only. Its data can be reached only as its bundle.
class WWWCached final : public WWW {
public:
    static constexpr int32_t kType = 2;

    WWWCached(const char* url, const Hash128& versionHash, uint32_t crc);

    const uint8_t* GetData() override;
    const uint8_t* GetPartialData() override;
    size_t GetDataSize() override;
    size_t GetPartialDataSize() override;
    double GetETA() override;
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    // Cancels the download; a running cache load is waited for and the bundle it made unloaded.
    void Cancel() override;
    float GetProgress() override;
    float GetUploadProgress() override { return 0.0f; }
    EngineString GetError() override;
    EngineString GetUrl() override { return m_Url; }
    bool HasData() override;
    // Blocks, integrating loads itself every 0.05 s.
    void WaitUntilDone() override;
    int32_t GetType() override { return kType; }
    void SetPriority(int32_t priority) override;
    // Polled through IsDone: true when the outcome is final; each call makes at most one step.
    bool IsDownloadDone() override { return Update(); }
    ~WWWCached() override;

    bool Update();
    // Waits, then the bundle of the inner download or of the cache load; null when there is none.
    AssetBundle* TakeAssetBundle();
    void StartDownload(int32_t cacheFlag);

    // For tests and diagnostics: which road the download is on.
    WWW* GetInnerDownload() const { return m_Inner; }
    bool HasCacheLoad() const { return m_CacheLoad != nullptr; }
    bool IsLoadedFromCache() const { return m_LoadedFromCache; }

private:
    void StartCacheLoad();
    void ReleaseInner();
    void ReleaseCacheLoad();
    bool CacheLoadHasBundle() const;
    void Finish(const EngineString& error);
    void WaitForCacheLoad();

    EngineString m_Url;
    bool m_LoadedFromCache = false;
    bool m_Done = false;
    WWW* m_Inner = nullptr;                                        // one reference
    AssetBundleLoadFromCacheAsyncOperation* m_CacheLoad = nullptr; // one reference
    bool m_BundleTaken = false;
};
