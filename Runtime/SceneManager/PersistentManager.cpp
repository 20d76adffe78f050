#include "Runtime/SceneManager/PersistentManager.h"

#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/SceneManager/PreloadData.h"
#include "Runtime/Serialize/BasicValueConverters.h"
#include "Runtime/Utilities/StringUtility.h"
#include "Runtime/VirtualFileSystem/FileHelpers.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

std::atomic<PersistentManager*> gPersistentManager{nullptr};

std::string ToLowerASCII(const char* text) {
    std::string lowered(text);
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lowered;
}

bool IsBuiltinResourceName(const char* name) {
    return StrICmp(name, "library/direv default resources") == 0 ||
           StrICmp(name, "library/direv editor resources") == 0;
}

// A ".." component between separators of either kind.
bool HasParentComponent(const char* path) {
    const char* p = path;
    while (*p != '\0') {
        const char* end = p;
        while (*end != '\0' && *end != '/' && *end != '\\') {
            ++end;
        }
        if (end - p == 2 && p[0] == '.' && p[1] == '.') {
            return true;
        }
        p = *end != '\0' ? end + 1 : end;
    }
    return false;
}

// The remap entry of a name, or where it would go (entries compare ASCII case-insensitively).
using RemapTable = std::vector<std::pair<std::string, std::string>>;
RemapTable::iterator RemapSlot(RemapTable& remaps, const char* name) {
    return std::lower_bound(remaps.begin(), remaps.end(), name, [](const RemapTable::value_type& entry, const char* n) {
        return StrICmp(entry.first.c_str(), n) < 0;
    });
}

bool CreatableClass(int32_t classID) {
    const ClassRecord* record = FindClassRecord(classID);
    return record != nullptr && record->factory != nullptr;
}

} // namespace

// ---- Identifier table

FileInstanceIDTable::FileInstanceIDTable() {
    m_Forward.set_empty_key(FileObjectKey{-3, 0});
    m_Forward.set_deleted_key(FileObjectKey{-4, 0});
    m_Reverse.set_empty_key(-1);
    m_Reverse.set_deleted_key(-2);
}

int32_t FileInstanceIDTable::GetOrAssign(const FileObjectKey& key) {
    if (key.serializedFileIndex == -1) {
        return 0;
    }
    if (m_PreallocatedStream != -1 && m_PreallocatedStream == key.serializedFileIndex) {
        return static_cast<int32_t>(static_cast<uint32_t>(m_PreallocatedBase) +
                                    2u * static_cast<uint32_t>(key.localID));
    }
    auto found = m_Forward.find(key);
    if (found != m_Forward.end()) {
        return found->second;
    }
    m_HighestID += 2;
    m_Forward.insert(std::make_pair(key, m_HighestID));
    m_Reverse.insert(std::make_pair(m_HighestID, key));
    return m_HighestID;
}

bool FileInstanceIDTable::Find(int32_t instanceID, FileObjectKey& key) const {
    if (m_PreallocatedStream != -1 && instanceID >= m_PreallocatedBase && instanceID <= m_PreallocatedEnd) {
        key = FileObjectKey{m_PreallocatedStream, (instanceID - m_PreallocatedBase) / 2};
        return true;
    }
    auto found = m_Reverse.find(instanceID);
    if (found == m_Reverse.end()) {
        key = FileObjectKey{-1, 0};
        return false;
    }
    key = found->second;
    return true;
}

void FileInstanceIDTable::Remove(int32_t instanceID) {
    auto found = m_Reverse.find(instanceID);
    if (found != m_Reverse.end()) {
        m_Forward.erase(found->second);
        m_Reverse.erase(found);
    }
}

void FileInstanceIDTable::RemoveStream(int32_t stream, dynamic_array<int32_t>& removed) {
    size_t first = removed.size();
    ForEachOfStream(stream, [&](const FileObjectKey&, int32_t id) { removed.push_back(id); });
    for (size_t i = first; i < removed.size(); ++i) {
        auto found = m_Reverse.find(removed[i]);
        m_Forward.erase(found->second);
        m_Reverse.erase(found);
    }
}

