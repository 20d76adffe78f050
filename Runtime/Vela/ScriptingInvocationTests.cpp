#include "Runtime/Vela/ScriptingInvocation.h"

#include "Tests/Support/VelaFixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace VelaTest;

namespace {

int gCalls = 0;
std::string gReceived;

struct Callee {
    static void Throw() {
        ++gCalls;
        ScriptThrow<System::InvalidOperationException>("boom");
    }
    static bool ThrowBool() {
        Throw();
        return true;
    }
    static int32_t ThrowInt() {
        Throw();
        return 7;
    }
    static bool Yes() { return true; }
    static int32_t Answer() { return 42; }
    static void Take(int32_t value) {
        ++gCalls;
        gReceived = std::to_string(value);
    }
    static int32_t Mixed(bool flag, int32_t number, float real, System::String* text, int64_t wide) {
        gReceived = std::string(flag ? "true " : "false ") + std::to_string(number) + " " + std::to_string(real) + " " +
                    System::String::ToUtf8(text) + " " + std::to_string(wide);
        return number + 1;
    }
};

class InvocationTest : public VelaFixture {
protected:
    void SetUp() override {
        VelaFixture::SetUp();
        static const bool registered = [] {
            ScriptClassBuilder<Script<10>>(ScriptImage::Load("VelaTestEngine"), "Game", "Callee")
                .Method<&Callee::Throw>("Throw")
                .Method<&Callee::ThrowBool>("ThrowBool")
                .Method<&Callee::ThrowInt>("ThrowInt")
                .Method<&Callee::Yes>("Yes")
                .Method<&Callee::Answer>("Answer")
                .Method<&Callee::Take>("Take")
                .Method<&Callee::Mixed>("Mixed");
            return true;
        }();
        (void)registered;
        gCalls = 0;
        gReceived.clear();
    }
    ScriptMethod* Method(const char* name) { return FindScriptingMethod(Script<10>::StaticClass(), name, -1, 0); }
};

TEST_F(InvocationTest, AThrowingMethodAnswersNullRecordsTheExceptionAndLogsOneEntry) {
    ScriptingInvocationNoArgs invocation(Method("Throw"));
    invocation.objectInstanceIDContextForException = 4242;
    System::Exception* out = nullptr;
    EXPECT_EQ(invocation.Invoke(&out), nullptr);
    EXPECT_EQ(gCalls, 1);
    ASSERT_NE(invocation.exception, nullptr);
    EXPECT_EQ(out, invocation.exception);
    EXPECT_EQ(invocation.exception->GetClass()->GetFullName(), "System.InvalidOperationException");
    ASSERT_EQ(RecordedEntries().size(), 1u);
    const RecordedEntry& entry = RecordedEntries()[0];
    EXPECT_EQ(entry.message, "boom");
    EXPECT_EQ(entry.mode, 0x20104);
    EXPECT_EQ(entry.instanceID, 4242);
    EXPECT_EQ(entry.file, "currently not available on qorvex");
    EXPECT_EQ(entry.line, -1);
    EXPECT_EQ(entry.rawStackTrace, "at Thrower()");
    EXPECT_EQ(entry.stackTrace, "stripped:at Thrower()");
}

TEST_F(InvocationTest, WithoutTheLogFlagTheCallerGetsTheExceptionAndNothingIsLogged) {
    ScriptingInvocation invocation(Method("Throw"));
    invocation.logException = false;
    EXPECT_EQ(invocation.Invoke(), nullptr);
    EXPECT_NE(invocation.exception, nullptr);
    EXPECT_TRUE(RecordedEntries().empty());
}

TEST_F(InvocationTest, TypedResultsAnswerTheirDefaultOnException) {
    EXPECT_FALSE(ScriptingInvocation(Method("ThrowBool")).InvokeBool());
    EXPECT_EQ(ScriptingInvocation(Method("ThrowInt")).InvokeInt(), 0);
    EXPECT_TRUE(ScriptingInvocation(Method("Yes")).InvokeBool());
    EXPECT_EQ(ScriptingInvocation(Method("Answer")).InvokeInt(), 42);
    EXPECT_EQ(RecordedEntries().size(), 2u);
}

TEST_F(InvocationTest, ArgumentsReachTheMethodInOrder) {
    ScriptingInvocation invocation(Script<10>::StaticClass(), "Mixed");
    invocation.Arguments().AddBool(true);
    invocation.Arguments().AddInt(-5);
    invocation.Arguments().AddFloat(0.5f);
    invocation.Arguments().AddString("caf\xC3\xA9");
    invocation.Arguments().AddInt64(1LL << 40);
    EXPECT_EQ(invocation.InvokeInt(), -4);
    EXPECT_EQ(gReceived, "true -5 0.500000 caf\xC3\xA9 1099511627776");
}

TEST_F(InvocationTest, InvokeCheckedCallsOnlyWhenTheArgumentsFit) {
    ScriptingInvocation missing(Method("Take"));
    EXPECT_EQ(InvokeChecked(missing), nullptr);
    EXPECT_EQ(gCalls, 0);

    ScriptingInvocation extra(Method("Take"));
    extra.Arguments().AddInt(3);
    extra.Arguments().AddInt(4);
    EXPECT_FALSE(extra.ArgumentsMatchParameterCount(extra.method));
    extra.ClampArgumentsToParameterCount();
    InvokeChecked(extra);
    EXPECT_EQ(gCalls, 1);
    EXPECT_EQ(gReceived, "3");

    // A call object without a method is never invoked; one without arguments always fits.
    ScriptingInvocation none(nullptr);
    EXPECT_EQ(InvokeChecked(none), nullptr);
    ScriptingInvocationNoArgs plain(Method("Answer"));
    EXPECT_NE(InvokeChecked(plain), nullptr);
}

TEST_F(InvocationTest, AnEmptyMessageWithAPrefixLogsThePrefixAlone) {
    auto* exception = new System::InvalidOperationException();
    exception->m_Message = System::String::Empty();
    LogScriptException(exception, 0, "While loading: ");
    LogScriptException(exception, 9, "");
    ASSERT_EQ(RecordedEntries().size(), 2u);
    EXPECT_EQ(RecordedEntries()[0].message, "While loading: ");
    EXPECT_EQ(RecordedEntries()[1].message, "");
    EXPECT_EQ(RecordedEntries()[1].instanceID, 9);
}

TEST_F(InvocationTest, ByNamesFindsTheClassThroughTheManagerAndIgnoresTheAssembly) {
    ScriptingInvocation invocation("Whatever.dll", "Game", "Callee", "Answer");
    EXPECT_EQ(invocation.method, Method("Answer"));
    EXPECT_EQ(ScriptingInvocation("Whatever.dll", "Game", "Missing", "Answer").method, nullptr);
}

} // namespace
