// The platform shell's launch, activation, deferred start, pause protocol and frames, run headless in
// this process on player data the engine writes, with recording step hooks.
#include "Classes/DirevAppController.h"
#include "Classes/DirevEntryPoints.h"
#include "Classes/DirevMain.h"
#include "Classes/DirevView.h"
#include "Classes/PendingPlatformEvents.h"
#include "Classes/ShellStepHooks.h"
#include "Classes/UncaughtException.h"
#include "Platform/Metal/MetalShellServices.h"
#include "Platform/Shell/DeviceServices.h"
#include "Platform/Shell/EAGLContext.h"
#include "Platform/Shell/NotificationCenter.h"
#include "Platform/Shell/PlatformFolders.h"
#include "Platform/Shell/ShellRunLoop.h"
#include "Platform/Shell/SystemVersion.h"
#include "Runtime/Managers/BuildSettings.h"
#include "Runtime/Managers/PlayerSettings.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Player/ModuleCallbacks.h"
#include "Runtime/Player/PlayerHooks.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/SceneManager/PersistentManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/ApplicationFolders.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/VirtualFileSystem/FileHelpers.h"
#include "Tests/Support/GLESFixture.h"
#include "Tests/Support/PlayerDataWriter.h"
#include "Tests/Support/TempFolder.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Death tests start a fresh copy of this program: a forked child of a process whose engine threads may
// hold locks could hang.
const bool gThreadsafeDeathTests = [] {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    return true;
}();

std::vector<std::string> gSteps;
std::vector<std::string> gAssertions;
int gPreferenceSyncs = 0;
bool gSnapshotMade = false;

// The application folder with "Data" written by the engine, once for the process (the shell keeps
// its bundle path for the life of the process).
const std::string& AppFolder() {
    static TestSupport::TempFolder* folder = [] {
        auto* made = new TestSupport::TempFolder("app-shell");
        std::string data = (made->Path() / "Data").string();
        std::filesystem::create_directories(data);
        RuntimeInitialize();
        SetCurrentDirectoryPath(data);
        CreatePathNamePersistentManager();
        InitializeEngine();
        TestSupport::PlayerDataOptions options;
        options.contentVersion = "2.6.2"; // focus messages reach scripts from this version on
        EXPECT_TRUE(TestSupport::WritePlayerData(data, options));
        PlayerCleanup(true);
        RuntimeCleanup();
        return made;
    }();
    static const std::string path = folder->Path().string();
    return path;
}

#define RECORD(name) [] { gSteps.push_back(name); }

ShellStepHooks RecordingSteps() {
    ShellStepHooks steps = {};
    steps.beginGeneratingDeviceOrientationNotifications = RECORD("L3 orientation notifications");
    steps.setAutorotationMask = [](int32_t mask) { gSteps.push_back("L5 mask " + std::to_string(mask)); };
    steps.requestOrientation = [](int32_t o) { gSteps.push_back("L5 orientation " + std::to_string(o)); };
    steps.initializeForAPI = [](int32_t api) { gSteps.push_back("L6 api " + std::to_string(api)); };
    steps.createDirevView = RECORD("L8 view");
    steps.initializeDisplayManager = RECORD("L9 display manager");
    steps.createUI = RECORD("L10 UI");
    steps.initializeKeyboard = RECORD("L12 keyboard");
    steps.initRenderingGLES = RECORD("S2 init rendering");
    steps.recreateGLESSurface = RECORD("S2 surface");
    steps.startMotionSensors = RECORD("S2 sensors");
    steps.resetInputStores = [](int32_t frame) { gSteps.push_back("S2 input stores " + std::to_string(frame)); };
    steps.updateDisplayListInDirev = RECORD("S3 display list");
    steps.showGameUI = RECORD("S5 game UI");
    steps.beginDisplayFrame = RECORD("frame");
    steps.presentDisplays = RECORD("present");
    steps.createSnapshotView = [] {
        gSnapshotMade = true;
        return new ShellView();
    };
    return steps;
}