int32_t FileInstanceIDTable::BeginPreallocated(int32_t stream, int64_t maxLocalID) {
    int64_t base = int64_t(m_HighestID) + 2;
    // A damaged file's local ID may be near the top of the range: doubled only once known small.
    if (maxLocalID < 0 || maxLocalID >= (int64_t(1) << 31) || base + 2 * maxLocalID >= (int64_t(1) << 31)) {
        return 0;
    }
    m_PreallocatedBase = static_cast<int32_t>(base);
    m_PreallocatedEnd = static_cast<int32_t>(base + 2 * maxLocalID);
    m_HighestID = m_PreallocatedEnd;
    m_PreallocatedStream = stream;
    return m_PreallocatedBase;
}

void FileInstanceIDTable::EndPreallocated() {
    m_PreallocatedBase = 0;
    m_PreallocatedEnd = 0;
    m_PreallocatedStream = -1;
}

void FileInstanceIDTable::RaiseFloor() {
    if (m_HighestID <= 9999) {
        m_HighestID = 10000;
    }
}

bool SortedIntTable::Find(int32_t key, int32_t& value) const {
    auto it =
        std::lower_bound(m_Pairs.begin(), m_Pairs.end(), key, [](const Pair& pair, int32_t k) { return pair.key < k; });
    if (it == m_Pairs.end() || it->key != key) {
        return false;
    }
    value = it->value;
    return true;
}

void SortedIntTable::Set(int32_t key, int32_t value) {
    auto it =
        std::lower_bound(m_Pairs.begin(), m_Pairs.end(), key, [](const Pair& pair, int32_t k) { return pair.key < k; });
    if (it != m_Pairs.end() && it->key == key) {
        it->value = value;
        return;
    }
    size_t at = static_cast<size_t>(it - m_Pairs.begin());
    m_Pairs.push_back(Pair{key, value});
    std::rotate(m_Pairs.begin() + static_cast<ptrdiff_t>(at), m_Pairs.end() - 1, m_Pairs.end());
}

// ---- Construction

PersistentManager::PersistentManager() {
    RegisterBasicConverters();
}

PersistentManager::~PersistentManager() {
    Mutex::AutoLock lock(m_StreamLock);
    for (size_t i = 0; i < m_Streams.size(); ++i) {
        CloseStreamRecord(static_cast<int32_t>(i), true);
    }
    UnregisterBasicConverters();
}

void CreatePathNamePersistentManager() {
    void* memory = ENGINE_MALLOC(kMemManager, sizeof(PathNamePersistentManager));
    auto* manager = new (memory) PathNamePersistentManager();
    SetPersistentManagerServices(manager);
    gPersistentManager.store(manager, std::memory_order_release);
}

PersistentManager* GetPersistentManager() {
    return gPersistentManager.load(std::memory_order_acquire);
}

void DestroyPersistentManager() {
    PersistentManager* manager = gPersistentManager.load(std::memory_order_acquire);
    if (manager != nullptr) {
        if (GetPersistentManagerServices() == manager) {
            SetPersistentManagerServices(nullptr);
        }
        manager->~PersistentManager();
        ENGINE_FREE(kMemManager, manager);
        gPersistentManager.store(nullptr, std::memory_order_release);
    }
    DestroyAsyncReadManager();
}

void EnterBuiltinPathRemaps(PersistentManager& manager, const char* applicationFolder) {
    std::string folder(applicationFolder);
    if (!folder.empty() && folder.back() != '/') {
        folder += '/';
    }
    manager.SetPathRemap("library/direv default resources", (folder + "Data/direv default resources").c_str());
    manager.SetPathRemap(ToLowerASCII("Resources/direv_builtin_extra").c_str(), "Resources/direv_builtin_extra");
}

// ---- Stream names

int32_t PersistentManager::StreamIndexOfFile(const ExternalFileReference& reference, bool create) {
    return StreamIndexOfPath(reference.path.c_str(), create);
}

int32_t PathNamePersistentManager::StreamIndexOfPath(const char* path, bool create) {
    std::string key = ToLowerASCII(path);
    auto found = m_Indices.find(key);
    if (found != m_Indices.end()) {
        return found->second;
    }
    if (!create) {
        return -1;
    }
    auto index = static_cast<int32_t>(m_Names.size());
    m_Indices.emplace(std::move(key), index);
    m_Names.emplace_back(path);
    AddStreamRecord();
    return index;
}

