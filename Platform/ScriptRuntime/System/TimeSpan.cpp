#include "Platform/ScriptRuntime/System/TimeSpan.h"

#include "Platform/ScriptRuntime/System/Exception.h"

#include <cmath>

namespace System {

namespace {

constexpr const char* kTooLong = "TimeSpan overflowed because the duration is too long.";

TimeSpan Interval(double value, double millisecondsPerUnit) {
    if (std::isnan(value)) {
        ScriptThrow<ArgumentException>("TimeSpan does not accept floating point Not-a-Number values.");
    }
    double milliseconds = value * millisecondsPerUnit + (value >= 0 ? 0.5 : -0.5);
    constexpr double kLimit = static_cast<double>(INT64_MAX / TimeSpan::TicksPerMillisecond);
    if (!(milliseconds <= kLimit && milliseconds >= -kLimit)) {
        ScriptThrow<OverflowException>(kTooLong);
    }
    return TimeSpan(static_cast<int64_t>(milliseconds) * TimeSpan::TicksPerMillisecond);
}

int64_t CheckedTicks(__int128 ticks) {
    if (ticks > INT64_MAX || ticks < INT64_MIN) {
        ScriptThrow<ArgumentOutOfRangeException>(kTooLong);
    }
    return static_cast<int64_t>(ticks);
}

void AppendNumber(std::u16string& text, int64_t value, int minimumDigits) {
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < minimumDigits) {
        digits.insert(0, static_cast<size_t>(minimumDigits) - digits.size(), '0');
    }
    text.append(digits.begin(), digits.end());
}

// The first `count` digits of the seven-digit fraction; trimmed of trailing zeros when `trim`.
void AppendFraction(std::u16string& text, int64_t fraction, int count, bool trim) {
    std::u16string digits;
    AppendNumber(digits, fraction, 7);
    digits.resize(static_cast<size_t>(count));
    if (trim) {
        while (!digits.empty() && digits.back() == u'0') {
            digits.pop_back();
        }
    }
    text += digits;
}

} // namespace

TimeSpan::TimeSpan(int32_t hours, int32_t minutes, int32_t seconds)
    : _ticks(CheckedTicks((static_cast<__int128>(hours) * 3600 + static_cast<__int128>(minutes) * 60 + seconds) *
                          TicksPerSecond)) {}

TimeSpan::TimeSpan(int32_t days, int32_t hours, int32_t minutes, int32_t seconds, int32_t milliseconds)
    : _ticks(CheckedTicks(((static_cast<__int128>(days) * 86400 + static_cast<__int128>(hours) * 3600 +
                            static_cast<__int128>(minutes) * 60 + seconds) *
                               1000 +
                           milliseconds) *
                          TicksPerMillisecond)) {}

TimeSpan TimeSpan::FromMilliseconds(double value) {
    return Interval(value, 1);
}
TimeSpan TimeSpan::FromSeconds(double value) {
    return Interval(value, 1000);
}
TimeSpan TimeSpan::FromMinutes(double value) {
    return Interval(value, 60000);
}
TimeSpan TimeSpan::FromHours(double value) {
    return Interval(value, 3600000);
}
TimeSpan TimeSpan::FromDays(double value) {
    return Interval(value, 86400000);
}

TimeSpan TimeSpan::Add(TimeSpan other) const {
    int64_t result = 0;
    if (__builtin_add_overflow(_ticks, other._ticks, &result)) {
        ScriptThrow<OverflowException>(kTooLong);
    }
    return TimeSpan(result);
}

TimeSpan TimeSpan::Subtract(TimeSpan other) const {
    int64_t result = 0;
    if (__builtin_sub_overflow(_ticks, other._ticks, &result)) {
        ScriptThrow<OverflowException>(kTooLong);
    }
    return TimeSpan(result);
}

TimeSpan TimeSpan::Negate() const {
    if (_ticks == INT64_MIN) {
        ScriptThrow<OverflowException>("Negating the minimum value of a twos complement number is invalid.");
    }
    return TimeSpan(-_ticks);
}

TimeSpan TimeSpan::Duration() const {
    return _ticks < 0 ? Negate() : *this;
}

std::u16string TimeSpan::Format(std::u16string_view format) const {
    // Components of the magnitude; the minimum value's magnitude does not fit in 64 bits signed.
    uint64_t magnitude = _ticks < 0 ? 0 - static_cast<uint64_t>(_ticks) : static_cast<uint64_t>(_ticks);
    auto days = static_cast<int64_t>(magnitude / TicksPerDay);
    auto rest = static_cast<int64_t>(magnitude % TicksPerDay);
    int64_t hours = rest / TicksPerHour;
    int64_t minutes = rest / TicksPerMinute % 60;
    int64_t seconds = rest / TicksPerSecond % 60;
    int64_t fraction = rest % TicksPerSecond;
    std::u16string text;
    if (format.empty() || format == u"c" || format == u"t" || format == u"T" || format == u"g" || format == u"G") {
        bool general = format == u"g" || format == u"G";
        bool longForm = format == u"G";
        if (_ticks < 0) {
            text += u'-';
        }
        if (days != 0 || longForm) {
            AppendNumber(text, days, 1);
            text += general ? u':' : u'.';
        }
        AppendNumber(text, hours, format == u"g" ? 1 : 2);
        text += u':';
        AppendNumber(text, minutes, 2);
        text += u':';
        AppendNumber(text, seconds, 2);
        if (fraction != 0 || longForm) {
            text += u'.';
            AppendFraction(text, fraction, 7, format == u"g");
        }
        return text;
    }
    for (size_t i = 0; i < format.size(); ++i) {
        char16_t c = format[i];
        size_t run = 1;
        while (i + run < format.size() && format[i + run] == c) {
            ++run;
        }
        switch (c) {
            case u'd':
                AppendNumber(text, days, static_cast<int>(run));
                break;
            case u'h':
                AppendNumber(text, hours, run > 1 ? 2 : 1);
                break;
            case u'm':
                AppendNumber(text, minutes, run > 1 ? 2 : 1);
                break;
            case u's':
                AppendNumber(text, seconds, run > 1 ? 2 : 1);
                break;
            case u'f':
            case u'F':
                if (run > 7) {
                    ScriptThrow<FormatException>("Input string was not in a correct format.");
                }
                AppendFraction(text, fraction, static_cast<int>(run), c == u'F');
                break;
            case u'\'':
            case u'"':
            case u'\\':
            case u'%':
                run = ScriptAppendPatternLiteral(text, format, i);
                break;
            default:
                // Separators must be quoted or escaped in a time span pattern.
                ScriptThrow<FormatException>("Input string was not in a correct format.");
        }
        i += run - 1;
    }
    return text;
}

size_t ScriptAppendPatternLiteral(std::u16string& text, std::u16string_view format, size_t i) {
    char16_t c = format[i];
    if (c == u'%') {
        return 1;
    }
    if (c == u'\\') {
        if (i + 1 >= format.size()) {
            ScriptThrow<FormatException>("Input string was not in a correct format.");
        }
        text += format[i + 1];
        return 2;
    }
    size_t end = format.find(c, i + 1);
    if (end == std::u16string_view::npos) {
        ScriptThrow<FormatException>("Input string was not in a correct format.");
    }
    text += format.substr(i + 1, end - i - 1);
    return end - i + 1;
}

String* TimeSpan::ToString(String* format) const {
    return String::New(Format(format ? format->View() : std::u16string_view()));
}

} // namespace System
