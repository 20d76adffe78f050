#include "Runtime/Memory/BaseAllocator.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem.h"
#include "Runtime/VirtualFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/ArchiveStorageWriter.h"
#include "Runtime/VirtualFileSystem/FileHelpers.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/MemoryFile.h"

#include "Tests/Support/LogCapture.h"
#include "Tests/Support/LzmaTestEncoder.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <latch>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<uint8_t> Compressible(size_t size) {
    std::vector<uint8_t> data(size);
    for (size_t i = 0; i < size; ++i) {
        data[i] = uint8_t("archive block data "[i % 19] + (i / 1000) % 5);
    }
    return data;
}

std::vector<uint8_t> Random(size_t size) {
    std::mt19937 rng(3);
    std::vector<uint8_t> data(size);
    for (auto& b : data) {
        b = uint8_t(rng());
    }
    return data;
}

class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override { CreateFileSystem(); }
    void TearDown() override { DestroyFileSystem(); }

    std::string Write(const char* name, const std::vector<uint8_t>& data, bool infoAtStart,
                      int kind = kCompressionLz4) {
        std::string path = (m_Folder / name).string();
        ArchiveStorageWriter writer;
        uint32_t crc = 0;
        EXPECT_TRUE(writer.Begin(path, infoAtStart, false));
        EXPECT_TRUE(writer.BeginChunkedBlock(kind, 1, 131072));
        EXPECT_TRUE(writer.AddData(data.data(), data.size()));
        EXPECT_TRUE(writer.AddNode("first", 4, 0, data.size() / 2));
        EXPECT_TRUE(writer.AddNode("second", 0, data.size() / 2, data.size() - data.size() / 2));
        EXPECT_TRUE(writer.End(crc));
        return path;
    }

    TestSupport::TempFolder m_Folder;
};

std::vector<uint8_t> ReadNode(const std::string& path) {
    std::string text;
    EXPECT_TRUE(ReadFileToString(text, path)) << path;
    return std::vector<uint8_t>(text.begin(), text.end());
}

TEST_F(ArchiveTest, WrittenArchivesReadBackNodeForNode) {
    std::vector<uint8_t> data = Compressible(300000);
    for (bool infoAtStart : {false, true}) {
        std::string path = Write(infoAtStart ? "start.direv3d" : "end.direv3d", data, infoAtStart);
        EXPECT_FALSE(PathIsFile(path + ".tmp"));
        ArchiveStorageReader* reader = NewShared<ArchiveStorageReader>(kMemFile);
        ASSERT_EQ(reader->ReadHeader(path.c_str(), 0), kArchiveParseDone);
        EXPECT_EQ(reader->GetHeader().GetHeaderSize(), 46u);
        EXPECT_EQ(reader->GetHeader().flags, infoAtStart ? 0x40u : 0xC0u);
        ASSERT_EQ(reader->GetBlocks().size(), 3u);
        const uint32_t sizes[] = {131072, 131072, 37856};
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(reader->GetBlocks()[i].uncompressedSize, sizes[i]);
            EXPECT_EQ(reader->GetBlocks()[i].flags, kCompressionLz4);
        }
        const ArchiveDirectory& nodes = reader->GetNodes();
        ASSERT_EQ(nodes.size(), 2u);
        const struct {
            const char* path;
            uint64_t offset, size;
            uint32_t flags;
        } written[] = {{"first", 0, 150000, 4}, {"second", 150000, 150000, 0}};
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(nodes[i].path.view(), written[i].path) << i;
            EXPECT_EQ(nodes[i].offset, written[i].offset) << i;
            EXPECT_EQ(nodes[i].size, written[i].size) << i;
            EXPECT_EQ(nodes[i].flags, written[i].flags) << i;
        }
        std::vector<uint8_t> second(150000);
        uint64_t read = 0;
        ASSERT_TRUE(reader->Read(150000, second.size(), second.data(), &read));
        EXPECT_EQ(read, second.size());
        EXPECT_TRUE(std::equal(second.begin(), second.end(), data.begin() + 150000));
        // Straddling two blocks.
        uint8_t ten[10];
        uint64_t got = 0;
        ASSERT_TRUE(reader->Read(131067, 10, ten, &got));
        EXPECT_EQ(got, 10u);
        EXPECT_EQ(std::vector<uint8_t>(ten, ten + 10),
                  std::vector<uint8_t>(data.begin() + 131067, data.begin() + 131077));
        EXPECT_FALSE(reader->Read(data.size(), 1, ten, &got));
        reader->Close();
        ThreadSharedObject::Release(reader);
    }
    std::vector<uint8_t> noise = Random(5000);
    std::string raw = Write("raw.direv3d", noise, false);
    ArchiveStorageReader* reader = NewShared<ArchiveStorageReader>(kMemFile);
    ASSERT_EQ(reader->ReadHeader(raw.c_str(), 0), kArchiveParseDone);
    EXPECT_EQ(reader->GetBlocks()[0].flags, kCompressionNone);
    EXPECT_EQ(reader->GetBlocks()[0].storedSize, 5000u);
    reader->Close();
    ThreadSharedObject::Release(reader);
}