EngineString PathNamePersistentManager::PathOfStream(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= m_Names.size()) {
        return EngineString();
    }
    return EngineString(m_Names[static_cast<size_t>(index)].c_str());
}

ExternalFileReference PathNamePersistentManager::ExternalFileReferenceOfStream(int32_t index) {
    ExternalFileReference reference;
    reference.path = PathOfStream(index);
    return reference;
}

void PersistentManager::AddStreamRecord() {
    m_Streams.emplace_back();
    m_ExternalToStream.emplace_back();
    m_StreamToExternal.emplace_back();
}

void PersistentManager::SetPathRemap(const char* name, const char* filePath) {
    auto it = RemapSlot(m_Remaps, name);
    bool present = it != m_Remaps.end() && StrICmp(it->first.c_str(), name) == 0;
    if (filePath == nullptr || filePath[0] == '\0') {
        if (present) {
            m_Remaps.erase(it);
        }
        return;
    }
    if (!present) {
        m_Remaps.insert(it, std::make_pair(std::string(name), std::string(filePath)));
    }
}

EngineString PersistentManager::ResolveStreamPath(const char* name) {
    auto it = RemapSlot(m_Remaps, name);
    if (it != m_Remaps.end() && StrICmp(it->first.c_str(), name) == 0) {
        return EngineString(it->second.c_str());
    }
    return EngineString(PathMakeAbsolute(name).c_str());
}

// ---- Opening and closing

StreamRecord* PersistentManager::GetOrOpenStream(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= m_Streams.size()) {
        return nullptr;
    }
    StreamRecord& record = m_Streams[static_cast<size_t>(index)];
    if (record.file != nullptr) {
        return &record;
    }
    EngineString name = PathOfStream(index);
    if (name.empty()) {
        return &record;
    }
    EngineString filePath = ResolveStreamPath(name.c_str());
    if (!PathIsFile(filePath.c_str())) {
        return &record;
    }
    uint32_t options = IsBuiltinResourceName(name.c_str()) ? SerializedFileOptions::kBuiltinResources : 0u;
    void* memory = ENGINE_MALLOC(kMemSerialization, sizeof(SerializedFile));
    auto* file = new (memory) SerializedFile();
    CompanionImageSet images;
    const char* suffixes[2] = {"resG", "res"};
    for (int slot = 0; slot < 2; ++slot) {
        std::string companion = std::string(filePath.c_str()) + "." + suffixes[slot];
        if (PathIsFile(companion)) {
            void* imageMemory = ENGINE_MALLOC(kMemFile, sizeof(CompanionImage));
            auto* image = new (imageMemory) CompanionImage();
            image->Load(companion.c_str());
            images.images[slot] = image;
        }
    }
    record.loadError = file->InitializeRead(filePath.c_str(), images, SerializedFile::kBlockSize, options, 0, -1);
    if (record.loadError != 0) {
        file->Release();
        return &record;
    }
    record.file = file;
    // Registering the file's externals may add stream records and move them all.
    BuildFileTables(index);
    return &m_Streams[static_cast<size_t>(index)];
}

SerializedFile* PersistentManager::OpenStreamHolding(int32_t stream, int64_t localID) {
    if (stream == -1) {
        return nullptr;
    }
    StreamRecord* record = GetOrOpenStream(stream);
    if (record == nullptr || record->file == nullptr || !record->file->HasObject(localID)) {
        return nullptr;
    }
    if (record->destroyed != nullptr &&
        std::find(record->destroyed->begin(), record->destroyed->end(), localID) != record->destroyed->end()) {
        return nullptr;
    }
    return record->file;
}

bool PersistentManager::AcceptsExternalPath(const char* path) {
    auto remap = RemapSlot(m_Remaps, path);
    if (remap != m_Remaps.end() && StrICmp(remap->first.c_str(), path) == 0) {
        return true;
    }
    if (path[0] == '\0' || HasParentComponent(path)) {
        return false;
    }
    if (std::strncmp(path, "archive:/", 9) == 0) {
        return true;
    }
    // Relative to the data folder: no root, no drive and no handler prefix.
    return path[0] != '/' && path[0] != '\\' && std::strchr(path, ':') == nullptr;
}

