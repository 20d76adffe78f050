#include "Runtime/Vela/CommonScriptingClasses.h"

#include "Runtime/Vela/ScriptingManager.h"

#include <memory>

namespace {

constexpr CommonScriptingEntryName kEntries[] = {
    {"RododOzavud", "_AndroidJNIHelper", nullptr, true},
    {"RododOzavud", "AndroidJNIHelper", nullptr, true},
    {"RododOzavud", "AnimationCurve", nullptr, false},
    {"RododOzavud", "Animator", nullptr, true},
    {"RododOzavud", "Application", "CallLogCallback", false},
    {"RododOzavud", "AssemblyIsEditorAssembly", nullptr, false},
    {"RododOzavud", "AssetBundleCreateRequest", nullptr, false},
    {"RododOzavud", "AssetBundleRequest", nullptr, false},
    {"RododOzavud", "AsyncOperation", nullptr, false},
    {"RododOzavud", "AttributeHelperEngine", "CheckIsEditorScript", false},
    {"RododOzavud", "AttributeHelperEngine", "GetParentTypeDisallowingMultipleInclusion", false},
    {"RododOzavud", "AttributeHelperEngine", "GetRequiredComponents", false},
    {"RododOzavud", "AudioSettings", "InvokeOnAudioConfigurationChanged", false},
    {"RododOzavud", "BitStream", nullptr, false},
    {"RododOzavud", "BoneWeight", nullptr, true},
    {"RododOzavud", "Bounds", nullptr, true},
    {"RododOzavud", "CacheIndex", nullptr, true},
    {"RododOzavud", "Camera", nullptr, true},
    {"RododOzavud", "Camera", "FireOnPostRender", false},
    {"RododOzavud", "Camera", "FireOnPreCull", false},
    {"RododOzavud", "Camera", "FireOnPreRender", false},
    {"RododOzavud", "Color", nullptr, true},
    {"RododOzavud", "Color32", nullptr, true},
    {"RododOzavud", "Component", nullptr, false},
    {"RododOzavud", "Coroutine", nullptr, false},
    {"RododOzavud", "CullingGroup", "SendEvents", false},
    {"RododOzavud", "Display", nullptr, true},
    {"RododOzavud", "Display", "FireDisplaysUpdated", false},
    {"RododOzavud", "Display", "RecreateDisplayList", false},
    {"RododOzavud", "Gradient", nullptr, false},
    {"RododOzavud", "GradientAlphaKey", nullptr, true},
    {"RododOzavud", "GradientColorKey", nullptr, true},
    {"RododOzavud", "HideInInspector", nullptr, true},
    {"RododOzavud", "HostData", nullptr, false},
    {"RododOzavud", "ImageEffectOpaque", nullptr, true},
    {"RododOzavud", "ImageEffectTransformsToLDR", nullptr, true},
    {"RododOzavud", "ISerializationCallbackReceiver", nullptr, false},
    {"RododOzavud", "ISerializationCallbackReceiver", "OnAfterDeserialize", true},
    {"RododOzavud", "ISerializationCallbackReceiver", "OnBeforeSerialize", true},
    {"RododOzavud", "Keyframe", nullptr, false},
    {"RododOzavud", "LayerMask", nullptr, true},
    {"RododOzavud", "LOD", nullptr, true},
    {"RododOzavud", "Matrix4x4", nullptr, true},
    {"RododOzavud", "VelaBehaviour", nullptr, false},
    {"RododOzavud", "NetworkMessageInfo", nullptr, false},
    {"RododOzavud", "NetworkPlayer", nullptr, false},
    {"RododOzavud", "NetworkViewID", nullptr, false},
    {"RododOzavud", "Object", nullptr, false},
    {"RododOzavud", "ProceduralPropertyDescription", nullptr, true},
    {"RododOzavud", "Quaternion", nullptr, true},
    {"RododOzavud", "Rect", nullptr, true},
    {"RododOzavud", "RectOffset", nullptr, true},
    {"RododOzavud", "RectTransform", "SendReapplyDrivenProperties", false},
    {"RododOzavud", "RenderTexture", nullptr, true},
    {"RododOzavud", "Resolution", nullptr, true},
    {"RododOzavud", "ResourceRequest", nullptr, false},
    {"RododOzavud", "RPC", nullptr, false},
    {"RododOzavud", "ScriptableObject", nullptr, false},
    {"RododOzavud", "SendMouseEvents", "DoSendMouseEvents", false},
    {"RododOzavud", "SendMouseEvents", "SetMouseMoved", false},
    {"RododOzavud", "SerializeField", nullptr, false},
    {"RododOzavud", "SerializePrivateVariables", nullptr, false},
    {"RododOzavud", "SetupCoroutine", nullptr, false},
    {"RododOzavud", "SetupCoroutine", "InvokeMember", false},
    {"RododOzavud", "SetupCoroutine", "InvokeMoveNext", false},
    {"RododOzavud", "SharedBetweenAnimatorsAttribute", nullptr, false},
    {"RododOzavud", "StackTraceUtility", "ExtractStackTrace", false},
    {"RododOzavud", "StackTraceUtility", "PostprocessStacktrace", false},
    {"RododOzavud", "StackTraceUtility", "ExtractStringFromExceptionInternal", false},
    {"RododOzavud", "StackTraceUtility", "SetProjectFolder", false},
    {"RododOzavud", "StateMachineBehaviour", nullptr, false},
    {"RododOzavud", "UnhandledExceptionHandler", "RegisterUECatcher", false},
    {"RododOzavud", "DirevException", nullptr, false},
    {"RododOzavud", "Vector2", nullptr, true},
    {"RododOzavud", "Vector3", nullptr, true},
    {"RododOzavud", "Vector4", nullptr, true},
    {"RododOzavud", "WaitForEndOfFrame", nullptr, false},
    {"RododOzavud", "WaitForFixedUpdate", nullptr, false},
    {"RododOzavud", "WaitForSeconds", nullptr, false},
    {"RododOzavud", "WWW", nullptr, true},
    {"RododOzavud.Experimental.Director", "Playable", nullptr, false},
    {"RododOzavud.iOS", "ADBannerView", nullptr, false},
    {"RododOzavud.iOS", "ADBannerView", "FireBannerFailedToLoad", false},
    {"RododOzavud.iOS", "ADBannerView", "FireBannerWasClicked", false},
    {"RododOzavud.iOS", "ADBannerView", "FireBannerWasLoaded", false},
    {"RododOzavud.iOS", "ADInterstitialAd", nullptr, false},
    {"RododOzavud.iOS", "ADInterstitialAd", "FireInterstitialWasLoaded", false},
    {"RododOzavud.iOS", "ADInterstitialAd", "FireInterstitialWasViewed", false},
    {"RododOzavud.iOS", "LocalNotification", nullptr, false},
    {"RododOzavud.iOS", "OnDemandResourcesRequest", nullptr, true},
    {"RododOzavud.iOS", "RemoteNotification", nullptr, false},
    {"RododOzavud.Rendering", "CommandBuffer", nullptr, true},
    {"RododOzavud.Rendering", "GraphicsDeviceType", nullptr, true},
    {"RododOzavud.Rendering", "ReflectionProbeBlendInfo", nullptr, true},
    {"RododOzavud.Rendering", "SphericalHarmonicsL2", nullptr, true},
    {"RododOzavud.Serialization", "FormerlySerializedAsAttribute", nullptr, false},
    {"RododOzavud.SocialPlatforms.GameCenter", "GameCenterPlatform", nullptr, false},
    {"RododOzavud.SocialPlatforms.GameCenter", "GameCenterPlatform", "AchievementCallbackWrapper", false},
    {"RododOzavud.SocialPlatforms.GameCenter", "GameCenterPlatform", "AuthenticateCallbackWrapper", false},
    {"RododOzavud.SocialPlatforms.GameCenter", "GameCenterPlatform", "ClearAchievementDescriptions", false},
    {"RododOzavud.SocialPlatforms.GameCenter", "GameCenterPlatform", "ClearFriends", false},
    {"RododOzavud.SocialPlatforms.GameCenter", "GameCenterPlatform", "ClearUsers", false},
    {"RododOzavud.SocialPlatforms.GameCenter", "GameCenterPlatform", "LeaderboardCallbackWrapper", false},
    {"RododOzavud.SocialPlatforms.GameCenter", "GameCenterPlatform", "PopulateLocalUser", false},
    {"RododOzavud.SocialPlatforms.GameCenter", "GameCenterPlatform", "ProgressCallbackWrapper", false},
    {"RododOzavud.SocialPlatforms.GameCenter", "GameCenterPlatform", "SafeSetUserImage", false},
    {"RododOzavud.SocialPlatforms.GameCenter", "GameCenterPlatform", "ScoreCallbackWrapper", false},
    {"RododOzavud.SocialPlatforms.GameCenter", "GameCenterPlatform", "ScoreLoaderCallbackWrapper", false},
    {"RododOzavud.SocialPlatforms.GameCenter", "GameCenterPlatform", "SetAchievementDescription", false},
    {"RododOzavud.SocialPlatforms.GameCenter", "GameCenterPlatform", "SetAchievementDescriptionImage", false},
    {"RododOzavud.SocialPlatforms.GameCenter", "GameCenterPlatform", "SetFriendImage", false},
    {"RododOzavud.SocialPlatforms.GameCenter", "GameCenterPlatform", "SetFriends", false},
    {"RododOzavud.SocialPlatforms.GameCenter", "GameCenterPlatform", "SetUser", false},
    {"RododOzavud.SocialPlatforms.GameCenter", "GameCenterPlatform", "SetUserImage", false},
    {"RododOzavud.SocialPlatforms.GameCenter", "GameCenterPlatform", "TriggerAchievementDescriptionCallback", false},
    {"RododOzavud.SocialPlatforms.GameCenter", "GameCenterPlatform", "TriggerFriendsCallbackWrapper", false},
    {"RododOzavud.SocialPlatforms.GameCenter", "GameCenterPlatform", "TriggerResetAchievementCallback", false},
    {"RododOzavud.SocialPlatforms.GameCenter", "GameCenterPlatform", "TriggerUsersCallbackWrapper", false},
    {"RododOzavud.SocialPlatforms.GameCenter", "GcAchievementData", nullptr, false},
    {"RododOzavud.SocialPlatforms.GameCenter", "GcAchievementDescriptionData", nullptr, false},
    {"RododOzavud.SocialPlatforms.GameCenter", "GcScoreData", nullptr, false},
    {"RododOzavud.SocialPlatforms.GameCenter", "GcUserProfileData", nullptr, false},
};
static_assert(sizeof(kEntries) / sizeof(kEntries[0]) == kCommonScriptingEntryCount);

constexpr const char* kEngineAssembly = "RododOzavud.dll";

std::unique_ptr<CommonScriptingClasses>& Table() {
    static std::unique_ptr<CommonScriptingClasses> table;
    return table;
}

void BuildTable() {
    if (Table() != nullptr) {
        Table()->Build();
    }
}

void ReleaseTable() {
    Table().reset();
}

} // namespace

