#include "Runtime/AssetBundles/WWWCached.h"

#include "Runtime/AssetBundles/AssetBundleLoadOperations.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/AssetBundles/BundleCache.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/SceneManager/PreloadManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/StringUtility.h"

namespace {

constexpr const char* kDataRefused = "WWWCached data can only be accessed using the assetBundle property!";
constexpr double kWaitTurnSeconds = 0.05;

void IntegrateLoads() {
    if (PreloadManager* preload = GetPreloadManagerIfExists()) {
        preload->IntegrateOnMainThread();
    }
}

} // namespace

WWWCached::WWWCached(const char* url, const Hash128& versionHash, uint32_t crc)
    : WWW(0, versionHash, crc), m_Url(url != nullptr ? url : "") {
    if (GetBundleCache().IsCachingEnabled()) {
        StartCacheLoad();
    } else {
        StartDownload(0);
    }
}

WWWCached::~WWWCached() {
    ReleaseCacheLoad();
    ReleaseInner();
}

void WWWCached::StartCacheLoad() {
    m_CacheLoad = new AssetBundleLoadFromCacheAsyncOperation(m_Url.c_str(), m_VersionHash);
    m_CacheLoad->SetExpectedCrc(m_Crc);
    m_CacheLoad->Begin();
}

void WWWCached::StartDownload(int32_t cacheFlag) {
    ReleaseInner();
    LogToConsoleF("starting www download: %s\n", m_Url.c_str());
    m_Inner = WWW::Create(m_Url.c_str(), nullptr, 0, WWWHeaders(), cacheFlag, m_VersionHash, m_Crc);
    if (m_Inner == nullptr) {
        // Nothing would ever finish it: end the download instead of leaving its waiters polling.
        Finish(EngineString(FormatString("No web download is available for '%s'.", m_Url.c_str())));
        return;
    }
    m_Inner->SetPriority(GetPriority());
}

void WWWCached::ReleaseInner() {
    if (m_Inner != nullptr) {
        m_Inner->Release();
        m_Inner = nullptr;
    }
}

void WWWCached::ReleaseCacheLoad() {
    if (m_CacheLoad != nullptr) {
        m_CacheLoad->Release();
        m_CacheLoad = nullptr;
    }
}

bool WWWCached::CacheLoadHasBundle() const {
    return m_CacheLoad != nullptr && m_CacheLoad->GetBundleInstanceID() != 0;
}

void WWWCached::Finish(const EngineString& error) {
    {
        Mutex::AutoLock lock(m_Lock);
        m_Error = error;
    }
    m_Done = true;
}

// ---- Data: only as the bundle ----

const uint8_t* WWWCached::GetData() {
    ReportError(kDataRefused);
    return nullptr;
}

const uint8_t* WWWCached::GetPartialData() {
    ReportError(kDataRefused);
    return nullptr;
}

size_t WWWCached::GetDataSize() {
    ReportError(kDataRefused);
    return 0;
}

size_t WWWCached::GetPartialDataSize() {
    ReportError(kDataRefused);
    return 0;
}

double WWWCached::GetETA() {
    if (m_LoadedFromCache || CacheLoadHasBundle()) {
        return 0.0;
    }
    return m_Inner != nullptr ? m_Inner->GetETA() : 0.0;
}

float WWWCached::GetProgress() {
    if (m_LoadedFromCache || CacheLoadHasBundle()) {
        return 1.0f;
    }
    return m_Inner != nullptr ? m_Inner->GetProgress() : 0.0f;
}

EngineString WWWCached::GetError() {
    {
        Mutex::AutoLock lock(m_Lock);
        if (!m_Error.empty()) {
            return m_Error;
        }
    }
    return m_Inner != nullptr ? m_Inner->GetError() : EngineString();
}

