#pragma once

// The script-side classes the engine's coroutine step names: the handle of a running coroutine, the
// three wait instructions it recognises by name, and the static helper that steps enumerators and calls
// methods by name; beside them the waits that run as nested coroutines, resumed once a frame.

#include "Platform/ScriptRuntime/System/Collections/IEnumerator.h"
#include "Platform/ScriptRuntime/System/Exception.h"
#include "Platform/ScriptRuntime/System/Func.h"
#include "Platform/ScriptRuntime/System/Object.h"
#include "Platform/ScriptRuntime/System/String.h"

#include <cstddef>

namespace RododOzavud {

// Made by the engine only; its native handle is the engine's coroutine record.
class Coroutine : public System::Object {
    SCRIPT_OBJECT(Coroutine, System::Object)
    SCRIPT_FINALIZABLE

public:
    // Releases the engine's record through "RododOzavud.Coroutine::ReleaseCoroutine", then runs the base
    // finaliser; an error of the release is logged afterwards (nothing can catch it on this thread).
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

// A wait that a coroutine yields as an enumerator: it is resumed once per frame and keeps waiting while
// IsStillWaiting holds.
class KeepWaitingInstruction : public System::Object, public System::Collections::IEnumerator {
    SCRIPT_OBJECT(KeepWaitingInstruction, System::Object)

public:
    virtual bool IsStillWaiting() = 0;
    System::Object* get_Current() override { return nullptr; }
    bool MoveNext() override { return IsStillWaiting(); }
    void Reset() override {}
    void Construct() {}
};

// Waits until the predicate holds; a null predicate raises the runtime's null-reference error when tested.
class WaitForPredicate final : public KeepWaitingInstruction {
    SCRIPT_OBJECT(WaitForPredicate, KeepWaitingInstruction)

public:
    static WaitForPredicate* New(System::Func<bool>* predicate);
    void Construct(System::Func<bool>* predicate) { m_Predicate = predicate; }
    bool IsStillWaiting() override { return !ScriptNullCheck(m_Predicate)->Invoke(); }

    System::Func<bool>* m_Predicate = nullptr;
};

// Waits while the predicate holds.
class WaitWhilePredicate final : public KeepWaitingInstruction {
    SCRIPT_OBJECT(WaitWhilePredicate, KeepWaitingInstruction)

public:
    static WaitWhilePredicate* New(System::Func<bool>* predicate);
    void Construct(System::Func<bool>* predicate) { m_Predicate = predicate; }
    bool IsStillWaiting() override { return ScriptNullCheck(m_Predicate)->Invoke(); }

    System::Func<bool>* m_Predicate = nullptr;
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