class RecordingController : public DirevAppController {
public:
    void PreStartDirev() override { gSteps.push_back("L11 pre-start"); }
};

// What the game objects heard, as "pause 1", "focus 0", ... (once per broadcast: only the first
// receiver is listened to) and "update" for each frame's script update.
std::vector<std::string> gHeard;
Object* gListener = nullptr;

void Hear(const char* what, Object* receiver, MessageData& data) {
    if (gListener == nullptr) {
        gListener = receiver;
    }
    if (receiver == gListener) {
        gHeard.push_back(std::string(what) + (data.data != 0 ? " 1" : " 0"));
    }
}

class AppShellTest : public testing::Test {
protected:
    void SetUp() override {
        SetPlatformFolders(
            {AppFolder(), AppFolder() + "/documents", AppFolder() + "/caches", AppFolder() + "/library"});
        gSteps.clear();
        gAssertions.clear();
        gHeard.clear();
        gListener = nullptr;
        gPreferenceSyncs = 0;
        gSnapshotMade = false;
        SetPlatformAssertionHandler([](const char* description) { gAssertions.push_back(description); });
        SetShellStepHooks(RecordingSteps());
        PlatformShellHooks shell = {};
        shell.deliverPendingApplicationEvents = &DirevDeliverPendingPlatformEvents;
        shell.notifyFrameRateChange = &DirevFramerateChangeCallback;
        shell.syncPreferences = [] { ++gPreferenceSyncs; };
        SetPlatformShellHooks(shell);
        RegisterAppDelegateClass("RecordingController",
                                 [] { return std::unique_ptr<DirevAppController>(new RecordingController()); });
    }
    void TearDown() override {
        DirevShutdownPlayer();
        controller.reset();
        GetMainRunLoop().Reset();
        GetModuleCallbacks() = ModuleCallbacks{};
        SetShellStepHooks({});
        SetPlatformShellHooks({});
        SetPlatformAssertionHandler(nullptr);
        EAGLContext::SetCreatorForTests(nullptr);
        SetMetalFrameworkEnabled(false);
        SetSystemVersion(nullptr);
        ClearPendingPlatformEvents();
        appReady = startScheduled = wasPausedExternally = didResignActive = gfxInited = inSurfaceRepaint = false;
        pauseMessageQueued = false;
    }

