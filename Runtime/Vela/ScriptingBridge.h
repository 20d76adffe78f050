#pragma once

// The engine's one vocabulary for the script runtime: object fields shared with the compiled scripts,
// object creation, arrays and strings for native bindings, method search, exception raising, start and
// stop, and the script stack traces of the log.

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/System/Array.h"
#include "Platform/ScriptRuntime/System/Exception.h"
#include "Platform/ScriptRuntime/System/String.h"
#include "Runtime/Objects/ScriptingObjectBridge.h"
#include "Runtime/Utilities/EngineString.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>

class Object;

// Every script object of a class derived from RododOzavud.Object carries these two fields right after
// the 16-byte object header; the compiled scripts read them at these offsets.
constexpr size_t kScriptingObjectInstanceIDOffset = 16;
constexpr size_t kScriptingObjectCachedPtrOffset = 24;

// The native pointer field of an object known to be an engine-object wrapper (no class test).
inline Object*& ScriptingWrapperCachedPtr(System::Object* wrapper) {
    return *reinterpret_cast<Object**>(reinterpret_cast<char*>(wrapper) + kScriptingObjectCachedPtrOffset);
}

// The script class RododOzavud.Object of the engine's script assembly; null while it is not loaded.
ScriptClass* GetEngineObjectScriptClass();
// True for a script object whose class derives from RododOzavud.Object.
bool IsEngineObjectWrapper(const System::Object* object);

// The native pointer field; null for null and for objects that are not engine-object wrappers. The
// instance-identifier field is read and written through ScriptingObjectGetInstanceID and
// ScriptingObjectSetInstanceID of the object model's bridge, which this layer installs.
Object* ScriptingObjectGetCachedPtr(ScriptingObjectPtr object);

// A new object (no constructor run) of the script class registered for the engine class, else for its
// nearest base class that has one; null when none has.
System::Object* CreateScriptingObjectForClassID(int32_t classID);
inline System::Object* ScriptingNullObject() {
    return nullptr;
}

// Element helpers without bounds checks: callers stay within the length.
inline void ScriptingArraySetElement(System::Array* array, size_t index, System::Object* element) {
    *static_cast<System::Object**>(array->GetElementAddress(index)) = element;
}
inline System::Object* ScriptingArrayGetElement(System::Array* array, size_t index) {
    return *static_cast<System::Object**>(array->GetElementAddress(index));
}
inline void* ScriptingArrayElementAddress(System::Array* array, size_t index, size_t elementSize) {
    return reinterpret_cast<char*>(array) + System::Array::kElementsOffset + index * elementSize;
}
inline size_t ScriptingArrayLength(const System::Array* array) {
    return System::Array::GetLength(array);
}

// The core library's List`1 and its item-array field.
bool IsGenericListClass(const ScriptClass* klass);
ScriptField* GetGenericListItemsField(const ScriptClass* klass);
// "Unsupported enum type '<enum base type>' used for field '<field>' in class '<declaring class>'".
EngineString FormatUnsupportedEnumTypeError(const ScriptField& field);
// Runs the default constructor; its exception is logged against no object. Null does nothing.
void RunScriptDefaultConstructorLogged(System::Object* object);
inline bool IsPublicFieldAccess(uint32_t fieldFlags) {
    return (fieldFlags & 0xF) == 6;
}

// The first method named `name` exactly, with `argumentCount` parameters (any for -1), not an
// unconstructed generic method, passing `filter` (ScriptMethodFilter bits); the base classes are searched
// nearest first unless the filter has kThisClassOnly.
ScriptMethod* FindScriptingMethod(const ScriptClass* klass, const char* name, int32_t argumentCount,
                                  int32_t filter = 0);
// Null for a null class; any argument count.
ScriptMethod* FindScriptingMethodSafe(const ScriptClass* klass, const char* name, int32_t filter);
// Searches the class, then each base class, each on its own, stopping before `stopClass`.
ScriptMethod* FindScriptingMethodBelow(const char* name, const ScriptClass* klass, const ScriptClass* stopClass);
// Climbs from the class while it is generic and not `stopClass`.
ScriptClass* FirstNonGenericClass(ScriptClass* klass, ScriptClass* stopClass);

