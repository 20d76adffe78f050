#include "Runtime/ScriptingApi/Bindings/DebugBindings.h"

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/ScriptRuntime/System/Action.h"
#include "Platform/ScriptRuntime/System/Threading/Thread.h"
#include "Runtime/Managers/BuildSettings.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Tests/Support/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace ScriptingApiTest;
namespace Api = RododOzavud;

namespace {

// The mode flags of every report, as the stack-trace hook sees them.
std::vector<int32_t> gModes;
void RecordMode(const TempString&, TempString&, TempString&, int32_t, TempString&, int32_t*, int32_t mode, int32_t) {
    gModes.push_back(mode);
}

struct Handled {
    std::string message;
    Api::LogType type;
    bool threaded;
};
std::mutex gHandledMutex;
std::vector<Handled> gHandled;

void Note(System::String* message, Api::LogType type, bool threaded) {
    std::lock_guard<std::mutex> lock(gHandledMutex);
    gHandled.push_back({System::String::ToUtf8(message), type, threaded});
}

class DebugApiTest : public ScriptingApiFixture {
protected:
    void SetUp() override {
        ScriptingApiFixture::SetUp();
        gModes.clear();
        gHandled.clear();
        SetLogStackTraceHook(&RecordMode);
        Api::Debug::get_logger()->set_logEnabled(true);
        Api::Debug::get_logger()->set_filterType(Api::LogType::Log);
    }
    void TearDown() override {
        SetLogStackTraceHook(nullptr);
        Api::Application::logMessageHandlers = nullptr;
        Api::Application::threadedLogMessageHandlers = nullptr;
        Api::Application::SetLogCallbackDefined(false);
        Api::Debug::get_logger()->set_logEnabled(true);
        Api::Debug::get_logger()->set_filterType(Api::LogType::Log);
        ScriptingApiFixture::TearDown();
    }
    static Api::Application::LogMessageCallback* Handler() {
        return Api::Application::LogMessageCallback::New(
            [](System::String* message, System::String*, Api::LogType type) { Note(message, type, false); });
    }
    static Api::Application::LogMessageCallback* ThreadedHandler() {
        return Api::Application::LogMessageCallback::New(
            [](System::String* message, System::String*, Api::LogType type) { Note(message, type, true); });
    }
    static System::Exception* Failure() {
        return ScriptExceptionFromName(ScriptImage::GetCorlib(), "System", "InvalidOperationException", "it failed");
    }
};

TEST_F(DebugApiTest, AMessageReachesTheReporterWithTheModeFlagsOfItsType) {
    TestSupport::LogCapture log;
    Api::Debug::Log(System::Box<int32_t>::New(3));
    Api::Debug::Log(nullptr);
    Api::Debug::LogWarning(Text("{0} is data"));
    ASSERT_EQ(log.Messages().size(), 3u);
    EXPECT_EQ(log.Messages()[0].text, "3");
    EXPECT_EQ(log.Messages()[0].type, kLogTypeLog);
    EXPECT_EQ(log.Messages()[1].text, "Null");
    EXPECT_EQ(log.Messages()[2].text, "{0} is data");
    EXPECT_EQ(log.Messages()[2].type, kLogTypeWarning);
    EXPECT_EQ(gModes, (std::vector<int32_t>{0x4400, 0x4400, 0x4200}));

    // Every type has its flags; anything else is reported as an assertion.
    log.Clear();
    gModes.clear();
    for (int32_t type : {0, 1, 2, 3, 4, 7, -1}) {
        Api::DebugLogHandler::Internal_Log(static_cast<Api::LogType>(type), Text("typed"), nullptr);
    }
    EXPECT_EQ(gModes, (std::vector<int32_t>{0x4100, 0x204000, 0x4200, 0x4400, 0x24000, 0x204000, 0x204000}));
    std::vector<LogType> types;
    for (const auto& message : log.Messages()) {
        types.push_back(message.type);
    }
    EXPECT_EQ(types, (std::vector<LogType>{kLogTypeError, kLogTypeAssert, kLogTypeWarning, kLogTypeLog,
                                           kLogTypeException, kLogTypeAssert, kLogTypeAssert}));
}

TEST_F(DebugApiTest, TheFilterDropsMessagesAndWarningsButNeverExceptions) {
    TestSupport::LogCapture log;
    Api::IDebugLogger* logger = Api::Debug::get_logger();
    logger->set_filterType(Api::LogType::Error);
    Api::Debug::Log(Text("message"));
    Api::Debug::LogWarning(Text("warning"));
    Api::Debug::LogError(Text("error"));
    Api::Debug::LogException(Failure());
    std::vector<LogType> types;
    for (const auto& message : log.Messages()) {
        types.push_back(message.type);
    }
    EXPECT_EQ(types, (std::vector<LogType>{kLogTypeError, kLogTypeException}));
    EXPECT_TRUE(log.Has("it failed"));

    log.Clear();
    logger->set_logEnabled(false);
    Api::Debug::LogError(Text("error"));
    Api::Debug::LogException(Failure());
    EXPECT_TRUE(log.Messages().empty());
}

TEST_F(DebugApiTest, FormattedErrorsUseTheArguments) {
    TestSupport::LogCapture log;
    System::Array* array = System::Array::New(System::Object::StaticClass(), 1);
    *static_cast<System::Object**>(array->GetElementAddress(0)) = Text("seven");
    // The typed view is the runtime's own cast, which the sanitizer's type check refuses outside the runtime.
    auto* arguments = reinterpret_cast<System::ArrayOf<System::Object*>*>(array);
    Api::Debug::LogErrorFormat(Text("got {0}"), arguments);
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0].text, "got seven");
    EXPECT_EQ(log.Messages()[0].type, kLogTypeError);
}

