#include "Runtime/Platform/Notifications/NotificationInternalCalls.h"

#include "Platform/ScriptRuntime/System/Collections/Hashtable.h"
#include "Runtime/Platform/Notifications/NotificationServices.h"

namespace NotificationBindings {

namespace {

LocalNotificationHandle*& HandleOf(ScriptLocal* self) {
    return reinterpret_cast<LocalNotificationHandle*&>(self->notificationWrapper);
}
LocalNotificationHandle* CellOf(ScriptLocal* self) {
    return self != nullptr ? HandleOf(self) : nullptr;
}
RemoteNotificationData* RecordOf(ScriptRemote* self) {
    return self != nullptr ? static_cast<RemoteNotificationData*>(self->notificationWrapper) : nullptr;
}

} // namespace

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
System::String* Local_GetDefaultSoundName() {
    return LocalNotification::get_defaultSoundName();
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

} // namespace NotificationBindings
