#include "Runtime/AssetBundles/ArchiveStorageConverter.h"
#include "Runtime/Utilities/HashFunctions.h"
#include "Runtime/VirtualFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/FileHelpers.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/MemoryFile.h"

#include "Tests/Support/LegacyArchive.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using TestSupport::LegacyArchive;
using TestSupport::LegacyContent;
using TestSupport::LegacyNode;

std::vector<uint8_t> Pattern(size_t size, int seed) {
    std::vector<uint8_t> data(size);
    for (size_t i = 0; i < size; ++i) {
        data[i] = uint8_t("legacy archive bytes "[i % 21] + (i / 4096 + seed) % 7);
    }
    return data;
}

const std::vector<LegacyNode>& SampleNodes() {
    static const std::vector<LegacyNode> nodes = {
        {"CAB-levels", Pattern(200000, 1)}, // serialized file: no extension
        {"CAB-levels.resource", Pattern(120000, 2)},
        {"sharedassets0.assets", Pattern(30000, 3)},
    };
    return nodes;
}

class ArchiveConverterTest : public ::testing::Test {
protected:
    void SetUp() override { CreateFileSystem(); }
    void TearDown() override { DestroyFileSystem(); }

    std::string Path(const char* name) { return (m_Folder / name).string(); }

    TestSupport::TempFolder m_Folder;
};

std::vector<uint8_t> ReadAll(ArchiveStorageReader* reader, uint64_t piece) {
    std::vector<uint8_t> out(reader->GetUncompressedSize());
    uint64_t at = 0;
    while (at < out.size()) {
        uint64_t got = 0;
        EXPECT_TRUE(reader->Read(at, std::min<uint64_t>(piece, out.size() - at), out.data() + at, &got));
        if (got == 0) {
            break;
        }
        at += got;
    }
    out.resize(at);
    return out;
}

TEST_F(ArchiveConverterTest, LegacyArchivesReadAsOneStreamedBlock) {
    std::vector<uint8_t> content = LegacyContent(SampleNodes());
    struct Case {
        const char* signature;
        uint16_t blockFlags;
        bool directoryAtOnce;
    };
    for (const Case& c :
         {Case{"DirevWeb", 1 | kArchiveBlockStreamed, false}, Case{"DirevRaw", kArchiveBlockStreamed, true}}) {
        SCOPED_TRACE(c.signature);
        std::vector<uint8_t> archive = LegacyArchive(c.signature, 3, content);
        m_Folder.WriteFile("legacy", std::string(archive.begin(), archive.end()));
        ArchiveStorageReader* reader = NewShared<ArchiveStorageReader>(kMemFile);
        ASSERT_EQ(reader->ReadHeader(Path("legacy").c_str(), 0), kArchiveParseDone);
        ASSERT_EQ(reader->GetBlocks().size(), 1u);
        EXPECT_EQ(reader->GetBlocks()[0].flags, c.blockFlags);
        EXPECT_EQ(reader->GetBlocks()[0].uncompressedSize, content.size());
        EXPECT_EQ(reader->IsDirectoryComplete(), c.directoryAtOnce);
        // Pieces that do not line up with the decoder's windows.
        EXPECT_EQ(ReadAll(reader, 50001), content);
        ASSERT_TRUE(reader->IsDirectoryComplete());
        const ArchiveDirectory& nodes = reader->GetNodes();
        ASSERT_EQ(nodes.size(), 3u);
        EXPECT_EQ(nodes[0].path, "CAB-levels");
        EXPECT_EQ(nodes[0].flags, kArchiveNodeSerializedFile);
        EXPECT_EQ(nodes[1].flags, 0u);
        EXPECT_EQ(nodes[2].flags, kArchiveNodeSerializedFile);
        EXPECT_EQ(nodes[1].size, 120000u);
        EXPECT_EQ(
            std::vector<uint8_t>(content.begin() + nodes[1].offset, content.begin() + nodes[1].offset + nodes[1].size),
            SampleNodes()[1].bytes);
        reader->Close();
        ThreadSharedObject::Release(reader);
    }
}

class RecordingListener : public IArchiveStorageConverterListener {
public:
    bool OnHeaderProcessed(ArchiveStorageConverter* converter, ArchiveStorageReader*) override {
        ++headers;
        return output.empty() || converter->OpenOutput(output.c_str(), kind, 131072);
    }
    bool OnDirectoryProcessed(ArchiveStorageConverter* converter, ArchiveStorageReader*) override {
        ++directories;
        nodesSeen = converter->GetNodes() != nullptr ? converter->GetNodes()->size() : 0;
        return true;
    }
    std::string output;
    int kind = kCompressionLz4;
    int headers = 0;
    int directories = 0;
    size_t nodesSeen = 0;
};

