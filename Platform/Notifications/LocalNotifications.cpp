#include "Platform/Notifications/LocalNotifications.h"

#include <mutex>
#include <set>
#include <sys/stat.h>

namespace Notifications {

const char* const kGregorianCalendar = "gregorian";
const char* const kBuddhistCalendar = "buddhist";
const char* const kChineseCalendar = "chinese";
const char* const kHebrewCalendar = "hebrew";
const char* const kIslamicCalendar = "islamic";
const char* const kIslamicCivilCalendar = "islamic-civil";
const char* const kJapaneseCalendar = "japanese";
const char* const kRepublicOfChinaCalendar = "roc";
const char* const kPersianCalendar = "persian";
const char* const kIndianCalendar = "indian";
const char* const kISO8601Calendar = "iso8601";
const char* const kLocalNotificationDefaultSoundName = "UILocalNotificationDefaultSoundName";

const char* CurrentCalendarIdentifier() {
    return kGregorianCalendar;
}

bool TimeZoneExists(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find("..") != std::string::npos) {
        return false;
    }
    struct stat info {};
    std::string path = "/usr/share/zoneinfo/" + name;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

namespace {
struct State {
    std::mutex lock;
    std::set<std::string> missingClasses;
    NotificationRegistrationRecord registration;
};
State& GetState() {
    static State state;
    return state;
}
} // namespace

bool PlatformClassExists(const char* name) {
    State& state = GetState();
    std::lock_guard guard(state.lock);
    return state.missingClasses.count(name) == 0 &&
           (std::string(name) == "UILocalNotification" || std::string(name) == "UIUserNotificationSettings");
}

void SetPlatformClassMissingForTests(const char* name, bool missing) {
    State& state = GetState();
    std::lock_guard guard(state.lock);
    if (missing) {
        state.missingClasses.insert(name);
    } else {
        state.missingClasses.erase(name);
    }
}

std::shared_ptr<LocalNotificationObject> NewLocalNotification() {
    if (!PlatformClassExists("UILocalNotification")) {
        return nullptr;
    }
    return std::make_shared<LocalNotificationObject>();
}

bool ApplicationRespondsToRegisterForRemoteNotifications() {
    return true;
}

void RegisterUserNotificationSettings(uint32_t types) {
    State& state = GetState();
    std::lock_guard guard(state.lock);
    state.registration.userSettingsRegistered = true;
    state.registration.userSettingsTypes = types;
}

void RegisterForRemoteNotifications() {
    State& state = GetState();
    std::lock_guard guard(state.lock);
    ++state.registration.remoteRegistrations;
}

void RegisterForRemoteNotificationTypes(uint32_t types) {
    State& state = GetState();
    std::lock_guard guard(state.lock);
    ++state.registration.legacyRemoteRegistrations;
    state.registration.legacyRemoteTypes = types;
}

uint32_t CurrentUserNotificationTypes() {
    State& state = GetState();
    std::lock_guard guard(state.lock);
    return state.registration.userSettingsTypes;
}

uint32_t EnabledRemoteNotificationTypes() {
    State& state = GetState();
    std::lock_guard guard(state.lock);
    return state.registration.legacyRemoteTypes;
}

const NotificationRegistrationRecord& GetNotificationRegistrationRecord() {
    return GetState().registration;
}

void ResetNotificationRegistrationForTests() {
    State& state = GetState();
    std::lock_guard guard(state.lock);
    state.registration = {};
}

} // namespace Notifications