bool WWWCached::HasData() {
    EngineString error = GetError();
    if (!error.empty()) {
        ReportError(FormatString("You are trying to load data from a www stream which had the following error when "
                                 "downloading.\n%s",
                                 error.c_str())
                        .c_str());
        return false;
    }
    return m_Inner != nullptr ? m_Inner->HasData() : true;
}

void WWWCached::SetPriority(int32_t priority) {
    // Only the inner download has a bundle stream to give it to; this object's own priority stays.
    if (m_Inner != nullptr) {
        m_Inner->SetPriority(priority);
    }
}

// ---- The steps ----

bool WWWCached::Update() {
    if (m_Done) {
        return true;
    }
    if (m_Inner != nullptr) {
        if (!m_Inner->IsDone()) {
            return false;
        }
        bool stored = m_Inner->IsStoredInCache();
        EngineString error = m_Inner->GetError();
        if (!stored && error.empty()) {
            return true; // a plain download: its data and bundle are the inner download's
        }
        if (!stored) {
            Finish(error);
            ReleaseInner();
            return false;
        }
        if (error.empty()) {
            m_LoadedFromCache = true;
            LogToConsoleF("loading from cache: %s\n", m_Url.c_str());
            ReleaseInner();
            StartCacheLoad();
            return false;
        }
        DownloadBundleStream* stream = m_Inner->GetBundleStream();
        if (stream != nullptr && !stream->GetError().empty()) {
            StartDownload(0);
            return false;
        }
        Finish(error);
        ReleaseInner();
        return false;
    }
    if (m_CacheLoad != nullptr) {
        if (!m_CacheLoad->IsDone()) {
            return false;
        }
        int32_t result = m_CacheLoad->GetResult();
        if (result == AssetBundleLoadFromAsyncOperation::kNone && m_CacheLoad->GetBundleInstanceID() != 0) {
            AssetBundle* bundle = m_CacheLoad->GetAssetBundle();
            if (bundle == nullptr) {
                return true;
            }
            EngineString message;
            if (CheckRuntimeCompatibility(*bundle, m_Url.c_str(), message)) {
                return true;
            }
            Finish(message);
            return false;
        }
        if (result == AssetBundleLoadFromAsyncOperation::kIncompatible ||
            result == AssetBundleLoadFromAsyncOperation::kAlreadyLoaded) {
            Finish(m_CacheLoad->GetErrorMessage());
            ReleaseCacheLoad();
            return false;
        }
        // Nothing usable in the cache: download it, stored only while the cache index is complete and not
        // after a read-back that already failed.
        StartDownload(m_LoadedFromCache ? 0 : (GetBundleCache().IsReady() ? 1 : 0));
        ReleaseCacheLoad();
        return false;
    }
    return false;
}

void WWWCached::WaitUntilDone() {
    while (!IsDone()) {
        if (m_Inner != nullptr) {
            m_Inner->WaitUntilDone();
        }
        if (m_CacheLoad != nullptr) {
            IntegrateLoads();
        }
        Thread::Sleep(kWaitTurnSeconds);
    }
}

void WWWCached::WaitForCacheLoad() {
    while (!m_CacheLoad->IsDone()) {
        IntegrateLoads();
        Thread::Sleep(kWaitTurnSeconds);
    }
}

void WWWCached::Cancel() {
    if (m_Inner != nullptr) {
        m_Inner->Cancel();
    }
    if (m_CacheLoad != nullptr && !m_BundleTaken) {
        WaitForCacheLoad();
        if (CacheLoadHasBundle()) {
            if (AssetBundle* bundle = TakeAssetBundle()) {
                UnloadAssetBundle(*bundle, true);
            }
        }
    }
    m_Done = true;
}

AssetBundle* WWWCached::TakeAssetBundle() {
    WaitUntilDone();
    if (m_Inner != nullptr) {
        return GetAssetBundleFromWWW(*m_Inner);
    }
    if (m_CacheLoad != nullptr) {
        m_BundleTaken = true;
        return m_CacheLoad->GetAssetBundle();
    }
    return nullptr;
}
