#include "Runtime/ScriptingApi/ScriptSide/UrlTranscoder.h"

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Vela/ScriptingBridge.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using RododOzavud::UrlTranscoder;
using System::String;
using System::Text::Encoding;

class UrlTranscoderTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* arguments[] = {"vesprin"};
        ASSERT_TRUE(StartScriptingRuntime("Managed", "Managed", 1, arguments));
    }
    static std::u16string Text(String* s) { return std::u16string(s->View()); }
    static UrlTranscoder::Bytes* Bytes(const std::string& text) {
        auto* array = UrlTranscoder::Bytes::New(static_cast<int64_t>(text.size()));
        for (size_t i = 0; i < text.size(); ++i) {
            array->Data()[i] = static_cast<uint8_t>(text[i]);
        }
        return array;
    }
    static std::string AsString(UrlTranscoder::Bytes* bytes) {
        return std::string(reinterpret_cast<const char*>(bytes->Data()), bytes->GetLength());
    }
};

TEST_F(UrlTranscoderTest, EscapeKeepsEmptyAndNull) {
    String* empty = RododOzavud::EscapeUrlText(String::NewUtf8(""));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetLength(), 0);
    EXPECT_EQ(RododOzavud::EscapeUrlText(nullptr), nullptr);
    EXPECT_EQ(RododOzavud::EscapeUrlText(String::NewUtf8("a"), nullptr), nullptr);
    EXPECT_EQ(RododOzavud::UnescapeUrlText(nullptr), nullptr);
    String* plain = String::NewUtf8("plain-text");
    EXPECT_EQ(RododOzavud::UnescapeUrlText(plain), plain);
}

TEST_F(UrlTranscoderTest, EncodesSpacesEscapesAndHighBytes) {
    EXPECT_EQ(Text(RododOzavud::EscapeUrlText(String::NewUtf8("a b/c&\xc3\xa9"))), u"a+b%2fc%26%c3%a9");
    EXPECT_EQ(AsString(UrlTranscoder::UrlEncodeBytes(Bytes(std::string("\x7f~-_.", 5)))), "%7f~-_.");
    EXPECT_EQ(Text(UrlTranscoder::QuotedPrintableEncode(String::NewUtf8("a b=?_\x7f"), Encoding::get_UTF8())),
              u"a_b=3D=3F=5F=7F");
    EXPECT_EQ(Text(RododOzavud::UnescapeUrlText(String::NewUtf8("a+b%2Fc%c3%a9"))), u"a b/c\u00e9");
}

TEST_F(UrlTranscoderTest, DecodeCopiesShortEscapesAndMarksBadOnes) {
    EXPECT_EQ(AsString(UrlTranscoder::DecodeBytes(Bytes("ab%4"), '%', '+')), "ab%4");
    EXPECT_EQ(AsString(UrlTranscoder::DecodeBytes(Bytes("x%"), '%', '+')), "x%");
    EXPECT_EQ(AsString(UrlTranscoder::DecodeBytes(Bytes("%G1%41"), '%', '+')), "?A");
    // "A" to "K" count as digits 10 to 20, so a pair with "G" .. "K" is malformed too.
    EXPECT_EQ(AsString(UrlTranscoder::DecodeBytes(Bytes("%1K"), '%', '+')), "?");
}

TEST_F(UrlTranscoderTest, SevenBitCleanIsPrintableAscii) {
    EXPECT_TRUE(UrlTranscoder::IsSevenBitClean(Bytes("Hello ~")));
    EXPECT_FALSE(UrlTranscoder::IsSevenBitClean(Bytes("tab\t")));
    EXPECT_FALSE(UrlTranscoder::IsSevenBitClean(String::NewUtf8("\xc3\xa9"), Encoding::get_UTF8()));
}

} // namespace
