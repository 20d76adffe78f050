#include "Runtime/VirtualFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/ArchiveStorageWriter.h"
#include "Runtime/VirtualFileSystem/FileHelpers.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/LocalFileSystem.h"
#include "Runtime/VirtualFileSystem/MemoryFile.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem.h"

#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override { CreateFileSystem(); }
    void TearDown() override { DestroyFileSystem(); }
    std::string Path(const char* relative) { return (m_Folder / relative).string(); }
    TestSupport::TempFolder m_Folder;
};

TEST_F(FileSystemTest, EntriesStoreForwardSlashesAndRefuseOverlongPaths) {
    FileEntry entry("a\\b\\c.txt");
    EXPECT_STREQ(entry.GetPath(), "a/b/c.txt");
    EXPECT_STREQ(entry.GetFileName(), "c.txt");
    EXPECT_STREQ(entry.handler->GetName(), "Local");

    std::string longPath(kMaxFilePath + 1, 'x');
    FileEntry refused(longPath.c_str());
    EXPECT_EQ(refused.handler, nullptr);
    EXPECT_EQ(refused.error, kFileErrorFailed);
    EXPECT_FALSE(refused.Exists());
}

TEST_F(FileSystemTest, LocalReadsAtTheEndDiffer) {
    m_Folder.WriteFile("f", "abc");
    FileAccessor file;
    ASSERT_TRUE(file.Open(Path("f").c_str(), kFileRead));
    char buffer[8];
    uint64_t got = 99;
    EXPECT_TRUE(file.Read(8, buffer, &got));
    EXPECT_EQ(got, 3u);
    EXPECT_FALSE(file.Read(8, buffer, &got));
    EXPECT_EQ(got, 0u);
    EXPECT_TRUE(file.ReadAt(3, 8, buffer, &got));
    EXPECT_EQ(got, 0u);
    EXPECT_TRUE(file.Close());
    EXPECT_TRUE(file.Close());
}

TEST_F(FileSystemTest, LocalParentPaths) {
    LocalFileSystemHandler* local = GetFileSystem()->GetLocalHandler();
    struct Case {
        const char* path;
        bool ok;
        const char* parent;
    };
    const Case cases[] = {{"a/b/", true, "a"}, {"/abc", true, ""}, {"/", false, "unchanged"}, {"a\\b", true, "a"}};
    for (const Case& c : cases) {
        std::string parent = "unchanged";
        EXPECT_EQ(local->GetParentPath(c.path, parent), c.ok) << c.path;
        EXPECT_EQ(parent, c.parent) << c.path;
    }
}

TEST_F(FileSystemTest, MoveBetweenHandlersCopiesAndKeepsABackupUntilDone) {
    MemoryFileSystem* memory = GetFileSystem()->AcquireMemoryFileSystem();
    ASSERT_NE(memory, nullptr);
    ASSERT_TRUE(WriteBufferToFile("payload", 7, "mem:/src.txt"));
    m_Folder.WriteFile("dst.txt", "old");
    // A stale backup is replaced by this move's own and so goes with it.
    m_Folder.WriteFile("dst.txt.bak", "stale");

    FileEntry source("mem:/src.txt");
    FileEntry destination(Path("dst.txt").c_str());
    ASSERT_TRUE(MoveFileOrDirectory(source, destination, 2));
    EXPECT_EQ(source.error, kFileErrorDifferentVolume);
    EXPECT_EQ(m_Folder.ReadFile("dst.txt"), "payload");
    EXPECT_FALSE(PathIsFile(Path("dst.txt.bak")));
    EXPECT_FALSE(PathIsFile("mem:/src.txt"));

    // A failed copy puts the backup back.
    FileEntry missing("mem:/missing.txt");
    TestSupport::LogCapture log;
    EXPECT_FALSE(MoveFileOrDirectory(missing, destination, 2));
    EXPECT_EQ(m_Folder.ReadFile("dst.txt"), "payload");
    EXPECT_FALSE(PathIsFile(Path("dst.txt.bak")));

    // Without mode 2 no backup is made.
    m_Folder.WriteFile("dst.txt.bak", "stale");
    ASSERT_TRUE(WriteBufferToFile("plain", 5, "mem:/src.txt"));
    FileEntry again("mem:/src.txt");
    ASSERT_TRUE(MoveFileOrDirectory(again, destination, 0));
    EXPECT_EQ(m_Folder.ReadFile("dst.txt"), "plain");
    EXPECT_EQ(m_Folder.ReadFile("dst.txt.bak"), "stale");
}

