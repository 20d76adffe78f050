#pragma once

#include "Runtime/Memory/MemoryLabel.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class BinaryStreamReader;
class SwappedBinaryStreamReader;
class TolerantReader;
class CacheReaderBase;

// Options of an opened file.
namespace SerializedFileOptions {
enum : uint32_t {
    kAlwaysSet = 0x100,
    kBigEndianHint = 0x200,        // taken until the header names the byte order
    kGenerateTypeTree = 0x2000,    // added when a running layout is built for comparison
    kBuiltinResources = 0x1000000, // engine-version check skipped; objects read hidden
};
}

constexpr int32_t kNewestSerializedFileVersion = 15;
constexpr int32_t kSerializedFileTargetPlatform = 9;
constexpr const char* kSerializedFileEngineVersion = "5.3.5z8";

struct StoredTypeEntry {
    uint32_t scriptID[4] = {};
    uint32_t typeHash[4] = {};
    std::unique_ptr<TypeTree> tree; // may be absent
    int32_t comparison = -1;        // -1 not compared, 0 same as the running layout, 1 differs
};

struct StoredObjectEntry {
    int64_t localID;
    uint32_t byteStart; // relative to the file's start, data offset added
    uint32_t byteSize;
    int32_t typeKey;
    uint16_t classID;
    int16_t scriptTypeIndex; // -1 none
    uint8_t stripped;
};

struct ExternalFileReference {
    EngineString path;
    int32_t type = 0;
    uint32_t guid[4] = {};
};

struct ScriptTypeReference {
    int32_t fileIndex;
    int64_t localID;
};

// The whole content of a companion file, read once into memory.
class CompanionImage {
public:
    CompanionImage() = default;
    ~CompanionImage();
    CompanionImage(const CompanionImage&) = delete;
    CompanionImage& operator=(const CompanionImage&) = delete;

    bool Load(const char* path);
    const uint8_t* Bytes() const { return m_Bytes; }
    uint64_t Size() const { return m_Size; }

private:
    uint8_t* m_Bytes = nullptr; // 16-byte aligned, label Resource
    uint64_t m_Size = 0;
};
// The group's slots hold CompanionImage objects (or null); see CachedReader.h.
void FreeCompanionImages(CompanionImageSet& set);

// What reading one object needs of it; the object layer implements it over its objects.
class SerializedObjectAccess {
public:
    virtual ~SerializedObjectAccess() = default;
    virtual int32_t RuntimeClassID() const = 0;
    virtual MemoryLabel Label() const = 0;
    virtual void GenerateTypeTree(TypeTree& tree, uint32_t flags) = 0;
    virtual void ResetToDefaults() = 0;
    virtual void Read(BinaryStreamReader& reader) = 0;
    virtual void Read(SwappedBinaryStreamReader& reader) = 0;
    virtual void Read(TolerantReader& reader) = 0;
    virtual void SetPersistent(bool persistent) = 0;
    virtual void SetAllHideFlags() = 0;
    // The read consumed `bytesRead` of `expected` stored bytes.
    virtual void ReportSizeMismatch(int32_t storedClassID, uint32_t expected, uint64_t bytesRead) = 0;
};

struct ProduceInfo {
    int32_t classID;
    ScriptTypeReference script; // (-1, 0) when none
    MemoryLabel label;
};

// One serialized file: header, metadata tables and on-demand object reads. Read by one thread at a
// time (the persistent manager's lock); only the reference count is atomic.
class SerializedFile {
public:
    static constexpr uint64_t kBlockSize = 7168;

    SerializedFile();
    ~SerializedFile();
    SerializedFile(const SerializedFile&) = delete;
    SerializedFile& operator=(const SerializedFile&) = delete;

    // 0 success, -1 damaged or unreadable, 1 format newer than supported. The file takes the images.
    // end: absolute end position, -1 for the stream's length.
    int32_t InitializeRead(const char* path, const CompanionImageSet& images, uint64_t blockSize, uint32_t options,
                           uint64_t startOffset, int64_t end);

    bool HasObject(int64_t localID) const { return FindEntry(localID) != nullptr; }
    int32_t GetClassID(int64_t localID) const;
    bool GetProduceInfo(int64_t localID, ProduceInfo& info) const;
    // Appends the local IDs of objects whose class the predicate accepts.
    void ListCreatableObjects(dynamic_array<int64_t>& out, bool (*creatable)(int32_t classID)) const;
    int64_t GetHighestLocalID() const;
    // Reads the object's stored data into it; answers the stored tree (may be null), tolerant when used.
    const TypeTree* ReadObject(int64_t localID, int32_t mode, bool persistent, SerializedObjectAccess& object,
                               bool& tolerant);

    const std::vector<ExternalFileReference>& GetExternals() const { return m_Externals; }
    const dynamic_array<ScriptTypeReference>& GetScriptTypes() const { return m_ScriptTypes; }
    const dynamic_array<StoredObjectEntry>& GetObjects() const { return m_Objects; }
    const std::map<int32_t, StoredTypeEntry>& GetTypes() const { return m_Types; }
    int32_t GetTargetPlatform() const { return m_TargetPlatform; }
    bool HasTypeTrees() const { return m_HasTypeTrees; }
    bool IsBigEndian() const { return m_BigEndian; }
    int32_t GetVersion() const { return m_Version; }
    uint32_t GetOptions() const { return m_Options; }
    const char* GetEngineVersion() const { return m_EngineVersion.c_str(); }
    void AddExternal(const ExternalFileReference& reference) { m_Externals.push_back(reference); }

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // At zero the file is destroyed.
    void Release();

private:
    struct MetadataCursor;

    int32_t ReadHeader();
    bool ReadMetadata(const uint8_t* metadata, uint64_t size, uint32_t dataOffset, uint64_t objectLimit);
    bool ReadType(MetadataCursor& cursor, bool keyed);
    bool ResolveScriptTypes();
    void FixUpClassIDs();
    StoredTypeEntry& GetOrCreateType(int32_t key) { return m_Types[key]; }
    const StoredObjectEntry* FindEntry(int64_t localID) const;

    std::map<int32_t, StoredTypeEntry> m_Types;
    dynamic_array<StoredObjectEntry> m_Objects{kMemSerialization};
    uint64_t m_StartOffset = 0;
    uint64_t m_EndPosition = 0;
    bool m_BigEndian = false;
    uint32_t m_Options = 0;
    bool m_HasTypeTrees = false;
    int32_t m_TargetPlatform = -2;
    int32_t m_Version = 0;
    MemoryLabel m_ObjectLabel = kMemBaseObject;
    EngineString m_EngineVersion;
    dynamic_array<ScriptTypeReference> m_ScriptTypes{kMemSerialization};
    std::vector<ExternalFileReference> m_Externals;
    CacheReaderBase* m_Cacher = nullptr; // owned
    CompanionImageSet m_Images;
    std::atomic<int32_t> m_RefCount{1};
    // Reads mostly go through the table in order: the entry after the last one found is tried first.
    mutable size_t m_LastFound = 0;
};
