#include "Runtime/Platform/Notifications/NotificationServices.h"

#include "Platform/ScriptRuntime/System/Collections/Hashtable.h"
#include "Platform/ScriptRuntime/System/String.h"
#include "Runtime/Memory/MemoryManager.h"

#include <algorithm>
#include <new>

using namespace Notifications;

ReceivedNotificationStore& GetReceivedNotificationStore() {
    static ReceivedNotificationStore store;
    return store;
}

namespace {

std::string TextOf(const PlistRef& value) {
    return value && value->kind == PlistKind::String ? value->text : std::string();
}

System::String* ToScript(const EngineString& text) {
    return System::String::NewUtf8(std::string_view(text.data(), text.size()));
}

} // namespace

void RecordLocalNotification(const LocalNotificationObject* notification) {
    if (notification == nullptr) {
        return;
    }
    auto* cell = new (ENGINE_MALLOC(kMemDefault, sizeof(LocalNotificationHandle))) LocalNotificationHandle();
    cell->object = std::make_shared<LocalNotificationObject>(*notification);
    GetReceivedNotificationStore().localNotifications.push_back(cell);
}

RemoteNotificationData* RecordRemoteNotification(const PlistValue* payload) {
    auto* record = new (ENGINE_MALLOC(kMemDefault, sizeof(RemoteNotificationData))) RemoteNotificationData();
    if (payload != nullptr && payload->kind == PlistKind::Dictionary) {
        const PlistValue copy = *payload;
        for (const auto& [key, value] : copy.entries) {
            std::string name = TextOf(key);
            if (name == "aps") {
                if (!value || value->kind != PlistKind::Dictionary) {
                    continue;
                }
                if (PlistRef alert = value->Find("alert")) {
                    if (alert->kind == PlistKind::Dictionary) {
                        if (PlistRef body = alert->Find("body")) {
                            record->alertBody = TextOf(body);
                        }
                        if (PlistRef showView = alert->Find("show-view")) {
                            record->hasAction = showView->BoolValue();
                        }
                    } else {
                        record->alertBody = TextOf(alert);
                    }
                }
                if (PlistRef badge = value->Find("badge")) {
                    record->applicationIconBadgeNumber = static_cast<int32_t>(badge->IntegerValue());
                }
                if (PlistRef sound = value->Find("sound")) {
                    record->soundName = TextOf(sound);
                }
                continue;
            }
            if (!record->userInfo) {
                record->userInfo = PlistDictionary();
            }
            record->userInfo->entries.emplace_back(key, value);
        }
    }
    GetReceivedNotificationStore().remoteNotifications.push_back(record);
    return record;
}

void RecordDeviceToken(const PlistValue* token) {
    GetReceivedNotificationStore().deviceToken = token != nullptr ? std::make_shared<PlistValue>(*token) : nullptr;
}

void RecordRegistrationError(const NotificationRegistrationError* error) {
    const char* description = error != nullptr ? error->localizedDescription : nullptr;
    GetReceivedNotificationStore().registrationError = description != nullptr ? description : "unknown error";
}

namespace RemoteNotification {

System::String* get_alertBody(RemoteNotificationData* record) {
    return record != nullptr ? ToScript(record->alertBody) : nullptr;
}

bool get_hasAction(RemoteNotificationData* record) {
    return record != nullptr && record->hasAction;
}

int32_t get_applicationIconBadgeNumber(RemoteNotificationData* record) {
    return record != nullptr ? record->applicationIconBadgeNumber : 0;
}

System::String* get_soundName(RemoteNotificationData* record) {
    return record != nullptr ? ToScript(record->soundName) : nullptr;
}

System::Collections::Hashtable* get_userInfo(RemoteNotificationData* record) {
    if (record == nullptr) {
        return nullptr;
    }
    PlistRef dictionary = record->userInfo ? record->userInfo : PlistDictionary();
    return dynamic_cast<System::Collections::Hashtable*>(PlatformToScriptValue(dictionary));
}

void Destroy(RemoteNotificationData*& record) {
    if (record == nullptr) {
        return;
    }
    // The store keeps no pointer to a freed record.
    auto& kept = GetReceivedNotificationStore().remoteNotifications;
    kept.erase(std::remove(kept.begin(), kept.end(), record), kept.end());
    record->~RemoteNotificationData();
    ENGINE_FREE(kMemDefault, record);
    record = nullptr;
}

} // namespace RemoteNotification

namespace NotificationServices {

void RegisterForNotifications(uint32_t types, bool registerForRemote) {
    const bool newerForm = ApplicationRespondsToRegisterForRemoteNotifications();
    if (newerForm && PlatformClassExists("UIUserNotificationSettings")) {
        RegisterUserNotificationSettings(types);
    }
    if (!registerForRemote) {
        return;
    }
    ReceivedNotificationStore& store = GetReceivedNotificationStore();
    store.registrationError = EngineString();
    store.deviceToken = nullptr;
    if (newerForm) {
        RegisterForRemoteNotifications();
    } else {
        RegisterForRemoteNotificationTypes(types);
    }
}

uint32_t get_enabledNotificationTypes() {
    return ApplicationRespondsToRegisterForRemoteNotifications() ? CurrentUserNotificationTypes()
                                                                 : EnabledRemoteNotificationTypes();
}

} // namespace NotificationServices
