#include "Classes/HardwareInfoReporter.h"

#include "Classes/DeviceInformation.h"
#include "Classes/Direv/WWWConnection.h"
#include "Classes/DirevPlatformServices.h"
#include "Platform/Shell/DeviceServices.h"
#include "Platform/Shell/InfoDictionary.h"
#include "Platform/Shell/PlatformFolders.h"
#include "Platform/Shell/UserDefaults.h"
#include "Runtime/AssetBundles/WWW.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Managers/BuildSettings.h"
#include "Runtime/Managers/PlayerSettings.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/Preferences.h"
#include "Runtime/Utilities/StringUtility.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Tests/Support/LoopbackHttpServer.h"
#include "Tests/Support/ManagerFixture.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>

using namespace TestSupport;

namespace {

time_t gNow = 1'000'000'000;
time_t TestClock() {
    return gNow;
}

bool Contains(const std::string& text, const std::string& fragment) {
    return text.find(fragment) != std::string::npos;
}

TEST(HardwareReportText, FormEncodingKeepsOnlyPlainPrintableBytes) {
    const struct {
        const char* text;
        const char* encoded;
    } cases[] = {
        {"Linux 6.1.0", "Linux+6.1.0"},
        {"@&;:<>=?\"'/\\!#%+", "%40%26%3b%3a%3c%3e%3d%3f%22%27%2f%5c%21%23%25%2b"},
        {"\x01\x1f\x7f\xc3\xa9", "%01%1f%7f%c3%a9"},
        {"AZaz09-_.~*()$,[]^`{|}", "AZaz09-_.~*()$,[]^`{|}"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HardwareReportFormEncode(c.text), c.encoded) << c.text;
    }
}

TEST(HardwareReportText, TheDriverTextLeavesTheVersionOnlyFromPositionTwoOn) {
    const struct {
        const char* version;
        const char* driver;
        const char* reported;
    } cases[] = {
        {"OpenGL ES 3.2 Mesa 23.2.1", "Mesa 23.2.1", "OpenGL ES 3.2"},
        {"3.2 Mesa 23 (core)", "Mesa 23", "3.2 (core)"},
        {"a Mesa", "Mesa", "a"},                    // position 2: the character before goes too
        {"Mesa 1 extra", "Mesa 1", "Mesa 1 extra"}, // position 0
        {"xMesa", "Mesa", "xMesa"},                 // position 1
        {"OpenGL ES 3.2", "Mesa", "OpenGL ES 3.2"},
        {"OpenGL ES 3.2", "", "OpenGL ES 3.2"},
        {"ES 3", "ES 3 longer", "ES 3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StripDriverFromVersion(c.version, c.driver), c.reported) << c.version << " / " << c.driver;
    }
}

// A fresh installation (library folder, preferences, vendor identifier) with player and build settings,
// a known graphics device and the statistics service on an https server on loopback.
class HardwareReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureObjectModel();
        m_MadeFileSystem = GetFileSystem() == nullptr;
        if (m_MadeFileSystem) {
            CreateFileSystem();
        }
        SetPlatformFolders({"", "", "", (m_Folder.Path() / "library").string()});
        UserDefaults::ResetForTests();
        ResetDeviceInformationCaches();
        InstallDeviceQueries();
        m_Player = MakeManagerInSlot<PlayerSettings>(kPlayerSettings);
        m_Build = MakeManagerInSlot<BuildSettings>(kBuildSettings);
        m_SavedCaps = GetGraphicsCaps();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.rendererName = "Test Renderer";
        caps.vendorName = "Test Vendor";
        caps.versionText = "OpenGL ES 3.2 Mesa 23.2.1";
        caps.driverVersionText = "Mesa 23.2.1";
        caps.hasNativeDepthTexture = false;
        caps.hasNativeShadowMap = false;

        m_Server.Serve("/HWStats.cgi", {});
        m_Server.Serve("/HWStatsUpdate.cgi", {});
        WWWConnectionSetPinnedCAFile(m_Server.CertificateFile());
        SetHost("127.0.0.1:" + std::to_string(m_Server.GetPort()));
        SetHardwareStatsClockForTests(&TestClock);
    }
    void TearDown() override {
        m_Reporter.Shutdown();
        SetHardwareStatsClockForTests(nullptr);
        SetInfoDictionaryText(nullptr);
        WWWConnectionSetPinnedCAFile("");
        GetGraphicsCaps() = m_SavedCaps;
        SetManagerInTable(kPlayerSettings, nullptr);
        SetManagerInTable(kBuildSettings, nullptr);
        m_Build.reset();
        m_Player.reset();
        SetDeviceModelForTests(nullptr);
        SetSystemLanguageCodeForTests(nullptr);
        ResetDeviceInformationCaches();
        UserDefaults::ResetForTests();
        ResetPlatformFolders();
        if (m_MadeFileSystem) {
            DestroyFileSystem();
        }
    }

