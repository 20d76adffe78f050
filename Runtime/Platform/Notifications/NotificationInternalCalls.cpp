#include "Runtime/Platform/Notifications/NotificationInternalCalls.h"

#include "Platform/ScriptRuntime/ScriptInternalCalls.h"
#include "Platform/ScriptRuntime/System/Collections/Hashtable.h"
#include "Runtime/Platform/Notifications/NotificationServices.h"
#include "Runtime/ScriptingApi/ScriptSide/InternalCallFrame.h"
#include "Runtime/ScriptingApi/ScriptSide/iOSNotifications.h"

namespace {

using ScriptLocal = RododOzavud::iOS::LocalNotification;
using ScriptRemote = RododOzavud::iOS::RemoteNotification;
using RododOzavud::iOS::CalendarIdentifier;
using RododOzavud::iOS::CalendarUnit;
using RododOzavud::iOS::NotificationType;

LocalNotificationHandle*& HandleOf(ScriptLocal* self) {
    return reinterpret_cast<LocalNotificationHandle*&>(self->notificationWrapper);
}
LocalNotificationHandle* CellOf(ScriptLocal* self) {
    return self != nullptr ? HandleOf(self) : nullptr;
}
RemoteNotificationData* RecordOf(ScriptRemote* self) {
    return self != nullptr ? static_cast<RemoteNotificationData*>(self->notificationWrapper) : nullptr;
}

void Local_InitWrapper(ScriptLocal* self) {
    if (self != nullptr) {
        LocalNotification::InitWrapper(HandleOf(self));
    }
}
void Local_Destroy(ScriptLocal* self) {
    if (self != nullptr) {
        LocalNotification::Destroy(HandleOf(self));
    }
}
double Local_GetFireDate(ScriptLocal* self) {
    return LocalNotification::GetFireDate(CellOf(self));
}
void Local_SetFireDate(ScriptLocal* self, double seconds) {
    LocalNotification::SetFireDate(CellOf(self), seconds);
}
System::String* Local_GetTimeZone(ScriptLocal* self) {
    return LocalNotification::get_timeZone(CellOf(self));
}
void Local_SetTimeZone(ScriptLocal* self, System::String* name) {
    LocalNotification::set_timeZone(CellOf(self), name);
}
CalendarUnit Local_GetRepeatInterval(ScriptLocal* self) {
    return static_cast<CalendarUnit>(LocalNotification::get_repeatInterval(CellOf(self)));
}
void Local_SetRepeatInterval(ScriptLocal* self, CalendarUnit units) {
    LocalNotification::set_repeatInterval(CellOf(self), static_cast<uint32_t>(units));
}
CalendarIdentifier Local_GetRepeatCalendar(ScriptLocal* self) {
    return static_cast<CalendarIdentifier>(LocalNotification::get_repeatCalendar(CellOf(self)));
}
void Local_SetRepeatCalendar(ScriptLocal* self, CalendarIdentifier identifier) {
    LocalNotification::set_repeatCalendar(CellOf(self), static_cast<int32_t>(identifier));
}

#define LOCAL_TEXT(Getter, Setter, getter, setter)                                                                     \
    System::String* Getter(ScriptLocal* self) {                                                                        \
        return LocalNotification::getter(CellOf(self));                                                                \
    }                                                                                                                  \
    void Setter(ScriptLocal* self, System::String* text) {                                                             \
        LocalNotification::setter(CellOf(self), text);                                                                 \
    }
LOCAL_TEXT(Local_GetAlertBody, Local_SetAlertBody, get_alertBody, set_alertBody)
LOCAL_TEXT(Local_GetAlertAction, Local_SetAlertAction, get_alertAction, set_alertAction)
LOCAL_TEXT(Local_GetLaunchImage, Local_SetLaunchImage, get_alertLaunchImage, set_alertLaunchImage)
LOCAL_TEXT(Local_GetSoundName, Local_SetSoundName, get_soundName, set_soundName)
#undef LOCAL_TEXT

ScriptBool Local_GetHasAction(ScriptLocal* self) {
    return ToScriptBool(LocalNotification::get_hasAction(CellOf(self)));
}
void Local_SetHasAction(ScriptLocal* self, ScriptBool value) {
    LocalNotification::set_hasAction(CellOf(self), value != kScriptFalse);
}
int32_t Local_GetBadge(ScriptLocal* self) {
    return LocalNotification::get_applicationIconBadgeNumber(CellOf(self));
}
void Local_SetBadge(ScriptLocal* self, int32_t value) {
    LocalNotification::set_applicationIconBadgeNumber(CellOf(self), value);
}
System::Collections::Hashtable* Local_GetUserInfo(ScriptLocal* self) {
    return LocalNotification::get_userInfo(CellOf(self));
}
void Local_SetUserInfo(ScriptLocal* self, System::Collections::IDictionary* userInfo) {
    LocalNotification::set_userInfo(CellOf(self), userInfo);
}

System::String* Remote_GetAlertBody(ScriptRemote* self) {
    return RemoteNotification::get_alertBody(RecordOf(self));
}
ScriptBool Remote_GetHasAction(ScriptRemote* self) {
    return ToScriptBool(RemoteNotification::get_hasAction(RecordOf(self)));
}
int32_t Remote_GetBadge(ScriptRemote* self) {
    return RemoteNotification::get_applicationIconBadgeNumber(RecordOf(self));
}
System::String* Remote_GetSoundName(ScriptRemote* self) {
    return RemoteNotification::get_soundName(RecordOf(self));
}
System::Collections::Hashtable* Remote_GetUserInfo(ScriptRemote* self) {
    return RemoteNotification::get_userInfo(RecordOf(self));
}
void Remote_Destroy(ScriptRemote* self) {
    if (self != nullptr) {
        RemoteNotification::Destroy(reinterpret_cast<RemoteNotificationData*&>(self->notificationWrapper));
    }
}

void Services_Register(NotificationType types, ScriptBool registerForRemote) {
    NotificationServices::RegisterForNotifications(static_cast<uint32_t>(types), registerForRemote != kScriptFalse);
}
NotificationType Services_EnabledTypes() {
    return static_cast<NotificationType>(NotificationServices::get_enabledNotificationTypes());
}

} // namespace

