#include "Runtime/AssetBundles/BundleCache.h"

#include "Platform/Shell/PlatformFolders.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Sha1.h"
#include "Runtime/Utilities/StaticInitialize.h"
#include "Runtime/Utilities/StringUtility.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"
#include "Runtime/VirtualFileSystem/FileHelpers.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

#include <cinttypes>
#include <cstdlib>
#include <ctime>

namespace {

// Creation of cache folders.
Mutex& CacheFolderMutex() {
    static Mutex mutex;
    return mutex;
}
Mutex& SingletonMutex() {
    static Mutex mutex;
    return mutex;
}
BundleCache* gBundleCache = nullptr;

std::vector<std::string> InfoLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        if (end > start) {
            lines.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return lines;
}

// Info-file numbers are 64-bit decimals, so times after 2038 and sizes above 2 GiB survive.
int64_t ParseNumber(const std::string& line) {
    return std::strtoll(line.c_str(), nullptr, 10);
}

// Replaced whole (temporary beside it, flushed, renamed), then kept out of device backups.
bool WriteInfoFile(const std::string& path, const std::string& text) {
    if (!WriteBufferToFile(text.data(), text.size(), path)) {
        return false;
    }
    SetPathFlags(path, 10, 10);
    return true;
}

bool MakeDirectories(const std::string& path) {
    if (PathIsDirectory(path)) {
        return true;
    }
    size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0 && !MakeDirectories(path.substr(0, slash))) {
        return false;
    }
    return MakeDirectory(path);
}

} // namespace

uint64_t CacheTimeNow() {
    return static_cast<uint64_t>(std::time(nullptr));
}

std::string GetCacheBasePath() {
    std::string library = GetLibraryFolder();
    return library.empty() ? std::string() : AppendPathName(library, "DirevCache");
}

std::string GetCachePath(const std::string& subPath, bool create) {
    std::string base = GetCacheBasePath();
    if (base.empty()) {
        return base;
    }
    if (subPath.empty() && !create) {
        return base;
    }
    std::string path = subPath.empty() ? base : AppendPathName(base, subPath);
    if (create) {
        Mutex::AutoLock lock(CacheFolderMutex());
        if (!MakeDirectories(path)) {
            return std::string();
        }
    }
    return path;
}

std::string GetCacheTempFolder() {
    std::string temp = GetCachePath("Temp", true);
    if (temp.empty()) {
        ReportError("Failed to get Caching Temp directory!");
        return temp;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        uint8_t bytes[16];
        GenerateUniqueIdentifierBytes(bytes);
        std::string folder = AppendPathName(temp, BytesToHexString(bytes, sizeof(bytes)));
        if (PathIsDirectory(folder) || PathIsFile(folder)) {
            continue;
        }
        Mutex::AutoLock lock(CacheFolderMutex());
        if (MakeDirectory(folder)) {
            return folder;
        }
    }
    return std::string();
}

void CleanCacheTempFolder() {
    std::string temp = AppendPathName(GetCacheBasePath(), "Temp");
    if (GetCacheBasePath().empty() || !PathIsDirectory(temp)) {
        return;
    }
    std::set<std::string> paths;
    ListDirectory(temp, 0, paths);
    for (const std::string& path : paths) {
        std::string lock = AppendPathName(path, "__lock");
        if (!PathIsFile(lock) || !PathIsInUse(lock)) {
            DeletePathRecursively(path);
        }
    }
}

bool MoveCacheFolder(const std::string& source, const std::string& destination) {
    FileEntry to(destination.c_str());
    if (to.Exists()) {
        ReportError(FormatString("Unable to move cache folder '%s' to '%s': destination exists", source.c_str(),
                                 destination.c_str())
                        .c_str());
        return false;
    }
    FileEntry from(source.c_str());
    if (MoveFileOrDirectory(from, to, 0)) {
        SetPathFlags(destination, 1, 0);
        return true;
    }
    ReportError(FormatString("Unable to move cache folder '%s' to '%s': error code - %d", source.c_str(),
                             destination.c_str(), static_cast<int>(from.error))
                    .c_str());
    return false;
}

