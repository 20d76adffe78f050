#include "Runtime/Serialize/FileCacherRead.h"

#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

constexpr uint64_t kBlock = 64;

struct FileCacherReadTest : testing::Test {
    void SetUp() override {
        CreateFileSystem();
        CreateAsyncReadManager();
    }
    void TearDown() override {
        DestroyAsyncReadManager();
        DestroyFileSystem();
    }
    std::string MakeFile(const char* name, size_t length) {
        contents.clear();
        for (size_t i = 0; i < length; ++i) {
            contents.push_back(static_cast<char>('a' + i % 23 + i / 64));
        }
        return folder.WriteFile(name, contents).string();
    }
    TestSupport::TempFolder folder{"file-cacher"};
    std::string contents;
};

TEST_F(FileCacherReadTest, ReadsEveryPartOfAFileThroughACursor) {
    std::string path = MakeFile("data.bin", 5 * kBlock + 20);
    FileCacherRead cacher(path.c_str(), kBlock);
    EXPECT_EQ(cacher.StreamLength(), contents.size());
    EXPECT_EQ(cacher.BlockSize(), kBlock);
    CachedReader reader;
    reader.Begin(&cacher, 0, contents.size());
    // A value across the first block edge, then back into block 0 and forward again.
    reader.Seek(kBlock - 2);
    uint32_t value = 0;
    reader.Read(value);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&value), 4), contents.substr(kBlock - 2, 4));
    EXPECT_EQ(reader.Position(), kBlock + 2);
    reader.Seek(3);
    uint8_t byte = 0;
    reader.Read(byte);
    EXPECT_EQ(byte, static_cast<uint8_t>(contents[3]));
    // A run of whole blocks goes straight from the file; the tail through the blocks.
    std::string run(3 * kBlock + 10, '\0');
    reader.Seek(kBlock - 5);
    reader.ReadBlockwise(run.data(), run.size());
    EXPECT_EQ(run, contents.substr(kBlock - 5, run.size()));
    EXPECT_EQ(reader.Finish(), kBlock - 5 + run.size());
    EXPECT_FALSE(reader.HasError());
    // Header-style reads through the block buffers.
    std::string tail(30, '\0');
    ReadThroughBlocks(cacher, tail.data(), contents.size() - 30, 30);
    EXPECT_EQ(tail, contents.substr(contents.size() - 30));
}

TEST_F(FileCacherReadTest, AMissingFileHasNoBytes) {
    std::string path = (folder / "missing.bin").string();
    FileCacherRead cacher(path.c_str(), kBlock);
    EXPECT_EQ(cacher.StreamLength(), 0u);
    EXPECT_EQ(cacher.StreamName(), path.c_str());
    TestSupport::LogCapture capture;
    CachedReader reader;
    reader.Begin(&cacher, 0, 0);
    uint32_t value = 7;
    reader.Read(value);
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(reader.HasError());
    EXPECT_TRUE(capture.Has("The file '" + path + "' is corrupted!"));
    reader.Finish();
}

TEST_F(FileCacherReadTest, ADirectReadPastTheEndIsReportedAndReadsZeros) {
    std::string path = MakeFile("short.bin", 100);
    FileCacherRead cacher(path.c_str(), kBlock);
    TestSupport::LogCapture capture;
    std::string out(20, 'x');
    cacher.ReadDirect(out.data(), 90, out.size());
    EXPECT_EQ(capture.Count("m_FileSize - position < size"), 1u);
    EXPECT_EQ(out, std::string(20, '\0'));
    cacher.ReadDirect(out.data(), 10, 20);
    EXPECT_EQ(out, contents.substr(10, 20));
}

TEST_F(FileCacherReadTest, ABlockThatFailsToReadGivesZerosNotAnotherBlocksBytes) {
    // Blocks larger than the file stream's own buffer, so that the shrink below is seen by the read.
    constexpr uint64_t kLargeBlock = 256 * 1024;
    std::string path = MakeFile("shrinks.bin", 3 * kLargeBlock);
    FileCacherRead cacher(path.c_str(), kLargeBlock);
    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
    cacher.AcquireBlock(0, &begin, &end);
    ASSERT_EQ(std::string(reinterpret_cast<char*>(begin), end - begin), contents.substr(0, kLargeBlock));
    cacher.ReleaseBlock(0);
    std::filesystem::resize_file(path, kLargeBlock);
    TestSupport::LogCapture capture;
    cacher.AcquireBlock(2, &begin, &end);
    ASSERT_EQ(static_cast<uint64_t>(end - begin), kLargeBlock);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(begin), kLargeBlock), std::string(kLargeBlock, '\0'));
    cacher.ReleaseBlock(2);
}

} // namespace
