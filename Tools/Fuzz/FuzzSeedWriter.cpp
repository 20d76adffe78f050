// Writes the seed corpus of every fuzz target with the engine's own writers: archives by the archive
// writer (and, for the forms it does not write, by the format's table writers), type trees and object
// bytes by the type-tree builder and the binary stream writer, blocks by the LZ4 compressor and the LZMA
// encoder, and small programs for the memory-file target.
//
//   FuzzSeedWriter <folder>   fills <folder>/<Target>/ for each target, replacing what was there.
//   FuzzSeedWriter --player-data <archive> <folder>   the player data target's seed from the sample data.
#include "Runtime/Graphics/Image/ImageDecoder.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Procedural/ProceduralCache.h"
#include "Runtime/Graphics/Procedural/ProceduralTexture.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/Texture3D.h"
#include "Runtime/Objects/ObjectCopy.h"
#include "Runtime/Serialize/SerializeTestTypes.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/VirtualFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/ArchiveStorageWriter.h"
#include "Runtime/VirtualFileSystem/MemoryFile.h"
#include "Tests/Support/ImageFiles.h"
#include "Tools/Fuzz/FuzzSupport.h"
#include "Tools/Fuzz/ScriptFieldFuzzWorld.h"
#include "Tools/Fuzz/TextureFuzzWorld.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

extern "C" {
#include <lzma/LzmaEnc.h>
}

using Bytes = std::vector<uint8_t>;
using namespace SerializeTest;

namespace {

std::filesystem::path g_Root;
bool g_Failed = false;

void Fail(const std::string& what) {
    std::fprintf(stderr, "FuzzSeedWriter: %s\n", what.c_str());
    g_Failed = true;
}

std::filesystem::path Folder(const char* target) {
    std::filesystem::path folder = g_Root / target;
    std::filesystem::create_directories(folder);
    return folder;
}

void Save(const char* target, const char* name, const Bytes& bytes) {
    std::ofstream out(Folder(target) / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
        Fail(std::string("cannot write ") + target + "/" + name);
    }
}

Bytes Pattern(size_t size, int seed) {
    Bytes data(size);
    for (size_t i = 0; i < size; ++i) {
        data[i] = uint8_t("seed corpus bytes "[i % 18] + (i / 700 + seed) % 5);
    }
    return data;
}

// What a writer that takes a file accessor puts into a file, gathered from memory.
Bytes WrittenBy(const std::function<bool(FileAccessor&)>& write) {
    MemoryFileData* data = NewShared<SingleBlockMemoryFileData>(kMemFile, nullptr, 0, false);
    Bytes bytes;
    {
        MemoryFile file(kMemFile, data, kFileReadWrite);
        FileAccessor out;
        if (!out.Open(MakeFileAdapterEntry(kMemFile, &file, false), kFileReadWrite) || !write(out)) {
            Fail("a table writer failed");
        }
        out.Close();
        bytes.resize(data->GetSize());
        data->Read(0, bytes.size(), bytes.data());
    }
    ThreadSharedObject::Release(data);
    return bytes;
}

void* EncoderAllocate(void*, size_t size) {
    return std::malloc(size);
}
void EncoderFree(void*, void* address) {
    std::free(address);
}

Bytes EncodeLzma(const Bytes& input, bool endMark) {
    static ISzAlloc allocator = {EncoderAllocate, EncoderFree};
    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    props.level = 5;
    props.dictSize = 1 << 16; // the decoder target bounds dictionaries by the decoded size
    props.numThreads = 1;
    Bytes out(input.size() + input.size() / 2 + 1024);
    SizeT propsSize = LZMA_PROPS_SIZE;
    SizeT streamSize = out.size() - LZMA_PROPS_SIZE;
    if (::LzmaEncode(out.data() + LZMA_PROPS_SIZE, &streamSize, input.data(), input.size(), &props, out.data(),
                     &propsSize, endMark ? 1 : 0, nullptr, &allocator, &allocator) != SZ_OK) {
        Fail("LZMA encoding failed");
    }
    out.resize(LZMA_PROPS_SIZE + streamSize);
    return out;
}

Bytes Lz4Encode(const Bytes& input) {
    ICompressor* compressor = CreateCompressor(kCompressionLz4, kMemFile);
    Bytes out(compressor->GetMaxCompressedSize(input.size()));
    size_t produced = out.size();
    if (!compressor->Compress(input.data(), input.size(), out.data(), produced, 1)) {
        Fail("LZ4 compression failed");
    }
    DestroyCompressor(compressor, kMemFile);
    out.resize(produced);
    return out;
}

void PutU32(Bytes& out, uint32_t value, bool bigEndian = false) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(uint8_t(value >> (bigEndian ? 24 - 8 * i : 8 * i)));
    }
}

void PutText(Bytes& out, const char* text) {
    out.insert(out.end(), text, text + std::strlen(text) + 1);
}

