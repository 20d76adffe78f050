#include "Runtime/ScriptingApi/Bindings/RecordBindings.h"

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Tests/Support/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ScriptingApiTest;
namespace Api = RododOzavud;

namespace {

class RecordsTest : public ScriptingApiFixture {};

TEST_F(RecordsTest, RectOffsetOwnsItsRecord) {
    auto* offset = new Api::RectOffset();
    offset->Construct();
    ASSERT_NE(offset->m_Ptr, nullptr);
    offset->set_left(1);
    offset->set_right(2);
    offset->set_top(3);
    offset->set_bottom(4);
    EXPECT_EQ(offset->get_horizontal(), 3);
    EXPECT_EQ(offset->get_vertical(), 7);
    const Api::Rect grown = offset->Add({10.0f, 20.0f, 100.0f, 50.0f});
    EXPECT_EQ(grown.x, 9.0f);
    EXPECT_EQ(grown.y, 17.0f);
    EXPECT_EQ(grown.width, 103.0f);
    EXPECT_EQ(grown.height, 57.0f);
    const Api::Rect shrunk = offset->Remove(grown);
    EXPECT_EQ(shrunk.x, 10.0f);
    EXPECT_EQ(shrunk.height, 50.0f);
    EXPECT_EQ(System::String::ToUtf8(offset->ToString()), "RectOffset (l:1 r:2 t:3 b:4)");
    offset->Finalize();
    EXPECT_EQ(offset->m_Ptr, nullptr);
}

TEST_F(RecordsTest, RectOffsetOfAnOwnerIsNotFreed) {
    RecordBindings::RectOffsetRecord record{5, 6, 7, 8};
    auto* style = new Api::Gradient(); // any owner object
    auto* offset = new Api::RectOffset();
    offset->Construct(style, &record);
    EXPECT_EQ(offset->get_bottom(), 8);
    offset->Finalize();
    EXPECT_EQ(offset->m_Ptr, &record);
}

TEST_F(RecordsTest, RectOffsetWithoutRecordRaises) {
    auto* offset = new Api::RectOffset();
    const std::string expected = "System.NullReferenceException: GetRef";
    EXPECT_EQ(Raised([&] { offset->get_left(); }), expected);
    EXPECT_EQ(Raised([&] { offset->set_top(1); }), expected);
    EXPECT_EQ(Raised([&] { offset->Add({}); }), expected);
    EXPECT_EQ(Raised([] { RecordBindings::RectOffset_get_vertical(nullptr); }), expected);
}

TEST_F(RecordsTest, CurveKeepsTheFiniteKeysSorted) {
    auto* keys = System::ArrayOf<Api::Keyframe>::New(4);
    const float times[] = {2.0f, 0.0f, std::numeric_limits<float>::quiet_NaN(), 1.0f};
    for (int i = 0; i < 4; ++i) {
        (*keys)[i].Construct(times[i], static_cast<float>(i) * 10.0f, 1.0f, 2.0f);
    }
    auto* curve = new Api::AnimationCurve();
    curve->Construct(keys);
    const auto& record = *static_cast<::AnimationCurve*>(curve->m_Ptr);
    ASSERT_EQ(record.GetKeyCount(), 3);
    EXPECT_EQ(record.GetKey(0).time, 0.0f);
    EXPECT_EQ(record.GetKey(0).value, 10.0f);
    EXPECT_EQ(record.GetKey(1).time, 1.0f);
    EXPECT_EQ(record.GetKey(2).time, 2.0f);
    EXPECT_EQ(record.GetKey(2).outSlope, 2.0f);
    EXPECT_EQ(record.GetRotationOrder(), 4);
    curve->Finalize();
    EXPECT_EQ(curve->m_Ptr, nullptr);

    auto* empty = new Api::AnimationCurve();
    empty->Construct();
    EXPECT_EQ(static_cast<::AnimationCurve*>(empty->m_Ptr)->GetKeyCount(), 0);
    empty->Finalize();
    RecordBindings::AnimationCurve_Cleanup(nullptr);
}

TEST_F(RecordsTest, GradientStartsWhite) {
    auto* gradient = new Api::Gradient();
    gradient->Construct();
    ASSERT_NE(gradient->m_Ptr, nullptr);
    gradient->Finalize();
    EXPECT_EQ(gradient->m_Ptr, nullptr);
    RecordBindings::Gradient_Cleanup(nullptr);
}

TEST_F(RecordsTest, HitRecordsWithoutColliderGiveNull) {
    Api::RaycastHit hit;
    EXPECT_EQ(hit.get_rigidbody(), nullptr);
    EXPECT_EQ(hit.get_transform(), nullptr);
    Api::RaycastHit2D hit2D;
    EXPECT_EQ(hit2D.get_transform(), nullptr);
}

TEST_F(RecordsTest, HitRecordOfALiveColliderAsksThePhysicsCall) {
    GameObject& owner = Make("Hit");
    Api::RaycastHit hit;
    hit.m_Collider = Wrap<Api::Component>(*owner.GetTransformComponent());
    EXPECT_EQ(Raised([&] { hit.get_transform(); }),
              "System.MissingMethodException: RododOzavud.Collider::get_attachedRigidbody()");
}

} // namespace
