#pragma once

#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/PersistentManagerServices.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <sparsehash/dense_hash_map>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class AfterLoadQueue;
class Object;
class TypeTree;

// (stream index, local identifier inside the stream).
struct FileObjectKey {
    int32_t serializedFileIndex = -1;
    int64_t localID = 0;

    friend bool operator<(const FileObjectKey& a, const FileObjectKey& b) {
        return a.serializedFileIndex != b.serializedFileIndex ? a.serializedFileIndex < b.serializedFileIndex
                                                              : a.localID < b.localID;
    }
    friend bool operator==(const FileObjectKey& a, const FileObjectKey& b) {
        return a.serializedFileIndex == b.serializedFileIndex && a.localID == b.localID;
    }
};

// Local IDs of one stream, and the identifiers given to them, mostly run in order: hashes that keep
// neighbours in neighbouring buckets let a whole-file read walk the tables instead of jumping through them.
struct FileObjectKeyHash {
    size_t operator()(const FileObjectKey& key) const {
        return static_cast<size_t>(static_cast<uint64_t>(key.localID) +
                                   static_cast<uint64_t>(static_cast<uint32_t>(key.serializedFileIndex)) * 0x9E3779B1u);
    }
};
struct SequentialIDHash {
    size_t operator()(int32_t id) const { return static_cast<uint32_t>(id) >> 1; }
};

// Stream objects' instance identifiers: even numbers from 2 on, stable for the manager's life. Both
// directions are hash maps: every object read looks its identifier up once or more.
class FileInstanceIDTable {
public:
    FileInstanceIDTable();

    int32_t GetOrAssign(const FileObjectKey& key);
    bool Find(int32_t instanceID, FileObjectKey& key) const;
    void Remove(int32_t instanceID);
    // Forgets every key of the stream; appends the identifiers they had.
    void RemoveStream(int32_t stream, dynamic_array<int32_t>& removed);
    // Reserves base + 2 * localID for the stream's local IDs up to maxLocalID; 0 when the range would
    // pass 2^31 (identifiers are then assigned through the table).
    int32_t BeginPreallocated(int32_t stream, int64_t maxLocalID);
    void EndPreallocated();
    void RaiseFloor();
    int32_t HighestID() const { return m_HighestID; }
    // Every (key, ID) of the stream.
    template <typename Visit>
    void ForEachOfStream(int32_t stream, Visit&& visit) const {
        for (const auto& entry : m_Forward) {
            if (entry.first.serializedFileIndex == stream) {
                visit(entry.first, entry.second);
            }
        }
    }

private:
    google::dense_hash_map<FileObjectKey, int32_t, FileObjectKeyHash> m_Forward;
    google::dense_hash_map<int32_t, FileObjectKey, SequentialIDHash> m_Reverse;
    int32_t m_HighestID = 0;
    int32_t m_PreallocatedBase = 0;
    int32_t m_PreallocatedEnd = 0;
    int32_t m_PreallocatedStream = -1;
};

struct StreamRecord {
    SerializedFile* file = nullptr;              // counted reference; null while closed
    dynamic_array<int64_t>* destroyed = nullptr; // local IDs never loaded again; made on first use
    int32_t loadError = 0;                       // 0 ok, 1 too new, -1 any other failure
    bool openedAt = false;
};

// A sorted (key, value) table searched by binary search.
class SortedIntTable {
public:
    bool Find(int32_t key, int32_t& value) const;
    void Set(int32_t key, int32_t value);
    void Clear() { m_Pairs.clear(); }

private:
    struct Pair {
        int32_t key;
        int32_t value;
    };
    dynamic_array<Pair> m_Pairs{kMemSerialization};
};

struct LoadProgress {
    using Callback = void (*)(Object* object, void* userData);
    float* progressOut = nullptr;
    float weight = 1.0f;
    float total = 0.0f;
    float done = 0.0f;
    std::vector<std::pair<Callback, void*>> callbacks;
};

// Objects produced or read by the manager that the identifier map does not hold yet.
struct QueueEntry {
    int32_t instanceID = 0;
    Object* object = nullptr;
    const TypeTree* typeTree = nullptr; // not owned
    bool typeTreeChanged = false;
    bool readComplete = false;
    bool readRequested = false;
};
class LoadedObjectQueue {
public:
    LoadedObjectQueue();
    QueueEntry* Find(int32_t instanceID);
    QueueEntry& Insert(const QueueEntry& entry);
    // One probe: the entry of the ID, made empty (instanceID 0) when it was not there.
    QueueEntry& FindOrAdd(int32_t instanceID) { return m_Map[instanceID]; }
    void Erase(int32_t instanceID);
    // Room for `count` more entries without rebuilding on the way.
    void Reserve(size_t count) { m_Map.resize(m_Map.size() + count); }
    // Back to 32 empty buckets.
    void Clear();
    size_t Size() const { return m_Map.size(); }
    size_t BucketCount() const { return m_Map.bucket_count(); }
    template <typename Visit>
    void ForEach(Visit&& visit) {
        for (auto& entry : m_Map) {
            visit(entry.second);
        }
    }

private:
    google::dense_hash_map<int32_t, QueueEntry, InstanceIDHash> m_Map;
};