// ---- archives

// Through the archive writer, which writes the file itself.
void WriteArchive(const char* name, bool infoAtStart, bool web, int kind, uint32_t chunk) {
    std::string path = (Folder("ArchiveReader") / name).string();
    Bytes data = Pattern(9000, 1);
    ArchiveStorageWriter writer;
    uint32_t crc = 0;
    bool ok = writer.Begin(path, infoAtStart, web) && writer.BeginChunkedBlock(kind, 1, chunk) &&
              writer.AddData(data.data(), data.size()) &&
              writer.AddNode("level0", kArchiveNodeSerializedFile, 0, 5000) &&
              writer.AddNode("level0.resource", 0, 5000, 4000) && writer.AddNode("empty", 0, 0, 0) && writer.End(crc);
    if (!ok) {
        Fail(std::string("the archive writer failed on ") + name);
    }
}

// A current-form archive with the given stored blocks, through the format's table writers: the forms
// the archive writer does not make (a streamed LZMA block, compressed tables).
Bytes ArchiveOf(const ArchiveBlockTable& blocks, const ArchiveDirectory& nodes, const Bytes& stored, int infoKind) {
    uint8_t hash[16] = {};
    Bytes tables = WrittenBy([&](FileAccessor& out) {
        return WriteArchiveBlocksInfo(out, hash, blocks) && WriteArchiveDirectory(out, nodes);
    });
    Bytes info = infoKind == kCompressionLz4 ? Lz4Encode(tables) : tables;
    ArchiveHeader header;
    header.flags = kArchiveHasDirectory | uint32_t(infoKind);
    header.storedInfoSize = uint32_t(info.size());
    header.infoSize = uint32_t(tables.size());
    header.archiveSize = header.GetHeaderSize() + info.size() + stored.size();
    Bytes archive = WrittenBy([&](FileAccessor& out) { return WriteArchiveHeader(out, header); });
    archive.insert(archive.end(), info.begin(), info.end());
    archive.insert(archive.end(), stored.begin(), stored.end());
    return archive;
}

// The legacy forms, which nothing in the engine writes any more: a stored "DirevRaw" and an LZMA
// "DirevWeb", one streamed block each whose decoded bytes begin with the directory.
Bytes LegacyArchive(const char* signature, const Bytes& content) {
    Bytes data;
    if (std::strcmp(signature, "DirevWeb") == 0) {
        Bytes encoded = EncodeLzma(content, true);
        data.assign(encoded.begin(), encoded.begin() + 5);
        for (int i = 0; i < 8; ++i) {
            data.push_back(uint8_t(uint64_t(content.size()) >> (8 * i)));
        }
        data.insert(data.end(), encoded.begin() + 5, encoded.end());
    } else {
        data = content;
    }
    auto build = [&](uint32_t headerSize) {
        Bytes out;
        PutText(out, signature);
        PutU32(out, 3, true);
        PutText(out, "2.x.x");
        PutText(out, "2.6.1f1");
        for (uint32_t value : {1u, headerSize, 1u, 1u, uint32_t(data.size()), uint32_t(content.size()),
                               headerSize + uint32_t(data.size()), 0u}) {
            PutU32(out, value, true);
        }
        return out;
    };
    Bytes archive = build(uint32_t(build(0).size()));
    archive.insert(archive.end(), data.begin(), data.end());
    return archive;
}

Bytes LegacyContent() {
    Bytes first = Pattern(3000, 2);
    Bytes second = Pattern(1000, 3);
    Bytes content;
    const char* names[] = {"CAB-level", "sharedassets0.assets"};
    uint32_t offset = 4;
    for (const char* name : names) {
        offset += uint32_t(std::strlen(name)) + 1 + 8;
    }
    PutU32(content, 2, true);
    PutText(content, names[0]);
    PutU32(content, offset, true);
    PutU32(content, uint32_t(first.size()), true);
    PutText(content, names[1]);
    PutU32(content, offset + uint32_t(first.size()), true);
    PutU32(content, uint32_t(second.size()), true);
    content.insert(content.end(), first.begin(), first.end());
    content.insert(content.end(), second.begin(), second.end());
    return content;
}