void PersistentManager::BuildFileTables(int32_t index) {
    StreamRecord& record = m_Streams[static_cast<size_t>(index)];
    const std::vector<ExternalFileReference>& externals = record.file->GetExternals();
    for (size_t i = 0; i < externals.size(); ++i) {
        auto number = static_cast<int32_t>(i + 1);
        if (!AcceptsExternalPath(externals[i].path.c_str())) {
            char text[2048];
            std::snprintf(text, sizeof(text), "Refused external reference '%s' in '%s'", externals[i].path.c_str(),
                          PathOfStream(index).c_str());
            ReportLogMessageOnce(text, kLogModeError, 0);
            continue;
        }
        int32_t stream = StreamIndexOfFile(externals[i], true);
        m_ExternalToStream[static_cast<size_t>(index)].Set(number, stream);
        m_StreamToExternal[static_cast<size_t>(index)].Set(stream, number);
    }
    m_ExternalToStream[static_cast<size_t>(index)].Set(0, index);
    m_StreamToExternal[static_cast<size_t>(index)].Set(index, 0);
}

bool PersistentManager::OpenStreamAt(const char* name, const char* filePath, uint32_t options, uint64_t offset,
                                     int64_t end) {
    Mutex::AutoLock lock(m_StreamLock);
    int32_t index = StreamIndexOfPath(name, true);
    StreamRecord& record = m_Streams[static_cast<size_t>(index)];
    if (record.file != nullptr) {
        ReportError("Tryng to load a stream which is already loaded.");
        return false;
    }
    if (!PathIsFile(filePath)) {
        return false;
    }
    void* memory = ENGINE_MALLOC(kMemSerialization, sizeof(SerializedFile));
    auto* file = new (memory) SerializedFile();
    record.loadError =
        file->InitializeRead(filePath, CompanionImageSet{}, SerializedFile::kBlockSize, options, offset, end);
    if (record.loadError != 0) {
        file->Release();
        return false;
    }
    record.file = file;
    record.openedAt = true;
    BuildFileTables(index);
    Mutex::AutoLock names(m_NamesLock);
    m_OpenedAt.insert(name);
    return true;
}

void PersistentManager::CloseStreamRecord(int32_t index, bool dropDestroyed) {
    StreamRecord& record = m_Streams[static_cast<size_t>(index)];
    if (dropDestroyed && record.destroyed != nullptr) {
        record.destroyed->~dynamic_array();
        ENGINE_FREE(kMemSerialization, record.destroyed);
        record.destroyed = nullptr;
    }
    if (record.file != nullptr) {
        record.file->Release();
        record.file = nullptr;
    }
    record.openedAt = false;
    m_ExternalToStream[static_cast<size_t>(index)].Clear();
    m_StreamToExternal[static_cast<size_t>(index)].Clear();
}

void PersistentManager::CloseStream(const char* path, bool dropDestroyed) {
    Mutex::AutoLock lock(m_StreamLock);
    int32_t index = StreamIndexOfPath(path, false);
    if (index < 0 || m_Streams[static_cast<size_t>(index)].file == nullptr) {
        return;
    }
    CloseStreamRecord(index, dropDestroyed);
    Mutex::AutoLock names(m_NamesLock);
    m_OpenedAt.erase(PathOfStream(index).c_str());
}

void PersistentManager::CloseUnusedStreams() {
    Mutex::AutoLock lock(m_StreamLock);
    int32_t closed = 0;
    int32_t kept = 0;
    for (size_t i = 0; i < m_Streams.size(); ++i) {
        StreamRecord& record = m_Streams[i];
        if (record.file == nullptr) {
            continue;
        }
        if (record.openedAt || (record.destroyed != nullptr && !record.destroyed->empty())) {
            ++kept;
            continue;
        }
        CloseStreamRecord(static_cast<int32_t>(i), true);
        ++closed;
    }
    LogToConsoleF("Unloading %d Unused Serialized files (Serialized files now loaded: %d)\n", closed, kept);
}

bool PersistentManager::IsStreamOpenedAt(const char* path) {
    Mutex::AutoLock names(m_NamesLock);
    return m_OpenedAt.count(path) != 0;
}

bool PersistentManager::IsStreamOpen(const char* path) {
    Mutex::AutoLock lock(m_StreamLock);
    int32_t index = StreamIndexOfPath(path, false);
    return index >= 0 && m_Streams[static_cast<size_t>(index)].file != nullptr;
}

