#include "Runtime/AssetBundles/AssetBundleLoadOperations.h"

#include "Platform/Shell/PlatformFolders.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/AssetBundles/BackgroundJobQueue.h"
#include "Runtime/AssetBundles/BundleCache.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/SceneManager/PersistentManager.h"
#include "Runtime/Utilities/HashFunctions.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/StringUtility.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem.h"
#include "Runtime/VirtualFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/Compression.h"
#include "Runtime/VirtualFileSystem/FileHelpers.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

constexpr uint32_t kSerializedFileNode = 4;
constexpr uint64_t kCrcPiece = 32768;
constexpr uint64_t kFileBuffer = 131072;
constexpr uint32_t kOutputChunk = 131072;
constexpr int kOpenOptionsBundle = 256;
constexpr int32_t kScriptComponentClassID = 114;

} // namespace

AssetBundleLoadFromAsyncOperation::AssetBundleLoadFromAsyncOperation(const char* loadName) : m_LoadName(loadName) {
    Retain(); // the reference IntegrateNow or QueueForIntegration releases
}

AssetBundleLoadFromAsyncOperation::~AssetBundleLoadFromAsyncOperation() {
    DeleteStorage();
    ReleaseFolder();
}

void AssetBundleLoadFromAsyncOperation::DeleteStorage() {
    if (m_Storage != nullptr) {
        ThreadSharedObject::Release(m_Storage);
        m_Storage = nullptr;
    }
}

void AssetBundleLoadFromAsyncOperation::ReleaseFolder() {
    // A cache folder goes back to the downloaded-bundle cache; any other copy is ours to delete.
    if (!m_FolderPath.empty()) {
        if (m_FolderIsCache) {
            GetBundleCache().ReleaseInUse(m_FolderPath.c_str());
        } else {
            DeletePathRecursively(std::string(m_FolderPath.view()));
        }
    }
    m_FolderPath = EngineString();
}

EngineString AssetBundleLoadFromAsyncOperation::GetResultMessage(int32_t code, const char* loadName) {
    const char* format;
    switch (code) {
        case kNone:
            return EngineString();
        case kCancelled:
            format = "Cancelled loading AssetBundle '%s'.";
            break;
        case kInvalidCrc:
            format = "AssetBundle '%s' has invalid crc!";
            break;
        case kCacheFailed:
            format = "Failed to initialize cache for the AssetBundle '%s'.";
            break;
        case kNotAnAssetBundle:
            format = "The '%s' file is not a valid AssetBundle.";
            break;
        case kNoSerializedData:
            format = "The AssetBundle '%s' can't be loaded because it doesn't have serialized data.";
            break;
        case kIncompatible:
            format = "The AssetBundle '%s' can't be loaded because it was not built with the right version or build "
                     "target.";
            break;
        case kAlreadyLoaded:
            format = "The AssetBundle '%s' can't be loaded because another AssetBundle with the same files is already "
                     "loaded.";
            break;
        case kReadFailed:
            format = "Failed to read data for the AssetBundle '%s'.";
            break;
        case kDecompressFailed:
            format = "Failed to decompress data for the AssetBundle '%s'.";
            break;
        default:
            format = "The AssetBundle '%s' can't be loaded because of internal error.";
            break;
    }
    return EngineString(FormatString(format, loadName));
}

void AssetBundleLoadFromAsyncOperation::SetResult(int32_t code, const char* text) {
    if (code == kNone) {
        return;
    }
    int32_t expected = kNone;
    if (!m_Result.compare_exchange_strong(expected, code, std::memory_order_acq_rel)) {
        return;
    }
    Mutex::AutoLock lock(m_Lock);
    m_Message = text != nullptr ? EngineString(text) : GetResultMessage(code, m_LoadName.c_str());
}

EngineString AssetBundleLoadFromAsyncOperation::GetErrorMessage() {
    Mutex::AutoLock lock(m_Lock);
    return m_Message;
}

