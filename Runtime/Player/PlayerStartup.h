#pragma once

#include "Runtime/Utilities/AdsIdHandler.h"
#include "Runtime/Utilities/EngineString.h"

#include <cstdint>
#include <string>

class LoadSceneOperation;
class WWW;

// The engine's version text, printed at graphics start-up.
extern const char* const kEngineVersion;
// The player data file names.
extern const char* const kPlayerDataArchiveName;
extern const char* const kGlobalGameManagersName;
extern const char* const kGlobalGameManagersAssetsName;

// Keeps what the hardware report sends: the advertising identifier only while tracking is enabled (an
// empty text otherwise, so nothing identifying reaches the report) and the report's two requests. The
// platform shell makes the report and releases it (Classes/HardwareInfoReporter.cpp). Main thread.
class HardwareInfoReporter : public IAdsIdListener {
public:
    HardwareInfoReporter() = default;
    virtual ~HardwareInfoReporter() = default;

    void OnAdsIdReceived(const EngineString& identifier, bool trackingEnabled, const EngineString& error) override;

    // At graphics start-up: registers the pause check on the first call, then posts the device report
    // once per installation when the statistics are wanted and a service host is set.
    void SendReport();
    // At player clean-up: releases both requests and removes the pause check.
    void Shutdown();
    // The pause-callback list's entry: true on pause, false on resume. A resume 30 minutes or more
    // after the last pause change posts the short update.
    static void OnPauseChanged(bool paused);

    // [0] the report, kept until shutdown; [1] the last update, released before the next. May be null.
    WWW* requests[2] = {nullptr, nullptr};
    EngineString adsIdentifier;
    bool trackingEnabled = false;
};
HardwareInfoReporter& GetHardwareInfoReporter();

// Process start-up, before the command line is read: main thread, memory, file system, static
// initialisation. Does nothing when already done.
void RuntimeInitialize();
// The engine without graphics: data folder, persistent manager, classes and services, the player data
// archive and the global managers. False after one console line when a stage fails.
bool PlayerInitEngineNoGraphics(const char* dataFolder, const char* applicationFolder);
bool InitializeEngine();
// Once the graphics device exists: job system, built-in resources, shaders, the managers' assets, the
// hardware report. False after one console line when a stage fails.
bool PlayerInitEngineGraphics();
bool InitializeEngineGraphics();
// An empty active scene, then the first scene of the build, loaded synchronously.
void ResetAndLoadFirstScene();
// After that load: empty when the first scene's files were read, else one line naming the file that was
// missing or unreadable.
std::string FirstSceneLoadFailure();
// The operation when asynchronous (the caller holds one reference), else null after the load.
LoadSceneOperation* LoadFirstScene(bool asynchronous);
void RegisterBuiltinResourceFiles(const char* applicationFolder);

// 0 running, 1 paused softly, 2 paused.
void SetPlayerPause(int32_t state, bool notify);
int32_t GetPlayerPause();
void NotifyApplicationFocus(bool hasFocus);
// True when the quit proceeds.
bool NotifyApplicationQuit(bool force);
// True when the player was shut down; false when a script cancelled an unforced quit.
bool PlayerCleanup(bool force);
void RuntimeCleanup();
bool IsRuntimeInitialized();

int32_t GetTargetFrameRate();
void SetTargetFrameRate(int32_t rate);
