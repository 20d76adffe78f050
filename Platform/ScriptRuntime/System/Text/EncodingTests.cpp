#include "Platform/ScriptRuntime/System/Text/Encoding.h"

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptRuntimeTestSupport.h"
#include "Platform/ScriptRuntime/System/Exception.h"

#include <gtest/gtest.h>

namespace {

using System::String;
using System::Text::Encoding;

using ScriptRuntimeTestSupport::Hex;

TEST(ScriptEncoding, Utf8RoundTripKeepsCharactersAboveTheBasicPlane) {
    // "a", e acute, a CJK character and U+1F3AE (a surrogate pair in UTF-16).
    String* text = String::New(u"a\u00E9\u30B3\xD83C\xDFAE");
    System::ArrayOf<uint8_t>* bytes = Encoding::get_UTF8()->GetBytes(text);
    EXPECT_EQ(Hex(bytes), "61C3A9E382B3F09F8EAE");
    EXPECT_EQ(Encoding::get_UTF8()->GetByteCount(text), 10);
    String* back = Encoding::get_UTF8()->GetString(bytes);
    EXPECT_TRUE(String::Equals(back, text));
    EXPECT_EQ(back->GetLength(), 5);
}

TEST(ScriptEncoding, EncodesByName) {
    struct Case {
        const char* name;
        const char* bytes; // of "A\u00E9"
        const char* preamble;
    };
    const Case cases[] = {
        {"utf-8", "41C3A9", "EFBBBF"},   {"UTF8", "41C3A9", "EFBBBF"},     {"utf-16", "4100E900", "FFFE"},
        {"unicode", "4100E900", "FFFE"}, {"utf-16BE", "004100E9", "FEFF"}, {"us-ascii", "413F", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Encoding* encoding = Encoding::GetEncoding(String::NewUtf8(c.name));
        System::ArrayOf<uint8_t>* bytes = encoding->GetBytes(String::New(u"A\u00E9"));
        EXPECT_EQ(Hex(bytes), c.bytes);
        EXPECT_EQ(Hex(encoding->GetPreamble()), c.preamble);
        std::u16string expected = std::string(c.name) == "us-ascii" ? u"A?" : u"A\u00E9";
        EXPECT_EQ(std::u16string(encoding->GetString(bytes)->View()), expected);
    }
    try {
        Encoding::GetEncoding(String::NewUtf8("klingon"));
        ADD_FAILURE() << "an unknown name must raise";
    } catch (const ScriptException& error) {
        EXPECT_EQ(error.GetException()->GetClass()->GetFullName(), "System.ArgumentException");
    }
}

TEST(ScriptEncoding, DecodesRangesAndReplacesWhatDoesNotDecode) {
    auto* bytes = System::ArrayOf<uint8_t>::New(5);
    const uint8_t data[] = {'x', 0xFF, 'y', 0x80, 'z'};
    std::copy(std::begin(data), std::end(data), bytes->begin());
    EXPECT_EQ(std::u16string(Encoding::get_UTF8()->GetString(bytes)->View()), u"x\uFFFDy\uFFFDz");
    EXPECT_EQ(std::u16string(Encoding::get_ASCII()->GetString(bytes, 1, 3)->View()), u"?y?");
    EXPECT_EQ(std::u16string(Encoding::get_Unicode()->GetString(bytes, 0, 3)->View()), u"\uFF78\uFFFD");

    // Encoding into part of an array: the command writer's string segments.
    auto* target = System::ArrayOf<uint8_t>::New(6);
    EXPECT_EQ(Encoding::get_UTF8()->GetBytes(String::New(u"a\u00E9b"), 1, 2, target, 3), 3);
    EXPECT_EQ(Hex(target), "000000C3A962");
    for (auto attempt : {0, 1, 2}) {
        SCOPED_TRACE(attempt);
        try {
            if (attempt == 0) {
                Encoding::get_UTF8()->GetBytes(String::New(u"abcd"), 0, 4, target, 3);
            } else if (attempt == 1) {
                Encoding::get_UTF8()->GetString(bytes, 3, 3);
            } else {
                Encoding::get_UTF8()->GetBytes(nullptr);
            }
            ADD_FAILURE() << "must raise";
        } catch (const ScriptException& error) {
            EXPECT_TRUE(error.GetException()->GetClass()->IsSubclassOf(System::ArgumentException::StaticClass()));
        }
    }
}

} // namespace
