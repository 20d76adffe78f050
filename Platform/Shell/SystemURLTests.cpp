#include "Platform/Shell/SystemURL.h"

#include <gtest/gtest.h>

namespace {

TEST(SystemURL, ParsesSchemeHostAndQueryAndRefusesWhatIsNoURL) {
    struct Case {
        const char* text;
        const char* scheme; // null: not a URL
        const char* host;
        const char* query; // null: none
    };
    const Case cases[] = {
        {"https://127.0.0.1/x", "https", "127.0.0.1", nullptr},
        {"vesprin://user:pw@friend_code:8080/a?b=c#d", "vesprin", "friend_code", "b=c"},
        {"vesprin://h?", "vesprin", "h", ""},
        {"mailto:someone@example.com", "mailto", "", nullptr},
        {"http://[::1]:80/", "http", "::1", nullptr},
        {"x://h/p#frag?notquery", "x", "h", nullptr},
        {"not a url", nullptr, nullptr, nullptr},
        {"", nullptr, nullptr, nullptr},
        {"https:", nullptr, nullptr, nullptr},
        {"1http://h", nullptr, nullptr, nullptr},
        {"https://h/a b", nullptr, nullptr, nullptr},
        {"https://h/caf\xc3\xa9", nullptr, nullptr, nullptr},
        {"https://h/\"q\"", nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<ParsedURL> url = ParseURL(c.text);
        ASSERT_EQ(url.has_value(), c.scheme != nullptr) << c.text;
        if (!url) {
            continue;
        }
        EXPECT_EQ(url->absolute, c.text);
        EXPECT_EQ(url->scheme, c.scheme) << c.text;
        EXPECT_EQ(url->host, c.host) << c.text;
        EXPECT_EQ(url->query.has_value(), c.query != nullptr) << c.text;
        if (url->query && c.query != nullptr) {
            EXPECT_EQ(*url->query, c.query) << c.text;
        }
    }
}

TEST(SystemURL, EscapingLeavesOnlyUnreservedCharacters) {
    EXPECT_EQ(PercentEscape("a-Z_0.~ /?#&%\xc3\xa9"), "a-Z_0.~%20%2F%3F%23%26%25%C3%A9");
    EXPECT_TRUE(ParseURL("line://msg/text/" + PercentEscape("any \"text\" at all\n")).has_value());
}

TEST(SystemURL, ASchemeWithoutADesktopHandlerCannotBeOpened) {
    // The real runner: xdg-mime names no handler for an unknown scheme, or is not installed.
    EXPECT_FALSE(CanOpenURLScheme("vesprin-test-no-such-scheme"));
}

} // namespace
