#pragma once

#include "Platform/ScriptRuntime/System/Object.h"
#include "Platform/ScriptRuntime/System/String.h"

#include <cstdarg>
#include <cstdint>
#include <exception>
#include <string>
#include <type_traits>

class ScriptImage;

namespace System {

// Base of every script error. Script code raises one as a C++ ScriptException carrying the object.
class Exception : public Object {
    SCRIPT_OBJECT(Exception, Object)

public:
    Exception() = default;
    explicit Exception(String* message, Exception* inner = nullptr) : m_Message(message), m_InnerException(inner) {}

    virtual String* get_Message();
    Exception* get_InnerException() { return m_InnerException; }
    int32_t get_HResult() const { return m_HResult; }
    void set_HResult(int32_t value) { m_HResult = value; }
    void SetMessage(String* message) { m_Message = message; }
    String* ToString() override;

    // Raises this exception into the calling script code.
    [[noreturn]] void Throw();

    String* m_Message = nullptr;           // may be null
    Exception* m_InnerException = nullptr; // may be null
    int32_t m_HResult = static_cast<int32_t>(0x80131500);
};

class SystemException : public Exception {
    SCRIPT_OBJECT(SystemException, Exception)

public:
    SystemException() { m_HResult = static_cast<int32_t>(0x80131501); }
};

class NullReferenceException : public SystemException {
    SCRIPT_OBJECT(NullReferenceException, SystemException)

public:
    NullReferenceException() { m_HResult = static_cast<int32_t>(0x80004003); }
};

class MemberAccessException : public SystemException {
    SCRIPT_OBJECT(MemberAccessException, SystemException)

public:
    MemberAccessException() { m_HResult = static_cast<int32_t>(0x8013151A); }
};

class MissingMemberException : public MemberAccessException {
    SCRIPT_OBJECT(MissingMemberException, MemberAccessException)

public:
    MissingMemberException() { m_HResult = static_cast<int32_t>(0x80131512); }
};

class MissingMethodException : public MissingMemberException {
    SCRIPT_OBJECT(MissingMethodException, MissingMemberException)

public:
    MissingMethodException() { m_HResult = static_cast<int32_t>(0x80131513); }
};

// Adds the name of the argument at fault; the message names it on a second line.
class ArgumentException : public SystemException {
    SCRIPT_OBJECT(ArgumentException, SystemException)

public:
    ArgumentException() { m_HResult = static_cast<int32_t>(0x80070057); }
    String* get_Message() override;
    String* get_ParamName() { return m_ParamName; }

    String* m_ParamName = nullptr; // may be null
};

class ArgumentOutOfRangeException : public ArgumentException {
    SCRIPT_OBJECT(ArgumentOutOfRangeException, ArgumentException)

public:
    ArgumentOutOfRangeException() { m_HResult = static_cast<int32_t>(0x80131502); }
};

class ArgumentNullException : public ArgumentException {
    SCRIPT_OBJECT(ArgumentNullException, ArgumentException)

public:
    ArgumentNullException() { m_HResult = static_cast<int32_t>(0x80004003); }
};

class InvalidOperationException : public SystemException {
    SCRIPT_OBJECT(InvalidOperationException, SystemException)

public:
    InvalidOperationException() { m_HResult = static_cast<int32_t>(0x80131509); }
};

class InvalidCastException : public SystemException {
    SCRIPT_OBJECT(InvalidCastException, SystemException)

public:
    InvalidCastException() { m_HResult = static_cast<int32_t>(0x80004002); }
};

class IndexOutOfRangeException : public SystemException {
    SCRIPT_OBJECT(IndexOutOfRangeException, SystemException)

public:
    IndexOutOfRangeException() { m_HResult = static_cast<int32_t>(0x80131508); }
};

class NotSupportedException : public SystemException {
    SCRIPT_OBJECT(NotSupportedException, SystemException)

public:
    NotSupportedException() { m_HResult = static_cast<int32_t>(0x80131515); }
};

class OverflowException : public SystemException {
    SCRIPT_OBJECT(OverflowException, SystemException)

public:
    OverflowException() { m_HResult = static_cast<int32_t>(0x80131516); }
};

class FormatException : public SystemException {
    SCRIPT_OBJECT(FormatException, SystemException)

public:
    FormatException() { m_HResult = static_cast<int32_t>(0x80131537); }
};

// The error of an operation that did not finish in its time.
class TimeoutException : public SystemException {
    SCRIPT_OBJECT(TimeoutException, SystemException)

public:
    TimeoutException() { m_HResult = static_cast<int32_t>(0x80131505); }
};

class ObjectDisposedException : public InvalidOperationException {
    SCRIPT_OBJECT(ObjectDisposedException, InvalidOperationException)

public:
    ObjectDisposedException() { m_HResult = static_cast<int32_t>(0x80131622); }
};

} // namespace System

