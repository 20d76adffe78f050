#include "Platform/ScriptRuntime/System/DateTime.h"

#include "Platform/ScriptRuntime/System/Exception.h"

#include <cmath>
#include <ctime>

namespace System {

namespace {

constexpr int32_t kDaysToMonth365[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
constexpr int32_t kDaysToMonth366[13] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};
constexpr const char16_t* kMonthNames[12] = {u"January",   u"February", u"March",    u"April",
                                             u"May",       u"June",     u"July",     u"August",
                                             u"September", u"October",  u"November", u"December"};
constexpr const char16_t* kDayNames[7] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                          u"Thursday", u"Friday", u"Saturday"};
constexpr const char* kBadFormat = "Input string was not in a correct format.";

int64_t DateToTicks(int32_t year, int32_t month, int32_t day) {
    if (year >= 1 && year <= 9999 && month >= 1 && month <= 12) {
        const int32_t* days = DateTime::IsLeapYear(year) ? kDaysToMonth366 : kDaysToMonth365;
        if (day >= 1 && day <= days[month] - days[month - 1]) {
            int64_t y = year - 1;
            int64_t n = y * 365 + y / 4 - y / 100 + y / 400 + days[month - 1] + day - 1;
            return n * TimeSpan::TicksPerDay;
        }
    }
    ScriptThrow<ArgumentOutOfRangeException>("Year, Month, and Day parameters describe an un-representable DateTime.");
}

int64_t TimeToTicks(int32_t hour, int32_t minute, int32_t second) {
    if (hour < 0 || hour >= 24 || minute < 0 || minute >= 60 || second < 0 || second >= 60) {
        ScriptThrow<ArgumentOutOfRangeException>("Hour, Minute, and Second parameters describe an un-representable "
                                                 "DateTime.");
    }
    return (hour * 3600LL + minute * 60LL + second) * TimeSpan::TicksPerSecond;
}

struct Civil {
    int32_t year, month, day, dayOfYear;
};

Civil ToCivil(int64_t ticks) {
    auto n = static_cast<int32_t>(ticks / TimeSpan::TicksPerDay);
    int32_t y400 = n / 146097;
    n -= y400 * 146097;
    int32_t y100 = n / 36524;
    if (y100 == 4) {
        y100 = 3;
    }
    n -= y100 * 36524;
    int32_t y4 = n / 1461;
    n -= y4 * 1461;
    int32_t y1 = n / 365;
    if (y1 == 4) {
        y1 = 3;
    }
    n -= y1 * 365;
    Civil civil{};
    civil.year = y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1;
    civil.dayOfYear = n + 1;
    bool leap = y1 == 3 && (y4 != 24 || y100 == 3);
    const int32_t* days = leap ? kDaysToMonth366 : kDaysToMonth365;
    int32_t month = 1;
    while (n >= days[month]) {
        ++month;
    }
    civil.month = month;
    civil.day = n - days[month - 1] + 1;
    return civil;
}

// Offset of local time from UTC, in ticks, at the UTC instant `utcTicks`.
int64_t LocalOffsetAt(int64_t utcTicks) {
    int64_t seconds = (utcTicks - DateTime::UnixEpochTicks) / TimeSpan::TicksPerSecond;
    auto instant = static_cast<time_t>(seconds);
    tm local{};
    if (localtime_r(&instant, &local) == nullptr) {
        return 0;
    }
    return static_cast<int64_t>(local.tm_gmtoff) * TimeSpan::TicksPerSecond;
}

int64_t Clamped(int64_t ticks) {
    return ticks < 0 ? 0 : ticks > DateTime::MaxTicks ? DateTime::MaxTicks : ticks;
}

DateTime AddRounded(const DateTime& date, double value, double millisecondsPerUnit) {
    double milliseconds = value * millisecondsPerUnit + (value >= 0 ? 0.5 : -0.5);
    constexpr double kLimit = 315537897600000.0;
    if (!(milliseconds > -kLimit && milliseconds < kLimit)) {
        ScriptThrow<ArgumentOutOfRangeException>("Value to add was out of range.", "value");
    }
    return date.AddTicks(static_cast<int64_t>(milliseconds) * TimeSpan::TicksPerMillisecond);
}

void AppendPadded(std::u16string& text, int64_t value, int minimumDigits) {
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < minimumDigits) {
        digits.insert(0, static_cast<size_t>(minimumDigits) - digits.size(), '0');
    }
    text.append(digits.begin(), digits.end());
}

