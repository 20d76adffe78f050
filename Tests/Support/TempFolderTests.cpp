#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

using TestSupport::TempFolder;

TEST(TempFolder, FoldersAreDistinctAndRemovedWithTheirContents) {
    std::filesystem::path kept;
    {
        TempFolder a;
        TempFolder b;
        EXPECT_NE(a.Path(), b.Path());
        EXPECT_TRUE(std::filesystem::is_empty(a.Path()));
        a.WriteFile("deep/inside/file.bin", std::string("x\0y", 3));
        EXPECT_EQ(a.ReadFile("deep/inside/file.bin"), std::string("x\0y", 3));
        kept = a.Path();
    }
    EXPECT_FALSE(std::filesystem::exists(kept));
}

TEST(TempFolder, ReadingAMissingFileGivesNothing) {
    TempFolder folder;
    EXPECT_EQ(folder.ReadFile("absent"), "");
}
