#include "Platform/ScriptRuntime/System/Text/StringBuilder.h"

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptRuntimeTestSupport.h"
#include "Platform/ScriptRuntime/System/Exception.h"

#include <gtest/gtest.h>

namespace {

using System::String;
using System::Text::StringBuilder;

TEST(ScriptStringBuilder, BuildsAndEditsText) {
    auto* builder = new StringBuilder(2);
    builder->Append(String::NewUtf8("Score"))->Append(u':')->Append(42)->Append(u' ', 2)->Append(0.5f);
    builder->AppendFormat(String::NewUtf8("[{0:D2}]"), 3)->Append(static_cast<System::Object*>(nullptr));
    EXPECT_EQ(builder->ToString()->ToUtf8(), "Score:42  0.5[03]");
    EXPECT_GE(builder->get_Capacity(), builder->get_Length());

    builder->Insert(0, String::NewUtf8(">"))->Remove(6, 3)->Replace(String::NewUtf8(" "), String::NewUtf8("_"));
    EXPECT_EQ(builder->ToString()->ToUtf8(), ">Score__0.5[03]");
    EXPECT_EQ(builder->ToString(1, 5)->ToUtf8(), "Score");
    builder->set_Chars(0, u'<');
    EXPECT_EQ(builder->get_Chars(0), u'<');
    builder->set_Length(3);
    builder->AppendLine(String::NewUtf8("!"));
    EXPECT_EQ(builder->ToString()->ToUtf8(), "<Sc!\n");
    EXPECT_EQ(builder->Clear()->get_Length(), 0);
}

TEST(ScriptStringBuilder, RaisesOutsideTheText) {
    auto* builder = new StringBuilder(String::NewUtf8("abc"));
    using ScriptRuntimeTestSupport::RaisedBy;
    EXPECT_EQ(RaisedBy([&] { builder->get_Chars(3); }), "System.IndexOutOfRangeException");
    EXPECT_EQ(RaisedBy([&] { builder->Remove(2, 2); }), "System.ArgumentOutOfRangeException");
    EXPECT_EQ(RaisedBy([&] { builder->Insert(4, String::NewUtf8("x")); }), "System.ArgumentOutOfRangeException");
    EXPECT_EQ(RaisedBy([&] { builder->ToString(-1, 1); }), "System.ArgumentOutOfRangeException");
    EXPECT_EQ(builder->ToString()->ToUtf8(), "abc");
}

TEST(ScriptStringBuilder, TextSurvivesCollectionsWhileGrowing) {
    auto* builder = new StringBuilder();
    for (int i = 0; i < 2000; ++i) {
        builder->Append(i % 10);
        if (i % 500 == 0) {
            ScriptRuntimeTestSupport::ClearStack();
            ScriptRuntime::Collect();
        }
    }
    std::string text = builder->ToString()->ToUtf8();
    ASSERT_EQ(text.size(), 2000u);
    EXPECT_EQ(text.substr(0, 12), "012345678901");
}

} // namespace
