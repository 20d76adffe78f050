#include "Runtime/Platform/AssetCatalogFileSystemHandler.h"
#include "Runtime/Platform/ShellPaths.h"

#include "Platform/Shell/PlatformFolders.h"
#include "Platform/Shell/SystemVersion.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/xattr.h>

#include <string>

namespace {

// An application whose catalog holds "level.bytes" (ten bytes) and an empty "empty.bytes", with the
// handler mounted for "res:" over the local files.
class AssetCatalogTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_App.WriteFile("AssetCatalog/level.bytes", "0123456789");
        m_App.WriteFile("AssetCatalog/empty.bytes", "");
        m_App.WriteFile("outside.bytes", "secret");
        SetPlatformFolders({m_App.Path().string(), "", "", ""});
        CreateFileSystem();
        GetFileSystem()->MountHandler(&m_Handler);
    }
    void TearDown() override {
        GetFileSystem()->UnmountHandler(&m_Handler);
        DestroyFileSystem();
        ResetPlatformFolders();
        SetSystemVersion(nullptr);
    }
    TestSupport::TempFolder m_App;
    AssetCatalogFileSystemHandler m_Handler{"res:"};
};

TEST_F(AssetCatalogTest, NamesWithOrWithoutSlashOpenTheSameAsset) {
    for (const char* path : {"res:level.bytes", "res:/level.bytes", "res://level.bytes"}) {
        SCOPED_TRACE(path);
        FileAccessor file;
        ASSERT_TRUE(file.Open(path, kFileRead));
        EXPECT_EQ(file.GetEntry().handler, &m_Handler);
        EXPECT_EQ(file.GetLength(), 10u);
        char text[16] = {};
        uint64_t read = 0;
        ASSERT_TRUE(file.Read(4, text, &read));
        ASSERT_TRUE(file.Read(4, text + 4, &read));
        EXPECT_STREQ(text, "01234567");
        EXPECT_EQ(file.GetPosition(), 8u);
        EXPECT_TRUE(file.Close());
    }
    EXPECT_TRUE(FileEntry("res:level.bytes").Exists());
    EXPECT_EQ(FileEntry("res:/level.bytes").GetLength(), 10u);
}

TEST_F(AssetCatalogTest, OnlyCatalogNamesAreAssets) {
    // A local path finds no asset and goes to the local files; names never leave the catalog folder.
    EXPECT_EQ(m_Handler.AssetName("/folder"), "folder");
    FileEntry local("/folder");
    EXPECT_FALSE(m_Handler.Open(local, kFileRead));
    EXPECT_EQ(local.handler, GetFileSystem()->GetHandlerForPath("/folder"));
    EXPECT_STRNE(local.handler->GetName(), "AssetCatalog");
    for (const char* path : {"res:missing", "res:../outside.bytes", "res:", "res:AssetCatalog/level.bytes"}) {
        SCOPED_TRACE(path);
        FileEntry entry(path);
        EXPECT_FALSE(entry.Exists());
        EXPECT_EQ(entry.GetLength(), 0u);
        FileAccessor file;
        EXPECT_FALSE(file.Open(path, kFileRead));
    }
    FileAccessor writer;
    EXPECT_FALSE(writer.Open("res:level.bytes", kFileWrite));
}

TEST_F(AssetCatalogTest, SeekAndReadAtTheEnds) {
    FileAccessor file;
    ASSERT_TRUE(file.Open("res:level.bytes", kFileRead));
    struct Case {
        int64_t offset;
        int origin;
        bool ok;
        uint64_t position;
    };
    // Each case starts from position 4.
    const Case cases[] = {
        {0, kSeekEnd, true, 10},      {3, kSeekEnd, true, 7},      {11, kSeekEnd, false, 4},
        {10, kSeekBegin, true, 10},   {11, kSeekBegin, false, 4},  {-2, kSeekCurrent, true, 2},
        {-5, kSeekCurrent, false, 4}, {6, kSeekCurrent, true, 10}, {7, 9, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " from " << c.origin);
        ASSERT_TRUE(file.Seek(4, kSeekBegin));
        EXPECT_EQ(file.Seek(c.offset, c.origin), c.ok);
        EXPECT_EQ(file.GetPosition(), c.position);
    }
    char byte = 'x';
    uint64_t read = 99;
    EXPECT_TRUE(file.ReadAt(10, 1, &byte, &read));
    EXPECT_EQ(read, 0u);
    EXPECT_TRUE(file.ReadAt(25, 1, &byte, &read));
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(byte, 'x');
    char tail[5] = {};
    EXPECT_TRUE(file.ReadAt(8, 5, tail, nullptr));
    EXPECT_EQ(file.GetPosition(), 10u);
    EXPECT_TRUE(file.Close());

    FileAccessor empty;
    ASSERT_TRUE(empty.Open("res:empty.bytes", kFileRead));
    EXPECT_TRUE(empty.ReadAt(0, 4, &byte, &read));
    EXPECT_EQ(read, 0u);
    EXPECT_TRUE(empty.Seek(0, kSeekEnd));
}