TEST_F(DebugApiTest, HandlersHearEveryMessageOncePerAddition) {
    TestSupport::LogCapture log;
    Api::Application::LogMessageCallback* handler = Handler();
    Api::Application::add_logMessageReceived(handler);
    Api::Application::add_logMessageReceived(handler);
    EXPECT_TRUE(CallbackArray_Contains(GetGlobalCallbacks().logMessage, &ForwardLogMessageToScripts));
    const uint32_t count = GetGlobalCallbacks().logMessage.count.load();
    Api::Debug::LogWarning(Text("twice"));
    ASSERT_EQ(gHandled.size(), 2u);
    EXPECT_EQ(gHandled[0].message, "twice");
    EXPECT_EQ(gHandled[0].type, Api::LogType::Warning);

    gHandled.clear();
    Api::Application::remove_logMessageReceived(handler);
    Api::Debug::Log(Text("once"));
    EXPECT_EQ(gHandled.size(), 1u);
    Api::Application::remove_logMessageReceived(handler);
    gHandled.clear();
    Api::Debug::Log(Text("none"));
    EXPECT_TRUE(gHandled.empty());
    EXPECT_EQ(GetGlobalCallbacks().logMessage.count.load(), count) << "registered once, and still there";
    // The engine's own reports are forwarded too.
    Api::Application::add_logMessageReceived(handler);
    ReportError("engine side");
    ASSERT_EQ(gHandled.size(), 1u);
    EXPECT_EQ(gHandled[0].type, Api::LogType::Error);
    EXPECT_EQ(Raised([] {
                  Api::Application::add_logMessageReceived(System::Action<>::New([] {}));
              }).rfind("System.InvalidCastException", 0),
              0u);
}

TEST_F(DebugApiTest, AMessageFromAnAttachedWorkerReachesOnlyTheThreadedHandlers) {
    TestSupport::LogCapture log;
    Api::Application::add_logMessageReceived(Handler());
    Api::Application::threadedLogMessageHandlers = ThreadedHandler();
    // The finaliser thread may report errors of objects left by earlier tests meanwhile: only this test's
    // messages count.
    auto received = [](const char* message) {
        std::lock_guard<std::mutex> lock(gHandledMutex);
        std::vector<bool> threaded;
        for (const Handled& handled : gHandled) {
            if (handled.message == message) {
                threaded.push_back(handled.threaded);
            }
        }
        return threaded;
    };
    std::thread worker([] {
        System::Threading::Thread* thread = ScriptThreadAttach(ScriptRuntime::GetRootDomain());
        Api::Debug::Log(Text("from the worker"));
        ScriptThreadDetach(thread);
    });
    worker.join();
    EXPECT_EQ(received("from the worker"), std::vector<bool>{true});
    EXPECT_TRUE(log.Has("from the worker"));

    Api::Debug::Log(Text("from the main thread"));
    EXPECT_EQ(received("from the main thread").size(), 2u) << "both lists on the main thread";
}

TEST_F(DebugApiTest, ProfilerAndBuildQueries) {
    EXPECT_TRUE(Api::Profiler::get_supported());
    EXPECT_EQ(Api::Profiler::GetVelaHeapSize(), 0u);
    EXPECT_EQ(Api::Profiler::GetVelaUsedSize(), 0u);
    EXPECT_GE(Api::Profiler::GetTotalReservedMemory(), Api::Profiler::GetTotalAllocatedMemory());
    EXPECT_NO_THROW(Api::Debug::Break());
    auto settings = TestSupport::MakeManagerInSlot<BuildSettings>(kBuildSettings);
    settings->isDebugBuild = false;
    EXPECT_FALSE(Api::Debug::get_isDebugBuild());
    settings->isDebugBuild = true;
    EXPECT_TRUE(Api::Debug::get_isDebugBuild());
}

} // namespace
