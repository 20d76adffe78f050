#include "Runtime/Managers/PlayerSettings.h"

#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Managers/GraphicsDeviceHooks.h"
#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Serialize/FieldRenameRegistry.h"

#include <algorithm>

namespace {

CursorState gCursor;

constexpr uint32_t kHotspotMeta = 0x200000;
constexpr const char* kTexturePPtr = "PPtr<Texture2D>";

int32_t DesiredColorSpaceOfManager() {
    PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr ? settings->GetDesiredColorSpace() : -1;
}

} // namespace

template <class TransferFunction>
void AspectRatios::Transfer(TransferFunction& transfer) {
    transfer.Transfer(ratio4x3, "4:3");
    transfer.Transfer(ratio5x4, "5:4");
    transfer.Transfer(ratio16x10, "16:10");
    transfer.Transfer(ratio16x9, "16:9");
    transfer.Transfer(others, "Others");
    transfer.Align();
}

PlayerSettings::PlayerSettings(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {
    SetDesiredColorSpaceFunction(&DesiredColorSpaceOfManager);
}

void PlayerSettings::CleanupBeforeDestroy() {
    SetDesiredColorSpaceFunction(nullptr);
    GlobalGameManager::CleanupBeforeDestroy();
}

void PlayerSettings::Reset() {
    static_cast<PlayerSettingsFields&>(*this) = PlayerSettingsFields();
}

template <class TransferFunction>
void PlayerSettings::Transfer(TransferFunction& transfer) {
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(8);
    transfer.Transfer(AndroidProfiler, "AndroidProfiler");
    transfer.Align();
    transfer.Transfer(defaultScreenOrientation, "defaultScreenOrientation");
    transfer.Transfer(targetDevice, "targetDevice");
    transfer.Transfer(useOnDemandResources, "useOnDemandResources");
    transfer.Align();
    transfer.Transfer(accelerometerFrequency, "accelerometerFrequency");
    transfer.Align();
    transfer.Transfer(companyName, "companyName");
    transfer.Transfer(productName, "productName");
    transfer.TransferWithTypeString(defaultCursor, "defaultCursor", kTexturePPtr);
    transfer.Transfer(cursorHotspot, "cursorHotspot", kHotspotMeta);
    transfer.Transfer(reservedFlag, "m_ReservedFlag");
    transfer.Align();
    transfer.TransferWithTypeString(m_VirtualRealitySplashScreen, "m_VirtualRealitySplashScreen", kTexturePPtr);
    transfer.Transfer(defaultScreenWidth, "defaultScreenWidth");
    transfer.Transfer(defaultScreenHeight, "defaultScreenHeight");
    transfer.Transfer(defaultScreenWidthWeb, "defaultScreenWidthWeb");
    transfer.Transfer(defaultScreenHeightWeb, "defaultScreenHeightWeb");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_MobileRenderingPath, "m_MobileRenderingPath");
    transfer.Transfer(m_ActiveColorSpace, "m_ActiveColorSpace");
    transfer.Transfer(m_MTRendering, "m_MTRendering");
    transfer.Transfer(m_MobileMTRendering, "m_MobileMTRendering");
    transfer.Transfer(m_Stereoscopic3D, "m_Stereoscopic3D");
    transfer.Align();
    transfer.Transfer(iosShowActivityIndicatorOnLoading, "iosShowActivityIndicatorOnLoading");
    transfer.Transfer(androidShowActivityIndicatorOnLoading, "androidShowActivityIndicatorOnLoading");
    transfer.Transfer(iosAppInBackgroundBehavior, "iosAppInBackgroundBehavior");
    transfer.Transfer(displayResolutionDialog, "displayResolutionDialog");
    transfer.Transfer(iosAllowHTTPDownload, "iosAllowHTTPDownload");
    transfer.Transfer(allowedAutorotateToPortrait, "allowedAutorotateToPortrait");
    transfer.Transfer(allowedAutorotateToPortraitUpsideDown, "allowedAutorotateToPortraitUpsideDown");
    transfer.Transfer(allowedAutorotateToLandscapeRight, "allowedAutorotateToLandscapeRight");
    transfer.Transfer(allowedAutorotateToLandscapeLeft, "allowedAutorotateToLandscapeLeft");
    transfer.Transfer(useOSAutorotation, "useOSAutorotation");
    transfer.Transfer(use32BitDisplayBuffer, "use32BitDisplayBuffer");
    transfer.Transfer(disableDepthAndStencilBuffers, "disableDepthAndStencilBuffers");
    transfer.Align();
    transfer.Transfer(defaultIsFullScreen, "defaultIsFullScreen");
    transfer.Transfer(defaultIsNativeResolution, "defaultIsNativeResolution");
    transfer.Transfer(runInBackground, "runInBackground");
    transfer.Transfer(captureSingleScreen, "captureSingleScreen");
    transfer.Transfer(overrideIPodMusic, "Override IPod Music");
    transfer.Transfer(prepareIOSForRecording, "Prepare IOS For Recording");
    transfer.Transfer(submitAnalytics, "submitAnalytics");
    transfer.Transfer(usePlayerLog, "usePlayerLog");
    transfer.Transfer(bakeCollisionMeshes, "bakeCollisionMeshes");
    transfer.Transfer(forceSingleInstance, "forceSingleInstance");
    transfer.Transfer(resizableWindow, "resizableWindow");
    transfer.Transfer(useMacAppStoreValidation, "useMacAppStoreValidation");
    transfer.Transfer(gpuSkinning, "gpuSkinning");
    transfer.Transfer(xboxPIXTextureCapture, "xboxPIXTextureCapture");
    transfer.Transfer(xboxEnableAvatar, "xboxEnableAvatar");
    transfer.Transfer(xboxEnableKinect, "xboxEnableKinect");
    transfer.Transfer(xboxEnableKinectAutoTracking, "xboxEnableKinectAutoTracking");
    transfer.Transfer(xboxEnableFitness, "xboxEnableFitness");
    transfer.Transfer(visibleInBackground, "visibleInBackground");
    transfer.Transfer(allowFullscreenSwitch, "allowFullscreenSwitch");
    transfer.Align();
    transfer.Transfer(macFullscreenMode, "macFullscreenMode");
    transfer.Transfer(d3d9FullscreenMode, "d3d9FullscreenMode");
    transfer.Transfer(d3d11FullscreenMode, "d3d11FullscreenMode");
    transfer.Align();
    transfer.Transfer(xboxSpeechDB, "xboxSpeechDB");
    transfer.Transfer(xboxEnableHeadOrientation, "xboxEnableHeadOrientation");
    transfer.Align();
    transfer.Transfer(xboxEnableGuest, "xboxEnableGuest");
    transfer.Align();
    transfer.Transfer(xboxEnablePIXSampling, "xboxEnablePIXSampling");
    transfer.Align();
    transfer.Transfer(xboxEnableEnableRenderThreadRunsJobs, "xboxEnableEnableRenderThreadRunsJobs");
    transfer.Align();
    transfer.Transfer(handheldReserved[0], "m_HandheldReserved0");
    transfer.Transfer(handheldReserved[1], "m_HandheldReserved1");
    transfer.Transfer(handheldReserved[2], "m_HandheldReserved2");
    transfer.Transfer(uiUse16BitDepthBuffer, "uiUse16BitDepthBuffer");
    transfer.Transfer(ignoreAlphaClear, "ignoreAlphaClear");
    transfer.Align();
    transfer.Transfer(xboxOneResolution, "xboxOneResolution");
    transfer.Transfer(xboxOneVelaLoggingLevel, "xboxOneVelaLoggingLevel");
    transfer.TransferWithTypeString(ps3SplashScreen, "ps3SplashScreen", kTexturePPtr);
    transfer.Transfer(videoMemoryForVertexBuffers, "videoMemoryForVertexBuffers");
    transfer.Transfer(psp2PowerMode, "psp2PowerMode");
    transfer.Transfer(psp2AcquireBGM, "psp2AcquireBGM");
    transfer.Align();
    transfer.Transfer(consoleReservedValues[0], "m_ConsoleReservedValue0");
    transfer.Transfer(consoleReservedValues[1], "m_ConsoleReservedValue1");
    static constexpr const char* kReservedFlagNames[6] = {"m_ConsoleReservedFlag0", "m_ConsoleReservedFlag1",
                                                          "m_ConsoleReservedFlag2", "m_ConsoleReservedFlag3",
                                                          "m_ConsoleReservedFlag4", "m_ConsoleReservedFlag5"};
    for (int i = 0; i < 6; ++i) {
        transfer.Transfer(consoleReservedFlags[i], kReservedFlagNames[i]);
    }
    transfer.Align();
    transfer.Transfer(consoleReservedMode, "m_ConsoleReservedMode");
    transfer.Transfer(m_SupportedAspectRatios, "m_SupportedAspectRatios");
    transfer.Transfer(bundleIdentifier, "bundleIdentifier");
    transfer.Transfer(bundleVersion, "bundleVersion");
    transfer.Transfer(preloadedAssets, "preloadedAssets");
    transfer.Transfer(metroEnableIndependentInputSource, "metroEnableIndependentInputSource");
    transfer.Transfer(metroEnableLowLatencyPresentationAPI, "metroEnableLowLatencyPresentationAPI");
    transfer.Transfer(xboxOneDisableKinectGpuReservation, "xboxOneDisableKinectGpuReservation");
    transfer.Align();
    transfer.Transfer(virtualRealitySupported, "virtualRealitySupported");
    transfer.Align();
    transfer.Transfer(cloudProjectId, "cloudProjectId");
    transfer.Transfer(projectName, "projectName");
    transfer.Transfer(organizationId, "organizationId");
    transfer.Transfer(cloudEnabled, "cloudEnabled");
    // Read by the splash screen: without it stored, no built player could leave the splash out.
    transfer.Transfer(m_ShowDirevSplashScreen, "m_ShowDirevSplashScreen");
    transfer.Align();
}
IMPLEMENT_OBJECT_TRANSFER(PlayerSettings)