// Strings for native bindings: null converts to the empty text.
EngineString ScriptingStringToUtf8(const System::String* string);
inline EngineString ScriptingStringToCpp(System::String* const& string) {
    return ScriptingStringToUtf8(string);
}
inline EngineString ScriptingStringFieldToCpp(const void* fieldAddress) {
    return ScriptingStringToUtf8(*static_cast<System::String* const*>(fieldAddress));
}
inline bool ScriptingStringIsNull(const System::String* string) {
    return string == nullptr;
}
inline int32_t ScriptingStringLengthOfField(const void* fieldAddress) {
    const System::String* string = *static_cast<System::String* const*>(fieldAddress);
    return string != nullptr ? string->GetLength() : 0;
}
inline System::String* ScriptingStringFromSlot(void* const* slot) {
    return static_cast<System::String*>(*slot);
}
inline void ScriptingStringToSlot(void** slot, System::String* string) {
    *slot = string;
}
System::String* ScriptingStringNew(const char* utf8);

// Raising script exceptions from native bindings. Each formats with printf rules into 5,120 bytes (a
// longer message is cut to 5,119 bytes, moved back to the start of a UTF-8 sequence it would split),
// builds the exception and raises it into the calling script code.
[[noreturn]] void RaiseScriptingException(const char* nameSpace, const char* name, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
[[noreturn]] void RaiseNullReferenceException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseArgumentException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseInvalidOperationException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseSecurityException(const char* format, ...) __attribute__((format(printf, 1, 2)));
// RododOzavud.DirevException, from the first assembly the scripting manager loaded.
[[noreturn]] void RaiseDirevException(const char* format, ...) __attribute__((format(printf, 1, 2)));
// NullReferenceException with an empty message: the receiver of a binding is null or destroyed.
[[noreturn]] void RaiseNullExceptionObject(System::Object* object);
[[noreturn]] void RaiseArgumentNullException(const char* parameterName);
// The reference when not null; else raises NullReferenceException "(null)".
template <class T>
T* ScriptingNullCheck(T* reference) {
    if (reference == nullptr) {
        RaiseNullReferenceException("(null)");
    }
    return reference;
}
// The formatted message as the raisers cut it.
EngineString FormatScriptingExceptionMessage(const char* format, va_list arguments);

// Start-up: registers the internal calls, sets the unhandled-exception policy 0, the arguments and the
// folders, and initialises the runtime with the root domain "QORVEX Root Domain". False when the runtime
// could not be started.
bool StartScriptingRuntime(const char* configurationFolder, const char* dataFolder, int argumentCount,
                           const char* const* arguments);
// Removes the log reporter's stack-trace hook and shuts the runtime down.
void StopScriptingRuntime();

// The log reporter's stack-trace hook.
void ExtractLogStackTrace(const TempString& message, TempString& processedStackTrace, TempString& consoleStackTrace,
                          int32_t errorNumber, TempString& file, int32_t* line, int32_t mode, int32_t instanceID);
// Runs the script side's post-processing of a raw trace into `output` (unchanged when it cannot).
void PostprocessScriptStackTrace(const char* rawTrace, TempString& output);

struct ScriptExceptionInfo {
    EngineString message;
    EngineString stackTrace;
    EngineString rawStackTrace;
    int32_t errorNumber = 0;
    EngineString file;
    int32_t line = -1;
};
constexpr const char* kScriptExceptionFileText = "currently not available on qorvex";
void ExtractScriptExceptionInfo(System::Exception* exception, ScriptExceptionInfo& info);

// Every log entry of the scripting glue goes through one writer, so that the entries keep their mode
// flags, object and identifier whoever listens. Entries with `hasStackTrace` carry their own traces
// (written as they are); the others go through the log reporter and its stack-trace hook.
struct ScriptLogEntry {
    const char* message;
    const char* stackTrace;
    const char* rawStackTrace;
    int32_t errorNumber;
    const char* file;
    int32_t line;
    int32_t mode;
    int32_t instanceID;
    int32_t identifier;
    bool hasStackTrace;
};
using ScriptLogWriter = void (*)(const ScriptLogEntry& entry);
// Null restores the log reporter.
void SetScriptLogWriter(ScriptLogWriter writer);
void WriteScriptLogEntry(const ScriptLogEntry& entry);