TEST_F(ArchiveTest, ThreadsReadingOneBlockTogetherDecodeItOnce) {
    std::vector<uint8_t> data = Compressible(300000);
    std::string path = Write("shared.direv3d", data, false);
    ArchiveStorageReader* reader = NewShared<ArchiveStorageReader>(kMemFile);
    ASSERT_EQ(reader->ReadHeader(path.c_str(), 0), kArchiveParseDone);
    reader->Close();
    constexpr int kThreads = 6;
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(reader->Open());
        std::latch start(kThreads);
        std::vector<std::vector<uint8_t>> out(kThreads, std::vector<uint8_t>(1000));
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                start.arrive_and_wait();
                uint64_t got = 0;
                EXPECT_TRUE(reader->Read(5000 + 7 * t, 1000, out[t].data(), &got));
                EXPECT_EQ(got, 1000u);
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        EXPECT_EQ(reader->GetCacheEntryCount(), 1u) << "round " << round;
        for (int t = 0; t < kThreads; ++t) {
            EXPECT_TRUE(std::equal(out[t].begin(), out[t].end(), data.begin() + 5000 + 7 * t));
        }
        reader->Close(); // the last use frees the cache
        EXPECT_EQ(reader->GetCacheEntryCount(), 0u);
    }
    ThreadSharedObject::Release(reader);
}

TEST_F(ArchiveTest, WriterRefusesOverlapsAndDuplicates) {
    ArchiveStorageWriter writer;
    std::string path = (m_Folder / "nodes.direv3d").string();
    TestSupport::LogCapture log;
    ASSERT_TRUE(writer.Begin(path, true, false));
    EXPECT_FALSE(writer.AddData("x", 1));
    EXPECT_TRUE(log.Has("BeginBlock must be called before adding any data to the archive"));
    ASSERT_TRUE(writer.BeginChunkedBlock(kCompressionLz4, 1, 131072));
    ASSERT_TRUE(writer.AddData("0123456789abcdef", 16));
    EXPECT_TRUE(writer.AddNode("a", 0, 0, 10));
    EXPECT_FALSE(writer.AddNode("b", 0, 5, 10));
    EXPECT_TRUE(log.Has("Node 'b' overlaps with existing node 'a' in the archive"));
    EXPECT_FALSE(writer.AddNode("a", 0, 10, 1));
    EXPECT_TRUE(log.Has("Node 'a' already exists in the archive"));
    EXPECT_TRUE(writer.AddNode("empty", 0, 10, 0));
    uint32_t crc = 0;
    ASSERT_TRUE(writer.End(crc));
    EXPECT_EQ(crc, 0x68c4f033u); // CRC-32 of the 16 bytes
    EXPECT_FALSE(PathIsFile(path + ".tmp"));
}

