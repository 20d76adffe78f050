#pragma once

#include "Runtime/Managers/GameManager.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

// Which screen shapes the player offers.
struct AspectRatios {
    bool others = true;
    bool ratio4x3 = true;
    bool ratio5x4 = true;
    bool ratio16x10 = true;
    bool ratio16x9 = true;

    static const char* GetTypeString() { return "AspectRatios"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The resettable fields of the player settings, with their defaults. Most are stored only so that
// the serialized form stays complete; the reserved ones belong to consoles this player never runs on.
struct PlayerSettingsFields {
    bool AndroidProfiler = false;
    int32_t defaultScreenOrientation = 4;
    int32_t targetDevice = 2;
    bool useOnDemandResources = false;
    int32_t accelerometerFrequency = 60; // Hz
    EngineString companyName;
    EngineString productName;
    PPtr<Object> defaultCursor; // a texture
    Vector2f cursorHotspot{0.0f, 0.0f};
    bool reservedFlag = false;
    PPtr<Object> m_VirtualRealitySplashScreen; // a texture
    int32_t defaultScreenWidth = 1024;
    int32_t defaultScreenHeight = 768;
    int32_t defaultScreenWidthWeb = 960;
    int32_t defaultScreenHeightWeb = 600;
    int32_t m_RenderingPath = 1;       // 0..3
    int32_t m_MobileRenderingPath = 1; // read by cameras
    int32_t m_ActiveColorSpace = 0;    // 0 gamma, 1 linear
    bool m_MTRendering = true;
    bool m_MobileMTRendering = false;
    bool m_Stereoscopic3D = false;
    int32_t iosShowActivityIndicatorOnLoading = -1;
    int32_t androidShowActivityIndicatorOnLoading = -1;
    int32_t iosAppInBackgroundBehavior = 0;
    int32_t displayResolutionDialog = 1;
    bool iosAllowHTTPDownload = true;
    bool m_ShowDirevSplashScreen = true; // the engine splash during the first seconds (stored last)
    bool allowedAutorotateToPortrait = true;
    bool allowedAutorotateToPortraitUpsideDown = true;
    bool allowedAutorotateToLandscapeRight = true;
    bool allowedAutorotateToLandscapeLeft = true;
    bool useOSAutorotation = true;
    bool use32BitDisplayBuffer = true;
    bool disableDepthAndStencilBuffers = false;
    bool defaultIsFullScreen = true;
    bool defaultIsNativeResolution = true;
    bool runInBackground = false;
    bool captureSingleScreen = false;
    bool overrideIPodMusic = false;
    bool prepareIOSForRecording = false;
    bool submitAnalytics = true;
    bool usePlayerLog = true;
    bool bakeCollisionMeshes = false;
    bool forceSingleInstance = false;
    bool resizableWindow = false;
    bool useMacAppStoreValidation = false;
    bool gpuSkinning = false;
    bool xboxPIXTextureCapture = false;
    bool xboxEnableAvatar = false;
    bool xboxEnableKinect = false;
    bool xboxEnableKinectAutoTracking = false;
    bool xboxEnableFitness = false;
    bool visibleInBackground = false;
    bool allowFullscreenSwitch = true;
    int32_t macFullscreenMode = 2;
    int32_t d3d9FullscreenMode = 1;
    int32_t d3d11FullscreenMode = 1;
    uint32_t xboxSpeechDB = 0;
    bool xboxEnableHeadOrientation = false;
    bool xboxEnableGuest = false;
    bool xboxEnablePIXSampling = false;
    bool xboxEnableEnableRenderThreadRunsJobs = false;
    bool handheldReserved[3] = {false, true, false};
    bool uiUse16BitDepthBuffer = false;
    bool ignoreAlphaClear = false;
    int32_t xboxOneResolution = 0;
    int32_t xboxOneVelaLoggingLevel = 0;
    PPtr<Object> ps3SplashScreen; // a texture
    int32_t videoMemoryForVertexBuffers = 0;
    int32_t psp2PowerMode = 0;
    bool psp2AcquireBGM = true;
    int32_t consoleReservedValues[2] = {0, 1};
    bool consoleReservedFlags[6] = {false, false, false, false, false, true};
    int32_t consoleReservedMode = 0;
    EngineString bundleIdentifier{"com.Company.ProductName"};
    EngineString bundleVersion{"1.0"};
    dynamic_array<PPtr<Object>> preloadedAssets{kMemManager};
    bool metroEnableIndependentInputSource = false;
    bool metroEnableLowLatencyPresentationAPI = false;
    bool xboxOneDisableKinectGpuReservation = false;
    bool virtualRealitySupported = false;
    EngineString cloudProjectId;
    EngineString projectName;
    EngineString organizationId;
    bool cloudEnabled = false;
};

// The build's player configuration. Manager table slot 0.
class PlayerSettings : public GlobalGameManager, public PlayerSettingsFields {
public:
    static constexpr int32_t kClassID = kPlayerSettingsClassID;
    static constexpr const char* kClassName = "PlayerSettings";

    PlayerSettings(MemoryLabel label, ObjectCreationMode mode);

    int32_t GetClassID() const override { return kClassID; }
    // The engine's active colour space is answered by the player settings while they exist.
    void CleanupBeforeDestroy() override;
    void AfterLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    // Every default of the field table; the aspect ratios keep their values.
    void Reset() override;
    void SmartReset() override {}
    DECLARE_OBJECT_TRANSFER()

    // Former names of stored fields, for the tolerant reader; from class initialisation.
    static void InitializeClass();
    // Installs the default cursor when the manager exists.
    static void PostInitializeClass(void* argument);

    // 0 portrait, 1 portrait upside down, 2 landscape right, 3 landscape left.
    bool IsOrientationAllowed(int32_t index) const;
    // m_ActiveColorSpace when the device supports it, else gamma (0).
    int32_t GetDesiredColorSpace() const;
    int32_t GetMobileRenderingPath() const { return m_MobileRenderingPath; }
    bool GetSubmitAnalytics() const { return submitAnalytics; }

    // Makes defaultCursor with cursorHotspot the current and default cursor.
    void InstallDefaultCursor() const;

    AspectRatios m_SupportedAspectRatios; // set at construction only
};

// Manager table slot 0; null before the global managers are loaded.
PlayerSettings* GetPlayerSettings();

// The process-wide cursor record: nothing else in the player reads it.
struct CursorState {
    int32_t currentTexture = 0; // instance identifier, 0 = none
    Vector2f currentHotspot{0.0f, 0.0f};
    int32_t defaultTexture = 0;
    Vector2f defaultHotspot{0.0f, 0.0f};
};
const CursorState& GetCursorState();
