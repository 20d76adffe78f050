#include "Runtime/ScriptingApi/Bindings/MathBindings.h"

#include "Tests/Support/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

using namespace ScriptingApiTest;
namespace Api = RododOzavud;

namespace {

class MathTypesTest : public ScriptingApiFixture {};

void ExpectNear(Api::Vector3 actual, Api::Vector3 expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST_F(MathTypesTest, NormalisationThresholdIsExclusive) {
    const Api::Vector3 below = Api::Vector3{1e-05f, 0.0f, 0.0f}.get_normalized();
    EXPECT_EQ(below.x, 0.0f);
    const Api::Vector3 above = Api::Vector3{2e-05f, 0.0f, 0.0f}.get_normalized();
    EXPECT_EQ(above.x, 1.0f);
    Api::Vector2 flat{1e-05f, 0.0f};
    flat.Normalize();
    EXPECT_EQ(flat.x, 0.0f);
}

TEST_F(MathTypesTest, EqualityToleranceAndNotANumber) {
    EXPECT_FALSE(Api::Vector2::op_Equality({0.0f, 0.0f}, {1e-05f, 0.0f}));
    EXPECT_TRUE(Api::Vector2::op_Inequality({0.0f, 0.0f}, {1e-05f, 0.0f}));
    EXPECT_TRUE(Api::Vector2::op_Equality({0.0f, 0.0f}, {9e-06f, 0.0f}));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(Api::Vector2::op_Equality({nan, 0.0f}, {nan, 0.0f}));
    EXPECT_FALSE(Api::Vector2::op_Inequality({nan, 0.0f}, {nan, 0.0f}));
    EXPECT_FALSE(Api::Vector3::op_Equality({0.0f, nan, 0.0f}, {0.0f, nan, 0.0f}));
    EXPECT_FALSE(Api::Vector3::op_Inequality({0.0f, nan, 0.0f}, {0.0f, nan, 0.0f}));

    const Api::Vector3 a{nan, 1.0f, -0.0f};
    EXPECT_TRUE(a.Equals(System::Box<Api::Vector3>::New(Api::Vector3{nan, 1.0f, 0.0f})));
    EXPECT_FALSE(a.Equals(System::Box<Api::Vector4>::New(Api::Vector4{nan, 1.0f, 0.0f, 0.0f})));
    EXPECT_FALSE(a.Equals(nullptr));
}

TEST_F(MathTypesTest, IndexersRaiseOutsideTheirRange) {
    Api::Vector3 v{1.0f, 2.0f, 3.0f};
    EXPECT_EQ(Raised([&] { v.get_Item(3); }), "System.IndexOutOfRangeException: Invalid Vector3 index!");
    EXPECT_EQ(Raised([&] { v.set_Item(-1, 5.0f); }), "System.IndexOutOfRangeException: Invalid Vector3 index!");
    EXPECT_EQ(v.z, 3.0f);
    Api::Vector4 w{1.0f, 2.0f, 3.0f, 4.0f};
    EXPECT_EQ(w.get_Item(3), 4.0f);
    Api::Vector2 flat{1.0f, 2.0f};
    EXPECT_EQ(Raised([&] { flat.get_Item(2); }), "System.IndexOutOfRangeException: Invalid Vector2 index!");
}

TEST_F(MathTypesTest, LerpClampsItsParameter) {
    const Api::Vector3 a{1.0f, 2.0f, 3.0f}, b{5.0f, 6.0f, 7.0f};
    ExpectNear(Api::Vector3::Lerp(a, b, 2.0f), b, 0.0f);
    ExpectNear(Api::Vector3::Lerp(a, b, -1.0f), a, 0.0f);
    const Api::Vector3 nan = Api::Vector3::Lerp(a, b, std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(std::isnan(nan.x) && std::isnan(nan.y) && std::isnan(nan.z));
}

TEST_F(MathTypesTest, HashesAndTexts) {
    const Api::Vector3 v{1.0f, -2.0f, 3.5f};
    const int32_t expected = std::bit_cast<int32_t>(1.0f) ^ static_cast<int32_t>(std::bit_cast<uint32_t>(-2.0f) << 2) ^
                             (std::bit_cast<int32_t>(3.5f) >> 2);
    EXPECT_EQ(v.GetHashCode(), expected);
    EXPECT_EQ(System::String::ToUtf8(v.ToString()), "(1.0, -2.0, 3.5)");
    EXPECT_EQ(System::String::ToUtf8(Api::Quaternion::get_identity().ToString()), "(0.0, 0.0, 0.0, 1.0)");
}

TEST_F(MathTypesTest, QuaternionProductAndRotation) {
    const Api::Quaternion quarter = Api::Quaternion::AngleAxis(90.0f, {0.0f, 1.0f, 0.0f});
    const Api::Quaternion half = Api::Quaternion::op_Multiply(quarter, quarter);
    ExpectNear(Api::Quaternion::op_Multiply(half, Api::Vector3{1.0f, 0.0f, 0.0f}), {-1.0f, 0.0f, 0.0f}, 1e-6f);
    ExpectNear(Api::Quaternion::op_Multiply(quarter, Api::Vector3{0.0f, 0.0f, 1.0f}), {1.0f, 0.0f, 0.0f}, 1e-6f);
    const Api::Quaternion negated{-quarter.x, -quarter.y, -quarter.z, -quarter.w};
    EXPECT_TRUE(Api::Quaternion::op_Inequality(quarter, negated));
    EXPECT_FALSE(Api::Quaternion::op_Inequality(quarter, quarter));
}

TEST_F(MathTypesTest, AngleAxisFallsBackToIdentityAndNormalisesTheAxis) {
    const Api::Quaternion none = Api::Quaternion::AngleAxis(90.0f, {0.0f, 0.0f, 0.0f});
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.w, 1.0f);
    const Api::Quaternion turn = Api::Quaternion::AngleAxis(180.0f, {0.0f, 2.0f, 0.0f});
    EXPECT_EQ(turn.x, 0.0f);
    EXPECT_EQ(turn.y, 1.0f);
    EXPECT_EQ(turn.z, 0.0f);
    EXPECT_EQ(turn.w, std::cos(3.1415927f * 0.5f));
}

TEST_F(MathTypesTest, InverseOnlyConjugates) {
    const Api::Quaternion inverse = Api::Quaternion::Inverse({0.0f, 0.0f, 0.0f, 2.0f});
    EXPECT_TRUE(std::signbit(inverse.x) && std::signbit(inverse.y) && std::signbit(inverse.z));
    EXPECT_EQ(inverse.w, 2.0f);
}

TEST_F(MathTypesTest, LookRotationFallbacks) {
    TestSupport::LogCapture log;
    const Api::Quaternion zero = Api::Quaternion::LookRotation({0.0f, 0.0f, 0.0f});
    EXPECT_EQ(log.Count("Look rotation viewing vector is zero"), 1u);
    EXPECT_EQ(zero.w, 1.0f);
    log.Clear();
    const Api::Quaternion up = Api::Quaternion::LookRotation({0.0f, 5.0f, 0.0f});
    ExpectNear(Api::Quaternion::op_Multiply(up, Api::Vector3{0.0f, 0.0f, 1.0f}), {0.0f, 1.0f, 0.0f}, 1e-6f);
    EXPECT_TRUE(log.Messages().empty());
}

TEST_F(MathTypesTest, EulerAnglesComeBackInRange) {
    const Api::Vector3 tilted = Api::Quaternion::AngleAxis(-10.0f, {1.0f, 0.0f, 0.0f}).get_eulerAngles();
    ExpectNear(tilted, {350.0f, 0.0f, 0.0f}, 1e-3f);
    ExpectNear(Api::Quaternion::get_identity().get_eulerAngles(), {0.0f, 0.0f, 0.0f}, 0.0f);
    const Api::Vector3 turned = Api::Quaternion::Euler(0.0f, -90.0f, 0.0f).get_eulerAngles();
    ExpectNear(turned, {0.0f, 270.0f, 0.0f}, 1e-3f);
    ExpectNear(Api::Quaternion::Euler(Api::Vector3{30.0f, 40.0f, 50.0f}).get_eulerAngles(), {30.0f, 40.0f, 50.0f},
               1e-3f);
    // Not normalised on the way in: the length is divided out first.
    const Api::Quaternion q = Api::Quaternion::AngleAxis(30.0f, {0.0f, 0.0f, 1.0f});
    ExpectNear(Api::Quaternion{q.x * 3.0f, q.y * 3.0f, q.z * 3.0f, q.w * 3.0f}.get_eulerAngles(), {0.0f, 0.0f, 30.0f},
               1e-3f);
}

TEST_F(MathTypesTest, MatrixCalls) {
    const Api::Matrix4x4 zero{};
    const Api::Matrix4x4 inverseOfZero = Api::Matrix4x4::Inverse(zero);
    for (float element : inverseOfZero.m) {
        EXPECT_EQ(element, 0.0f);
    }

    const Api::Matrix4x4 trs =
        Api::Matrix4x4::TRS({1.0f, 2.0f, 3.0f}, Api::Quaternion::get_identity(), {2.0f, 3.0f, 4.0f});
    const float expected[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(trs.m[i], expected[i]) << i;
    }
    const Api::Matrix4x4 inverse = Api::Matrix4x4::Inverse(trs);
    EXPECT_FLOAT_EQ(inverse.m[0], 0.5f);
    EXPECT_FLOAT_EQ(inverse.m[12], -0.5f);

    const Api::Matrix4x4 ortho = Api::Matrix4x4::Ortho(-2.0f, 2.0f, -1.0f, 1.0f, 0.5f, 10.5f);
    EXPECT_EQ(ortho.m[0], 0.5f);
    EXPECT_EQ(ortho.m[5], 1.0f);
    EXPECT_EQ(ortho.m[10], -0.2f);
    EXPECT_EQ(ortho.m[12], -0.0f);
    EXPECT_EQ(ortho.m[14], -11.0f / 10.0f);
    EXPECT_EQ(ortho.m[15], 1.0f);
    EXPECT_EQ(ortho.m[1], 0.0f);
}

TEST_F(MathTypesTest, ValueTypesAreRegisteredWithTheirMembers) {
    for (const char* name : {"Vector2", "Vector3", "Vector4", "Quaternion", "Matrix4x4"}) {
        ScriptClass* klass = ScriptImage::Load("RododOzavud")->FindClass("RododOzavud", name);
        ASSERT_NE(klass, nullptr) << name;
        EXPECT_TRUE(klass->IsValueType()) << name;
    }
    EXPECT_EQ(ScriptClassOf<Api::Vector3>()->GetInstanceSize(), 12u);
    EXPECT_EQ(ScriptClassOf<Api::Matrix4x4>()->GetInstanceSize(), 64u);
}

} // namespace

namespace {

// The members that take or give vectors are registered once the value types exist.
TEST_F(MathTypesTest, MembersWithValueTypesAreRegistered) {
    EXPECT_NE(Api::Object::StaticClass()->FindMethod("Instantiate", 3), nullptr);
    ScriptClass* hit = Api::ControllerColliderHit::StaticClass();
    for (const char* getter : {"get_point", "get_normal", "get_moveDirection"}) {
        EXPECT_NE(hit->FindMethod(getter, 0), nullptr) << getter;
    }
    EXPECT_NE(Api::Transform::StaticClass()->FindMethod("get_position", 0), nullptr);
}

} // namespace