namespace System::Security {

class SecurityException : public SystemException {
    SCRIPT_OBJECT(SecurityException, SystemException)

public:
    SecurityException() { m_HResult = static_cast<int32_t>(0x8013150A); }
};

} // namespace System::Security

// The C++ exception that carries a script exception through native frames. It keeps the object alive
// with a strong handle: the C++ exception lives in memory the collector does not scan.
class ScriptException final : public std::exception {
public:
    explicit ScriptException(System::Exception* exception);
    ScriptException(const ScriptException& other);
    ScriptException& operator=(const ScriptException&) = delete;
    ~ScriptException() override;

    System::Exception* GetException() const;
    // "Namespace.Class: message".
    const char* what() const noexcept override { return m_What.c_str(); }

private:
    uint32_t m_Handle;
    std::string m_What;
};

// Longest message of a formatted raise, in bytes.
constexpr size_t kScriptExceptionMessageCapacity = 5119;

// A new exception of class `nameSpace`.`name` from `image` with the message (none for null); null when
// the class is missing or is not an exception class.
System::Exception* ScriptExceptionFromName(ScriptImage* image, const char* nameSpace, const char* name,
                                           const char* message);
// A new System.ArgumentNullException for the parameter.
System::Exception* ScriptArgumentNullException(const char* parameterName);

// Raises `exception` into the calling script code; null raises NullReferenceException.
[[noreturn]] void ScriptRaise(System::Exception* exception);
// Formats with printf rules, cut at kScriptExceptionMessageCapacity bytes, and raises the exception of
// that class from `image`.
[[noreturn]] void ScriptRaiseFormatted(ScriptImage* image, const char* nameSpace, const char* name, const char* format,
                                       ...) __attribute__((format(printf, 4, 5)));
[[noreturn]] void ScriptRaiseVFormatted(ScriptImage* image, const char* nameSpace, const char* name, const char* format,
                                        va_list arguments);
// The runtime's own errors, from the core library.
[[noreturn]] void ScriptRaiseNullReference(const char* message = nullptr);
[[noreturn]] void ScriptRaiseInvalidCast(const ScriptClass* from, const ScriptClass* to);

// Raises a new exception of the runtime's class `E` with the message (none for null) and, for an argument
// error, the name of the argument at fault (none for null).
template <class E>
[[noreturn]] void ScriptThrow(const char* message, const char* parameterName = nullptr) {
    auto* exception = new E();
    exception->m_Message = System::String::NewUtf8(message);
    if constexpr (std::is_base_of_v<System::ArgumentException, E>) {
        exception->m_ParamName = System::String::NewUtf8(parameterName);
    }
    ScriptRaise(exception);
}

// `reference` unchanged when not null; raises NullReferenceException for null.
template <class T>
T* ScriptNullCheck(T* reference) {
    if (reference == nullptr) {
        ScriptRaiseNullReference();
    }
    return reference;
}
