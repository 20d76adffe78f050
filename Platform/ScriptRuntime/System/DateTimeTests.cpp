#include "Platform/ScriptRuntime/System/DateTime.h"

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptRuntimeTestSupport.h"
#include "Platform/ScriptRuntime/System/Exception.h"
#include "Platform/ScriptRuntime/System/Number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

namespace {

using System::DateTime;
using System::DateTimeKind;
using System::TimeSpan;

using ScriptRuntimeTestSupport::RaisedBy;

std::string Text(const DateTime& date, const char16_t* format) {
    return System::ScriptUtf16ToUtf8(date.Format(format));
}

// Runs the body with the process's time zone set to `zone`.
template <class F>
void InZone(const char* zone, F body) {
    const char* old = std::getenv("TZ");
    std::string saved = old ? old : "";
    setenv("TZ", zone, 1);
    tzset();
    body();
    if (old) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

TEST(ScriptDateTime, CountsTicksOfTheCalendar) {
    DateTime epoch(1970, 1, 1, 0, 0, 0, 0, DateTimeKind::Utc);
    EXPECT_EQ(epoch.get_Ticks(), DateTime::UnixEpochTicks);
    EXPECT_EQ(epoch.get_Kind(), DateTimeKind::Utc);
    DateTime leap(2024, 2, 29, 23, 59, 58, 250);
    EXPECT_EQ(leap.get_Year(), 2024);
    EXPECT_EQ(leap.get_Month(), 2);
    EXPECT_EQ(leap.get_Day(), 29);
    EXPECT_EQ(leap.get_DayOfYear(), 60);
    EXPECT_EQ(leap.get_DayOfWeek(), System::DayOfWeek::Thursday);
    EXPECT_EQ(leap.get_Millisecond(), 250);
    EXPECT_EQ(DateTime(9999, 12, 31, 23, 59, 59).AddTicks(9999999).get_Ticks(), DateTime::MaxTicks);

    EXPECT_EQ(leap.AddSeconds(2.0).get_Month(), 3);
    EXPECT_EQ(leap.AddYears(1).get_Day(), 28); // cut to the end of February
    EXPECT_EQ(DateTime(2023, 1, 31).AddMonths(-2).Format(u"yyyy-MM-dd"), u"2022-11-30");
    EXPECT_EQ((leap - DateTime(2024, 2, 28)).get_Ticks(),
              48 * TimeSpan::TicksPerHour - 2 * TimeSpan::TicksPerSecond + 2500000);
    EXPECT_EQ(DateTime(2000, 1, 1).AddMilliseconds(0.6).get_Millisecond(), 1); // rounded to whole milliseconds
    EXPECT_LT(DateTime(2000, 1, 1), DateTime(2000, 1, 2));
    EXPECT_TRUE(DateTime(2000, 1, 1, 0, 0, 0, DateTimeKind::Utc) == DateTime(2000, 1, 1)); // kind is not compared

    for (auto bad : {0, 1, 2, 3}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(RaisedBy([&] {
                      if (bad == 0) {
                          DateTime(2023, 2, 29);
                      } else if (bad == 1) {
                          DateTime(2023, 1, 1, 24, 0, 0);
                      } else if (bad == 2) {
                          DateTime::MaxValue().AddTicks(1);
                      } else {
                          DateTime(-1);
                      }
                  }),
                  "System.ArgumentOutOfRangeException");
    }
}

TEST(ScriptDateTime, FormatsStandardAndCustomPatterns) {
    DateTime date(2009, 6, 15, 13, 45, 30, 50, DateTimeKind::Utc);
    struct Case {
        const char16_t* format;
        const char* expected;
    };
    const Case cases[] = {
        {u"", "06/15/2009 13:45:30"},
        {u"d", "06/15/2009"},
        {u"D", "Monday, 15 June 2009"},
        {u"s", "2009-06-15T13:45:30"},
        {u"o", "2009-06-15T13:45:30.0500000Z"},
        {u"R", "Mon, 15 Jun 2009 13:45:30 GMT"},
        {u"u", "2009-06-15 13:45:30Z"},
        {u"t", "13:45"},
        {u"yyyy/MM/dd HH:mm:ss.fff", "2009/06/15 13:45:30.050"},
        {u"yy M d h tt", "09 6 15 1 PM"},
        {u"ddd MMM dddd MMMM", "Mon Jun Monday June"},
        {u"HH'h'mm \\a\\t ss.FFF", "13h45 at 30.05"},
        {u"%d", "15"},
        {u"zzz K", "+00:00 Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(Text(date, c.format), c.expected);
    }
    EXPECT_EQ(
        System::String::Format(System::String::NewUtf8("{0:yyyyMMdd}"), System::Box<DateTime>::New(date))->ToUtf8(),
        "20090615");
    EXPECT_EQ(RaisedBy([&] { date.Format(u"Q"); }), "System.FormatException");
}

TEST(ScriptDateTime, ConvertsBetweenUtcAndLocalTime) {
    InZone("JST-9", [] {
        DateTime utc(2020, 3, 1, 20, 0, 0, DateTimeKind::Utc);
        DateTime local = utc.ToLocalTime();
        EXPECT_EQ(local.get_Kind(), DateTimeKind::Local);
        EXPECT_EQ(Text(local, u"yyyy-MM-dd HH:mm zzz"), "2020-03-02 05:00 +09:00");
        EXPECT_EQ(local.ToUniversalTime().get_Ticks(), utc.get_Ticks());
        EXPECT_EQ(DateTime(utc.get_Ticks()).ToUniversalTime().get_Hour(), 11); // unspecified counts as local
        DateTime now = DateTime::get_UtcNow();
        EXPECT_LE(std::llabs((DateTime::get_Now().ToUniversalTime() - now).get_Ticks()), TimeSpan::TicksPerSecond);
        int64_t unixSeconds =
            (now - DateTime(1970, 1, 1, 0, 0, 0, DateTimeKind::Utc)).get_Ticks() / TimeSpan::TicksPerSecond;
        EXPECT_LE(std::llabs(unixSeconds - static_cast<int64_t>(std::time(nullptr))), 1);
    });
}

TEST(ScriptTimeSpan, MeasuresAndFormatsDurations) {
    TimeSpan span(1, 2, 3, 4, 5);
    EXPECT_EQ(span.get_Days(), 1);
    EXPECT_EQ(span.get_Hours(), 2);
    EXPECT_EQ(span.get_Milliseconds(), 5);
    EXPECT_DOUBLE_EQ(span.get_TotalSeconds(), 93784.005);
    EXPECT_EQ(TimeSpan::FromSeconds(1.0004).get_Ticks(), 10000000); // whole milliseconds
    EXPECT_EQ(TimeSpan::FromSeconds(-0.0015).get_Ticks(), -20000);
    struct Case {
        TimeSpan value;
        const char16_t* format;
        const char* expected;
    };
    const Case cases[] = {
        {span, u"", "1.02:03:04.0050000"},
        {TimeSpan(0, 0, 90), u"", "00:01:30"},
        {-TimeSpan(0, 0, 90), u"c", "-00:01:30"},
        {span, u"g", "1:2:03:04.005"},
        {TimeSpan(0, 5, 0), u"G", "0:00:05:00.0000000"},
        {span, u"hh\\:mm\\:ss", "02:03:04"},
        {span, u"d'd 'h'h'", "1d 2h"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(System::ScriptUtf16ToUtf8(c.value.Format(c.format)), c.expected);
    }
    EXPECT_EQ(RaisedBy([] { TimeSpan::FromSeconds(NAN); }), "System.ArgumentException");
    EXPECT_EQ(RaisedBy([] { TimeSpan::FromDays(1e300); }), "System.OverflowException");
    EXPECT_EQ(RaisedBy([] { TimeSpan::MaxValue() + TimeSpan(1); }), "System.OverflowException");
    EXPECT_EQ(RaisedBy([&] { span.Format(u"hh:mm"); }), "System.FormatException");
}

// Both kinds of pattern read their literals alike, unfinished ones included.
TEST(ScriptDateTime, DateAndSpanPatternsShareTheirLiterals) {
    DateTime date(2009, 6, 15, 13, 45, 30, 50, DateTimeKind::Utc);
    TimeSpan span(1, 2, 3);
    EXPECT_EQ(Text(date, uR"(%H\:'m'\\"s"%m)"), R"(13:m\s45)");
    EXPECT_EQ(System::ScriptUtf16ToUtf8(span.Format(uR"(%h\:'m'\\"s"%m)")), R"(1:m\s2)");
    for (const char16_t* unfinished : {uR"(h'mm)", uR"(h"mm)", uR"(h\)"}) {
        SCOPED_TRACE(System::ScriptUtf16ToUtf8(unfinished));
        EXPECT_EQ(RaisedBy([&] { date.Format(unfinished); }), "System.FormatException");
        EXPECT_EQ(RaisedBy([&] { span.Format(unfinished); }), "System.FormatException");
    }
}

} // namespace