uint64_t GetFolderSize(const std::string& path) {
    if (!PathIsDirectory(path)) {
        return 0;
    }
    std::set<std::string> paths;
    ListDirectory(path, 0, paths);
    uint64_t total = 0;
    for (const std::string& child : paths) {
        total += PathIsDirectory(child) ? GetFolderSize(child) : GetPathLength(child);
    }
    return total;
}

bool ReadRootInfo(const std::string& folder, uint64_t& expiry, uint64_t& oldest) {
    std::string text;
    if (!ReadFileToString(text, AppendPathName(folder, "__info"))) {
        return false;
    }
    std::vector<std::string> lines = InfoLines(text);
    if (lines.empty()) {
        return false;
    }
    expiry = static_cast<uint64_t>(ParseNumber(lines[0]));
    if (lines.size() == 1) {
        return true;
    }
    if (ParseNumber(lines[1]) <= 0 || lines.size() < 3) {
        return false;
    }
    oldest = static_cast<uint64_t>(ParseNumber(lines[2]));
    return true;
}

bool ReadEntryInfo(const std::string& folder, uint64_t& time, std::vector<std::string>* fileNames) {
    std::string text;
    if (!ReadFileToString(text, AppendPathName(folder, "__info"))) {
        return false;
    }
    std::vector<std::string> lines = InfoLines(text);
    if (lines.size() < 3 || ParseNumber(lines[0]) >= 0) {
        return false;
    }
    time = static_cast<uint64_t>(ParseNumber(lines[1]));
    if (fileNames == nullptr) {
        return true;
    }
    int64_t count = ParseNumber(lines[2]);
    if (count < 0 || lines.size() < 4 || static_cast<uint64_t>(count) > lines.size() - 3) {
        return false;
    }
    fileNames->assign(lines.begin() + 3, lines.begin() + 3 + count);
    return true;
}

uint64_t WriteEntryInfo(const std::string& folder, const std::vector<std::string>& fileNames, uint64_t time) {
    std::string text = FormatString("%i\n%" PRIu64 "\n%i\n", -1, time, static_cast<int>(fileNames.size()));
    for (const std::string& name : fileNames) {
        text += name + "\n";
    }
    return WriteInfoFile(AppendPathName(folder, "__info"), text) ? text.size() : 0;
}

uint64_t WriteEntryInfoNow(const std::string& folder, const std::vector<std::string>& fileNames) {
    return WriteEntryInfo(folder, fileNames, CacheTimeNow());
}

// ---- The store ----

BundleCacheStore::~BundleCacheStore() {
    m_Ready.store(true, std::memory_order_release);
    if (m_IndexThreadStarted) {
        m_IndexThread.WaitForExit(true); // also a thread that has finished, so it is not left unjoined
    }
}

std::string BundleCacheStore::StoreFolder() const {
    return AppendPathName(GetCacheBasePath(), m_Name);
}

bool BundleCacheStore::Open(const char* name, bool startIndexThread) {
    m_Name = name;
    m_ExpiryTime = CacheTimeNow() + kExpirationSeconds;
    uint64_t oldest = 0;
    ReadRootInfo(StoreFolder(), m_ExpiryTime, oldest);
    if (!startIndexThread) {
        m_Ready.store(true, std::memory_order_release);
        return true;
    }
    m_Ready.store(false, std::memory_order_release);
    {
        Mutex::AutoLock lock(m_Lock);
        m_UsedBytes = 0;
        m_Index.clear();
    }
    m_IndexThread.SetName("ReadCacheIndex");
    m_IndexThread.Run(&IndexThreadMain, this);
    m_IndexThreadStarted = true;
    return true;
}

void* BundleCacheStore::IndexThreadMain(void* self) {
    static_cast<BundleCacheStore*>(self)->ReadIndex();
    return nullptr;
}