    void StartProcess(std::vector<std::string> options) {
        arguments = {AppFolder() + "/vesprin"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        argv.clear();
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        SetSystemVersionFlags();
        DirevStartProcess(int(arguments.size()), argv.data());
        controller = CreateAppDelegate("RecordingController");
        SetAppController(controller.get());
    }
    // The launch, with the game objects' pause and focus messages and the frames' updates recorded.
    void Launch() {
        testing::internal::CaptureStdout();
        controller->DidFinishLaunchingWithOptions({});
        launchOutput = testing::internal::GetCapturedStdout();
        GetMessageHandler().RegisterMessageHandler(
            kTransformClassID, kOnApplicationPause,
            [](Object* receiver, int32_t, MessageData& data) { Hear("pause", receiver, data); }, 0);
        GetMessageHandler().RegisterMessageHandler(
            kTransformClassID, kOnApplicationFocus,
            [](Object* receiver, int32_t, MessageData& data) { Hear("focus", receiver, data); }, 0);
        GetModuleCallbacks().At<3>() = [] { gHeard.push_back("update"); };
    }
    // Launch, first activation and the deferred start on the next run-loop turn.
    void StartRunning() {
        StartProcess({"-batchmode"});
        Launch();
        controller->DidBecomeActive();
        GetMainRunLoop().RunOnce();
        ASSERT_TRUE(appReady);
        gHeard.clear();
        gSteps.clear();
    }
    size_t Count(const std::vector<std::string>& list, const std::string& item) {
        return size_t(std::count(list.begin(), list.end(), item));
    }

    std::vector<std::string> arguments;
    std::vector<char*> argv;
    std::unique_ptr<DirevAppController> controller;
    std::string launchOutput;
};

// ---- Launch and the deferred start

TEST_F(AppShellTest, LaunchRunsInOrderAndTheFirstActivationSchedulesTheStartOnce) {
    StartProcess({"-batchmode"});
    Launch();
    EXPECT_EQ(launchOutput, "-> applicationDidFinishLaunching()\n");
    ASSERT_NE(controller->Window(), nullptr);
    EXPECT_EQ(controller->Window()->Frame().width, GetMainScreen().bounds.width);
    // Every autorotation setting is on and the default orientation is auto-rotation (4 -> request 5).
    EXPECT_EQ(gSteps,
              (std::vector<std::string>{"L3 orientation notifications", "L5 mask 15", "L5 orientation 5", "L6 api 0",
                                        "L8 view", "L9 display manager", "L10 UI", "L11 pre-start", "L12 keyboard"}));
    gSteps.clear();

    // Before the start ran, activations touch neither focus nor pause.
    controller->DidBecomeActive();
    controller->DidBecomeActive();
    EXPECT_TRUE(startScheduled);
    EXPECT_FALSE(appReady);
    EXPECT_TRUE(gHeard.empty());
    EXPECT_EQ(GetPlayerPause(), 0);
    EXPECT_TRUE(gSteps.empty());

    EXPECT_EQ(GetMainRunLoop().RunOnce(), 1u);
    EXPECT_TRUE(appReady);
    EXPECT_TRUE(gfxInited);
    std::vector<std::string> start(gSteps.begin(), gSteps.begin() + 7);
    EXPECT_EQ(start, (std::vector<std::string>{"S2 init rendering", "S2 surface", "S2 sensors", "S2 input stores 1",
                                               "S3 display list", "S5 game UI", "frame"}));
    ASSERT_NE(controller->DisplayLink(), nullptr);
    EXPECT_TRUE(controller->DisplayLink()->IsAddedToRunLoop());
    // Showing the game draws one frame that is not presented, then the repaint that is.
    EXPECT_EQ(gHeard, (std::vector<std::string>{"update", "update", "focus 1"}));
    EXPECT_FALSE(GetMainRunLoop().HasPendingWork());

    controller->StartDirev();
    EXPECT_EQ(gAssertions,
              (std::vector<std::string>{"[DirevAppController startDirev:] called after Direv has been initialized"}));
}

TEST_F(AppShellTest, ObsoleteHooksOfASubclassAssertAtInit) {
    RegisterAppDelegateClass("OldController",
                             [] { return std::unique_ptr<DirevAppController>(new DirevAppController()); },
                             {"createDirevViewImpl", "createViewHierarchy"});
    EXPECT_NE(CreateAppDelegate("OldController"), nullptr);
    EXPECT_EQ(gAssertions, (std::vector<std::string>{
                               "createDirevViewImpl is deprecated and will not be called. Override createDirevView",
                               "createViewHierarchy is deprecated and will not be implemented. Use createUI"}));
    EXPECT_EQ(CreateAppDelegate("NoSuchController"), nullptr);
}

// ---- Pause protocol

TEST_F(AppShellTest, ResigningPausesInsideOneLastFrameAndActivationResumes) {
    StartRunning();
    controller->WillResignActive();
    // Focus goes, then the queued pause reaches scripts inside the repaint, before its update.
    EXPECT_EQ(gHeard, (std::vector<std::string>{"focus 0", "pause 1", "update"}));
    EXPECT_EQ(GetPlayerPause(), 2);
    EXPECT_EQ(gPreferenceSyncs, 1);
    EXPECT_TRUE(didResignActive);
    EXPECT_FALSE(pauseMessageQueued);

    // Inactive: ticks draw nothing.
    gHeard.clear();
    gSteps.clear();
    EXPECT_TRUE(controller->DisplayLink()->Tick());
    EXPECT_TRUE(gSteps.empty());
    ShellView root;
    controller->SetRootView(&root);
    GetMainRunLoop().RunOnce();
    ASSERT_NE(controller->SnapshotView(), nullptr);
    EXPECT_EQ(controller->SnapshotView()->Superview(), &root);

    controller->DidBecomeActive();
    EXPECT_EQ(controller->SnapshotView(), nullptr);
    EXPECT_TRUE(root.Subviews().empty());
    EXPECT_EQ(GetPlayerPause(), 0);
    EXPECT_EQ(gHeard, (std::vector<std::string>{"focus 1"})); // the resume waits for the next frame
    controller->DisplayLink()->Tick();
    EXPECT_EQ(gHeard, (std::vector<std::string>{"focus 1", "pause 0", "update"}));
}

TEST_F(AppShellTest, APlayerPausedBeforeResigningStaysPaused) {
    StartRunning();
    controller->SetPaused(true); // the property sends at once
    EXPECT_EQ(gHeard, (std::vector<std::string>{"pause 1"}));
    EXPECT_EQ(gPreferenceSyncs, 1);
    gHeard.clear();
    controller->WillResignActive();
    EXPECT_TRUE(wasPausedExternally);
    EXPECT_EQ(gHeard, (std::vector<std::string>{"focus 0"}));
    controller->DidBecomeActive();
    EXPECT_EQ(GetPlayerPause(), 2);
    EXPECT_EQ(gHeard, (std::vector<std::string>{"focus 0", "focus 1"}));
    // A paused player's tick runs no engine frame.
    gSteps.clear();
    controller->DisplayLink()->Tick();
    EXPECT_EQ(Count(gSteps, "frame"), 0u);
}

TEST_F(AppShellTest, ActivationBeforeThePostedBlockLeavesNoSnapshot) {
    StartRunning();
    controller->WillResignActive();
    controller->DidBecomeActive();
    GetMainRunLoop().RunOnce();
    EXPECT_FALSE(gSnapshotMade);
    EXPECT_EQ(controller->SnapshotView(), nullptr);
}

TEST_F(AppShellTest, ABackgroundBehaviourOtherThanSuspendKeepsThePlayerRunning) {
    StartRunning();
    GetPlayerSettings()->iosAppInBackgroundBehavior = 2;
    controller->WillResignActive();
    EXPECT_EQ(GetPlayerPause(), 0);
    EXPECT_EQ(gHeard, (std::vector<std::string>{"focus 0"}));
    gSteps.clear();
    controller->DisplayLink()->Tick();
    EXPECT_TRUE(gSteps.empty()); // frames still stop while inactive
}

TEST_F(AppShellTest, ATickNeverReentersARunningFrame) {
    StartRunning();
    static DirevAppController* running = nullptr;
    static int nestedTicks = 0;
    running = controller.get();
    nestedTicks = 0;
    GetModuleCallbacks().At<3>() = [] { nestedTicks += running->DisplayLink()->Tick() ? 1 : 0; };
    EXPECT_TRUE(controller->DisplayLink()->Tick());
    EXPECT_EQ(nestedTicks, 0);
    EXPECT_FALSE(controller->DisplayLink()->IsPaused());
}

TEST_F(AppShellTest, QueuedPauseMessagesAreDeliveredOnceInOrder) {
    StartRunning();
    RaisePendingPauseMessage(false);
    RaisePendingPauseMessage(true);
    RaisePendingPauseMessage(true);
    controller->DisplayLink()->Tick();
    controller->DisplayLink()->Tick();
    EXPECT_EQ(gHeard, (std::vector<std::string>{"pause 1", "pause 0", "update", "update"}));
}

// ---- Rendering API and frame interval

TEST_F(AppShellTest, TheRenderingApiFollowsTheBuildListAndWhatTheDeviceGives) {
    StartProcess({});
    DirevStartEngineNoGraphics(AppFolder().c_str());
    controller->RenderingAPI();
    EXPECT_EQ(gAssertions, (std::vector<std::string>{"[DirevAppController renderingAPI] called before "
                                                     "[DirevAppController selectRenderingApi]"}));
    struct Case {
        std::vector<int32_t> list;
        bool metal;
        const char* version;
        bool contexts;
        int32_t api;
    };
    const Case cases[] = {
        {{16, 11, 8}, false, "9.1", true, 3},  {{16, 11, 8}, true, "9.1", true, 4}, {{16, 11, 8}, true, "7.1", true, 3},
        {{5, 7}, false, "9.1", true, 2},       {{}, false, "9.1", true, 2},         {{11, 8}, false, "6.1", true, 2},
        {{16, 11, 8}, false, "9.1", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.list.size() << " APIs, Metal " << c.metal << ", system " << c.version);
        ResetRenderingSelection();
        GetBuildSettings()->m_GraphicsAPIs.clear();
        for (int32_t id : c.list) {
            GetBuildSettings()->m_GraphicsAPIs.push_back(id);
        }
        SetMetalFrameworkEnabled(c.metal);
        SetSystemVersion(c.version);
        SetSystemVersionFlags();
        EAGLContext::SetCreatorForTests(c.contexts ? [](int32_t) { return true; } : [](int32_t) { return false; });
        controller->SelectRenderingAPI();
        EXPECT_EQ(DirevSelectedRenderingAPI(), c.api);
        EXPECT_EQ(DirevGetMetalBundle() != nullptr, c.api == 4);
        EXPECT_EQ(DirevGetMasterEAGLContext() != nullptr, c.api == 2 || c.api == 3);
    }
    gAssertions.clear();
    controller->SelectRenderingAPI();
    EXPECT_TRUE(gAssertions.empty()); // nothing was selected by the last case
    EAGLContext::SetCreatorForTests([](int32_t) { return true; });
    controller->SelectRenderingAPI();
    controller->SelectRenderingAPI();
    EXPECT_EQ(gAssertions, (std::vector<std::string>{"[DirevAppController selectRenderingApi] called twice"}));
}

TEST_F(AppShellTest, WithoutAnyContextTheStartEndsWithStatusOne) {
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            StartProcess({});
            EAGLContext::SetCreatorForTests([](int32_t) { return false; });
            controller->DidFinishLaunchingWithOptions({});
            controller->StartDirev();
        },
        testing::ExitedWithCode(1), "   gfx device intialization failed\n");
}

