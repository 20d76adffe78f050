#include "Runtime/SceneManager/SerializedFileWriter.h"

#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectCopy.h"
#include "Runtime/Serialize/BinaryStreamWriter.h"
#include "Runtime/Serialize/ByteReversed.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/VirtualFileSystem/AtomicFileWriter.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// Appends numbers in the file's byte order.
struct ByteSink {
    dynamic_array<uint8_t>& bytes;
    bool swap;

    template <typename T>
    void Put(T value) {
        if constexpr (sizeof(T) > 1) {
            if (swap) {
                value = ByteReversed(value);
            }
        }
        size_t at = bytes.size();
        bytes.resize_uninitialized(at + sizeof(T));
        std::memcpy(bytes.data() + at, &value, sizeof(T));
    }
    void PutText(const char* text) {
        size_t length = std::strlen(text) + 1;
        size_t at = bytes.size();
        bytes.resize_uninitialized(at + length);
        std::memcpy(bytes.data() + at, text, length);
    }
    void PadTo4() {
        while ((bytes.size() & 3) != 0) {
            Put<uint8_t>(0);
        }
    }
};

void PutBigEndian(uint8_t* p, uint32_t value) {
    p[0] = static_cast<uint8_t>(value >> 24);
    p[1] = static_cast<uint8_t>(value >> 16);
    p[2] = static_cast<uint8_t>(value >> 8);
    p[3] = static_cast<uint8_t>(value);
}

// Reverses every multi-byte value of data written in the machine's order, walking the layout the data
// was written with. Answers false when the data does not follow the layout.
bool SwapByLayout(const TypeTreeIterator& node, uint8_t* data, size_t size, size_t& position) {
    const TypeTreeNode& record = node.Node();
    TypeTreeIterator child = node.FirstChild();
    if (record.isArray != 0) {
        TypeTreeIterator element = child.NextSibling();
        if (!element || position + 4 > size) {
            return false;
        }
        int32_t count;
        std::memcpy(&count, data + position, 4);
        int32_t swapped = ByteReversed(count);
        std::memcpy(data + position, &swapped, 4);
        position += 4;
        for (int32_t i = 0; i < count; ++i) {
            if (!SwapByLayout(element, data, size, position)) {
                return false;
            }
        }
    } else if (!child) {
        auto width = static_cast<size_t>(record.byteSize);
        if (record.byteSize < 0 || position + width > size) {
            return false;
        }
        uint8_t* value = data + position;
        std::reverse(value, value + width);
        position += width;
    } else {
        for (; child; child = child.NextSibling()) {
            if (!SwapByLayout(child, data, size, position)) {
                return false;
            }
        }
    }
    if ((record.metaFlags & MetaFlags::AlignAfter) != 0) {
        position = (position + 3) & ~size_t(3);
    }
    return true;
}

// The recursive layout form of files before the blob form.
void PutTreeNodes(ByteSink& sink, const TypeTreeIterator& node) {
    const TypeTreeNode& record = node.Node();
    sink.PutText(node.TypeName());
    sink.PutText(node.FieldName());
    sink.Put<int32_t>(record.byteSize);
    sink.Put<int32_t>(record.index);
    sink.Put<int32_t>(record.isArray);
    sink.Put<int32_t>(record.version);
    sink.Put<int32_t>(static_cast<int32_t>(record.metaFlags));
    int32_t children = 0;
    for (TypeTreeIterator child = node.FirstChild(); child; child = child.NextSibling()) {
        ++children;
    }
    sink.Put<int32_t>(children);
    for (TypeTreeIterator child = node.FirstChild(); child; child = child.NextSibling()) {
        PutTreeNodes(sink, child);
    }
}

void PutTree(ByteSink& sink, const TypeTree& tree, int32_t version) {
    if (version <= 11 && version != 10) {
        PutTreeNodes(sink, tree.Root());
        return;
    }
    size_t at = sink.bytes.size();
    tree.WriteBlob(sink.bytes);
    if (!sink.swap) {
        return;
    }
    uint8_t* p = sink.bytes.data() + at;
    uint32_t count;
    std::memcpy(&count, p, 4);
    for (int i = 0; i < 2; ++i) {
        uint32_t word;
        std::memcpy(&word, p + 4 * i, 4);
        word = ByteReversed(word);
        std::memcpy(p + 4 * i, &word, 4);
    }
    auto* nodes = reinterpret_cast<TypeTreeNode*>(p + 8);
    for (uint32_t i = 0; i < count; ++i) {
        TypeTreeNode node;
        std::memcpy(&node, nodes + i, sizeof(node));
        SwapTypeTreeNodeBytes(node);
        std::memcpy(nodes + i, &node, sizeof(node));
    }
}

} // namespace

