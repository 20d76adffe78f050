#include "Runtime/ScriptingApi/Bindings/RectTransformBindings.h"

#include "Runtime/Transform/RectTransform.h"
#include "Tests/Support/ScriptingApiFixture.h"

#include <gtest/gtest.h>

using namespace ScriptingApiTest;
namespace Api = RododOzavud;

namespace {

class RectTransformApiTest : public ScriptingApiFixture {
protected:
    Api::RectTransform* MakeRect(const char* name, Api::Transform* parent = nullptr) {
        ::Transform* parentNative = parent != nullptr ? static_cast<::Transform*>(parent->m_CachedPtr) : nullptr;
        ::Transform& made = TestSupport::MakeGameObject(name, parentNative, ::RectTransform::kClassID);
        Keep(made.GetGameObject());
        return Wrap<Api::RectTransform>(made);
    }
    static void ExpectVector(Api::Vector2 actual, float x, float y) {
        EXPECT_FLOAT_EQ(actual.x, x);
        EXPECT_FLOAT_EQ(actual.y, y);
    }
};

TEST_F(RectTransformApiTest, SettersIgnoreChangesWithinTheTolerance) {
    Api::RectTransform* rect = MakeRect("Tolerance");
    struct Case {
        Api::Vector2 from, to;
        bool stored;
    };
    const Case cases[] = {
        {{100.0f, 50.0f}, {100.00005f, 50.0f}, false},
        {{0.0f, 0.0f}, {0.00005f, 0.0f}, false},
        {{100000.0f, 0.0f}, {100000.05f, 0.0f}, false},
        {{100000.0f, 0.0f}, {100000.2f, 0.0f}, true},
    };
    for (const Case& c : cases) {
        rect->set_sizeDelta(c.from);
        rect->set_sizeDelta(c.to);
        EXPECT_EQ(rect->get_sizeDelta().x, c.stored ? c.to.x : c.from.x) << c.to.x;
    }
}

TEST_F(RectTransformApiTest, OffsetsMoveSizeAndPosition) {
    Api::RectTransform* rect = MakeRect("Offsets");
    rect->set_pivot({0.5f, 0.5f});
    rect->set_sizeDelta({100.0f, 50.0f});
    rect->set_anchoredPosition({0.0f, 0.0f});
    rect->set_offsetMin({-40.0f, -25.0f});
    ExpectVector(rect->get_sizeDelta(), 90.0f, 50.0f);
    ExpectVector(rect->get_anchoredPosition(), 5.0f, 0.0f);
    rect->set_offsetMax({55.0f, 25.0f});
    ExpectVector(rect->get_sizeDelta(), 95.0f, 50.0f);
    ExpectVector(rect->get_anchoredPosition(), 7.5f, 0.0f);
}

TEST_F(RectTransformApiTest, InsetFromParentEdge) {
    Api::RectTransform* rect = MakeRect("Inset");
    rect->set_pivot({0.0f, 0.5f});
    rect->SetInsetAndSizeFromParentEdge(2, 10.0f, 30.0f);
    EXPECT_EQ(rect->get_anchorMin().y, 1.0f);
    EXPECT_EQ(rect->get_anchorMax().y, 1.0f);
    EXPECT_EQ(rect->get_sizeDelta().y, 30.0f);
    EXPECT_EQ(rect->get_anchoredPosition().y, -25.0f);
    rect->SetInsetAndSizeFromParentEdge(0, 10.0f, 30.0f);
    EXPECT_EQ(rect->get_anchoredPosition().x, 10.0f);
    EXPECT_EQ(Raised([&] { rect->SetSizeWithCurrentAnchors(2, 1.0f); }),
              "System.IndexOutOfRangeException: Invalid Vector2 index!");
}

TEST_F(RectTransformApiTest, ParentSizeAndAnchoredSize) {
    Api::RectTransform* parent = MakeRect("Canvas");
    parent->set_sizeDelta({200.0f, 100.0f});
    Api::RectTransform* child = MakeRect("Panel", parent);
    child->set_anchorMin({0.0f, 0.0f});
    child->set_anchorMax({0.5f, 1.0f});
    ExpectVector(child->GetParentSize(), 200.0f, 100.0f);
    child->SetSizeWithCurrentAnchors(0, 150.0f);
    EXPECT_FLOAT_EQ(child->get_sizeDelta().x, 50.0f);
    EXPECT_FLOAT_EQ(child->get_rect().width, 150.0f);

    GameObject& plain = Make("Plain");
    Api::RectTransform* under = MakeRect("Under", Wrap<Api::Transform>(*plain.GetTransformComponent()));
    ExpectVector(under->GetParentSize(), 0.0f, 0.0f);
}

TEST_F(RectTransformApiTest, CornersNeedFourSlots) {
    Api::RectTransform* rect = MakeRect("Corners");
    rect->set_sizeDelta({20.0f, 10.0f});
    auto* short3 = System::ArrayOf<Api::Vector3>::New(3);
    (*short3)[0] = {7.0f, 7.0f, 7.0f};
    TestSupport::LogCapture log;
    rect->GetLocalCorners(short3);
    EXPECT_EQ(log.Count("GetLocalCorners"), 1u);
    EXPECT_EQ((*short3)[0].x, 7.0f);
    rect->GetWorldCorners(nullptr);
    EXPECT_EQ(log.Count("GetWorldCorners"), 1u);

    auto* corners = System::ArrayOf<Api::Vector3>::New(4);
    rect->GetLocalCorners(corners);
    EXPECT_EQ((*corners)[0].x, -10.0f);
    EXPECT_EQ((*corners)[1].y, 5.0f);
    EXPECT_EQ((*corners)[2].x, 10.0f);
    EXPECT_EQ((*corners)[3].y, -5.0f);
    rect->set_position({100.0f, 0.0f, 0.0f});
    rect->GetWorldCorners(corners);
    EXPECT_EQ((*corners)[0].x, 90.0f);
}

TEST_F(RectTransformApiTest, FlipWithKeptPositioningTurnsOnlyPivots) {
    Api::RectTransform* rect = MakeRect("Flip");
    Api::RectTransform* child = MakeRect("FlipChild", rect);
    for (Api::RectTransform* r : {rect, child}) {
        r->set_pivot({0.25f, 0.5f});
        r->set_anchoredPosition({3.0f, 4.0f});
        r->set_anchorMin({0.1f, 0.0f});
    }
    Api::RectTransformUtility::FlipLayoutOnAxis(rect, 0, true, true);
    EXPECT_FLOAT_EQ(rect->get_pivot().x, 0.75f);
    EXPECT_FLOAT_EQ(rect->get_anchoredPosition().x, 3.0f);
    // The children are flipped in full.
    EXPECT_FLOAT_EQ(child->get_pivot().x, 0.75f);
    EXPECT_FLOAT_EQ(child->get_anchoredPosition().x, -3.0f);
    EXPECT_FLOAT_EQ(child->get_anchorMax().x, 0.9f);

    Api::RectTransformUtility::FlipLayoutAxes(rect, false, false);
    EXPECT_FLOAT_EQ(rect->get_anchoredPosition().x, 4.0f);
    EXPECT_FLOAT_EQ(rect->get_pivot().y, 0.75f);
    Api::RectTransformUtility::FlipLayoutOnAxis(nullptr, 0, false, true);
}

TEST_F(RectTransformApiTest, ScreenPointsWithoutACamera) {
    const Api::Ray ray = Api::RectTransformUtility::ScreenPointToRay(nullptr, {3.0f, 4.0f});
    EXPECT_EQ(ray.m_Origin.z, -100.0f);
    EXPECT_EQ(ray.m_Origin.x, 3.0f);
    EXPECT_EQ(ray.m_Direction.z, 1.0f);
    const Api::Vector2 screen = Api::RectTransformUtility::WorldToScreenPoint(nullptr, {5.0f, 6.0f, 7.0f});
    ExpectVector(screen, 5.0f, 6.0f);

    Api::RectTransform* rect = MakeRect("Screen");
    rect->set_position({10.0f, 20.0f, 0.0f});
    Api::Vector2 local{9.0f, 9.0f};
    EXPECT_TRUE(Api::RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, {12.0f, 23.0f}, nullptr, local));
    ExpectVector(local, 2.0f, 3.0f);

