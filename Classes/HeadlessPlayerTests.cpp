// The engine's start-up, frames and shutdown on data folders the engine itself writes, run in this
// process cycle after cycle as the player runs them once.
#include "Classes/HeadlessPlayer.h"
#include "Platform/Shell/PlatformFolders.h"
#include "Runtime/Files/CachedBundleDownload.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Managers/GraphicsDeviceHooks.h"
#include "Runtime/Managers/InputManager.h"
#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Managers/QualitySettings.h"
#include "Runtime/Managers/TimeManager.h"
#include "Runtime/Memory/BaseAllocator.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Player/ModuleCallbacks.h"
#include "Runtime/Player/PlayerHooks.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/SceneManager/PersistentManager.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/VirtualFileSystem/FileHelpers.h"
#include "Tests/Support/FakeBundleStreamOperation.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/PlayerDataWriter.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using TestSupport::PlayerDataOptions;

// The frame's module slots, each recording its number when it runs.
std::vector<int> gTrace;
uint32_t gFixedStepsSeen = 0;
int gNestedCalls = 0;

template <int Slot>
void RecordSlot() {
    gTrace.push_back(Slot);
    if constexpr (Slot == 43) {
        gFixedStepsSeen = GetFrameTimingStats().fixedStepCount;
    }
    if constexpr (Slot == 0) {
        if (gNestedCalls > 0) {
            --gNestedCalls;
            PlayerLoop();
        }
    }
}
// The slots that take a display also record the index they were given.
std::vector<int32_t> gDisplays;
template <int Slot>
void RecordDisplaySlot(int32_t display) {
    gDisplays.push_back(display);
    RecordSlot<Slot>();
}
template <int Slot>
ModuleCallbacks::SlotFunction<Slot> Recorder() {
    if constexpr (ModuleCallbacks::TakesDisplay(Slot)) {
        return &RecordDisplaySlot<Slot>;
    } else {
        return &RecordSlot<Slot>;
    }
}
template <int... Slots>
void FillSlots(std::integer_sequence<int, Slots...>) {
    ((GetModuleCallbacks().At<Slots>() = Recorder<Slots>()), ...);
}

double gClock = 0;

size_t EngineThreadCount() {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        ++count;
    }
    return count;
}

uint64_t LiveAllocations() {
    MemoryManager& memory = GetMemoryManager();
    uint64_t count = 0;
    for (int i = 0; i < memory.GetAllocatorCount(); ++i) {
        count += memory.GetRegisteredAllocator(i)->GetAllocationCount();
    }
    return count;
}

class EngineCycleTest : public testing::Test {
public:
    void SetUp() override {
        std::filesystem::create_directories(folder / "Data");
        WriteData({});
    }
    void TearDown() override {
        ShutDown();
        GetModuleCallbacks() = ModuleCallbacks{};
        SetGraphicsDeviceHooks(savedDevice);
        SetScreenManagerHooks({});
        gTrace.clear();
    }

    std::string App() const { return folder.Path().string(); }
    std::string Data() const { return App() + "/Data"; }

    // The data is made by the engine, in a start-up of its own.
    void WriteData(const PlayerDataOptions& options) {
        std::filesystem::create_directories(folder / "Data");
        RuntimeInitialize();
        SetCurrentDirectoryPath(Data());
        CreatePathNamePersistentManager();
        InitializeEngine();
        EXPECT_TRUE(TestSupport::WritePlayerData(Data(), options));
        PlayerCleanup(true);
        RuntimeCleanup();
    }

    void Runtime() {
        RuntimeInitialize();
        log = std::make_unique<TestSupport::LogCapture>();
        running = true;
    }
    bool WithoutGraphics() { return PlayerInitEngineNoGraphics(Data().c_str(), App().c_str()); }
    // The whole start-up up to the first scene, with message handlers on every Transform.
    void Start(MessageHandlerFunction transformHandler = nullptr, const MessageIdentifier* message = nullptr) {
        Runtime();
        ASSERT_TRUE(WithoutGraphics()) << Console();
        if (transformHandler != nullptr) {
            GetMessageHandler().RegisterMessageHandler(kTransformClassID, *message, transformHandler, 0);
        }
        ASSERT_TRUE(PlayerInitEngineGraphics()) << Console();
        ResetAndLoadFirstScene();
        GetTimeManager().SetClockFunction([] { return gClock; });
    }
    void ShutDown() {
        if (!running) {
            return;
        }
        running = false;
        PlayerCleanup(true);
        log.reset();
        RuntimeCleanup();
    }
    std::string Console() const {
        std::string text;
        for (const auto& line : log->Console()) {
            text += line.text;
        }
        return text;
    }
    void StepClock(double seconds) { gClock += seconds; }