void SerializedFileWriter::Add(Object& object, int64_t localID, int32_t storedClassID) {
    m_Items.push_back(Item{&object, localID, storedClassID < 0 ? object.GetClassID() : storedClassID});
}

void SerializedFileWriter::SetScript(int64_t localID, int32_t fileIndex, int64_t scriptLocalID) {
    m_Scripts[localID] = ScriptTypeReference{fileIndex, scriptLocalID};
}

void SerializedFileWriter::MakeReference(int32_t instanceID, int32_t& fileID, int64_t& pathID) {
    auto written = m_Written.find(instanceID);
    if (written != m_Written.end()) {
        fileID = 0;
        pathID = written->second;
        return;
    }
    PersistentManager* manager = GetPersistentManager();
    FileObjectKey key;
    if (manager == nullptr || !manager->FileKeyOf(instanceID, key)) {
        fileID = 0;
        pathID = 0;
        ++m_Unresolved;
        return;
    }
    pathID = key.localID;
    if (key.serializedFileIndex == m_Stream) {
        fileID = 0;
        return;
    }
    std::string path = manager->PathOfStream(key.serializedFileIndex).c_str();
    auto found = std::find(m_Externals.begin(), m_Externals.end(), path);
    if (found == m_Externals.end()) {
        m_Externals.push_back(path);
        found = m_Externals.end() - 1;
    }
    fileID = static_cast<int32_t>(found - m_Externals.begin()) + 1;
}

