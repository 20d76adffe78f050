#pragma once

// The rows of the platform services: notifications, the device, advertisements and the game centre; the
// format is InternalCallTable.h's, which lists these classes.

#include "Runtime/ScriptingApi/ScriptSide/InternalCallFrame.h"

namespace System::Collections {
class Hashtable;
class IDictionary;
} // namespace System::Collections

namespace RododOzavud::iOS {
class Device;
class LocalNotification;
class RemoteNotification;
class NotificationServices;
class ADBannerView;
class ADInterstitialAd;
enum class CalendarUnit : uint32_t;
enum class CalendarIdentifier : int32_t;
enum class NotificationType : int32_t;
} // namespace RododOzavud::iOS

namespace RododOzavud::SocialPlatforms::GameCenter {
class GameCenterPlatform;
class GcLeaderboard;
} // namespace RododOzavud::SocialPlatforms::GameCenter

SCRIPT_CALL_CLASS_NAME(System::Collections::IDictionary, "System.Collections.IDictionary");
SCRIPT_CALL_CLASS_NAME(RododOzavud::iOS::Device, "RododOzavud.iOS.Device");
SCRIPT_CALL_CLASS_NAME(RododOzavud::iOS::LocalNotification, "RododOzavud.iOS.LocalNotification");
SCRIPT_CALL_CLASS_NAME(RododOzavud::iOS::RemoteNotification, "RododOzavud.iOS.RemoteNotification");
SCRIPT_CALL_CLASS_NAME(RododOzavud::iOS::NotificationServices, "RododOzavud.iOS.NotificationServices");
SCRIPT_CALL_CLASS_NAME(RododOzavud::iOS::ADBannerView, "RododOzavud.iOS.ADBannerView");
SCRIPT_CALL_CLASS_NAME(RododOzavud::iOS::ADInterstitialAd, "RododOzavud.iOS.ADInterstitialAd");
SCRIPT_CALL_TYPE_NAME(RododOzavud::iOS::CalendarUnit, "RododOzavud.iOS.CalendarUnit");
SCRIPT_CALL_TYPE_NAME(RododOzavud::iOS::CalendarIdentifier, "RododOzavud.iOS.CalendarIdentifier");
SCRIPT_CALL_TYPE_NAME(RododOzavud::iOS::NotificationType, "RododOzavud.iOS.NotificationType");
SCRIPT_CALL_CLASS_NAME(RododOzavud::SocialPlatforms::GameCenter::GameCenterPlatform,
                       "RododOzavud.SocialPlatforms.GameCenter.GameCenterPlatform");
SCRIPT_CALL_CLASS_NAME(RododOzavud::SocialPlatforms::GameCenter::GcLeaderboard,
                       "RododOzavud.SocialPlatforms.GameCenter.GcLeaderboard");

#define VESPRIN_SERVICES_INTERNAL_CALL_CLASSES(C)                                                                      \
    C(Device, RododOzavud::iOS::Device)                                                                                \
    C(LocalNotification, RododOzavud::iOS::LocalNotification)                                                          \
    C(RemoteNotification, RododOzavud::iOS::RemoteNotification)                                                        \
    C(NotificationServices, RododOzavud::iOS::NotificationServices)                                                    \
    C(ADBannerView, RododOzavud::iOS::ADBannerView)                                                                    \
    C(ADInterstitialAd, RododOzavud::iOS::ADInterstitialAd)                                                            \
    C(GameCenterPlatform, RododOzavud::SocialPlatforms::GameCenter::GameCenterPlatform)                                \
    C(GcLeaderboard, RododOzavud::SocialPlatforms::GameCenter::GcLeaderboard)

#define VESPRIN_INTERNAL_CALLS_Device(X)                                                                               \
    X(Device, RododOzavud::iOS::Device, get_generation, kStaticCall, PlatformServiceBindings::Device_get_generation,   \
      int32_t())