TEST_F(AppShellTest, TheFrameIntervalDividesTheRefresh) {
    StartRunning();
    ShellDisplayLink& link = *controller->DisplayLink();
    EXPECT_EQ(link.GetFrameInterval(), 2); // the engine's initial target of -1 gives 30
    struct Case {
        int32_t rate;
        int32_t interval;
    };
    for (const Case& c :
         {Case{0, 1}, Case{-1, 1}, Case{1, 60}, Case{30, 2}, Case{45, 1}, Case{60, 1}, Case{120, 1}, Case{20, 3}}) {
        SetTargetFrameRate(c.rate);
        EXPECT_EQ(link.GetFrameInterval(), c.interval) << c.rate;
        EXPECT_EQ(DirevAcceptsInputBetweenFrames(), c.interval == 1 && GetProcessorCount() > 1) << c.rate;
    }
    for (int32_t rate : {0, -1}) {
        SetTargetFrameRate(rate);
        controller->CreateDisplayLink();
        EXPECT_EQ(controller->DisplayLink()->GetFrameInterval(), 2) << rate;
    }
    // One processor never takes input between frames; two do at interval 1.
    SetProcessorCountForTests(1);
    SetTargetFrameRate(60);
    EXPECT_FALSE(DirevAcceptsInputBetweenFrames());
    SetProcessorCountForTests(2);
    SetTargetFrameRate(60);
    EXPECT_TRUE(DirevAcceptsInputBetweenFrames());
    SetProcessorCountForTests(0);
    SetTargetFrameRate(-1);
}

