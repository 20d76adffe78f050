#pragma once

// The notification framework's local notifications, calendars, time zones and the application's
// registration for user and remote notifications. Nothing fires a scheduled local notification here:
// the record only keeps what was set. The registration is recorded; its outcome (a token or an error)
// and every received notification arrive through the shell application's events, which tests drive.

#include "Platform/Notifications/PropertyList.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Notifications {

// The calendar identifiers (the values of the platform's NSGregorianCalendar ... NSISO8601Calendar).
extern const char* const kGregorianCalendar;
extern const char* const kBuddhistCalendar;
extern const char* const kChineseCalendar;
extern const char* const kHebrewCalendar;
extern const char* const kIslamicCalendar;
extern const char* const kIslamicCivilCalendar;
extern const char* const kJapaneseCalendar;
extern const char* const kRepublicOfChinaCalendar;
extern const char* const kPersianCalendar;
extern const char* const kIndianCalendar;
extern const char* const kISO8601Calendar;

// The identifier of the user's current calendar (Gregorian).
const char* CurrentCalendarIdentifier();

// A time zone exists when its name is in the system's time-zone database (/usr/share/zoneinfo). Names
// that would leave the database folder ("..", a leading "/") name none.
bool TimeZoneExists(const std::string& name);

// The platform's default sound name.
extern const char* const kLocalNotificationDefaultSoundName;

// A platform local notification; copyable, as the platform's copy is.
struct LocalNotificationObject {
    std::optional<double> fireDate;            // seconds after 2001-01-01 00:00:00 UTC
    std::optional<std::string> timeZone;       // a name TimeZoneExists accepts
    uint32_t repeatInterval = 0;               // calendar-unit bits
    std::optional<std::string> repeatCalendar; // a calendar identifier
    std::optional<std::string> alertBody;
    std::optional<std::string> alertAction;
    std::optional<std::string> alertLaunchImage;
    std::optional<std::string> soundName;
    bool hasAction = true;
    int32_t applicationIconBadgeNumber = 0;
    PlistRef userInfo; // a dictionary, may be null
};

// Looks up a platform class by name: "UILocalNotification" and "UIUserNotificationSettings" exist unless
// a test made them missing.
bool PlatformClassExists(const char* name);
void SetPlatformClassMissingForTests(const char* name, bool missing);

// A new local notification, or null when the platform class is missing.
std::shared_ptr<LocalNotificationObject> NewLocalNotification();

// What the application was asked to register, and what it grants: every registered type.
struct NotificationRegistrationRecord {
    bool userSettingsRegistered = false;
    uint32_t userSettingsTypes = 0;
    int32_t remoteRegistrations = 0;       // registerForRemoteNotifications calls
    int32_t legacyRemoteRegistrations = 0; // registerForRemoteNotificationTypes: calls
    uint32_t legacyRemoteTypes = 0;
};

// True when the application has the newer registration form (system 9.1 here, so always true).
bool ApplicationRespondsToRegisterForRemoteNotifications();
void RegisterUserNotificationSettings(uint32_t types);
void RegisterForRemoteNotifications();
void RegisterForRemoteNotificationTypes(uint32_t types);
// The types of the current user-notification settings / of the older remote registration.
uint32_t CurrentUserNotificationTypes();
uint32_t EnabledRemoteNotificationTypes();
const NotificationRegistrationRecord& GetNotificationRegistrationRecord();
void ResetNotificationRegistrationForTests();

} // namespace Notifications