    // Turned edge-on to the screen ray (this rotation maps z onto x exactly): no hit.
    rect->set_rotation({0.5f, 0.5f, 0.5f, 0.5f});
    EXPECT_FALSE(Api::RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, {12.0f, 23.0f}, nullptr, local));
    ExpectVector(local, 0.0f, 0.0f);
    EXPECT_EQ(Raised([&] {
                  Api::Vector3 world;
                  Api::RectTransformUtility::ScreenPointToWorldPointInRectangle(nullptr, {0, 0}, nullptr, world);
              }).rfind("System.NullReferenceException", 0),
              0u);
}

TEST_F(RectTransformApiTest, ReapplyDrivenPropertiesReachesItsHandlers) {
    Api::RectTransform* rect = MakeRect("Driven");
    static int calls = 0;
    static Api::RectTransform* seen = nullptr;
    calls = 0;
    auto* handler = Api::RectTransform::ReapplyDrivenProperties::New([](Api::RectTransform* driven) {
        ++calls;
        seen = driven;
    });
    Api::RectTransform::SendReapplyDrivenProperties(rect); // no handler: nothing
    Api::RectTransform::add_reapplyDrivenProperties(handler);
    Api::RectTransform::SendReapplyDrivenProperties(rect);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, rect);
    Api::RectTransform::remove_reapplyDrivenProperties(handler);
    Api::RectTransform::SendReapplyDrivenProperties(rect);
    EXPECT_EQ(calls, 1);
}

TEST_F(RectTransformApiTest, SettingTheCurrentPositionChangesNothing) {
    Api::RectTransform* rect = MakeRect("Same");
    rect->set_anchoredPosition({5.0f, 5.0f});
    rect->set_hasChanged(false);
    rect->set_anchoredPosition({5.0f, 5.0f});
    EXPECT_FALSE(rect->get_hasChanged());
    EXPECT_EQ(rect->get_anchoredPosition3D().x, 5.0f);
}

} // namespace

namespace {

TEST_F(RectTransformApiTest, VertexDefaultsAndTracker) {
    const Api::UIVertex& v = Api::UIVertex::simpleVert;
    EXPECT_EQ(v.color.a, 255);
    EXPECT_EQ(v.normal.z, -1.0f);
    EXPECT_EQ(v.tangent.x, 1.0f);
    EXPECT_EQ(v.tangent.w, -1.0f);
    EXPECT_EQ(v.uv0.x, 0.0f);
    EXPECT_NE(ScriptClassOf<Api::DrivenRectTracker>()->FindMethod("Add", 3), nullptr);
}

} // namespace