int AssetBundleLoadFromAsyncOperation::OpenArchive(const char* path, uint64_t offset) {
    auto* reader = NewShared<ArchiveStorageReader>(kMemFile);
    if (reader->ReadHeader(path, offset) != 0) {
        ThreadSharedObject::Release(reader);
        // The reader reports what it found; the load still says why it ends.
        SetResult(kReadFailed);
        return -1;
    }
    if (!reader->IsDirectoryComplete() || reader->HasCompressedStreamedBlocks()) {
        reader->Close();
        ThreadSharedObject::Release(reader);
        return 1;
    }
    if (!reader->CheckWholeArchive()) {
        reader->Close();
        ThreadSharedObject::Release(reader);
        SetResult(kReadFailed);
        return -1;
    }
    m_Storage = reader;
    bool crcMatches = VerifyCrc();
    reader->Close();
    if (!crcMatches) {
        DeleteStorage();
        return -1;
    }
    return 0;
}

bool AssetBundleLoadFromAsyncOperation::VerifyCrc() {
    if (m_Storage == nullptr) {
        return false;
    }
    if (m_ExpectedCrc == 0) {
        return true;
    }
    uint64_t total = 0;
    for (const ArchiveBlockInfo& block : m_Storage->GetBlocks()) {
        total += block.uncompressedSize;
    }
    std::vector<uint8_t> buffer(static_cast<size_t>(std::min(total, kCrcPiece)));
    uint32_t crc = Crc32Init();
    for (uint64_t position = 0; position < total;) {
        uint64_t got = 0;
        if (!m_Storage->Read(position, std::min(kCrcPiece, total - position), buffer.data(), &got) || got == 0) {
            break;
        }
        crc = Crc32Update(crc, buffer.data(), static_cast<size_t>(got));
        position += got;
    }
    crc = Crc32Finish(crc);
    if (crc == m_ExpectedCrc) {
        return true;
    }
    SetResult(kInvalidCrc,
              FormatString("CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle '%s'",
                           m_ExpectedCrc, crc, m_LoadName.c_str())
                  .c_str());
    return false;
}

bool AssetBundleLoadFromAsyncOperation::IntegrateBundle() {
    if (GetResult() != kNone) {
        DeleteStorage();
        return false;
    }
    if (m_Storage == nullptr || m_Storage->GetNodes().empty()) {
        DeleteStorage();
        return false;
    }
    const ArchiveDirectory& nodes = m_Storage->GetNodes();
    m_Storage->SetMountPrefix(GetArchiveMountPrefix(nodes[0].path.view()));
    std::string mount = GetArchiveMountPath(nodes[0].path.view());
    std::vector<std::string> files;
    for (const ArchiveNode& node : nodes) {
        if ((node.flags & kSerializedFileNode) != 0) {
            files.push_back(AppendPathName(mount, node.path.view()));
        }
    }
    if (files.empty()) {
        SetResult(kNoSerializedData);
        DeleteStorage();
        return false;
    }

    PersistentManager* manager = GetPersistentManager();
    if (manager == nullptr) {
        SetResult(kReadFailed);
        DeleteStorage();
        return false;
    }
    manager->LockStreams();
    for (const std::string& file : files) {
        if (manager->IsStreamOpenedAt(file.c_str())) {
            manager->UnlockStreams();
            SetResult(kAlreadyLoaded);
            DeleteStorage();
            return false;
        }
    }
    AssetBundleFileSystem::Get().AddArchive(m_Storage);
    auto failMounted = [&](const char* text) {
        manager->UnlockStreams();
        SetResult(kIncompatible, text);
        UnloadBundleFiles(files);
        AssetBundleFileSystem::Get().RemoveArchive(m_Storage);
        DeleteStorage();
        return false;
    };
    for (const std::string& file : files) {
        if (!manager->OpenStreamAt(file.c_str(), file.c_str(), kOpenOptionsBundle, 0, -1)) {
            return failMounted(nullptr);
        }
    }
    if (m_CompatibilityChecks) {
        for (const std::string& file : files) {
            EngineString message;
            if (!CheckTypeCompatibility(file.c_str(), m_LoadName.c_str(), message)) {
                return failMounted(message.c_str());
            }
        }
    }
    manager->UnlockStreams();
    return CreateBundleObject(files[0].c_str());
}

