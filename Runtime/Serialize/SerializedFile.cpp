#include "Runtime/Serialize/SerializedFile.h"

#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Serialize/BinaryStreamReader.h"
#include "Runtime/Serialize/ByteReversed.h"
#include "Runtime/Serialize/FileCacherRead.h"
#include "Runtime/Serialize/SwappedBinaryStreamReader.h"
#include "Runtime/Serialize/TolerantReader.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/VirtualFileSystem/FileHelpers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

constexpr int32_t kScriptComponentClassID = 114;
constexpr uint32_t kHeaderSize = 20;

uint32_t BigEndianWord(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

} // namespace

// Reads the metadata block in the file's byte order. Every read stays inside the block; the first read
// that would not leaves the cursor failed for good.
struct SerializedFile::MetadataCursor {
    const uint8_t* begin;
    const uint8_t* current;
    const uint8_t* end;
    bool swap;
    bool ok = true;

    uint64_t Left() const { return static_cast<uint64_t>(end - current); }

    template <typename T>
    bool Read(T& value) {
        if (!ok || Left() < sizeof(T)) {
            ok = false;
            return false;
        }
        std::memcpy(&value, current, sizeof(T));
        current += sizeof(T);
        if constexpr (sizeof(T) > 1) {
            if (swap) {
                value = ByteReversed(value);
            }
        }
        return true;
    }
    bool ReadWords(uint32_t (&words)[4]) {
        for (uint32_t& word : words) {
            if (!Read(word)) {
                return false;
            }
        }
        return true;
    }
    // Up to the first NUL, or to the block end when there is none.
    bool ReadCString(EngineString& text) {
        if (!ok) {
            return false;
        }
        const void* nul = std::memchr(current, 0, static_cast<size_t>(Left()));
        const uint8_t* stop = nul != nullptr ? static_cast<const uint8_t*>(nul) : end;
        text.assign(reinterpret_cast<const char*>(current), static_cast<size_t>(stop - current));
        current = nul != nullptr ? stop + 1 : end;
        return true;
    }
    bool SkipCString() {
        EngineString ignored;
        return ReadCString(ignored);
    }
    bool AlignFromBlockStart() {
        uint64_t offset = static_cast<uint64_t>(current - begin);
        uint64_t padding = (4 - (offset & 3)) & 3;
        if (!ok || Left() < padding) {
            ok = false;
            return false;
        }
        current += padding;
        return true;
    }
    // A stored count must fit the bytes left at its smallest entry size.
    bool CheckCount(int32_t count, uint64_t minEntrySize) {
        if (!ok || count < 0 || static_cast<uint64_t>(count) * minEntrySize > Left()) {
            ok = false;
            return false;
        }
        return true;
    }
};

// ---- Companion images

CompanionImage::~CompanionImage() {
    if (m_Bytes != nullptr) {
        ENGINE_FREE(kMemResource, m_Bytes);
    }
}

bool CompanionImage::Load(const char* path) {
    uint64_t size = GetPathLength(path);
    m_Bytes = static_cast<uint8_t*>(ENGINE_MALLOC_ALIGNED(kMemResource, static_cast<size_t>(size > 0 ? size : 1), 16));
    m_Size = size;
    if (size != 0 && !ReadFileRange(path, m_Bytes, 0, size)) {
        std::memset(m_Bytes, 0, static_cast<size_t>(size));
        return false;
    }
    return true;
}

void FreeCompanionImages(CompanionImageSet& set) {
    for (void*& slot : set.images) {
        if (auto* image = static_cast<CompanionImage*>(slot)) {
            image->~CompanionImage();
            ENGINE_FREE(kMemFile, image);
        }
        slot = nullptr;
    }
}

// ---- The file

SerializedFile::SerializedFile() = default;

SerializedFile::~SerializedFile() {
    if (m_Cacher != nullptr) {
        m_Cacher->~CacheReaderBase();
        ENGINE_FREE(kMemFile, m_Cacher);
    }
    FreeCompanionImages(m_Images);
}

void SerializedFile::Release() {
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        this->~SerializedFile();
        ENGINE_FREE(kMemSerialization, this);
    }
}

