#pragma once

// The native ends of the "RododOzavud.iOS.LocalNotification::", "...RemoteNotification::" and
// "...NotificationServices::" internal calls: each reads the handle from the script object's field. The
// bindings' table registers them.

#include "Runtime/ScriptingApi/ScriptSide/InternalCallFrame.h"
#include "Runtime/ScriptingApi/ScriptSide/iOSNotifications.h"

namespace System::Collections {
class Hashtable;
class IDictionary;
} // namespace System::Collections

namespace NotificationBindings {

using ScriptLocal = RododOzavud::iOS::LocalNotification;
using ScriptRemote = RododOzavud::iOS::RemoteNotification;
using RododOzavud::iOS::CalendarIdentifier;
using RododOzavud::iOS::CalendarUnit;
using RododOzavud::iOS::NotificationType;

// A null receiver does nothing and reads as a missing notification.
void Local_InitWrapper(ScriptLocal* self);
void Local_Destroy(ScriptLocal* self);
double Local_GetFireDate(ScriptLocal* self);
void Local_SetFireDate(ScriptLocal* self, double seconds);
System::String* Local_GetTimeZone(ScriptLocal* self);
void Local_SetTimeZone(ScriptLocal* self, System::String* name);
CalendarUnit Local_GetRepeatInterval(ScriptLocal* self);
void Local_SetRepeatInterval(ScriptLocal* self, CalendarUnit units);
CalendarIdentifier Local_GetRepeatCalendar(ScriptLocal* self);
void Local_SetRepeatCalendar(ScriptLocal* self, CalendarIdentifier identifier);
System::String* Local_GetAlertBody(ScriptLocal* self);
void Local_SetAlertBody(ScriptLocal* self, System::String* text);
System::String* Local_GetAlertAction(ScriptLocal* self);
void Local_SetAlertAction(ScriptLocal* self, System::String* text);
System::String* Local_GetLaunchImage(ScriptLocal* self);
void Local_SetLaunchImage(ScriptLocal* self, System::String* text);
System::String* Local_GetSoundName(ScriptLocal* self);
void Local_SetSoundName(ScriptLocal* self, System::String* text);
ScriptBool Local_GetHasAction(ScriptLocal* self);
void Local_SetHasAction(ScriptLocal* self, ScriptBool value);
int32_t Local_GetBadge(ScriptLocal* self);
void Local_SetBadge(ScriptLocal* self, int32_t value);
System::String* Local_GetDefaultSoundName();
System::Collections::Hashtable* Local_GetUserInfo(ScriptLocal* self);
void Local_SetUserInfo(ScriptLocal* self, System::Collections::IDictionary* userInfo);

System::String* Remote_GetAlertBody(ScriptRemote* self);
ScriptBool Remote_GetHasAction(ScriptRemote* self);
int32_t Remote_GetBadge(ScriptRemote* self);
System::String* Remote_GetSoundName(ScriptRemote* self);
System::Collections::Hashtable* Remote_GetUserInfo(ScriptRemote* self);
void Remote_Destroy(ScriptRemote* self);

void Services_Register(NotificationType types, ScriptBool registerForRemote);
NotificationType Services_EnabledTypes();

} // namespace NotificationBindings