bool AssetBundleLoadFromAsyncOperation::CreateBundleObject(const char* firstFile) {
    PersistentManager* manager = GetPersistentManager();
    AssetBundle* bundle = nullptr;
    for (int64_t localID : {int64_t{1}, int64_t{2}}) {
        if (manager->StoredClassIDForLocalID(firstFile, localID) != kAssetBundleClassID) {
            continue;
        }
        Object* object = PPtr<Object>(manager->InstanceIDForLocalID(firstFile, localID)).Dereference();
        if (object != nullptr && object->IsDerivedFromClassID(kAssetBundleClassID)) {
            bundle = static_cast<AssetBundle*>(object);
        }
        break;
    }
    if (bundle == nullptr) {
        bundle = static_cast<AssetBundle*>(ProduceObject(kAssetBundleClassID, 0, kMemBaseObject, kCreateObjectDefault));
        bundle->AfterLoad(static_cast<AwakeFromLoadMode>(4));
        bundle->m_RuntimeCompatibility = 0;
    }
    bundle->m_Storage = m_Storage;
    bundle->m_FolderPath = m_FolderPath;
    bundle->m_FolderIsCache = m_FolderIsCache;
    m_Storage = nullptr;
    m_FolderPath = EngineString();

    EngineString message;
    if (!bundle->IsValid()) {
        // A bundle whose preload ranges do not fit its table answers no lookups: refuse it.
        SetResult(kNotAnAssetBundle);
        UnloadAssetBundle(*bundle, true);
        return false;
    }
    if (m_CompatibilityChecks && !CheckRuntimeCompatibility(*bundle, m_LoadName.c_str(), message)) {
        SetResult(kIncompatible, message.c_str());
        UnloadAssetBundle(*bundle, true);
        return false;
    }
    GetAssetBundleManager().RegisterBundle(*bundle);
    m_BundleInstanceID.store(bundle->GetInstanceID(), std::memory_order_release);
    return true;
}

AssetBundle* AssetBundleLoadFromAsyncOperation::GetAssetBundle() const {
    Object* object = FindObjectByInstanceID(GetBundleInstanceID());
    return object != nullptr && object->IsDerivedFromClassID(kAssetBundleClassID) ? static_cast<AssetBundle*>(object)
                                                                                  : nullptr;
}

void AssetBundleLoadFromAsyncOperation::ReportResult() {
    int32_t code = GetResult();
    if (code != kNone && code != kCancelled) {
        ReportError(GetErrorMessage().c_str());
    }
}

void AssetBundleLoadFromAsyncOperation::IntegrateNow() {
    if (!IntegrateBundle()) {
        ReportResult();
    }
    Release();
}

void AssetBundleLoadFromAsyncOperation::QueueForIntegration() {
    GetPreloadManager().Enqueue(this);
    Release();
}

void AssetBundleLoadFromAsyncOperation::FinishOnMainThread() {
    if (!IntegrateBundle()) {
        ReportResult();
    }
}

// ---- Streams ----

AssetBundleLoadFromStreamAsyncOperation::AssetBundleLoadFromStreamAsyncOperation(const char* loadName,
                                                                                 bool convertOnThread)
    : AssetBundleLoadFromAsyncOperation(loadName), m_ConvertOnThread(convertOnThread) {}

AssetBundleLoadFromStreamAsyncOperation::~AssetBundleLoadFromStreamAsyncOperation() {
    StopConversion();
    m_LockFile.Close();
    // A copy that never reached its cache entry is nobody's: left in "Temp" it would hold its space until
    // the next start.
    if (m_FolderIsUncommittedCache && !m_FolderPath.empty()) {
        DeletePathRecursively(std::string(m_FolderPath.view()));
        m_FolderPath = EngineString();
    }
}

float AssetBundleLoadFromStreamAsyncOperation::GetProgress() {
    return m_Converter != nullptr ? m_Converter->GetProgress() : 0.0f;
}

void AssetBundleLoadFromStreamAsyncOperation::SetPriority(int32_t priority) {
    PreloadManagerOperation::SetPriority(priority);
    if (m_Converter != nullptr) {
        m_Converter->SetThreadPriority(priority);
    }
}

uint64_t AssetBundleLoadFromStreamAsyncOperation::GetStreamTotalSize() {
    return m_Converter != nullptr ? m_Converter->GetArchiveSize() : 0;
}

