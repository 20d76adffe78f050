#pragma once

// The native half of the notification services: the local-notification handle cells behind the script
// `LocalNotification`, the `RemoteNotificationData` records parsed from push payloads, the conversions
// between platform property lists and the script collections (the notifications' user information),
// registration and the enabled types, and the store of what the application delegate receives.
// Everything runs on the main thread.

#include "Platform/Notifications/LocalNotifications.h"
#include "Runtime/Utilities/EngineString.h"

#include <cstdint>
#include <vector>

namespace System {
class Object;
class String;
namespace Collections {
class Hashtable;
class IDictionary;
} // namespace Collections
} // namespace System

// An engine-heap cell holding one strong reference to a platform local notification, or none when the
// platform class is missing.
struct LocalNotificationHandle {
    std::shared_ptr<Notifications::LocalNotificationObject> object;
};

struct RemoteNotificationData {
    EngineString alertBody;
    bool hasAction = true;
    int32_t applicationIconBadgeNumber = 0;
    EngineString soundName;
    Notifications::PlistRef userInfo; // every top-level payload entry but "aps"; may be null
};

// The error the delegate receives for a failed registration.
struct NotificationRegistrationError {
    const char* localizedDescription = nullptr; // may be null
};

// The operations behind the script `LocalNotification`'s internal calls. `handle` is the script object's
// native-handle field; with a null handle every getter gives its default and every setter does nothing.
// Texts are UTF-8 script strings; null stands for none both ways.
namespace LocalNotification {
void InitWrapper(LocalNotificationHandle*& handle);
void Destroy(LocalNotificationHandle*& handle);
double GetFireDate(LocalNotificationHandle* handle); // seconds after 2001-01-01 00:00:00 UTC
void SetFireDate(LocalNotificationHandle* handle, double seconds);
System::String* get_timeZone(LocalNotificationHandle* handle);
void set_timeZone(LocalNotificationHandle* handle, System::String* name);
uint32_t get_repeatInterval(LocalNotificationHandle* handle);
void set_repeatInterval(LocalNotificationHandle* handle, uint32_t units);
int32_t get_repeatCalendar(LocalNotificationHandle* handle);
void set_repeatCalendar(LocalNotificationHandle* handle, int32_t identifier);
System::String* get_alertBody(LocalNotificationHandle* handle);
void set_alertBody(LocalNotificationHandle* handle, System::String* text);
System::String* get_alertAction(LocalNotificationHandle* handle);
void set_alertAction(LocalNotificationHandle* handle, System::String* text);
bool get_hasAction(LocalNotificationHandle* handle);
void set_hasAction(LocalNotificationHandle* handle, bool value);
System::String* get_alertLaunchImage(LocalNotificationHandle* handle);
void set_alertLaunchImage(LocalNotificationHandle* handle, System::String* text);
int32_t get_applicationIconBadgeNumber(LocalNotificationHandle* handle);
void set_applicationIconBadgeNumber(LocalNotificationHandle* handle, int32_t value);
System::String* get_soundName(LocalNotificationHandle* handle);
void set_soundName(LocalNotificationHandle* handle, System::String* text);
System::String* get_defaultSoundName();
// Null without a platform object; an empty table when the notification has no user information.
System::Collections::Hashtable* get_userInfo(LocalNotificationHandle* handle);
// Raises "Invalid key/value type." for a value it cannot convert.
void set_userInfo(LocalNotificationHandle* handle, System::Collections::IDictionary* userInfo);
} // namespace LocalNotification

namespace RemoteNotification {
System::String* get_alertBody(RemoteNotificationData* record);
bool get_hasAction(RemoteNotificationData* record);
int32_t get_applicationIconBadgeNumber(RemoteNotificationData* record);
System::String* get_soundName(RemoteNotificationData* record);
System::Collections::Hashtable* get_userInfo(RemoteNotificationData* record);
void Destroy(RemoteNotificationData*& record);
} // namespace RemoteNotification

namespace NotificationServices {
void RegisterForNotifications(uint32_t types, bool registerForRemote);
uint32_t get_enabledNotificationTypes();
} // namespace NotificationServices

// The conversions of user information. Both raise "Invalid key/value type." (a DirevException) for a
// value they cannot convert, for nesting deeper than 64 levels and for a date outside the DateTime range.
System::Object* PlatformToScriptValue(const Notifications::PlistRef& value);
Notifications::PlistRef ScriptToPlatformValue(System::Object* value);

// The calendar identifier table: number -> identifier (null when the number has no map entry) and back
// (-1 when the identifier is not in the map). Rows 7-10 enter the maps on system 4.0 and later.
const char* CalendarIdentifierForNumber(int32_t number);
int32_t CalendarNumberForIdentifier(const char* identifier);
inline constexpr int32_t kCalendarIdentifierCount = 11;

// The application delegate's deliveries.
void RecordLocalNotification(const Notifications::LocalNotificationObject* notification);
// Parses a copy of the payload into a new record and keeps it in the store; returns the record.
RemoteNotificationData* RecordRemoteNotification(const Notifications::PlistValue* payload);
void RecordDeviceToken(const Notifications::PlistValue* token);
void RecordRegistrationError(const NotificationRegistrationError* error);

// What the delegate delivered. Nothing in the engine reads it back but tests.
struct ReceivedNotificationStore {
    std::vector<LocalNotificationHandle*> localNotifications;
    std::vector<RemoteNotificationData*> remoteNotifications;
    Notifications::PlistRef deviceToken;
    EngineString registrationError;
};
ReceivedNotificationStore& GetReceivedNotificationStore();