void WriteArchiveSeeds() {
    WriteArchive("lz4-info-at-end.direv3d", false, false, kCompressionLz4, 4096);
    WriteArchive("lz4-info-at-start.direv3d", true, false, kCompressionLz4, 2048);
    WriteArchive("stored-web-signature.direv3d", false, true, kCompressionNone, 4096);

    Bytes data = Pattern(6000, 4);
    Bytes encoded = EncodeLzma(data, false);
    ArchiveBlockTable blocks(kMemFile);
    blocks.push_back({uint32_t(data.size()), uint32_t(encoded.size()),
                      uint16_t(kCompressionLzma | uint16_t(kArchiveBlockStreamed))});
    ArchiveDirectory nodes;
    nodes.push_back({0, 4000, kArchiveNodeSerializedFile, "level1"});
    nodes.push_back({4000, 2000, 0, "level1.resS"});
    Save("ArchiveReader", "lzma-streamed.direv3d", ArchiveOf(blocks, nodes, encoded, kCompressionNone));
    // The same block whole (not streamed), with the tables compressed.
    blocks[0].flags = kCompressionLzma;
    Save("ArchiveReader", "lzma-lz4-tables.direv3d", ArchiveOf(blocks, nodes, encoded, kCompressionLz4));

    Bytes content = LegacyContent();
    Save("ArchiveReader", "legacy-raw.direv3d", LegacyArchive("DirevRaw", content));
    Save("ArchiveReader", "legacy-web.direv3d", LegacyArchive("DirevWeb", content));
}

// ---- type trees and object bytes

// A layout the routine of Everything no longer has: fields in another order, one gone, one added, and
// values stored in other types (read through the converters).
struct OlderEverything {
    EngineString title = "an older title";
    int16_t number = -321;
    float ratio = 0.75f;
    Rect rect{1, 2, 3, 4};
    int32_t extra = 99;
    std::vector<EngineString> tags{"old", "tags"};
    uint8_t enabled = 1;

    static const char* GetTypeString() { return "Everything"; }
    template <class K>
    void Transfer(K& transfer) {
        transfer.Transfer(title, "m_Title");
        transfer.Transfer(number, "m_Number");
        transfer.Align();
        transfer.Transfer(ratio, "m_Ratio");
        transfer.Transfer(rect, "m_Rect");
        transfer.Transfer(extra, "m_Extra");
        transfer.Transfer(tags, "m_Tags");
        transfer.Transfer(enabled, "m_Enabled");
        transfer.Align();
    }
};

// The recursive form older files store: names, then byte size, index, array flag, version, meta flags
// and child count (versions other than 2 and 3), each child after its parent.
void PutOldForm(Bytes& out, const TypeTreeIterator& node, int version) {
    const TypeTreeNode& record = node.Node();
    PutText(out, node.TypeName());
    PutText(out, node.FieldName());
    int children = 0;
    for (TypeTreeIterator child = node.FirstChild(); child; child = child.NextSibling()) {
        ++children;
    }
    std::vector<int32_t> values;
    if (version == 3) {
        values = {record.byteSize, record.isArray, record.version, children};
    } else if (version == 2) {
        values = {record.byteSize,           0,       record.index, record.isArray, record.version,
                  int32_t(record.metaFlags), children};
    } else {
        values = {record.byteSize, record.index, record.isArray, record.version, int32_t(record.metaFlags), children};
    }
    for (int32_t value : values) {
        PutU32(out, uint32_t(value));
    }
    for (TypeTreeIterator child = node.FirstChild(); child; child = child.NextSibling()) {
        PutOldForm(out, child, version);
    }
}

// The blob of the other byte order: both counts and every multi-byte field of each record reversed.
Bytes SwappedBlob(const TypeTree& tree) {
    Bytes out;
    PutU32(out, uint32_t(tree.NodeCount()), true);
    PutU32(out, uint32_t(tree.StringBuffer().size()), true);
    for (size_t i = 0; i < tree.NodeCount(); ++i) {
        const TypeTreeNode& node = tree.NodeAt(i);
        out.push_back(uint8_t(uint16_t(node.version) >> 8));
        out.push_back(uint8_t(node.version));
        out.push_back(node.depth);
        out.push_back(node.isArray);
        for (uint32_t value :
             {node.typeName, node.name, uint32_t(node.byteSize), uint32_t(node.index), node.metaFlags}) {
            PutU32(out, value, true);
        }
    }
    out.insert(out.end(), tree.StringBuffer().begin(), tree.StringBuffer().end());
    return out;
}

template <typename T>
void SaveTreeSeed(const char* name, uint8_t flags, T& object) {
    TypeTree tree;
    BuildTypeTree(object, tree, "Everything", 0);
    dynamic_array<uint8_t> stream(kMemDefault);
    if (!WriteToMemory(object, stream, 0)) {
        Fail(std::string("the stream writer failed on ") + name);
    }
    Bytes seed{flags};
    int form = flags & 3;
    bool swap = (flags & 4) != 0;
    if (form == 0 && swap) {
        Bytes blob = SwappedBlob(tree);
        seed.insert(seed.end(), blob.begin(), blob.end());
        size_t position = 0;
        SwapStored(tree.Root(), stream.data(), position);
    } else if (form == 0) {
        dynamic_array<uint8_t> blob(kMemDefault);
        tree.WriteBlob(blob);
        seed.insert(seed.end(), blob.begin(), blob.end());
    } else {
        PutOldForm(seed, tree.Root(), form == 1 ? 9 : form == 2 ? 3 : 2);
    }
    seed.insert(seed.end(), stream.begin(), stream.end());
    Save("TypeTreeStream", name, seed);
}

