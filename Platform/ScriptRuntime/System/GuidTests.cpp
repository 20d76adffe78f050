#include "Platform/ScriptRuntime/System/Guid.h"

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/System/Exception.h"

#include <gtest/gtest.h>

namespace {

using System::Guid;

TEST(ScriptGuid, KeepsItsBytesAndFormatsThem) {
    auto* bytes = System::ArrayOf<uint8_t>::New(16);
    for (int i = 0; i < 16; ++i) {
        (*bytes)[i] = static_cast<uint8_t>(i);
    }
    Guid guid(bytes);
    EXPECT_EQ(guid.Format(u""), u"03020100-0504-0706-0809-0a0b0c0d0e0f");
    EXPECT_EQ(guid.Format(u"N"), u"03020100050407060809"
                                 u"0a0b0c0d0e0f");
    EXPECT_EQ(guid.Format(u"B"), u"{03020100-0504-0706-0809-0a0b0c0d0e0f}");
    System::ArrayOf<uint8_t>* back = guid.ToByteArray();
    EXPECT_TRUE(std::equal(back->begin(), back->end(), bytes->begin()));
    EXPECT_EQ(Guid(back), guid);
    EXPECT_THROW(guid.Format(u"X"), ScriptException);
    EXPECT_THROW(Guid(System::ArrayOf<uint8_t>::New(15)), ScriptException);
}

TEST(ScriptGuid, NewGuidsAreRandomVersionFour) {
    Guid a = Guid::NewGuid();
    Guid b = Guid::NewGuid();
    EXPECT_NE(a, b);
    EXPECT_NE(a, Guid::Empty());
    std::u16string text = a.Format(u"D");
    EXPECT_EQ(text[14], u'4');
    EXPECT_NE(std::u16string_view(u"89ab").find(text[19]), std::u16string_view::npos);
}

} // namespace
