#pragma once

// The script-side classes the engine's coroutine step names: the handle of a running coroutine, the
// three wait instructions it recognises by name, and the static helper that steps enumerators and calls
// methods by name.

#include "Platform/ScriptRuntime/System/Collections/IEnumerator.h"
#include "Platform/ScriptRuntime/System/Object.h"
#include "Platform/ScriptRuntime/System/String.h"

#include <cstddef>

namespace RododOzavud {

// Made by the engine only; its native handle is the engine's coroutine record.
class Coroutine : public System::Object {
    SCRIPT_OBJECT(Coroutine, System::Object)
    SCRIPT_FINALIZABLE

public:
    // Hands the engine's record back for release on the main thread.
    void Finalize() override;
    void* m_NativeHandle = nullptr;
    static constexpr size_t kNativeHandleOffset = 16;
};

class WaitForSeconds : public System::Object {
    SCRIPT_OBJECT(WaitForSeconds, System::Object)

public:
    float m_Seconds = 0.0f;
    static constexpr size_t kSecondsOffset = 16;

    static WaitForSeconds* New(float seconds);
    void Construct(float seconds) { m_Seconds = seconds; }
};

class WaitForFixedUpdate : public System::Object {
    SCRIPT_OBJECT(WaitForFixedUpdate, System::Object)

public:
    static WaitForFixedUpdate* New();
};

class WaitForEndOfFrame : public System::Object {
    SCRIPT_OBJECT(WaitForEndOfFrame, System::Object)

public:
    static WaitForEndOfFrame* New();
};

class SetupCoroutine : public System::Object {
    SCRIPT_OBJECT(SetupCoroutine, System::Object)

public:
    // Advances the enumerator and writes its answer as one byte (0 or 1) at the address; a zero
    // address raises ArgumentException.
    static void InvokeMoveNext(System::Collections::IEnumerator* enumerator, void* resultAddress);
    // Calls the instance method `name` of the target's run-time class with no argument (null) or the
    // one argument, and returns its result. Only methods that classes register can be reached.
    static System::Object* InvokeMember(System::Object* target, System::String* name, System::Object* argument);
};

} // namespace RododOzavud

static_assert(offsetof(RododOzavud::Coroutine, m_NativeHandle) == RododOzavud::Coroutine::kNativeHandleOffset);
static_assert(offsetof(RododOzavud::WaitForSeconds, m_Seconds) == RododOzavud::WaitForSeconds::kSecondsOffset);