SerializedFileWriteResult SerializedFileWriter::WriteToMemory(const char* streamName,
                                                              const SerializedFileWriteOptions& options,
                                                              dynamic_array<uint8_t>& out) {
    SerializedFileWriteResult result;
    const int32_t version = options.version;
    if (version < 9 || version > kNewestSerializedFileVersion) {
        return result;
    }
    std::vector<Item> items = m_Items;
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.localID < b.localID; });
    m_Written.clear();
    m_Externals.clear();
    m_Unresolved = 0;
    for (const Item& item : items) {
        m_Written.emplace(item.object->GetInstanceID(), item.localID);
    }

    // Object data, each object at a multiple of 8 from the data start.
    PersistentManager* manager = GetPersistentManager();
    m_Stream = manager != nullptr ? manager->RegisterStream(streamName) : -1;
    if (manager != nullptr) {
        manager->BeginWrite(m_Stream, this);
    }
    dynamic_array<uint8_t> data(kMemTempAlloc);
    std::map<int32_t, TypeTree> trees;
    struct Placed {
        uint32_t start;
        uint32_t size;
    };
    std::vector<Placed> placed;
    bool ok = true;
    for (const Item& item : items) {
        while ((data.size() & 7) != 0) {
            data.push_back(0);
        }
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        MemoryCacheWriter cacher(bytes);
        BinaryStreamWriter writer(TransferFlags::FileReferences);
        writer.GetCachedWriter().Begin(&cacher);
        item.object->VirtualRedirectTransfer(writer);
        ok = writer.GetCachedWriter().Finish() && ok;
        auto tree = trees.find(item.storedClassID);
        if (tree == trees.end()) {
            tree = trees.emplace(item.storedClassID, TypeTree(kMemTypeTree)).first;
            GenerateTypeTree(*item.object, tree->second,
                             SerializedFileOptions::kAlwaysSet | SerializedFileOptions::kGenerateTypeTree);
        }
        if (options.bigEndian) {
            size_t position = 0;
            ok = SwapByLayout(tree->second.Root(), bytes.data(), bytes.size(), position) && ok;
        }
        placed.push_back(Placed{static_cast<uint32_t>(data.size()), static_cast<uint32_t>(bytes.size())});
        size_t at = data.size();
        data.resize_uninitialized(at + bytes.size());
        if (!bytes.empty()) {
            std::memcpy(data.data() + at, bytes.data(), bytes.size());
        }
    }
    if (manager != nullptr) {
        manager->EndWrite();
    }

    // Metadata.
    dynamic_array<uint8_t> metadata(kMemTempAlloc);
    ByteSink sink{metadata, options.bigEndian};
    sink.PutText(options.engineVersion);
    sink.Put<int32_t>(options.targetPlatform);
    if (version >= 13) {
        sink.Put<uint8_t>(options.typeTrees ? 1 : 0);
        sink.Put<int32_t>(static_cast<int32_t>(trees.size()));
        for (const auto& [classID, tree] : trees) {
            sink.Put<int32_t>(classID);
            for (int i = 0; i < 4; ++i) {
                sink.Put<uint32_t>(0); // type hash: not checked by the reader
            }
            if (options.typeTrees) {
                PutTree(sink, tree, version);
            }
        }
    } else if (options.typeTrees) {
        sink.Put<int32_t>(static_cast<int32_t>(trees.size()));
        for (const auto& [classID, tree] : trees) {
            sink.Put<int32_t>(classID);
            PutTree(sink, tree, version);
        }
    } else {
        sink.Put<int32_t>(0);
    }
    if (version <= 13) {
        sink.Put<int32_t>(0);
    }
    std::vector<ScriptTypeReference> scripts;
    for (const auto& [localID, script] : m_Scripts) {
        scripts.push_back(script);
    }
    sink.Put<int32_t>(static_cast<int32_t>(items.size()));
    for (size_t i = 0; i < items.size(); ++i) {
        if (version >= 14) {
            sink.PadTo4();
            sink.Put<int64_t>(items[i].localID);
        } else {
            sink.Put<int32_t>(static_cast<int32_t>(items[i].localID));
        }
        sink.Put<uint32_t>(placed[i].start);
        sink.Put<uint32_t>(placed[i].size);
        sink.Put<int32_t>(items[i].storedClassID);
        sink.Put<uint16_t>(static_cast<uint16_t>(items[i].storedClassID));
        if (version >= 11) {
            auto script = m_Scripts.find(items[i].localID);
            sink.Put<int16_t>(script != m_Scripts.end() ? static_cast<int16_t>(std::distance(m_Scripts.begin(), script))
                                                        : int16_t(-1));
        }
        if (version >= 15) {
            sink.Put<uint8_t>(0);
        }
    }
    if (version >= 11) {
        sink.Put<int32_t>(static_cast<int32_t>(scripts.size()));
        for (const ScriptTypeReference& script : scripts) {
            sink.Put<int32_t>(script.fileIndex);
            if (version >= 14) {
                sink.PadTo4();
                sink.Put<int64_t>(script.localID);
            } else {
                sink.Put<int32_t>(static_cast<int32_t>(script.localID));
            }
        }
    }
    sink.Put<int32_t>(static_cast<int32_t>(m_Externals.size()));
    for (const std::string& path : m_Externals) {
        sink.PutText("");
        for (int i = 0; i < 4; ++i) {
            sink.Put<uint32_t>(0);
        }
        sink.Put<int32_t>(0);
        sink.PutText(path.c_str());
    }
    sink.PutText("");

    // Header, metadata, then the objects from a 16-byte boundary.
    uint32_t dataOffset = (20u + static_cast<uint32_t>(metadata.size()) + 15u) & ~15u;
    uint32_t fileSize = dataOffset + static_cast<uint32_t>(data.size());
    out.clear();
    out.resize_initialized(options.offset + fileSize, 0);
    uint8_t* file = out.data() + options.offset;
    PutBigEndian(file, static_cast<uint32_t>(metadata.size()));
    PutBigEndian(file + 4, fileSize);
    PutBigEndian(file + 8, static_cast<uint32_t>(version));
    PutBigEndian(file + 12, dataOffset);
    file[16] = options.bigEndian ? 1 : 0;
    std::memcpy(file + 20, metadata.data(), metadata.size());
    if (!data.empty()) {
        std::memcpy(file + dataOffset, data.data(), data.size());
    }
    result.written = ok;
    result.unresolvedReferences = m_Unresolved;
    result.fileSize = fileSize;
    m_Written.clear();
    m_Stream = -1;
    return result;
}

SerializedFileWriteResult SerializedFileWriter::Write(const char* path, const SerializedFileWriteOptions& options) {
    return Write(path, path, options);
}

SerializedFileWriteResult SerializedFileWriter::Write(const char* path, const char* streamName,
                                                      const SerializedFileWriteOptions& options) {
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    SerializedFileWriteResult result = WriteToMemory(streamName, options, bytes);
    if (result.written) {
        result.written = ReplaceFileContents(path, bytes.data(), bytes.size());
    }
    return result;
}
