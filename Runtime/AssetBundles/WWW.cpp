#include "Runtime/AssetBundles/WWW.h"

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleLoadOperations.h"
#include "Runtime/AssetBundles/BundleCache.h"
#include "Runtime/AssetBundles/WWWCached.h"
#include "Runtime/Managers/DelayedCallManager.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Utilities/StringUtility.h"
#include "Runtime/VirtualFileSystem/ArchiveStorageFormat.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"
#include "Runtime/VirtualFileSystem/MemoryFile.h"

#include <cstring>
#include <string>
#include <string_view>

namespace {

std::atomic<WWW::Factory> gFactory{nullptr};

// "DirevArchive" and its terminator, the longest signature: once this many bytes are in, the answer is final.
constexpr size_t kSignatureBytes = 13;
constexpr int32_t kCoroutineWaitMode = DelayedCallManager::kRunUpdatePass | DelayedCallManager::kNotBeforeNextFrame;

// The stream load of a download, holding both of the operation's references until it is integrated.
class DownloadStreamOperation final : public BundleStreamOperation {
public:
    explicit DownloadStreamOperation(AssetBundleLoadFromStreamAsyncOperation* operation) : m_Operation(operation) {}
    bool Feed(const void* bytes, uint64_t length) override { return m_Operation->FeedStream(bytes, length); }
    bool Finish() override { return m_Operation->FinishStream(); }
    EngineString GetErrorMessage() override { return m_Operation->GetErrorMessage(); }
    // The load clears its cache path when it falls back to a memory folder.
    bool HasCacheLocation() override { return !m_Operation->GetCachePath().empty(); }
    float GetProgress() override { return m_Operation->GetProgress(); }
    void SetPriority(int32_t priority) override { m_Operation->SetPriority(priority); }
    uint64_t GetTotalSize() override { return m_Operation->GetStreamTotalSize(); }
    int32_t IntegrateBundle() override {
        m_Integrated = true;
        m_Operation->IntegrateNow();
        return m_Operation->GetBundleInstanceID();
    }
    void Release() override {
        if (!m_Integrated) {
            m_Operation->Release();
        }
        m_Operation->Release();
        delete this;
    }

private:
    AssetBundleLoadFromStreamAsyncOperation* m_Operation;
    bool m_Integrated = false;
};

struct CoroutineWait {
    WWW* download; // one reference; may be null
    WWW::ResumeFunction resume;
    void* coroutine;
    WWW::CleanupFunction cleanup;
    int32_t objectID;
};

bool MatchWait(void* userData, void* matchData) {
    return userData == matchData;
}

void RemoveWait(void* userData) {
    auto* wait = static_cast<CoroutineWait*>(userData);
    if (wait->download != nullptr) {
        wait->download->Release();
    }
    if (wait->cleanup != nullptr) {
        wait->cleanup(wait->coroutine);
    }
    delete wait;
}

void ContinueWait(Object*, void* userData) {
    auto* wait = static_cast<CoroutineWait*>(userData);
    if (wait->download != nullptr && !wait->download->IsDone()) {
        return;
    }
    if (wait->resume != nullptr) {
        wait->resume(wait->coroutine);
    }
    // Removing the call removes the record (RemoveWait): nothing of it may be touched after this.
    GetDelayedCallManager().CancelCallDelayed(wait->objectID, &ContinueWait, &MatchWait, wait);
}

} // namespace

BundleStreamOperation* CreateDownloadStreamOperation(const char* url, const Hash128& versionHash, uint32_t crc,
                                                     bool caching) {
    auto* operation = new AssetBundleLoadFromStreamAsyncOperation(url, true);
    if (caching) {
        operation->SetCachePath(BundleCacheStore::GetEntryName(url, versionHash).c_str());
    }
    operation->SetExpectedCrc(crc);
    return new DownloadStreamOperation(operation);
}