TEST_F(AssetCatalogTest, EntriesNotOpenAndReadOnlyAnswers) {
    FileEntry entry("res:level.bytes");
    EXPECT_FALSE(m_Handler.Close(entry));
    EXPECT_FALSE(m_Handler.Seek(entry, 0, kSeekBegin));
    EXPECT_FALSE(m_Handler.ReadAt(entry, 0, 1, nullptr, nullptr));
    EXPECT_EQ(m_Handler.GetPosition(entry), 0u);
    EXPECT_FALSE(entry.Delete(false));
    EXPECT_TRUE(m_Handler.DeleteTree(entry));
    EXPECT_FALSE(entry.CreateDirectory());
    EXPECT_TRUE(entry.Lock(kFileLockExclusive));
    EXPECT_FALSE(m_Handler.SetFileFlags(entry, 1, 1));
    EXPECT_EQ(entry.error, kFileErrorNotSupported);
    entry.error = kFileErrorNone;
    m_Handler.GetModificationTime(entry);
    EXPECT_EQ(entry.error, kFileErrorNotSupported);
    FileEntry copy("res:copy");
    EXPECT_FALSE(m_Handler.CopyFile(entry, copy));
    FileEntryInfoList list;
    EXPECT_FALSE(m_Handler.Enumerate(entry, list, true, 0));
    EXPECT_TRUE(list.empty());

    std::string absolute = m_Handler.ToAbsolutePath("level.bytes");
    EXPECT_EQ(absolute, "res:/level.bytes");
    EXPECT_TRUE(m_Handler.CanHandle(absolute.c_str()));
    EXPECT_FALSE(m_Handler.IsAbsolutePath("re:level.bytes"));
}

TEST_F(AssetCatalogTest, SystemsWithoutDataAssetsFindNothing) {
    SetSystemVersion("8.4");
    TestSupport::LogCapture log;
    FileAccessor file;
    EXPECT_FALSE(file.Open("res:/level.bytes", kFileRead));
    EXPECT_TRUE(log.HasConsole("Asset catalog file system is since iOS9 (path: \"level.bytes\")"));
    EXPECT_FALSE(FileEntry("res:level.bytes").Exists());
}

TEST(SystemVersionTest, ComparesNumerically) {
    EXPECT_LT(CompareVersionsNumerically("9.9", "9.10"), 0);
    EXPECT_EQ(CompareVersionsNumerically("9", "9.0"), 0);
    EXPECT_GT(CompareVersionsNumerically("10.0", "9.1"), 0);
    EXPECT_LT(CompareVersionsNumerically("7.1", "8.0"), 0);
    EXPECT_TRUE(SystemVersionAtLeast("9.1"));
    SetSystemVersion("8.1.2");
    EXPECT_TRUE(SystemVersionAtLeast("8.1"));
    EXPECT_FALSE(SystemVersionAtLeast("8.2"));
    SetSystemVersion(nullptr);
    EXPECT_STREQ(GetSystemVersion(), "9.1");
}

bool HasUserAttributes(const std::string& path) {
    const unsigned char one = 1;
    if (setxattr(path.c_str(), "user.vesprin.probe", &one, 1, 0) != 0) {
        return false;
    }
    removexattr(path.c_str(), "user.vesprin.probe");
    return true;
}

TEST(ShellPathsTest, BackupMarkAndFolders) {
    TestSupport::TempFolder folder;
    std::string path = folder.WriteFile("cache.bin", "x").string();
    if (!HasUserAttributes(path)) {
        EXPECT_FALSE(ShellSetExcludedFromBackup(path.c_str(), true));
    } else {
        EXPECT_FALSE(ShellSetExcludedFromBackup(path.c_str(), false)); // no mark to remove
        ASSERT_TRUE(ShellSetExcludedFromBackup(path.c_str(), true));
        unsigned char value = 0;
        EXPECT_EQ(getxattr(path.c_str(), "user.com.apple.MobileBackup", &value, 1), 1);
        EXPECT_EQ(value, 1);
        EXPECT_TRUE(ShellSetExcludedFromBackup(path.c_str(), false));
    }
    EXPECT_FALSE(ShellSetExcludedFromBackup((folder / "missing").c_str(), true));

    // Kept from the first call, so callers may hold the texts.
    const char* library = ShellLibraryPath();
    EXPECT_EQ(std::string(library), GetLibraryFolder());
    EXPECT_EQ(ShellLibraryPath(), library);
    EXPECT_EQ(std::string(ShellBundlePath()), GetApplicationContentsFolder());
    EXPECT_EQ(std::string(ShellDocumentsPath()), GetDocumentsFolder());
    EXPECT_EQ(std::string(ShellCachesPath()), GetCachesFolder());
}

} // namespace
