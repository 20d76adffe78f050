#include "Runtime/Platform/Notifications/NotificationServices.h"

#include "Platform/Notifications/LocalNotifications.h"
#include "Platform/ScriptRuntime/System/Collections/Hashtable.h"
#include "Platform/ScriptRuntime/System/String.h"
#include "Platform/Shell/SystemVersion.h"
#include "Runtime/Memory/MemoryManager.h"

#include <algorithm>
#include <new>
#include <utility>

using namespace Notifications;

namespace {

template <class T>
T* NewOnEngineHeap() {
    return new (ENGINE_MALLOC(kMemDefault, sizeof(T))) T();
}

template <class T>
void DeleteOnEngineHeap(T* object) {
    object->~T();
    ENGINE_FREE(kMemDefault, object);
}

// The calendar array and its two maps, built once.
struct CalendarTable {
    const char* identifiers[kCalendarIdentifierCount] = {};
    int32_t count = 0; // rows in the maps

    CalendarTable() {
        static const char* const kAll[kCalendarIdentifierCount] = {
            kGregorianCalendar, kBuddhistCalendar,     kChineseCalendar,  kHebrewCalendar,
            kIslamicCalendar,   kIslamicCivilCalendar, kJapaneseCalendar, kRepublicOfChinaCalendar,
            kPersianCalendar,   kIndianCalendar,       kISO8601Calendar};
        count = CompareVersionsNumerically(GetSystemVersion(), "4.0") >= 0 ? kCalendarIdentifierCount : 7;
        for (int32_t i = 0; i < count; ++i) {
            identifiers[i] = kAll[i];
        }
    }
};

const CalendarTable& GetCalendarTable() {
    static const CalendarTable table;
    return table;
}

System::String* ToScript(const std::optional<std::string>& text) {
    return text ? System::String::NewUtf8(*text) : nullptr;
}

std::optional<std::string> FromScript(System::String* text) {
    if (text == nullptr) {
        return std::nullopt;
    }
    return text->ToUtf8();
}

LocalNotificationObject* ObjectOf(LocalNotificationHandle* handle) {
    return handle != nullptr ? handle->object.get() : nullptr;
}

} // namespace

const char* CalendarIdentifierForNumber(int32_t number) {
    const CalendarTable& table = GetCalendarTable();
    return number >= 0 && number < table.count ? table.identifiers[number] : nullptr;
}

int32_t CalendarNumberForIdentifier(const char* identifier) {
    const CalendarTable& table = GetCalendarTable();
    for (int32_t i = 0; identifier != nullptr && i < table.count; ++i) {
        if (std::string_view(table.identifiers[i]) == identifier) {
            return i;
        }
    }
    return -1;
}

