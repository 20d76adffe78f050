#include "Runtime/Platform/Notifications/NotificationServices.h"

#include "Platform/Notifications/LocalNotifications.h"
#include "Platform/ScriptRuntime/System/Collections/ArrayList.h"
#include "Platform/ScriptRuntime/System/Collections/Hashtable.h"
#include "Platform/ScriptRuntime/System/DateTime.h"
#include "Tests/Support/ScriptingApiFixture.h"

#include <gtest/gtest.h>

using namespace Notifications;
using ScriptingApiTest::Raised;
using ScriptingApiTest::Text;
using System::Collections::ArrayList;
using System::Collections::Hashtable;

namespace {

const char kInvalid[] = "RododOzavud.DirevException: Invalid key/value type.";

class NotificationServicesTest : public ScriptingApiTest::ScriptingApiFixture {
protected:
    void SetUp() override {
        ScriptingApiFixture::SetUp();
        ResetNotificationRegistrationForTests();
    }
    void TearDown() override {
        LocalNotification::Destroy(m_Handle);
        SetPlatformClassMissingForTests("UILocalNotification", false);
        ScriptingApiFixture::TearDown();
    }
    LocalNotificationHandle* m_Handle = nullptr;
};

PlistRef Dictionary(std::initializer_list<std::pair<const char*, PlistRef>> entries) {
    PlistRef dictionary = PlistDictionary();
    for (const auto& [key, value] : entries) {
        PlistSet(dictionary, key, value);
    }
    return dictionary;
}

System::Object* Get(Hashtable* table, const char* key) {
    return table->get_Item(Text(key));
}

TEST_F(NotificationServicesTest, RemotePayloadsFillTheRecordAndKeepOtherKeysAsUserInformation) {
    PlistRef payload = Dictionary(
        {{"aps", Dictionary({{"alert", PlistString("Hello")}, {"badge", PlistInt(3)}})}, {"course", PlistString("7")}});
    RemoteNotificationData* record = RecordRemoteNotification(payload.get());
    EXPECT_EQ(System::String::ToUtf8(RemoteNotification::get_alertBody(record)), "Hello");
    EXPECT_TRUE(RemoteNotification::get_hasAction(record));
    EXPECT_EQ(RemoteNotification::get_applicationIconBadgeNumber(record), 3);
    ASSERT_NE(RemoteNotification::get_soundName(record), nullptr);
    EXPECT_EQ(System::String::ToUtf8(RemoteNotification::get_soundName(record)), "");
    Hashtable* info = RemoteNotification::get_userInfo(record);
    EXPECT_EQ(info->get_Count(), 1);
    EXPECT_EQ(System::String::ToUtf8(dynamic_cast<System::String*>(Get(info, "course"))), "7");
    EXPECT_EQ(GetReceivedNotificationStore().remoteNotifications.back(), record);
    RemoteNotification::Destroy(record);
    EXPECT_EQ(record, nullptr);
    for (RemoteNotificationData* kept : GetReceivedNotificationStore().remoteNotifications) {
        EXPECT_NE(kept, nullptr);
    }

    PlistRef hidden = Dictionary(
        {{"aps", Dictionary({{"alert", Dictionary({{"body", PlistString("B")}, {"show-view", PlistBool(false)}})},
                             {"sound", PlistString("chime")}})}});
    record = RecordRemoteNotification(hidden.get());
    EXPECT_FALSE(RemoteNotification::get_hasAction(record));
    EXPECT_EQ(System::String::ToUtf8(RemoteNotification::get_alertBody(record)), "B");
    EXPECT_EQ(System::String::ToUtf8(RemoteNotification::get_soundName(record)), "chime");
    EXPECT_EQ(RemoteNotification::get_userInfo(record)->get_Count(), 0);
    RemoteNotification::Destroy(record);

    PlistRef silent = Dictionary({{"aps", Dictionary({{"badge", PlistInt(1)}})}});
    record = RecordRemoteNotification(silent.get());
    EXPECT_EQ(System::String::ToUtf8(RemoteNotification::get_alertBody(record)), "");
    RemoteNotification::Destroy(record);
}

TEST_F(NotificationServicesTest, PlatformValuesBecomeScriptValuesByKindAndEncoding) {
    PlistRef nested = PlistArray();
    nested->elements = {PlistString("a"), PlistShort(4), PlistLongLong(1LL << 40)};
    PlistRef info = Dictionary({{"flag", PlistBool(true)},
                                {"short", PlistShort(2)},
                                {"int", PlistInt(-5)},
                                {"float", PlistFloat(1.5f)},
                                {"double", PlistDouble(2.25)},
                                {"bytes", PlistData({1, 255})},
                                {"when", PlistDate(0.0)},
                                {"list", nested}});
    auto* table = static_cast<Hashtable*>(PlatformToScriptValue(info));
    EXPECT_EQ(table->get_Count(), 7); // the short number is left out
    EXPECT_FALSE(table->Contains(Text("short")));
    EXPECT_TRUE(dynamic_cast<System::Box<bool>*>(Get(table, "flag"))->Value());
    EXPECT_EQ(dynamic_cast<System::Box<int32_t>*>(Get(table, "int"))->Value(), -5);
    EXPECT_EQ(dynamic_cast<System::Box<float>*>(Get(table, "float"))->Value(), 1.5f);
    EXPECT_EQ(dynamic_cast<System::Box<double>*>(Get(table, "double"))->Value(), 2.25);
    auto* bytes = dynamic_cast<ArrayList*>(Get(table, "bytes"));
    ASSERT_NE(bytes, nullptr);
    ASSERT_EQ(bytes->get_Count(), 2);
    EXPECT_EQ(dynamic_cast<System::Box<uint8_t>*>(bytes->get_Item(1))->Value(), 255);
    EXPECT_EQ(dynamic_cast<System::Box<System::DateTime>*>(Get(table, "when"))->Value().get_Ticks(),
              631139040000000000);
    auto* list = dynamic_cast<ArrayList*>(Get(table, "list"));
    ASSERT_EQ(list->get_Count(), 2);
    EXPECT_EQ(dynamic_cast<System::Box<int64_t>*>(list->get_Item(1))->Value(), 1LL << 40);
}

TEST_F(NotificationServicesTest, ScriptValuesBecomePlatformValues) {
    auto* bytes = new ArrayList();
    bytes->Add(System::Box<uint8_t>::New(7));
    bytes->Add(System::Box<uint8_t>::New(9));
    auto* table = new Hashtable();
    table->Add(Text("bytes"), bytes);
    table->Add(Text("empty"), new ArrayList());
    table->Add(Text("when"),
               System::Box<System::DateTime>::New(System::DateTime(2001, 1, 1, 0, 0, 0, System::DateTimeKind::Utc)));
    table->Add(Text("count"), System::Box<int32_t>::New(3));
    table->Add(Text("big"), System::Box<int64_t>::New(5));
    table->Add(Text("on"), System::Box<bool>::New(true));
    table->Add(Text("none"), nullptr);
    PlistRef result = ScriptToPlatformValue(table);
    ASSERT_EQ(result->kind, PlistKind::Dictionary);
    EXPECT_EQ(result->entries.size(), 6u);
    EXPECT_EQ(result->Find("bytes")->kind, PlistKind::Data);
    EXPECT_EQ(result->Find("bytes")->bytes, (std::vector<uint8_t>{7, 9}));
    EXPECT_EQ(result->Find("empty")->kind, PlistKind::Array);
    EXPECT_TRUE(result->Find("empty")->elements.empty());
    EXPECT_EQ(result->Find("when")->kind, PlistKind::Date);
    EXPECT_EQ(result->Find("when")->seconds, 0.0);
    EXPECT_EQ(result->Find("count")->encoding, "i");
    EXPECT_EQ(result->Find("big")->encoding, "q");
    EXPECT_EQ(result->Find("on")->encoding, "c");

    // A local time is turned to universal time first.
    System::DateTime local(2001, 1, 1, 0, 0, 0, System::DateTimeKind::Local);
    PlistRef date = ScriptToPlatformValue(System::Box<System::DateTime>::New(local));
    EXPECT_EQ(date->seconds,
              static_cast<double>(local.ToUniversalTime().get_Ticks() - 631139040000000000) / 10000000.0);
}

PlistRef NestedPlatform(int levels) {
    PlistRef value = PlistString("leaf");
    for (int i = 0; i < levels; ++i) {
        PlistRef outer = PlistArray();
        outer->elements.push_back(value);
        value = outer;
    }
    return value;
}

System::Object* NestedScript(int levels) {
    System::Object* value = Text("leaf");
    for (int i = 0; i < levels; ++i) {
        auto* outer = new ArrayList();
        outer->Add(value);
        value = outer;
    }
    return value;
}

TEST_F(NotificationServicesTest, UnconvertibleValuesRaiseTheInvalidTypeError) {
    auto* mixed = new ArrayList();
    mixed->Add(System::Box<uint8_t>::New(1));
    mixed->Add(Text("x"));
    auto* numberKey = new Hashtable();
    numberKey->Add(System::Box<int32_t>::New(1), Text("x"));
    PlistRef platformNumberKey = PlistDictionary();
    platformNumberKey->entries.emplace_back(PlistInt(1), PlistString("x"));

    EXPECT_EQ(Raised([&] { ScriptToPlatformValue(mixed); }), kInvalid);
    EXPECT_EQ(Raised([&] { ScriptToPlatformValue(numberKey); }), kInvalid);
    EXPECT_EQ(Raised([&] { ScriptToPlatformValue(System::Box<int16_t>::New(1)); }), kInvalid);
    EXPECT_EQ(Raised([&] { PlatformToScriptValue(platformNumberKey); }), kInvalid);
    EXPECT_EQ(Raised([&] { PlatformToScriptValue(PlistDate(1e300)); }), kInvalid);
    EXPECT_EQ(Raised([&] { PlatformToScriptValue(PlistDate(-7e10)); }), kInvalid);
    EXPECT_EQ(Raised([&] { PlatformToScriptValue(NestedPlatform(65)); }), kInvalid);
    EXPECT_EQ(Raised([&] { ScriptToPlatformValue(NestedScript(65)); }), kInvalid);
    EXPECT_EQ(Raised([&] { PlatformToScriptValue(NestedPlatform(64)); }), "nothing");
    EXPECT_EQ(Raised([&] { ScriptToPlatformValue(NestedScript(64)); }), "nothing");
}

TEST_F(NotificationServicesTest, LocalNotificationPropertiesRoundTrip) {
    LocalNotification::InitWrapper(m_Handle);
    ASSERT_NE(m_Handle, nullptr);
    EXPECT_EQ(LocalNotification::GetFireDate(m_Handle), 0.0);
    LocalNotification::SetFireDate(m_Handle, 86400.5);
    EXPECT_EQ(LocalNotification::GetFireDate(m_Handle), 86400.5);
    EXPECT_EQ(LocalNotification::get_alertBody(m_Handle), nullptr);
    LocalNotification::set_alertBody(m_Handle, Text("Come back"));
    EXPECT_EQ(System::String::ToUtf8(LocalNotification::get_alertBody(m_Handle)), "Come back");
    LocalNotification::set_alertBody(m_Handle, nullptr);
    EXPECT_EQ(LocalNotification::get_alertBody(m_Handle), nullptr);
    EXPECT_TRUE(LocalNotification::get_hasAction(m_Handle));
    LocalNotification::set_applicationIconBadgeNumber(m_Handle, -2);
    EXPECT_EQ(LocalNotification::get_applicationIconBadgeNumber(m_Handle), -2);
    LocalNotification::set_repeatInterval(m_Handle, 0x80000010u);
    EXPECT_EQ(LocalNotification::get_repeatInterval(m_Handle), 0x80000010u);
    EXPECT_EQ(System::String::ToUtf8(LocalNotification::get_defaultSoundName()), "UILocalNotificationDefaultSoundName");

    LocalNotification::set_timeZone(m_Handle, Text("Europe/Berlin"));
    EXPECT_EQ(System::String::ToUtf8(LocalNotification::get_timeZone(m_Handle)), "Europe/Berlin");
    for (const char* unknown : {"Mars/Olympus", "../../etc/passwd", "/etc/passwd"}) {
        LocalNotification::set_timeZone(m_Handle, Text(unknown));
        EXPECT_EQ(LocalNotification::get_timeZone(m_Handle), nullptr) << unknown;
    }

    EXPECT_EQ(LocalNotification::get_repeatCalendar(m_Handle), 0); // the current calendar, Gregorian
    LocalNotification::set_repeatCalendar(m_Handle, 6);
    EXPECT_EQ(LocalNotification::get_repeatCalendar(m_Handle), 6);
    LocalNotification::set_repeatCalendar(m_Handle, 11);
    LocalNotification::set_repeatCalendar(m_Handle, -1);
    EXPECT_EQ(LocalNotification::get_repeatCalendar(m_Handle), 6);

    EXPECT_EQ(LocalNotification::get_userInfo(m_Handle)->get_Count(), 0);
    auto* info = new Hashtable();
    info->Add(Text("level"), System::Box<int32_t>::New(12));
    LocalNotification::set_userInfo(m_Handle, info);
    Hashtable* back = LocalNotification::get_userInfo(m_Handle);
    EXPECT_EQ(dynamic_cast<System::Box<int32_t>*>(Get(back, "level"))->Value(), 12);

    LocalNotification::Destroy(m_Handle);
    EXPECT_EQ(m_Handle, nullptr);
    LocalNotification::Destroy(m_Handle); // nothing to do
}

TEST_F(NotificationServicesTest, WithoutThePlatformClassPropertiesReadAsDefaults) {
    SetPlatformClassMissingForTests("UILocalNotification", true);
    LocalNotification::InitWrapper(m_Handle);
    ASSERT_NE(m_Handle, nullptr);
    LocalNotification::SetFireDate(m_Handle, 5.0);
    LocalNotification::set_alertBody(m_Handle, Text("x"));
    LocalNotification::set_applicationIconBadgeNumber(m_Handle, 4);
    EXPECT_EQ(LocalNotification::GetFireDate(m_Handle), 0.0);
    EXPECT_EQ(LocalNotification::get_alertBody(m_Handle), nullptr);
    EXPECT_FALSE(LocalNotification::get_hasAction(m_Handle));
    EXPECT_EQ(LocalNotification::get_applicationIconBadgeNumber(m_Handle), 0);
    EXPECT_EQ(LocalNotification::get_repeatCalendar(m_Handle), 0);
    EXPECT_EQ(LocalNotification::get_userInfo(m_Handle), nullptr);
    EXPECT_EQ(LocalNotification::get_userInfo(nullptr), nullptr);
}

TEST_F(NotificationServicesTest, RegistrationClearsTheStoredOutcomeOnlyWhenRemoteIsAsked) {
    PlistRef token = PlistData({0xAB, 0xCD});
    RecordDeviceToken(token.get());
    NotificationRegistrationError error{"offline"};
    RecordRegistrationError(&error);

    NotificationServices::RegisterForNotifications(7, false);
    const NotificationRegistrationRecord& record = GetNotificationRegistrationRecord();
    EXPECT_TRUE(record.userSettingsRegistered);
    EXPECT_EQ(record.userSettingsTypes, 7u);
    EXPECT_EQ(record.remoteRegistrations, 0);
    EXPECT_EQ(NotificationServices::get_enabledNotificationTypes(), 7u);
    ReceivedNotificationStore& store = GetReceivedNotificationStore();
    ASSERT_NE(store.deviceToken, nullptr);
    EXPECT_EQ(store.deviceToken->bytes, (std::vector<uint8_t>{0xAB, 0xCD}));
    EXPECT_EQ(std::string(store.registrationError.c_str()), "offline");

    NotificationServices::RegisterForNotifications(3, true);
    EXPECT_EQ(record.remoteRegistrations, 1);
    EXPECT_EQ(record.legacyRemoteRegistrations, 0);
    EXPECT_EQ(store.deviceToken, nullptr);
    EXPECT_TRUE(store.registrationError.empty());

    RecordRegistrationError(nullptr);
    EXPECT_EQ(std::string(store.registrationError.c_str()), "unknown error");
}

TEST_F(NotificationServicesTest, AReceivedLocalNotificationIsKeptAsACopy) {
    LocalNotificationObject notification;
    notification.alertBody = "Ready";
    size_t before = GetReceivedNotificationStore().localNotifications.size();
    RecordLocalNotification(&notification);
    notification.alertBody = "Changed";
    auto& kept = GetReceivedNotificationStore().localNotifications;
    ASSERT_EQ(kept.size(), before + 1);
    EXPECT_EQ(System::String::ToUtf8(LocalNotification::get_alertBody(kept.back())), "Ready");
}

} // namespace