    // Names the statistics service in the information dictionary.
    static void SetHost(const std::string& host) {
        SetInfoDictionaryText(("{\"" + std::string(kHardwareStatsHostKey) + "\": \"" + host + "\"}").c_str());
    }

    // Waits until the request's transfer ended.
    static void WaitFor(WWW* request) {
        ASSERT_NE(request, nullptr);
        request->WaitUntilDone();
        for (int i = 0; i < 4000 && !request->IsDone(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(request->IsDone());
    }

    // A pause of `minutes`, then the resume, through the player's pause-callback list.
    static void PauseFor(int minutes) {
        GetGlobalCallbacks().pauseChanged.Invoke(true);
        gNow += minutes * 60;
        GetGlobalCallbacks().pauseChanged.Invoke(false);
        gNow += 60;
    }

    TempFolder m_Folder{"vesprin-hwstats"};
    bool m_MadeFileSystem = false;
    ObjectHandle<PlayerSettings> m_Player;
    ObjectHandle<BuildSettings> m_Build;
    GraphicsCaps m_SavedCaps;
    LoopbackHttpServer m_Server{4, true};
    HardwareInfoReporter m_Reporter;
};

TEST_F(HardwareReportTest, TheFirstLaunchPostsTheReportOnceAndMarksTheInstallation) {
    GraphicsCaps& caps = GetGraphicsCaps();
    std::fill(std::begin(caps.textureFormatSupported), std::end(caps.textureFormatSupported), false);
    std::fill(std::begin(caps.renderTextureFormatSupported), std::end(caps.renderTextureFormatSupported), false);
    caps.textureFormatSupported[12] = caps.textureFormatSupported[18] = true;            // bits 1 and 9
    caps.renderTextureFormatSupported[1] = caps.renderTextureFormatSupported[13] = true; // bits 1 and 7
    caps.npot = 2;
    caps.hasHalfVertexFormat = caps.hasSRGBReadWrite = false;
    caps.has3DTexture = caps.gles.hasTimerQuery = true;

    m_Reporter.SendReport();
    EXPECT_TRUE(GetPreferenceBool("StatsDone", false));
    WaitFor(m_Reporter.requests[0]);
    EXPECT_EQ(m_Server.GetRequestCount(), 1);
    EXPECT_EQ(m_Server.GetRequestCount("/HWStats.cgi"), 1);
    EXPECT_EQ(m_Server.GetLastRequestMethod(), "POST");
    EXPECT_EQ(m_Server.GetLastRequestHeader("Content-Type"), "application/x-www-form-urlencoded");

    const std::string body = m_Server.GetLastRequestBody();
    const std::string os = DirevOperatingSystem();
    ASSERT_TRUE(Contains(os, " "));
    EXPECT_EQ(body.rfind("os=" + HardwareReportFormEncode(os) + "&cpu=", 0), 0u) << body;
    EXPECT_TRUE(Contains(HardwareReportFormEncode(os), "+"));
    for (const char* field :
         {"&gfxname=Test+Renderer&gfxvendor=Test+Vendor&gfxversion=OpenGL+ES+3.2&gfxdriver=Mesa+23.2.1&gfxshader=",
          "&gfxtex=515&gfxrt=131&gfxflags=12291&", "&cpufreq=0&", "&platform=8", "&direv=5.3.5z8", "&flags=-1073739710",
          "&appId=com.Company.ProductName", "&build=1.6.0"}) {
        EXPECT_TRUE(Contains(body, field)) << field << " in " << body;
    }
    // No graphics device, no identifier: both fields are left out.
    EXPECT_FALSE(Contains(body, "&gfxapi="));
    EXPECT_FALSE(Contains(body, "&projectId="));

    std::smatch hash;
    ASSERT_TRUE(std::regex_search(body, hash, std::regex("&hash=([0-9a-f]{32})&appId=")));
    std::string machine = GetMachineName();
    const std::string hashed = std::string("vesprin-hardware-report-2016") + DirevVendorIdentifier() + os +
                               (machine.empty() ? "UNKNOWN" : machine) + "Test Renderer" + "Test Vendor" +
                               "OpenGL ES 3.2";
    uint8_t digest[16];
    DirevComputeMD5(hashed.data(), hashed.size(), digest);
    EXPECT_EQ(hash[1].str(), BytesToHexString(digest, sizeof(digest)));

    // The next launch of the installation sends nothing but still watches the pauses.
    m_Reporter.Shutdown();
    EXPECT_FALSE(CallbackArray_Contains(GetGlobalCallbacks().pauseChanged, &HardwareInfoReporter::OnPauseChanged));
    HardwareInfoReporter nextLaunch;
    nextLaunch.SendReport();
    EXPECT_EQ(nextLaunch.requests[0], nullptr);
    EXPECT_TRUE(CallbackArray_Contains(GetGlobalCallbacks().pauseChanged, &HardwareInfoReporter::OnPauseChanged));
    nextLaunch.Shutdown();
    EXPECT_EQ(m_Server.GetRequestCount(), 1);
}

TEST_F(HardwareReportTest, EveryValueIsEncodedSoNoTextAddsFields) {
    SetDeviceModelForTests("Pad&x=1");
    m_Build->m_Version = "1.0&a=b";
    m_Player->cloudProjectId = "p q&r";
    m_Player->bundleIdentifier = "com.x/y";
    GetGraphicsCaps().hasNativeDepthTexture = GetGraphicsCaps().hasNativeShadowMap = true;
    m_Reporter.SendReport();
    WaitFor(m_Reporter.requests[0]);
    const std::string body = m_Server.GetLastRequestBody();
    EXPECT_TRUE(Contains(body, "&appId=com.x%2fy&uuid=")) << body;
    EXPECT_TRUE(Contains(body, "&model=Pad%26x%3d1&direv=5.3.5z8&build=1.0%26a%3db&projectId=p+q%26r")) << body;
    EXPECT_EQ(body.substr(body.size() - std::string("&projectId=p+q%26r").size()), "&projectId=p+q%26r");
    // 0xC3000842: native depth textures and shadow-map sampling.
    EXPECT_TRUE(Contains(body, "&flags=-1023408062&")) << body;
}

TEST_F(HardwareReportTest, AFailedSendIsNotRepeated) {
    std::string closed;
    {
        LoopbackHttpServer gone{4, true};
        closed = "127.0.0.1:" + std::to_string(gone.GetPort());
    }
    SetHost(closed);
    m_Reporter.SendReport();
    WaitFor(m_Reporter.requests[0]);
    EXPECT_FALSE(m_Reporter.requests[0]->GetError().empty());
    m_Reporter.Shutdown();
    HardwareInfoReporter nextLaunch;
    nextLaunch.SendReport();
    EXPECT_EQ(nextLaunch.requests[0], nullptr);
    nextLaunch.Shutdown();
}

TEST_F(HardwareReportTest, NothingIsSentWithoutConsentServiceOrInteractiveRun) {
    static const char* const kBatch[] = {"vesprin", "-batchmode"};
    static const char* const kAutomated[] = {"vesprin", "-automated"};
    const struct {
        const char* name;
        bool submitAnalytics;
        const char* host; // null: the server's
        const char* const* argv;
    } cases[] = {
        {"analytics off", false, nullptr, nullptr},
        {"no service host", true, "", nullptr},
        {"batch mode", true, nullptr, kBatch},
        {"automated", true, nullptr, kAutomated},
    };
    const std::string serverHost = GetHardwareStatsHost();
    for (const auto& c : cases) {
        m_Player->submitAnalytics = c.submitAnalytics;
        SetHost(c.host != nullptr ? c.host : serverHost);
        SetupCommandLine(c.argv != nullptr ? 2 : 0, c.argv);
        HardwareInfoReporter reporter;
        reporter.SendReport();
        PauseFor(31);
        EXPECT_EQ(reporter.requests[0], nullptr) << c.name;
        EXPECT_EQ(reporter.requests[1], nullptr) << c.name;
        EXPECT_FALSE(GetPreferenceBool("StatsDone", false)) << c.name;
        reporter.Shutdown();
    }
    SetupCommandLine(0, nullptr);
    EXPECT_EQ(m_Server.GetRequestCount(), 0);
}

TEST_F(HardwareReportTest, AResumeThirtyMinutesAfterThePausePostsTheUpdate) {
    SetSystemLanguageCodeForTests("de");
    m_Player->cloudProjectId = "proj";
    m_Reporter.SendReport();
    WaitFor(m_Reporter.requests[0]);

    PauseFor(29);
    EXPECT_EQ(m_Reporter.requests[1], nullptr);
    PauseFor(31);
    // Held here as well, so no later request can take its address and the release shows.
    WWW* first = m_Reporter.requests[1];
    WaitFor(first);
    first->AddRef();
    EXPECT_EQ(m_Server.GetRequestCount("/HWStatsUpdate.cgi"), 1);
    EXPECT_EQ(m_Server.GetLastRequestHeader("Content-Type"), "application/x-www-form-urlencoded");
    const std::string body = m_Server.GetLastRequestBody();
    const std::string expected =
        "&projectId=proj&lang=de&direv=5.3.5z8&os=" + HardwareReportFormEncode(DirevOperatingSystem()) +
        "&appId=com.Company.ProductName&uuid=" + DirevVendorIdentifier() + "&platform=8";
    EXPECT_EQ(body, expected);

    // The window restarts with every pause change: a short pause, then a long one; the next update
    // lets go of the previous one.
    PauseFor(29);
    EXPECT_EQ(m_Reporter.requests[1], first);
    PauseFor(30);
    ASSERT_NE(m_Reporter.requests[1], first);
    EXPECT_EQ(first->GetRefCount(), 1);
    first->Release();
    WWW* last = m_Reporter.requests[1];
    WaitFor(last);
    EXPECT_EQ(m_Server.GetRequestCount("/HWStatsUpdate.cgi"), 2);

    // Without consent the pauses send nothing.
    m_Player->submitAnalytics = false;
    PauseFor(31);
    EXPECT_EQ(m_Reporter.requests[1], last);

    // Shutdown lets go of both requests and of the pause check.
    m_Player->submitAnalytics = true;
    m_Reporter.Shutdown();
    EXPECT_EQ(m_Reporter.requests[0], nullptr);
    EXPECT_EQ(m_Reporter.requests[1], nullptr);
    EXPECT_FALSE(CallbackArray_Contains(GetGlobalCallbacks().pauseChanged, &HardwareInfoReporter::OnPauseChanged));
    PauseFor(31);
    EXPECT_EQ(m_Reporter.requests[1], nullptr);
    EXPECT_EQ(m_Server.GetRequestCount("/HWStatsUpdate.cgi"), 2);
}

} // namespace