int32_t SerializedFile::InitializeRead(const char* path, const CompanionImageSet& images, uint64_t blockSize,
                                       uint32_t options, uint64_t startOffset, int64_t end) {
    m_StartOffset = startOffset;
    void* memory = ENGINE_MALLOC(kMemFile, sizeof(FileCacherRead));
    auto* cacher = new (memory) FileCacherRead(path, blockSize);
    m_Cacher = cacher;
    uint64_t length = cacher->StreamLength();
    // A given end beyond the file would let the header promise bytes that are not there.
    m_EndPosition = end < 0 ? length : std::min<uint64_t>(static_cast<uint64_t>(end), length);
    m_Images = images;
    m_Options = options | SerializedFileOptions::kAlwaysSet;
    m_BigEndian = (options & SerializedFileOptions::kBigEndianHint) != 0;
    return ReadHeader();
}

int32_t SerializedFile::ReadHeader() {
    if (m_EndPosition < m_StartOffset || m_EndPosition - m_StartOffset < kHeaderSize) {
        return -1;
    }
    uint8_t header[kHeaderSize];
    ReadThroughBlocks(*m_Cacher, header, m_StartOffset, kHeaderSize);
    uint32_t metadataSize = BigEndianWord(header);
    uint32_t fileSize = BigEndianWord(header + 4);
    int32_t version = static_cast<int32_t>(BigEndianWord(header + 8));
    uint32_t dataOffset = BigEndianWord(header + 12);
    if (metadataSize == 0xFFFFFFFFu || version == 1) {
        return -1;
    }
    if (version > kNewestSerializedFileVersion) {
        return 1;
    }
    if (version < 1) {
        return -1;
    }
    m_Version = version;
    uint64_t available = m_EndPosition - m_StartOffset;
    uint64_t metadataStart = 0;
    uint64_t metadataBytes = 0;
    uint64_t objectLimit = 0;
    uint8_t byteOrder = 0;
    if (version >= 9) {
        if (dataOffset > fileSize || fileSize > available || fileSize == 0 || fileSize == 0xFFFFFFFFu) {
            return -1;
        }
        // The metadata must lie inside the file it describes.
        if (uint64_t(kHeaderSize) + metadataSize > fileSize) {
            return -1;
        }
        byteOrder = header[16];
        metadataStart = kHeaderSize;
        metadataBytes = metadataSize;
        objectLimit = fileSize;
    } else {
        if (metadataSize == 0 || metadataSize > fileSize || fileSize > available) {
            return -1;
        }
        metadataStart = fileSize - metadataSize;
        ReadThroughBlocks(*m_Cacher, &byteOrder, m_StartOffset + metadataStart, 1);
        metadataStart += 1;
        metadataBytes = metadataSize - 1;
        objectLimit = fileSize - metadataSize;
        dataOffset = 0;
    }
    if (byteOrder > 1) {
        return -1;
    }
    m_BigEndian = byteOrder == 1;
    dynamic_array<uint8_t> metadata(kMemSerialization);
    metadata.resize_uninitialized(static_cast<size_t>(metadataBytes));
    ReadThroughBlocks(*m_Cacher, metadata.data(), m_StartOffset + metadataStart, metadataBytes);
    if (!ReadMetadata(metadata.data(), metadataBytes, dataOffset, objectLimit)) {
        return -1;
    }
    if (version <= 10 && !ResolveScriptTypes()) {
        return -1;
    }
    FixUpClassIDs();
    return 0;
}

bool SerializedFile::ReadType(MetadataCursor& cursor, bool keyed) {
    int32_t key = 0;
    if (!cursor.Read(key)) {
        return false;
    }
    StoredTypeEntry& entry = GetOrCreateType(key);
    if (keyed) {
        if (key < 0 && !cursor.ReadWords(entry.scriptID)) {
            return false;
        }
        if (!cursor.ReadWords(entry.typeHash)) {
            return false;
        }
    }
    if (m_HasTypeTrees) {
        auto tree = std::make_unique<TypeTree>(kMemTypeTree);
        const uint8_t* position = cursor.current;
        if (!tree->Read(position, cursor.end, m_Version, cursor.swap)) {
            cursor.ok = false;
            return false;
        }
        cursor.current = position;
        entry.tree = std::move(tree);
    }
    return true;
}