void WriteTypeTreeSeeds() {
    Everything everything = MakeEverything();
    SaveTreeSeed("blob.bin", 0, everything);
    SaveTreeSeed("blob-swapped.bin", 4, everything);
    SaveTreeSeed("version9.bin", 1, everything);
    SaveTreeSeed("version3.bin", 2, everything);
    SaveTreeSeed("version2.bin", 3, everything);
    OlderEverything older;
    SaveTreeSeed("older-layout.bin", 0, older);
    // A tree the reader refuses: the bytes are then read with the routine's own tree.
    dynamic_array<uint8_t> stream(kMemDefault);
    WriteToMemory(everything, stream, 0);
    Bytes refused{0, 0xff, 0xff, 0xff, 0x7f};
    refused.insert(refused.end(), stream.begin(), stream.end());
    Save("TypeTreeStream", "refused-tree.bin", refused);
}

// ---- blocks

Bytes DecoderSeed(uint8_t mode, uint32_t decodedSize, const Bytes& block) {
    Bytes seed{mode};
    PutU32(seed, decodedSize);
    seed.insert(seed.end(), block.begin(), block.end());
    return seed;
}

void WriteDecoderSeeds() {
    Bytes data = Pattern(5000, 5);
    Bytes lz4 = Lz4Encode(data);
    Bytes lzma = EncodeLzma(data, false);
    Bytes lzmaEndMark = EncodeLzma(data, true);
    uint32_t size = uint32_t(data.size());
    Save("BlockDecoder", "lz4.bin", DecoderSeed(0, size, lz4));
    Save("BlockDecoder", "lzma.bin", DecoderSeed(1 | 2 << 5, size, lzma));
    Save("BlockDecoder", "lzma-end-mark.bin", DecoderSeed(1 | 5 << 5, size, lzmaEndMark));
    Save("BlockDecoder", "lzma-stream-small-pieces.bin", DecoderSeed(2 | 1 << 5, size, lzma));
    Save("BlockDecoder", "archive-lz4.bin", DecoderSeed(3 | kCompressionLz4 << 2, size, lz4));
    Save("BlockDecoder", "archive-lz4-streamed.bin", DecoderSeed(3 | kCompressionLz4HC << 2 | 0x10, size, lz4));
    Save("BlockDecoder", "archive-lzma-streamed.bin", DecoderSeed(3 | kCompressionLzma << 2 | 0x10, size, lzma));
    Save("BlockDecoder", "archive-lzma.bin", DecoderSeed(3 | kCompressionLzma << 2, size, lzmaEndMark));
    Save("BlockDecoder", "archive-stored.bin", DecoderSeed(3, 2000, Pattern(2000, 6)));
}

// ---- texture blocks: format index, width, height, destination slack, rectangle, then the blocks

void WriteTextureBlockSeeds() {
    const uint8_t etcBlocks[] = {0xA5, 0x3C, 0x0F, 0x1C, 0x81, 0x00, 0x01, 0x10, 0x0E, 0x93, 0x88,
                                 0x8B, 0x00, 0x0C, 0x00, 0x0A, 0x65, 0x14, 0x92, 0x36, 0x00, 0x0C,
                                 0x00, 0x0A, 0x01, 0x7E, 0x04, 0x7F, 0xFE, 0x00, 0x00, 0x00};
    const uint8_t astcVoidExtent[] = {0xFC, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                      0xFF, 0xFF, 0x00, 0x00, 0x80, 0x80, 0xFF, 0xFF};
    auto seed = [](uint8_t format, uint8_t width, uint8_t height, const Bytes& blocks) {
        Bytes out{format, uint8_t(width - 1), uint8_t(height - 1), 0x09, 1, 1, 2, 2};
        out.insert(out.end(), blocks.begin(), blocks.end());
        return out;
    };
    const Bytes etc(etcBlocks, etcBlocks + sizeof(etcBlocks));
    Bytes astc;
    for (int i = 0; i < 4; ++i) {
        astc.insert(astc.end(), astcVoidExtent, astcVoidExtent + sizeof(astcVoidExtent));
    }
    Save("TextureBlocks", "etc1.bin", seed(4, 8, 8, etc));
    Save("TextureBlocks", "etc2-modes.bin", seed(5, 7, 6, etc));
    Save("TextureBlocks", "etc2-rgba8.bin", seed(7, 8, 4, etc));
    Save("TextureBlocks", "pvrtc4.bin", seed(2, 8, 8, Pattern(32, 7)));
    Save("TextureBlocks", "pvrtc2.bin", seed(1, 16, 8, Pattern(32, 8)));
    Save("TextureBlocks", "astc-void-extent.bin", seed(14, 5, 5, astc));
    Save("TextureBlocks", "astc-12x12.bin", seed(13, 13, 12, Pattern(64, 9)));
    Save("TextureBlocks", "dxt1.bin", seed(20, 4, 4, Pattern(8, 10)));
}

