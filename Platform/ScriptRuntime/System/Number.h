#pragma once

// Text of numbers in the invariant culture, and numbers from text, as the script types' ToString, Parse
// and composite formatting give them.

#include "Platform/ScriptRuntime/System/Object.h"
#include "Platform/ScriptRuntime/System/String.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace System {

// Standard formats ("D3", "F2", "N0", "X8", "E", "G", "P", "R", empty) and custom patterns ("0.00",
// "#,##0"); an unknown standard letter raises FormatException. `size` is the integer's width in bytes,
// which sets the digits of hexadecimal text of negative values.
std::u16string ScriptFormatSigned(int64_t value, int size, std::u16string_view format);
std::u16string ScriptFormatUnsigned(uint64_t value, int size, std::u16string_view format);
// Floats keep 7 significant digits and doubles 15 before the format rounds them (half away from zero),
// so 1.005f with "F2" gives "1.01"; "R" gives the shortest text that reads back the same value.
std::u16string ScriptFormatFloat(double value, bool single, std::u16string_view format);

// The text of a value for composite formatting: numbers, booleans, characters, dates, time spans and
// GUIDs by the format; other objects by their ToString; null gives the empty text.
std::u16string ScriptFormatObject(Object* value, std::u16string_view format);

// Integer text: optional white space, an optional sign, decimal digits, optional white space.
// Raise ArgumentNullException (null), FormatException (not a number) or OverflowException.
int64_t ScriptParseInteger(const String* text, int64_t minimum, int64_t maximum, const char* typeName);
bool ScriptTryParseInteger(const String* text, int64_t minimum, int64_t maximum, int64_t& result);
// Float text: white space, sign, digits with thousands separators, a decimal point, an exponent, or the
// symbols "NaN", "Infinity" and "-Infinity".
double ScriptParseFloat(const String* text, bool single);
bool ScriptTryParseFloat(const String* text, bool single, double& result);

struct Int32 {
    static constexpr int32_t MaxValue = 2147483647;
    static constexpr int32_t MinValue = -2147483647 - 1;
    static int32_t Parse(String* text);
    static bool TryParse(String* text, int32_t& result);
    static String* ToString(int32_t value, String* format = nullptr);
};

struct Int64 {
    static int64_t Parse(String* text);
    static bool TryParse(String* text, int64_t& result);
    static String* ToString(int64_t value, String* format = nullptr);
};

struct Single {
    static float Parse(String* text);
    static bool TryParse(String* text, float& result);
    static String* ToString(float value, String* format = nullptr);
};

struct Double {
    static double Parse(String* text);
    static bool TryParse(String* text, double& result);
    static String* ToString(double value, String* format = nullptr);
};

} // namespace System
