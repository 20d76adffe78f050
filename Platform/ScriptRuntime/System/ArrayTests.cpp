#include "Platform/ScriptRuntime/System/Array.h"

#include "Platform/ScriptRuntime/ScriptClassBuilder.h"
#include "Platform/ScriptRuntime/ScriptImage.h"
#include "Platform/ScriptRuntime/ScriptRuntimeTestSupport.h"
#include "Platform/ScriptRuntime/System/Exception.h"

#include <gtest/gtest.h>

namespace {

struct Color32 {
    uint8_t r, g, b, a;
};

void Register() {
    static bool registered = [] {
        ScriptClassBuilder<Color32>(ScriptImage::Load("Assembly-ArrayTest"), "RododOzavud", "Color32")
            .Field("r", SCRIPT_FIELD(Color32, r));
        return true;
    }();
    (void)registered;
}

using ScriptRuntimeTestSupport::RaisedBy;

TEST(ScriptArray, StartsZeroFilledWithItsSizes) {
    Register();
    System::Array* colors = System::Array::New(ScriptClassOf<Color32>(), 5);
    EXPECT_EQ(colors->GetLength(), 5u);
    EXPECT_EQ(colors->GetElementSize(), 4u);
    EXPECT_EQ(colors->GetByteLength(), 20u);
    EXPECT_EQ(colors->GetElementClass(), ScriptClassOf<Color32>());
    EXPECT_EQ(colors->GetClass(), ScriptClassOf<Color32>()->GetArrayClass(1));
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(static_cast<Color32*>(colors->GetElementAddress(i))->a, 0);
    }
    auto* names = System::ArrayOf<System::String*>::New(3);
    EXPECT_EQ(names->GetElementSize(), 8u);
    EXPECT_EQ((*names)[2], nullptr);
    EXPECT_EQ(System::Array::GetLength(nullptr), 0u);
    EXPECT_EQ(System::ArrayOf<int32_t>::New(0)->GetLength(), 0u);
}

TEST(ScriptArray, ScriptIndexingIsBoundsChecked) {
    auto* numbers = System::ArrayOf<int32_t>::New(2);
    (*numbers)[1] = 5;
    EXPECT_EQ(*static_cast<int32_t*>(numbers->GetElementAddressChecked(1)), 5);
    EXPECT_EQ(RaisedBy([&] { (*numbers)[2] = 1; }), "System.IndexOutOfRangeException");
    EXPECT_EQ(RaisedBy([&] { (*numbers)[-1] = 1; }), "System.IndexOutOfRangeException");
    EXPECT_EQ(RaisedBy([&] { numbers->GetElementAddressChecked(2); }), "System.IndexOutOfRangeException");
    EXPECT_EQ(RaisedBy([] { System::ArrayOf<int32_t>::New(-1); }), "System.OverflowException");
}

TEST(ScriptArray, ReferenceElementsKeepTheirObjectsAlive) {
    auto* names = System::ArrayOf<System::String*>::New(1000);
    for (int i = 0; i < 1000; ++i) {
        (*names)[i] = System::String::NewUtf8(std::to_string(i));
    }
    ScriptRuntimeTestSupport::ClearStack();
    ScriptRuntime::Collect();
    for (int i = 0; i < 1000; i += 97) {
        EXPECT_EQ((*names)[i]->ToUtf8(), std::to_string(i));
    }
}

TEST(ScriptBox, BoxesCopyTheValueSixteenBytesIn) {
    Register();
    Color32 color{1, 2, 3, 4};
    System::Object* boxed = ScriptClassOf<Color32>()->Box(&color);
    ASSERT_NE(boxed, nullptr);
    color.r = 9;
    EXPECT_EQ(boxed->GetClass(), ScriptClassOf<Color32>());
    EXPECT_EQ(static_cast<Color32*>(System::Unbox(boxed))->r, 1);
    EXPECT_EQ(reinterpret_cast<char*>(boxed) + 16, System::Unbox(boxed));
    System::Object* number = System::Box<double>::New(2.5);
    EXPECT_EQ(number->GetClass()->GetType()->GetCode(), ScriptTypeCode::R8);
    EXPECT_EQ(*static_cast<double*>(System::Unbox(number)), 2.5);
    EXPECT_EQ(System::String::StaticClass()->Box(&color), nullptr);
}

enum class Layer : int32_t { Default, Water = 4 };

TEST(ScriptBox, CheckedUnboxingRaisesTheCastErrorNamingBothClasses) {
    static bool registered =
        (ScriptClassBuilder<Layer>(ScriptImage::Load("Assembly-ArrayTest"), "Game", "Layer"), true);
    (void)registered;
    System::Object* number = System::Box<int32_t>::New(4);
    EXPECT_EQ(ScriptUnbox<int32_t>(number), 4);
    EXPECT_EQ(ScriptUnbox<Layer>(number), Layer::Water);
    EXPECT_EQ(ScriptUnbox<int32_t>(System::Box<Layer>::New(Layer::Water)), 4);
    try {
        ScriptUnbox<float>(number);
        FAIL() << "no exception";
    } catch (const ScriptException& error) {
        EXPECT_EQ(error.GetException()->get_Message()->ToUtf8(),
                  "Unable to cast object of type 'System.Int32' to type 'System.Single'.");
    }
    EXPECT_EQ(RaisedBy([] { ScriptUnbox<int32_t>(nullptr); }), "System.NullReferenceException");
    EXPECT_EQ(RaisedBy([] { ScriptUnbox<int32_t>(System::String::NewUtf8("4")); }), "System.InvalidCastException");
}

} // namespace
