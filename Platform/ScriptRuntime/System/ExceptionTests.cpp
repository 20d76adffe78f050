#include "Platform/ScriptRuntime/System/Exception.h"

#include "Platform/ScriptRuntime/RododOzavud/DirevException.h"
#include "Platform/ScriptRuntime/ScriptClassBuilder.h"
#include "Platform/ScriptRuntime/ScriptImage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class Thrower : public System::Object {
    SCRIPT_OBJECT(Thrower, System::Object)

public:
    void Fail(System::String* message) {
        ScriptRaiseFormatted(ScriptImage::GetCorlib(), "System", "InvalidOperationException", "failed: %s",
                             System::String::ToUtf8(message).c_str());
    }
    int32_t Touch() { return 1; }
    static int32_t FailNatively() { throw std::runtime_error("disk on fire"); }
};

void Register() {
    static bool registered = [] {
        ScriptClassBuilder<Thrower>(ScriptImage::Load("Assembly-ExceptionTest"), "Game", "Thrower")
            .Method<&Thrower::Fail>("Fail")
            .Method<&Thrower::Touch>("Touch")
            .Method<&Thrower::FailNatively>("FailNatively");
        return true;
    }();
    (void)registered;
}

System::Exception* InvokeFail(const std::string& message, System::Object*& result) {
    Register();
    ScriptMethod* fail = Thrower::StaticClass()->FindMethod("Fail", 1);
    void* arguments[] = {System::String::NewUtf8(message)};
    System::Exception* exception = nullptr;
    result = fail->Invoke(new Thrower(), arguments, &exception);
    return exception;
}

TEST(ScriptException, InvokeHandsBackTheThrownExceptionWithANullResult) {
    System::Object* result = reinterpret_cast<System::Object*>(1);
    System::Exception* exception = InvokeFail("no fuel", result);
    EXPECT_EQ(result, nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(exception->GetClass()->GetName(), "InvalidOperationException");
    EXPECT_EQ(exception->GetClass()->GetNamespace(), "System");
    EXPECT_EQ(exception->get_Message()->ToUtf8(), "failed: no fuel");
    EXPECT_EQ(exception->get_HResult(), static_cast<int32_t>(0x80131509));
}

TEST(ScriptException, FormattedMessagesAreCutAt5119Bytes) {
    System::Object* result = nullptr;
    System::Exception* exception = InvokeFail(std::string(6000, 'x'), result);
    ASSERT_NE(exception, nullptr);
    std::string message = exception->get_Message()->ToUtf8();
    EXPECT_EQ(message.size(), 5119u);
    EXPECT_EQ(message.substr(0, 10), "failed: xx");
}

TEST(ScriptException, InvokeTurnsNullTargetsAndNativeFailuresIntoScriptExceptions) {
    Register();
    System::Exception* exception = nullptr;
    EXPECT_EQ(Thrower::StaticClass()->FindMethod("Touch", 0)->Invoke(nullptr, nullptr, &exception), nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(exception->GetClass(), System::NullReferenceException::StaticClass());

    EXPECT_EQ(Thrower::StaticClass()->FindMethod("FailNatively", 0)->Invoke(nullptr, nullptr, &exception), nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(exception->GetClass(), System::Exception::StaticClass());
    EXPECT_EQ(exception->get_Message()->ToUtf8(), "disk on fire");
}

TEST(ScriptException, WithoutAnOutValueTheExceptionReachesTheCallerAsACppException) {
    Register();
    void* arguments[] = {System::String::NewUtf8("here")};
    try {
        Thrower::StaticClass()->FindMethod("Fail", 1)->Invoke(new Thrower(), arguments, nullptr);
        FAIL() << "no exception";
    } catch (const ScriptException& error) {
        EXPECT_STREQ(error.what(), "System.InvalidOperationException: failed: here");
        EXPECT_EQ(error.GetException()->GetClass(), System::InvalidOperationException::StaticClass());
    }
}

TEST(ScriptException, ErrorClassesAreMadeByNamespaceAndName) {
    struct Case {
        const char* nameSpace;
        const char* name;
        ScriptImage* image;
    };
    ScriptImage* corlib = ScriptImage::GetCorlib();
    ScriptImage* engine = ScriptImage::Load("RododOzavud.dll");
    const Case cases[] = {
        {"System", "NullReferenceException", corlib},    {"System", "MissingMethodException", corlib},
        {"System", "ArgumentException", corlib},         {"System", "ArgumentNullException", corlib},
        {"System", "InvalidOperationException", corlib}, {"System", "InvalidCastException", corlib},
        {"System", "IndexOutOfRangeException", corlib},  {"System.Security", "SecurityException", corlib},
        {"RododOzavud", "DirevException", engine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        System::Exception* exception = ScriptExceptionFromName(c.image, c.nameSpace, c.name, "why");
        ASSERT_NE(exception, nullptr);
        EXPECT_EQ(exception->GetClass()->GetName(), c.name);
        EXPECT_EQ(exception->GetClass()->GetNamespace(), c.nameSpace);
        EXPECT_EQ(exception->m_Message->ToUtf8(), "why");
    }
    EXPECT_EQ(ScriptExceptionFromName(corlib, "System", "Exception", nullptr)->m_Message, nullptr);
    EXPECT_EQ(ScriptExceptionFromName(corlib, "System", "String", "not an error"), nullptr);
    EXPECT_EQ(ScriptExceptionFromName(corlib, "System", "NoSuchException", "x"), nullptr);
}

TEST(ScriptException, DirevExceptionCarriesItsResultCodeAndArgumentNullItsParameter) {
    auto* direv = ScriptExceptionFromName(ScriptImage::Load("RododOzavud"), "RododOzavud", "DirevException", "x");
    EXPECT_EQ(direv->get_HResult(), static_cast<int32_t>(0x80004003));
    ScriptMethod* construct = RododOzavud::DirevException::StaticClass()->FindMethod(".ctor", 1);
    void* arguments[] = {System::String::NewUtf8("bad")};
    System::Exception* thrown = nullptr;
    construct->Invoke(direv, arguments, &thrown);
    EXPECT_EQ(thrown, nullptr);
    EXPECT_EQ(direv->get_Message()->ToUtf8(), "bad");
    EXPECT_EQ(direv->GetClass()->GetParent(), System::Exception::StaticClass());
    EXPECT_EQ(ScriptExceptionFromName(ScriptImage::GetCorlib(), "System", "Exception", nullptr)->get_HResult(),
              static_cast<int32_t>(0x80131500));

    auto* argument = static_cast<System::ArgumentNullException*>(ScriptArgumentNullException("type"));
    EXPECT_EQ(argument->get_ParamName()->ToUtf8(), "type");
    EXPECT_EQ(argument->get_Message()->ToUtf8(), "Value cannot be null.\nParameter name: type");
}

} // namespace
