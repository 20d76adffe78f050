#include "Platform/ScriptRuntime/ScriptInternalCalls.h"

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/System/Exception.h"

#include <gtest/gtest.h>

#include <string>

namespace {

int32_t ChildCountOne(void*) {
    return 1;
}
int32_t ChildCountTwo(void*) {
    return 2;
}
int32_t Overload(int32_t value) {
    return value * 10;
}

TEST(ScriptInternalCalls, ResolveByFullNameOrByTheNameBeforeItsArgumentList) {
    ScriptRegisterInternalCall("Test.Transform::get_childCount", &ChildCountOne);
    ScriptRegisterInternalCall("Test.Math::Scale(System.Int32)", &Overload);
    auto childCount =
        reinterpret_cast<int32_t (*)(void*)>(ScriptResolveInternalCall("Test.Transform::get_childCount()"));
    ASSERT_NE(childCount, nullptr);
    EXPECT_EQ(childCount(nullptr), 1);
    EXPECT_NE(ScriptResolveInternalCall("Test.Transform::get_childCount(System.Single,Test.Vector3&)"), nullptr);
    EXPECT_NE(ScriptResolveInternalCall("Test.Math::Scale(System.Int32)"), nullptr);
    EXPECT_EQ(ScriptResolveInternalCall("Test.Math::Scale(System.Single)"), nullptr);
    EXPECT_EQ(ScriptResolveInternalCall("Test.Transform::get_parent()"), nullptr);

    ScriptRegisterInternalCall("Test.Transform::get_childCount", &ChildCountTwo);
    childCount = reinterpret_cast<int32_t (*)(void*)>(ScriptResolveInternalCall("Test.Transform::get_childCount()"));
    EXPECT_EQ(childCount(nullptr), 2);
}

TEST(ScriptInternalCalls, CallSlotResolvesOnceAndAMissingCallRaisesEveryTime) {
    ScriptRegisterInternalCall("Test.Slot::Ready", &Overload);
    ScriptInternalCall ready("Test.Slot::Ready(System.Int32)");
    EXPECT_EQ(ready.Get<int32_t (*)(int32_t)>()(4), 40);
    EXPECT_EQ(ready.Get<int32_t (*)(int32_t)>()(5), 50);

    // Registrations last for the process, so every run of the test misses a name of its own.
    static int run = 0;
    const std::string late = "Test.Slot::Late" + std::to_string(++run);
    const std::string lookup = late + "(System.String,System.Boolean)";
    ScriptInternalCall missing(lookup.c_str());
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            missing.Get<void (*)()>();
            FAIL() << "no exception";
        } catch (const ScriptException& error) {
            EXPECT_EQ(error.GetException()->GetClass()->GetFullName(), "System.MissingMethodException");
            EXPECT_EQ(error.GetException()->get_Message()->ToUtf8(), lookup);
        }
    }
    // Registered late, it is found: a miss is not cached.
    ScriptRegisterInternalCall(late.c_str(), &Overload);
    EXPECT_EQ(missing.Get<int32_t (*)(int32_t)>()(1), 10);
}

} // namespace
