#include "Runtime/ScriptingApi/Bindings/SmallTypeBindings.h"

#include "Runtime/Utilities/RandomState.h"
#include "Tests/Support/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

using namespace ScriptingApiTest;
namespace Api = RododOzavud;

namespace {

class SmallTypesTest : public ScriptingApiFixture {};

std::string Utf8(System::String* text) {
    return System::String::ToUtf8(text);
}

TEST_F(SmallTypesTest, RectEdgesAndOverlaps) {
    const Api::Rect r{1.0f, 2.0f, 3.0f, 4.0f};
    EXPECT_TRUE(r.Contains(Api::Vector2{1.0f, 2.0f}));
    EXPECT_FALSE(r.Contains(Api::Vector2{4.0f, 2.0f}));
    EXPECT_TRUE(r.Contains(Api::Vector3{1.5f, 2.5f, 100.0f}));

    EXPECT_FALSE(r.Overlaps({4.0f, 2.0f, 1.0f, 1.0f})); // only the edge is shared
    EXPECT_TRUE(r.Overlaps({3.9f, 2.0f, 1.0f, 1.0f}));
    const Api::Rect inverted{10.0f, 10.0f, -20.0f, -20.0f};
    EXPECT_FALSE(inverted.Overlaps(r));
    EXPECT_TRUE(inverted.Overlaps(r, true));
    const Api::Rect ordered = Api::Rect::OrderMinMax(inverted);
    EXPECT_EQ(ordered.x, -10.0f);
    EXPECT_EQ(ordered.width, 20.0f);

    Api::Rect moved = r;
    moved.set_xMin(0.0f);
    EXPECT_EQ(moved.get_xMax(), 4.0f);
    moved.set_yMax(10.0f);
    EXPECT_EQ(moved.height, 8.0f);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(Api::Rect::op_Equality({nan, 0, 0, 0}, {nan, 0, 0, 0}));
    const Api::Rect holdsNan{nan, 0, 0, 0};
    EXPECT_TRUE(holdsNan.Equals(System::Box<Api::Rect>::New(holdsNan)));
}

TEST_F(SmallTypesTest, BoundsAndRay) {
    Api::Bounds box;
    box.Construct({0.0f, 0.0f, 0.0f}, {2.0f, 4.0f, 6.0f});
    EXPECT_EQ(box.get_max().z, 3.0f);
    const Api::Bounds before = box;
    box.Encapsulate({0.5f, 0.5f, 0.5f});
    EXPECT_TRUE(Api::Bounds::op_Equality(before, box));
    box.Encapsulate({5.0f, 0.0f, 0.0f});
    EXPECT_EQ(box.get_min().x, -1.0f);
    EXPECT_EQ(box.get_max().x, 5.0f);
    EXPECT_EQ(box.m_Center.x, 2.0f);

    Api::Ray ray;
    ray.Construct({1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    EXPECT_EQ(ray.get_direction().x, 0.0f);
    ray.Construct({1.0f, 0.0f, 0.0f}, {0.0f, 3.0f, 0.0f});
    EXPECT_EQ(ray.GetPoint(2.0f).y, 2.0f);
    EXPECT_EQ(Utf8(ray.ToString()), "Origin: (1.0, 0.0, 0.0), Dir: (0.0, 1.0, 0.0)");
}

TEST_F(SmallTypesTest, ColourConversions) {
    const Api::Color32 c = Api::Color32::op_Implicit_from_Color({0.999f, 1.5f, -1.0f, 1.0f});
    EXPECT_EQ(c.r, 254);
    EXPECT_EQ(c.g, 255);
    EXPECT_EQ(c.b, 0);
    EXPECT_EQ(c.a, 255);
    EXPECT_EQ(Api::Color::op_Implicit_from_Color32({255, 0, 0, 255}).r, 1.0f);
    EXPECT_EQ(Utf8(Api::Color::ToHexRGBA({1.0f, 0.0f, 0.5f, 1.0f})), "FF007FFF");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(Api::Color::op_Inequality({nan, 0, 0, 0}, {nan, 0, 0, 0}));
    EXPECT_EQ(Api::Color::Lerp(Api::Color::get_black(), Api::Color::get_white(), 2.0f).g, 1.0f);
}

TEST_F(SmallTypesTest, HashTextIsTheBytesInMemoryOrder) {
    EXPECT_EQ(Utf8(Api::Hash128{1, 0, 0, 0}.ToString()), "01" + std::string(30, '0'));
    EXPECT_EQ(Utf8(Api::Hash128{0x04030201u, 0, 0, 0xA0000000u}.ToString()), "01020304" + std::string(22, '0') + "a0");
    EXPECT_EQ(Api::Hash128({1, 2, 4, 8}).GetHashCode(), 15);
}

TEST_F(SmallTypesTest, LayerLookupIsExact) {
    m_Tags->RegisterLayer(9, "Ground");
    EXPECT_EQ(Api::LayerMask::NameToLayer(Text("Ground")), 9);
    EXPECT_EQ(Api::LayerMask::NameToLayer(Text("ground")), -1);
}

TEST_F(SmallTypesTest, IntegerRange) {
    RandomState& state = GetRandomState();
    SeedRandomState(state, 1234);
    const RandomState before = state;
    EXPECT_EQ(Api::Random::Range(5, 5), 5);
    EXPECT_EQ(state.w, before.w);
    EXPECT_EQ(state.x, before.x);

    std::set<int32_t> downward;
    for (int i = 0; i < 400; ++i) {
        downward.insert(Api::Random::Range(10, 0));
        EXPECT_EQ(Api::Random::Range(0, 1), 0);
    }
    EXPECT_EQ(*downward.begin(), 1);
    EXPECT_EQ(*downward.rbegin(), 10);
    EXPECT_EQ(downward.size(), 10u);
}

TEST_F(SmallTypesTest, FloatDrawsReachBothEnds) {
    RandomState& state = GetRandomState();
    // The next draw is the new w: with x = y = z = 0 it is w ^ (w >> 19).
    state = {0, 0, 0, 0x7FFFFFu};
    EXPECT_EQ(Api::Random::get_value(), static_cast<float>(0x7FFFFFu ^ (0x7FFFFFu >> 19)) * 1.1920930e-07f);
    state = {0, 0, 0, 0};                            // stays zero: every draw is 0
    EXPECT_EQ(Api::Random::Range(2.0f, 7.0f), 7.0f); // f = 0 gives max
}

} // namespace

namespace {

Api::Ray MakeRay(Api::Vector3 origin, Api::Vector3 direction) {
    Api::Ray ray;
    ray.Construct(origin, direction);
    return ray;
}

TEST_F(SmallTypesTest, PlaneFromNormalAndPoint) {
    Api::Plane plane;
    plane.Construct({0.0f, 0.0f, 2.0f}, {0.0f, 0.0f, 1.0f});
    EXPECT_EQ(plane.get_normal().z, 1.0f);
    EXPECT_EQ(plane.get_distance(), -2.0f);

    // The entry on a boxed plane runs on the stored value.
    auto* boxed = System::Box<Api::Plane>::New(Api::Plane{});
    Api::CallOnBoxed<&Api::Plane::Construct, Api::Plane>(boxed, Api::Vector3{0.0f, 0.0f, 1.0f},
                                                         Api::Vector3{0.0f, 0.0f, 5.0f});
    EXPECT_EQ((Api::CallOnBoxed<&Api::Plane::get_distance, Api::Plane>(boxed)), -5.0f);
    EXPECT_EQ(Raised([] { Api::CallOnBoxed<&Api::Plane::get_distance, Api::Plane>(nullptr); }),
              "System.NullReferenceException: Exception of type 'System.NullReferenceException' was thrown.");
}

TEST_F(SmallTypesTest, PlaneRaycast) {
    Api::Plane plane;
    plane.Construct({0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 5.0f});
    struct Case {
        Api::Vector3 origin, direction;
        bool hit;
        float enter;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1}, true, 5.0f},
        {{0, 0, 0}, {0, 0, -1}, false, -5.0f},
        {{0, 0, 0}, {1, 0, 0}, false, 0.0f},
        {{0, 0, 5}, {0, 0, 1}, false, 0.0f}, // starts on the plane: not strictly ahead
    };
    for (const Case& c : cases) {
        float enter = 123.0f;
        EXPECT_EQ(plane.Raycast(MakeRay(c.origin, c.direction), enter), c.hit) << c.direction.z;
        EXPECT_EQ(enter, c.enter) << c.direction.z;
    }

    Api::Plane degenerate;
    degenerate.Construct({0.0f, 0.0f, 1e-05f}, {0.0f, 0.0f, 5.0f});
    EXPECT_EQ(degenerate.get_normal().z, 0.0f);
    for (const Case& c : cases) {
        float enter = 123.0f;
        EXPECT_FALSE(degenerate.Raycast(MakeRay(c.origin, c.direction), enter));
        EXPECT_EQ(enter, 0.0f);
    }
}

TEST_F(SmallTypesTest, KeyframeKeepsNoTangentMode) {
    Api::Keyframe key;
    key.Construct(1.0f, 2.0f, 3.0f, 4.0f);
    key.Construct(5.0f, 6.0f);
    EXPECT_EQ(key.get_inTangent(), 0.0f);
    EXPECT_EQ(key.get_outTangent(), 0.0f);
    key.set_tangentMode(7);
    EXPECT_EQ(key.get_tangentMode(), 0);
    const float* floats = reinterpret_cast<const float*>(&key);
    EXPECT_EQ(floats[0], 5.0f);
    EXPECT_EQ(floats[1], 6.0f);
}

} // namespace
