#include "Runtime/Utilities/AdsIdHandler.h"

#include "Platform/Shell/DeviceServices.h"
#include "Platform/Shell/PlatformString.h"
#include "Runtime/Utilities/PlatformStringConversion.h"
#include "Runtime/Utilities/Preferences.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
struct RecordingListener : IAdsIdListener {
    std::vector<std::string> identifiers;
    std::vector<std::string> errors;
    int trackingOn = 0;
    void OnAdsIdReceived(const EngineString& identifier, bool trackingEnabled, const EngineString& error) override {
        identifiers.emplace_back(identifier.c_str());
        errors.emplace_back(error.c_str());
        trackingOn += trackingEnabled;
    }
};
} // namespace

TEST(AdsIdHandler, EachRequestNotifiesItsListenerOnceAndForgetsIt) {
    AdsIdHandler handler;
    RecordingListener a, b;
    EXPECT_TRUE(handler.Request(&a));
    EXPECT_TRUE(handler.Request(&b));
    EXPECT_EQ(a.identifiers.size(), 1u);
    EXPECT_EQ(b.identifiers.size(), 1u);
    handler.NotifyListeners(); // nobody is left waiting
    EXPECT_EQ(a.identifiers.size(), 1u);
    // Tracking is off here, so nothing identifying is handed out; the error text is always empty.
    EXPECT_FALSE(IsAdvertisingTrackingEnabled());
    EXPECT_EQ(a.identifiers[0], "");
    EXPECT_EQ(a.errors[0], "");
    EXPECT_EQ(a.trackingOn, 0);
}

TEST(AdsIdHandler, ListenersAddedBeforeARequestAreNotifiedInOrder) {
    AdsIdHandler handler;
    std::vector<int> order;
    struct Ordered : IAdsIdListener {
        std::vector<int>* order;
        int id;
        void OnAdsIdReceived(const EngineString&, bool, const EngineString&) override { order->push_back(id); }
    } first, second;
    first.order = second.order = &order;
    first.id = 1;
    second.id = 2;
    handler.AddListener(&first);
    handler.Request(&second);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(AdsIdHandler, TheHolderMakesTheHandlerInTheInitialisationPass) {
    RunStaticInitializers();
    ASSERT_NE(GetAdsIdHandler(), nullptr);
    RecordingListener listener;
    EXPECT_TRUE(GetAdsIdHandler()->Request(&listener));
    EXPECT_EQ(listener.identifiers.size(), 1u);
}

TEST(Preferences, BooleansAreStoredAsYesAndNo) {
    SetPreferenceBool("test.flag", true);
    EXPECT_EQ(ReadPreferenceString("test.flag", ""), "yes");
    EXPECT_TRUE(GetPreferenceBool("test.flag", false));
    SetPreferenceBool("test.flag", false);
    EXPECT_FALSE(GetPreferenceBool("test.flag", true));

    WritePreferenceString("test.flag", "YES");
    EXPECT_FALSE(GetPreferenceBool("test.flag", false));
    EXPECT_TRUE(GetPreferenceBool("test.flag", true));
    WritePreferenceInteger("test.flag", 1);
    EXPECT_TRUE(GetPreferenceBool("test.flag", true));
    DeletePreference("test.flag");
    EXPECT_FALSE(GetPreferenceBool("test.flag", false));
}

TEST(PlatformStringConversion, RoundTripsAndFallsBackToEmpty) {
    auto text = EngineStringToPlatformString("caf\xC3\xA9");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(PlatformStringToEngineString(text.get()), "caf\xC3\xA9");
    EXPECT_EQ(PlatformStringToEngineString(nullptr), "");

    auto invalid = EngineStringToPlatformString("bad \xC3(");
    ASSERT_NE(invalid, nullptr);
    EXPECT_STREQ(invalid->UTF8String(), "");
    auto missing = EngineStringToPlatformString(nullptr);
    ASSERT_NE(missing, nullptr);
    EXPECT_STREQ(missing->UTF8String(), "");
}