bool AssetBundleLoadFromStreamAsyncOperation::FeedStream(const void* bytes, uint64_t length) {
    if (GetResult() != kNone || m_Storage != nullptr) {
        return false;
    }
    if (m_Converter == nullptr) {
        m_Converter = new ArchiveStorageConverter(this, m_ConvertOnThread);
        m_Converter->SetThreadPriority(GetPriority());
    }
    if (length > 0 && (m_Converter->ProcessData(bytes, length) < 0 || m_ConverterFailed.load())) {
        SetResult(kDecompressFailed);
        StopConversion();
        return false;
    }
    return true;
}

void AssetBundleLoadFromStreamAsyncOperation::StopConversion() {
    // The converter's thread calls this operation back: it must end before the operation can go.
    delete m_Converter; // joins its thread; an unfinished copy is dropped
    m_Converter = nullptr;
}

bool AssetBundleLoadFromStreamAsyncOperation::PrepareCacheFolder(ArchiveStorageConverter* converter) {
    if (m_CachePath.empty()) {
        return false;
    }
    BundleCacheStore* store = GetBundleCache().GetStore();
    if (store == nullptr) {
        return false;
    }
    std::string entry = store->GetEntryPath(m_CachePath.c_str(), false);
    if (entry.empty() || (PathIsDirectory(entry) && (store->IsInUse(entry) || !DeletePathRecursively(entry)))) {
        // An entry a loaded bundle still reads is never deleted under it.
        ReportWarning(FormatString("Couldn't remove existing cached file '%s'.", entry.c_str()).c_str());
        return false;
    }
    uint64_t needed = converter->GetEstimatedOutputSize();
    if (store->GetFreeSpace() < needed && !store->MakeRoom(needed)) {
        ReportWarning("Not enough space in cache to write file.");
        return false;
    }
    std::string temp = GetCacheTempFolder();
    if (temp.empty()) {
        ReportWarning(FormatString("Couldn't create temporary cache directory '%s'!", temp.c_str()).c_str());
        return false;
    }
    m_FolderPath = EngineString(temp);
    m_FolderIsCache = true;
    m_FolderIsUncommittedCache = true;
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::PrepareMemoryFolder(ArchiveStorageConverter* converter) {
    m_CachePath = EngineString();
    FileSystem* fileSystem = GetFileSystem();
    if (fileSystem == nullptr || fileSystem->AcquireMemoryFileSystem() == nullptr) {
        return false;
    }
    const ArchiveDirectory* nodes = converter->GetNodes();
    std::string base = AppendPathName(
        "mem:/", nodes != nullptr && !nodes->empty() ? std::string((*nodes)[0].path.view()) : "DirevAssetBundle");
    for (int attempt = 0; attempt < 100; ++attempt) {
        uint8_t bytes[16];
        GenerateUniqueIdentifierBytes(bytes);
        std::string folder = base + "-" + BytesToHexString(bytes, 8);
        if (PathIsDirectory(folder) || PathIsFile(folder) || !MakeDirectory(folder)) {
            continue;
        }
        m_FolderPath = EngineString(folder);
        m_FolderIsCache = false;
        return true;
    }
    return false;
}

bool AssetBundleLoadFromStreamAsyncOperation::OnHeaderProcessed(ArchiveStorageConverter* converter,
                                                                ArchiveStorageReader*) {
    if (!PrepareCacheFolder(converter) && !PrepareMemoryFolder(converter)) {
        SetResult(kCacheFailed);
        m_ConverterFailed = true;
        return false;
    }
    std::string folder(m_FolderPath.view());
    SetPathFlags(folder, 3, 3);
    if (!m_LockFile.Open(AppendPathName(folder, "__lock"), 1, 0)) {
        SetResult(kCacheFailed);
        m_ConverterFailed = true;
        return false;
    }
    m_LockFile.Lock(2);
    int kind = GetBundleCache().CompressesBundles() ? kCompressionLz4 : kCompressionNone;
    if (!converter->OpenOutput(AppendPathName(folder, "__data").c_str(), kind, kOutputChunk)) {
        SetResult(kDecompressFailed);
        m_ConverterFailed = true;
        return false;
    }
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::OnDirectoryProcessed(ArchiveStorageConverter* converter,
                                                                   ArchiveStorageReader*) {
    const ArchiveDirectory* nodes = converter->GetNodes();
    if (nodes != nullptr) {
        for (const ArchiveNode& node : *nodes) {
            if ((node.flags & kSerializedFileNode) != 0) {
                return true;
            }
        }
    }
    SetResult(kNotAnAssetBundle);
    m_ConverterFailed = true;
    return false;
}

bool AssetBundleLoadFromStreamAsyncOperation::CompleteConversion() {
    if (GetResult() != kNone || m_Storage != nullptr || m_Converter == nullptr) {
        return false;
    }
    uint32_t crc = 0;
    bool finished = m_Converter->Finish(crc);
    delete m_Converter;
    m_Converter = nullptr;
    if (!finished || m_ConverterFailed.load()) {
        return false;
    }
    if (crc != 0 && m_ExpectedCrc != 0) {
        if (crc != m_ExpectedCrc) {
            SetResult(kInvalidCrc,
                      FormatString("CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle '%s'",
                                   m_ExpectedCrc, crc, m_LoadName.c_str())
                          .c_str());
            return false;
        }
        m_ExpectedCrc = 0;
    }
    if (!CommitToCache()) {
        return false;
    }
    if (m_CachePath.empty()) {
        m_LockFile.Lock(8);
        m_LockFile.Close();
        DeletePathRecursively(AppendPathName(std::string(m_FolderPath.view()), "__lock"));
    }
    return OpenArchive(AppendPathName(std::string(m_FolderPath.view()), "__data").c_str(), 0) == 0;
}

bool AssetBundleLoadFromStreamAsyncOperation::CommitToCache() {
    if (m_CachePath.empty()) {
        return true;
    }
    std::string temp(m_FolderPath.view());
    std::vector<std::string> files = {"__data"};
    uint64_t infoSize = WriteEntryInfoNow(temp, files);
    if (infoSize == 0) {
        SetResult(kCacheFailed,
                  FormatString("Couldn't write cache header file when caching AssetBundle '%s'.", m_LoadName.c_str())
                      .c_str());
        return false;
    }
    uint64_t dataSize = GetPathLength(AppendPathName(temp, "__data"));
    m_LockFile.Lock(8);
    m_LockFile.Close();
    DeletePathRecursively(AppendPathName(temp, "__lock"));
    BundleCacheStore* store = GetBundleCache().GetStore();
    if (store == nullptr || store->GetEntryPath("", true).empty()) {
        SetResult(kCacheFailed, FormatString("Couldn't create cache folder '%s' when caching AssetBundle '%s'.",
                                             temp.c_str(), m_LoadName.c_str())
                                    .c_str());
        return false;
    }
    std::string entry = store->GetEntryPath(m_CachePath.c_str(), false);
    if (!MoveCacheFolder(temp, entry)) {
        SetResult(kCacheFailed,
                  FormatString("Couldn't move cache data '%s' into place '%s' when caching AssetBundle '%s'.",
                               temp.c_str(), entry.c_str(), m_LoadName.c_str())
                      .c_str());
        return false;
    }
    SetPathFlags(AppendPathName(entry, "__data"), 10, 10);
    store->MarkInUse(entry);
    store->AddEntry(entry, static_cast<int64_t>(infoSize + dataSize));
    // The temporary folder was never marked; the entry is released when the bundle goes.
    m_FolderPath = EngineString(entry);
    m_FolderIsCache = true;
    m_FolderIsUncommittedCache = false;
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::OpenCachedBundle() {
    BundleCacheStore* store = GetBundleCache().GetStore();
    if (m_CachePath.empty() || store == nullptr) {
        return false;
    }
    std::string entry = store->GetEntryPath(m_CachePath.c_str(), false);
    if (entry.empty()) {
        return false;
    }
    std::vector<std::string> files;
    uint64_t time = 0;
    if (ReadEntryInfo(entry, time, &files)) {
        uint64_t now = CacheTimeNow();
        WriteEntryInfo(entry, files, now);
        store->TouchEntry(entry, now);
        if (OpenArchive(AppendPathName(entry, "__data").c_str(), 0) == 0) {
            store->MarkInUse(entry);
            m_FolderPath = EngineString(entry);
            m_FolderIsCache = true;
            return true;
        }
    }
    // A damaged entry goes, unless another loaded bundle still reads it (then this load fails with 7 anyway).
    if (!store->IsInUse(entry)) {
        DeletePathRecursively(entry);
    }
    return false;
}

bool AssetBundleLoadFromStreamAsyncOperation::FinishStream() {
    if (GetResult() != kNone || m_Storage != nullptr) {
        return false;
    }
    if (CompleteConversion()) {
        return true;
    }
    SetResult(kDecompressFailed);
    return false;
}

// ---- File ----

AssetBundleLoadFromFileAsyncOperation::AssetBundleLoadFromFileAsyncOperation(const char* path, uint64_t offset)
    : AssetBundleLoadFromStreamAsyncOperation(path, false), m_Path(path), m_Offset(offset) {}

void AssetBundleLoadFromFileAsyncOperation::LoadNow() {
    if (OpenArchive(m_Path.c_str(), m_Offset) == 1) {
        ConvertFromFile();
    }
    IntegrateNow();
}

void AssetBundleLoadFromFileAsyncOperation::ConvertFromFile() {
    FileAccessor file;
    if (!file.Open(m_Path.c_str(), 0) || !file.Seek(static_cast<int64_t>(m_Offset), kSeekBegin)) {
        SetResult(kReadFailed);
        return;
    }
    uint64_t size = file.GetLength();
    std::vector<uint8_t> buffer(static_cast<size_t>(std::max<uint64_t>(1, std::min(kFileBuffer, size))));
    for (;;) {
        uint64_t got = 0;
        if (!file.Read(buffer.size(), buffer.data(), &got) || got == 0) {
            break;
        }
        if (!FeedStream(buffer.data(), got)) {
            SetResult(kReadFailed);
            return;
        }
    }
    if (!FinishStream()) {
        SetResult(kReadFailed);
    }
}

// ---- Memory ----

AssetBundleLoadFromMemoryAsyncOperation::AssetBundleLoadFromMemoryAsyncOperation()
    : AssetBundleLoadFromStreamAsyncOperation("Memory", true) {}

void AssetBundleLoadFromMemoryAsyncOperation::LoadNow(const void* bytes, uint64_t length) {
    if (FeedStream(bytes, length)) {
        FinishStream();
    }
    IntegrateNow();
}

void AssetBundleLoadFromMemoryAsyncOperation::FinishJob(void* self) {
    auto* operation = static_cast<AssetBundleLoadFromMemoryAsyncOperation*>(self);
    if (operation->GetResult() != kCancelled) {
        operation->FinishStream();
    }
    operation->QueueForIntegration();
}

void AssetBundleLoadFromMemoryAsyncOperation::BeginAsync(const void* bytes, uint64_t length) {
    if (!FeedStream(bytes, length)) {
        QueueForIntegration();
        return;
    }
    if (!GetBackgroundJobQueue().ScheduleJob(&FinishJob, this)) {
        // The background queue has stopped: end the load instead of waiting for a job that never runs.
        SetResult(kCancelled);
        StopConversion();
        QueueForIntegration();
    }
}

// ---- Cache ----

AssetBundleLoadFromCacheAsyncOperation::AssetBundleLoadFromCacheAsyncOperation(const char* url,
                                                                               const Hash128& versionHash)
    : AssetBundleLoadFromStreamAsyncOperation(url, true), m_VersionHash(versionHash), m_Url(url) {}

void AssetBundleLoadFromCacheAsyncOperation::LoadJob(void* self) {
    auto* operation = static_cast<AssetBundleLoadFromCacheAsyncOperation*>(self);
    if (operation->GetResult() != kCancelled) {
        operation->OpenCachedBundle();
    }
    operation->QueueForIntegration();
}

void AssetBundleLoadFromCacheAsyncOperation::Begin() {
    m_CachePath = EngineString(BundleCacheStore::GetEntryName(m_Url.c_str(), m_VersionHash));
    if (!GetBackgroundJobQueue().ScheduleJob(&LoadJob, this)) {
        SetResult(kCancelled);
        QueueForIntegration();
    }
}

// ---- Named assets ----

AssetBundleLoadAssetOperation::AssetBundleLoadAssetOperation(AssetBundle& bundle, const char* name, int32_t classID,
                                                             bool allEntries)
    : m_Bundle(&bundle), m_Name(name != nullptr ? name : ""), m_ClassID(classID) {
    AssetBundle::Range range =
        m_Name.empty() ? bundle.GetAllContainerEntries() : bundle.FindContainerEntries(m_Name.c_str());
    PersistentManager* manager = GetPersistentManager();
    for (auto it = range.first; it != range.second; ++it) {
        int32_t assetID = it->second.asset.GetInstanceID();
        int32_t storedClass = manager != nullptr ? manager->StoredClassIDOf(assetID) : -1;
        if (storedClass == -1) {
            continue;
        }
        bool isScriptComponent = storedClass == kScriptComponentClassID;
        bool matches = IsDerivedFrom(storedClass, classID);
        if (!isScriptComponent && !matches) {
            continue;
        }
        m_Found.emplace(it->first, it->second);
        if (FindObjectByInstanceID(assetID) == nullptr) {
            const AssetBundle::AssetInfo& info = it->second;
            for (int32_t i = 0; i < info.preloadSize; ++i) {
                m_InstanceIDs.push_back(
                    bundle.m_PreloadTable[static_cast<size_t>(info.preloadIndex + i)].GetInstanceID());
            }
            m_InstanceIDs.push_back(assetID);
        }
        if (!allEntries && matches) {
            break;
        }
    }
    std::sort(m_InstanceIDs.begin(), m_InstanceIDs.end());
    m_InstanceIDs.resize_uninitialized(
        static_cast<size_t>(std::unique(m_InstanceIDs.begin(), m_InstanceIDs.end()) - m_InstanceIDs.begin()));
}

void AssetBundleLoadAssetOperation::Perform() {
    GetAssetBundleManager().CollectPreloadObjects(m_Bundle, m_Bundle->m_Dependencies, false, m_InstanceIDs);
    LoadOperation::Perform();
}

void AssetBundleLoadAssetOperation::GetAssets(bool firstOnly, dynamic_array<Object*>& out) {
    if (!IsDone()) {
        return;
    }
    for (const auto& [key, info] : m_Found) {
        Object* asset = info.asset.Dereference();
        if (asset == nullptr || !asset->IsDerivedFromClassID(m_ClassID)) {
            continue;
        }
        out.push_back(asset);
        if (firstOnly) {
            return;
        }
    }
}

Object* AssetBundleLoadAssetOperation::GetAsset() {
    dynamic_array<Object*> found(kMemTempAlloc);
    GetAssets(true, found);
    return found.empty() ? nullptr : found[0];
}

void AssetBundleLoadAssetOperation::GetAllAssets(dynamic_array<Object*>& out) {
    GetAssets(false, out);
}

AssetBundleLoadAssetOperation* CreateAssetBundleLoadAssetOperation(AssetBundle& bundle, const char* name,
                                                                   int32_t classID, bool allEntries) {
    auto* operation = new AssetBundleLoadAssetOperation(bundle, name, classID, allEntries);
    if (operation->GetInstanceIDs().empty()) {
        operation->SetProgress(1.0f);
        operation->SetState(PreloadManagerOperation::kPerformed);
        operation->SetState(PreloadManagerOperation::kFinished);
        return operation;
    }
    GetPreloadManager().Enqueue(operation);
    return operation;
}

// ---- Script-facing calls ----

AssetBundle* AssetBundleLoadFromFile(const char* path, uint32_t crc, uint64_t offset) {
    auto* operation = new AssetBundleLoadFromFileAsyncOperation(path, offset);
    operation->SetExpectedCrc(crc);
    operation->LoadNow();
    AssetBundle* bundle = operation->GetAssetBundle();
    operation->Release();
    return bundle;
}

AssetBundle* AssetBundleLoadFromMemory(const void* bytes, uint64_t length, uint32_t crc) {
    auto* operation = new AssetBundleLoadFromMemoryAsyncOperation();
    operation->SetExpectedCrc(crc);
    operation->LoadNow(bytes, length);
    AssetBundle* bundle = operation->GetAssetBundle();
    operation->Release();
    return bundle;
}

AssetBundleLoadFromMemoryAsyncOperation* AssetBundleLoadFromMemoryAsync(const void* bytes, uint64_t length,
                                                                        uint32_t crc) {
    auto* operation = new AssetBundleLoadFromMemoryAsyncOperation();
    operation->SetExpectedCrc(crc);
    operation->BeginAsync(bytes, length);
    return operation;
}

AssetBundleLoadAssetOperation* AssetBundleLoadAssetAsync(AssetBundle& bundle, const char* name, int32_t classID) {
    return CreateAssetBundleLoadAssetOperation(bundle, name, classID, false);
}
