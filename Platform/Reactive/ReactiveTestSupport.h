#pragma once

// Test helpers of the reactive library: a started runtime and an observer that writes what it receives,
// with the virtual time of each call, into a text log ("10:a 20:b 30:done").

#include "Platform/Reactive/IObservable.h"
#include "Platform/Reactive/VirtualTimeScheduler.h"

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/ScriptRuntime/System/Exception.h"

#include <gtest/gtest.h>

#include <string>

namespace ReactiveTestSupport {

class RuntimeEnvironment : public testing::Environment {
public:
    void SetUp() override { ScriptRuntime::Initialize("Reactive Tests"); }
    void TearDown() override { ScriptRuntime::Shutdown(); }
};

inline testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new RuntimeEnvironment());

inline std::string Text(int32_t value) {
    return std::to_string(value);
}
inline std::string Text(int64_t value) {
    return std::to_string(value);
}
inline std::string Text(System::String* value) {
    return value ? value->ToUtf8() : "null";
}
inline std::string Text(System::Exception* error) {
    return error ? System::String::ToUtf8(error->m_Message) : "null";
}

// Writes "value", "error(message)" and "done", separated by spaces, prefixed by "time:" when it has a clock.
template <class T>
class LogObserver final : public System::Object, public Reactive::IObserver<T> {
    SCRIPT_OBJECT(LogObserver, System::Object)

public:
    explicit LogObserver(std::string* log, Reactive::VirtualTimeScheduler* clock = nullptr)
        : m_Log(log), m_Clock(clock) {}
    void OnNext(T value) override { Write(Text(value)); }
    void OnError(System::Exception* error) override { Write("error(" + Text(error) + ")"); }
    void OnCompleted() override { Write("done"); }

private:
    void Write(const std::string& entry) {
        if (!m_Log->empty()) {
            *m_Log += ' ';
        }
        if (m_Clock != nullptr) {
            *m_Log += std::to_string(m_Clock->get_Now()) + ':';
        }
        *m_Log += entry;
    }

    std::string* m_Log;
    Reactive::VirtualTimeScheduler* m_Clock;
};

template <class T>
LogObserver<T>* Log(std::string& log, Reactive::VirtualTimeScheduler* clock = nullptr) {
    return new LogObserver<T>(&log, clock);
}

// A script error with `message`.
inline System::Exception* Error(const char* message) {
    return new System::Exception(System::String::NewUtf8(message));
}

// The message of the script error `body` raises; empty when it raises none.
template <class F>
std::string RaisedMessage(F&& body) {
    try {
        body();
    } catch (const ScriptException& error) {
        return Text(error.GetException());
    }
    return {};
}

} // namespace ReactiveTestSupport
