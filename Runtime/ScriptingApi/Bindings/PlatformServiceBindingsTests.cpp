#include "Runtime/ScriptingApi/Bindings/PlatformServiceBindings.h"

#include "Platform/Notifications/LocalNotifications.h"
#include "Platform/Notifications/PropertyList.h"
#include "Platform/ScriptRuntime/System/Collections/ArrayList.h"
#include "Platform/ScriptRuntime/System/Collections/Hashtable.h"
#include "Runtime/Platform/Notifications/NotificationServices.h"
#include "Runtime/ScriptingApi/ScriptSide/iOSAdvertisement.h"
#include "Runtime/ScriptingApi/ScriptSide/iOSNotifications.h"
#include "Runtime/Vela/Coroutine.h"
#include "Tests/Support/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace ScriptingApiTest;
namespace ios = RododOzavud::iOS;
using System::Collections::ArrayList;
using System::Collections::Hashtable;

namespace {

const char kInvalid[] = "RododOzavud.DirevException: Invalid key/value type.";

std::vector<std::string> gHeard; // the released advertisement objects, in order

class PlatformServicesApiTest : public ScriptingApiFixture {
protected:
    void SetUp() override {
        ScriptingApiFixture::SetUp();
        gHeard.clear();
    }
    void TearDown() override {
        Notifications::SetPlatformClassMissingForTests("UILocalNotification", false);
        SetPlatformServiceHooks({});
        ScriptingApiFixture::TearDown();
    }
};

TEST_F(PlatformServicesApiTest, WithoutThePlatformClassALocalNotificationAnswersNeutrallyAndIgnoresWrites) {
    Notifications::SetPlatformClassMissingForTests("UILocalNotification", true);
    auto* notification = new ios::LocalNotification();
    ASSERT_NE(notification->notificationWrapper, nullptr);
    notification->set_fireDate(System::DateTime(2020, 1, 1, 0, 0, 0, System::DateTimeKind::Utc));
    notification->set_timeZone(Text("Europe/Berlin"));
    notification->set_repeatInterval(ios::CalendarUnit::Day);
    notification->set_repeatCalendar(ios::CalendarIdentifier::HebrewCalendar);
    notification->set_alertBody(Text("a"));
    notification->set_alertAction(Text("b"));
    notification->set_hasAction(true);
    notification->set_alertLaunchImage(Text("c"));
    notification->set_applicationIconBadgeNumber(3);
    notification->set_soundName(Text("d"));
    notification->set_userInfo(new Hashtable());

    EXPECT_EQ(notification->get_fireDate().get_Ticks(), ios::LocalNotification::m_NSReferenceDateTicks);
    EXPECT_EQ(notification->get_timeZone(), nullptr);
    EXPECT_EQ(notification->get_repeatInterval(), static_cast<ios::CalendarUnit>(0));
    EXPECT_EQ(notification->get_repeatCalendar(), ios::CalendarIdentifier::GregorianCalendar); // the current one
    EXPECT_EQ(notification->get_alertBody(), nullptr);
    EXPECT_EQ(notification->get_alertAction(), nullptr);
    EXPECT_FALSE(notification->get_hasAction());
    EXPECT_EQ(notification->get_alertLaunchImage(), nullptr);
    EXPECT_EQ(notification->get_applicationIconBadgeNumber(), 0);
    EXPECT_EQ(notification->get_soundName(), nullptr);
    EXPECT_EQ(notification->get_userInfo(), nullptr);
    notification->Finalize();
    EXPECT_EQ(notification->notificationWrapper, nullptr);
}

TEST_F(PlatformServicesApiTest, UserInformationKeepsItsTypesAndAnUnknownCalendarOrTypeChangesNothing) {
    auto* notification = new ios::LocalNotification();
    notification->set_repeatCalendar(ios::CalendarIdentifier::JapaneseCalendar);
    notification->set_repeatCalendar(static_cast<ios::CalendarIdentifier>(11));
    EXPECT_EQ(notification->get_repeatCalendar(), ios::CalendarIdentifier::JapaneseCalendar);

    auto* mixed = new ArrayList();
    mixed->Add(System::Box<double>::New(0.25));
    mixed->Add(Text("s"));
    auto* bytes = new ArrayList();
    bytes->Add(System::Box<uint8_t>::New(7));
    bytes->Add(System::Box<uint8_t>::New(255));
    auto* info = new Hashtable();
    info->Add(Text("n"), System::Box<int32_t>::New(12));
    info->Add(Text("l"), mixed);
    info->Add(Text("b"), bytes);
    notification->set_userInfo(info);

    auto* back = dynamic_cast<Hashtable*>(notification->get_userInfo());
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->get_Count(), 3);
    auto* number = dynamic_cast<System::Box<int32_t>*>(back->get_Item(Text("n")));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->Value(), 12);
    auto* list = dynamic_cast<System::Collections::IList*>(back->get_Item(Text("l")));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->get_Count(), 2);
    ASSERT_NE(dynamic_cast<System::Box<double>*>(list->get_Item(0)), nullptr);
    EXPECT_EQ(dynamic_cast<System::Box<double>*>(list->get_Item(0))->Value(), 0.25);
    EXPECT_EQ(System::String::ToUtf8(dynamic_cast<System::String*>(list->get_Item(1))), "s");
    auto* byteList = dynamic_cast<System::Collections::IList*>(back->get_Item(Text("b")));
    ASSERT_NE(byteList, nullptr);
    ASSERT_EQ(byteList->get_Count(), 2);
    ASSERT_NE(dynamic_cast<System::Box<uint8_t>*>(byteList->get_Item(1)), nullptr);
    EXPECT_EQ(dynamic_cast<System::Box<uint8_t>*>(byteList->get_Item(1))->Value(), 255);

    auto* bad = new Hashtable();
    bad->Add(Text("n"), System::Box<int16_t>::New(1));
    EXPECT_EQ(Raised([&] { notification->set_userInfo(bad); }), kInvalid);
    EXPECT_EQ(dynamic_cast<Hashtable*>(notification->get_userInfo())->get_Count(), 3);
    notification->Finalize();
}