    TestSupport::TempFolder folder{"engine-cycle"};
    std::unique_ptr<TestSupport::LogCapture> log;
    bool running = false;
    GraphicsDeviceHooks savedDevice = GetGraphicsDeviceHooks();
};

// ---- Start-up and shutdown

TEST_F(EngineCycleTest, EachFailingStartUpStagePrintsItsLineAndAnswersFalse) {
    struct Case {
        const char* what;
        void (*prepare)(EngineCycleTest& test);
        bool graphics; // the failure comes from the graphics stage
        const char* console;
    };
    const Case cases[] = {
        {"no global managers", [](EngineCycleTest& test) { std::filesystem::remove_all(test.folder / "Data"); }, false,
         "No GlobalGameManagers file was found, quitting player!\n"},
        {"build settings slot holds a TagManager",
         [](EngineCycleTest& test) {
             PlayerDataOptions options;
             options.tagManagerAsBuildSettings = true;
             test.WriteData(options);
         },
         false,
         "PlayerInitEngineNoGraphics settings: Failed to load BuildSettings (internal index #10).\r\nMost likely data "
         "file is corrupted, or built with mismatching\r\neditor and platform support versions.\n"},
        {"GPU check refuses",
         [](EngineCycleTest& test) {
             test.WriteData({});
             GraphicsDeviceHooks device = GetGraphicsDeviceHooks();
             device.checkGpuSupported = [] { return EngineString("no shaders"); };
             SetGraphicsDeviceHooks(device);
         },
         true, "PlayerInitEngineGraphics: GPU not supported; no shaders\n"},
    };
    for (const Case& c : cases) {
        c.prepare(*this);
        Runtime();
        bool started = WithoutGraphics();
        EXPECT_EQ(started, c.graphics) << c.what;
        std::string expected = c.console;
        if (started) {
            log->Clear();
            EXPECT_FALSE(PlayerInitEngineGraphics()) << c.what;
            // The test's application folder has no built-in resources file, so the error shader and the
            // sprites' default material are missing.
            expected = std::string("Initialize engine version: 5.3.5z8\n"
                                   "The resource Internal-ErrorShader.shader could not be loaded from the resource "
                                   "file!\n"
                                   "The resource Sprites-Default.mat could not be loaded from the resource file!\n") +
                       c.console;
        }
        EXPECT_EQ(Console(), expected) << c.what;
        ShutDown();
        SetGraphicsDeviceHooks(savedDevice);
    }
}

TEST_F(EngineCycleTest, GlobalManagersOnlyInsideThePlayerArchiveStartThePlayer) {
    Runtime();
    ASSERT_TRUE(TestSupport::PackPlayerData(Data(), Data() + "/data.direv3d", true));
    ASSERT_FALSE(std::filesystem::exists(folder / "Data/globalgamemanagers"));
    static int loaded = 0;
    loaded = 0;
    CallbackArray_Register(GetGlobalCallbacks().managersLoaded, [] { ++loaded; });
    EXPECT_TRUE(WithoutGraphics()) << Console();
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(PlayerInitEngineGraphics()) << Console();
}