void BundleCacheStore::ReadIndex() {
    std::set<std::string> paths;
    ListDirectory(StoreFolder(), 0, paths);
    for (const std::string& path : paths) {
        if (IsReady() || m_IndexThread.IsQuitSignaled()) {
            break;
        }
        if (PathIsDirectory(path)) {
            AddEntry(path, static_cast<int64_t>(GetFolderSize(path)));
        }
    }
    Mutex::AutoLock lock(m_Lock);
    WriteRootInfo(false);
    m_Ready.store(true, std::memory_order_release);
}

std::string BundleCacheStore::GetEntryName(const char* url, const Hash128& versionHash) {
    std::string text(url);
    size_t slash = text.rfind('/');
    if (slash != std::string::npos) {
        text.erase(0, slash + 1);
    }
    size_t query = text.find('?');
    if (query != std::string::npos) {
        text.erase(query);
    }
    if (versionHash.IsValid()) {
        text += BytesToHexString(versionHash.bytes, sizeof(versionHash.bytes));
    }
    return std::string(Sha1Hex(text.data(), text.size()).view());
}

std::string BundleCacheStore::GetEntryPath(const char* entryName, bool create) {
    std::string sub = entryName[0] == '\0' ? m_Name : AppendPathName(m_Name, entryName);
    return GetCachePath(sub, create);
}

uint64_t BundleCacheStore::GetFreeSpace() {
    uint64_t free;
    {
        Mutex::AutoLock lock(m_Lock);
        free = m_UsedBytes >= 0 && static_cast<uint64_t>(m_UsedBytes) >= m_MaximumBytes
                   ? 0
                   : m_MaximumBytes - static_cast<uint64_t>(std::max<int64_t>(m_UsedBytes, 0));
    }
    std::string base = GetCachePath("", true);
    uint64_t disk = 0;
    if (!base.empty() && GetFileSystem() != nullptr && GetFileSystem()->GetAvailableSpace(base.c_str(), disk)) {
        free = std::min(free, disk);
    }
    return free;
}

template <class Goal>
bool BundleCacheStore::Evict(Goal reached) {
    uint64_t evicted = 0;
    if (reached(evicted)) {
        return true;
    }
    for (auto it = m_Index.begin(); it != m_Index.end();) {
        const BundleCacheEntry& entry = it->second;
        bool locked = PathIsInUse(AppendPathName(entry.path, "__lock"));
        if (!PathIsDirectory(entry.path) || m_InUse.count(entry.path) != 0 || locked ||
            !DeletePathRecursively(entry.path)) {
            ++it;
            continue;
        }
        m_UsedBytes -= entry.size;
        evicted += static_cast<uint64_t>(std::max<int64_t>(entry.size, 0));
        it = m_Index.erase(it);
        if (reached(evicted)) {
            return true;
        }
    }
    return false;
}

bool BundleCacheStore::MakeRoom(uint64_t size) {
    Mutex::AutoLock lock(m_Lock);
    uint64_t free = GetFreeSpace();
    return Evict([&](uint64_t evicted) { return free + evicted >= size; });
}

bool BundleCacheStore::EnsureQuota(uint64_t size) {
    Mutex::AutoLock lock(m_Lock);
    return Evict([&](uint64_t) {
        return m_UsedBytes < 0 || (static_cast<uint64_t>(m_UsedBytes) <= m_MaximumBytes &&
                                   m_MaximumBytes - static_cast<uint64_t>(m_UsedBytes) >= size);
    });
}

void BundleCacheStore::AddEntry(const std::string& path, int64_t size) {
    uint64_t time = 0;
    if (!ReadEntryInfo(path, time, nullptr)) {
        time = 0;
    }
    if (time >= 1 && time + kExpirationSeconds < CacheTimeNow()) {
        // Never a folder a loaded bundle is reading.
        if (!IsInUse(path)) {
            DeletePathRecursively(path);
            return;
        }
    }
    Mutex::AutoLock lock(m_Lock);
    m_UsedBytes += size;
    m_Index.emplace(time, BundleCacheEntry{path, size, time});
}