TEST_F(FileSystemTest, HelpersReadWriteAndListThroughTheRoot) {
    std::string text = "unchanged";
    EXPECT_FALSE(ReadFileToString(text, Path("missing")));
    EXPECT_EQ(text, "unchanged");
    ASSERT_TRUE(WriteBufferToFile("", 0, Path("empty")));
    EXPECT_TRUE(ReadFileToString(text, Path("empty")));
    EXPECT_EQ(text, "");
    ASSERT_TRUE(WriteBufferToFile("b", 1, Path("b")));
    ASSERT_TRUE(MakeDirectory(Path("a")));
    EXPECT_TRUE(MakeDirectory(Path("a")));
    EXPECT_FALSE(MakeDirectory(Path("b")));
    EXPECT_TRUE(PathIsDirectory(Path("a")));
    EXPECT_FALSE(PathIsFile(Path("a")));
    std::set<std::string> listed;
    EXPECT_TRUE(ListDirectory(Path("missing"), 0, listed));
    EXPECT_TRUE(listed.empty());
    ListDirectory(m_Folder.Path().string(), 0, listed);
    EXPECT_EQ(listed, (std::set<std::string>{Path("a"), Path("b"), Path("empty")}));
    // A failed close (a full device) fails the write.
    EXPECT_FALSE(WriteBufferToFile("x", 1, "/dev/full"));
    EXPECT_TRUE(DeletePathRecursively(m_Folder.Path().string() + "/a"));
}

TEST_F(FileSystemTest, MemoryFileSystemKeysAndSubtrees) {
    GetFileSystem()->AcquireMemoryFileSystem();
    ASSERT_TRUE(WriteBufferToFile("x", 1, "mem:/A/B.txt"));
    EXPECT_TRUE(PathIsFile("mem:/a/b.txt"));
    // "mem:" inside a local path leaves it a local path.
    FileEntry local((Path("mem:x")).c_str());
    EXPECT_STREQ(local.handler->GetName(), "Local");

    FileEntry dir("mem:/foo");
    ASSERT_TRUE(dir.CreateDirectory());
    for (const char* path : {"mem:/foo.txt", "mem:/foo-bar", "mem:/foo/x"}) {
        ASSERT_TRUE(WriteBufferToFile("1", 1, path));
    }
    std::set<std::string> listed;
    ListDirectory("mem:/foo", 0, listed);
    EXPECT_EQ(listed, (std::set<std::string>{"mem:/foo/x"}));
    EXPECT_FALSE(dir.Delete(false));
    EXPECT_TRUE(dir.Delete(true));
    EXPECT_TRUE(PathIsFile("mem:/foo.txt"));
    EXPECT_TRUE(PathIsFile("mem:/foo-bar"));
    EXPECT_FALSE(PathIsFile("mem:/foo/x"));
    FileEntry root("mem:/");
    EXPECT_FALSE(root.Delete(true));

    FileAccessor writer, second, reader;
    ASSERT_TRUE(writer.Open("mem:/w", kFileWrite));
    EXPECT_FALSE(second.Open("mem:/w", kFileWrite));
    EXPECT_FALSE(reader.Open("mem:/w", kFileRead));
    writer.Close();
    EXPECT_TRUE(reader.Open("mem:/w", kFileRead));
}

std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = uint8_t(seed + i * 7 + i / 8192);
    }
    return bytes;
}

std::vector<uint8_t> ReadAll(FileAccessor& file) {
    std::vector<uint8_t> bytes(file.GetLength());
    uint64_t got = 0;
    EXPECT_TRUE(file.ReadAt(0, bytes.size(), bytes.data(), &got));
    EXPECT_EQ(got, bytes.size());
    return bytes;
}

