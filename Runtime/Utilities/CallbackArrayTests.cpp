#include "Runtime/Utilities/CallbackArray.h"

#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string gCalls;
void A(int) {
    gCalls += "a";
}
void B(int) {
    gCalls += "b";
}
void C(int) {
    gCalls += "c";
}

} // namespace

TEST(CallbackArray, RegistrationKeepsOrderAndUnregisterRemovesTheFirstMatch) {
    CallbackArray<void(int)> list;
    CallbackArray_Register(list, &A);
    CallbackArray_Register(list, &B);
    CallbackArray_Register(list, &A);
    CallbackArray_Register(list, &C);
    gCalls.clear();
    list.Invoke(1);
    EXPECT_EQ(gCalls, "abac");

    CallbackArray_Unregister(list, &A);
    gCalls.clear();
    list.Invoke(1);
    EXPECT_EQ(gCalls, "bac");
    CallbackArray_Unregister(list, &B);
    CallbackArray_Unregister(list, &B); // absent: nothing
    gCalls.clear();
    list.Invoke(1);
    EXPECT_EQ(gCalls, "ac");
    EXPECT_EQ(list.count.load(), 2u);
}

TEST(CallbackArray, TheSixtyFifthRegistrationIsReportedAndRefused) {
    CallbackArray<void(int)> list;
    for (int i = 0; i < 64; ++i) {
        CallbackArray_Register(list, &A);
    }
    TestSupport::LogCapture capture;
    CallbackArray_Register(list, &B);
    EXPECT_EQ(capture.Count("Callback registration failed. Increase kMaxCallback."), 1u);
    EXPECT_EQ(list.count.load(), 64u);
    EXPECT_FALSE(CallbackArray_Contains(list, &B));
    gCalls.clear();
    list.Invoke(0);
    EXPECT_EQ(gCalls, std::string(64, 'a'));
}
