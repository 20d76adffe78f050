#include "Runtime/Utilities/ApplicationFolders.h"

#include "Platform/Shell/PlatformFolders.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sys/stat.h>

using TestSupport::LogCapture;
using TestSupport::TempFolder;

namespace {

struct FoldersScope {
    explicit FoldersScope(const PlatformFolderSet& folders) { SetPlatformFolders(folders); }
    ~FoldersScope() { ResetPlatformFolders(); }
};

} // namespace

TEST(ApplicationFolders, PathsComeFromThePlatformFoldersAndAreCreatedWhenMissing) {
    TempFolder temp;
    std::string documents = (temp / "user/documents").string();
    FoldersScope scope({temp.Path().string(), documents, (temp / "caches").string(), ""});
    EXPECT_EQ(GetDataPath(), temp.Path().string() + "/Data");
    EXPECT_EQ(GetStreamingAssetsPath(), temp.Path().string() + "/Data/Raw");
    EXPECT_EQ(GetPersistentDataPath(), documents);
    EXPECT_TRUE(std::filesystem::is_directory(documents));
    EXPECT_EQ(GetTemporaryCachePath(), (temp / "caches").string());
    EXPECT_STREQ(GetSharedFolderName(), "Shared");
}

TEST(ApplicationFolders, FoldersThatCannotBeMadeGiveEmptyPaths) {
    TempFolder temp;
    temp.WriteFile("blocker", "x");
    FoldersScope scope({"", (temp / "blocker/documents").string(), "", ""});
    EXPECT_EQ(GetPersistentDataPath(), "");
    EXPECT_EQ(GetTemporaryCachePath(), "");
}

TEST(ApplicationFolders, CreateDirectoryRecursiveMakesParentsAndStopsAtFiles) {
    TempFolder temp;
    EXPECT_TRUE(CreateDirectoryRecursive((temp / "a/b/c/").string()));
    EXPECT_TRUE(std::filesystem::is_directory(temp / "a/b/c"));
    EXPECT_TRUE(CreateDirectoryRecursive((temp / "a/b").string())); // already there
    EXPECT_TRUE(CreateDirectoryRecursive(""));
    temp.WriteFile("file", "x");
    EXPECT_FALSE(CreateDirectoryRecursive((temp / "file").string()));
    EXPECT_FALSE(CreateDirectoryRecursive((temp / "file/below").string()));
}

TEST(ApplicationFolders, UniqueTemporaryFolderIsPrivateAndNamedFromTheBytesLowDigitFirst) {
    TempFolder temp;
    SetUniqueIdentifierGenerator([](uint8_t(&bytes)[16]) {
        for (int i = 0; i < 16; ++i) {
            bytes[i] = static_cast<uint8_t>(0xA0 + i);
        }
    });
    std::string base = (temp / "bundle-").string();
    std::string path = CreateUniqueTemporaryDirectory(base, 100);
    EXPECT_EQ(path, base + "0a1a2a3a4a5a6a7a8a9aaabacadaeafa");
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    {
        LogCapture capture; // the same bytes again: the name exists
        EXPECT_EQ(CreateUniqueTemporaryDirectory(base, 1), "");
        auto messages = capture.Messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, "Temporary cache directory '" + path + "' exists");
        EXPECT_EQ(messages[0].type, kLogTypeWarning);
        EXPECT_NE(capture.Console()[0].text.find("Line: 306"), std::string::npos);
    }
    {
        LogCapture capture;
        EXPECT_EQ(CreateUniqueTemporaryDirectory((temp / "missing/x").string(), 2), "");
        EXPECT_EQ(capture.Count("Failed to create temporary cache directory '"), 2u);
    }
    SetUniqueIdentifierGenerator(nullptr);
    EXPECT_NE(CreateUniqueTemporaryDirectory(base, 1), "");
}
