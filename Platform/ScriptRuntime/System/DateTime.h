#pragma once

#include "Platform/ScriptRuntime/System/String.h"
#include "Platform/ScriptRuntime/System/TimeSpan.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace System {

enum class DateTimeKind : int32_t { Unspecified = 0, Utc = 1, Local = 2 };
enum class DayOfWeek : int32_t { Sunday = 0, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };

// A date and time of the Gregorian calendar in ticks of 100 ns since 0001-01-01 00:00, with its kind in
// the top two bits. Comparison looks at the ticks only; local time is the process's time zone.
struct DateTime {
    static constexpr int64_t MaxTicks = 3155378975999999999;
    static constexpr int64_t UnixEpochTicks = 621355968000000000;

    uint64_t _dateData = 0;

    constexpr DateTime() = default;
    // Raises ArgumentOutOfRangeException outside 0 .. MaxTicks.
    explicit DateTime(int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified);
    // Raise ArgumentOutOfRangeException for a date or time that does not exist.
    DateTime(int32_t year, int32_t month, int32_t day);
    DateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
             DateTimeKind kind = DateTimeKind::Unspecified);
    DateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
             int32_t millisecond, DateTimeKind kind = DateTimeKind::Unspecified);

    static DateTime MinValue() { return DateTime(); }
    static DateTime MaxValue() { return DateTime(MaxTicks); }
    static DateTime get_UtcNow();
    static DateTime get_Now();
    static DateTime get_Today();
    static bool IsLeapYear(int32_t year);
    static int32_t DaysInMonth(int32_t year, int32_t month);
    static DateTime SpecifyKind(DateTime value, DateTimeKind kind) { return DateTime(value.get_Ticks(), kind); }

    int64_t get_Ticks() const { return static_cast<int64_t>(_dateData & 0x3FFFFFFFFFFFFFFFull); }
    DateTimeKind get_Kind() const { return static_cast<DateTimeKind>(_dateData >> 62); }
    int32_t get_Year() const;
    int32_t get_Month() const;
    int32_t get_Day() const;
    int32_t get_DayOfYear() const;
    DayOfWeek get_DayOfWeek() const;
    int32_t get_Hour() const;
    int32_t get_Minute() const;
    int32_t get_Second() const;
    int32_t get_Millisecond() const;
    DateTime get_Date() const;
    TimeSpan get_TimeOfDay() const;

    // Raise ArgumentOutOfRangeException when the result leaves the calendar's range. The double forms
    // round the amount to whole milliseconds.
    DateTime AddTicks(int64_t ticks) const;
    DateTime Add(TimeSpan span) const { return AddTicks(span._ticks); }
    DateTime AddMilliseconds(double value) const;
    DateTime AddSeconds(double value) const;
    DateTime AddMinutes(double value) const;
    DateTime AddHours(double value) const;
    DateTime AddDays(double value) const;
    // The day is cut to the last day of the new month.
    DateTime AddMonths(int32_t months) const;
    DateTime AddYears(int32_t years) const;
    DateTime Subtract(TimeSpan span) const;
    TimeSpan Subtract(DateTime other) const { return TimeSpan(get_Ticks() - other.get_Ticks()); }

    // A local or unspecified time converts to UTC; a UTC or unspecified one to local time.
    DateTime ToUniversalTime() const;
    DateTime ToLocalTime() const;

    static int32_t Compare(DateTime a, DateTime b) {
        return a.get_Ticks() < b.get_Ticks() ? -1 : a.get_Ticks() > b.get_Ticks() ? 1 : 0;
    }
    int32_t CompareTo(DateTime other) const { return Compare(*this, other); }
    bool Equals(DateTime other) const { return get_Ticks() == other.get_Ticks(); }

    // Standard formats of the invariant culture ("d", "D", "f", "F", "g", "G" (also empty), "M", "o", "r",
    // "s", "t", "T", "u", "U", "Y") or a custom pattern (yyyy, MM, dd, HH, hh, mm, ss, fff, tt, K, zzz, ...).
    std::u16string Format(std::u16string_view format) const;
    String* ToString(String* format = nullptr) const;

    friend DateTime operator+(DateTime a, TimeSpan b) { return a.Add(b); }
    friend DateTime operator-(DateTime a, TimeSpan b) { return a.Subtract(b); }
    friend TimeSpan operator-(DateTime a, DateTime b) { return a.Subtract(b); }
    friend bool operator==(DateTime a, DateTime b) { return a.get_Ticks() == b.get_Ticks(); }
    friend auto operator<=>(DateTime a, DateTime b) { return a.get_Ticks() <=> b.get_Ticks(); }
};

} // namespace System