TEST_F(EngineCycleTest, AWholeCycleLeavesNothingBehindAndRunsAgain) {
    size_t threads = EngineThreadCount();
    // The graphics layer is given the main job queue at start-up and lets go of it before the queue goes.
    static std::vector<JobQueue*> given;
    static void (*installed)(JobQueue*) = savedDevice.setGraphicsJobQueue;
    ASSERT_NE(installed, nullptr);
    GraphicsDeviceHooks device = savedDevice;
    device.setGraphicsJobQueue = [](JobQueue* queue) {
        given.push_back(queue);
        installed(queue);
    };
    SetGraphicsDeviceHooks(device);
    for (int cycle = 0; cycle < 2; ++cycle) {
        given.clear();
        Start();
        JobQueue* mainQueue = GetJobQueue();
        EXPECT_EQ(given, (std::vector<JobQueue*>{mainQueue}));
        RuntimeScene* active = GetRuntimeSceneManager().GetActiveScene();
        ASSERT_NE(active, nullptr);
        std::vector<std::string> roots;
        for (Transform* root = active->FirstRoot(); root != nullptr; root = root->GetRootLinkInternal().next) {
            roots.emplace_back(root->GetGameObject().GetName());
        }
        std::sort(roots.begin(), roots.end());
        EXPECT_EQ(roots, (std::vector<std::string>{"Main", "Other"})) << "cycle " << cycle;
        EXPECT_NE(Console().find("Initialize engine version: 5.3.5z8\n"), std::string::npos);
        log->Clear();
        EXPECT_TRUE(InitializeEngineGraphics());
        EXPECT_EQ(Console(), "");
        for (int frame = 0; frame < 10; ++frame) {
            StepClock(0.016);
            PlayerLoop();
        }
        EXPECT_TRUE(PlayerCleanup(true));
        EXPECT_EQ(given, (std::vector<JobQueue*>{mainQueue, nullptr}));
        EXPECT_EQ(GetInstanceIDMap().Size(), 0u) << "cycle " << cycle;
        running = false;
        log.reset();
        RuntimeCleanup();
        EXPECT_EQ(EngineThreadCount(), threads) << "cycle " << cycle;
    }
}

// ---- Pause, focus and quit

TEST_F(EngineCycleTest, PauseChangesNotifyOnlyForRunningAndPaused) {
    Runtime();
    ASSERT_TRUE(WithoutGraphics());
    static std::vector<bool> notified;
    notified.clear();
    CallbackArray_Register(GetGlobalCallbacks().pauseChanged, [](bool paused) { notified.push_back(paused); });
    SetPlayerPause(2, true);
    SetPlayerPause(2, true);
    EXPECT_EQ(notified, (std::vector<bool>{true}));
    SetPlayerPause(1, true); // never over a full pause
    EXPECT_EQ(GetPlayerPause(), 2);
    SetPlayerPause(0, false);
    SetPlayerPause(1, true);
    EXPECT_EQ(GetPlayerPause(), 1);
    EXPECT_EQ(notified, (std::vector<bool>{true}));
}

int gQuitHeard = 0;

TEST_F(EngineCycleTest, AQuitCancelledByAComponentStopsOnlyAnUnforcedCleanup) {
    Start(
        [](Object*, int32_t, MessageData&) {
            ++gQuitHeard;
            GetInputManager().CancelQuit();
        },
        &kOnApplicationQuit);
    gQuitHeard = 0;
    EXPECT_FALSE(PlayerCleanup(false));
    EXPECT_EQ(GetPlayerPause(), 0);
    EXPECT_EQ(gQuitHeard, 2); // both roots
    PlayerLoop();             // still running
    EXPECT_TRUE(PlayerCleanup(true));
    running = false;
    log.reset();
    RuntimeCleanup();
}

std::vector<bool> gFocus;

TEST_F(EngineCycleTest, FocusReachesOnlyContentNewerThanTheOldFocusBehaviour) {
    for (const char* version : {"2.6.1f3", "2.6.2"}) {
        PlayerDataOptions options;
        options.contentVersion = version;
        WriteData(options);
        gFocus.clear();
        Start([](Object*, int32_t, MessageData& data) { gFocus.push_back(data.data != 0); }, &kOnApplicationFocus);
        NotifyApplicationFocus(true);
        if (std::string(version) == "2.6.2") {
            EXPECT_EQ(gFocus, (std::vector<bool>{true, true})) << version;
        } else {
            EXPECT_TRUE(gFocus.empty()) << version;
        }
        ShutDown();
    }
}

// ---- The frame