// Builds a header by hand: signature, version and the fields after it.
std::string Header(const char* signature, uint32_t version) {
    std::string bytes = std::string(signature) + '\0';
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes.push_back(char(version >> shift));
    }
    return bytes + "5.x.x" + '\0' + "5.3.5z8" + '\0';
}

TEST_F(ArchiveTest, DamagedHeadersFailWithoutCrashing) {
    TestSupport::LogCapture log;
    struct Case {
        std::string bytes;
        int result;
        bool message;
    };
    std::string truncated = Header("DirevFS", 6) + std::string(5, '\0');
    std::string hugeCounts = Header("DirevFS", 6) + std::string(8, '\0') +
                             std::string("\0\0\0\x30\0\0\0\x30\0\0\0\x40", 12) + std::string(16, '\0') +
                             "\xff\xff\xff\xff" + std::string(28, '\0');
    const Case cases[] = {
        {Header("DirevFS", 7), -1, true},
        {truncated, 1, false},
        {std::string("NotAnArchive\0\0\0\0", 16), -1, true},
        // Longer than any signature: no archive, however many bytes follow.
        {std::string(40, 'x'), -1, true},
        {hugeCounts, -1, true},
    };
    for (const Case& c : cases) {
        log.Clear();
        m_Folder.WriteFile("bad", c.bytes);
        ArchiveStorageReader* reader = NewShared<ArchiveStorageReader>(kMemFile);
        EXPECT_EQ(reader->ReadHeader((m_Folder / "bad").string().c_str(), 0), c.result);
        EXPECT_EQ(log.Has("Unable to read header from archive file: "), c.message);
        ThreadSharedObject::Release(reader);
    }
}

// Big-endian `value` over `width` bytes at `at`.
std::string Patched(std::string bytes, size_t at, int width, uint64_t value) {
    for (int i = 0; i < width; ++i) {
        bytes[at + i] = char(value >> (8 * (width - 1 - i)));
    }
    return bytes;
}

TEST_F(ArchiveTest, MountRefusesArchivesWhoseTablesPromiseMoreThanTheFileHolds) {
    // Info at the start, stored as is: the header is 46 bytes, the block table follows its 16-byte hash
    // and 4-byte count, one block record of 10 bytes (uncompressed size, stored size, flags) per block.
    Write("good.direv3d", Compressible(300000), true);
    Write("stored.direv3d", Random(5000), true, kCompressionNone);
    std::string good = m_Folder.ReadFile("good.direv3d");
    std::string stored = m_Folder.ReadFile("stored.direv3d");
    constexpr size_t kArchiveSize = 26, kFlags = 42, kFirstBlock = 46 + 20, kSecondBlock = kFirstBlock + 10;
    size_t infoEnd = 46 + ((uint8_t(good[36]) << 8) | uint8_t(good[37])); // the stored info size's low bytes
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"last byte cut off", good.substr(0, good.size() - 1)},
        {"cut in the middle of the data", good.substr(0, good.size() / 2)},
        {"cut right after the tables", good.substr(0, infoEnd)},
        {"block decoding to 4 GiB", Patched(good, kFirstBlock, 4, 0xffffffffu)},
        {"stored size past the file", Patched(good, kSecondBlock + 4, 4, 0xffffffffu)},
        {"archive size past the file", Patched(good, kArchiveSize, 8, ~uint64_t(0))},
        {"unknown header flag", Patched(good, kFlags, 4, 0x240)},
        {"last path without its zero byte", Patched(good, infoEnd - 1, 1, 'x')},
        {"stored block of another size", Patched(stored, kFirstBlock, 4, 4000)},
    };
    TestSupport::LogCapture log;
    for (const Case& c : cases) {
        log.Clear();
        std::string path = m_Folder.WriteFile("damaged.direv3d", c.bytes).string();
        ArchiveFileSystem archive(m_Folder.Path().string().c_str());
        EXPECT_FALSE(archive.MountArchive(path.c_str(), nullptr)) << c.what;
        EXPECT_EQ(log.Count("Unable to read header from archive file: " + path), 1u) << c.what;
        EXPECT_FALSE(archive.HasArchives()) << c.what;
    }
    // The stream reader still takes the header of an archive whose data is yet to come.
    ArchiveStorageReader* reader = NewShared<ArchiveStorageReader>(kMemFile);
    std::string partial = m_Folder.WriteFile("partial.direv3d", cases[1].bytes).string();
    EXPECT_EQ(reader->ReadHeader(partial.c_str(), 0), kArchiveParseDone);
    reader->Close();
    ThreadSharedObject::Release(reader);
    for (const std::string& whole : {good, stored}) {
        std::string path = m_Folder.WriteFile("whole.direv3d", whole).string();
        ArchiveFileSystem archive(m_Folder.Path().string().c_str());
        EXPECT_TRUE(archive.MountArchive(path.c_str(), nullptr));
    }
}