bool SerializedFile::ReadMetadata(const uint8_t* metadata, uint64_t size, uint32_t dataOffset, uint64_t objectLimit) {
    MetadataCursor cursor{metadata, metadata, metadata + size, m_BigEndian};
    const int32_t version = m_Version;
    if (version >= 7 && !cursor.ReadCString(m_EngineVersion)) {
        return false;
    }
    if (version >= 8) {
        if (!cursor.Read(m_TargetPlatform)) {
            return false;
        }
        if (m_TargetPlatform != kSerializedFileTargetPlatform) {
            char text[512];
            std::snprintf(text, sizeof(text),
                          "The file can not be loaded because it was created for another build target that is not "
                          "compatible with this platform.\nPlease make sure to build AssetBundles using the build "
                          "target platform that it is used by.\nFile's Build target is: %d\n",
                          m_TargetPlatform);
            ReportError(text);
            return false;
        }
    }

    int32_t typeCount = 0;
    if (version >= 13) {
        uint8_t hasTrees = 0;
        if (!cursor.Read(hasTrees) || !cursor.Read(typeCount)) {
            return false;
        }
        m_HasTypeTrees = hasTrees != 0;
        if (!cursor.CheckCount(typeCount, m_HasTypeTrees ? 28 : 20)) {
            return false;
        }
    } else {
        if (!cursor.Read(typeCount) || !cursor.CheckCount(typeCount, 4 + 8)) {
            return false;
        }
        m_HasTypeTrees = typeCount > 0;
    }
    for (int32_t i = 0; i < typeCount; ++i) {
        if (!ReadType(cursor, version >= 13)) {
            return false;
        }
    }
    if (version >= 7 && version <= 13) {
        int32_t ignored;
        if (!cursor.Read(ignored)) {
            return false;
        }
    }

    int32_t objectCount = 0;
    uint64_t objectEntrySize =
        (version >= 14 ? 8 : 4) + 4 + 4 + 4 + 2 + (version >= 11 ? 2 : 0) + (version >= 15 ? 1 : 0);
    if (!cursor.Read(objectCount) || !cursor.CheckCount(objectCount, objectEntrySize)) {
        return false;
    }
    m_Objects.reserve(static_cast<size_t>(objectCount));
    for (int32_t i = 0; i < objectCount; ++i) {
        StoredObjectEntry entry{};
        if (version >= 14) {
            if (!cursor.AlignFromBlockStart() || !cursor.Read(entry.localID)) {
                return false;
            }
        } else {
            int32_t localID;
            if (!cursor.Read(localID)) {
                return false;
            }
            entry.localID = localID;
        }
        if (!cursor.Read(entry.byteStart) || !cursor.Read(entry.byteSize) || !cursor.Read(entry.typeKey) ||
            !cursor.Read(entry.classID)) {
            return false;
        }
        entry.scriptTypeIndex = -1;
        if (version >= 11 && !cursor.Read(entry.scriptTypeIndex)) {
            return false;
        }
        if (version >= 15 && !cursor.Read(entry.stripped)) {
            return false;
        }
        uint64_t start = uint64_t(entry.byteStart) + dataOffset;
        if (start > 0xFFFFFFFFu || start + entry.byteSize > 0xFFFFFFFFu || start + entry.byteSize > objectLimit) {
            return false;
        }
        entry.byteStart = static_cast<uint32_t>(start);
        m_Objects.push_back(entry);
    }
    // Lookups search by local ID: a table stored out of order is sorted once; a local ID twice is damage.
    auto byLocalID = [](const StoredObjectEntry& a, const StoredObjectEntry& b) { return a.localID < b.localID; };
    if (!std::is_sorted(m_Objects.begin(), m_Objects.end(), byLocalID)) {
        std::stable_sort(m_Objects.begin(), m_Objects.end(), byLocalID);
    }
    for (size_t i = 1; i < m_Objects.size(); ++i) {
        if (m_Objects[i - 1].localID == m_Objects[i].localID) {
            return false;
        }
    }

    if (!m_Objects.empty() && !m_HasTypeTrees && (m_Options & SerializedFileOptions::kBuiltinResources) == 0) {
        const char* text = m_EngineVersion.c_str();
        const char* newline = std::strchr(text, '\n');
        bool matches = newline != nullptr ? std::strcmp(newline + 1, "2") == 0
                                          : std::strcmp(text, kSerializedFileEngineVersion) == 0;
        if (!matches) {
            EngineString name = m_Cacher->StreamName();
            char message[1024];
            std::snprintf(message, sizeof(message),
                          "Invalid serialized file version. File: \"%s\". Expected version: %s. Actual version: %s.",
                          name.c_str(), kSerializedFileEngineVersion, text);
            ReportError(message);
            return false;
        }
    }

    if (version >= 11) {
        int32_t count = 0;
        if (!cursor.Read(count) || !cursor.CheckCount(count, version >= 14 ? 12 : 8)) {
            return false;
        }
        m_ScriptTypes.reserve(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            ScriptTypeReference reference{};
            if (!cursor.Read(reference.fileIndex)) {
                return false;
            }
            if (version >= 14) {
                if (!cursor.AlignFromBlockStart() || !cursor.Read(reference.localID)) {
                    return false;
                }
            } else {
                int32_t localID;
                if (!cursor.Read(localID)) {
                    return false;
                }
                reference.localID = localID;
            }
            m_ScriptTypes.push_back(reference);
        }
    }

    int32_t externalCount = 0;
    uint64_t externalSize = version < 5 ? 1 : (version >= 6 ? 22 : 21);
    if (!cursor.Read(externalCount) || !cursor.CheckCount(externalCount, externalSize)) {
        return false;
    }
    m_Externals.reserve(static_cast<size_t>(externalCount));
    for (int32_t i = 0; i < externalCount; ++i) {
        ExternalFileReference reference;
        if (version >= 5) {
            if (version >= 6 && !cursor.SkipCString()) {
                return false;
            }
            if (!cursor.ReadWords(reference.guid) || !cursor.Read(reference.type)) {
                return false;
            }
        }
        if (!cursor.ReadCString(reference.path)) {
            return false;
        }
        m_Externals.push_back(std::move(reference));
    }
    if (version >= 5 && !cursor.SkipCString()) {
        return false;
    }
    return cursor.ok;
}

