#include "Platform/ScriptRuntime/System/Number.h"

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptRuntimeTestSupport.h"
#include "Platform/ScriptRuntime/System/Exception.h"
#include "Platform/ScriptRuntime/System/TimeSpan.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using System::String;

using ScriptRuntimeTestSupport::RaisedBy;

std::string Utf8(const std::u16string& text) {
    return System::ScriptUtf16ToUtf8(text);
}

TEST(ScriptNumber, FormatsIntegersInTheInvariantCulture) {
    struct Case {
        int64_t value;
        int size;
        const char16_t* format;
        const char* expected;
    };
    const Case cases[] = {
        {0, 4, u"", "0"},
        {-42, 4, u"", "-42"},
        {7, 4, u"D3", "007"},
        {-7, 4, u"D3", "-007"},
        {1234567, 4, u"N0", "1,234,567"},
        {-1234, 4, u"N", "-1,234.00"},
        {255, 4, u"X", "FF"},
        {255, 4, u"x4", "00ff"},
        {-1, 4, u"X", "FFFFFFFF"},
        {-1, 8, u"X", "FFFFFFFFFFFFFFFF"},
        {-1, 1, u"X2", "FF"},
        {12345, 4, u"E2", "1.23E+004"},
        {12345, 4, u"G2", "1.2E+04"},
        {5, 4, u"F1", "5.0"},
        {INT64_MIN, 8, u"", "-9223372036854775808"},
        {7, 4, u"000", "007"},
        {1234567, 4, u"#,##0", "1,234,567"},
        {42, 4, u"'#'0", "#42"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(Utf8(System::ScriptFormatSigned(c.value, c.size, c.format)), c.expected);
    }
    EXPECT_EQ(Utf8(System::ScriptFormatUnsigned(UINT64_MAX, 8, u"")), "18446744073709551615");
}

TEST(ScriptNumber, FormatsFloatsFromTheirSignificantDigits) {
    struct Case {
        double value;
        bool single;
        const char16_t* format;
        const char* expected;
    };
    const Case cases[] = {
        // A float keeps 7 significant digits before rounding: 1.005f (1.00499999...) gives 1.01.
        {1.005f, true, u"F2", "1.01"},
        {1.005, false, u"F2", "1.01"},
        {0.1f, true, u"", "0.1"},
        {0.1 + 0.2, false, u"", "0.3"},
        {0.1 + 0.2, false, u"R", "0.30000000000000004"},
        {0.1f, true, u"R", "0.1"},
        {123456789.0f, true, u"", "1.234568E+08"},
        {1e20, false, u"", "1E+20"},
        {1.5e-5, false, u"", "1.5E-05"},
        {0.0001, false, u"", "0.0001"},
        {-0.001, false, u"F2", "0.00"},
        {2.5, false, u"F0", "3"},
        {-1234.567, false, u"N2", "-1,234.57"},
        {0.1234, false, u"P1", "12.3 %"},
        {1234.5, false, u"e3", "1.235e+003"},
        {3.14159, false, u"0.00", "3.14"},
        {0.5, false, u"#.##", ".5"},
        {0.256, false, u"0%", "26%"},
        {NAN, false, u"F2", "NaN"},
        {-INFINITY, true, u"", "-Infinity"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(Utf8(System::ScriptFormatFloat(c.value, c.single, c.format)), c.expected);
    }
}

TEST(ScriptNumber, RejectsUnknownAndIntegerOnlyFormats) {
    EXPECT_EQ(RaisedBy([] { System::ScriptFormatFloat(1.5, false, u"D2"); }), "System.FormatException");
    EXPECT_EQ(RaisedBy([] { System::ScriptFormatSigned(1, 4, u"Q"); }), "System.FormatException");
}

TEST(ScriptNumber, ParsesIntegers) {
    struct Case {
        const char* text;
        int32_t value;     // when it parses
        const char* error; // class raised by Parse, or null
    };
    const Case cases[] = {
        {" 42 ", 42, nullptr},
        {"+7", 7, nullptr},
        {"-2147483648", INT32_MIN, nullptr},
        {"2147483648", 0, "System.OverflowException"},
        {"99999999999999999999", 0, "System.OverflowException"},
        {"4x", 0, "System.FormatException"},
        {"", 0, "System.FormatException"},
        {"-", 0, "System.FormatException"},
        {"1.0", 0, "System.FormatException"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        String* text = String::NewUtf8(c.text);
        int32_t parsed = -1;
        EXPECT_EQ(System::Int32::TryParse(text, parsed), c.error == nullptr);
        EXPECT_EQ(parsed, c.value);
        if (c.error == nullptr) {
            EXPECT_EQ(System::Int32::Parse(text), c.value);
        } else {
            EXPECT_EQ(RaisedBy([&] { System::Int32::Parse(text); }), c.error);
        }
    }
    EXPECT_EQ(RaisedBy([] { System::Int32::Parse(nullptr); }), "System.ArgumentNullException");
    int32_t parsed = 5;
    EXPECT_FALSE(System::Int32::TryParse(nullptr, parsed));
    EXPECT_EQ(System::Int64::Parse(String::NewUtf8("-9223372036854775808")), INT64_MIN);
}

TEST(ScriptNumber, ParsesFloats) {
    struct Case {
        const char* text;
        float value;
        const char* error;
    };
    const Case cases[] = {
        {"1.5", 1.5f, nullptr},
        {" -1,234.5 ", -1234.5f, nullptr},
        {"1e3", 1000.0f, nullptr},
        {".5", 0.5f, nullptr},
        {"Infinity", INFINITY, nullptr},
        {"abc", 0, "System.FormatException"},
        {"1e", 0, "System.FormatException"},
        {"1e39", 0, "System.OverflowException"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        String* text = String::NewUtf8(c.text);
        if (c.error == nullptr) {
            EXPECT_EQ(System::Single::Parse(text), c.value);
        } else {
            EXPECT_EQ(RaisedBy([&] { System::Single::Parse(text); }), c.error);
        }
    }
    EXPECT_TRUE(std::isnan(System::Single::Parse(String::NewUtf8("NaN"))));
    EXPECT_EQ(System::Double::Parse(String::NewUtf8("1e39")), 1e39);
}

TEST(ScriptNumber, BoxedValuesGiveTheirText) {
    EXPECT_EQ(System::Box<int32_t>::New(-5)->ToString()->ToUtf8(), "-5");
    EXPECT_EQ(System::Box<float>::New(2.5f)->ToString()->ToUtf8(), "2.5");
    EXPECT_EQ(System::Box<bool>::New(true)->ToString()->ToUtf8(), "True");
}

// Hex of -1 shows the width each boxed integer is formatted at; R shows single against double precision.
TEST(ScriptNumber, BoxedValuesFormatAtTheirOwnWidth) {
    struct Case {
        System::Object* box;
        std::u16string_view format;
        const char* text;
    };
    const Case cases[] = {
        {System::Box<int8_t>::New(-1), u"X", "FF"},
        {System::Box<int16_t>::New(-1), u"X", "FFFF"},
        {System::Box<int32_t>::New(-1), u"X", "FFFFFFFF"},
        {System::Box<int64_t>::New(-1), u"X", "FFFFFFFFFFFFFFFF"},
        {System::Box<uint8_t>::New(255), u"D", "255"},
        {System::Box<uint16_t>::New(65535), u"D", "65535"},
        {System::Box<uint32_t>::New(4294967295u), u"D", "4294967295"},
        {System::Box<uint64_t>::New(18446744073709551615ull), u"D", "18446744073709551615"},
        {System::Box<float>::New(0.1f), u"R", "0.1"},
        {System::Box<double>::New(0.1f), u"R", "0.10000000149011612"},
        {System::Box<char16_t>::New(u'A'), u"", "A"},
        {System::Box<bool>::New(false), u"", "False"},
        {System::Box<System::TimeSpan>::New(System::TimeSpan(1, 2, 3)), u"", "01:02:03"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8(System::ScriptFormatObject(c.box, c.format)), c.text) << c.text;
    }
}

} // namespace