TEST_F(AppShellTest, TheSystemLogHookIsInstalledOnlyWhenOutputIsNotAFile) {
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    TestSupport::TempFolder folder("console-hook");
    const std::string path = (folder.Path() / "out.txt").string();
    FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    dup2(fileno(file), STDOUT_FILENO);
    const bool onFile = InstallSystemLogHookUnlessOutputIsAFile();
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    dup2(pipeEnds[1], STDOUT_FILENO);
    const bool onPipe = InstallSystemLogHookUnlessOutputIsAFile();
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    std::fclose(file);
    DirevInstallConsoleHook(nullptr);
    EXPECT_FALSE(onFile);
    EXPECT_TRUE(onPipe);
}

TEST_F(AppShellTest, DidRotateAfterANeededRebuildDrawsAFrameOnlyWhenReadyAndRunning) {
    StartRunning();
    DirevView view(ShellRect{0, 0, 320, 480}, 1.0f);
    auto frames = [] { return std::count(gSteps.begin(), gSteps.end(), std::string("frame")); };
    view.SetFrame({0, 0, 480, 320});
    view.LayoutSubviews();
    ASSERT_TRUE(view.NeedsRecreate());
    view.DidRotate();
    EXPECT_EQ(frames(), 1);
    EXPECT_FALSE(view.NeedsRecreate());
    view.DidRotate(); // nothing to rebuild
    EXPECT_EQ(frames(), 1);

    controller->SetPaused(true);
    view.SetFrame({0, 0, 320, 480});
    view.LayoutSubviews();
    view.DidRotate();
    EXPECT_EQ(frames(), 1);
    controller->SetPaused(false);

    appReady = false;
    view.SetFrame({0, 0, 480, 320});
    view.LayoutSubviews();
    view.DidRotate();
    EXPECT_EQ(frames(), 1);
}