// ---- stored textures (flags byte as the target reads it, then the object's bytes)

Bytes TextureSeed(uint8_t flags, Object& texture, bool swapWords) {
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToMemory(texture, bytes, 0);
    Bytes seed{flags};
    seed.insert(seed.end(), bytes.begin(), bytes.end());
    if (swapWords) {
        // The byte-swapping reader's input: every word of the leading description turned around is enough
        // for the fuzzer to find its way from.
        for (size_t i = 1; i + 4 <= seed.size() && i < 96; i += 4) {
            std::swap(seed[i], seed[i + 3]);
            std::swap(seed[i + 1], seed[i + 2]);
        }
    }
    return seed;
}

void WriteTextureStreamSeeds() {
    StartTextureFuzzWorld();
    auto make = [](int32_t classID) { return ProduceObject(classID, 0, kMemTexture, kCreateObjectDefault); };
    auto* plain = static_cast<Texture2D*>(make(kTexture2DClassID));
    plain->SetName("seed");
    plain->InitTexture(16, 8, kTexFormatRGBA32);
    Save("TextureStream", "rgba32-mips.bin", TextureSeed(0, *plain, false));
    Save("TextureStream", "rgba32-mips-tolerant.bin", TextureSeed(8, *plain, false));
    plain->InitTexture(6, 5, kTexFormatRGB565, 0);
    Save("TextureStream", "rgb565-npot-restricted.bin", TextureSeed(0x10, *plain, false));
    Save("TextureStream", "rgb565-swapped.bin", TextureSeed(4, *plain, true));
    plain->InitTexture(12, 12, kTexFormatETC2RGBA8);
    Save("TextureStream", "etc2-mips.bin", TextureSeed(0x10, *plain, false));
    plain->InitTexture(8, 8, kTexFormatDXT5);
    Save("TextureStream", "dxt5.bin", TextureSeed(0, *plain, false));
    StreamingInfo stream;
    stream.path = "archive:/CAB-seed/CAB-seed.resS";
    stream.size = uint32_t(plain->GetImageData()->GetImageSize());
    plain->SetStreamData(stream);
    plain->SetIsReadable(false);
    plain->UploadTexture(false);
    Save("TextureStream", "streamed-no-pixels.bin", TextureSeed(0, *plain, false));
    DestroySingleObject(plain);

    auto* cube = static_cast<Cubemap*>(make(kCubemapClassID));
    cube->InitTexture(4, 4, kTexFormatARGB32);
    Save("TextureStream", "cubemap.bin", TextureSeed(1 | 8, *cube, false));
    DestroySingleObject(cube);

    auto* volume = static_cast<Texture3D*>(make(kTexture3DClassID));
    volume->Create(4, 2, 8, kTexFormatRGBA32, true);
    Save("TextureStream", "volume.bin", TextureSeed(2, *volume, false));
    Save("TextureStream", "volume-tolerant.bin", TextureSeed(2 | 8, *volume, false));
    DestroySingleObject(volume);
}

// ---- stored meshes (flags byte as the target reads it, then the object's bytes)

