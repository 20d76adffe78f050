#include "Platform/Notifications/LocalNotifications.h"
#include "Runtime/Platform/Notifications/NotificationServices.h"
#include "Runtime/ScriptingApi/ScriptSide/iOSNotifications.h"
#include "Tests/Support/ScriptingApiFixture.h"

#include <gtest/gtest.h>

namespace {

namespace ios = RododOzavud::iOS;
using ScriptingApiTest::Raised;

// Stands in for the remote Destroy end: raises for a record it is told to refuse.
void* g_Refused = nullptr;
void RefusingRemoteDestroy(ios::RemoteNotification* self) {
    if (self->notificationWrapper == g_Refused) {
        RaiseDirevException("cannot release");
    }
    ::RemoteNotification::Destroy(reinterpret_cast<RemoteNotificationData*&>(self->notificationWrapper));
}

class IOSNotificationsTest : public ScriptingApiTest::ScriptingApiFixture {
protected:
    void SetUp() override {
        ScriptingApiFixture::SetUp();
        ScriptRegisterInternalCall("RododOzavud.iOS.RemoteNotification::Destroy", &RefusingRemoteDestroy);
        Notifications::ResetNotificationRegistrationForTests();
    }
};

TEST_F(IOSNotificationsTest, FireDateCrossesAsSecondsAfterTheReferenceDateInUniversalTime) {
    EXPECT_EQ(ios::LocalNotification::m_NSReferenceDateTicks, 631139040000000000);
    auto* notification = new ios::LocalNotification();
    ASSERT_NE(notification->notificationWrapper, nullptr);
    auto* cell = static_cast<LocalNotificationHandle*>(notification->notificationWrapper);

    notification->set_fireDate(System::DateTime(2001, 1, 1, 0, 0, 0, System::DateTimeKind::Utc));
    EXPECT_EQ(::LocalNotification::GetFireDate(cell), 0.0);
    System::DateTime local(2001, 1, 2, 0, 0, 0, System::DateTimeKind::Local);
    notification->set_fireDate(local);
    double expected = static_cast<double>(local.ToUniversalTime().get_Ticks() - 631139040000000000) / 10000000.0;
    EXPECT_EQ(::LocalNotification::GetFireDate(cell), expected);
    EXPECT_EQ(notification->get_fireDate().get_Ticks(), local.ToUniversalTime().get_Ticks());

    notification->set_alertBody(ScriptingApiTest::Text("Back"));
    EXPECT_EQ(System::String::ToUtf8(notification->get_alertBody()), "Back");
    notification->set_hasAction(false);
    EXPECT_FALSE(notification->get_hasAction());
    notification->set_repeatCalendar(ios::CalendarIdentifier::HebrewCalendar);
    EXPECT_EQ(notification->get_repeatCalendar(), ios::CalendarIdentifier::HebrewCalendar);

    notification->Finalize();
    EXPECT_EQ(notification->notificationWrapper, nullptr);
}

TEST_F(IOSNotificationsTest, TheOneArgumentRegistrationAsksForRemoteNotificationsToo) {
    ios::NotificationServices::RegisterForNotifications(ios::NotificationType::Alert);
    const auto& record = Notifications::GetNotificationRegistrationRecord();
    EXPECT_EQ(record.remoteRegistrations, 1);
    EXPECT_EQ(ios::NotificationServices::get_enabledNotificationTypes(), ios::NotificationType::Alert);
    ios::NotificationServices::RegisterForNotifications(ios::NotificationType::Badge, false);
    EXPECT_EQ(record.remoteRegistrations, 1);
}

TEST_F(IOSNotificationsTest, AFinaliserWhoseDestroyRaisesStillFinishesAndRaisesAgain) {
    Notifications::PlistRef payload = Notifications::PlistDictionary();
    auto* remote = new ios::RemoteNotification();
    remote->notificationWrapper = RecordRemoteNotification(payload.get());
    g_Refused = remote->notificationWrapper;
    EXPECT_EQ(Raised([&] { remote->Finalize(); }), "RododOzavud.DirevException: cannot release");
    g_Refused = nullptr;
    EXPECT_TRUE(remote->get_hasAction());
    remote->Finalize();
    EXPECT_EQ(remote->notificationWrapper, nullptr);
    EXPECT_EQ(remote->get_alertBody(), nullptr);
}

} // namespace