bool IsSecureOrLoopbackUrl(const char* url) {
    std::string_view text(url != nullptr ? url : "");
    size_t schemeEnd = text.find("://");
    if (schemeEnd == std::string_view::npos) {
        return false;
    }
    std::string_view scheme = text.substr(0, schemeEnd);
    if (EqualsIgnoringCase(scheme, "https")) {
        return true;
    }
    if (!EqualsIgnoringCase(scheme, "http")) {
        return false;
    }
    std::string_view authority = text.substr(schemeEnd + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (size_t at = authority.rfind('@'); at != std::string_view::npos) {
        authority = authority.substr(at + 1);
    }
    std::string_view host;
    if (!authority.empty() && authority[0] == '[') {
        size_t close = authority.find(']');
        if (close == std::string_view::npos) {
            return false;
        }
        host = authority.substr(1, close - 1);
    } else {
        host = authority.substr(0, authority.find(':'));
    }
    return host == "127.0.0.1" || host == "::1" || EqualsIgnoringCase(host, "localhost");
}

// ---- Creation and references ----

WWW::Factory WWW::SetFactory(Factory factory) {
    return gFactory.exchange(factory);
}

WWWHeaders WWW::PrepareHeaders(const char* url, const WWWHeaders& headers) {
    WWWHeaders prepared = headers;
    if (url != nullptr && std::strlen(url) >= 4 && std::strncmp(url, "http", 4) == 0) {
        prepared[EngineString(kVersionHeader)] = EngineString(kVersion);
    }
    return prepared;
}

WWW* WWW::Create(const char* url, const void* body, int32_t bodyLength, const WWWHeaders& headers, int32_t cacheFlag,
                 const Hash128& versionHash, uint32_t crc) {
    WWWHeaders prepared = PrepareHeaders(url, headers);
    Factory factory = gFactory.load();
    if (factory == nullptr) {
        return nullptr;
    }
    bool hasBody = body != nullptr && bodyLength > 0;
    return factory(url, hasBody ? body : nullptr, hasBody ? bodyLength : 0, prepared, cacheFlag, versionHash, crc);
}

WWW::WWW(int32_t cacheFlag, const Hash128& versionHash, uint32_t crc)
    : m_CacheFlag(cacheFlag), m_VersionHash(versionHash), m_Crc(crc) {}

WWW::~WWW() {
    if (DownloadBundleStream* stream = m_BundleStream.load(std::memory_order_acquire)) {
        stream->Release();
    }
}

void WWW::AddRef() {
    m_RefCount.fetch_add(1, std::memory_order_acq_rel);
}

void WWW::Release() {
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        delete this;
    }
}

// ---- Base operations ----

bool WWW::IsDone() {
    if (DownloadBundleStream* stream = m_BundleStream.load(std::memory_order_acquire)) {
        return stream->IsDone();
    }
    return IsDownloadDone();
}

EngineString WWW::GetError() {
    return GetBaseError();
}

void WWW::SetError(const char* text) {
    Mutex::AutoLock lock(m_Lock);
    m_Error = EngineString(text != nullptr ? text : "");
}

EngineString WWW::GetResponseHeaders() {
    Mutex::AutoLock lock(m_Lock);
    return m_ResponseHeaders;
}

bool WWW::HasCrossDomainPolicy() {
    return true;
}

DownloadBundleStream* WWW::GetBundleStream() {
    return m_BundleStream.load(std::memory_order_acquire);
}

bool WWW::IsStoredInCache() {
    if (DownloadBundleStream* stream = m_BundleStream.load(std::memory_order_acquire)) {
        return stream->IsStoredInCache();
    }
    return m_CacheFlag != 0;
}

int32_t WWW::GetPriority() {
    return m_Priority.load();
}

void WWW::SetPriority(int32_t priority) {
    m_Priority.store(priority);
}

uint64_t WWW::GetUserData() {
    return m_UserData.load();
}

void WWW::SetUserData(uint64_t value) {
    m_UserData.store(value);
}

EngineString WWW::GetBaseError() {
    Mutex::AutoLock lock(m_Lock);
    DownloadBundleStream* stream = m_BundleStream.load(std::memory_order_acquire);
    if (m_Error.empty() && stream != nullptr && stream->HasFailed()) {
        EngineString text = stream->GetError();
        text += " URL: ";
        text += GetUrl().view();
        m_Error = text;
    }
    return m_Error;
}

