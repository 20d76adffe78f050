#include "Runtime/ScriptingApi/ScriptSide/CoroutineClasses.h"

#include "Platform/ScriptRuntime/ScriptClassBuilder.h"
#include "Platform/ScriptRuntime/ScriptImage.h"
#include "Platform/ScriptRuntime/ScriptRuntimeTestSupport.h"
#include "Runtime/Vela/ScriptingBridge.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string gCalled;

class Receiver : public System::Object {
    SCRIPT_OBJECT(Receiver, System::Object)

public:
    void Hit(int32_t amount) { gCalled = "Hit " + std::to_string(amount); }
    void Name(System::String* text) { gCalled = "Name " + System::String::ToUtf8(text); }
    System::Object* Ping() {
        gCalled = "Ping";
        return this;
    }
};

System::Collections::Iterator TwoSteps() {
    co_yield RododOzavud::WaitForSeconds::New(0.5f);
    co_yield nullptr;
}

class CoroutineClassesTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* arguments[] = {"vesprin"};
        ASSERT_TRUE(StartScriptingRuntime("Managed", "Managed", 1, arguments));
        static bool registered = (ScriptClassBuilder<Receiver>(ScriptImage::Load("CoroutineTests"), "Game", "Receiver")
                                      .Method<&Receiver::Hit>("Hit")
                                      .Method<&Receiver::Name>("Name")
                                      .Method<&Receiver::Ping>("Ping"),
                                  true);
        (void)registered;
        gCalled.clear();
    }
};

TEST_F(CoroutineClassesTest, TheEngineFindsTheClassesByNameWithTheirFieldsWhereItReadsThem) {
    ScriptImage* engine = ScriptImage::Find("RododOzavud");
    for (const char* name :
         {"Coroutine", "WaitForSeconds", "WaitForFixedUpdate", "WaitForEndOfFrame", "SetupCoroutine"}) {
        EXPECT_NE(engine->FindClass("RododOzavud", name), nullptr) << name;
    }
    RododOzavud::WaitForSeconds* wait = RododOzavud::WaitForSeconds::New(0.25f);
    EXPECT_EQ(*reinterpret_cast<float*>(reinterpret_cast<char*>(wait) + 16), 0.25f);
    EXPECT_NE(RododOzavud::SetupCoroutine::StaticClass()->FindMethod("InvokeMoveNext", 2), nullptr);
}

TEST_F(CoroutineClassesTest, InvokeMoveNextStepsAnEnumeratorAndRefusesAZeroAddress) {
    System::Collections::IEnumerator* routine = TwoSteps();
    uint8_t result = 7;
    RododOzavud::SetupCoroutine::InvokeMoveNext(routine, &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(routine->get_Current()->GetClass(), RododOzavud::WaitForSeconds::StaticClass());
    RododOzavud::SetupCoroutine::InvokeMoveNext(routine, &result);
    EXPECT_EQ(result, 1);
    RododOzavud::SetupCoroutine::InvokeMoveNext(routine, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(
        ScriptRuntimeTestSupport::RaisedBy([&] { RododOzavud::SetupCoroutine::InvokeMoveNext(routine, nullptr); }),
        "System.ArgumentException");
}

TEST_F(CoroutineClassesTest, InvokeMemberCallsByNameWithNoneOrOneArgument) {
    auto* receiver = static_cast<Receiver*>(Receiver::StaticClass()->NewObject());
    EXPECT_EQ(RododOzavud::SetupCoroutine::InvokeMember(receiver, System::String::NewUtf8("Ping"), nullptr), receiver);
    EXPECT_EQ(gCalled, "Ping");
    RododOzavud::SetupCoroutine::InvokeMember(receiver, System::String::NewUtf8("Hit"), System::Box<int32_t>::New(4));
    EXPECT_EQ(gCalled, "Hit 4");
    RododOzavud::SetupCoroutine::InvokeMember(receiver, System::String::NewUtf8("Name"), System::String::NewUtf8("x"));
    EXPECT_EQ(gCalled, "Name x");
    EXPECT_EQ(ScriptRuntimeTestSupport::RaisedBy([&] {
                  RododOzavud::SetupCoroutine::InvokeMember(receiver, System::String::NewUtf8("Hit"),
                                                            System::String::NewUtf8("x"));
              }),
              "System.ArgumentException");
    EXPECT_EQ(ScriptRuntimeTestSupport::RaisedBy([&] {
                  RododOzavud::SetupCoroutine::InvokeMember(receiver, System::String::NewUtf8("Absent"), nullptr);
              }),
              "System.MissingMethodException");
}

} // namespace