// Two files change length in turn, through zero, across and inside blocks, while the other one writes:
// a length change touches only its own file's blocks, and bytes beyond a shrink read as zeros later.
TEST_F(FileSystemTest, MemoryFilesGrowingAndShrinkingInTurnKeepBothFilesBytes) {
    GetFileSystem()->AcquireMemoryFileSystem();
    FileAccessor files[2];
    std::vector<uint8_t> model[2];
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(files[i].Open(i == 0 ? "mem:/turns/a" : "mem:/turns/b", kFileReadWrite));
        model[i] = Pattern(3 * 8192 + 500, uint8_t(i + 1));
        uint64_t written = 0;
        ASSERT_TRUE(files[i].WriteAt(0, model[i].size(), model[i].data(), &written));
    }
    const uint64_t lengths[] = {40000, 100, 0, 2 * 8192 + 100, 46, 8192, 0, 65536 + 3, 5, 30000};
    uint8_t step = 0;
    for (uint64_t length : lengths) {
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(files[i].SetLength(length)) << length;
            model[i].resize(length, 0);
            // The other file then grows by writing, taking whatever blocks were just given back.
            int other = 1 - i;
            std::vector<uint8_t> more = Pattern(2 * 8192 + 17, ++step);
            uint64_t written = 0;
            ASSERT_TRUE(files[other].WriteAt(model[other].size(), more.size(), more.data(), &written));
            model[other].insert(model[other].end(), more.begin(), more.end());
            for (int j = 0; j < 2; ++j) {
                ASSERT_EQ(files[j].GetLength(), model[j].size()) << "file " << j << " after length " << length;
                ASSERT_EQ(ReadAll(files[j]), model[j]) << "file " << j << " after length " << length;
            }
        }
    }
}

TEST_F(FileSystemTest, ArchivesWrittenToMemoryFilesReadBackEqual) {
    GetFileSystem()->AcquireMemoryFileSystem();
    std::vector<uint8_t> data = Pattern(300000, 9);
    for (bool infoAtStart : {false, true}) {
        const char* path = infoAtStart ? "mem:/start.direv3d" : "mem:/a.direv3d";
        ArchiveStorageWriter writer;
        uint32_t crc = 0;
        ASSERT_TRUE(writer.Begin(path, infoAtStart, false));
        ASSERT_TRUE(writer.BeginChunkedBlock(kCompressionLz4, 1, 131072));
        ASSERT_TRUE(writer.AddData(data.data(), data.size()));
        ASSERT_TRUE(writer.AddNode("first", 4, 0, 1000));
        ASSERT_TRUE(writer.AddNode("rest", 0, 1000, data.size() - 1000));
        ASSERT_TRUE(writer.End(crc));

        ArchiveStorageReader* reader = NewShared<ArchiveStorageReader>(kMemFile);
        ASSERT_EQ(reader->ReadHeader(path, 0), kArchiveParseDone) << path;
        EXPECT_EQ(reader->GetHeader().archiveSize, GetPathLength(path));
        ASSERT_EQ(reader->GetNodes().size(), 2u);
        std::vector<uint8_t> back(data.size());
        uint64_t got = 0;
        ASSERT_TRUE(reader->Read(0, back.size(), back.data(), &got));
        EXPECT_EQ(got, data.size());
        EXPECT_EQ(back, data) << path;
        reader->Close();
        ThreadSharedObject::Release(reader);
    }
}

