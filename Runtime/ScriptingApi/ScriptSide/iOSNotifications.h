#pragma once

// The script-facing classes of "RododOzavud.iOS" over the native notification services: the device
// generation, local and remote notifications and the registration. Each member marked as an internal call
// forwards to its native end, resolved once by its full signature text.

#include "Platform/ScriptRuntime/System/DateTime.h"
#include "Platform/ScriptRuntime/System/Object.h"
#include "Platform/ScriptRuntime/System/String.h"

#include <cstdint>

class ScriptImage;
namespace System::Collections {
class Hashtable;
class IDictionary;
} // namespace System::Collections

namespace RododOzavud::iOS {

enum class CalendarUnit : uint32_t {
    Era = 2,
    Year = 4,
    Month = 8,
    Day = 16,
    Hour = 32,
    Minute = 64,
    Second = 128,
    Week = 256,
    Weekday = 512,
    WeekdayOrdinal = 1024,
    Quarter = 2048,
};

enum class CalendarIdentifier : int32_t {
    GregorianCalendar = 0,
    BuddhistCalendar = 1,
    ChineseCalendar = 2,
    HebrewCalendar = 3,
    IslamicCalendar = 4,
    IslamicCivilCalendar = 5,
    JapaneseCalendar = 6,
    RepublicOfChinaCalendar = 7,
    PersianCalendar = 8,
    IndianCalendar = 9,
    ISO8601Calendar = 10,
};

enum class NotificationType : int32_t { None = 0, Badge = 1, Sound = 2, Alert = 4 };

class Device final : public System::Object {
    SCRIPT_OBJECT(Device, System::Object)

public:
    static int32_t get_generation();
};

class LocalNotification final : public System::Object {
    SCRIPT_OBJECT(LocalNotification, System::Object)
    SCRIPT_FINALIZABLE

public:
    LocalNotification();
    // Destroy, then the base finaliser even when Destroy raised; the error is raised again.
    void Finalize() override;

    System::DateTime get_fireDate();
    void set_fireDate(System::DateTime value);
    System::String* get_timeZone();
    void set_timeZone(System::String* value);
    CalendarUnit get_repeatInterval();
    void set_repeatInterval(CalendarUnit value);
    CalendarIdentifier get_repeatCalendar();
    void set_repeatCalendar(CalendarIdentifier value);
    System::String* get_alertBody();
    void set_alertBody(System::String* value);
    System::String* get_alertAction();
    void set_alertAction(System::String* value);
    bool get_hasAction();
    void set_hasAction(bool value);
    System::String* get_alertLaunchImage();
    void set_alertLaunchImage(System::String* value);
    int32_t get_applicationIconBadgeNumber();
    void set_applicationIconBadgeNumber(int32_t value);
    System::String* get_soundName();
    void set_soundName(System::String* value);
    static System::String* get_defaultSoundName();
    System::Collections::IDictionary* get_userInfo();
    void set_userInfo(System::Collections::IDictionary* value);

    void* notificationWrapper = nullptr; // the native handle cell; null before InitWrapper and after Destroy
    // The ticks of 2001-01-01 00:00:00 in universal time, set by the static constructor.
    static int64_t m_NSReferenceDateTicks;

private:
    double GetFireDate();
    void SetFireDate(double seconds);
    void InitWrapper();
    void Destroy();
};

class RemoteNotification final : public System::Object {
    SCRIPT_OBJECT(RemoteNotification, System::Object)
    SCRIPT_FINALIZABLE

public:
    void Finalize() override;

    System::String* get_alertBody();
    bool get_hasAction();
    int32_t get_applicationIconBadgeNumber();
    System::String* get_soundName();
    System::Collections::IDictionary* get_userInfo();

    void* notificationWrapper = nullptr; // the native RemoteNotificationData record

private:
    void Destroy();
};

class NotificationServices final : public System::Object {
    SCRIPT_OBJECT(NotificationServices, System::Object)

public:
    // Registers for remote notifications too.
    static void RegisterForNotifications(NotificationType types);
    static void RegisterForNotifications(NotificationType types, bool registerForRemote);
    static NotificationType get_enabledNotificationTypes();
};

void RegisterIOSNotificationClasses(ScriptImage* engine);

} // namespace RododOzavud::iOS