void AppendOffset(std::u16string& text, int64_t offsetTicks, size_t run) {
    text += offsetTicks < 0 ? u'-' : u'+';
    int64_t minutes = (offsetTicks < 0 ? -offsetTicks : offsetTicks) / TimeSpan::TicksPerMinute;
    AppendPadded(text, minutes / 60, run == 1 ? 1 : 2);
    if (run >= 3) {
        text += u':';
        AppendPadded(text, minutes % 60, 2);
    }
}

std::u16string_view StandardPattern(char16_t letter) {
    switch (letter) {
        case u'd':
            return u"MM/dd/yyyy";
        case u'D':
            return u"dddd, dd MMMM yyyy";
        case u'f':
            return u"dddd, dd MMMM yyyy HH:mm";
        case u'F':
        case u'U':
            return u"dddd, dd MMMM yyyy HH:mm:ss";
        case u'g':
            return u"MM/dd/yyyy HH:mm";
        case u'G':
            return u"MM/dd/yyyy HH:mm:ss";
        case u'm':
        case u'M':
            return u"MMMM dd";
        case u'o':
        case u'O':
            return u"yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'fffffffK";
        case u'r':
        case u'R':
            return u"ddd, dd MMM yyyy HH':'mm':'ss 'GMT'";
        case u's':
            return u"yyyy'-'MM'-'dd'T'HH':'mm':'ss";
        case u't':
            return u"HH:mm";
        case u'T':
            return u"HH:mm:ss";
        case u'u':
            return u"yyyy'-'MM'-'dd HH':'mm':'ss'Z'";
        case u'y':
        case u'Y':
            return u"yyyy MMMM";
        default:
            ScriptThrow<FormatException>(kBadFormat);
    }
}

} // namespace

DateTime::DateTime(int64_t ticks, DateTimeKind kind) {
    if (ticks < 0 || ticks > MaxTicks) {
        ScriptThrow<ArgumentOutOfRangeException>(
            "Ticks must be between DateTime.MinValue.Ticks and DateTime.MaxValue.Ticks.", "ticks");
    }
    _dateData = static_cast<uint64_t>(ticks) | (static_cast<uint64_t>(kind) << 62);
}

DateTime::DateTime(int32_t year, int32_t month, int32_t day) : DateTime(DateToTicks(year, month, day)) {}

DateTime::DateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                   DateTimeKind kind)
    : DateTime(DateToTicks(year, month, day) + TimeToTicks(hour, minute, second), kind) {}

DateTime::DateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                   int32_t millisecond, DateTimeKind kind)
    : DateTime(DateToTicks(year, month, day) + TimeToTicks(hour, minute, second), kind) {
    if (millisecond < 0 || millisecond >= 1000) {
        ScriptThrow<ArgumentOutOfRangeException>("Valid values are between 0 and 999, inclusive.", "millisecond");
    }
    *this = AddTicks(millisecond * TimeSpan::TicksPerMillisecond);
}

DateTime DateTime::get_UtcNow() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return DateTime(UnixEpochTicks + static_cast<int64_t>(now.tv_sec) * TimeSpan::TicksPerSecond + now.tv_nsec / 100,
                    DateTimeKind::Utc);
}

DateTime DateTime::get_Now() {
    return get_UtcNow().ToLocalTime();
}

DateTime DateTime::get_Today() {
    return get_Now().get_Date();
}

