#include "Runtime/Platform/GameCenter/GameCenterService.h"

#include "Runtime/Platform/GameCenter/GameCenterInternal.h"

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Graphics/Texture/ImageLoading.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Vela/CommonScriptingClasses.h"
#include "Runtime/Vela/ScriptObjectServices.h"
#include "Runtime/Vela/ScriptingWrappers.h"

#include <deque>

namespace {

constexpr const char* kGameKitPath = "/System/Library/Frameworks/GameKit.framework";
constexpr int32_t kPlayerImageSize = 76;
constexpr int32_t kImageFormat = 5; // ARGB32

enum ClassSlot {
    kLocalPlayer,
    kPlayer,
    kScore,
    kAchievement,
    kAchievementDescription,
    kLeaderboard,
    kViewController,
    kClassSlotCount
};
constexpr const char* kClassNames[kClassSlotCount] = {"GKLocalPlayer",
                                                      "GKPlayer",
                                                      "GKScore",
                                                      "GKAchievement",
                                                      "GKAchievementDescription",
                                                      "GKLeaderboard",
                                                      "GKGameCenterViewController"};

std::mutex gLoadMutex;
bool gLoadAttempted = false;
std::atomic<GameKit::GameKitFramework*> gFramework{nullptr};
std::atomic<bool> gClassSlots[kClassSlotCount];

std::atomic<ScriptDomain*> gDomain{nullptr};
std::atomic<GameCenterState*> gState{nullptr};

struct QueueEntry {
    const char* method; // static text
    int32_t value;
};
std::recursive_mutex gQueueMutex;
std::deque<QueueEntry> gQueue;

GameCenterShellHooks gShellHooks{};
std::mutex gHooksMutex;

bool ClassSlot(ClassSlot slot) {
    if (!gClassSlots[slot].load(std::memory_order_acquire)) {
        LoadGameKit();
    }
    return gClassSlots[slot].load(std::memory_order_acquire);
}

ScriptClass* PlatformClass() {
    return GetCommonScriptingClasses().Class(kCommonGameCenterPlatform);
}

void Invoke(const char* method, ScriptingArguments* arguments) {
    ScriptClass* klass = PlatformClass();
    if (klass == nullptr || method == nullptr) {
        return;
    }
    WithScriptThread([&] {
        ScriptingInvocation invocation(klass, method);
        if (invocation.method == nullptr) {
            return;
        }
        if (arguments != nullptr) {
            invocation.Arguments() = *arguments;
        }
        invocation.Invoke();
    });
}

} // namespace

void LoadGameKit() {
    std::lock_guard<std::mutex> lock(gLoadMutex);
    if (gLoadAttempted) {
        return;
    }
    if (GameKit::GameKitFramework* framework = GameKit::LoadGameKitBundle(kGameKitPath)) {
        for (int slot = 0; slot < kClassSlotCount; ++slot) {
            gClassSlots[slot].store(framework->HasClass(kClassNames[slot]), std::memory_order_release);
        }
        gFramework.store(framework, std::memory_order_release);
    }
    gLoadAttempted = true;
}

bool GetGKLocalPlayerClass() {
    return ClassSlot(kLocalPlayer);
}
bool GetGKPlayerClass() {
    return ClassSlot(kPlayer);
}
bool GetGKScoreClass() {
    return ClassSlot(kScore);
}
bool GetGKAchievementClass() {
    return ClassSlot(kAchievement);
}
bool GetGKAchievementDescriptionClass() {
    return ClassSlot(kAchievementDescription);
}
bool GetGKLeaderboardClass() {
    return ClassSlot(kLeaderboard);
}
bool GetGKGameCenterViewControllerClass() {
    return ClassSlot(kViewController);
}

GameKit::GameKitFramework* GetGameKit() {
    LoadGameKit();
    return gFramework.load(std::memory_order_acquire);
}

System::Object* GameCenterState::GetLocalUserImage() {
    std::lock_guard<std::mutex> lock(imageMutex);
    return ScriptGCHandleGetTarget(localUserImage);
}

void GameCenterState::SetLocalUserImage(System::Object* image) {
    ScriptGCHandle made = ScriptGCHandleNew(image);
    ScriptGCHandle old;
    {
        std::lock_guard<std::mutex> lock(imageMutex);
        old = localUserImage;
        localUserImage = made;
    }
    ScriptGCHandleFree(old);
}

GameCenterState& GetGameCenterState() {
    if (GameCenterState* state = gState.load(std::memory_order_acquire)) {
        return *state;
    }
    // Internal calls come on the main thread, so only one creates the state.
    auto* state = new GameCenterState();
    if (gDomain.load() == nullptr) {
        gDomain.store(ScriptRuntime::GetRootDomain());
    }
    gState.store(state, std::memory_order_release);
    state->available = GetGKLocalPlayerClass();
    return *state;
}