// A write or length beyond what a memory file holds is refused whole: the file keeps its bytes and its
// length, and the entry carries the failure.
TEST_F(FileSystemTest, FarMemoryFileWritesAndLengthsAreRefusedAndLoseNothing) {
    GetFileSystem()->AcquireMemoryFileSystem();
    FileAccessor file;
    ASSERT_TRUE(file.Open("mem:/far", kFileReadWrite));
    uint64_t written = 0;
    ASSERT_TRUE(file.Write(4, "keep", &written));
    struct Case {
        uint64_t position;
        uint64_t count;
    };
    const Case writes[] = {
        {kMaxMemoryFileSize, 1}, {kMaxMemoryFileSize - 1, 2}, {uint64_t(1) << 44, 1}, {UINT64_MAX - 1, 4}};
    for (const Case& c : writes) {
        file.GetEntry().error = kFileErrorNone;
        written = 99;
        EXPECT_FALSE(file.WriteAt(c.position, c.count, "xxxx", &written)) << c.position;
        EXPECT_EQ(file.GetEntry().error, kFileErrorFailed) << c.position;
        EXPECT_EQ(file.GetLength(), 4u) << c.position;
    }
    for (uint64_t length : {kMaxMemoryFileSize + 1, uint64_t(1) << 44, UINT64_MAX}) {
        file.GetEntry().error = kFileErrorNone;
        EXPECT_FALSE(file.SetLength(length)) << length;
        EXPECT_EQ(file.GetEntry().error, kFileErrorFailed) << length;
        EXPECT_EQ(file.GetLength(), 4u) << length;
    }
    EXPECT_EQ(ReadAll(file), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
    // The last byte a memory file holds can be written.
    ASSERT_TRUE(file.WriteAt(kMaxMemoryFileSize - 1, 1, "z", &written));
    EXPECT_EQ(file.GetLength(), kMaxMemoryFileSize);
    ASSERT_TRUE(file.SetLength(4));
    EXPECT_EQ(ReadAll(file), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
}

TEST(MemoryFile, SeeksAndBlockData) {
    uint8_t bytes[16] = {};
    SingleBlockMemoryFileData* borrowed = NewShared<SingleBlockMemoryFileData>(kMemFile, bytes, 16, false);
    uint8_t ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(borrowed->Write(10, 10, ten), 6u);
    MemoryFile file(kMemFile, borrowed, kFileRead);
    ThreadSharedObject::Release(borrowed);
    EXPECT_TRUE(file.Seek(3, kSeekEnd));
    EXPECT_EQ(file.GetPosition(), 13u);
    EXPECT_TRUE(file.Seek(16, kSeekBegin));
    EXPECT_FALSE(file.Seek(17, kSeekBegin));
    EXPECT_EQ(file.GetPosition(), 16u);

    MultiBlocksMemoryFileData* blocks = NewShared<MultiBlocksMemoryFileData>(kMemFile, 8192);
    blocks->Write(20000, 1, ten);
    EXPECT_EQ(blocks->GetSize(), 20001u);
    EXPECT_EQ(blocks->GetBlockTableSize(), 3u);
    EXPECT_FALSE(blocks->HasBlock(0));
    EXPECT_TRUE(blocks->HasBlock(2));
    std::vector<uint8_t> head(16384, 0xff);
    EXPECT_EQ(blocks->Read(0, head.size(), head.data()), head.size());
    EXPECT_EQ(head, std::vector<uint8_t>(16384, 0));
    ThreadSharedObject::Release(blocks);
}

// Every data form refuses a write it cannot hold before touching its bytes: an owned single block would
// have to grow (or wrap around) to the position, a ring buffer only ever appends at its end.
TEST(MemoryFile, EveryDataFormRefusesWritesItCannotHold) {
    struct Form {
        const char* name;
        MemoryFileData* data;
    };
    const Form forms[] = {
        {"multi-block", NewShared<MultiBlocksMemoryFileData>(kMemFile, 8192)},
        {"single block", NewShared<SingleBlockMemoryFileData>(kMemFile, nullptr, 0, false)},
        {"ring buffer", NewShared<RingBufferMemoryFileData>(kMemFile, 65536)},
    };
    for (const Form& form : forms) {
        MemoryFile file(kMemFile, form.data, kFileReadWrite);
        ThreadSharedObject::Release(form.data);
        uint64_t written = 0;
        ASSERT_TRUE(file.Write(4, "keep", &written)) << form.name;
        bool ring = std::string(form.name) == "ring buffer";
        const uint64_t positions[] = {uint64_t(1) << 44, UINT64_MAX - 1, kMaxMemoryFileSize};
        for (uint64_t position : positions) {
            EXPECT_FALSE(file.WriteAt(position, 4, "xxxx", &written)) << form.name << " at " << position;
        }
        // Away from a ring buffer's end there is nowhere to put bytes.
        EXPECT_EQ(file.WriteAt(2, 1, "x", &written), !ring) << form.name;
        if (!ring) {
            ASSERT_TRUE(file.WriteAt(2, 1, "e", &written));
            EXPECT_FALSE(file.SetLength(uint64_t(1) << 44)) << form.name;
        }
        EXPECT_EQ(file.GetLength(), 4u) << form.name;
        char back[4] = {};
        uint64_t got = 0;
        ASSERT_TRUE(file.ReadAt(0, 4, back, &got)) << form.name;
        EXPECT_EQ(std::string(back, got), "keep") << form.name;
        // Seeks that would overflow are refused like any other beyond the end.
        ASSERT_TRUE(file.Seek(1, kSeekBegin));
        EXPECT_FALSE(file.Seek(INT64_MAX, kSeekCurrent)) << form.name;
        EXPECT_FALSE(file.Seek(INT64_MIN, kSeekEnd)) << form.name;
        EXPECT_EQ(file.GetPosition(), 1u) << form.name;
    }
}

} // namespace
