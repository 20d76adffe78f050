#include "Classes/DeviceInformation.h"

#include "Platform/AVFoundation/AVFoundation.h"
#include "Platform/Shell/DeviceServices.h"
#include "Platform/Shell/PlatformFolders.h"
#include "Runtime/Platform/DeviceQueries.h"
#include "Runtime/ScriptingApi/Bindings/ApplicationBindings.h"
#include "Runtime/ScriptingApi/Bindings/PlatformServiceBindings.h"
#include "Runtime/VirtualFileSystem/FileHelpers.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Tests/Support/ObjectModel.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(DeviceInformation, LanguageCodesGiveTheEngineLanguage) {
    const struct {
        const char* code;
        int32_t value;
    } cases[] = {{"en-GB", 10}, {"zh-Hant-TW", 6}, {"zh-Hans", 40}, {"zh-HK", 41},
                 {"iw", 17},    {"xx", 42},        {"", 42},        {nullptr, 42}};
    for (const auto& c : cases) {
        EXPECT_EQ(LanguageValueForCode(c.code), c.value) << (c.code != nullptr ? c.code : "(none)");
    }
    SetSystemLanguageCodeForTests("");
    EXPECT_EQ(DirevSystemLanguageCode(), nullptr);
    EXPECT_EQ(DirevSystemLanguage(), 42);
    SetSystemLanguageCodeForTests("de-AT");
    EXPECT_STREQ(DirevSystemLanguageCode(), "de-AT");
    EXPECT_EQ(DirevSystemLanguage(), 15);
    SetSystemLanguageCodeForTests(nullptr);
}

TEST(DeviceInformation, PreferredLanguageComesFromTheLocaleEnvironment) {
    const char* saved[3] = {std::getenv("LANGUAGE"), std::getenv("LC_ALL"), std::getenv("LANG")};
    const std::string keep[3] = {saved[0] ? saved[0] : "", saved[1] ? saved[1] : "", saved[2] ? saved[2] : ""};
    unsetenv("LANGUAGE");
    unsetenv("LC_ALL");
    setenv("LANG", "en_GB.UTF-8", 1);
    EXPECT_EQ(GetPreferredLanguage(), "en-GB");
    setenv("LANGUAGE", "pt_BR:en", 1);
    EXPECT_EQ(GetPreferredLanguage(), "pt-BR");
    unsetenv("LANGUAGE");
    setenv("LANG", "C", 1);
    EXPECT_EQ(GetPreferredLanguage(), "");
    const char* names[3] = {"LANGUAGE", "LC_ALL", "LANG"};
    for (int i = 0; i < 3; ++i) {
        if (saved[i] != nullptr) {
            setenv(names[i], keep[i].c_str(), 1);
        } else {
            unsetenv(names[i]);
        }
    }
}

TEST(DeviceInformation, TheScriptFacingCallsAnswerTheShellsFactsAndKeepTheFirstLanguage) {
    InstallDeviceQueries();
    const struct {
        const char* model;
        int32_t generation;
    } models[] = {{"iPhone5,3", 17}, {"iPad6,11", 10002}, {"iPod4,1", 9}};
    for (const auto& c : models) {
        SetDeviceModelForTests(c.model);
        EXPECT_EQ(PlatformServiceBindings::Device_get_generation(), c.generation) << c.model;
    }
    SetDeviceModelForTests(nullptr);
    const struct {
        const char* code;
        int32_t language;
    } languages[] = {{"pt-BR", 28}, {"zh-TW", 6}, {"en-GB", 10}, {"xx", 42}};
    for (const auto& c : languages) {
        SetSystemLanguageCodeForTests(c.code); // a fresh start with that preferred language
        EXPECT_EQ(ApplicationBindings::get_systemLanguage(), c.language) << c.code;
    }
    const char* saved = std::getenv("LANGUAGE");
    const std::string keep = saved != nullptr ? saved : "";
    setenv("LANGUAGE", "pt_BR", 1);
    SetSystemLanguageCodeForTests(nullptr);
    EXPECT_EQ(ApplicationBindings::get_systemLanguage(), 28);
    setenv("LANGUAGE", "de", 1); // the user changes language while the program runs
    EXPECT_EQ(ApplicationBindings::get_systemLanguage(), 28);
    if (saved != nullptr) {
        setenv("LANGUAGE", keep.c_str(), 1);
    } else {
        unsetenv("LANGUAGE");
    }
    ResetDeviceInformationCaches();
    SetDeviceQueryHooks({});
}