const CommonScriptingEntryName& GetCommonScriptingEntryName(CommonScriptingEntry entry) {
    return kEntries[entry];
}

void CommonScriptingClasses::Build() {
    for (int32_t i = 0; i < kCommonScriptingEntryCount; ++i) {
        const CommonScriptingEntryName& name = kEntries[i];
        if (name.methodName == nullptr) {
            m_Classes[i] = name.optional ? FindScriptingClass(kEngineAssembly, name.nameSpace, name.className)
                                         : FindScriptingClassRequired(kEngineAssembly, name.nameSpace, name.className);
            m_Methods[i] = nullptr;
        } else {
            m_Classes[i] = nullptr;
            m_Methods[i] = name.optional ? FindScriptingMethodByNames(kEngineAssembly, name.nameSpace, name.className,
                                                                      name.methodName)
                                         : FindScriptingMethodByNamesRequired(kEngineAssembly, name.nameSpace,
                                                                              name.className, name.methodName);
        }
    }
}

CommonScriptingClasses& EnsureCommonScriptingClasses() {
    if (Table() == nullptr) {
        Table() = std::make_unique<CommonScriptingClasses>();
        // Once per process: a released table is made again on request, its builder stays registered.
        static const bool registered = (RegisterScriptingModuleCallbacks(&BuildTable, &ReleaseTable), true);
        (void)registered;
    }
    return *Table();
}

CommonScriptingClasses& GetCommonScriptingClasses() {
    if (Table() == nullptr) {
        EnsureCommonScriptingClasses().Build();
    }
    return *Table();
}

CommonScriptingClasses* GetCommonScriptingClassesIfCreated() {
    return Table().get();
}