void BundleCacheStore::TouchEntry(const std::string& path, uint64_t time) {
    Mutex::AutoLock lock(m_Lock);
    for (auto it = m_Index.begin(); it != m_Index.end(); ++it) {
        if (it->second.path == path) {
            BundleCacheEntry entry = it->second;
            m_Index.erase(it);
            entry.lastUse = time;
            m_Index.emplace(time, entry);
            return;
        }
    }
}

void BundleCacheStore::MarkInUse(const std::string& path) {
    Mutex::AutoLock lock(m_Lock);
    ++m_InUse[path];
}

void BundleCacheStore::ReleaseInUse(const std::string& path) {
    Mutex::AutoLock lock(m_Lock);
    auto it = m_InUse.find(path);
    if (it != m_InUse.end() && --it->second <= 0) {
        m_InUse.erase(it);
    }
}

bool BundleCacheStore::IsInUse(const std::string& path) {
    Mutex::AutoLock lock(m_Lock);
    return m_InUse.count(path) != 0;
}

int64_t BundleCacheStore::GetUsedBytes() {
    Mutex::AutoLock lock(m_Lock);
    return m_UsedBytes;
}

std::vector<BundleCacheEntry> BundleCacheStore::GetIndex() {
    Mutex::AutoLock lock(m_Lock);
    std::vector<BundleCacheEntry> entries;
    for (const auto& [time, entry] : m_Index) {
        entries.push_back(entry);
    }
    return entries;
}

void BundleCacheStore::WriteRootInfo(bool refreshExpiry) {
    std::string folder = StoreFolder();
    if (GetCacheBasePath().empty() || !PathIsDirectory(folder)) {
        return;
    }
    Mutex::AutoLock lock(m_Lock);
    if (refreshExpiry) {
        m_ExpiryTime = CacheTimeNow() + kExpirationSeconds;
    }
    uint64_t oldest = m_Index.empty() ? 0 : m_Index.begin()->first;
    WriteInfoFile(AppendPathName(folder, "__info"),
                  FormatString("%" PRIu64 "\n%d\n%" PRIu64 "\n", m_ExpiryTime, 1, oldest));
}

// ---- The cache ----

void BundleCache::Initialize() {
    m_CachingEnabled = false;
    m_Store.reset();
    SelectStore("Shared", 9223372036854775807ull);
    CleanCacheTempFolder();
    m_Compress = true;
    m_CachingEnabled = true;
}

void BundleCache::SelectStore(const char* name, uint64_t maximumBytes) {
    m_Store.reset();
    m_Store = std::make_unique<BundleCacheStore>();
    m_Store->Open(name, false); // names the store for its info file; writes only when the folder exists
    m_Store->WriteRootInfo(true);
    m_Store->SetMaximumBytes(maximumBytes);
    m_Store->Open(name, true);
}

void BundleCache::CloseForTests() {
    m_CachingEnabled = false;
    m_Store.reset();
}

void BundleCache::ReleaseInUse(const char* path) {
    if (m_Store != nullptr) {
        m_Store->ReleaseInUse(path);
    }
}

BundleCache& GetBundleCache() {
    Mutex::AutoLock lock(SingletonMutex());
    if (gBundleCache == nullptr) {
        gBundleCache = new BundleCache();
        gBundleCache->Initialize();
    }
    return *gBundleCache;
}

void DestroyBundleCache() {
    BundleCache* cache = nullptr;
    {
        Mutex::AutoLock lock(SingletonMutex());
        cache = gBundleCache;
        gBundleCache = nullptr;
    }
    delete cache;
}

namespace {
const StaticInitCallbackRegistrar gBundleCacheCleanup(nullptr, [](void*) { DestroyBundleCache(); });
} // namespace