TEST(DeviceInformation, ModelsGiveTheirGenerationAndDensity) {
    const struct {
        const char* model;
        int32_t generation;
        float dpi;
    } cases[] = {{"iPad6,11", 10002, 264}, {"iPad5,0", 10002, 264}, {"iPhone9,1", 10001, 326}, {"x86_64", 0, 0},
                 {"iPhone5,3", 17, 326},   {"iPhone5,1", 13, 326},  {"iPad4,7", 23, 326},      {"iPad6,3", 30, 264},
                 {"iPhone8,2", 26, 401},   {"iPod4,1", 9, 326},     {"iPad2,5", 15, 163}};
    for (const auto& c : cases) {
        EXPECT_EQ(DeviceGenerationForModel(c.model), c.generation) << c.model;
        EXPECT_EQ(DotsPerInchForGeneration(c.generation), c.dpi) << c.model;
    }
    // An unknown model's 0 is computed again on the next call.
    SetDeviceModelForTests("x86_64");
    EXPECT_EQ(DirevDeviceGeneration(), 0);
    SetDeviceModelForTests("iPad6,7");
    EXPECT_EQ(DirevDeviceGeneration(), 27);
    EXPECT_TRUE(DirevDeviceSupportsStylus());
    SetDeviceModelForTests(nullptr);
    EXPECT_EQ(DirevDeviceModel() != nullptr ? std::string(DirevDeviceModel()) : "", GetMachineName());
}

TEST(DeviceInformation, EmojiAreFoundByComposedCharacters) {
    const struct {
        std::u16string text;
        bool emoji;
    } cases[] = {
        {u"\u2764", true},      {u"\u2764\uFE0F", false}, {u"1\u20E3", true}, {u"a\U0001F600", true},
        {u"plain text", false}, {u"\u270B\uFE0F", true},  {u"\u2B50", true},  {u"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DirevStringContainsEmoji(c.text), c.emoji) << c.text.size();
    }
}

TEST(DeviceInformation, CapturePermissionFollowsTheCaptureFrameworksStatus) {
    struct Case {
        int32_t status;
        bool answers;
        int32_t permission;
    } const cases[] = {
        {AVAuthorizationStatusAuthorized, true, 1}, {AVAuthorizationStatusNotDetermined, true, 0},
        {AVAuthorizationStatusDenied, true, 2},     {AVAuthorizationStatusRestricted, true, 2},
        {AVAuthorizationStatusDenied, false, 1}, // a class that cannot say reads as authorised
    };
    for (const Case& c : cases) {
        AVSetCaptureAuthorizationForTests(c.status, c.answers);
        EXPECT_EQ(DirevCapturePermission(1), c.permission) << c.status << " " << c.answers;
        EXPECT_EQ(DirevCapturePermission(2), c.permission) << c.status << " " << c.answers;
        EXPECT_EQ(DirevCapturePermission(3), 2);
    }
    AVSetCaptureAuthorizationForTests(AVAuthorizationStatusAuthorized);
}

TEST(DeviceInformation, TheVendorIdentifierIsMadeOnceAndKeptInTheLibraryFolder) {
    TestSupport::EnsureObjectModel();
    // Files are replaced through the engine's file system.
    const bool madeFileSystem = GetFileSystem() == nullptr;
    if (madeFileSystem) {
        CreateFileSystem();
    }
    TestSupport::TempFolder folder("vendor-id");
    const std::string library = (folder.Path() / "library").string();
    SetPlatformFolders({folder.Path().string(), "", "", library});
    ResetDeviceInformationCaches();
    const std::string first = DirevVendorIdentifier();
    EXPECT_EQ(first.size(), 36u);
    std::string stored;
    ASSERT_TRUE(ReadFileToString(stored, library + "/VendorIdentifier"));
    EXPECT_EQ(stored, first);
    ResetDeviceInformationCaches();
    EXPECT_EQ(DirevVendorIdentifier(), first);
    EXPECT_STREQ(DirevDeviceUniqueIdentifier(), first.c_str());
    // A damaged file gets a new identifier.
    ASSERT_TRUE(WriteBufferToFile("damaged", 7, library + "/VendorIdentifier"));
    ResetDeviceInformationCaches();
    const std::string second = DirevVendorIdentifier();
    EXPECT_NE(second, first);
    EXPECT_EQ(second.size(), 36u);
    ResetDeviceInformationCaches();
    ResetPlatformFolders();
    if (madeFileSystem) {
        DestroyFileSystem();
    }
}

TEST(DeviceInformation, ProcessorCountAndReachabilityCanBeSet) {
    SetProcessorCountForTests(1);
    EXPECT_EQ(DirevProcessorCount(), 1u);
    SetProcessorCountForTests(0);
    EXPECT_GE(DirevProcessorCount(), 1u);
    SetNetworkReachabilityForTests(0);
    EXPECT_EQ(DirevInternetReachability(), 0);
    SetNetworkReachabilityForTests(2);
    EXPECT_EQ(DirevInternetReachability(), 2);
    SetNetworkReachabilityForTests(-1);
    EXPECT_STREQ(DirevSystemName(), "Linux");
    EXPECT_EQ(DirevOperatingSystem(), "Linux 9.1");
}

} // namespace
