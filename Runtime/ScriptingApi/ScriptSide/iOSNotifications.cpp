#include "Runtime/ScriptingApi/ScriptSide/iOSNotifications.h"

#include "Platform/ScriptRuntime/ScriptClassBuilder.h"
#include "Platform/ScriptRuntime/ScriptInternalCalls.h"
#include "Platform/ScriptRuntime/System/Collections/Hashtable.h"
#include "Runtime/ScriptingApi/ScriptSide/AssetLoading.h"
#include "Runtime/ScriptingApi/ScriptSide/InternalCallFrame.h"

namespace RododOzavud::iOS {

namespace {

#define IOS_LOCAL "RododOzavud.iOS.LocalNotification::"
#define IOS_REMOTE "RododOzavud.iOS.RemoteNotification::"
#define IOS_SERVICES "RododOzavud.iOS.NotificationServices::"

ScriptInternalCall gGeneration("RododOzavud.iOS.Device::get_generation()");

ScriptInternalCall gInitWrapper(IOS_LOCAL "InitWrapper()");
ScriptInternalCall gGetFireDate(IOS_LOCAL "GetFireDate()");
ScriptInternalCall gSetFireDate(IOS_LOCAL "SetFireDate(System.Double)");
ScriptInternalCall gGetTimeZone(IOS_LOCAL "get_timeZone()");
ScriptInternalCall gSetTimeZone(IOS_LOCAL "set_timeZone(System.String)");
ScriptInternalCall gGetRepeatInterval(IOS_LOCAL "get_repeatInterval()");
ScriptInternalCall gSetRepeatInterval(IOS_LOCAL "set_repeatInterval(RododOzavud.iOS.CalendarUnit)");
ScriptInternalCall gGetRepeatCalendar(IOS_LOCAL "get_repeatCalendar()");
ScriptInternalCall gSetRepeatCalendar(IOS_LOCAL "set_repeatCalendar(RododOzavud.iOS.CalendarIdentifier)");
ScriptInternalCall gGetAlertBody(IOS_LOCAL "get_alertBody()");
ScriptInternalCall gSetAlertBody(IOS_LOCAL "set_alertBody(System.String)");
ScriptInternalCall gGetAlertAction(IOS_LOCAL "get_alertAction()");
ScriptInternalCall gSetAlertAction(IOS_LOCAL "set_alertAction(System.String)");
ScriptInternalCall gGetHasAction(IOS_LOCAL "get_hasAction()");
ScriptInternalCall gSetHasAction(IOS_LOCAL "set_hasAction(System.Boolean)");
ScriptInternalCall gGetLaunchImage(IOS_LOCAL "get_alertLaunchImage()");
ScriptInternalCall gSetLaunchImage(IOS_LOCAL "set_alertLaunchImage(System.String)");
ScriptInternalCall gGetBadge(IOS_LOCAL "get_applicationIconBadgeNumber()");
ScriptInternalCall gSetBadge(IOS_LOCAL "set_applicationIconBadgeNumber(System.Int32)");
ScriptInternalCall gGetSoundName(IOS_LOCAL "get_soundName()");
ScriptInternalCall gSetSoundName(IOS_LOCAL "set_soundName(System.String)");
ScriptInternalCall gDefaultSoundName(IOS_LOCAL "get_defaultSoundName()");
ScriptInternalCall gGetUserInfo(IOS_LOCAL "get_userInfo()");
ScriptInternalCall gSetUserInfo(IOS_LOCAL "set_userInfo(System.Collections.IDictionary)");
ScriptInternalCall gLocalDestroy(IOS_LOCAL "Destroy()");

ScriptInternalCall gRemoteAlertBody(IOS_REMOTE "get_alertBody()");
ScriptInternalCall gRemoteHasAction(IOS_REMOTE "get_hasAction()");
ScriptInternalCall gRemoteBadge(IOS_REMOTE "get_applicationIconBadgeNumber()");
ScriptInternalCall gRemoteSoundName(IOS_REMOTE "get_soundName()");
ScriptInternalCall gRemoteUserInfo(IOS_REMOTE "get_userInfo()");
ScriptInternalCall gRemoteDestroy(IOS_REMOTE "Destroy()");

ScriptInternalCall gRegister(IOS_SERVICES "RegisterForNotifications(RododOzavud.iOS.NotificationType,System.Boolean)");
ScriptInternalCall gEnabledTypes(IOS_SERVICES "get_enabledNotificationTypes()");

template <class R, class Self>
R CallGet(ScriptInternalCall& call, Self* self) {
    return call.Get<R (*)(Self*)>()(self);
}
template <class V, class Self>
void CallSet(ScriptInternalCall& call, Self* self, V value) {
    call.Get<void (*)(Self*, V)>()(self, value);
}

constexpr double kTicksPerSecond = 10000000.0;

} // namespace

int64_t LocalNotification::m_NSReferenceDateTicks =
    System::DateTime(2001, 1, 1, 0, 0, 0, System::DateTimeKind::Utc).get_Ticks();

int32_t Device::get_generation() {
    return gGeneration.Get<int32_t (*)()>()();
}

LocalNotification::LocalNotification() {
    InitWrapper();
}

void LocalNotification::Finalize() {
    FinalizeAfterRelease(this, [this] { Destroy(); });
}

void LocalNotification::InitWrapper() {
    gInitWrapper.Get<void (*)(LocalNotification*)>()(this);
}
void LocalNotification::Destroy() {
    gLocalDestroy.Get<void (*)(LocalNotification*)>()(this);
}
double LocalNotification::GetFireDate() {
    return CallGet<double>(gGetFireDate, this);
}
void LocalNotification::SetFireDate(double seconds) {
    CallSet(gSetFireDate, this, seconds);
}

System::DateTime LocalNotification::get_fireDate() {
    return System::DateTime(m_NSReferenceDateTicks + static_cast<int64_t>(GetFireDate() * kTicksPerSecond));
}

void LocalNotification::set_fireDate(System::DateTime value) {
    SetFireDate(static_cast<double>(value.ToUniversalTime().get_Ticks() - m_NSReferenceDateTicks) / kTicksPerSecond);
}

System::String* LocalNotification::get_timeZone() {
    return CallGet<System::String*>(gGetTimeZone, this);
}
void LocalNotification::set_timeZone(System::String* value) {
    CallSet(gSetTimeZone, this, value);
}
CalendarUnit LocalNotification::get_repeatInterval() {
    return CallGet<CalendarUnit>(gGetRepeatInterval, this);
}
void LocalNotification::set_repeatInterval(CalendarUnit value) {
    CallSet(gSetRepeatInterval, this, value);
}
CalendarIdentifier LocalNotification::get_repeatCalendar() {
    return CallGet<CalendarIdentifier>(gGetRepeatCalendar, this);
}
void LocalNotification::set_repeatCalendar(CalendarIdentifier value) {
    CallSet(gSetRepeatCalendar, this, value);
}
System::String* LocalNotification::get_alertBody() {
    return CallGet<System::String*>(gGetAlertBody, this);
}
void LocalNotification::set_alertBody(System::String* value) {
    CallSet(gSetAlertBody, this, value);
}
System::String* LocalNotification::get_alertAction() {
    return CallGet<System::String*>(gGetAlertAction, this);
}
void LocalNotification::set_alertAction(System::String* value) {
    CallSet(gSetAlertAction, this, value);
}
bool LocalNotification::get_hasAction() {
    return CallGet<ScriptBool>(gGetHasAction, this) != kScriptFalse;
}
void LocalNotification::set_hasAction(bool value) {
    CallSet(gSetHasAction, this, ToScriptBool(value));
}
System::String* LocalNotification::get_alertLaunchImage() {
    return CallGet<System::String*>(gGetLaunchImage, this);
}
void LocalNotification::set_alertLaunchImage(System::String* value) {
    CallSet(gSetLaunchImage, this, value);
}
int32_t LocalNotification::get_applicationIconBadgeNumber() {
    return CallGet<int32_t>(gGetBadge, this);
}
void LocalNotification::set_applicationIconBadgeNumber(int32_t value) {
    CallSet(gSetBadge, this, value);
}
System::String* LocalNotification::get_soundName() {
    return CallGet<System::String*>(gGetSoundName, this);
}
void LocalNotification::set_soundName(System::String* value) {
    CallSet(gSetSoundName, this, value);
}
System::String* LocalNotification::get_defaultSoundName() {
    return gDefaultSoundName.Get<System::String* (*)()>()();
}
System::Collections::IDictionary* LocalNotification::get_userInfo() {
    return CallGet<System::Collections::Hashtable*>(gGetUserInfo, this);
}
void LocalNotification::set_userInfo(System::Collections::IDictionary* value) {
    CallSet(gSetUserInfo, this, value);
}

void RemoteNotification::Finalize() {
    FinalizeAfterRelease(this, [this] { Destroy(); });
}
void RemoteNotification::Destroy() {
    gRemoteDestroy.Get<void (*)(RemoteNotification*)>()(this);
}
System::String* RemoteNotification::get_alertBody() {
    return CallGet<System::String*>(gRemoteAlertBody, this);
}
bool RemoteNotification::get_hasAction() {
    return CallGet<ScriptBool>(gRemoteHasAction, this) != kScriptFalse;
}
int32_t RemoteNotification::get_applicationIconBadgeNumber() {
    return CallGet<int32_t>(gRemoteBadge, this);
}
System::String* RemoteNotification::get_soundName() {
    return CallGet<System::String*>(gRemoteSoundName, this);
}
System::Collections::IDictionary* RemoteNotification::get_userInfo() {
    return CallGet<System::Collections::Hashtable*>(gRemoteUserInfo, this);
}

void NotificationServices::RegisterForNotifications(NotificationType types) {
    RegisterForNotifications(types, true);
}
void NotificationServices::RegisterForNotifications(NotificationType types, bool registerForRemote) {
    gRegister.Get<void (*)(NotificationType, ScriptBool)>()(types, ToScriptBool(registerForRemote));
}
NotificationType NotificationServices::get_enabledNotificationTypes() {
    return gEnabledTypes.Get<NotificationType (*)()>()();
}

void RegisterIOSNotificationClasses(ScriptImage* engine) {
    constexpr const char* kNamespace = "RododOzavud.iOS";
    constexpr uint16_t kStatic = ScriptMethodFlags::kPublic | ScriptMethodFlags::kStatic;
    ScriptClassBuilder<Device>(engine, kNamespace, "Device")
        .Flags(ScriptClassFlags::kSealed)
        .Method<&Device::get_generation>("get_generation", kStatic);
    ScriptClassBuilder<LocalNotification>(engine, kNamespace, "LocalNotification")
        .Flags(ScriptClassFlags::kSealed)
        .Field("notificationWrapper", SCRIPT_FIELD(LocalNotification, notificationWrapper), ScriptFieldFlags::kPrivate)
        .StaticField("m_NSReferenceDateTicks", &LocalNotification::m_NSReferenceDateTicks, ScriptFieldFlags::kPrivate)
        .Method<&LocalNotification::get_fireDate>("get_fireDate")
        .Method<&LocalNotification::set_fireDate>("set_fireDate")
        .Method<&LocalNotification::get_timeZone>("get_timeZone")
        .Method<&LocalNotification::set_timeZone>("set_timeZone")
        .Method<&LocalNotification::get_alertBody>("get_alertBody")
        .Method<&LocalNotification::set_alertBody>("set_alertBody")
        .Method<&LocalNotification::get_hasAction>("get_hasAction")
        .Method<&LocalNotification::set_hasAction>("set_hasAction")
        .Method<&LocalNotification::get_applicationIconBadgeNumber>("get_applicationIconBadgeNumber")
        .Method<&LocalNotification::set_applicationIconBadgeNumber>("set_applicationIconBadgeNumber")
        .Method<&LocalNotification::get_soundName>("get_soundName")
        .Method<&LocalNotification::set_soundName>("set_soundName")
        .Method<&LocalNotification::get_userInfo>("get_userInfo")
        .Method<&LocalNotification::set_userInfo>("set_userInfo");
    ScriptClassBuilder<RemoteNotification>(engine, kNamespace, "RemoteNotification")
        .Flags(ScriptClassFlags::kSealed)
        .Field("notificationWrapper", SCRIPT_FIELD(RemoteNotification, notificationWrapper), ScriptFieldFlags::kPrivate)
        .Method<&RemoteNotification::get_alertBody>("get_alertBody")
        .Method<&RemoteNotification::get_hasAction>("get_hasAction")
        .Method<&RemoteNotification::get_applicationIconBadgeNumber>("get_applicationIconBadgeNumber")
        .Method<&RemoteNotification::get_soundName>("get_soundName")
        .Method<&RemoteNotification::get_userInfo>("get_userInfo");
    ScriptClassBuilder<NotificationServices>(engine, kNamespace, "NotificationServices")
        .Flags(ScriptClassFlags::kSealed)
        .Method<static_cast<void (*)(NotificationType)>(&NotificationServices::RegisterForNotifications)>(
            "RegisterForNotifications", kStatic)
        .Method<static_cast<void (*)(NotificationType, bool)>(&NotificationServices::RegisterForNotifications)>(
            "RegisterForNotifications", kStatic)
        .Method<&NotificationServices::get_enabledNotificationTypes>("get_enabledNotificationTypes", kStatic);
}

} // namespace RododOzavud::iOS