bool SerializedFile::ResolveScriptTypes() {
    for (StoredObjectEntry& entry : m_Objects) {
        if (entry.classID != kScriptComponentClassID) {
            continue;
        }
        auto type = m_Types.find(entry.typeKey);
        if (type == m_Types.end() || type->second.tree == nullptr) {
            ReportError("Script extraction failure");
            return false;
        }
        uint64_t offset = 0;
        TypeTreeIterator child = type->second.tree->Root().FirstChild();
        for (; child; child = child.NextSibling()) {
            if (std::strcmp(child.FieldName(), "m_Script") == 0) {
                break;
            }
            int32_t size = child.Node().byteSize;
            if (size < 0) {
                ReportError("Script extraction failure");
                return false;
            }
            offset += static_cast<uint64_t>(size);
            if ((child.Node().metaFlags & MetaFlags::AlignAfter) != 0) {
                offset = (offset + 3) & ~uint64_t(3);
            }
        }
        // The reference must lie inside the object's own bytes.
        if (!child || offset + 8 > entry.byteSize) {
            ReportError("Script extraction failure");
            return false;
        }
        uint8_t bytes[8];
        ReadThroughBlocks(*m_Cacher, bytes, m_StartOffset + entry.byteStart + offset, 8);
        int32_t fileID;
        int32_t localID;
        std::memcpy(&fileID, bytes, 4);
        std::memcpy(&localID, bytes + 4, 4);
        if (m_BigEndian) {
            fileID = ByteReversed(fileID);
            localID = ByteReversed(localID);
        }
        size_t index = 0;
        while (index < m_ScriptTypes.size() &&
               !(m_ScriptTypes[index].fileIndex == fileID && m_ScriptTypes[index].localID == int64_t(localID))) {
            ++index;
        }
        if (index == m_ScriptTypes.size()) {
            m_ScriptTypes.push_back(ScriptTypeReference{fileID, localID});
        }
        entry.scriptTypeIndex = static_cast<int16_t>(index);
    }
    return true;
}

void SerializedFile::FixUpClassIDs() {
    for (StoredObjectEntry& entry : m_Objects) {
        switch (entry.classID) {
            case kScriptComponentClassID: {
                if (entry.scriptTypeIndex < 0 || static_cast<size_t>(entry.scriptTypeIndex) >= m_ScriptTypes.size()) {
                    break;
                }
                const ScriptTypeReference& script = m_ScriptTypes[static_cast<size_t>(entry.scriptTypeIndex)];
                if (script.fileIndex <= 0 || static_cast<size_t>(script.fileIndex) > m_Externals.size()) {
                    break;
                }
                const ExternalFileReference& file = m_Externals[static_cast<size_t>(script.fileIndex - 1)];
                bool builtin = std::strcmp(file.path.c_str(), "library/direv default resources") == 0 ||
                               (file.guid[0] == 0 && file.guid[1] == 0 && file.guid[2] == 14 && file.guid[3] == 0);
                if (script.localID == 12000 && builtin) {
                    entry.classID = 218;
                    entry.scriptTypeIndex = -1;
                }
                break;
            }
            case 241:
                entry.classID = 240;
                break;
            case 243:
                entry.classID = 273;
                break;
            case 245:
                entry.classID = 272;
                break;
            case 1012:
                entry.classID = 1011;
                break;
            default:
                break;
        }
    }
}