void RegisterNotificationInternalCalls() {
#define LOCAL(name, function) ScriptRegisterInternalCall("RododOzavud.iOS.LocalNotification::" name, &function)
    LOCAL("InitWrapper", Local_InitWrapper);
    LOCAL("GetFireDate", Local_GetFireDate);
    LOCAL("SetFireDate", Local_SetFireDate);
    LOCAL("get_timeZone", Local_GetTimeZone);
    LOCAL("set_timeZone", Local_SetTimeZone);
    LOCAL("get_repeatInterval", Local_GetRepeatInterval);
    LOCAL("set_repeatInterval", Local_SetRepeatInterval);
    LOCAL("get_repeatCalendar", Local_GetRepeatCalendar);
    LOCAL("set_repeatCalendar", Local_SetRepeatCalendar);
    LOCAL("get_alertBody", Local_GetAlertBody);
    LOCAL("set_alertBody", Local_SetAlertBody);
    LOCAL("get_alertAction", Local_GetAlertAction);
    LOCAL("set_alertAction", Local_SetAlertAction);
    LOCAL("get_hasAction", Local_GetHasAction);
    LOCAL("set_hasAction", Local_SetHasAction);
    LOCAL("get_alertLaunchImage", Local_GetLaunchImage);
    LOCAL("set_alertLaunchImage", Local_SetLaunchImage);
    LOCAL("get_applicationIconBadgeNumber", Local_GetBadge);
    LOCAL("set_applicationIconBadgeNumber", Local_SetBadge);
    LOCAL("get_soundName", Local_GetSoundName);
    LOCAL("set_soundName", Local_SetSoundName);
    LOCAL("get_defaultSoundName", LocalNotification::get_defaultSoundName);
    LOCAL("get_userInfo", Local_GetUserInfo);
    LOCAL("set_userInfo", Local_SetUserInfo);
    LOCAL("Destroy", Local_Destroy);
#undef LOCAL
#define REMOTE(name, function) ScriptRegisterInternalCall("RododOzavud.iOS.RemoteNotification::" name, &function)
    REMOTE("get_alertBody", Remote_GetAlertBody);
    REMOTE("get_hasAction", Remote_GetHasAction);
    REMOTE("get_applicationIconBadgeNumber", Remote_GetBadge);
    REMOTE("get_soundName", Remote_GetSoundName);
    REMOTE("get_userInfo", Remote_GetUserInfo);
    REMOTE("Destroy", Remote_Destroy);
#undef REMOTE
    ScriptRegisterInternalCall("RododOzavud.iOS.NotificationServices::RegisterForNotifications", &Services_Register);
    ScriptRegisterInternalCall("RododOzavud.iOS.NotificationServices::get_enabledNotificationTypes",
                               &Services_EnabledTypes);
}
