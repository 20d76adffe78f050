#pragma once

// The engine's game-centre service: it loads the game-centre framework once, signs the local player in,
// loads players, achievements and scores, shows the game-centre views, and hands every result to the
// script class GameCenterPlatform by calling its static methods by name, directly (the calling thread
// attached to the script runtime) or through a queue that the player loop drains, one entry per frame.
// It is reached only through its internal calls (GameCenterInternalCalls.h).

#include "Platform/GameKit/GameKit.h"
#include "Platform/ScriptRuntime/ScriptGCHandle.h"
#include "Runtime/Vela/ScriptingInvocation.h"

#include <atomic>
#include <cstdint>
#include <mutex>

class Texture2D;
class ScriptDomain;

// Loads the framework at most once per process and resolves its classes into their slots.
void LoadGameKit();
// The class getters: each runs the loader first while its slot is still empty.
bool GetGKLocalPlayerClass();
bool GetGKPlayerClass();
bool GetGKScoreClass();
bool GetGKAchievementClass();
bool GetGKAchievementDescriptionClass();
bool GetGKLeaderboardClass();
bool GetGKGameCenterViewControllerClass();
// The loaded framework; null when it is missing.
GameKit::GameKitFramework* GetGameKit();

struct GameCenterState {
    bool available = false; // decided once, at creation
    // Guards localUserImage: completions replace it on other threads.
    std::mutex imageMutex;
    ScriptGCHandle localUserImage = 0; // strong handle to a script texture object, or 0

    // The stored image (may be null).
    System::Object* GetLocalUserImage();
    void SetLocalUserImage(System::Object* image);
};
// Created on first use, never destroyed.
GameCenterState& GetGameCenterState();

// Calls the static method of GameCenterPlatform by name; a foreign thread is attached for the call and
// the call is dropped when it cannot be. Nothing is called when the class has no such method.
void InvokeGameCenterPlatform(const char* method, ScriptingArguments& arguments);
void InvokeGameCenterPlatform(const char* method);
void InvokeGameCenterPlatformInt(const char* method, int32_t value);

// Runs `work` with the calling thread attached to the script runtime (at once on the main thread);
// false when no attachment slot was free and `work` did not run.
template <class F>
bool WithScriptThread(F&& work);
bool AttachGameCenterThread();
void DetachGameCenterThread();
template <class F>
bool WithScriptThread(F&& work) {
    if (!AttachGameCenterThread()) {
        return false;
    }
    work();
    DetachGameCenterThread();
    return true;
}

// The queued channel. The value -1000 calls the method without an argument.
constexpr int32_t kGameCenterNoArgument = -1000;
void QueueGameCenterCallback(const char* method, int32_t value);
void QueueGameCenterCallbackNoArg(const char* method);
// Main thread, once per frame: delivers the front entry, if any.
void DrainGameCenterCallbacks();
// Entries waiting (for tests).
size_t GetGameCenterQueueLength();

// Images: engine Texture2D objects made from code, handed over as their script objects.
Texture2D* MakeBlankPlayerImage();
Texture2D* MakeTextureFromImage(const GameKit::GKImage& image);
// The player image of a photo result (G3): the photo when one came, else a blank image.
Texture2D* MakePlayerImage(const GameKit::GKImageRef& photo, const GameKit::GKErrorRef& error);
System::Object* TextureScriptObject(Texture2D* texture);

// The shell services the views need, filled by the platform shell at start-up. Any member may be null:
// no root view controller then presents nothing.
struct GameCenterShellHooks {
    GameKit::GameKitViewHost* (*rootViewController)();
    // Reports the player's focus (the player's SetPlayerFocus); null uses NotifyApplicationFocus.
    void (*setPlayerFocus)(bool focus);
};
void SetGameCenterShellHooks(const GameCenterShellHooks& hooks);
// The shell's root view controller as a view host (the hook's answer; null without one).
GameKit::GameKitViewHost* GameCenterRootViewHost();
void SetPlayerFocus(bool focus);

// Forgets the loader's attempt, the state, the queue and every cache (for tests only).
void ResetGameCenterServiceForTests();