// Writes objects' references while a serialized file is written (see SerializedFileWriter).
class FileReferenceWriter {
public:
    virtual ~FileReferenceWriter() = default;
    virtual void MakeReference(int32_t instanceID, int32_t& fileID, int64_t& pathID) = 0;
};

// The one owner of every serialized file the engine reads. Lock order: streams, queue, object registry.
class PersistentManager : public PersistentManagerServices {
public:
    PersistentManager();
    ~PersistentManager() override;

    virtual int32_t StreamIndexOfFile(const ExternalFileReference& reference, bool create);
    virtual int32_t StreamIndexOfPath(const char* path, bool create) = 0;
    virtual EngineString PathOfStream(int32_t index) = 0;
    virtual ExternalFileReference ExternalFileReferenceOfStream(int32_t index) = 0;

    // ---- Streams and identifiers
    // Registers the name; takes the stream lock.
    int32_t RegisterStream(const char* path);
    int32_t InstanceIDForLocalID(const char* path, int64_t localID);
    int32_t StoredClassIDForLocalID(const char* path, int64_t localID);
    int32_t StoredClassIDOf(int32_t instanceID);
    bool FileKeyOf(int32_t instanceID, FileObjectKey& key);
    bool CanLoad(int32_t instanceID);
    void ListLoadableObjects(const char* path, dynamic_array<int64_t>& localIDs, dynamic_array<int32_t>& classIDs);
    EngineString StreamErrorText(const char* path);
    // After a load from `path`: whether its file was there and read as a serialized file (a stream never
    // asked for is not). `filePath` gets the file it stands for.
    bool StreamWasReadable(const char* path, EngineString& filePath);
    bool IsStreamOpen(const char* path);
    // The caller holds the stream lock.
    SerializedFile* FileOfStream(const char* path);
    bool OpenStreamAt(const char* name, const char* filePath, uint32_t options, uint64_t offset, int64_t end);
    void CloseStream(const char* path, bool dropDestroyed);
    void CloseUnusedStreams();
    bool IsStreamOpenedAt(const char* path);
    // Start-up only. An empty file path removes the name's entry; an existing entry is kept.
    void SetPathRemap(const char* name, const char* filePath);
    void LockStreams() { m_StreamLock.Lock(); }
    void UnlockStreams() { m_StreamLock.Unlock(); }

    // Inside a read (or a write): the caller holds the stream lock.
    int32_t ResolveFileReference(int32_t fileID, int64_t pathID);
    void MakeFileReference(int32_t instanceID, int32_t& fileID, int64_t& pathID);

    void DetachFromFile(int32_t instanceID, int32_t mode);
    bool ForgetStreamInstanceIDs(const char* path);
    void CollectLiveStreamObjects(const char* path, std::set<int32_t>& ids);
    void RaiseIDFloors();

    // ---- Loading
    Object* ObtainObject(int32_t instanceID);
    Object* ReadIntoQueue(int32_t instanceID);
    void ReadObjectsBatch(const int32_t* instanceIDs, size_t count, LoadProgress& progress);
    // count -1: every loadable object of the stream (localIDs and instanceIDs are filled). Answers failed.
    bool ReadStreamObjects(const char* path, dynamic_array<int64_t>* localIDs, dynamic_array<int32_t>* instanceIDs,
                           int32_t count, bool preallocate, LoadProgress& progress);
    bool LoadWholeStream(const char* path);
    Object* ProduceReferenced(int32_t instanceID);
    bool ReloadFromFile(Object& object);

    // ---- Hand-over
    Object* FindQueuedObject(int32_t instanceID);
    Object* GetReadQueuedObject(int32_t instanceID);
    // Entered with the queue lock held; always releases it.
    Object* IntegrateQueuedObject(int32_t instanceID);
    void IntegrateQueued(const int32_t* instanceIDs, size_t count, AfterLoadQueue& queue);
    void IntegrateAllQueued();
    void CopyQueuedIDs(dynamic_array<int32_t>& integrationQueue);
    Mutex& GetQueueLock() { return m_QueueLock; }
    size_t QueuedCount();

    // ---- Writing (tests and tools): references of objects written into `stream` go to the writer.
    void BeginWrite(int32_t stream, FileReferenceWriter* writer);
    void EndWrite();

