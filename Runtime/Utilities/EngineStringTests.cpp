#include "Runtime/Utilities/EngineString.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

std::string Letters(size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        text.push_back(static_cast<char>('a' + i % 26));
    }
    return text;
}

template <typename S>
void ExpectHolds(const S& s, const std::string& text) {
    EXPECT_EQ(s.size(), text.size());
    EXPECT_EQ(std::string(s.c_str()), text); // c_str is zero-terminated right after the text
}

} // namespace

TEST(EngineString, CapacityFollowsInlineDoublingAndRoundingRules) {
    EngineString s;
    s.assign(Letters(22).data(), 22);
    EXPECT_FALSE(s.IsHeap());
    EXPECT_EQ(s.capacity(), 22u);

    s.assign(Letters(23).data(), 23); // doubling from 22 gives 44, a 48-byte block
    EXPECT_TRUE(s.IsHeap());
    EXPECT_EQ(s.capacity(), 47u);
    ExpectHolds(s, Letters(23));

    TempString fresh(Letters(23)); // a fresh string just rounds up: 24 -> 32 bytes
    EXPECT_EQ(fresh.capacity(), 31u);
    fresh.resize(31, 'z');
    EXPECT_EQ(fresh.capacity(), 31u);
    fresh.push_back('!'); // max(32, 62) + 1 -> 64 bytes
    EXPECT_EQ(fresh.capacity(), 63u);
    ExpectHolds(fresh, Letters(23) + std::string(8, 'z') + "!");
}

TEST(EngineString, ReserveMovesSmallHeapStringsBackInline) {
    EngineString s(Letters(40));
    s.resize(5);
    ASSERT_TRUE(s.IsHeap());
    s.reserve(10);
    EXPECT_FALSE(s.IsHeap());
    ExpectHolds(s, Letters(5));

    s.reserve(100); // (100 + 1) rounded to 112
    EXPECT_EQ(s.capacity(), 111u);
    ExpectHolds(s, Letters(5));
    s.reserve(0); // the target never drops below the length
    EXPECT_FALSE(s.IsHeap());
    ExpectHolds(s, Letters(5));
}

TEST(EngineString, OwnCharactersSurviveAssignAndAppendThatGrow) {
    EngineString s(Letters(20));
    s.append(s.data(), s.size()); // grows while reading from the old storage
    ExpectHolds(s, Letters(20) + Letters(20));
    s.append(s.data() + 2, 30); // and again from the heap block it frees
    ExpectHolds(s, Letters(20) + Letters(20) + (Letters(20) + Letters(20)).substr(2, 30));

    EngineString t(Letters(10));
    t.assign(t.data() + 3, 5); // overlap in place
    ExpectHolds(t, Letters(10).substr(3, 5));
    EngineString& same = t; // assigned to itself through a second name
    t = same;
    ExpectHolds(t, Letters(10).substr(3, 5));
    t.append("", 0);
    EXPECT_FALSE(t.IsHeap());
}

TEST(EngineString, CopiesAndMovesKeepTheirOwnStorage) {
    EngineString a(Letters(30));
    EngineString b(a);
    b[0] = 'X';
    EXPECT_EQ(a[0], 'a');
    EngineString c(static_cast<EngineString&&>(b));
    EXPECT_TRUE(b.empty());
    ExpectHolds(c, "X" + Letters(30).substr(1));
    a = static_cast<EngineString&&>(c);
    ExpectHolds(a, "X" + Letters(30).substr(1));
    EXPECT_TRUE(a == std::string_view("X" + Letters(30).substr(1)));
    a.clear();
    ExpectHolds(a, "");
}

TEST(EngineString, GrowingPastTheLimitThrowsAndLeavesTheString) {
    EngineString s("kept");
    // The length check comes before any character is read.
    EXPECT_THROW(s.append("x", EngineString::kMaxCapacity), std::length_error);
    EXPECT_THROW(s.reserve(EngineString::kMaxCapacity + 1), std::length_error);
    ExpectHolds(s, "kept");
}