const StoredObjectEntry* SerializedFile::FindEntry(int64_t localID) const {
    for (size_t at = m_LastFound; at < m_LastFound + 2 && at < m_Objects.size(); ++at) {
        if (m_Objects[at].localID == localID) {
            m_LastFound = at;
            return &m_Objects[at];
        }
    }
    auto it = std::lower_bound(m_Objects.begin(), m_Objects.end(), localID,
                               [](const StoredObjectEntry& entry, int64_t id) { return entry.localID < id; });
    if (it == m_Objects.end() || it->localID != localID) {
        return nullptr;
    }
    m_LastFound = static_cast<size_t>(it - m_Objects.begin());
    return &*it;
}

int32_t SerializedFile::GetClassID(int64_t localID) const {
    const StoredObjectEntry* entry = FindEntry(localID);
    return entry != nullptr ? entry->classID : -1;
}

bool SerializedFile::GetProduceInfo(int64_t localID, ProduceInfo& info) const {
    const StoredObjectEntry* entry = FindEntry(localID);
    if (entry == nullptr) {
        return false;
    }
    info.classID = entry->classID;
    info.script = ScriptTypeReference{-1, 0};
    if (entry->scriptTypeIndex >= 0 && static_cast<size_t>(entry->scriptTypeIndex) < m_ScriptTypes.size()) {
        info.script = m_ScriptTypes[static_cast<size_t>(entry->scriptTypeIndex)];
    }
    info.label = m_ObjectLabel;
    return true;
}

void SerializedFile::ListCreatableObjects(dynamic_array<int64_t>& out, bool (*creatable)(int32_t)) const {
    for (const StoredObjectEntry& entry : m_Objects) {
        if (creatable(entry.classID)) {
            out.push_back(entry.localID);
        }
    }
}

int64_t SerializedFile::GetHighestLocalID() const {
    return m_Objects.empty() ? 0 : m_Objects.back().localID;
}

const TypeTree* SerializedFile::ReadObject(int64_t localID, int32_t mode, bool persistent,
                                           SerializedObjectAccess& object, bool& tolerant) {
    tolerant = false;
    const StoredObjectEntry* entry = FindEntry(localID);
    if (entry == nullptr) {
        return nullptr;
    }
    StoredTypeEntry& type = GetOrCreateType(entry->typeKey);
    if (m_HasTypeTrees && object.RuntimeClassID() == entry->typeKey && type.comparison == -1) {
        if (type.tree == nullptr) {
            type.comparison = 1;
        } else {
            TypeTree running(kMemTypeTree);
            object.GenerateTypeTree(running, m_Options | SerializedFileOptions::kGenerateTypeTree);
            type.comparison = IsSameTypeTree(type.tree->Root(), running.Root()) ? 0 : 1;
        }
    }
    uint32_t flags = m_Options |
                     (m_BigEndian ? (TransferFlags::SwapByteOrder | TransferFlags::FileReferences)
                                  : uint32_t(TransferFlags::FileReferences)) |
                     (mode == 1 ? uint32_t(TransferFlags::ResolveThroughLoader) : 0u);
    object.SetPersistent(persistent);
    uint64_t start = m_StartOffset + entry->byteStart;
    uint64_t size = entry->byteSize;
    if (type.tree != nullptr && type.comparison != 0) {
        object.ResetToDefaults();
        TolerantReader reader;
        reader.Begin(type.tree->Root(), start, size, flags, object.Label()).Begin(m_Cacher, start, size);
        object.Read(reader);
        uint64_t consumed = reader.GetCachedReader().Finish() - start;
        if (consumed > size) {
            object.ReportSizeMismatch(entry->classID, entry->byteSize, consumed);
        }
        tolerant = true;
    } else if (m_BigEndian) {
        SwappedBinaryStreamReader reader(flags, object.Label());
        reader.GetCachedReader().Begin(m_Cacher, start, size);
        object.Read(reader);
        uint64_t consumed = reader.GetCachedReader().Finish() - start;
        if (consumed != size) {
            object.ReportSizeMismatch(entry->classID, entry->byteSize, consumed);
        }
    } else {
        BinaryStreamReader reader(flags, object.Label());
        reader.GetCachedReader().Begin(m_Cacher, start, size);
        reader.GetCachedReader().GetCompanionImages() = m_Images;
        object.Read(reader);
        uint64_t consumed = reader.GetCachedReader().Finish() - start;
        if (consumed != size) {
            object.ReportSizeMismatch(entry->classID, entry->byteSize, consumed);
        }
    }
    if ((m_Options & SerializedFileOptions::kBuiltinResources) != 0) {
        object.SetAllHideFlags();
    }
    return type.tree.get();
}