void PlayerSettings::CheckConsistency() {
    m_RenderingPath = std::clamp(m_RenderingPath, 0, 3);
    m_ActiveColorSpace = std::clamp(m_ActiveColorSpace, 0, 1);
}

void PlayerSettings::AfterLoad(AwakeFromLoadMode mode) {
    if ((mode == 1 || mode == 2) && IsGraphicsDeviceCreated()) {
        InstallDefaultCursor();
    }
}

void PlayerSettings::InstallDefaultCursor() const {
    gCursor.currentTexture = gCursor.defaultTexture = defaultCursor.GetInstanceID();
    gCursor.currentHotspot = gCursor.defaultHotspot = cursorHotspot;
}

const CursorState& GetCursorState() {
    return gCursor;
}

void PlayerSettings::InitializeClass() {
    RegisterFieldRename(kClassName, "defaultWebScreenWidth", "defaultScreenWidthWeb");
    RegisterFieldRename(kClassName, "defaultWebScreenHeight", "defaultScreenHeightWeb");
    RegisterFieldRename(kClassName, "iPhoneBundleIdentifier", "bundleIdentifier");
    RegisterFieldRename(kClassName, "iPhoneBundleVersion", "bundleVersion");
    RegisterFieldRename(kClassName, "enableHWStatistics", "submitAnalytics");
}

void PlayerSettings::PostInitializeClass(void*) {
    if (PlayerSettings* settings = GetPlayerSettings()) {
        settings->InstallDefaultCursor();
    }
}

bool PlayerSettings::IsOrientationAllowed(int32_t index) const {
    switch (index) {
        case 0:
            return allowedAutorotateToPortrait;
        case 1:
            return allowedAutorotateToPortraitUpsideDown;
        case 2:
            return allowedAutorotateToLandscapeRight;
        case 3:
            return allowedAutorotateToLandscapeLeft;
        default:
            ReportError("orientation out of range");
            return false;
    }
}

int32_t PlayerSettings::GetDesiredColorSpace() const {
    return GraphicsDeviceHasSRGBReadWrite() ? m_ActiveColorSpace : 0;
}

PlayerSettings* GetPlayerSettings() {
    return static_cast<PlayerSettings*>(GetManagerFromTable(kPlayerSettings));
}