namespace LocalNotification {

void InitWrapper(LocalNotificationHandle*& handle) {
    auto* cell = NewOnEngineHeap<LocalNotificationHandle>();
    cell->object = NewLocalNotification();
    handle = cell;
}

void Destroy(LocalNotificationHandle*& handle) {
    if (handle == nullptr) {
        return;
    }
    DeleteOnEngineHeap(handle);
    handle = nullptr;
}

double GetFireDate(LocalNotificationHandle* handle) {
    LocalNotificationObject* object = ObjectOf(handle);
    return object != nullptr && object->fireDate ? *object->fireDate : 0.0;
}

void SetFireDate(LocalNotificationHandle* handle, double seconds) {
    if (LocalNotificationObject* object = ObjectOf(handle)) {
        object->fireDate = seconds;
    }
}

System::String* get_timeZone(LocalNotificationHandle* handle) {
    LocalNotificationObject* object = ObjectOf(handle);
    return object != nullptr ? ToScript(object->timeZone) : nullptr;
}

void set_timeZone(LocalNotificationHandle* handle, System::String* name) {
    LocalNotificationObject* object = ObjectOf(handle);
    if (object == nullptr) {
        return;
    }
    std::optional<std::string> text = FromScript(name);
    object->timeZone = text && TimeZoneExists(*text) ? text : std::nullopt;
}

uint32_t get_repeatInterval(LocalNotificationHandle* handle) {
    LocalNotificationObject* object = ObjectOf(handle);
    return object != nullptr ? object->repeatInterval : 0;
}

void set_repeatInterval(LocalNotificationHandle* handle, uint32_t units) {
    if (LocalNotificationObject* object = ObjectOf(handle)) {
        object->repeatInterval = units;
    }
}

int32_t get_repeatCalendar(LocalNotificationHandle* handle) {
    LocalNotificationObject* object = ObjectOf(handle);
    const char* identifier =
        object != nullptr && object->repeatCalendar ? object->repeatCalendar->c_str() : CurrentCalendarIdentifier();
    return std::max(CalendarNumberForIdentifier(identifier), 0);
}

void set_repeatCalendar(LocalNotificationHandle* handle, int32_t identifier) {
    LocalNotificationObject* object = ObjectOf(handle);
    // The enumeration crosses as an unsigned number: a negative one is beyond the table too.
    if (object == nullptr || static_cast<uint32_t>(identifier) >= static_cast<uint32_t>(kCalendarIdentifierCount)) {
        return;
    }
    if (const char* name = CalendarIdentifierForNumber(identifier)) {
        object->repeatCalendar = name;
    }
}

#define NOTIFICATION_TEXT_PROPERTY(getter, setter, field)                                                              \
    System::String* getter(LocalNotificationHandle* handle) {                                                          \
        LocalNotificationObject* object = ObjectOf(handle);                                                            \
        return object != nullptr ? ToScript(object->field) : nullptr;                                                  \
    }                                                                                                                  \
    void setter(LocalNotificationHandle* handle, System::String* text) {                                               \
        if (LocalNotificationObject* object = ObjectOf(handle)) {                                                      \
            object->field = FromScript(text);                                                                          \
        }                                                                                                              \
    }
NOTIFICATION_TEXT_PROPERTY(get_alertBody, set_alertBody, alertBody)
NOTIFICATION_TEXT_PROPERTY(get_alertAction, set_alertAction, alertAction)
NOTIFICATION_TEXT_PROPERTY(get_alertLaunchImage, set_alertLaunchImage, alertLaunchImage)
NOTIFICATION_TEXT_PROPERTY(get_soundName, set_soundName, soundName)
#undef NOTIFICATION_TEXT_PROPERTY

bool get_hasAction(LocalNotificationHandle* handle) {
    LocalNotificationObject* object = ObjectOf(handle);
    return object != nullptr && object->hasAction;
}

void set_hasAction(LocalNotificationHandle* handle, bool value) {
    if (LocalNotificationObject* object = ObjectOf(handle)) {
        object->hasAction = value;
    }
}

int32_t get_applicationIconBadgeNumber(LocalNotificationHandle* handle) {
    LocalNotificationObject* object = ObjectOf(handle);
    return object != nullptr ? object->applicationIconBadgeNumber : 0;
}

void set_applicationIconBadgeNumber(LocalNotificationHandle* handle, int32_t value) {
    if (LocalNotificationObject* object = ObjectOf(handle)) {
        object->applicationIconBadgeNumber = value;
    }
}

System::String* get_defaultSoundName() {
    return kLocalNotificationDefaultSoundName != nullptr ? System::String::NewUtf8(kLocalNotificationDefaultSoundName)
                                                         : nullptr;
}

System::Collections::Hashtable* get_userInfo(LocalNotificationHandle* handle) {
    LocalNotificationObject* object = ObjectOf(handle);
    if (object == nullptr) {
        return nullptr;
    }
    PlistRef dictionary = object->userInfo ? object->userInfo : PlistDictionary();
    return dynamic_cast<System::Collections::Hashtable*>(PlatformToScriptValue(dictionary));
}

void set_userInfo(LocalNotificationHandle* handle, System::Collections::IDictionary* userInfo) {
    LocalNotificationObject* object = ObjectOf(handle);
    if (object == nullptr) {
        return;
    }
    object->userInfo = ScriptToPlatformValue(dynamic_cast<System::Object*>(userInfo));
}

} // namespace LocalNotification
