#include "Runtime/VirtualFileSystem/FileHelpers.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/LocalFileSystem.h"
#include "Runtime/VirtualFileSystem/MemoryFile.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem.h"

#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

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

} // namespace