TEST_F(ArchiveTest, WebSignatureVersionSixReadsAsTheCurrentForm) {
    std::string path = (m_Folder / "web.direv3d").string();
    std::vector<uint8_t> data = Compressible(1000);
    ArchiveStorageWriter writer;
    uint32_t crc;
    ASSERT_TRUE(writer.Begin(path, true, true));
    ASSERT_TRUE(writer.BeginChunkedBlock(kCompressionLz4, 1, 131072));
    ASSERT_TRUE(writer.AddData(data.data(), data.size()));
    ASSERT_TRUE(writer.AddNode("level0", 4, 0, 1000));
    ASSERT_TRUE(writer.End(crc));
    ArchiveStorageReader* reader = NewShared<ArchiveStorageReader>(kMemFile);
    ASSERT_EQ(reader->ReadHeader(path.c_str(), 0), kArchiveParseDone);
    EXPECT_EQ(reader->GetHeader().signature, "DirevFS");
    EXPECT_TRUE(reader->GetHeader().flags & kArchiveWebSignature);
    EXPECT_EQ(reader->GetHeader().GetHeaderSize(), 48u);
    ASSERT_EQ(reader->GetNodes().size(), 1u);
    std::vector<uint8_t> out(1000);
    uint64_t got = 0;
    ASSERT_TRUE(reader->Read(0, 1000, out.data(), &got));
    EXPECT_EQ(out, data);
    reader->Close();
    ThreadSharedObject::Release(reader);
}

TEST_F(ArchiveTest, PlayerDataArchiveServesTheDataFolder) {
    std::string folder = m_Folder.Path().string();
    std::vector<uint8_t> data = Compressible(200000);
    std::string archive = folder + "/data.direv3d";
    {
        ArchiveStorageWriter writer;
        uint32_t crc;
        ASSERT_TRUE(writer.Begin(archive, false, false));
        ASSERT_TRUE(writer.BeginChunkedBlock(kCompressionLz4, 1, 131072));
        ASSERT_TRUE(writer.AddData(data.data(), data.size()));
        ASSERT_TRUE(writer.AddNode("globalgamemanagers", 4, 0, 150000));
        ASSERT_TRUE(writer.AddNode("empty", 0, 150000, 0));
        ASSERT_TRUE(writer.End(crc));
    }
    m_Folder.WriteFile("loose.txt", "on disk");
    MountPlayerDataArchive(folder.c_str(), archive.c_str());
    EXPECT_TRUE(PathIsFile(folder + "/globalgamemanagers"));
    EXPECT_EQ(ReadNode(folder + "/globalgamemanagers"), std::vector<uint8_t>(data.begin(), data.begin() + 150000));
    EXPECT_EQ(GetPathLength(folder + "/globalgamemanagers"), 150000u);
    EXPECT_EQ(ReadNode(folder + "/loose.txt"), std::vector<uint8_t>({'o', 'n', ' ', 'd', 'i', 's', 'k'}));

    FileAccessor empty;
    ASSERT_TRUE(empty.Open((folder + "/empty").c_str(), kFileRead));
    EXPECT_TRUE(empty.Seek(0, kSeekBegin));
    FileAccessor node;
    ASSERT_TRUE(node.Open((folder + "/globalgamemanagers").c_str(), kFileRead));
    EXPECT_FALSE(node.Seek(0, kSeekEnd));
    EXPECT_TRUE(node.Seek(149999, kSeekBegin));

    // Writing reaches the local files.
    EXPECT_TRUE(WriteBufferToFile("w", 1, folder + "/globalgamemanagers"));
    EXPECT_EQ(m_Folder.ReadFile("globalgamemanagers"), "w");
}

