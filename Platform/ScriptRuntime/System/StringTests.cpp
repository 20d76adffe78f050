#include "Platform/ScriptRuntime/System/String.h"

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptRuntimeTestSupport.h"
#include "Platform/ScriptRuntime/System/Array.h"
#include "Platform/ScriptRuntime/System/Exception.h"

#include <gtest/gtest.h>

namespace {

TEST(ScriptString, ConvertsBetweenUtf8AndUtf16) {
    struct Case {
        const char* utf8;
        std::u16string utf16;
        const char* back; // UTF-8 after the round trip
    };
    const Case cases[] = {
        {"", u"", ""},
        {"Jump!", u"Jump!", "Jump!"},
        {"\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9", "\xC3\xA9t\xC3\xA9"},
        {"\xE3\x82\xB3\xE3\x82\xA4\xE3\x83\xB3", u"\u30B3\u30A4\u30F3", "\xE3\x82\xB3\xE3\x82\xA4\xE3\x83\xB3"},
        {"\xF0\x9F\x8E\xAE", u"\xD83C\xDFAE", "\xF0\x9F\x8E\xAE"},
        // Malformed input: a stray continuation byte, a cut sequence, an overlong form.
        {"a\x80"
         "b",
         u"a\uFFFDb",
         "a\xEF\xBF\xBD"
         "b"},
        {"x\xE3\x82", u"x\uFFFD\uFFFD", "x\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xC0\xAF", u"\uFFFD\uFFFD", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        System::String* string = System::String::NewUtf8(c.utf8);
        ASSERT_NE(string, nullptr);
        EXPECT_EQ(std::u16string(string->View()), c.utf16);
        EXPECT_EQ(string->GetLength(), static_cast<int32_t>(c.utf16.size()));
        EXPECT_EQ(string->GetChars()[string->GetLength()], u'\0');
        EXPECT_EQ(string->ToUtf8(), c.back);
    }
    EXPECT_EQ(System::ScriptUtf16ToUtf8(u"\xD800z"), "\xEF\xBF\xBDz"); // unpaired surrogate
}

TEST(ScriptString, NullIsDistinctFromEmpty) {
    EXPECT_EQ(System::String::NewUtf8(static_cast<const char*>(nullptr)), nullptr);
    System::String* empty = System::String::NewUtf8("");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetLength(), 0);
    EXPECT_EQ(System::String::ToUtf8(nullptr), "");
    EXPECT_TRUE(System::String::IsNullOrEmpty(nullptr));
    EXPECT_FALSE(System::String::Equals(nullptr, empty));
    EXPECT_TRUE(System::String::Equals(System::String::NewUtf8("ab"), System::String::NewUtf8("ab")));
    EXPECT_EQ(empty->GetClass()->GetType()->GetCode(), ScriptTypeCode::String);
    EXPECT_EQ(*reinterpret_cast<int32_t*>(reinterpret_cast<char*>(System::String::NewUtf8("abc")) + 16), 3);
}

} // namespace

namespace {

using ScriptRuntimeTestSupport::RaisedBy;

TEST(ScriptStringFormat, FillsItemsWithAlignmentAndFormat) {
    using System::String;
    EXPECT_EQ(String::Format(String::NewUtf8("{0,5}|{1:D3}|{2:F2}"), String::NewUtf8("ab"), 7, 1.005f)->ToUtf8(),
              "   ab|007|1.01");
    EXPECT_EQ(String::Format(String::NewUtf8("{0,-4}|{1:X}|{0}"), String::NewUtf8("ab"), 255)->ToUtf8(), "ab  |FF|ab");
    EXPECT_EQ(String::Format(String::NewUtf8("{{{0}}} {1} {2:N0}"), 5, nullptr, 1234567)->ToUtf8(), "{5}  1,234,567");
    EXPECT_EQ(String::Format(String::NewUtf8("{0:0.0}{1}"), 2.25, true)->ToUtf8(), "2.3True");

    auto* args = System::ArrayOf<System::Object*>::New(2);
    (*args)[0] = String::NewUtf8("x");
    (*args)[1] = System::Box<int64_t>::New(-3);
    EXPECT_EQ(String::Format(String::NewUtf8("{1}{0}"), args)->ToUtf8(), "-3x");
}

TEST(ScriptStringFormat, RejectsMalformedItems) {
    using System::String;
    for (const char* format : {"{0", "{1}", "}", "{x}", "{0,}", "{0:D2", "a{"}) {
        SCOPED_TRACE(format);
        EXPECT_EQ(RaisedBy([&] { String::Format(String::NewUtf8(format), 1); }), "System.FormatException");
    }
    EXPECT_EQ(RaisedBy([] { String::Format(nullptr, 1); }), "System.ArgumentNullException");
}

} // namespace
