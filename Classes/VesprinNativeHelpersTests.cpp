#include "Classes/VesprinDirevAppController.h"
#include "Classes/VesprinNativeHelpers.h"

#include "Platform/Shell/InfoDictionary.h"
#include "Platform/Shell/PlatformFolders.h"
#include "Platform/Shell/SystemURL.h"
#include "Platform/Shell/UserDefaults.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace TestSupport;

namespace {

struct FreeText {
    void operator()(char* text) const { std::free(text); }
};
using Text = std::unique_ptr<char, FreeText>;

std::string Str(const Text& text) {
    return text != nullptr ? std::string(text.get()) : std::string("<null>");
}

// The desktop as the recording runner shows it: which schemes have a handler, and what was started.
std::vector<std::vector<std::string>> g_Started;
bool g_LineHandler = false;

int RecordingRunner(const std::vector<std::string>& arguments, bool wait, std::string* output) {
    g_Started.push_back(arguments);
    if (wait && output != nullptr && arguments.back() == "x-scheme-handler/line" && g_LineHandler) {
        *output = "line.desktop\n";
    }
    return 0;
}

class RecordingDesktop {
public:
    explicit RecordingDesktop(bool lineHandler) {
        g_Started.clear();
        g_LineHandler = lineHandler;
        SetSystemProgramRunner(&RecordingRunner);
    }
    ~RecordingDesktop() {
        SetSystemProgramRunner(nullptr);
        SetInfoDictionaryText(nullptr);
    }
    // The URLs handed to the opener.
    static std::vector<std::string> Opened() {
        std::vector<std::string> urls;
        for (const auto& arguments : g_Started) {
            if (arguments.front() == "xdg-open") {
                EXPECT_EQ(arguments.size(), 2u);
                urls.push_back(arguments.back());
            }
        }
        return urls;
    }
};

class IncomingURLTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearCustomURLSchemeForTwitter();
        ClearCustomURLSchemeForInvitingFriend();
        controller = CreateAppDelegate(AppDelegateClassName);
        ASSERT_NE(controller, nullptr);
    }
    void TearDown() override {
        ClearCustomURLSchemeForTwitter();
        ClearCustomURLSchemeForInvitingFriend();
    }
    bool Open(const char* url) {
        return static_cast<ShellApplicationDelegate&>(*controller).ApplicationOpenURL(url, nullptr, nullptr);
    }

    std::unique_ptr<DirevAppController> controller;
};

TEST_F(IncomingURLTest, TheGamesDelegateIsTheOneTheEntryPointCreates) {
    EXPECT_STREQ(AppDelegateClassName, "VesprinDirevAppController");
    EXPECT_NE(dynamic_cast<VesprinDirevAppController*>(controller.get()), nullptr);
}

TEST_F(IncomingURLTest, CallbacksAndInvitationsAreKeptByTheirMarks) {
    struct Case {
        const char* url;
        const char* twitter; // null: none kept
        const char* invitation;
    };
    const Case cases[] = {
        {"vesprin://friend_code/open?oauth_verifier=abc", "vesprin://friend_code/open?oauth_verifier=abc",
         "vesprin://friend_code/open?oauth_verifier=abc"},
        {"vesprin://other/path", nullptr, nullptr},
        {"vesprin://Friend_code/x", nullptr, nullptr},
        {"vesprin://friend_code?code=7", nullptr, "vesprin://friend_code?code=7"},
        {"vesprin://cb?xoauth_verifierx=1", "vesprin://cb?xoauth_verifierx=1", nullptr},
        {"vesprin://cb/oauth_verifier#oauth_verifier", nullptr, nullptr}, // only the query counts
        {"vesprin://user@friend_code:80/", nullptr, "vesprin://user@friend_code:80/"},
    };
    for (const Case& c : cases) {
        ClearCustomURLSchemeForTwitter();
        ClearCustomURLSchemeForInvitingFriend();
        LogCapture log;
        EXPECT_TRUE(Open(c.url)) << c.url;
        EXPECT_EQ(Str(Text(GetCustomURLSchemeForTwitter())), c.twitter ? c.twitter : "<null>") << c.url;
        EXPECT_EQ(Str(Text(GetCustomURLSchemeForInvitingFriend())), c.invitation ? c.invitation : "<null>") << c.url;
        if (c.invitation != nullptr && c.twitter == nullptr) {
            EXPECT_TRUE(log.HasConsole(std::string("url scheme for invite friend used to open app: ") + c.url));
        }
        // The sign-in callback never reaches the log.
        for (const auto& line : log.Console()) {
            EXPECT_EQ(line.text.find("oauth_verifier"), std::string::npos) << line.text;
        }
    }
    EXPECT_FALSE(Open(nullptr));
}