// ---- The window form

void Push(uint32_t type, uint8_t windowEvent = 0) {
    SDL_Event event{};
    event.type = type;
    event.window.event = windowEvent;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

TEST_F(AppShellTest, TheWindowFormTurnsSdlEventsIntoTheLifeCycle) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    StartRunning();
    ShellWindowApplication window;
    ASSERT_TRUE(window.Open("Vesprin", 64, 64)) << SDL_GetError();
    window.MarkActive();
    Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);
    Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST); // no change: nothing
    Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED);
    Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED);
    Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED);
    Push(SDL_APP_LOWMEMORY);
    std::vector<std::string> posted;
    uint64_t token = GetDefaultNotificationCenter().AddObserver(
        "", [&](const std::string& name, const void*, const void*) { posted.push_back(name); });
    testing::internal::CaptureStdout();
    window.PumpEvents(*controller);
    GetDefaultNotificationCenter().RemoveObserver(token);
    EXPECT_EQ(posted, (std::vector<std::string>{
                          kUIApplicationWillResignActiveNotification, kUIApplicationDidEnterBackgroundNotification,
                          kUIApplicationWillEnterForegroundNotification, kUIApplicationDidBecomeActiveNotification,
                          kUIApplicationDidReceiveMemoryWarningNotification}));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "-> applicationWillResignActive()\n-> applicationDidEnterBackground()\n"
              "-> applicationWillEnterForeground()\n-> applicationDidBecomeActive()\n"
              "WARNING -> applicationDidReceiveMemoryWarning()\n");
    EXPECT_EQ(GetPlayerPause(), 0);

    // Frames on the display link until the limit, then the application terminates.
    gSteps.clear();
    EXPECT_EQ(window.Run(*controller, GetMainRunLoop(), 3, nullptr, nullptr), 3);
    EXPECT_EQ(Count(gSteps, "frame"), 3u);
    EXPECT_TRUE(window.HasTerminated());
    EXPECT_FALSE(DirevIsProcessStarted());
    window.Close();

    // Closing the window: SDL's quit.
    StartRunning();
    ASSERT_TRUE(window.Open("Vesprin", 64, 64));
    Push(SDL_QUIT);
    testing::internal::CaptureStdout();
    EXPECT_EQ(window.Run(*controller, GetMainRunLoop(), 0, nullptr, nullptr), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "-> applicationWillTerminate()\n");
    EXPECT_FALSE(DirevIsProcessStarted());
}