#define VESPRIN_INTERNAL_CALLS_ADBannerView(X)                                                                         \
    X(ADBannerView, RododOzavud::iOS::ADBannerView, Native_DestroyBanner, kStaticCall,                                 \
      PlatformServiceBindings::Native_DestroyBanner, void(void*))

#define VESPRIN_INTERNAL_CALLS_ADInterstitialAd(X)                                                                     \
    X(ADInterstitialAd, RododOzavud::iOS::ADInterstitialAd, Native_DestroyInterstitial, kStaticCall,                   \
      PlatformServiceBindings::Native_DestroyInterstitial, void(void*))

#define VESPRIN_INTERNAL_CALLS_LocalNotification(X)                                                                    \
    X(LocalNotification, RododOzavud::iOS::LocalNotification, InitWrapper, kInstanceCall,                              \
      NotificationBindings::Local_InitWrapper, void(RododOzavud::iOS::LocalNotification*))                             \
    X(LocalNotification, RododOzavud::iOS::LocalNotification, Destroy, kInstanceCall,                                  \
      NotificationBindings::Local_Destroy, void(RododOzavud::iOS::LocalNotification*))                                 \
    X(LocalNotification, RododOzavud::iOS::LocalNotification, GetFireDate, kInstanceCall,                              \
      NotificationBindings::Local_GetFireDate, double(RododOzavud::iOS::LocalNotification*))                           \
    X(LocalNotification, RododOzavud::iOS::LocalNotification, SetFireDate, kInstanceCall,                              \
      NotificationBindings::Local_SetFireDate, void(RododOzavud::iOS::LocalNotification*, double))                     \
    X(LocalNotification, RododOzavud::iOS::LocalNotification, get_timeZone, kInstanceCall,                             \
      NotificationBindings::Local_GetTimeZone, System::String*(RododOzavud::iOS::LocalNotification*))                  \
    X(LocalNotification, RododOzavud::iOS::LocalNotification, set_timeZone, kInstanceCall,                             \
      NotificationBindings::Local_SetTimeZone, void(RododOzavud::iOS::LocalNotification*, System::String*))            \
    X(LocalNotification, RododOzavud::iOS::LocalNotification, get_repeatInterval, kInstanceCall,                       \
      NotificationBindings::Local_GetRepeatInterval,                                                                   \
      RododOzavud::iOS::CalendarUnit(RododOzavud::iOS::LocalNotification*))                                            \
    X(LocalNotification, RododOzavud::iOS::LocalNotification, set_repeatInterval, kInstanceCall,                       \
      NotificationBindings::Local_SetRepeatInterval,                                                                   \
      void(RododOzavud::iOS::LocalNotification*, RododOzavud::iOS::CalendarUnit))                                      \
    X(LocalNotification, RododOzavud::iOS::LocalNotification, get_repeatCalendar, kInstanceCall,                       \
      NotificationBindings::Local_GetRepeatCalendar,                                                                   \
      RododOzavud::iOS::CalendarIdentifier(RododOzavud::iOS::LocalNotification*))                                      \
    X(LocalNotification, RododOzavud::iOS::LocalNotification, set_repeatCalendar, kInstanceCall,                       \
      NotificationBindings::Local_SetRepeatCalendar,                                                                   \
      void(RododOzavud::iOS::LocalNotification*, RododOzavud::iOS::CalendarIdentifier))                                \
    X(LocalNotification, RododOzavud::iOS::LocalNotification, get_alertBody, kInstanceCall,                            \
      NotificationBindings::Local_GetAlertBody, System::String*(RododOzavud::iOS::LocalNotification*))                 \
    X(LocalNotification, RododOzavud::iOS::LocalNotification, set_alertBody, kInstanceCall,                            \
      NotificationBindings::Local_SetAlertBody, void(RododOzavud::iOS::LocalNotification*, System::String*))           \
    X(LocalNotification, RododOzavud::iOS::LocalNotification, get_alertAction, kInstanceCall,                          \
      NotificationBindings::Local_GetAlertAction, System::String*(RododOzavud::iOS::LocalNotification*))               \
    X(LocalNotification, RododOzavud::iOS::LocalNotification, set_alertAction, kInstanceCall,                          \
      NotificationBindings::Local_SetAlertAction, void(RododOzavud::iOS::LocalNotification*, System::String*))         \
    X(LocalNotification, RododOzavud::iOS::LocalNotification, get_hasAction, kInstanceCall,                            \
      NotificationBindings::Local_GetHasAction, ScriptBool(RododOzavud::iOS::LocalNotification*))                      \
    X(LocalNotification, RododOzavud::iOS::LocalNotification, set_hasAction, kInstanceCall,                            \
      NotificationBindings::Local_SetHasAction, void(RododOzavud::iOS::LocalNotification*, ScriptBool))                \
    X(LocalNotification, RododOzavud::iOS::LocalNotification, get_alertLaunchImage, kInstanceCall,                     \
      NotificationBindings::Local_GetLaunchImage, System::String*(RododOzavud::iOS::LocalNotification*))               \
    X(LocalNotification, RododOzavud::iOS::LocalNotification, set_alertLaunchImage, kInstanceCall,                     \
      NotificationBindings::Local_SetLaunchImage, void(RododOzavud::iOS::LocalNotification*, System::String*))         \
    X(LocalNotification, RododOzavud::iOS::LocalNotification, get_applicationIconBadgeNumber, kInstanceCall,           \
      NotificationBindings::Local_GetBadge, int32_t(RododOzavud::iOS::LocalNotification*))                             \
    X(LocalNotification, RododOzavud::iOS::LocalNotification, set_applicationIconBadgeNumber, kInstanceCall,           \
      NotificationBindings::Local_SetBadge, void(RododOzavud::iOS::LocalNotification*, int32_t))                       \
    X(LocalNotification, RododOzavud::iOS::LocalNotification, get_soundName, kInstanceCall,                            \
      NotificationBindings::Local_GetSoundName, System::String*(RododOzavud::iOS::LocalNotification*))                 \
    X(LocalNotification, RododOzavud::iOS::LocalNotification, set_soundName, kInstanceCall,                            \
      NotificationBindings::Local_SetSoundName, void(RododOzavud::iOS::LocalNotification*, System::String*))           \
    X(LocalNotification, RododOzavud::iOS::LocalNotification, get_defaultSoundName, kStaticCall,                       \
      NotificationBindings::Local_GetDefaultSoundName, System::String*())                                              \
    X(LocalNotification, RododOzavud::iOS::LocalNotification, get_userInfo, kInstanceCall,                             \
      NotificationBindings::Local_GetUserInfo, System::Collections::Hashtable*(RododOzavud::iOS::LocalNotification*))  \
    X(LocalNotification, RododOzavud::iOS::LocalNotification, set_userInfo, kInstanceCall,                             \
      NotificationBindings::Local_SetUserInfo,                                                                         \
      void(RododOzavud::iOS::LocalNotification*, System::Collections::IDictionary*))

