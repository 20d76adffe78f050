#include "Platform/ScriptRuntime/System/Random.h"

#include "Platform/ScriptRuntime/System/Exception.h"

#include <gtest/gtest.h>

namespace {

TEST(ScriptRandom, RepeatsItsSequenceForASeedAndStaysInRange) {
    auto* a = new System::Random(42);
    auto* b = new System::Random(42);
    auto* other = new System::Random(43);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        int32_t value = a->Next(10);
        EXPECT_EQ(value, b->Next(10));
        EXPECT_TRUE(value >= 0 && value < 10);
        double d = a->NextDouble();
        EXPECT_EQ(d, b->NextDouble());
        EXPECT_TRUE(d >= 0.0 && d < 1.0);
        int32_t ranged = a->Next(-5, 5);
        EXPECT_EQ(ranged, b->Next(-5, 5));
        EXPECT_TRUE(ranged >= -5 && ranged < 5);
        int32_t next = a->Next();
        EXPECT_EQ(next, b->Next());
        differs = differs || other->Next() != next;
    }
    EXPECT_TRUE(differs);
    EXPECT_EQ(a->Next(0), 0);
    EXPECT_EQ(a->Next(3, 3), 3);
    EXPECT_THROW(a->Next(-1), ScriptException);
    EXPECT_THROW(a->Next(2, 1), ScriptException);
}

} // namespace