// ---- Queries of the engine

TEST_F(AppShellTest, EngineQueriesOfTheShell) {
    StartProcess({"-batchmode", "-no-extensions"});
    EXPECT_FALSE(DirevIsGLExtensionSupported("GL_OES_depth24"));
    EXPECT_TRUE(DirevDisplayUsesMainRenderLoop(0));
    EXPECT_FALSE(DirevDisplayUsesMainRenderLoop(1));
    EXPECT_EQ(RododOzavudInitFlag(), 1);
    const char* const* fonts = DirevPlatformFallbackFonts();
    size_t count = 0;
    while (fonts[count] != nullptr) {
        ++count;
    }
    EXPECT_EQ(count, 16u);
    EXPECT_STREQ(fonts[0], "Hiragino Kaku Gothic ProN");
    EXPECT_STREQ(fonts[15], ".LastResort");
}

TEST_F(AppShellTest, AnOpenGLES2ExtensionCountsOnlyAsAWholeName) {
    StartProcess({"-batchmode"});
    TestSupport::GLESDevice device(kGfxRendererOpenGLES20, 2);
    ASSERT_TRUE(device.IsCreated());
    ASSERT_EQ(device.Api().GetLevel(), kGlLevelES2);
    std::string extensions = device.Api().GetExtensionString().c_str();
    std::string first = extensions.substr(0, extensions.find(' '));
    ASSERT_GT(first.size(), 4u) << extensions;
    EXPECT_TRUE(DirevIsGLExtensionSupported(first.c_str()));
    EXPECT_FALSE(DirevIsGLExtensionSupported(first.substr(0, first.size() - 1).c_str()));
    EXPECT_FALSE(DirevIsGLExtensionSupported("GL_VESPRIN_no_such_extension"));
}

// ---- Uncaught exceptions and the process stop

void ThrowUncaught() {
    try {
        throw std::runtime_error("frame failed");
    } catch (...) {
        std::terminate();
    }
}

TEST(UncaughtExceptionTest, IsLoggedThenHandedToThePreviousHandler) {
    EXPECT_EXIT(
        {
            std::set_terminate([] {
                std::fputs("previous handler ran\n", stderr);
                std::_Exit(3);
            });
            InstallUncaughtExceptionHandler();
            InstallUncaughtExceptionHandler();
            ThrowUncaught();
        },
        testing::ExitedWithCode(3),
        "Uncaught exception: std::runtime_error: frame failed\n(.|\n)*previous handler ran");
    EXPECT_DEATH(
        {
            InstallUncaughtExceptionHandler();
            ThrowUncaught();
        },
        "Uncaught exception: std::runtime_error: frame failed");
}

TEST(UncaughtExceptionTest, StopProcessTrapsAfterItsHook) {
    EXPECT_EXIT(StopProcess(), testing::KilledBySignal(SIGILL), "");
    EXPECT_EXIT(
        {
            SetStopProcessHook([] {
                std::fputs("stop hook\n", stderr);
                std::_Exit(4);
            });
            StopProcess();
        },
        testing::ExitedWithCode(4), "stop hook");
}

} // namespace