TEST_F(IncomingURLTest, ANewerURLReplacesTheKeptOneAndAClearedGetterLogs) {
    Open("vesprin://cb?oauth_verifier=first");
    Open("vesprin://cb?oauth_verifier=second");
    EXPECT_EQ(Str(Text(GetCustomURLSchemeForTwitter())), "vesprin://cb?oauth_verifier=second");
    // Reading keeps it until the game clears it.
    EXPECT_EQ(Str(Text(GetCustomURLSchemeForTwitter())), "vesprin://cb?oauth_verifier=second");
    ClearCustomURLSchemeForTwitter();
    LogCapture log;
    EXPECT_EQ(GetCustomURLSchemeForTwitter(), nullptr);
    EXPECT_EQ(GetCustomURLSchemeForInvitingFriend(), nullptr);
    EXPECT_TRUE(log.HasConsole("_customURLSchemeForTwitter is NULL"));
    EXPECT_TRUE(log.HasConsole("_customURLSchemeForInvitingFriend is NULL"));
}

TEST(LineShare, OpensTheMessengerOrItsStorePage) {
    {
        RecordingDesktop desktop(true);
        EXPECT_EQ(IsEnablePostLine(), 1);
        g_Started.clear();
        PostLineMessage("hi there #1 & caf\xc3\xa9");
        EXPECT_EQ(RecordingDesktop::Opened(),
                  std::vector<std::string>{"line://msg/text/hi%20there%20%231%20%26%20caf%C3%A9"});
    }
    {
        RecordingDesktop desktop(false);
        SetInfoDictionaryText(R"({"VesprinLineAppStoreURL": "itms://store.example/line"})");
        EXPECT_EQ(IsEnablePostLine(), 0);
        PostLineMessage("hi");
        EXPECT_EQ(RecordingDesktop::Opened(), std::vector<std::string>{"itms://store.example/line"});
    }
    {
        RecordingDesktop desktop(false);
        SetInfoDictionaryText("{}");
        PostLineMessage("hi");
        EXPECT_TRUE(RecordingDesktop::Opened().empty());
    }
}

TEST(NativeHelpers, BundleVersionsComeFromTheInformationDictionary) {
    SetInfoDictionaryText(R"({"CFBundleShortVersionString": "1.4.2"})");
    EXPECT_EQ(Str(Text(GetBundleShortVersion())), "1.4.2");
    EXPECT_EQ(GetBundleVersion(), nullptr);
    SetInfoDictionaryText(nullptr);
}

TEST(NativeHelpers, LanguageAndRegionAreTheFirstPartsOfThePreferredLanguage) {
    const char* saved = std::getenv("LANGUAGE");
    const std::string keep = saved != nullptr ? saved : "";
    struct Case {
        const char* language;
        const char* code;
        const char* region;
    };
    for (Case c : {Case{"en", "en", ""}, Case{"ja-JP", "ja", "JP"}, Case{"zh-Hans-CN", "zh", "Hans"}}) {
        setenv("LANGUAGE", c.language, 1);
        EXPECT_EQ(Str(Text(GetPreferredLanguageCode())), c.code) << c.language;
        EXPECT_EQ(Str(Text(GetPreferredRegionCode())), c.region) << c.language;
    }
    if (saved != nullptr) {
        setenv("LANGUAGE", keep.c_str(), 1);
    } else {
        unsetenv("LANGUAGE");
    }
}

uint64_t g_FreeBytes = 0;

TEST(NativeHelpers, FreeSpaceIsInWholeMebibytesAndFailuresLogTheirCause) {
    TempFolder folder;
    DiskSpaceChecker::SetFreeSpaceQueryForTests([](const char*, uint64_t* bytes, std::string*) {
        *bytes = g_FreeBytes;
        return true;
    });
    for (auto [bytes, expected] :
         {std::pair<uint64_t, float>{1048575, 0.0f}, {1048576, 1.0f}, {(5ull << 20) + 7, 5.0f}}) {
        g_FreeBytes = bytes;
        EXPECT_EQ(GetFreeDiskSpace(folder.Path().c_str()), expected) << bytes;
    }
    DiskSpaceChecker::SetFreeSpaceQueryForTests([](const char*, uint64_t*, std::string* error) {
        *error = "No such device";
        return false;
    });
    {
        LogCapture log;
        EXPECT_EQ(GetFreeDiskSpace(folder.Path().c_str()), -1.0f);
        EXPECT_TRUE(log.HasConsole("DiskSpaceCchecker Error: No such device"));
    }
    DiskSpaceChecker::SetFreeSpaceQueryForTests(nullptr);
    LogCapture log;
    EXPECT_EQ(GetFreeDiskSpace("/no/such"), -1.0f);
    EXPECT_EQ(log.ConsoleCount("DiskSpaceCchecker Error: Path /no/such was not found"), 1u);
    EXPECT_GE(GetFreeDiskSpace(folder.Path().c_str()), 0.0f);
}

TEST(NativeHelpers, MemoryBatteryAndUptimeArePlausible) {
    MemoryInfo memory{};
    ASSERT_EQ(GetMemoryInfo(&memory), 1);
    EXPECT_GT(memory.residentSize, 0u);
    EXPECT_GT(memory.physicalMemory, memory.residentSize);
    EXPECT_GT(memory.usedMemory, 0u);
    EXPECT_LE(memory.usedMemory, memory.physicalMemory);

    BatteryInfo battery{};
    ASSERT_EQ(GetBatteryInfo(&battery), 1);
    EXPECT_TRUE(battery.level == -1.0 || (battery.level >= 0.0 && battery.level <= 1.0)) << battery.level;

    EXPECT_GT(GetSystemUptime(), 0.0f);
}

TEST(NativeHelpers, BatteryStatesMapToTheirCodes) {
    TempFolder supplies;
    supplies.WriteFile("AC/type", "Mains\n");
    supplies.WriteFile("AC/status", "Charging\n");
    struct Case {
        const char* status;
        const char* capacity;
        int32_t state;
        double level;
    };
    for (Case c : {Case{"Charging", "40", 1, 0.4}, Case{"Full", "100", 1, 1.0}, Case{"Discharging", "7", 2, 0.07},
                   Case{"Not charging", "55", 0, 0.55}, Case{"Unknown", "", 0, -1.0}}) {
        supplies.WriteFile("BAT0/type", "Battery\n");
        supplies.WriteFile("BAT0/status", std::string(c.status) + "\n");
        supplies.WriteFile("BAT0/capacity", std::string(c.capacity) + "\n");
        SetPowerSupplyFolderForTests(supplies.Path().string());
        BatteryInfo battery{};
        EXPECT_EQ(GetBatteryInfo(&battery), 1);
        EXPECT_EQ(battery.state, c.state) << c.status;
        EXPECT_DOUBLE_EQ(battery.level, c.level) << c.status;
    }
    std::filesystem::remove_all(supplies / "BAT0");
    BatteryInfo battery{};
    GetBatteryInfo(&battery);
    EXPECT_EQ(battery.state, 0);
    EXPECT_EQ(battery.level, -1.0);
    SetPowerSupplyFolderForTests("");
}

std::string Hex(const uint8_t* bytes, size_t size) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < size; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

TEST(NativeHelpers, DigestAndCipherFollowTheGamesFormat) {
    uint8_t digest[32];
    EXPECT_EQ(ComputeSHA256("abc", 3, digest), 0);
    EXPECT_EQ(Hex(digest, 32), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

    uint8_t* iv = CreateCipherIV(0x0102030405060708ull);
    EXPECT_EQ(Hex(iv, 16), "00000000000000000102030405060708");

    uint8_t key[32];
    uint8_t wrongKey[32];
    for (int i = 0; i < 32; ++i) {
        key[i] = static_cast<uint8_t>(i * 7 + 1);
        wrongKey[i] = static_cast<uint8_t>(255 - i);
    }
    uint8_t plain[17];
    for (int i = 0; i < 17; ++i) {
        plain[i] = static_cast<uint8_t>('a' + i);
    }
    uint8_t cipher[17 + 16];
    for (auto [length, expected] : {std::pair{0, 16}, {16, 32}, {17, 32}}) {
        EXPECT_EQ(EncryptAES256CBC(plain, length, key, iv, cipher), expected) << length;
    }
    ASSERT_EQ(EncryptAES256CBC(plain, 16, key, iv, cipher), 32);
    uint8_t back[32];
    ASSERT_EQ(DecryptAES256CBC(cipher, 32, key, iv, back), 16);
    EXPECT_EQ(std::memcmp(back, plain, 16), 0);
    EXPECT_EQ(DecryptAES256CBC(cipher, 32, wrongKey, iv, back), -1);
    EXPECT_EQ(DecryptAES256CBC(cipher, 31, key, iv, back), -1);
    EXPECT_EQ(DecryptAES256CBC(cipher, -1, key, iv, back), -1);
    FreeCipherIV(iv);
}

TEST(NativeHelpers, TheKeyDerivationInputIsTheSettingsFixedValue) {
    SetInfoDictionaryText(R"({"VesprinKeyDerivationInput": 1357924680})");
    EXPECT_EQ(GetKeyDerivationInput(), 1357924680);
    SetInfoDictionaryText("{}");
    EXPECT_EQ(GetKeyDerivationInput(), 1357924680);
    SetInfoDictionaryText(nullptr);
}

} // namespace
