#pragma once

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Hash128.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// One indexed entry folder of a store.
struct BundleCacheEntry {
    std::string path;
    int64_t size = 0;
    uint64_t lastUse = 0; // seconds since the epoch; 0 when unknown
};

// One cache folder below <library>/DirevCache: entries by last use, rebuilt on a thread of its own when
// the store opens; entries in use by loaded bundles are never evicted.
class BundleCacheStore {
public:
    static constexpr int32_t kExpirationSeconds = 12960000; // 150 days

    BundleCacheStore() = default;
    ~BundleCacheStore();
    BundleCacheStore(const BundleCacheStore&) = delete;
    BundleCacheStore& operator=(const BundleCacheStore&) = delete;

    bool Open(const char* name, bool startIndexThread);
    static std::string GetEntryName(const char* url, const Hash128& versionHash);
    std::string GetEntryPath(const char* entryName, bool create);
    uint64_t GetFreeSpace();
    bool MakeRoom(uint64_t size);
    bool EnsureQuota(uint64_t size);
    void AddEntry(const std::string& path, int64_t size);
    void TouchEntry(const std::string& path, uint64_t time);
    // Counted: each mark is released once.
    void MarkInUse(const std::string& path);
    void ReleaseInUse(const std::string& path);
    bool IsInUse(const std::string& path);
    void WriteRootInfo(bool refreshExpiry);

    bool IsReady() const { return m_Ready.load(std::memory_order_acquire); }
    // Test support: the index reads as still being built until the store is closed (call once it is ready).
    void MarkIndexPendingForTests() { m_Ready.store(false, std::memory_order_release); }
    void SetMaximumBytes(uint64_t bytes) { m_MaximumBytes = bytes; }
    const std::string& GetName() const { return m_Name; }
    uint64_t GetExpiryTime() const { return m_ExpiryTime; }
    int64_t GetUsedBytes();
    std::vector<BundleCacheEntry> GetIndex();

private:
    static void* IndexThreadMain(void* self);
    void ReadIndex();
    // Evicts from the least recently used entry until `reached` answers true; false when it never did.
    template <class Goal>
    bool Evict(Goal reached);
    std::string StoreFolder() const;

    std::string m_Name;
    uint64_t m_ExpiryTime = 0;
    int64_t m_UsedBytes = 0;
    uint64_t m_MaximumBytes = 9223372036854775807ull;
    Thread m_IndexThread;
    bool m_IndexThreadStarted = false;
    Mutex m_Lock;
    std::atomic<bool> m_Ready{true};
    std::multimap<uint64_t, BundleCacheEntry> m_Index; // by last use; equal times keep insertion order
    std::map<std::string, int> m_InUse;
};

class BundleCache {
public:
    void Initialize();
    void SelectStore(const char* name, uint64_t maximumBytes);
    BundleCacheStore* GetStore() { return m_Store.get(); }
    bool IsReady() const { return m_Store != nullptr && m_Store->IsReady(); }
    void ReleaseInUse(const char* path);
    bool IsCachingEnabled() const { return m_CachingEnabled.load(); }
    bool CompressesBundles() const { return m_Compress; }
    // Test support: closes the store (joining its index thread) and switches caching off.
    void CloseForTests();

private:
    std::unique_ptr<BundleCacheStore> m_Store;
    std::atomic<bool> m_CachingEnabled{false};
    bool m_Compress = true;
};

// Created and initialised on first use; kept until static clean-up (or DestroyBundleCache), which waits
// for its index thread.
BundleCache& GetBundleCache();
void DestroyBundleCache();

std::string GetCacheBasePath();
std::string GetCachePath(const std::string& subPath, bool create);
std::string GetCacheTempFolder();
void CleanCacheTempFolder();
bool MoveCacheFolder(const std::string& source, const std::string& destination);
uint64_t GetFolderSize(const std::string& path);
bool ReadRootInfo(const std::string& folder, uint64_t& expiry, uint64_t& oldest);
bool ReadEntryInfo(const std::string& folder, uint64_t& time, std::vector<std::string>* fileNames);
// The bytes written; 0 when the file could not be written whole.
uint64_t WriteEntryInfo(const std::string& folder, const std::vector<std::string>& fileNames, uint64_t time);
uint64_t WriteEntryInfoNow(const std::string& folder, const std::vector<std::string>& fileNames);
// Seconds since the epoch.
uint64_t CacheTimeNow();