class PlayerFrameTest : public EngineCycleTest {
protected:
    void SetUp() override {
        EngineCycleTest::SetUp();
        Start();
        // Past the frames after the reset, whose time steps are nominal.
        for (int frame = 0; frame < 3; ++frame) {
            StepClock(0.1);
            PlayerLoop();
        }
        FillSlots(std::make_integer_sequence<int, ModuleCallbacks::kSlotCount>());
        gTrace.clear();
        gDisplays.clear();
    }
    // A frame at the same clock: time moves by the smallest step and no fixed step is due.
    void QuietFrame() { PlayerLoop(); }
    // A frame that ends half a fixed step after the steps-th due fixed step.
    void FrameWithFixedSteps(int steps) {
        const TimeManager& time = GetTimeManager();
        double due = time.GetFixedClock().currentTime + (steps + 0.5) * time.GetFixedDeltaTime();
        StepClock(due - time.GetDynamicClock().currentTime);
        PlayerLoop();
    }
    static size_t CountOf(int slot) { return size_t(std::count(gTrace.begin(), gTrace.end(), slot)); }
};

TEST_F(PlayerFrameTest, AFrameWithoutFixedStepsRunsTheSlotsInFrameOrder) {
    QuietFrame();
    const std::vector<int> order = {18, 17, 39, 34, 35, 19, 14, 30, 3,  7, 43, 0,  32, 23, 1,  26, 10, 27,
                                    36, 20, 38, 40, 24, 14, 15, 16, 22, 5, 21, 33, 29, 11, 12, 13, 42, 41};
    EXPECT_EQ(gTrace, order);
    EXPECT_EQ(gDisplays, (std::vector<int32_t>{0, 0})); // slots 13 and 42, for the main display
    EXPECT_EQ(gFixedStepsSeen, 0u);
}

TEST_F(PlayerFrameTest, DueFixedStepsRunTheFixedSlotsEachAndThePoseWriteOnce) {
    FrameWithFixedSteps(3);
    EXPECT_EQ(gFixedStepsSeen, 3u);
    EXPECT_EQ(CountOf(6), 1u);
    for (int slot : {31, 25, 37, 2, 8, 28}) {
        EXPECT_EQ(CountOf(slot), 3u) << slot;
    }
    EXPECT_EQ(CountOf(10), 4u); // each step and once after the updates
}

TEST_F(PlayerFrameTest, TheStoppedTimeSlotRunsOnlyWhenTimeStands) {
    for (auto [scale, runs] : {std::pair{0.0f, true}, std::pair{0.5f, false}}) {
        GetTimeManager().SetTimeScale(scale);
        gTrace.clear();
        QuietFrame();
        EXPECT_EQ(CountOf(4), runs ? 1u : 0u) << scale;
    }
}

TEST_F(PlayerFrameTest, FrameRateFollowsVerticalSyncOrTheTarget) {
    static float refresh = 60;
    ScreenManagerHooks screen{};
    screen.refreshRate = [] { return refresh; };
    SetScreenManagerHooks(screen);
    struct Case {
        int32_t vSync;
        float refresh;
        int32_t target;
        float rate;
        int32_t stored;
    };
    const Case cases[] = {
        {2, 60, -1, 30, 30}, {0, 60, -1, 1000, 0}, {1, 0, -1, 60, 60}, {0, 60, 2000, 1000, 0}, {0, 60, 30, 30, 0},
    };
    for (const Case& c : cases) {
        refresh = c.refresh;
        SetTargetFrameRate(c.target);
        GetQualitySettings()->SetVSyncCount(c.vSync);
        EXPECT_FLOAT_EQ(CalculateFrameRate(c.vSync), c.rate) << c.vSync << " " << c.refresh << " " << c.target;
        PlayerUpdateTime();
        EXPECT_EQ(GetTimeManager().GetVSyncFrameRate(), c.stored) << c.vSync << " " << c.refresh << " " << c.target;
    }
    SetTargetFrameRate(-1);
}

TEST_F(PlayerFrameTest, ThePointerIsInsideWithinTheScreensBoundsBothIncluded) {
    static std::vector<bool> told;
    ScreenManagerHooks screen{};
    screen.setPointerInside = [](bool inside) { told.push_back(inside); };
    SetScreenManagerHooks(screen);
    const std::pair<Vector2f, bool> cases[] = {
        {{0, 0}, true},      {{1280, 720}, true},   {{640, 360}, true},
        {{-0.5f, 5}, false}, {{1280.5f, 5}, false}, {{5, 720.5f}, false},
    };
    for (const auto& [position, inside] : cases) {
        told.clear();
        GetInputManager().SetMousePosition(position);
        UpdatePointerInsideScreen();
        EXPECT_EQ(told, (std::vector<bool>{inside})) << position.x << ", " << position.y;
    }
}

