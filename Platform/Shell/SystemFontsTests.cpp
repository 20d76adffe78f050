#include "Platform/Shell/SystemFonts.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(SystemFontsTest, OnlyTheAskedFamilyMatches) {
    SystemFontRecord none = FindSystemFont("No Such Family Anywhere", true, false);
    EXPECT_TRUE(none.familyName.empty() && none.fontName.empty() && none.filePath.empty());
    EXPECT_FALSE(none.bold || none.italic);
    EXPECT_TRUE(FindSystemFont("", false, false).familyName.empty());

    // DejaVu ships with fontconfig's default configuration on this system.
    SystemFontRecord bold = FindSystemFont("dejavu sans", true, false);
    if (bold.familyName.empty()) {
        GTEST_SKIP() << "DejaVu Sans is not installed";
    }
    EXPECT_EQ(bold.familyName, "DejaVu Sans");
    EXPECT_TRUE(bold.bold);
    EXPECT_FALSE(bold.italic);
    EXPECT_TRUE(std::filesystem::exists(bold.filePath)) << bold.filePath;
    EXPECT_FALSE(bold.fontName.empty());
    SystemFontRecord italic = FindSystemFont("DejaVu Sans", false, true);
    EXPECT_TRUE(italic.italic);
    EXPECT_FALSE(italic.bold);
    EXPECT_NE(italic.filePath, bold.filePath);
}

} // namespace
