#pragma once

// The engine's script classes and static script methods that native code calls by name, looked up once
// in the loaded assemblies. Every user checks its entry for null: missing required entries are logged,
// optional ones are silent.

#include "Platform/ScriptRuntime/ScriptClass.h"

#include <cstddef>
#include <cstdint>

// A script-side BitStream keeps its engine stream (the network state packer) in its first field.
constexpr size_t kBitStreamNativeOffset = 16;

enum CommonScriptingEntry : int32_t {
    kCommon_AndroidJNIHelper,
    kCommonAndroidJNIHelper,
    kCommonAnimationCurve,
    kCommonAnimator,
    kCommonApplication_CallLogCallback,
    kCommonAssemblyIsEditorAssembly,
    kCommonAssetBundleCreateRequest,
    kCommonAssetBundleRequest,
    kCommonAsyncOperation,
    kCommonAttributeHelperEngine_CheckIsEditorScript,
    kCommonAttributeHelperEngine_GetParentTypeDisallowingMultipleInclusion,
    kCommonAttributeHelperEngine_GetRequiredComponents,
    kCommonAudioSettings_InvokeOnAudioConfigurationChanged,
    kCommonBitStream,
    kCommonBoneWeight,
    kCommonBounds,
    kCommonCacheIndex,
    kCommonCamera,
    kCommonCamera_FireOnPostRender,
    kCommonCamera_FireOnPreCull,
    kCommonCamera_FireOnPreRender,
    kCommonColor,
    kCommonColor32,
    kCommonComponent,
    kCommonCoroutine,
    kCommonCullingGroup_SendEvents,
    kCommonDisplay,
    kCommonDisplay_FireDisplaysUpdated,
    kCommonDisplay_RecreateDisplayList,
    kCommonGradient,
    kCommonGradientAlphaKey,
    kCommonGradientColorKey,
    kCommonHideInInspector,
    kCommonHostData,
    kCommonImageEffectOpaque,
    kCommonImageEffectTransformsToLDR,
    kCommonISerializationCallbackReceiver,
    kCommonISerializationCallbackReceiver_OnAfterDeserialize,
    kCommonISerializationCallbackReceiver_OnBeforeSerialize,
    kCommonKeyframe,
    kCommonLayerMask,
    kCommonLOD,
    kCommonMatrix4x4,
    kCommonVelaBehaviour,
    kCommonNetworkMessageInfo,
    kCommonNetworkPlayer,
    kCommonNetworkViewID,
    kCommonObject,
    kCommonProceduralPropertyDescription,
    kCommonQuaternion,
    kCommonRect,
    kCommonRectOffset,
    kCommonRectTransform_SendReapplyDrivenProperties,
    kCommonRenderTexture,
    kCommonResolution,
    kCommonResourceRequest,
    kCommonRPC,
    kCommonScriptableObject,
    kCommonSendMouseEvents_DoSendMouseEvents,
    kCommonSendMouseEvents_SetMouseMoved,
    kCommonSerializeField,
    kCommonSerializePrivateVariables,
    kCommonSetupCoroutine,
    kCommonSetupCoroutine_InvokeMember,
    kCommonSetupCoroutine_InvokeMoveNext,
    kCommonSharedBetweenAnimatorsAttribute,
    kCommonStackTraceUtility_ExtractStackTrace,
    kCommonStackTraceUtility_PostprocessStacktrace,
    kCommonStackTraceUtility_ExtractStringFromExceptionInternal,
    kCommonStackTraceUtility_SetProjectFolder,
    kCommonStateMachineBehaviour,
    kCommonUnhandledExceptionHandler_RegisterUECatcher,
    kCommonDirevException,
    kCommonVector2,
    kCommonVector3,
    kCommonVector4,
    kCommonWaitForEndOfFrame,
    kCommonWaitForFixedUpdate,
    kCommonWaitForSeconds,
    kCommonWWW,
    kCommonPlayable,
    kCommonADBannerView,
    kCommonADBannerView_FireBannerFailedToLoad,
    kCommonADBannerView_FireBannerWasClicked,
    kCommonADBannerView_FireBannerWasLoaded,
    kCommonADInterstitialAd,
    kCommonADInterstitialAd_FireInterstitialWasLoaded,
    kCommonADInterstitialAd_FireInterstitialWasViewed,
    kCommonLocalNotification,
    kCommonOnDemandResourcesRequest,
    kCommonRemoteNotification,
    kCommonCommandBuffer,
    kCommonGraphicsDeviceType,
    kCommonReflectionProbeBlendInfo,
    kCommonSphericalHarmonicsL2,
    kCommonFormerlySerializedAsAttribute,
    kCommonGameCenterPlatform,
    kCommonGameCenterPlatform_AchievementCallbackWrapper,
    kCommonGameCenterPlatform_AuthenticateCallbackWrapper,
    kCommonGameCenterPlatform_ClearAchievementDescriptions,
    kCommonGameCenterPlatform_ClearFriends,
    kCommonGameCenterPlatform_ClearUsers,
    kCommonGameCenterPlatform_LeaderboardCallbackWrapper,
    kCommonGameCenterPlatform_PopulateLocalUser,
    kCommonGameCenterPlatform_ProgressCallbackWrapper,
    kCommonGameCenterPlatform_SafeSetUserImage,
    kCommonGameCenterPlatform_ScoreCallbackWrapper,
    kCommonGameCenterPlatform_ScoreLoaderCallbackWrapper,
    kCommonGameCenterPlatform_SetAchievementDescription,
    kCommonGameCenterPlatform_SetAchievementDescriptionImage,
    kCommonGameCenterPlatform_SetFriendImage,
    kCommonGameCenterPlatform_SetFriends,
    kCommonGameCenterPlatform_SetUser,
    kCommonGameCenterPlatform_SetUserImage,
    kCommonGameCenterPlatform_TriggerAchievementDescriptionCallback,
    kCommonGameCenterPlatform_TriggerFriendsCallbackWrapper,
    kCommonGameCenterPlatform_TriggerResetAchievementCallback,
    kCommonGameCenterPlatform_TriggerUsersCallbackWrapper,
    kCommonGcAchievementData,
    kCommonGcAchievementDescriptionData,
    kCommonGcScoreData,
    kCommonGcUserProfileData,
    kCommonScriptingEntryCount,
};

struct CommonScriptingEntryName {
    const char* nameSpace;
    const char* className;
    const char* methodName; // null for class entries
    bool optional;
};
const CommonScriptingEntryName& GetCommonScriptingEntryName(CommonScriptingEntry entry);

class CommonScriptingClasses {
public:
    // Looks every entry up, logging the missing required ones.
    void Build();
    ScriptClass* Class(CommonScriptingEntry entry) const { return m_Classes[entry]; }
    ScriptMethod* Method(CommonScriptingEntry entry) const { return m_Methods[entry]; }

private:
    ScriptClass* m_Classes[kCommonScriptingEntryCount] = {};
    ScriptMethod* m_Methods[kCommonScriptingEntryCount] = {};
};

// Created and built on the first call, which also registers its builder with the scripting manager's
// class-table builders (so that SetupCoreClasses builds it again).
CommonScriptingClasses& GetCommonScriptingClasses();
// Creates the table without looking anything up and registers its builder; the scripting manager's
// set-up builds it with the other class tables.
CommonScriptingClasses& EnsureCommonScriptingClasses();
// Null while it was never created.
CommonScriptingClasses* GetCommonScriptingClassesIfCreated();
