#include "Runtime/Logging/Assert.h"

#include "Tests/Support/AssertCapture.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using TestSupport::AssertCapture;
using TestSupport::LogCapture;

namespace {

int gEvaluations = 0;

bool CountedFalse() {
    ++gEvaluations;
    return false;
}

// The test presets make the default handler stop the process; the tests of that handler lift it.
class ScopedNonFatalAsserts {
public:
    ScopedNonFatalAsserts() {
        if (const char* value = std::getenv("VESPRIN_ASSERT_FATAL")) {
            m_Saved = value;
            m_HadValue = true;
        }
        setenv("VESPRIN_ASSERT_FATAL", "0", 1);
    }
    ~ScopedNonFatalAsserts() {
        if (m_HadValue) {
            setenv("VESPRIN_ASSERT_FATAL", m_Saved.c_str(), 1);
        } else {
            unsetenv("VESPRIN_ASSERT_FATAL");
        }
    }

private:
    std::string m_Saved;
    bool m_HadValue = false;
};

} // namespace

TEST(Assert, ConditionIsEvaluatedAndReportedOnlyWhereAssertsAreOn) {
    AssertCapture capture;
    gEvaluations = 0;
    VESPRIN_ASSERT(CountedFalse(), "never %s", "true");
    VESPRIN_ASSERT(gEvaluations >= 0, "a check that holds");
    EXPECT_EQ(gEvaluations, kAssertsEnabled ? 1 : 0);
    EXPECT_EQ(capture.Count(), kAssertsEnabled ? 1u : 0u);
}

TEST(Assert, HandlerSeesConditionFormattedMessageFileAndLine) {
    if (!kAssertsEnabled) {
        GTEST_SKIP() << "asserts are compiled out";
    }
    AssertCapture capture;
    int32_t size = 3;
    int32_t line = __LINE__ + 1;
    VESPRIN_ASSERT(size < 2, "size %d over %d", size, 2);
    ASSERT_EQ(capture.Count(), 1u);
    AssertCapture::Failure failure = capture.Failures()[0];
    EXPECT_EQ(failure.condition, "size < 2");
    EXPECT_EQ(failure.message, "size 3 over 2");
    EXPECT_EQ(failure.file, __FILE__);
    EXPECT_EQ(failure.line, line);
}

TEST(Assert, DefaultHandlerReportsAnAssertWithFileAndLineAndGoesOn) {
    ScopedNonFatalAsserts nonFatal;
    AssertHandler previous = SetAssertHandler(nullptr);
    EXPECT_EQ(GetAssertHandler(), &DefaultAssertHandler);
    LogCapture log;
    // The reporting path is the same with asserts compiled out; unrecoverable checks use it directly.
    ReportAssertFailure("count <= capacity", "Runtime/Some/Thing.cpp", 42, "count %d over %d", 9, 8);
    SetAssertHandler(previous);

    std::vector<LogCapture::Message> messages = log.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Assertion failed: count 9 over 8 (count <= capacity)");
    EXPECT_EQ(messages[0].type, kLogTypeAssert);
    std::vector<LogCapture::ConsoleLine> console = log.Console();
    ASSERT_EQ(console.size(), 1u);
    EXPECT_EQ(console[0].kind, kConsoleAssert);
    EXPECT_NE(console[0].text.find("(Filename: Runtime/Some/Thing.cpp Line: 42)"), std::string::npos)
        << console[0].text;
}

TEST(Assert, AnAssertInsideTheHandlerGoesToStandardErrorInsteadOfRecursing) {
    static int calls;
    calls = 0;
    AssertHandler previous = SetAssertHandler([](const AssertFailure&) {
        ++calls;
        ReportAssertFailure("inner", "Handler.cpp", 7, "raised by the handler");
    });
    testing::internal::CaptureStderr();
    ReportAssertFailure("outer", "Caller.cpp", 3, "first");
    std::string error = testing::internal::GetCapturedStderr();
    SetAssertHandler(previous);
    EXPECT_EQ(calls, 1);
    EXPECT_NE(error.find("raised by the handler (inner)"), std::string::npos) << error;
    EXPECT_NE(error.find("Handler.cpp Line: 7"), std::string::npos) << error;

    // The guard is released afterwards, also when the handler throws.
    AssertCapture capture(AssertCapture::kThrow);
    EXPECT_THROW(ReportAssertFailure("a", "A.cpp", 1, "thrown"), AssertCapture::Thrown);
    EXPECT_THROW(ReportAssertFailure("b", "B.cpp", 2, "thrown again"), AssertCapture::Thrown);
    EXPECT_EQ(capture.Count(), 2u);
}

TEST(AssertCapture, CapturesNestAndRestoreThePreviousHandler) {
    AssertHandler before = GetAssertHandler();
    {
        AssertCapture outer;
        {
            AssertCapture inner(AssertCapture::kThrow);
            EXPECT_THROW(ReportAssertFailure("x", "X.cpp", 1, "to the inner one"), AssertCapture::Thrown);
            EXPECT_TRUE(inner.Has("inner"));
        }
        ReportAssertFailure("y", "Y.cpp", 2, "to the outer one");
        EXPECT_EQ(outer.Count(), 1u);
        EXPECT_TRUE(outer.Has("outer"));
    }
    EXPECT_EQ(GetAssertHandler(), before);
}
