#include "Runtime/Player/PlayerStartup.h"

#include <gtest/gtest.h>

namespace {

TEST(HardwareInfoReporter, KeepsTheAdvertisingIdentifierOnlyWhileTrackingIsEnabled) {
    HardwareInfoReporter reporter;
    IAdsIdListener& listener = reporter;
    listener.OnAdsIdReceived(EngineString("ad-1234"), true, EngineString());
    EXPECT_STREQ(reporter.adsIdentifier.c_str(), "ad-1234");
    EXPECT_TRUE(reporter.trackingEnabled);
    listener.OnAdsIdReceived(EngineString("ad-1234"), false, EngineString());
    EXPECT_STREQ(reporter.adsIdentifier.c_str(), "");
    EXPECT_FALSE(reporter.trackingEnabled);
}

} // namespace