TEST_F(ArchiveConverterTest, LegacyWebStreamFedByteByByteBecomesAnLz4Archive) {
    std::vector<uint8_t> content = LegacyContent(SampleNodes());
    std::vector<uint8_t> stream = LegacyArchive("DirevWeb", 3, content);
    RecordingListener listener;
    listener.output = Path("converted");
    ArchiveStorageConverter converter(&listener, false);
    // Signature, version and the two texts take 27 bytes; a count, then the header size.
    uint32_t headerSize = (uint32_t(stream[31]) << 24) | (uint32_t(stream[32]) << 16) | (stream[33] << 8) | stream[34];
    ASSERT_GT(headerSize, 13u);
    for (size_t i = 0; i < stream.size(); ++i) {
        int result = converter.ProcessData(&stream[i], 1);
        ASSERT_GE(result, 0) << i;
        if (i + 1 < headerSize) {
            ASSERT_EQ(result, 1) << i;
            ASSERT_EQ(listener.headers, 0) << i;
        }
    }
    EXPECT_EQ(listener.headers, 1);
    EXPECT_EQ(converter.GetArchiveSize(), stream.size());
    uint32_t crc = 0;
    ASSERT_TRUE(converter.Finish(crc));
    EXPECT_EQ(crc, Crc32Finish(Crc32Update(Crc32Init(), content.data(), content.size())));
    EXPECT_EQ(listener.directories, 1);
    EXPECT_EQ(listener.nodesSeen, 3u);
    EXPECT_FLOAT_EQ(converter.GetProgress(), 1.0f);

    ArchiveStorageReader* reader = NewShared<ArchiveStorageReader>(kMemFile);
    ASSERT_EQ(reader->ReadHeader(listener.output.c_str(), 0), kArchiveParseDone);
    // 131072-byte chunks of the whole decoded range, the old directory included.
    ASSERT_EQ(reader->GetBlocks().size(), (content.size() + 131071) / 131072);
    for (const ArchiveBlockInfo& block : reader->GetBlocks()) {
        EXPECT_EQ(block.flags, kCompressionLz4);
    }
    ASSERT_EQ(reader->GetNodes().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const ArchiveNode& node = reader->GetNodes()[i];
        EXPECT_EQ(node.path, SampleNodes()[i].path);
        EXPECT_EQ(node.size, SampleNodes()[i].bytes.size());
        std::vector<uint8_t> bytes(node.size);
        uint64_t got = 0;
        ASSERT_TRUE(reader->Read(node.offset, node.size, bytes.data(), &got));
        EXPECT_EQ(bytes, SampleNodes()[i].bytes);
    }
    EXPECT_EQ(reader->GetNodes()[1].flags, 0u);
    EXPECT_EQ(reader->GetNodes()[2].flags, kArchiveNodeSerializedFile);
    reader->Close();
    ThreadSharedObject::Release(reader);
}

// More than seven stream blocks, so the feeder is held back until the worker releases what it copied.
TEST_F(ArchiveConverterTest, ThreadedRawStreamIsCopiedByteForByte) {
    std::vector<LegacyNode> nodes = {{"big", Pattern(1200000, 5)}};
    std::vector<uint8_t> stream = LegacyArchive("DirevRaw", 3, LegacyContent(nodes));
    RecordingListener listener;
    listener.output = Path("copied");
    ArchiveStorageConverter converter(&listener, true);
    for (size_t at = 0; at < stream.size(); at += 3000) {
        ASSERT_EQ(converter.ProcessData(&stream[at], std::min<size_t>(3000, stream.size() - at)), 0);
    }
    uint32_t crc = 1;
    ASSERT_TRUE(converter.Finish(crc));
    EXPECT_EQ(crc, 0u);
    std::string copied;
    ASSERT_TRUE(ReadFileToString(copied, listener.output));
    EXPECT_TRUE(copied == std::string(stream.begin(), stream.end()));
}

TEST_F(ArchiveConverterTest, FailsWithoutOutputOrWithATruncatedStream) {
    std::vector<uint8_t> stream = LegacyArchive("DirevRaw", 3, LegacyContent(SampleNodes()));
    {
        RecordingListener listener; // opens no output
        ArchiveStorageConverter converter(&listener, false);
        EXPECT_EQ(converter.ProcessData(stream.data(), stream.size()), -1);
        EXPECT_EQ(listener.headers, 1);
    }
    {
        RecordingListener listener;
        listener.output = Path("partial");
        ArchiveStorageConverter converter(&listener, true);
        ASSERT_EQ(converter.ProcessData(stream.data(), stream.size() / 2), 0);
        uint32_t crc = 0;
        EXPECT_FALSE(converter.Finish(crc));
    }
}

TEST(RingBufferMemoryFileData, ReleasesOnlyWholeBlocksBeforeThePosition) {
    RingBufferMemoryFileData* data = NewShared<RingBufferMemoryFileData>(kMemFile, 16);
    std::vector<uint8_t> bytes = Pattern(40, 0);
    ASSERT_EQ(data->Write(0, 40, bytes.data()), 40u);
    uint8_t out[40];
    data->ReleaseBefore(16); // the block ends exactly there: it stays
    EXPECT_EQ(data->Read(0, 40, out), 40u);
    data->ReleaseBefore(17);
    EXPECT_EQ(data->Read(0, 40, out), 0u);
    ASSERT_EQ(data->Read(16, 40, out), 24u);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 24), std::vector<uint8_t>(bytes.begin() + 16, bytes.end()));
    data->ReleaseBefore(1000); // the block still being filled stays
    EXPECT_EQ(data->GetSize(), 40u);
    EXPECT_EQ(data->Read(32, 8, out), 8u);
    ASSERT_EQ(data->Write(40, 10, bytes.data()), 10u);
    EXPECT_EQ(data->Read(40, 10, out), 10u);
    ThreadSharedObject::Release(data);
}

} // namespace