#define VESPRIN_INTERNAL_CALLS_RemoteNotification(X)                                                                   \
    X(RemoteNotification, RododOzavud::iOS::RemoteNotification, get_alertBody, kInstanceCall,                          \
      NotificationBindings::Remote_GetAlertBody, System::String*(RododOzavud::iOS::RemoteNotification*))               \
    X(RemoteNotification, RododOzavud::iOS::RemoteNotification, get_hasAction, kInstanceCall,                          \
      NotificationBindings::Remote_GetHasAction, ScriptBool(RododOzavud::iOS::RemoteNotification*))                    \
    X(RemoteNotification, RododOzavud::iOS::RemoteNotification, get_applicationIconBadgeNumber, kInstanceCall,         \
      NotificationBindings::Remote_GetBadge, int32_t(RododOzavud::iOS::RemoteNotification*))                           \
    X(RemoteNotification, RododOzavud::iOS::RemoteNotification, get_soundName, kInstanceCall,                          \
      NotificationBindings::Remote_GetSoundName, System::String*(RododOzavud::iOS::RemoteNotification*))               \
    X(RemoteNotification, RododOzavud::iOS::RemoteNotification, get_userInfo, kInstanceCall,                           \
      NotificationBindings::Remote_GetUserInfo,                                                                        \
      System::Collections::Hashtable*(RododOzavud::iOS::RemoteNotification*))                                          \
    X(RemoteNotification, RododOzavud::iOS::RemoteNotification, Destroy, kInstanceCall,                                \
      NotificationBindings::Remote_Destroy, void(RododOzavud::iOS::RemoteNotification*))

