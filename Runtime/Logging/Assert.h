#pragma once

#include <cstdint>

// The assert tier: checks for programming errors (a broken precondition, an index out of range), never
// for bad data, which is reported in its own words with a fallback. VESPRIN_ASSERT is compiled in when
// the build defines VESPRIN_ASSERTS (debug, ci and asan builds); otherwise its arguments are not evaluated.
//
// After the handler returns, execution goes on past the check: the code after it gives the fallback, or
// stops the process itself where nothing sensible can follow. The default handler reports an assert
// through the log reporter, breaks into an attached debugger, and stops the process only when the
// environment has VESPRIN_ASSERT_FATAL=1 (the test presets set it, so a stray assert fails its test).

#if defined(VESPRIN_ASSERTS) && VESPRIN_ASSERTS
#define VESPRIN_ASSERTS_ENABLED 1
#else
#define VESPRIN_ASSERTS_ENABLED 0
#endif

inline constexpr bool kAssertsEnabled = VESPRIN_ASSERTS_ENABLED != 0;

struct AssertFailure {
    const char* condition; // the check's source text
    const char* message;   // formatted, never null; valid only during the handler call
    const char* file;
    int32_t line;
};

// Called on the thread that failed the check; any thread. It may throw (tests do) when the check is not
// in a noexcept function. An assert raised while the same thread is inside the handler is written to
// standard error instead, so a handler or the reporter that asserts cannot recurse.
using AssertHandler = void (*)(const AssertFailure& failure);

// Installs the handler of every thread; null restores the default. Returns the handler it replaces.
AssertHandler SetAssertHandler(AssertHandler handler);
AssertHandler GetAssertHandler();
void DefaultAssertHandler(const AssertFailure& failure);

// Formats the message (printf-style, at most 511 bytes kept) and hands the failure to the handler.
// Called by VESPRIN_ASSERT; unrecoverable checks that must hold in every build call it directly and
// then stop the process.
void ReportAssertFailure(const char* condition, const char* file, int32_t line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

#if VESPRIN_ASSERTS_ENABLED
#define VESPRIN_ASSERT(condition, ...)                                                                                 \
    do {                                                                                                               \
        if (!(condition)) [[unlikely]] {                                                                               \
            ReportAssertFailure(#condition, __FILE__, __LINE__, __VA_ARGS__);                                          \
        }                                                                                                              \
    } while (false)
#else
// Still compiled, so the check cannot rot, but never evaluated.
#define VESPRIN_ASSERT(condition, ...)                                                                                 \
    do {                                                                                                               \
        if (false) {                                                                                                   \
            (void)(condition);                                                                                         \
            ReportAssertFailure(#condition, __FILE__, __LINE__, __VA_ARGS__);                                          \
        }                                                                                                              \
    } while (false)
#endif
