#include "Runtime/Player/PlayerLoop.h"

#include "Runtime/AssetBundles/BackgroundJobQueue.h"
#include "Runtime/Files/CachedBundleDownload.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Managers/BuildSettings.h"
#include "Runtime/Managers/DelayedCallManager.h"
#include "Runtime/Managers/GameManager.h"
#include "Runtime/Managers/GraphicsDeviceHooks.h"
#include "Runtime/Managers/InputManager.h"
#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Managers/QualitySettings.h"
#include "Runtime/Managers/TimeManager.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/ScriptingObjectBridge.h"
#include "Runtime/Player/GUIEventManager.h"
#include "Runtime/Player/MainThreadTaskQueue.h"
#include "Runtime/Player/ModuleCallbacks.h"
#include "Runtime/Player/PlayerHooks.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Player/SendMessageQueue.h"
#include "Runtime/SceneManager/PreloadManager.h"
#include "Runtime/Threads/Clock.h"

#include <cmath>

namespace {

bool gInFrame = false;
bool gFrameRendered = false;
bool gPresentedOnce = false;
FrameTimingStats gTiming{};

// Adds the ticks from its construction to its end to one total.
class TimedBlock {
public:
    explicit TimedBlock(uint64_t& total) : m_Total(total), m_Start(GetTicks()) {}
    ~TimedBlock() { m_Total += GetTicks() - m_Start; }
    TimedBlock(const TimedBlock&) = delete;
    TimedBlock& operator=(const TimedBlock&) = delete;

private:
    uint64_t& m_Total;
    uint64_t m_Start;
};

void Call(void (*function)()) {
    if (function != nullptr) {
        function();
    }
}

template <int Number, typename... Args>
void Slot(Args... args) {
    GetModuleCallbacks().Call<Number>(args...);
}

bool DeviceIsValid() {
    auto isValid = GetGraphicsDeviceHooks().isValidState;
    return isValid == nullptr || isValid();
}

int32_t DevicePresentMode() {
    auto atFrameEnd = GetGraphicsDeviceHooks().presentsAtFrameEnd;
    return atFrameEnd == nullptr || atFrameEnd() ? 1 : 0;
}

void ResetDeviceFrameStats() {
    Call(GetGraphicsDeviceHooks().resetFrameStats);
}

void UpdateDelayedCalls(int32_t mask) {
    if (auto* calls = static_cast<DelayedCallManager*>(GetManagerFromTable(kDelayedCallManager))) {
        TimedBlock timed(gTiming.delayedCalls);
        calls->Update(mask);
    }
}

InputManager* InputOrNull() {
    return static_cast<InputManager*>(GetManagerFromTable(kInputManager));
}

void NetworkUpdate() {
    for (int32_t slot : {kNetworkManager, kMasterServerInterface}) {
        if (auto* manager = dynamic_cast<GameManager*>(GetManagerFromTable(slot))) {
            manager->NetworkUpdate();
        }
    }
}

void FixedStepLoop(bool playing) {
    uint32_t steps = 0;
    TimeManager* time = GetTimeManagerPtr();
    while (time != nullptr && time->StepFixed()) {
        ++steps;
        if (!playing) {
            continue;
        }
        Slot<31>();
        if (steps == 1) {
            Slot<6>();
        }
        {
            TimedBlock timed(gTiming.fixedBehaviourUpdate);
            GetFixedBehaviourManager().Update();
            Slot<25>();
        }
        {
            TimedBlock timed(gTiming.animation);
            Slot<10>();
        }
        Slot<37>();
        {
            TimedBlock timed(gTiming.physics);
            Slot<2>();
            Slot<8>();
        }
        Slot<28>();
        UpdateDelayedCalls(DelayedCallManager::kRunFixedStep);
    }
    gTiming.fixedStepCount = steps;
}

} // namespace

const FrameTimingStats& GetFrameTimingStats() {
    return gTiming;
}

void ResetPlayerLoopStateForTests() {
    gInFrame = gFrameRendered = gPresentedOnce = false;
    gTiming = {};
}

float CalculateFrameRate(int32_t vSyncCount) {
    float rate;
    if (vSyncCount >= 1) {
        float refresh = GetScreenRefreshRate();
        if (refresh <= 0) {
            refresh = 60.0f;
        }
        rate = refresh / static_cast<float>(vSyncCount);
    } else {
        rate = static_cast<float>(GetTargetFrameRate());
    }
    if (rate <= 0 || rate > 1000.0f) {
        rate = 1000.0f;
    }
    return rate;
}