SerializedFile* PersistentManager::FileOfStream(const char* path) {
    StreamRecord* record = GetOrOpenStream(StreamIndexOfPath(path, true));
    return record != nullptr ? record->file : nullptr;
}

EngineString PersistentManager::StreamErrorText(const char* path) {
    // The stream lock is recursive: taken here so that a caller without it is safe as well.
    Mutex::AutoLock lock(m_StreamLock);
    StreamRecord* record = GetOrOpenStream(StreamIndexOfPath(path, true));
    char text[2048];
    if (record != nullptr && record->loadError == 1) {
        std::snprintf(text, sizeof(text),
                      "Failed to load '%s' because its serialized file version is higher than what this version of "
                      "Direv supports.",
                      path);
        return EngineString(text);
    }
    if (record != nullptr && record->loadError == -1) {
        std::snprintf(text, sizeof(text), "Unknown error occurred while loading '%s'.", path);
        return EngineString(text);
    }
    return EngineString();
}

bool PersistentManager::StreamWasReadable(const char* path, EngineString& filePath) {
    Mutex::AutoLock lock(m_StreamLock);
    filePath = ResolveStreamPath(path);
    const int32_t index = StreamIndexOfPath(path, false);
    return index >= 0 && PathIsFile(filePath.c_str()) && m_Streams[static_cast<size_t>(index)].loadError == 0;
}

// ---- Identifiers

int32_t PersistentManager::RegisterStream(const char* path) {
    Mutex::AutoLock lock(m_StreamLock);
    return StreamIndexOfPath(path, true);
}

int32_t PersistentManager::InstanceIDForLocalID(const char* path, int64_t localID) {
    Mutex::AutoLock lock(m_StreamLock);
    return m_IDs.GetOrAssign(FileObjectKey{StreamIndexOfPath(path, true), localID});
}

int32_t PersistentManager::StoredClassIDForLocalID(const char* path, int64_t localID) {
    Mutex::AutoLock lock(m_StreamLock);
    SerializedFile* file = OpenStreamHolding(StreamIndexOfPath(path, true), localID);
    return file != nullptr ? file->GetClassID(localID) : -1;
}

int32_t PersistentManager::StoredClassIDOf(int32_t instanceID) {
    Mutex::AutoLock lock(m_StreamLock);
    FileObjectKey key;
    if (!m_IDs.Find(instanceID, key)) {
        return -1;
    }
    SerializedFile* file = OpenStreamHolding(key.serializedFileIndex, key.localID);
    return file != nullptr ? file->GetClassID(key.localID) : -1;
}

bool PersistentManager::FileKeyOf(int32_t instanceID, FileObjectKey& key) {
    Mutex::AutoLock lock(m_StreamLock);
    return m_IDs.Find(instanceID, key);
}

bool PersistentManager::CanLoad(int32_t instanceID) {
    Mutex::AutoLock lock(m_StreamLock);
    FileObjectKey key;
    if (!m_IDs.Find(instanceID, key)) {
        return false;
    }
    SerializedFile* file = OpenStreamHolding(key.serializedFileIndex, key.localID);
    if (file == nullptr) {
        return false;
    }
    const ClassRecord* record = FindClassRecord(file->GetClassID(key.localID));
    return record != nullptr && !record->isAbstract;
}

void PersistentManager::ListLoadableLocalIDs(int32_t stream, dynamic_array<int64_t>& out) {
    StreamRecord* record = GetOrOpenStream(stream);
    if (record == nullptr || record->file == nullptr) {
        return;
    }
    size_t first = out.size();
    record->file->ListCreatableObjects(out, &CreatableClass);
    if (record->destroyed != nullptr && !record->destroyed->empty()) {
        auto end = std::remove_if(out.begin() + static_cast<ptrdiff_t>(first), out.end(), [&](int64_t id) {
            return std::find(record->destroyed->begin(), record->destroyed->end(), id) != record->destroyed->end();
        });
        out.resize_uninitialized(static_cast<size_t>(end - out.begin()));
    }
}