    // ---- The object model's seam
    int32_t InstanceIDForFileObject(const char* path, int64_t localFileID) override {
        return InstanceIDForLocalID(path, localFileID);
    }
    Object* LoadObjectByInstanceID(int32_t instanceID) override { return ObtainObject(instanceID); }
    Object* FindObjectForLoadingThread(int32_t instanceID) override { return ProduceReferenced(instanceID); }
    Object* FindObjectReadByLoadingThread(int32_t instanceID) override { return GetReadQueuedObject(instanceID); }
    bool IsFileObjectAvailable(int32_t instanceID) override { return CanLoad(instanceID); }
    void MakeObjectUnpersistent(int32_t instanceID, int32_t mode) override { DetachFromFile(instanceID, mode); }
    int32_t TranslateFileReference(int32_t fileID, int64_t pathID) override {
        return ResolveFileReference(fileID, pathID);
    }
    void TranslateInstanceID(int32_t instanceID, int32_t& fileID, int64_t& pathID) override {
        MakeFileReference(instanceID, fileID, pathID);
    }
    void LoadObjects(const dynamic_array<int32_t>& instanceIDs) override;
    int32_t LoadFile(const char* path) override { return LoadWholeStream(path) ? 1 : 0; }
    void RaiseIdentifierCounters() override { RaiseIDFloors(); }
    void GetPreloadDataAssets(Object& preloadData, dynamic_array<int32_t>& out) override;

protected:
    // Under the stream lock.
    void AddStreamRecord();
    EngineString ResolveStreamPath(const char* name);

private:
    StreamRecord* GetOrOpenStream(int32_t index);
    SerializedFile* OpenStreamHolding(int32_t stream, int64_t localID);
    void BuildFileTables(int32_t index);
    bool AcceptsExternalPath(const char* path);
    void CloseStreamRecord(int32_t index, bool dropDestroyed);
    void RememberDestroyed(const FileObjectKey& key);
    void ListLoadableLocalIDs(int32_t stream, dynamic_array<int64_t>& out);

    Object* ProduceForStream(SerializedFile& file, int32_t stream, int64_t localID, int32_t instanceID);
    QueueEntry* ProduceQueueEntry(SerializedFile& file, int32_t stream, int64_t localID, int32_t instanceID,
                                  bool requestRead);
    // Key, holding file, queue entry and read; null when any is missing.
    Object* ReadStoredObject(int32_t instanceID);
    void ReadQueuedEntry(SerializedFile& file, int32_t stream, int64_t localID, Object& object, bool persistent);
    void FinishQueuedLoads();
    void ReadProducedReferences();
    // A game object read from a file and the components read with it agree once this ran: its list names
    // each of its own components once and nothing else (a damaged file is reported once per game object).
    void MendReadComponentLists();
    // The same for the transform hierarchy: parent and children name each other, without loops.
    void MendReadTransforms();
    void DropPresentIDs(int32_t* instanceIDs, size_t count);
    static void StepProgress(LoadProgress& progress);

    std::vector<StreamRecord> m_Streams;
    std::vector<SortedIntTable> m_ExternalToStream;
    std::vector<SortedIntTable> m_StreamToExternal;
    std::vector<std::pair<std::string, std::string>> m_Remaps; // sorted, ASCII case-insensitive
    std::set<std::string> m_OpenedAt;
    FileInstanceIDTable m_IDs;
    LoadedObjectQueue m_Queue;
    int32_t m_ActiveReadStream = -1;
    int32_t m_ActiveWriteStream = -1;
    FileReferenceWriter* m_ActiveWriter = nullptr;
    Mutex m_StreamLock;
    Mutex m_QueueLock;
    Mutex m_NamesLock;
};

// Names streams by path: the first spelling is kept, lookups ignore ASCII case.
class PathNamePersistentManager : public PersistentManager {
public:
    int32_t StreamIndexOfPath(const char* path, bool create) override;
    EngineString PathOfStream(int32_t index) override;
    ExternalFileReference ExternalFileReferenceOfStream(int32_t index) override;

private:
    std::vector<std::string> m_Names;
    std::map<std::string, int32_t> m_Indices; // lowered path -> index
};

// Builds the manager, installs it as the object model's persistent manager and publishes it.
void CreatePathNamePersistentManager();
// No lock.
PersistentManager* GetPersistentManager();
// Destroys the manager, clears the global and the object model's seam, then the read thread.
void DestroyPersistentManager();
// The two remaps of start-up: the built-in default resources inside the application folder and the
// extra resources.
void EnterBuiltinPathRemaps(PersistentManager& manager, const char* applicationFolder);