void WriteMeshStreamSeeds() {
    StartTextureFuzzWorld();
    auto* mesh = static_cast<Mesh*>(ProduceObject(kMeshClassID, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->SetName("seed");
    const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    const Vector3f normals[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0.6f, 0.8f}, {0, 0, -1}};
    const float uv[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    const ColorRGBA32 colors[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {9, 9, 9, 9}};
    const BoneInfluence skin[4] = {{{1, 0, 0, 0}, {0, 0, 0, 0}},
                                   {{0.5f, 0.5f, 0, 0}, {0, 1, 0, 0}},
                                   {{0.4f, 0.3f, 0.2f, 0.1f}, {0, 1, 2, 3}},
                                   {{0, 0, 0, 0}, {1, 0, 0, 0}}};
    mesh->SetVertices(positions, 4);
    mesh->SetNormals(normals, 4);
    mesh->SetUv(0, uv, 4);
    mesh->SetColors32(colors, 4);
    mesh->SetSubMeshCount(2);
    const uint32_t triangles[6] = {0, 1, 2, 2, 1, 3};
    mesh->SetTriangles(triangles, 6, 0);
    const uint16_t strip[4] = {0, 1, 2, 3};
    mesh->SetIndices(strip, 4, 1, kPrimitiveTriangleStrip, kMeshIndices16Bit);
    Matrix4x4f poses[4];
    mesh->SetBindPoses(poses, 4);
    mesh->SetBoneWeights(skin, 4);
    BlendShapeVertex moved{Vector3f(0, 0, 1), Vector3f(0, 0, 0), Vector3f(0, 0, 0), 2};
    mesh->GetBlendShapesForWriting().vertices.push_back(moved);
    mesh->GetBlendShapesForWriting().shapes.push_back(MeshBlendShape{0, 1, false, false});
    mesh->GetBlendShapesForWriting().channels.push_back(MeshBlendShapeChannel{EngineString("lift"), 7, 0, 1});
    mesh->GetBlendShapesForWriting().fullWeights.push_back(100.0f);
    Save("MeshStream", "skinned-two-submeshes.bin", TextureSeed(0, *mesh, false));
    Save("MeshStream", "skinned-two-submeshes-swapped.bin", TextureSeed(1, *mesh, true));
    Save("MeshStream", "skinned-two-submeshes-tolerant.bin", TextureSeed(2 | (2 << 3), *mesh, false));
    mesh->SetMeshCompression(2);
    Save("MeshStream", "compressed-level-2.bin", TextureSeed(0 | 4, *mesh, false));
    Save("MeshStream", "compressed-level-2-tolerant.bin", TextureSeed(2 | (1 << 3), *mesh, false));
    DestroySingleObject(mesh);
}

// ---- memory-file programs (operation codes and operands as the target reads them)

class Program {
public:
    Program& Open(int h, int path, int mode) { return Op(0).Byte(h).Byte(path).Byte(mode); }
    Program& Close(int h) { return Op(1).Byte(h); }
    Program& WriteAt(int h, int position, int count) { return Op(2).Byte(h).U16(position).U16(count); }
    Program& ReadAt(int h, int position, int count) { return Op(3).Byte(h).U16(position).U16(count); }
    Program& Write(int h, int count) { return Op(4).Byte(h).U16(count); }
    Program& Read(int h, int count) { return Op(5).Byte(h).U16(count); }
    Program& SetLength(int h, int length) { return Op(6).Byte(h).U16(length); }
    Program& Seek(int h, int offset, int origin) { return Op(7).Byte(h).U16(offset).Byte(origin - kSeekBegin); }
    Program& Delete(int path) { return Op(8).Byte(path); }
    Program& Move(int from, int to) { return Op(9).Byte(from).Byte(to); }
    const Bytes& Code() const { return m_Code; }

private:
    Program& Op(int code) { return Byte(code); }
    Program& Byte(int value) {
        m_Code.push_back(uint8_t(value));
        return *this;
    }
    Program& U16(int value) { return Byte(value & 0xff).Byte((value >> 8) & 0xff); }
    Bytes m_Code;
};

void WriteMemoryFileSeeds() {
    // Paths 0 and 1 are one file in two spellings; 2 and 3 are two more.
    Save("MemoryFile", "write-read-across-blocks.bin",
         Program()
             .Open(0, 0, kFileWrite)
             .WriteAt(0, 0, 9000)
             .WriteAt(0, 20000, 100) // a hole of two blocks
             .Seek(0, 100, kSeekEnd)
             .Write(0, 50)
             .Close(0)
             .Open(1, 1, kFileRead)
             .ReadAt(1, 0, 19000)
             .Read(1, 5000)
             .Seek(1, -30, kSeekCurrent)
             .Read(1, 100)
             .Close(1)
             .Code());
    Save("MemoryFile", "readers-and-writers.bin",
         Program()
             .Open(0, 2, kFileReadWrite)
             .Open(1, 2, kFileRead)  // refused while the writer is open
             .Open(2, 2, kFileWrite) // so is a second writer
             .Write(0, 300)
             .Close(0)
             .Open(1, 2, kFileRead)
             .Open(2, 2, kFileRead)
             .Open(3, 2, kFileAppend)
             .Write(3, 10)
             .ReadAt(1, 250, 100)
             .Close(3)
             .Close(1)
             .Close(2)
             .Code());
    Save("MemoryFile", "shrink-delete-move.bin",
         Program()
             .Open(0, 3, kFileWrite)
             .WriteAt(0, 0, 17000)
             .SetLength(0, 8200)
             .SetLength(0, 100)
             .Open(1, 2, kFileWrite)
             .Write(1, 40)
             .Close(1)
             .Delete(3) // the open file keeps its bytes
             .Open(2, 3, kFileRead)
             .Move(2, 3)
             .Move(3, 0)
             .Open(2, 1, kFileRead)
             .ReadAt(2, 0, 100)
             .Close(0)
             .Close(2)
             .Code());
}

} // namespace

// ---- images: PNG files by the engine's encoder and, for the forms it does not write, by libpng; JPEG
// files by libjpeg

void WriteImageLoadSeeds() {
    auto encoded = [](int32_t width, int32_t height, int32_t format, int seed) {
        Bytes pixels = Pattern(size_t(width * height * GetBytesPerPixel(format)), seed);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        EncodeImageToPNG(ImageView(width, height, width * GetBytesPerPixel(format), format, pixels.data()), bytes);
        return Bytes(bytes.begin(), bytes.end());
    };
    Save("ImageLoad", "rgb.png", encoded(8, 8, kTexFormatRGB24, 11));
    Save("ImageLoad", "rgba.png", encoded(5, 3, kTexFormatRGBA32, 12));
    TestSupport::PngPicture palette;
    palette.width = 9;
    palette.height = 7;
    palette.colorType = PNG_COLOR_TYPE_PALETTE;
    palette.bitDepth = 4;
    palette.interlaced = true;
    palette.palette = {{1, 2, 3}, {200, 100, 50}, {9, 90, 250}};
    palette.rows = Pattern(5 * 7, 13);
    for (uint8_t& b : palette.rows) {
        b &= 0x21;
    }
    Save("ImageLoad", "palette-interlaced.png", TestSupport::WritePng(palette));
    TestSupport::PngPicture gray;
    gray.width = 4;
    gray.height = 4;
    gray.colorType = PNG_COLOR_TYPE_GRAY;
    gray.bitDepth = 16;
    gray.transparentGray = 0x1234;
    gray.gamma = 0.45455;
    gray.rows = Pattern(4 * 4 * 2, 14);
    Save("ImageLoad", "grey16-trns-gamma.png", TestSupport::WritePng(gray));
    Save("ImageLoad", "rgb.jpg", TestSupport::WriteJpeg(16, 8, Pattern(16 * 8 * 3, 15)));
}

// ---- procedural cache files by the cache's own encoder

void WriteProceduralCacheSeeds() {
    auto encoded = [](uint16_t width, uint16_t height, uint8_t engineFormat, uint8_t mipCount, int seed) {
        const int32_t format = MapSubstanceOutputFormat(engineFormat);
        const int32_t levels = mipCount == 0 ? CalculateMipCount(width, height, 1) : mipCount;
        Bytes pixels = Pattern(size_t(ComputeMipChainSize(width, height, format, levels)), seed);
        SubstanceGeneratedOutput output;
        output.pixels = pixels.data();
        output.width = width;
        output.height = height;
        output.format = engineFormat;
        output.mipCount = mipCount;
        size_t size = 0;
        uint8_t* file = ProceduralCache::EncodeFile(output, format, size);
        if (file == nullptr) {
            Fail("cannot encode a procedural cache file");
            return Bytes();
        }
        Bytes bytes(file, file + size);
        EngineFree(file, kMemTempAlloc);
        return bytes;
    };
    Save("ProceduralCache", "rgba-16x8.cache", encoded(16, 8, 0, 1, 21));
    Save("ProceduralCache", "rgba-16x16-chain.cache", encoded(16, 16, 0, 0, 22));
    Save("ProceduralCache", "dxt1-8x8-chain.cache", encoded(8, 8, 1, 0, 23));
    Bytes longer = encoded(4, 4, 0, 1, 24);
    longer.push_back(0);
    Save("ProceduralCache", "one-byte-too-many.cache", longer);
}

// ---- script fields

template <class T>
System::Array* ScriptArray(std::initializer_list<T> values) {
    System::Array* array = System::Array::New(ScriptClassOfValue<T>(), static_cast<int64_t>(values.size()));
    size_t i = 0;
    for (const T& value : values) {
        *static_cast<T*>(array->GetElementAddress(i++)) = value;
    }
    return array;
}

template <class T>
T* Constructed() {
    return static_cast<T*>(NewConstructedScriptObject(T::StaticClass()));
}

void WriteScriptFieldSeeds() {
    using namespace ScriptFieldFuzz;
    StartScriptFieldFuzzWorld();
    Root* root = NewRoot();
    root->offset = Constructed<OffsetObject>();
    *static_cast<RectOffset*>(root->offset->m_Ptr) = {1, 2, 3, 4};
    root->curve = Constructed<CurveObject>();
    static_cast<AnimationCurve*>(root->curve->m_Ptr)->AddKey(AnimationCurve::Keyframe(0.0f, 1.0f));
    static_cast<AnimationCurve*>(root->curve->m_Ptr)->AddKey(AnimationCurve::Keyframe(1.0f, 2.0f));
    root->gradient = Constructed<GradientObject>();
    root->style = Constructed<StyleObject>();
    static_cast<GUIStyle*>(root->style->m_Ptr)->m_Name = "button";
    root->offsets = ScriptArray<OffsetObject*>({root->offset, nullptr});
    root->curves = ScriptArray<CurveObject*>({root->curve});
    root->gradients = ScriptArray<GradientObject*>({nullptr, root->gradient});
    root->styles = ScriptArray<StyleObject*>({root->style, nullptr});
    root->targets = ScriptArray<EngineObject*>({nullptr, nullptr, nullptr});
    auto* entry = Constructed<Entry>();
    entry->value = 7;
    entry->name = System::String::NewUtf8("entry");
    entry->leaves = ScriptArray<Leaf*>({Constructed<Leaf>(), nullptr});
    root->entry = entry;
    root->entries = ScriptArray<Entry*>({entry, nullptr, Constructed<Entry>()});
    root->pairs = ScriptArray<Pair>({{1, 2.0f}, {3, 4.0f}});
    root->text = System::String::NewUtf8("text");

    RootInstance instance{root};
    TypeTree tree;
    BuildTypeTree(instance, tree, "Root", 0);
    dynamic_array<uint8_t> stream(kMemDefault);
    if (!WriteToMemory(instance, stream, 0)) {
        Fail("the stream writer failed on the script field seed");
    }
    dynamic_array<uint8_t> blob(kMemDefault);
    tree.WriteBlob(blob);
    dynamic_array<uint8_t> bigEndian = stream;
    size_t position = 0;
    SwapStored(tree.Root(), bigEndian.data(), position);
    auto seed = [](uint8_t flags, std::initializer_list<const dynamic_array<uint8_t>*> parts) {
        Bytes bytes{flags};
        for (const dynamic_array<uint8_t>* part : parts) {
            bytes.insert(bytes.end(), part->begin(), part->end());
        }
        return bytes;
    };
    Save("ScriptFieldStream", "tolerant-stored-tree.bin", seed(0, {&blob, &stream}));
    Save("ScriptFieldStream", "tolerant-stored-tree-big-endian.bin", seed(4, {&blob, &bigEndian}));
    Save("ScriptFieldStream", "tolerant-class-tree.bin", seed(1, {&stream}));
    Save("ScriptFieldStream", "swapped.bin", seed(2, {&bigEndian}));
    Save("ScriptFieldStream", "plain.bin", seed(3, {&stream}));
    ReleaseRecords();
}

// The player data target's seeds: the built sample data archive again, its files uncompressed so that a
// change of input bytes changes the files themselves.
int WritePlayerDataSeeds(const char* archivePath, const std::filesystem::path& folder) {
    ArchiveStorageReader* reader = NewShared<ArchiveStorageReader>(kMemFile);
    std::vector<std::pair<std::string, Bytes>> files;
    bool read = reader->ReadHeader(archivePath, 0) == kArchiveParseDone;
    for (const ArchiveNode& node : read ? reader->GetNodes() : ArchiveDirectory()) {
        Bytes bytes(node.size);
        uint64_t got = 0;
        read = read && reader->Read(node.offset, node.size, bytes.data(), &got) && got == node.size;
        files.emplace_back(std::string(node.path.view()), std::move(bytes));
    }
    if (read) {
        reader->Close();
    }
    ThreadSharedObject::Release(reader);
    if (!read || files.empty()) {
        std::fprintf(stderr, "FuzzSeedWriter: cannot read the sample data archive %s\n", archivePath);
        return 1;
    }
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    ArchiveStorageWriter writer;
    uint32_t crc = 0;
    bool written = writer.Begin((folder / "sample").string(), true, false) &&
                   writer.BeginChunkedBlock(kCompressionNone, 0, 131072);
    uint64_t offset = 0;
    for (const auto& [name, bytes] : files) {
        written = written && writer.AddData(bytes.data(), bytes.size());
    }
    for (const auto& [name, bytes] : files) {
        written = written && writer.AddNode(name, 4, offset, bytes.size());
        offset += bytes.size();
    }
    if (!(written && writer.End(crc))) {
        std::fprintf(stderr, "FuzzSeedWriter: cannot write %s\n", (folder / "sample").c_str());
        return 1;
    }
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--player-data") == 0) {
        StartFuzzEngine();
        return WritePlayerDataSeeds(argv[2], std::filesystem::absolute(argv[3]));
    }
    if (argc != 2) {
        std::fprintf(stderr,
                     "usage: FuzzSeedWriter <folder>\n       FuzzSeedWriter --player-data <archive> <folder>\n");
        return 2;
    }
    StartFuzzEngine();
    g_Root = std::filesystem::absolute(argv[1]);
    for (const char* target : {"ArchiveReader", "TypeTreeStream", "BlockDecoder", "MemoryFile", "TextureBlocks",
                               "TextureStream", "ImageLoad", "MeshStream", "ProceduralCache", "ScriptFieldStream"}) {
        std::filesystem::remove_all(g_Root / target);
    }
    WriteArchiveSeeds();
    WriteTypeTreeSeeds();
    WriteDecoderSeeds();
    WriteMemoryFileSeeds();
    WriteTextureBlockSeeds();
    WriteTextureStreamSeeds();
    WriteImageLoadSeeds();
    WriteMeshStreamSeeds();
    WriteProceduralCacheSeeds();
    WriteScriptFieldSeeds();
    return g_Failed ? 1 : 0;
}