TEST_F(PlatformServicesApiTest, RemotePayloadsGiveTheirAlertActionAndBadge) {
    using namespace Notifications;
    struct Case {
        const char* name;
        PlistRef aps;
        const char* body;
        bool hasAction;
        int32_t badge;
    };
    PlistRef plain = PlistDictionary();
    PlistSet(plain, "alert", PlistString("Hello"));
    PlistSet(plain, "badge", PlistInt(4));
    PlistRef alert = PlistDictionary();
    PlistSet(alert, "body", PlistString("B"));
    PlistSet(alert, "show-view", PlistBool(false));
    PlistRef hidden = PlistDictionary();
    PlistSet(hidden, "alert", alert);
    for (const Case& c : {Case{"string alert", plain, "Hello", true, 4}, Case{"hidden view", hidden, "B", false, 0}}) {
        PlistRef payload = PlistDictionary();
        PlistSet(payload, "aps", c.aps);
        auto* remote = new ios::RemoteNotification();
        remote->notificationWrapper = RecordRemoteNotification(payload.get());
        EXPECT_EQ(System::String::ToUtf8(remote->get_alertBody()), c.body) << c.name;
        EXPECT_EQ(remote->get_hasAction(), c.hasAction) << c.name;
        EXPECT_EQ(remote->get_applicationIconBadgeNumber(), c.badge) << c.name;
        EXPECT_EQ(System::String::ToUtf8(remote->get_soundName()), "") << c.name;
        remote->Finalize();
        EXPECT_EQ(remote->notificationWrapper, nullptr) << c.name;
    }
}

TEST_F(PlatformServicesApiTest, AdvertisementObjectsGoToTheShellAndANullInterstitialIsIgnored) {
    SetPlatformServiceHooks({nullptr, [](void*) { gHeard.push_back("banner"); },
                             [](void* ad) { gHeard.push_back(ad != nullptr ? "interstitial" : "null"); }});
    int banner = 0;
    int interstitial = 0;
    auto* bannerView = new ios::ADBannerView();
    bannerView->_bannerView = &banner;
    bannerView->Finalize();
    auto* empty = new ios::ADInterstitialAd();
    empty->Finalize();
    auto* ad = new ios::ADInterstitialAd();
    ad->interstitialView = &interstitial;
    ad->Finalize();
    EXPECT_EQ(gHeard, (std::vector<std::string>{"banner", "interstitial"}));

    // From the finaliser thread the shell's objects wait for the main thread's queued releases.
    gHeard.clear();
    auto* later = new ios::ADBannerView();
    later->_bannerView = &banner;
    std::thread([later] { later->Finalize(); }).join();
    EXPECT_TRUE(gHeard.empty());
    ReleaseQueuedCoroutines();
    EXPECT_EQ(gHeard, (std::vector<std::string>{"banner"}));
}

} // namespace
