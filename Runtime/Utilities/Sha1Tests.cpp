#include "Runtime/Utilities/Sha1.h"

#include <gtest/gtest.h>

#include <string>

TEST(Sha1Hex, GivesTheDigestAsFortyLowercaseHexDigits) {
    const std::string million(1000000, 'a');
    const struct {
        std::string input;
        const char* digest;
    } cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {million, "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        // bytes after a zero count as well
        {std::string("a\0b", 3), "4a3dec2d1f8245280855c42db0ee4239f917fdb8"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(Sha1Hex(c.input.data(), c.input.size()).c_str(), c.digest) << c.input.size() << " bytes";
    }
}