bool DateTime::IsLeapYear(int32_t year) {
    if (year < 1 || year > 9999) {
        ScriptThrow<ArgumentOutOfRangeException>("Year must be between 1 and 9999.", "year");
    }
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int32_t DateTime::DaysInMonth(int32_t year, int32_t month) {
    if (month < 1 || month > 12) {
        ScriptThrow<ArgumentOutOfRangeException>("Month must be between one and twelve.", "month");
    }
    const int32_t* days = IsLeapYear(year) ? kDaysToMonth366 : kDaysToMonth365;
    return days[month] - days[month - 1];
}

int32_t DateTime::get_Year() const {
    return ToCivil(get_Ticks()).year;
}
int32_t DateTime::get_Month() const {
    return ToCivil(get_Ticks()).month;
}
int32_t DateTime::get_Day() const {
    return ToCivil(get_Ticks()).day;
}
int32_t DateTime::get_DayOfYear() const {
    return ToCivil(get_Ticks()).dayOfYear;
}
DayOfWeek DateTime::get_DayOfWeek() const {
    return static_cast<DayOfWeek>((get_Ticks() / TimeSpan::TicksPerDay + 1) % 7);
}
int32_t DateTime::get_Hour() const {
    return static_cast<int32_t>(get_Ticks() / TimeSpan::TicksPerHour % 24);
}
int32_t DateTime::get_Minute() const {
    return static_cast<int32_t>(get_Ticks() / TimeSpan::TicksPerMinute % 60);
}
int32_t DateTime::get_Second() const {
    return static_cast<int32_t>(get_Ticks() / TimeSpan::TicksPerSecond % 60);
}
int32_t DateTime::get_Millisecond() const {
    return static_cast<int32_t>(get_Ticks() / TimeSpan::TicksPerMillisecond % 1000);
}
DateTime DateTime::get_Date() const {
    int64_t ticks = get_Ticks();
    return DateTime(ticks - ticks % TimeSpan::TicksPerDay, get_Kind());
}
TimeSpan DateTime::get_TimeOfDay() const {
    return TimeSpan(get_Ticks() % TimeSpan::TicksPerDay);
}

DateTime DateTime::AddTicks(int64_t ticks) const {
    int64_t current = get_Ticks();
    if (ticks > MaxTicks - current || ticks < -current) {
        ScriptThrow<ArgumentOutOfRangeException>(
            "The added or subtracted value results in an un-representable DateTime.", "value");
    }
    return DateTime(current + ticks, get_Kind());
}

DateTime DateTime::AddMilliseconds(double value) const {
    return AddRounded(*this, value, 1);
}
DateTime DateTime::AddSeconds(double value) const {
    return AddRounded(*this, value, 1000);
}
DateTime DateTime::AddMinutes(double value) const {
    return AddRounded(*this, value, 60000);
}
DateTime DateTime::AddHours(double value) const {
    return AddRounded(*this, value, 3600000);
}
DateTime DateTime::AddDays(double value) const {
    return AddRounded(*this, value, 86400000);
}

DateTime DateTime::AddMonths(int32_t months) const {
    if (months < -120000 || months > 120000) {
        ScriptThrow<ArgumentOutOfRangeException>("Months value must be between +/-120000.", "months");
    }
    Civil civil = ToCivil(get_Ticks());
    int32_t index = civil.month - 1 + months;
    int32_t year = civil.year + (index >= 0 ? index / 12 : (index - 11) / 12);
    int32_t month = index - (year - civil.year) * 12 + 1;
    if (year < 1 || year > 9999) {
        ScriptThrow<ArgumentOutOfRangeException>(
            "The added or subtracted value results in an un-representable DateTime.", "months");
    }
    int32_t day = civil.day < DaysInMonth(year, month) ? civil.day : DaysInMonth(year, month);
    return DateTime(DateToTicks(year, month, day) + get_Ticks() % TimeSpan::TicksPerDay, get_Kind());
}

DateTime DateTime::AddYears(int32_t years) const {
    if (years < -10000 || years > 10000) {
        ScriptThrow<ArgumentOutOfRangeException>("Years value must be between +/-10000.", "years");
    }
    return AddMonths(years * 12);
}

DateTime DateTime::Subtract(TimeSpan span) const {
    if (span._ticks == INT64_MIN) {
        ScriptThrow<ArgumentOutOfRangeException>(
            "The added or subtracted value results in an un-representable DateTime.", "value");
    }
    return AddTicks(-span._ticks);
}

DateTime DateTime::ToUniversalTime() const {
    if (get_Kind() == DateTimeKind::Utc) {
        return *this;
    }
    int64_t local = get_Ticks();
    int64_t guess = local - LocalOffsetAt(local);
    return DateTime(Clamped(local - LocalOffsetAt(guess)), DateTimeKind::Utc);
}

DateTime DateTime::ToLocalTime() const {
    if (get_Kind() == DateTimeKind::Local) {
        return *this;
    }
    int64_t utc = get_Ticks();
    return DateTime(Clamped(utc + LocalOffsetAt(utc)), DateTimeKind::Local);
}

std::u16string DateTime::Format(std::u16string_view format) const {
    DateTime value = *this;
    if (format.empty()) {
        format = u"G";
    }
    if (format.size() == 1) {
        if (format[0] == u'U') {
            value = ToUniversalTime();
        }
        format = StandardPattern(format[0]);
    }
    Civil civil = ToCivil(value.get_Ticks());
    int64_t ticks = value.get_Ticks();
    std::u16string text;
    for (size_t i = 0; i < format.size(); ++i) {
        char16_t c = format[i];
        size_t run = 1;
        while (i + run < format.size() && format[i + run] == c) {
            ++run;
        }
        int digits = static_cast<int>(run > 2 ? 2 : run);
        switch (c) {
            case u'y':
                if (run <= 2) {
                    AppendPadded(text, civil.year % 100, digits);
                } else {
                    AppendPadded(text, civil.year, static_cast<int>(run));
                }
                break;
            case u'M':
                if (run <= 2) {
                    AppendPadded(text, civil.month, digits);
                } else {
                    std::u16string_view name = kMonthNames[civil.month - 1];
                    text += run == 3 ? name.substr(0, 3) : name;
                }
                break;
            case u'd':
                if (run <= 2) {
                    AppendPadded(text, civil.day, digits);
                } else {
                    std::u16string_view name = kDayNames[static_cast<int>(value.get_DayOfWeek())];
                    text += run == 3 ? name.substr(0, 3) : name;
                }
                break;
            case u'H':
                AppendPadded(text, value.get_Hour(), digits);
                break;
            case u'h':
                AppendPadded(text, value.get_Hour() % 12 == 0 ? 12 : value.get_Hour() % 12, digits);
                break;
            case u'm':
                AppendPadded(text, value.get_Minute(), digits);
                break;
            case u's':
                AppendPadded(text, value.get_Second(), digits);
                break;
            case u'f':
            case u'F': {
                if (run > 7) {
                    ScriptThrow<FormatException>(kBadFormat);
                }
                std::u16string fraction;
                AppendPadded(fraction, ticks % TimeSpan::TicksPerSecond, 7);
                fraction.resize(run);
                if (c == u'F') {
                    while (!fraction.empty() && fraction.back() == u'0') {
                        fraction.pop_back();
                    }
                    if (fraction.empty() && !text.empty() && text.back() == u'.') {
                        text.pop_back();
                    }
                }
                text += fraction;
                break;
            }
            case u't': {
                std::u16string_view designator = value.get_Hour() < 12 ? u"AM" : u"PM";
                text += run == 1 ? designator.substr(0, 1) : designator;
                break;
            }
            case u'g':
                text += u"A.D.";
                break;
            case u'K':
                if (value.get_Kind() == DateTimeKind::Utc) {
                    text += u'Z';
                } else if (value.get_Kind() == DateTimeKind::Local) {
                    AppendOffset(text, LocalOffsetAt(value.ToUniversalTime().get_Ticks()), 3);
                }
                run = 1;
                break;
            case u'z':
                AppendOffset(text,
                             value.get_Kind() == DateTimeKind::Utc ? 0
                                                                   : LocalOffsetAt(value.ToUniversalTime().get_Ticks()),
                             run);
                break;
            case u'\'':
            case u'"':
            case u'\\':
            case u'%':
                run = ScriptAppendPatternLiteral(text, format, i);
                break;
            default:
                text.append(run, c);
                break;
        }
        i += run - 1;
    }
    return text;
}

String* DateTime::ToString(String* format) const {
    return String::New(Format(format ? format->View() : std::u16string_view()));
}

} // namespace System
