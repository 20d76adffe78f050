#pragma once

// The two call objects through which native code calls script methods. A script exception never leaves
// them: it is recorded, logged against the call's object (unless the caller reports it itself) and the
// call answers null.

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/System/Array.h"
#include "Platform/ScriptRuntime/System/Exception.h"

#include <cstdint>

class Object;

// Up to ten arguments; each is passed as a pointer to its value, references as the reference itself.
class ScriptingArguments {
public:
    static constexpr int kMaxArguments = 10;
    enum Kind : int32_t {
        kBool = 0,
        kInt = 1,
        kFloat = 2,
        kString = 3,
        kObject = 4,
        kStruct = 5,
        kArray = 6,
        kEnum = 7,
        kInt64 = 8,
        kIntPtr = 9,
    };

    ScriptingArguments();

    void AddBool(bool value);
    void AddInt(int32_t value);
    void AddFloat(float value);
    // A new script string made from the UTF-8 text.
    void AddString(const char* utf8);
    void AddObject(System::Object* object);
    // The address of a value-type value (its unboxed data).
    void AddStruct(void* value);
    void AddArray(System::Array* array);
    void AddEnum(int32_t value);
    void AddInt64(int64_t value);
    void AddIntPtr(void* pointer);

    int32_t Count() const { return m_Count; }
    int32_t KindAt(int32_t index) const { return m_Kinds[index]; }
    void** ArgumentPointers() { return m_Arguments; }
    // Drops the arguments beyond `count`; never adds any.
    void ClampCount(int32_t count) {
        if (count < m_Count) {
            m_Count = count;
        }
    }

private:
    void* NextValueSlot(int32_t kind);
    void AddReference(int32_t kind, void* reference);

    alignas(8) uint8_t m_Values[kMaxArguments][8];
    void* m_Arguments[kMaxArguments];
    int32_t m_Kinds[kMaxArguments];
    int32_t m_Count;
};

class ScriptingInvocationNoArgs {
public:
    ScriptingInvocationNoArgs() = default;
    explicit ScriptingInvocationNoArgs(ScriptMethod* method) : method(method) {}
    virtual ~ScriptingInvocationNoArgs() = default;

    // Calls the method on `object` (null for static methods); a script exception is recorded, logged
    // when `logException` is set, handed back through `exception` and answers null.
    virtual System::Object* Invoke(System::Exception** exception) { return InvokeWith(nullptr, exception); }
    System::Object* Invoke() {
        System::Exception* ignored = nullptr;
        return Invoke(&ignored);
    }
    // Whether the arguments fit the method; always true without arguments.
    virtual bool CheckArguments(const ScriptMethod*) const { return true; }

    ScriptMethod* method = nullptr;
    System::Object* object = nullptr;
    // The object the log entry of an exception is written against.
    int32_t objectInstanceIDContextForException = 0;
    ScriptClass* classContext = nullptr;
    bool logException = true;
    System::Exception* exception = nullptr;

protected:
    // Inline: the call object should cost little beyond the runtime's own call.
    System::Object* InvokeWith(void** arguments, System::Exception** out) {
        *out = nullptr;
        System::Object* result = nullptr;
        if (method->HasBoxedEntry()) {
            result = method->InvokeOnBoxed(object, arguments, out);
        } else {
            void* target = object;
            // Methods of value types get the address of the value inside the box.
            if (object != nullptr && method->GetDeclaringClass()->IsValueType()) {
                target = System::Unbox(object);
            }
            result = method->Invoke(target, arguments, out);
        }
        return *out == nullptr ? result : Raised(*out);
    }

private:
    // Records (and unless told otherwise logs) the exception; answers null.
    System::Object* Raised(System::Exception* raised);
};

class ScriptingInvocation : public ScriptingInvocationNoArgs {
public:
    ScriptingInvocation() = default;
    explicit ScriptingInvocation(ScriptMethod* method) : ScriptingInvocationNoArgs(method) {}
    // The method of that name (any argument count) of the class or its bases.
    ScriptingInvocation(const ScriptClass* klass, const char* methodName);
    // The class through the scripting manager's lookup (the assembly is not used), then the method.
    ScriptingInvocation(const char* assemblyName, const char* nameSpace, const char* className, const char* methodName);

    System::Object* Invoke(System::Exception** exception) override {
        return InvokeWith(m_Arguments.ArgumentPointers(), exception);
    }
    using ScriptingInvocationNoArgs::Invoke;
    bool CheckArguments(const ScriptMethod* method) const override { return ArgumentsMatchParameterCount(method); }
    bool ArgumentsMatchParameterCount(const ScriptMethod* method) const;
    void ClampArgumentsToParameterCount();

    System::Object* InvokeObject() { return Invoke(); }
    // True when no exception was raised and the boxed result is true.
    bool InvokeBool();
    // 0 when an exception was raised, else the boxed 32-bit result.
    int32_t InvokeInt();

    ScriptingArguments& Arguments() { return m_Arguments; }

private:
    ScriptingArguments m_Arguments;
};

// Null without calling when the arguments do not fit; otherwise what Invoke answers.
System::Object* InvokeChecked(ScriptingInvocationNoArgs& invocation);
// Calls a static method with the script-side wrapper of the engine object.
System::Object* InvokeWithEngineObject(ScriptMethod* method, Object* engineObject);
// One log entry of severity exception for the exception, against the object; a non-empty prefix goes
// before the message.
void LogScriptException(System::Exception* exception, int32_t instanceID, const char* prefix = "");