void PersistentManager::ListLoadableObjects(const char* path, dynamic_array<int64_t>& localIDs,
                                            dynamic_array<int32_t>& classIDs) {
    Mutex::AutoLock lock(m_StreamLock);
    int32_t stream = StreamIndexOfPath(path, true);
    size_t first = localIDs.size();
    ListLoadableLocalIDs(stream, localIDs);
    SerializedFile* file = m_Streams[static_cast<size_t>(stream)].file;
    for (size_t i = first; i < localIDs.size(); ++i) {
        classIDs.push_back(file->GetClassID(localIDs[i]));
    }
}

int32_t PersistentManager::ResolveFileReference(int32_t fileID, int64_t pathID) {
    if (pathID == 0 || m_ActiveReadStream < 0) {
        return 0;
    }
    int32_t stream = m_ActiveReadStream;
    if (fileID != 0 && !m_ExternalToStream[static_cast<size_t>(m_ActiveReadStream)].Find(fileID, stream)) {
        return 0;
    }
    return m_IDs.GetOrAssign(FileObjectKey{stream, pathID});
}

void PersistentManager::MakeFileReference(int32_t instanceID, int32_t& fileID, int64_t& pathID) {
    fileID = 0;
    pathID = 0;
    // Outside a write no stream gives a reference meaning: (0, 0).
    if (instanceID == 0 || m_ActiveWriteStream < 0 || m_ActiveWriter == nullptr) {
        return;
    }
    m_ActiveWriter->MakeReference(instanceID, fileID, pathID);
}

void PersistentManager::BeginWrite(int32_t stream, FileReferenceWriter* writer) {
    m_StreamLock.Lock();
    m_ActiveWriteStream = stream;
    m_ActiveWriter = writer;
}

void PersistentManager::EndWrite() {
    m_ActiveWriteStream = -1;
    m_ActiveWriter = nullptr;
    m_StreamLock.Unlock();
}

void PersistentManager::RememberDestroyed(const FileObjectKey& key) {
    if (key.serializedFileIndex == -1) {
        return;
    }
    StreamRecord* record = GetOrOpenStream(key.serializedFileIndex);
    if (record == nullptr || record->file == nullptr) {
        return;
    }
    if (record->destroyed == nullptr) {
        void* memory = ENGINE_MALLOC(kMemSerialization, sizeof(dynamic_array<int64_t>));
        record->destroyed = new (memory) dynamic_array<int64_t>(kMemSerialization);
    }
    record->destroyed->push_back(key.localID);
}

void PersistentManager::DetachFromFile(int32_t instanceID, int32_t mode) {
    Object* object = nullptr;
    {
        Mutex::AutoLock registry(GetObjectRegistryLock());
        object = GetInstanceIDMap().Find(instanceID);
    }
    if (object != nullptr && !object->IsPersistent()) {
        return;
    }
    Mutex::AutoLock lock(m_StreamLock);
    if (mode == 1) {
        FileObjectKey key;
        m_IDs.Find(instanceID, key);
        RememberDestroyed(key);
    }
    m_IDs.Remove(instanceID);
    if (object != nullptr) {
        object->SetPersistent(false);
    }
}

bool PersistentManager::ForgetStreamInstanceIDs(const char* path) {
    Mutex::AutoLock lock(m_StreamLock);
    int32_t index = StreamIndexOfPath(path, false);
    if (index < 0) {
        return false;
    }
    dynamic_array<int32_t> removed(kMemTempAlloc);
    m_IDs.RemoveStream(index, removed);
    return true;
}

void PersistentManager::CollectLiveStreamObjects(const char* path, std::set<int32_t>& ids) {
    Mutex::AutoLock lock(m_StreamLock);
    int32_t index = StreamIndexOfPath(path, false);
    if (index < 0) {
        return;
    }
    Mutex::AutoLock registry(GetObjectRegistryLock());
    m_IDs.ForEachOfStream(index, [&](const FileObjectKey&, int32_t id) {
        if (GetInstanceIDMap().Find(id) != nullptr) {
            ids.insert(id);
        }
    });
}

void PersistentManager::RaiseIDFloors() {
    {
        Mutex::AutoLock lock(m_StreamLock);
        m_IDs.RaiseFloor();
    }
    RaiseInstanceIDCounter();
}

void PersistentManager::GetPreloadDataAssets(Object& preloadData, dynamic_array<int32_t>& out) {
    if (auto* preload = dynamic_cast<PreloadData*>(&preloadData)) {
        preload->GetAssetInstanceIDs(out);
    }
}