void PutBig(std::string& out, uint64_t value, int bytes) {
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) {
        out.push_back(char(value >> shift));
    }
}

// A current-form archive with the info after the header: one block of `stored` bytes and one node over
// its decoded range. The info region can be given instead (with its kind), for damaged ones.
std::string OneBlockArchive(const std::vector<uint8_t>& stored, uint32_t uncompressed, uint16_t blockFlags) {
    std::string info(16, '\0');
    PutBig(info, 1, 4);
    PutBig(info, uncompressed, 4);
    PutBig(info, stored.size(), 4);
    PutBig(info, blockFlags, 2);
    PutBig(info, 1, 4);
    PutBig(info, 0, 8);
    PutBig(info, uncompressed, 8);
    PutBig(info, 0, 4);
    info += std::string("node") + '\0';
    std::string header = Header("DirevFS", 6);
    PutBig(header, header.size() + 20 + info.size() + stored.size(), 8);
    PutBig(header, info.size(), 4);
    PutBig(header, info.size(), 4);
    PutBig(header, kArchiveHasDirectory, 4);
    return header + info + std::string(stored.begin(), stored.end());
}

// The most the "File" label's allocator holds at once while `work` runs, beyond what it held before.
template <class Work>
size_t PeakRise(Work&& work) {
    BaseAllocator* allocator = GetMemoryManager().GetAllocator(kMemFile);
    // The peak moves only above the highest use ever reached: hold the difference so that it starts at
    // the current use.
    size_t gap = allocator->GetPeakUsedMemory() - allocator->GetUsedMemory();
    void* filler = gap > 0 ? EngineAllocate(gap, kMemFile, 16, "", __LINE__) : nullptr;
    size_t start = allocator->GetUsedMemory();
    work();
    size_t rise = allocator->GetPeakUsedMemory() - start;
    if (filler != nullptr) {
        EngineFree(filler, kMemFile);
    }
    return rise;
}

// The dictionary an LZMA stream's properties name is what its decoder allocates. One larger than any
// encoder writes is a damaged block; a large one that is allowed costs no more than the block decodes to.
TEST_F(ArchiveTest, LzmaDictionariesAreBoundedByTheBlock) {
    std::vector<uint8_t> data = Compressible(65536);
    std::vector<uint8_t> encoded = TestSupport::LzmaEncode(data, true);
    struct Case {
        uint32_t dictionary;
        bool streamed;
        bool readable;
    };
    const Case cases[] = {
        {1u << 30, true, true},     {1u << 30, false, true},     {0, true, true},
        {0xffffffffu, true, false}, {0xffffffffu, false, false}, {(1u << 30) + 1, true, false},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> stored = encoded;
        for (int i = 0; i < 4; ++i) {
            stored[1 + i] = uint8_t(c.dictionary >> (8 * i));
        }
        uint16_t flags = uint16_t(kCompressionLzma | (c.streamed ? kArchiveBlockStreamed : 0));
        std::string archive = OneBlockArchive(stored, uint32_t(data.size()), flags);
        ASSERT_LT(archive.size(), 1000u);
        std::string path = m_Folder.WriteFile("lzma.direv3d", archive).string();
        ArchiveStorageReader* reader = NewShared<ArchiveStorageReader>(kMemFile);
        ASSERT_EQ(reader->ReadHeader(path.c_str(), 0), kArchiveParseDone);

        std::vector<uint8_t> out(data.size());
        uint64_t got = 0;
        bool read = false;
        size_t rise = PeakRise([&] { read = reader->Read(0, out.size(), out.data(), &got); });
        std::string name = std::to_string(c.dictionary) + (c.streamed ? " streamed" : " whole");
        EXPECT_LT(rise, 4 * data.size()) << name;
        EXPECT_EQ(read, c.readable) << name;
        if (c.readable) {
            EXPECT_EQ(got, data.size()) << name;
            EXPECT_EQ(out, data) << name;
        }
        reader->Close();
        ThreadSharedObject::Release(reader);
    }
}

