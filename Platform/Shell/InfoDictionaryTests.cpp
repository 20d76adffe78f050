#include "Platform/Shell/InfoDictionary.h"
#include "Platform/Shell/PlatformFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// A fresh application folder, removed afterwards.
struct AppFolder {
    AppFolder() {
        char pattern[] = "/tmp/vesprin-info-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~AppFolder() { std::filesystem::remove_all(path); }
    void WriteFile(const char* name, const char* text) const { std::ofstream(path / name) << text; }
    std::filesystem::path path;
};

TEST(InfoDictionaryTest, ReadsTheContentsFileAndTreatsMissingOrDamagedAsEmpty) {
    AppFolder app;
    SetPlatformFolders({app.path.string(), "", "", ""});
    SetInfoDictionaryText(nullptr);
    EXPECT_FALSE(InfoHasKey("UIStatusBarHidden")); // no file

    app.WriteFile("Info.json", R"({"UIStatusBarHidden": true, "UILaunchStoryboardName": "Launch",
        "UISupportedInterfaceOrientations": ["UIInterfaceOrientationPortrait", 3, "UIInterfaceOrientationLandscapeLeft"]})");
    SetInfoDictionaryText(nullptr);
    EXPECT_TRUE(InfoBool("UIStatusBarHidden", false));
    EXPECT_EQ(InfoString("UILaunchStoryboardName"), "Launch");
    EXPECT_EQ(InfoString("UIStatusBarHidden", "x"), "x"); // not a text
    EXPECT_EQ(InfoStringArray("UISupportedInterfaceOrientations"),
              (std::vector<std::string>{"UIInterfaceOrientationPortrait", "UIInterfaceOrientationLandscapeLeft"}));
    EXPECT_TRUE(InfoStringArray("UILaunchStoryboardName").empty());

    app.WriteFile("Info.json", R"({"UIStatusBarHidden": tru})");
    SetInfoDictionaryText(nullptr);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(InfoBool("UIStatusBarHidden", false));
    EXPECT_FALSE(InfoHasKey("UIStatusBarHidden"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Info.json is damaged: Invalid value. at offset 25\n");

    SetInfoDictionaryText(R"({"Direv_LoadingActivityIndicatorStyle": "1"})");
    EXPECT_EQ(InfoString("Direv_LoadingActivityIndicatorStyle"), "1");
    SetInfoDictionaryText(nullptr);
    ResetPlatformFolders();
}

} // namespace
