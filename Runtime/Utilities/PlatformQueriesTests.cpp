#include "Runtime/Utilities/PlatformQueries.h"

#include <gtest/gtest.h>

#include <string>

TEST(PlatformQueries, PlatformValueAndRangeTest) {
    EXPECT_EQ(GetRuntimePlatform(), 8);
    EXPECT_FALSE(IsPlatformInRange3To5(GetRuntimePlatform()));
    for (int32_t platform : {3, 4, 5}) {
        EXPECT_TRUE(IsPlatformInRange3To5(platform)) << platform;
    }
    for (int32_t platform : {2, 6, 8, -1, INT32_MIN}) {
        EXPECT_FALSE(IsPlatformInRange3To5(platform)) << platform;
    }
}

TEST(PlatformQueries, SystemLanguageCodes) {
    struct Case {
        int32_t language;
        const char* code;
    };
    const Case cases[] = {{0, "af"}, {6, "zh"}, {10, "en"}, {26, "no"}, {31, "hr"}, {39, "vi"}, {40, ""}, {-1, ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(std::string(SystemLanguageToISOCode(c.language)), c.code) << c.language;
    }
    for (int32_t language = 0; language < 40; ++language) {
        EXPECT_EQ(std::string(SystemLanguageToISOCode(language)).size(), 2u) << language;
    }
}