bool AttachGameCenterThread() {
    if (CurrentThreadIsMainThread()) {
        return true;
    }
    ScriptDomain* domain = gDomain.load();
    if (domain == nullptr) {
        domain = ScriptRuntime::GetRootDomain();
    }
    return AttachScriptThread(domain) != 0;
}

void DetachGameCenterThread() {
    if (!CurrentThreadIsMainThread()) {
        DetachScriptThread();
    }
}

void InvokeGameCenterPlatform(const char* method, ScriptingArguments& arguments) {
    Invoke(method, &arguments);
}

void InvokeGameCenterPlatform(const char* method) {
    Invoke(method, nullptr);
}

void InvokeGameCenterPlatformInt(const char* method, int32_t value) {
    ScriptingArguments arguments;
    arguments.AddInt(value);
    Invoke(method, &arguments);
}

void QueueGameCenterCallback(const char* method, int32_t value) {
    std::lock_guard<std::recursive_mutex> lock(gQueueMutex);
    gQueue.push_back(QueueEntry{method, value});
}

void QueueGameCenterCallbackNoArg(const char* method) {
    QueueGameCenterCallback(method, kGameCenterNoArgument);
}

void DrainGameCenterCallbacks() {
    // Held while the script method runs; recursive, so a method that queues again does not block.
    std::lock_guard<std::recursive_mutex> lock(gQueueMutex);
    if (gQueue.empty()) {
        return;
    }
    QueueEntry entry = gQueue.front();
    if (entry.method != nullptr) {
        if (entry.value == kGameCenterNoArgument) {
            InvokeGameCenterPlatform(entry.method);
        } else {
            InvokeGameCenterPlatformInt(entry.method, entry.value);
        }
    }
    gQueue.pop_front();
}

size_t GetGameCenterQueueLength() {
    std::lock_guard<std::recursive_mutex> lock(gQueueMutex);
    return gQueue.size();
}

namespace {

Texture2D* NewRuntimeTexture() {
    // Made with no instance identifier, the factory registers it with a run-time one.
    auto* texture = static_cast<Texture2D*>(ProduceObject(kTexture2DClassID, 0, kMemTexture, kCreateObjectDefault));
    texture->Reset();
    texture->AfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return texture;
}

} // namespace

Texture2D* MakeBlankPlayerImage() {
    Texture2D* texture = NewRuntimeTexture();
    texture->InitTexture(kPlayerImageSize, kPlayerImageSize, kImageFormat, 0, 1);
    return texture;
}

Texture2D* MakeTextureFromImage(const GameKit::GKImage& image) {
    Texture2D* texture = NewRuntimeTexture();
    const auto width = static_cast<int32_t>(image.width);
    const auto height = static_cast<int32_t>(image.height);
    // The texture's own check decides on the size (and reports one out of range).
    if (texture->InitTexture(width, height, kImageFormat, 0, 1)) {
        LoadImage(*texture, image.pngData.data(), static_cast<uint32_t>(image.pngData.size()), false, false);
    }
    return texture;
}

Texture2D* MakePlayerImage(const GameKit::GKImageRef& photo, const GameKit::GKErrorRef&) {
    return photo != nullptr ? MakeTextureFromImage(*photo) : MakeBlankPlayerImage();
}

System::Object* TextureScriptObject(Texture2D* texture) {
    return texture == nullptr ? nullptr : GetOrCreateManagedWrapper(*texture);
}

void SetGameCenterShellHooks(const GameCenterShellHooks& hooks) {
    std::lock_guard<std::mutex> lock(gHooksMutex);
    gShellHooks = hooks;
}

GameKit::GameKitViewHost* GameCenterRootViewHost() {
    GameCenterShellHooks hooks;
    {
        std::lock_guard<std::mutex> lock(gHooksMutex);
        hooks = gShellHooks;
    }
    return hooks.rootViewController != nullptr ? hooks.rootViewController() : nullptr;
}

void SetPlayerFocus(bool focus) {
    GameCenterShellHooks hooks;
    {
        std::lock_guard<std::mutex> lock(gHooksMutex);
        hooks = gShellHooks;
    }
    if (hooks.setPlayerFocus != nullptr) {
        hooks.setPlayerFocus(focus);
    } else {
        NotifyApplicationFocus(focus);
    }
}

void ResetGameCenterServiceForTests() {
    {
        std::lock_guard<std::mutex> lock(gLoadMutex);
        gLoadAttempted = false;
        gFramework.store(nullptr);
        for (auto& slot : gClassSlots) {
            slot.store(false);
        }
    }
    if (GameCenterState* state = gState.exchange(nullptr)) {
        state->SetLocalUserImage(nullptr);
        delete state;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(gQueueMutex);
        gQueue.clear();
    }
    ResetGameCenterPlayersForTests();
    ResetGameCenterAchievementsForTests();
}