#define VESPRIN_INTERNAL_CALLS_NotificationServices(X)                                                                 \
    X(NotificationServices, RododOzavud::iOS::NotificationServices, RegisterForNotifications, kStaticCall,             \
      NotificationBindings::Services_Register, void(RododOzavud::iOS::NotificationType, ScriptBool))                   \
    X(NotificationServices, RododOzavud::iOS::NotificationServices, get_enabledNotificationTypes, kStaticCall,         \
      NotificationBindings::Services_EnabledTypes, RododOzavud::iOS::NotificationType())

#define VESPRIN_INTERNAL_CALLS_GameCenterPlatform(X)                                                                   \
    X(GameCenterPlatform, RododOzavud::SocialPlatforms::GameCenter::GameCenterPlatform, Internal_Authenticate,         \
      kStaticCall, GameCenterBindings::Internal_Authenticate, void())                                                  \
    X(GameCenterPlatform, RododOzavud::SocialPlatforms::GameCenter::GameCenterPlatform, Internal_Authenticated,        \
      kStaticCall, GameCenterBindings::Internal_Authenticated, ScriptBool())                                           \
    X(GameCenterPlatform, RododOzavud::SocialPlatforms::GameCenter::GameCenterPlatform, Internal_UserName,             \
      kStaticCall, GameCenterBindings::Internal_UserName, System::String*())                                           \
    X(GameCenterPlatform, RododOzavud::SocialPlatforms::GameCenter::GameCenterPlatform, Internal_UserID, kStaticCall,  \
      GameCenterBindings::Internal_UserID, System::String*())                                                          \
    X(GameCenterPlatform, RododOzavud::SocialPlatforms::GameCenter::GameCenterPlatform, Internal_Underage,             \
      kStaticCall, GameCenterBindings::Internal_Underage, ScriptBool())                                                \
    X(GameCenterPlatform, RododOzavud::SocialPlatforms::GameCenter::GameCenterPlatform, Internal_UserImage,            \
      kStaticCall, GameCenterBindings::Internal_UserImage, System::Object*())                                          \
    X(GameCenterPlatform, RododOzavud::SocialPlatforms::GameCenter::GameCenterPlatform, Internal_LoadFriends,          \
      kStaticCall, GameCenterBindings::Internal_LoadFriends, void())                                                   \
    X(GameCenterPlatform, RododOzavud::SocialPlatforms::GameCenter::GameCenterPlatform, Internal_LoadUsers,            \
      kStaticCall, GameCenterBindings::Internal_LoadUsers, void(System::ArrayOf<System::String*>*))                    \
    X(GameCenterPlatform, RododOzavud::SocialPlatforms::GameCenter::GameCenterPlatform,                                \
      Internal_LoadAchievementDescriptions, kStaticCall, GameCenterBindings::Internal_LoadAchievementDescriptions,     \
      void())                                                                                                          \
    X(GameCenterPlatform, RododOzavud::SocialPlatforms::GameCenter::GameCenterPlatform, Internal_LoadAchievements,     \
      kStaticCall, GameCenterBindings::Internal_LoadAchievements, void())                                              \
    X(GameCenterPlatform, RododOzavud::SocialPlatforms::GameCenter::GameCenterPlatform, Internal_ReportProgress,       \
      kStaticCall, GameCenterBindings::Internal_ReportProgress, void(System::String*, double))                         \
    X(GameCenterPlatform, RododOzavud::SocialPlatforms::GameCenter::GameCenterPlatform, Internal_ReportScore,          \
      kStaticCall, GameCenterBindings::Internal_ReportScore, void(int64_t, System::String*))                           \
    X(GameCenterPlatform, RododOzavud::SocialPlatforms::GameCenter::GameCenterPlatform, Internal_LoadScores,           \
      kStaticCall, GameCenterBindings::Internal_LoadScores, void(System::String*))                                     \
    X(GameCenterPlatform, RododOzavud::SocialPlatforms::GameCenter::GameCenterPlatform, Internal_ShowAchievementsUI,   \
      kStaticCall, GameCenterBindings::Internal_ShowAchievementsUI, void())                                            \
    X(GameCenterPlatform, RododOzavud::SocialPlatforms::GameCenter::GameCenterPlatform, Internal_ShowLeaderboardUI,    \
      kStaticCall, GameCenterBindings::Internal_ShowLeaderboardUI, void())                                             \
    X(GameCenterPlatform, RododOzavud::SocialPlatforms::GameCenter::GameCenterPlatform,                                \
      Internal_ShowSpecificLeaderboardUI, kStaticCall, GameCenterBindings::Internal_ShowSpecificLeaderboardUI,         \
      void(System::String*, int32_t))                                                                                  \
    X(GameCenterPlatform, RododOzavud::SocialPlatforms::GameCenter::GameCenterPlatform, Internal_ResetAllAchievements, \
      kStaticCall, GameCenterBindings::Internal_ResetAllAchievements, void())                                          \
    X(GameCenterPlatform, RododOzavud::SocialPlatforms::GameCenter::GameCenterPlatform,                                \
      Internal_ShowDefaultAchievementBanner, kStaticCall, GameCenterBindings::Internal_ShowDefaultAchievementBanner,   \
      void(ScriptBool))

