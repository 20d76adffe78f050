#include "Platform/Shell/NotificationCenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(NotificationCenterTest, ObserversHearTheirNamesInOrderAndMayRemoveThemselves) {
    ShellNotificationCenter center;
    std::vector<std::string> heard;
    int sender = 0;
    uint64_t once = 0;
    once = center.AddObserver("Ping", [&](const std::string& name, const void* object, const void*) {
        heard.push_back("once " + name + (object == &sender ? " from sender" : ""));
        center.RemoveObserver(once);
    });
    center.AddObserver("Ping", [&](const std::string&, const void*, const void* info) {
        heard.push_back("always " + std::string(static_cast<const char*>(info)));
    });
    center.AddObserver("", [&](const std::string& name, const void*, const void*) { heard.push_back("any " + name); });
    center.Post("Ping", &sender, "1");
    center.Post("Ping", nullptr, "2");
    center.Post("Pong");
    EXPECT_EQ(heard, (std::vector<std::string>{"once Ping from sender", "always 1", "any Ping", "always 2", "any Ping",
                                               "any Pong"}));
}

} // namespace
