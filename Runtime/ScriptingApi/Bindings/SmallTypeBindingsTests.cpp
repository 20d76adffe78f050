#include "Runtime/ScriptingApi/Bindings/SmallTypeBindings.h"

#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/ScriptingApi/ScriptSide/MarshalledRecords.h"

#include "Runtime/Utilities/RandomState.h"
#include "Tests/Support/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <cstring>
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

// The registered member of an engine value type, called through its entry on a boxed value.
System::Object* CallRegisteredOnBox(const char* className, const char* method, System::Object* boxed,
                                    void** arguments = nullptr, int32_t count = 0) {
    ScriptClass* klass = ScriptImage::Load("RododOzavud")->FindClass("RododOzavud", className);
    ScriptMethod* found = klass->FindMethod(method, count, ScriptMethodFilter::kInstanceOnly);
    EXPECT_TRUE(found != nullptr && found->HasBoxedEntry()) << className << "." << method;
    return found->InvokeOnBoxed(boxed, arguments, nullptr);
}

TEST_F(SmallTypesTest, InstanceMembersRunOnTheValueInsideABox) {
    // In place: the box holds the changed value afterwards.
    auto* vector = System::Box<Api::Vector3>::New({3.0f, 0.0f, 4.0f});
    CallRegisteredOnBox("Vector3", "Normalize", vector);
    EXPECT_EQ(vector->Value().x, 0.6f);
    EXPECT_EQ(vector->Value().z, 0.8f);

    float x = 7.0f;
    void* setX[] = {&x};
    auto* rect = System::Box<Api::Rect>::New({1.0f, 2.0f, 3.0f, 4.0f});
    CallRegisteredOnBox("Rect", "set_x", rect, setX, 1);
    EXPECT_EQ(rect->Value().x, 7.0f);
    auto* yMax = CallRegisteredOnBox("Rect", "get_yMax", rect);
    EXPECT_EQ(static_cast<System::Box<float>*>(yMax)->Value(), 6.0f);

    auto* limit = System::Box<Api::HumanLimit>::New({});
    bool on = true;
    void* setOn[] = {&on};
    CallRegisteredOnBox("HumanLimit", "set_useDefaultValues", limit, setOn, 1);
    EXPECT_EQ(limit->Value().m_UseDefaultValues, 1);

    EXPECT_EQ(Utf8(static_cast<System::String*>(
                  CallRegisteredOnBox("Color32", "ToString", System::Box<Api::Color32>::New({1, 2, 3, 4})))),
              "RGBA(1, 2, 3, 4)");

    EXPECT_EQ(Raised([] { CallRegisteredOnBox("Vector3", "Normalize", nullptr); }),
              "System.NullReferenceException: Exception of type 'System.NullReferenceException' was thrown.");
    EXPECT_EQ(Raised([] {
                  CallRegisteredOnBox("Vector3", "Normalize", System::Box<Api::Vector2>::New({}));
              }).rfind("System.InvalidCastException", 0),
              0u);
}

TEST_F(SmallTypesTest, BoxedValuesPrintThroughTheirOwnToString) {
    EXPECT_EQ(Utf8(System::Box<Api::Vector3>::New({1.0f, 2.0f, 3.0f})->ToString()), "(1.0, 2.0, 3.0)");
    Api::Bounds box;
    box.Construct({1.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f});
    EXPECT_EQ(Utf8(box.ToString()), "Center: (1.0, 0.0, 0.0), Extents: (1.0, 1.0, 1.0)");
    // A value type without a ToString of its own still prints its class name.
    EXPECT_EQ(Utf8(System::Box<Api::UILineInfo>::New({})->ToString()), "RododOzavud.UILineInfo");
}

TEST_F(SmallTypesTest, HostDataCrossesAsUtf8CopiesFreedAfterTheCall) {
    auto* host = new Api::HostData();
    host->set_useNat(true);
    host->m_GameType = Text("r\u00e9ce");
    host->m_ConnectedPlayers = 3;
    host->m_PlayerLimit = 8;
    host->m_IP = System::ArrayOf<System::String*>::New(3);
    (*host->m_IP)[0] = Text("10.0.0.1");
    (*host->m_IP)[2] = Text("10.0.0.3"); // the null entry in between must not end the list
    host->m_Port = 25000;
    host->m_GUID = Text("1234");

    const size_t before = GetMemoryManager().GetTotalAllocatedMemory();
    {
        Api::ScopedNativeCopy<Api::HostDataNative> copy(static_cast<const Api::HostData*>(host));
        const Api::HostDataNative& native = copy.Get();
        EXPECT_EQ(native.useNat, 1);
        EXPECT_STREQ(native.gameType, "r\u00e9ce");
        EXPECT_EQ(native.gameName, nullptr);
        EXPECT_EQ(native.playerLimit, 8);
        ASSERT_NE(native.ip, nullptr);
        EXPECT_STREQ(native.ip[0], "10.0.0.1");
        EXPECT_STREQ(native.ip[1], "");
        EXPECT_STREQ(native.ip[2], "10.0.0.3");
        EXPECT_EQ(native.ip[3], nullptr);
        EXPECT_EQ(native.port, 25000);

        Api::HostData* back = Api::MarshalFromNative(native);
        EXPECT_TRUE(back->get_useNat());
        EXPECT_FALSE(back->get_passwordProtected());
        EXPECT_EQ(Utf8(back->get_gameType()), "r\u00e9ce");
        EXPECT_EQ(back->get_comment(), nullptr);
        ASSERT_EQ(System::Array::GetLength(back->get_ip()), 3u);
        EXPECT_EQ(Utf8((*back->get_ip())[2]), "10.0.0.3");
        EXPECT_EQ(Utf8(back->get_guid()), "1234");
    }
    EXPECT_EQ(GetMemoryManager().GetTotalAllocatedMemory(), before);

    Api::HostDataNative empty;
    Api::MarshalToNative(static_cast<const Api::HostData*>(nullptr), empty);
    EXPECT_EQ(empty.ip, nullptr);
    Api::CleanupNative(empty);
}

TEST_F(SmallTypesTest, HumanBoneCopiesItsNamesAndItsLimitMemberwise) {
    Api::HumanBone bone;
    bone.set_boneName(Text("mixamorig:Hips"));
    bone.limit.set_min({-10.0f, -20.0f, -30.0f});
    bone.limit.set_axisLength(0.25f);
    bone.limit.set_useDefaultValues(true);
    Api::ScopedNativeCopy<Api::HumanBoneNative> copy(bone);
    EXPECT_STREQ(copy.Get().boneName, "mixamorig:Hips");
    EXPECT_EQ(copy.Get().humanName, nullptr);
    EXPECT_EQ(std::memcmp(&copy.Get().limit, &bone.limit, sizeof(Api::HumanLimit)), 0);
    const Api::HumanBone back = Api::MarshalFromNative(copy.Get());
    EXPECT_EQ(Utf8(back.get_boneName()), "mixamorig:Hips");
    EXPECT_EQ(back.limit.get_min().y, -20.0f);
    EXPECT_EQ(back.limit.m_UseDefaultValues, 1);
}

} // namespace