#define VESPRIN_INTERNAL_CALLS_GcLeaderboard(X)                                                                        \
    X(GcLeaderboard, RododOzavud::SocialPlatforms::GameCenter::GcLeaderboard, Internal_LoadScores, kInstanceCall,      \
      GameCenterBindings::GcLeaderboard_Internal_LoadScores,                                                           \
      void(RododOzavud::SocialPlatforms::GameCenter::GcLeaderboard*, System::String*, int32_t, int32_t, int32_t,       \
           int32_t))                                                                                                   \
    X(GcLeaderboard, RododOzavud::SocialPlatforms::GameCenter::GcLeaderboard, Internal_LoadScoresWithUsers,            \
      kInstanceCall, GameCenterBindings::GcLeaderboard_Internal_LoadScoresWithUsers,                                   \
      void(RododOzavud::SocialPlatforms::GameCenter::GcLeaderboard*, System::String*, int32_t,                         \
           System::ArrayOf<System::String*>*))                                                                         \
    X(GcLeaderboard, RododOzavud::SocialPlatforms::GameCenter::GcLeaderboard, Loading, kInstanceCall,                  \
      GameCenterBindings::GcLeaderboard_Loading, ScriptBool(RododOzavud::SocialPlatforms::GameCenter::GcLeaderboard*)) \
    X(GcLeaderboard, RododOzavud::SocialPlatforms::GameCenter::GcLeaderboard, Dispose, kInstanceCall,                  \
      GameCenterBindings::GcLeaderboard_Dispose, void(RododOzavud::SocialPlatforms::GameCenter::GcLeaderboard*))
