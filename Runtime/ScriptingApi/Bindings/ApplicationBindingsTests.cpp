#include "Runtime/ScriptingApi/Bindings/ApplicationBindings.h"

#include "Platform/ScriptRuntime/System/Collections/ArrayList.h"
#include "Platform/Shell/DeviceServices.h"
#include "Platform/Shell/SystemVersion.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Managers/GraphicsDeviceHooks.h"
#include "Runtime/Managers/InputManager.h"
#include "Runtime/Managers/PlayerSettings.h"
#include "Runtime/Managers/QualitySettings.h"
#include "Runtime/Platform/DeviceQueries.h"
#include "Runtime/Player/PlayerHooks.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/SceneManager/PreloadManager.h"
#include "Runtime/ScriptingApi/Bindings/PlatformServiceBindings.h"
#include "Runtime/ScriptingApi/ScriptSide/DebugLogging.h"
#include "Tests/Support/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ScriptingApiTest;
namespace Api = RododOzavud;

namespace {

std::string Str(System::String* text) {
    return text != nullptr ? System::String::ToUtf8(text) : "(null)";
}

// What the bindings handed to the shell.
std::vector<int32_t> gFrameRates;
std::vector<std::string> gOpened;
int gDisplayApplies = 0;

class ApplicationApiTest : public ScriptingApiFixture {
protected:
    void SetUp() override {
        ScriptingApiFixture::SetUp();
        gFrameRates.clear();
        gOpened.clear();
        gDisplayApplies = 0;
        m_SavedShell = GetPlatformShellHooks();
        PlatformShellHooks shell = m_SavedShell;
        shell.notifyFrameRateChange = [](int32_t rate) { gFrameRates.push_back(rate); };
        SetPlatformShellHooks(shell);
        SetPlatformServiceHooks({[](const char* url) { gOpened.emplace_back(url); }, nullptr, nullptr});
        SetQualitySettingsTargets({nullptr, nullptr, nullptr, nullptr, [] { ++gDisplayApplies; }});
        DeletePreference(::QualitySettings::kPreferenceKey);
        m_Quality = TestSupport::MakeManagerInSlot<::QualitySettings>(kQualitySettings);
        m_Input = TestSupport::MakeManagerInSlot<InputManager>(kInputManager);
        m_Player = TestSupport::MakeManagerInSlot<PlayerSettings>(kPlayerSettings);
    }
    void TearDown() override {
        m_Player.reset();
        m_Input.reset();
        m_Quality.reset();
        DeletePreference(::QualitySettings::kPreferenceKey);
        SetQualitySettingsTargets({});
        SetPlatformServiceHooks({});
        SetPlatformShellHooks(m_SavedShell);
        SetDeviceQueryHooks({});
        SetGraphicsDeviceHooks({});
        ScriptingApiFixture::TearDown();
    }

    PlatformShellHooks m_SavedShell{};
    TestSupport::ObjectHandle<::QualitySettings> m_Quality;
    TestSupport::ObjectHandle<InputManager> m_Input;
    TestSupport::ObjectHandle<PlayerSettings> m_Player;
};

TEST_F(ApplicationApiTest, QualityLevelsAreClampedStoredAndReadBackWithTheirSyncCount) {
    m_Quality->GetLevelsForEditing() = ::QualitySettings::MakeDefaultLevels();
    const int32_t last = static_cast<int32_t>(m_Quality->GetLevels().size()) - 1;
    ASSERT_GT(last, 0);
    m_Quality->GetLevelsForEditing()[0].vSyncCount = 0;
    m_Quality->GetLevelsForEditing()[static_cast<size_t>(last)].vSyncCount = 2;
    struct Case {
        int32_t index;
        bool expensive;
        int32_t selected;
        int32_t vSync;
    };
    for (const Case& c : {Case{-3, true, 0, 0}, Case{99, false, last, 2}, Case{0, false, 0, 0}}) {
        Api::QualitySettings::SetQualityLevel(c.index, c.expensive);
        EXPECT_EQ(Api::QualitySettings::GetQualityLevel(), c.selected) << c.index;
        EXPECT_EQ(ReadPreferenceInteger("DirevGraphicsQuality", -1), c.selected) << c.index;
        EXPECT_EQ(Api::QualitySettings::get_vSyncCount(), c.vSync) << c.index;
    }
    gDisplayApplies = 0;
    Api::QualitySettings::set_vSyncCount(0); // the value it has
    EXPECT_EQ(gDisplayApplies, 0);
    Api::QualitySettings::set_vSyncCount(1);
    EXPECT_EQ(gDisplayApplies, 1);
    EXPECT_EQ(Api::QualitySettings::get_vSyncCount(), 1);
}

TEST_F(ApplicationApiTest, TheColourSpaceIsGammaWithoutSRGBWhateverThePlayerSettingsSay) {
    m_Player->m_ActiveColorSpace = 1;
    GraphicsDeviceHooks noSRGB{};
    noSRGB.hasSRGBReadWrite = [] { return false; };
    SetGraphicsDeviceHooks(noSRGB);
    EXPECT_EQ(Api::QualitySettings::get_activeColorSpace(), 0);
    GraphicsDeviceHooks withSRGB{};
    withSRGB.hasSRGBReadWrite = [] { return true; };
    SetGraphicsDeviceHooks(withSRGB);
    EXPECT_EQ(Api::QualitySettings::get_activeColorSpace(), 1);
}

TEST_F(ApplicationApiTest, TheFrameRateAndLoadingPriorityPassUnchanged) {
    const int32_t before = Api::Application::get_targetFrameRate();
    for (int32_t rate : {-1, 20, 0}) {
        Api::Application::set_targetFrameRate(rate);
        EXPECT_EQ(Api::Application::get_targetFrameRate(), rate);
    }
    EXPECT_EQ(gFrameRates, (std::vector<int32_t>{-1, 20, 0}));
    SetTargetFrameRate(before);

    const bool existed = GetPreloadManagerIfExists() != nullptr;
    const auto priority = Api::Application::get_backgroundLoadingPriority();
    for (auto value : {Api::ThreadPriority::High, static_cast<Api::ThreadPriority>(7), Api::ThreadPriority::Low}) {
        Api::Application::set_backgroundLoadingPriority(value);
        EXPECT_EQ(Api::Application::get_backgroundLoadingPriority(), value);
    }
    Api::Application::set_backgroundLoadingPriority(priority);
    if (!existed) {
        DestroyPreloadManager();
    }
}

TEST_F(ApplicationApiTest, ExternalCallsAreReportedAsPlainMessagesOfTheirCallText) {
    auto* list = new System::Collections::ArrayList();
    list->Add(System::Box<int32_t>::New(1));
    list->Add(Text("b"));
    auto* args = System::ArrayOf<System::Object*>::New(7);
    (*args)[0] = nullptr;
    (*args)[1] = Text("say \"hi\"\\\n");
    (*args)[2] = System::Box<int32_t>::New(-3);
    (*args)[3] = System::Box<double>::New(2.5);
    (*args)[4] = System::Box<char16_t>::New(u'"');
    (*args)[5] = list;
    (*args)[6] = System::Box<bool>::New(true);

    TestSupport::LogCapture capture;
    Api::Application::ExternalEval(Text("a()"));
    Api::Application::ExternalEval(Text("a();"));
    Api::Application::ExternalEval(Text(""));
    Api::Application::ExternalCall(Text("f"), args);
    Api::Application::ExternalCall(Text("g"), nullptr);
    std::vector<std::string> texts;
    for (const auto& message : capture.Messages()) {
        texts.push_back(message.text);
        EXPECT_EQ(message.type, LogType::kLogTypeLog) << message.text;
    }
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "External Call: a();",
                         "External Call: a();",
                         "External Call: ",
                         R"(External Call: f(null,"say \"hi\"\\\n",-3,2.5,"\"",[1,"b"],"True");)",
                         "External Call: g();",
                     }));
}

