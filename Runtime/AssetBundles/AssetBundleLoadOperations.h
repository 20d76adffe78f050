#pragma once

#include "Runtime/AssetBundles/ArchiveStorageConverter.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/SceneManager/LoadOperation.h"
#include "Runtime/SceneManager/PreloadManager.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/VirtualFileSystem/SimpleFile.h"

#include <atomic>
#include <cstdint>
#include <map>

class ArchiveStorageReader;

// The common base of the operations that open a bundle: result codes and messages, opening an archive
// in place with its CRC check, and the integration that mounts it, opens its files, checks them and
// creates the bundle object. Created with two references: the creator's, and the one IntegrateNow or
// QueueForIntegration releases.
class AssetBundleLoadFromAsyncOperation : public PreloadManagerOperation {
public:
    enum Result : int32_t {
        kNone = 0,
        kCancelled = 1,
        kInvalidCrc = 2,
        kCacheFailed = 3,
        kNotAnAssetBundle = 4,
        kNoSerializedData = 5,
        kIncompatible = 6,
        kAlreadyLoaded = 7,
        kReadFailed = 8,
        kDecompressFailed = 9,
    };

    explicit AssetBundleLoadFromAsyncOperation(const char* loadName);
    ~AssetBundleLoadFromAsyncOperation() override;

    void Perform() override {}
    void FinishOnMainThread() override;

    static EngineString GetResultMessage(int32_t code, const char* loadName);
    // Keeps the first non-zero code; the text, or the code's message when none is given.
    void SetResult(int32_t code, const char* text = nullptr);
    int32_t GetResult() const { return m_Result.load(std::memory_order_acquire); }
    EngineString GetErrorMessage();
    // -1 failure, 0 opened in place, 1 must be converted.
    int OpenArchive(const char* path, uint64_t offset);
    bool VerifyCrc();
    bool IntegrateBundle();
    void ReportResult();
    void IntegrateNow();
    void QueueForIntegration();

    int32_t GetBundleInstanceID() const { return m_BundleInstanceID.load(std::memory_order_acquire); }
    AssetBundle* GetAssetBundle() const;
    void DisableCompatibilityChecks() { m_CompatibilityChecks = false; }
    void SetExpectedCrc(uint32_t crc) { m_ExpectedCrc = crc; }
    const EngineString& GetLoadName() const { return m_LoadName; }

protected:
    bool CreateBundleObject(const char* firstFile);
    void DeleteStorage();
    void ReleaseFolder();

    EngineString m_FolderPath;
    bool m_FolderIsCache = false;
    ArchiveStorageReader* m_Storage = nullptr;
    std::atomic<int32_t> m_BundleInstanceID{0};
    uint32_t m_ExpectedCrc = 0;
    std::atomic<int32_t> m_Result{kNone};
    EngineString m_Message;
    Mutex m_Lock;
    EngineString m_LoadName;
    bool m_CompatibilityChecks = true;
};

// Bundle bytes that arrive as a stream: an archive the reader cannot serve in place is converted into a
// folder of the memory file system and the copy opened in place.
class AssetBundleLoadFromStreamAsyncOperation : public AssetBundleLoadFromAsyncOperation,
                                                public IArchiveStorageConverterListener {
public:
    AssetBundleLoadFromStreamAsyncOperation(const char* loadName, bool convertOnThread);
    ~AssetBundleLoadFromStreamAsyncOperation() override;

    float GetProgress() override;
    void SetPriority(int32_t priority) override;

    bool OnHeaderProcessed(ArchiveStorageConverter* converter, ArchiveStorageReader* reader) override;
    bool OnDirectoryProcessed(ArchiveStorageConverter* converter, ArchiveStorageReader* reader) override;

    bool FeedStream(const void* bytes, uint64_t length);
    bool FinishStream();
    uint64_t GetStreamTotalSize();
    // The cache entry name the converted copy is stored under; empty = not cached.
    void SetCachePath(const char* entryName) { m_CachePath = entryName; }
    const EngineString& GetCachePath() const { return m_CachePath; }
    const EngineString& GetFolderPath() const { return m_FolderPath; }

protected:
    bool PrepareCacheFolder(ArchiveStorageConverter* converter);
    bool PrepareMemoryFolder(ArchiveStorageConverter* converter);
    bool CompleteConversion();
    void StopConversion();
    bool CommitToCache();
    bool OpenCachedBundle();

    ArchiveStorageConverter* m_Converter = nullptr;
    SimpleFile m_LockFile;
    EngineString m_CachePath;
    bool m_ConvertOnThread;
    std::atomic<bool> m_ConverterFailed{false};
    bool m_FolderIsUncommittedCache = false; // a temporary folder under the cache's "Temp"
};

class AssetBundleLoadFromFileAsyncOperation final : public AssetBundleLoadFromStreamAsyncOperation {
public:
    AssetBundleLoadFromFileAsyncOperation(const char* path, uint64_t offset);
    void LoadNow();
    void ConvertFromFile();

private:
    EngineString m_Path;
    uint64_t m_Offset;
};

class AssetBundleLoadFromMemoryAsyncOperation final : public AssetBundleLoadFromStreamAsyncOperation {
public:
    AssetBundleLoadFromMemoryAsyncOperation();
    void LoadNow(const void* bytes, uint64_t length);
    void BeginAsync(const void* bytes, uint64_t length);

private:
    static void FinishJob(void* self);
};

// A bundle from the downloaded-bundle cache, opened in place on a background worker.
class AssetBundleLoadFromCacheAsyncOperation final : public AssetBundleLoadFromStreamAsyncOperation {
public:
    AssetBundleLoadFromCacheAsyncOperation(const char* url, const Hash128& versionHash);
    void Begin();

private:
    static void LoadJob(void* self);

    Hash128 m_VersionHash;
    EngineString m_Url;
};

// Loads named assets of a loaded bundle on the loading thread.
class AssetBundleLoadAssetOperation final : public LoadOperation {
public:
    AssetBundleLoadAssetOperation(AssetBundle& bundle, const char* name, int32_t classID, bool allEntries);
    void Perform() override;
    Object* GetAsset();
    void GetAllAssets(dynamic_array<Object*>& out);

private:
    void GetAssets(bool firstOnly, dynamic_array<Object*>& out);

    AssetBundle* m_Bundle;
    EngineString m_Name;
    int32_t m_ClassID;
    std::multimap<EngineString, AssetBundle::AssetInfo> m_Found;
};

// The caller holds one reference; done at once when nothing is to be loaded, else queued.
AssetBundleLoadAssetOperation* CreateAssetBundleLoadAssetOperation(AssetBundle& bundle, const char* name,
                                                                   int32_t classID, bool allEntries);

// The script-facing calls, as plain functions. Bundles come back as objects (null on failure).
AssetBundle* AssetBundleLoadFromFile(const char* path, uint32_t crc, uint64_t offset);
AssetBundle* AssetBundleLoadFromMemory(const void* bytes, uint64_t length, uint32_t crc);
// The caller holds one reference of the operation.
AssetBundleLoadFromMemoryAsyncOperation* AssetBundleLoadFromMemoryAsync(const void* bytes, uint64_t length,
                                                                        uint32_t crc);
AssetBundleLoadAssetOperation* AssetBundleLoadAssetAsync(AssetBundle& bundle, const char* name, int32_t classID);