uint64_t WWW::GetBundleStreamSize() {
    DownloadBundleStream* stream = m_BundleStream.load(std::memory_order_acquire);
    return stream != nullptr ? stream->GetTotalSize() : 0;
}

// ---- The bundle stream ----

bool WWW::ExamineReceivedBytes(bool final) {
    const uint8_t* bytes = GetPartialData();
    size_t size = GetPartialDataSize();
    bool archive = false;
    if (bytes != nullptr && size > 0) {
        // Read in place: the entry borrows the received bytes.
        FileEntry entry = MakeMemoryFileEntry(kMemTempAlloc, 0, const_cast<uint8_t*>(bytes), size, false);
        FileAccessor file;
        if (file.Open(entry, 0) && file.Seek(0, kSeekBegin)) {
            archive = IsArchiveSignature(file);
        }
        file.Close();
    }
    // A first piece shorter than a signature is examined again with the next one.
    if (archive || size >= kSignatureBytes || final) {
        m_StreamExamined = true;
    }
    return archive;
}

void WWW::FeedBundleStream(bool final) {
    if (!m_StreamExamined) {
        LockPartialData();
        bool archive = ExamineReceivedBytes(final);
        UnlockPartialData();
        if (archive) {
            EngineString url = GetUrl();
            if (IsSecureOrLoopbackUrl(url.c_str())) {
                DownloadBundleStream* stream =
                    DownloadBundleStream::Create(url.c_str(), m_VersionHash, m_Crc, m_CacheFlag != 0);
                m_StreamPriority = m_Priority.load();
                stream->SetPriority(m_StreamPriority);
                m_BundleStream.store(stream, std::memory_order_release);
            } else {
                // Plain http can be altered on the way: its bundles never become live objects.
                SetError(FormatString("AssetBundle download refused: '%s' is not an https or loopback URL", url.c_str())
                             .c_str());
            }
        }
    }
    DownloadBundleStream* stream = m_BundleStream.load(std::memory_order_acquire);
    if (stream == nullptr) {
        return;
    }
    int32_t priority = m_Priority.load();
    if (priority != m_StreamPriority) {
        m_StreamPriority = priority;
        stream->SetPriority(priority);
    }
    LockPartialData();
    const uint8_t* bytes = GetPartialData();
    size_t size = GetPartialDataSize();
    if (size >= m_BytesStreamed) {
        stream->Feed(bytes + m_BytesStreamed, size - m_BytesStreamed, final);
        m_BytesStreamed = size;
    }
    UnlockPartialData();
}

// ---- Coroutine waits ----

void WWW::WaitInCoroutine(WWW* download, ResumeFunction resume, Object* behaviour, void* coroutine,
                          CleanupFunction cleanup) {
    if (download != nullptr) {
        download->AddRef();
    }
    int32_t objectID = behaviour != nullptr ? behaviour->GetInstanceID() : 0;
    auto* wait = new CoroutineWait{download, resume, coroutine, cleanup, objectID};
    GetDelayedCallManager().CallDelayed(&ContinueWait, objectID, wait, &RemoveWait, kCoroutineWaitMode, 0.0f, -1.0f);
}

// ---- Handing out the bundle ----

AssetBundle* GetAssetBundleFromWWW(WWW& download) {
    if (!download.HasData()) {
        return nullptr;
    }
    download.WaitUntilDone();
    if (download.GetType() == WWWCached::kType) {
        return static_cast<WWWCached&>(download).TakeAssetBundle();
    }
    DownloadBundleStream* stream = download.GetBundleStream();
    if (stream == nullptr) {
        return nullptr;
    }
    Object* object = FindObjectByInstanceID(stream->TakeBundle());
    return object != nullptr && object->IsDerivedFromClassID(kAssetBundleClassID) ? static_cast<AssetBundle*>(object)
                                                                                  : nullptr;
}