// An info region too small for the block table's fixed part cannot describe an archive, whatever its
// kind, read from a file or from memory.
TEST_F(ArchiveTest, InfoRegionsTooSmallForTheTableAreRefused) {
    TestSupport::LogCapture log;
    for (uint32_t kind : {kCompressionNone, kCompressionLzma, kCompressionLz4}) {
        for (uint32_t infoSize : {0u, 19u}) {
            std::string archive = Header("DirevFS", 6);
            PutBig(archive, 46 + infoSize + 8, 8);
            PutBig(archive, infoSize, 4);
            PutBig(archive, infoSize, 4);
            PutBig(archive, kind | kArchiveHasDirectory, 4);
            archive += std::string(infoSize + 8, '\0'); // the info, then some data
            std::string path = m_Folder.WriteFile("small-info", archive).string();
            for (bool inMemory : {false, true}) {
                log.Clear();
                ArchiveStorageReader* reader = NewShared<ArchiveStorageReader>(kMemFile);
                int result =
                    inMemory ? reader->ReadHeader(
                                   MakeMemoryFileEntry(kMemFile, kFileRead, archive.data(), archive.size(), false), 0)
                             : reader->ReadHeader(path.c_str(), 0);
                EXPECT_EQ(result, kArchiveParseInvalid) << "kind " << kind << " size " << infoSize;
                EXPECT_TRUE(log.Has("Unable to read header from archive file: "));
                ThreadSharedObject::Release(reader);
            }
        }
    }
}

// A legacy directory's count is checked against the block it lies in, whose size is stored too: a short
// file claiming a million nodes in a 2 GB block costs what it holds, and waits for more bytes.
TEST_F(ArchiveTest, LegacyDirectoriesCostNoMoreThanTheBytesHeld) {
    std::string fields;
    PutBig(fields, 3, 4);
    fields += std::string("2.x.x") + '\0' + "2.6.1f1" + '\0';
    std::string tail;
    PutBig(tail, 1, 4);          // levels before streaming
    PutBig(tail, 1, 4);          // level count
    PutBig(tail, 0x7fffffff, 4); // compressed end
    PutBig(tail, 0x7fffffff, 4); // uncompressed end
    PutBig(tail, 0, 4);          // complete file size
    PutBig(tail, 0, 4);
    std::string header = std::string("DirevRaw") + '\0' + fields;
    PutBig(header, 1, 4);
    uint32_t headerSize = uint32_t(header.size() + 4 + tail.size());
    PutBig(header, headerSize, 4);
    std::string archive = header + tail;
    PutBig(archive, 1000000, 4);
    archive += std::string("a") + '\0';
    PutBig(archive, 0, 8);
    std::string path = m_Folder.WriteFile("raw.direv3d", archive).string();
    ArchiveStorageReader* reader = NewShared<ArchiveStorageReader>(kMemFile);
    int result = 0;
    size_t rise = PeakRise([&] { result = reader->ReadHeader(path.c_str(), 0); });
    EXPECT_EQ(result, kArchiveParseMoreBytes);
    EXPECT_LT(rise, 256u * 1024);
    ThreadSharedObject::Release(reader);
}

} // namespace