void PlayerUpdateTime() {
    QualitySettings* quality = GetQualitySettings();
    int32_t vSyncCount = quality != nullptr ? quality->GetCurrent().vSyncCount : 0;
    float rate = CalculateFrameRate(vSyncCount);
    if (TimeManager* time = GetTimeManagerPtr()) {
        time->SetVSyncFrameRate(vSyncCount >= 1 ? static_cast<int32_t>(rate) : 0);
        time->Update();
    }
}

void UpdatePointerInsideScreen() {
    InputManager* input = InputOrNull();
    auto setInside = GetScreenManagerHooks().setPointerInside;
    if (input == nullptr || setInside == nullptr) {
        return;
    }
    Vector2f position = input->GetMousePosition();
    bool inside = position.x >= 0 && position.x <= static_cast<float>(GetScreenWidth()) && position.y >= 0 &&
                  position.y <= static_cast<float>(GetScreenHeight());
    setInside(inside);
}

void RenderGUIForDisplay(int32_t display) {
    const GraphicsDeviceHooks& device = GetGraphicsDeviceHooks();
    bool sRGBWrite = device.getSRGBWrite != nullptr && device.getSRGBWrite();
    if (device.setSRGBWrite != nullptr) {
        device.setSRGBWrite(false);
    }
    Slot<42>(display);
    if (device.setSRGBWrite != nullptr) {
        device.setSRGBWrite(sRGBWrite);
    }
}

void RenderFrame() {
    const GraphicsDeviceHooks& device = GetGraphicsDeviceHooks();
    if (!DeviceIsValid() && (device.handleInvalidState == nullptr || !device.handleInvalidState())) {
        ReportLogMessage("Skipped rendering frame because GfxDevice is in invalid state (device lost)", 0, __FILE__,
                         1254, kLogModeLog, 0, 0, 0);
        return;
    }
    const PlayerGraphicsHooks& graphics = GetPlayerGraphicsHooks();
    Call(graphics.renderOffscreenCameras);
    Call(graphics.setActiveRenderTextureNone);
    if (device.isInsideFrame != nullptr && !device.isInsideFrame()) {
        Call(device.beginFrame);
    }
    auto displayCount = GetPlatformShellHooks().displayCount;
    int32_t displays = displayCount != nullptr ? displayCount() : 1;
    // Only the main display is drawn.
    if (displays >= 1) {
        if (graphics.renderCameras != nullptr) {
            graphics.renderCameras(0);
        }
        Slot<13>(0);
        RenderGUIForDisplay(0);
    }
    Call(device.finishRendering);
    Call(graphics.setActiveRenderTextureNone);
    gFrameRendered = true;
}

void EndOfFrame() {
    UpdateDelayedCalls(DelayedCallManager::kRunEndOfFrame);
    Slot<41>();
}

void PresentFrame() {
    const GraphicsDeviceHooks& device = GetGraphicsDeviceHooks();
    if (device.setProjectionFlipY != nullptr) {
        device.setProjectionFlipY(false);
    }
    Call(device.presentFrame);
    gFrameRendered = false;
    gTiming = {};
}

void PresentAfterRender(int32_t presentMode) {
    if (presentMode == 1 || !gPresentedOnce) {
        PresentFrame();
    }
    gPresentedOnce = true;
}

