#include "Runtime/ScriptingApi/ScriptSide/iOSNotifications.h"

#include "Platform/ScriptRuntime/ScriptClassBuilder.h"
#include "Platform/ScriptRuntime/System/Collections/Hashtable.h"
#include "Runtime/ScriptingApi/ScriptSide/AssetLoading.h"
#include "Runtime/ScriptingApi/ScriptSide/InternalCallTable.h"

namespace RododOzavud::iOS {

namespace {

constexpr double kTicksPerSecond = 10000000.0;

} // namespace

int64_t LocalNotification::m_NSReferenceDateTicks =
    System::DateTime(2001, 1, 1, 0, 0, 0, System::DateTimeKind::Utc).get_Ticks();

int32_t Device::get_generation() {
    return SCRIPT_INTERNAL_CALL(Device, get_generation)();
}

LocalNotification::LocalNotification() {
    InitWrapper();
}

void LocalNotification::Finalize() {
    FinalizeAfterRelease(this, [this] { Destroy(); });
}

void LocalNotification::InitWrapper() {
    SCRIPT_INTERNAL_CALL(LocalNotification, InitWrapper)(this);
}
void LocalNotification::Destroy() {
    SCRIPT_INTERNAL_CALL(LocalNotification, Destroy)(this);
}
double LocalNotification::GetFireDate() {
    return SCRIPT_INTERNAL_CALL(LocalNotification, GetFireDate)(this);
}
void LocalNotification::SetFireDate(double seconds) {
    SCRIPT_INTERNAL_CALL(LocalNotification, SetFireDate)(this, seconds);
}

System::DateTime LocalNotification::get_fireDate() {
    return System::DateTime(m_NSReferenceDateTicks + static_cast<int64_t>(GetFireDate() * kTicksPerSecond));
}

void LocalNotification::set_fireDate(System::DateTime value) {
    SetFireDate(static_cast<double>(value.ToUniversalTime().get_Ticks() - m_NSReferenceDateTicks) / kTicksPerSecond);
}

System::String* LocalNotification::get_timeZone() {
    return SCRIPT_INTERNAL_CALL(LocalNotification, get_timeZone)(this);
}
void LocalNotification::set_timeZone(System::String* value) {
    SCRIPT_INTERNAL_CALL(LocalNotification, set_timeZone)(this, value);
}
CalendarUnit LocalNotification::get_repeatInterval() {
    return SCRIPT_INTERNAL_CALL(LocalNotification, get_repeatInterval)(this);
}
void LocalNotification::set_repeatInterval(CalendarUnit value) {
    SCRIPT_INTERNAL_CALL(LocalNotification, set_repeatInterval)(this, value);
}
CalendarIdentifier LocalNotification::get_repeatCalendar() {
    return SCRIPT_INTERNAL_CALL(LocalNotification, get_repeatCalendar)(this);
}
void LocalNotification::set_repeatCalendar(CalendarIdentifier value) {
    SCRIPT_INTERNAL_CALL(LocalNotification, set_repeatCalendar)(this, value);
}
System::String* LocalNotification::get_alertBody() {
    return SCRIPT_INTERNAL_CALL(LocalNotification, get_alertBody)(this);
}
void LocalNotification::set_alertBody(System::String* value) {
    SCRIPT_INTERNAL_CALL(LocalNotification, set_alertBody)(this, value);
}
System::String* LocalNotification::get_alertAction() {
    return SCRIPT_INTERNAL_CALL(LocalNotification, get_alertAction)(this);
}
void LocalNotification::set_alertAction(System::String* value) {
    SCRIPT_INTERNAL_CALL(LocalNotification, set_alertAction)(this, value);
}
bool LocalNotification::get_hasAction() {
    return SCRIPT_INTERNAL_CALL(LocalNotification, get_hasAction)(this) != kScriptFalse;
}
void LocalNotification::set_hasAction(bool value) {
    SCRIPT_INTERNAL_CALL(LocalNotification, set_hasAction)(this, ToScriptBool(value));
}
System::String* LocalNotification::get_alertLaunchImage() {
    return SCRIPT_INTERNAL_CALL(LocalNotification, get_alertLaunchImage)(this);
}
void LocalNotification::set_alertLaunchImage(System::String* value) {
    SCRIPT_INTERNAL_CALL(LocalNotification, set_alertLaunchImage)(this, value);
}
int32_t LocalNotification::get_applicationIconBadgeNumber() {
    return SCRIPT_INTERNAL_CALL(LocalNotification, get_applicationIconBadgeNumber)(this);
}
void LocalNotification::set_applicationIconBadgeNumber(int32_t value) {
    SCRIPT_INTERNAL_CALL(LocalNotification, set_applicationIconBadgeNumber)(this, value);
}
System::String* LocalNotification::get_soundName() {
    return SCRIPT_INTERNAL_CALL(LocalNotification, get_soundName)(this);
}
void LocalNotification::set_soundName(System::String* value) {
    SCRIPT_INTERNAL_CALL(LocalNotification, set_soundName)(this, value);
}
System::String* LocalNotification::get_defaultSoundName() {
    return SCRIPT_INTERNAL_CALL(LocalNotification, get_defaultSoundName)();
}
System::Collections::IDictionary* LocalNotification::get_userInfo() {
    return SCRIPT_INTERNAL_CALL(LocalNotification, get_userInfo)(this);
}
void LocalNotification::set_userInfo(System::Collections::IDictionary* value) {
    SCRIPT_INTERNAL_CALL(LocalNotification, set_userInfo)(this, value);
}

void RemoteNotification::Finalize() {
    FinalizeAfterRelease(this, [this] { Destroy(); });
}
void RemoteNotification::Destroy() {
    SCRIPT_INTERNAL_CALL(RemoteNotification, Destroy)(this);
}
System::String* RemoteNotification::get_alertBody() {
    return SCRIPT_INTERNAL_CALL(RemoteNotification, get_alertBody)(this);
}
bool RemoteNotification::get_hasAction() {
    return SCRIPT_INTERNAL_CALL(RemoteNotification, get_hasAction)(this) != kScriptFalse;
}
int32_t RemoteNotification::get_applicationIconBadgeNumber() {
    return SCRIPT_INTERNAL_CALL(RemoteNotification, get_applicationIconBadgeNumber)(this);
}
System::String* RemoteNotification::get_soundName() {
    return SCRIPT_INTERNAL_CALL(RemoteNotification, get_soundName)(this);
}
System::Collections::IDictionary* RemoteNotification::get_userInfo() {
    return SCRIPT_INTERNAL_CALL(RemoteNotification, get_userInfo)(this);
}

void NotificationServices::RegisterForNotifications(NotificationType types) {
    RegisterForNotifications(types, true);
}
void NotificationServices::RegisterForNotifications(NotificationType types, bool registerForRemote) {
    SCRIPT_INTERNAL_CALL(NotificationServices, RegisterForNotifications)(types, ToScriptBool(registerForRemote));
}
NotificationType NotificationServices::get_enabledNotificationTypes() {
    return SCRIPT_INTERNAL_CALL(NotificationServices, get_enabledNotificationTypes)();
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