TEST_F(ApplicationApiTest, FactsComeFromTheShellTheDeviceAndTheEngine) {
    DeviceQueryHooks hooks{};
    hooks.deviceModel = [] { return "iPhone8,1"; };
    hooks.deviceName = [] { return "Ada's phone"; };
    hooks.systemName = [] { return "Linux"; };
    hooks.systemLanguage = [] { return 28; };
    hooks.internetReachability = [] { return 2; };
    SetDeviceQueryHooks(hooks);
    const GraphicsCaps saved = GetGraphicsCaps();
    GetGraphicsCaps().rendererName = "Mesa llvmpipe";
    GetGraphicsCaps().deviceId = 77;

    EXPECT_TRUE(Api::Application::get_isPlaying() == IsPlayModeActive());
    EXPECT_FALSE(Api::Application::get_isEditor());
    EXPECT_EQ(Api::Application::get_platform(), 8);
    EXPECT_EQ(Str(Api::Application::get_direvVersion()), "5.3.5z8");
    EXPECT_EQ(Api::Application::get_systemLanguage(), 28);
    EXPECT_EQ(Api::Application::get_internetReachability(), 2);
    EXPECT_EQ(Str(Api::SystemInfo::get_operatingSystem()), std::string("Linux ") + GetSystemVersion());
    EXPECT_EQ(Str(Api::SystemInfo::get_deviceModel()), "iPhone8,1");
    EXPECT_EQ(Str(Api::SystemInfo::get_deviceName()), "Ada's phone");
    EXPECT_EQ(Str(Api::SystemInfo::get_graphicsDeviceName()), "Mesa llvmpipe");
    EXPECT_EQ(Api::SystemInfo::get_graphicsDeviceID(), 77);
    EXPECT_EQ(Api::SystemInfo::get_deviceType(), 1);
    const std::string data = Str(Api::Application::get_dataPath());
    EXPECT_EQ(Str(Api::Application::get_streamingAssetsPath()), data + "/Raw");

    // Without a shell: an unknown language and no network.
    SetDeviceQueryHooks({});
    EXPECT_EQ(Api::Application::get_systemLanguage(), 42);
    EXPECT_EQ(Api::Application::get_internetReachability(), 0);
    GetGraphicsCaps() = saved;
}

TEST_F(ApplicationApiTest, QuitRaisesTheRequestAndURLsReachTheOpenerUnchanged) {
    EXPECT_FALSE(m_Input->ShouldQuit());
    Api::Application::Quit();
    EXPECT_TRUE(m_Input->ShouldQuit());
    Api::Application::OpenURL(Text("https://example.org/a b?c=\"d\""));
    Api::Application::OpenURL(Text("not a url"));
    EXPECT_EQ(gOpened, (std::vector<std::string>{"https://example.org/a b?c=\"d\"", "not a url"}));
    SetPlatformServiceHooks({});
    Api::Application::OpenURL(Text("https://example.org")); // no shell: nothing
    EXPECT_EQ(gOpened.size(), 2u);
}

} // namespace
