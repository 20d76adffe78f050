#include "Platform/Shell/PlatformFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

TEST(PlatformFolders, UserFoldersFollowTheEnvironmentAndCanBeReplaced) {
    ResetPlatformFolders();
    setenv("XDG_DATA_HOME", "/data/home", 1);
    setenv("XDG_CACHE_HOME", "relative", 1); // not absolute: ignored
    setenv("HOME", "/home/player", 1);
    unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(GetDocumentsFolder(), "/data/home/vesprin");
    EXPECT_EQ(GetCachesFolder(), "/home/player/.cache/vesprin");
    EXPECT_EQ(GetLibraryFolder(), "/home/player/.local/state/vesprin");
    EXPECT_FALSE(GetApplicationContentsFolder().empty());

    SetPlatformFolders({"/c", "/d", "", "/l"});
    EXPECT_EQ(GetLibraryFolder(), "/l");
    EXPECT_EQ(GetApplicationContentsFolder(), "/c");
    EXPECT_EQ(GetDocumentsFolder(), "/d");
    EXPECT_EQ(GetCachesFolder(), "");
    ResetPlatformFolders();
}

TEST(PlatformFolders, UniqueIdentifierBytesDifferAndTheGeneratorCanBeReplaced) {
    uint8_t a[16];
    uint8_t b[16];
    GenerateUniqueIdentifierBytes(a);
    GenerateUniqueIdentifierBytes(b);
    EXPECT_NE(std::memcmp(a, b, 16), 0);
    SetUniqueIdentifierGenerator([](uint8_t(&bytes)[16]) { std::memset(bytes, 0x5a, 16); });
    GenerateUniqueIdentifierBytes(a);
    SetUniqueIdentifierGenerator(nullptr);
    EXPECT_EQ(a[0], 0x5a);
    EXPECT_EQ(a[15], 0x5a);
}