TEST_F(PlayerFrameTest, ADownloadThatGotItsLastPartIsReadyAfterTheNextFrame) {
    TestSupport::FakeBundleStreamScope fake;
    CachedBundleDownload* download = CachedBundleDownload::Create("https://cdn.test/b.direv3d", Hash128(), 0, false);
    const char bytes[4] = {};
    download->Feed(bytes, sizeof(bytes), true);
    EXPECT_FALSE(download->IsDone());
    QuietFrame();
    EXPECT_TRUE(download->IsReady());
    EXPECT_FALSE(download->IsPending());
    download->Release();
}

TEST_F(PlayerFrameTest, ANestedFrameIsRefusedOnceEachAfterItsTimeStep) {
    gNestedCalls = 2;
    log->Clear();
    QuietFrame();
    EXPECT_EQ(log->Count("An abnormal situation has occurred: the PlayerLoop internal function has been called "
                         "recursively. Please contact Customer Support with a sample project so that we can "
                         "reproduce the problem and troubleshoot it."),
              1u);
    EXPECT_EQ(CountOf(18), 2u);
    EXPECT_EQ(CountOf(17), 2u);
    EXPECT_EQ(gTrace.back(), 41); // the outer frame went to its end
    gTrace.clear();
    QuietFrame(); // and left the frame open for the next one
    EXPECT_EQ(gTrace.back(), 41);
}

TEST_F(PlayerFrameTest, ALostDeviceSkipsRenderingEveryFrameWhileUpdatesGoOn) {
    TestSupport::RecordingGfxDevice device;
    device.validState = false;
    device.recovers = false;
    log->Clear();
    for (int frame = 0; frame < 3; ++frame) {
        QuietFrame();
    }
    EXPECT_EQ(log->Count("Skipped rendering frame because GfxDevice is in invalid state (device lost)"), 3u);
    EXPECT_EQ(CountOf(23), 3u);
    EXPECT_EQ(CountOf(5) + CountOf(29) + CountOf(13), 0u);

    device.recovers = true;
    device.calls.clear();
    gTrace.clear();
    QuietFrame();
    EXPECT_EQ(device.calls, (std::vector<std::string>{"recover", "beginFrame", "endFrame", "present"}));
    EXPECT_EQ(CountOf(13), 1u); // recovered while rendering, after the physics and director checks
    gTrace.clear();
    QuietFrame();
    EXPECT_EQ(CountOf(5) + CountOf(29) + CountOf(13), 3u);
}

TEST_F(PlayerFrameTest, FramesOfAnEmptySceneAllocateNothingOfTheirOwn) {
    GetModuleCallbacks() = ModuleCallbacks{};
    QuietFrame();
    uint64_t before = LiveAllocations();
    for (int frame = 0; frame < 100; ++frame) {
        QuietFrame();
    }
    EXPECT_EQ(LiveAllocations(), before);
}

// ---- The headless player

TEST_F(EngineCycleTest, TheHeadlessPlayerRunsItsFramesOrSaysWhyNot) {
    auto run = [this](std::vector<std::string> arguments) {
        SetPlatformFolders({App(), App() + "/documents", App() + "/caches", App() + "/library"});
        arguments.insert(arguments.begin(), App() + "/vesprin");
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        testing::internal::CaptureStdout();
        int status = RunHeadlessPlayer(int(arguments.size()), argv.data());
        return std::pair{status, testing::internal::GetCapturedStdout()};
    };
    auto [status, output] = run({"-batchmode", "-frames", "5"});
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("5 of 5 frames run"), std::string::npos) << output;

    EXPECT_EQ(run({"-batchmode", "-frames", "x"}).first, 2);

    std::filesystem::remove_all(folder / "Data");
    std::tie(status, output) = run({"-batchmode", "-frames", "5"});
    EXPECT_EQ(status, 1);
    EXPECT_NE(output.find("engine intialization failed\n"), std::string::npos) << output;
}

} // namespace