void PlayerLoop(bool performRendering) {
    PlayerUpdateTime();
    const GraphicsDeviceHooks& device = GetGraphicsDeviceHooks();
    if (device.asyncUploadTimeSlice != nullptr) {
        QualitySettings* quality = GetQualitySettings();
        int32_t slice = quality != nullptr ? quality->GetCurrent().asyncUploadTimeSlice : 2;
        int32_t size = quality != nullptr ? quality->GetCurrent().asyncUploadBufferSize : 4;
        device.asyncUploadTimeSlice(slice, size);
    }
    Slot<18>();
    Slot<17>();
    if (gInFrame) {
        ReportLogMessage("An abnormal situation has occurred: the PlayerLoop internal function has been called "
                         "recursively. Please contact Customer Support with a sample project so that we can reproduce "
                         "the problem and troubleshoot it.",
                         0, __FILE__, 1443, kLogModeError, 0, 0, 0);
        return;
    }
    gInFrame = true;
    Slot<39>();

    int32_t presentMode = DevicePresentMode();
    Slot<34>();
    Slot<35>();
    GetBackgroundJobQueue().RunMainThreadCompletions();
    UpdatePointerInsideScreen();
    bool playing = IsPlayModeActive();
    if (presentMode == 0) {
        if (gFrameRendered) {
            PresentFrame();
        }
        ResetDeviceFrameStats();
    }
    // Downloads whose bundle got all its bytes become ready before finished loads are integrated.
    CompletePendingBundleDownloads();
    if (PreloadManager* preload = GetPreloadManagerIfExists()) {
        preload->IntegrateOnMainThread();
    }
    const PlayerGraphicsHooks& graphics = GetPlayerGraphicsHooks();
    Call(graphics.updateRendererVisibility);
    if (graphics.ageTemporaryTextures != nullptr) {
        graphics.ageTemporaryTextures(15);
    }
    Slot<19>();
    Slot<14>();
    InputManager* input = InputOrNull();
    if (playing && input != nullptr) {
        input->InputUpdate();
    }
    UpdateDelayedCalls(DelayedCallManager::kRunFrameStart);
    TimeManager* time = GetTimeManagerPtr();
    if (time != nullptr && std::fabs(time->GetTimeScale()) <= 0.000001f) {
        Slot<4>();
    }
    Call(GetPlatformShellHooks().deliverPendingApplicationEvents);
    RunMainThreadTasks();
    // What the finaliser thread handed over since the last frame, before any script runs this frame.
    ReleaseQueuedScriptCoroutines();
    Slot<30>();

    FixedStepLoop(playing);
    if (playing) {
        Slot<3>();
        Slot<7>();
    }
    bool textFieldInput = input != nullptr && input->GetTextFieldInput();
    Slot<43>();
    BuildSettings* build = GetBuildSettings();
    if (playing && build != nullptr && build->usesOnMouseEvents) {
        ScriptingSendMouseEvents(1);
    }
    Slot<0>();
    Slot<32>();
    {
        TimedBlock timed(gTiming.behaviourUpdate);
        GetBehaviourManager().Update();
        Slot<23>();
    }
    UpdateDelayedCalls(DelayedCallManager::kRunUpdatePass);
    Slot<1>();
    if (playing) {
        {
            TimedBlock timed(gTiming.animation);
            Slot<26>();
            Slot<10>();
            Slot<27>();
        }
        NetworkUpdate();
        Slot<36>();
    }
    Slot<20>();
    {
        TimedBlock timed(gTiming.behaviourUpdate);
        GetLateBehaviourManager().Update();
        Slot<38>();
        Slot<40>();
        Slot<24>();
    }
    UpdateDelayedCalls(DelayedCallManager::kRunUpdatePass);
    Slot<14>();
    Slot<15>();
    Slot<16>();
    Slot<22>();
    if (DeviceIsValid()) {
        Slot<5>();
    }
    Slot<21>();
    Call(graphics.updateProceduralMaterials);
    Call(graphics.syncParticleJobsAndUpdateRenderers);
    if (graphics.updateTreeWind != nullptr) {
        TimeManager* clock = GetTimeManagerPtr();
        graphics.updateTreeWind(clock != nullptr ? clock->GetCurTime() : 0.0);
    }
    Slot<33>();
    {
        TimedBlock timed(gTiming.skinnedMeshes);
        if (DeviceIsValid()) {
            Call(graphics.updateAllSkinnedMeshes);
        }
    }
    DeliverQueuedSendMessages();
    GetUpdateManager().Update();
    if (DeviceIsValid()) {
        Slot<29>();
    }
    Slot<11>();
    RunMainThreadJobGroup();
    Slot<12>();
    {
        // Presenting clears the totals, this one's included: the block adds to the fresh record.
        uint64_t start = GetTicks();
        if (performRendering) {
            RenderFrame();
        }
        EndOfFrame();
        Call(graphics.processShaderQueues);
        Call(device.endFrame);
        if (performRendering) {
            PresentAfterRender(presentMode);
        }
        gTiming.rendering += GetTicks() - start;
    }
    Call(graphics.clearPerFrameSceneEntries);
    auto applyResolution = GetScreenManagerHooks().applyPendingResolution;
    if (applyResolution != nullptr && applyResolution()) {
        gFrameRendered = gPresentedOnce = false;
    }
    if (input != nullptr) {
        input->ClearFrameState();
    }
    if (GUIEventManager* events = GetGUIEventManager()) {
        events->Clear();
    }
    Call(graphics.updateMaterialPropertySheets);
    if (input != nullptr && input->GetTextFieldInput() && !textFieldInput) {
        input->ResetInputState();
    }
    GetMemoryManager().FrameMaintenance(false);
    Call(GetPlatformShellHooks().deliverQueuedPlatformScriptCall);
    if (device.notifyDynamicVBOFrame != nullptr && graphics.nextDynamicGeometryFrame != nullptr) {
        device.notifyDynamicVBOFrame(graphics.nextDynamicGeometryFrame());
    }
    if (presentMode == 1) {
        ResetDeviceFrameStats();
    }
    gInFrame = false;
}
