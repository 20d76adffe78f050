#include "Runtime/Transform/RectTransform.h"

#include "Runtime/Objects/MessageHandler.h"
#include "Tests/Support/GameObjectBuilder.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ObjectModel.h"

#include <gtest/gtest.h>

namespace {

RectTransform& MakeRect(const char* name, Transform* parent = nullptr) {
    return static_cast<RectTransform&>(TestSupport::MakeGameObject(name, parent, RectTransform::kClassID));
}

void ExpectRect(const RectTransform::Rect& r, float x, float y, float w, float h) {
    EXPECT_FLOAT_EQ(r.x, x);
    EXPECT_FLOAT_EQ(r.y, y);
    EXPECT_FLOAT_EQ(r.width, w);
    EXPECT_FLOAT_EQ(r.height, h);
}

} // namespace

TEST(RectTransform, LayoutFollowsTheParentRectangle) {
    TestSupport::EnsureObjectModel();
    RectTransform& parent = MakeRect("Canvas");
    ExpectRect(parent.GetRect(), -50, -50, 100, 100);
    RectTransform& child = MakeRect("Panel", &parent);
    ExpectRect(child.GetRect(), -50, -50, 100, 100);
    EXPECT_EQ(child.GetLocalPosition().x, 0.0f);

    // Stretched over the parent with the pivot off-centre: same size, pivot point in the parent's space.
    child.SetAnchorMin({0, 0});
    child.SetAnchorMax({1, 1});
    child.SetSizeDelta({0, 0});
    child.SetPivot({0, 0});
    ExpectRect(child.GetRect(), 0, 0, 100, 100);
    EXPECT_FLOAT_EQ(child.GetLocalPosition().x, -50.0f);

    // A parent size change reaches the child.
    parent.SetSizeDelta({200, 100});
    ExpectRect(child.GetRect(), 0, 0, 200, 100);
    EXPECT_FLOAT_EQ(child.GetLocalPosition().x, -100.0f);
    TestSupport::DestroyGameObjectTree(parent);
}

TEST(RectTransform, SettingTheLocalPositionMovesTheAnchoredPosition) {
    TestSupport::EnsureObjectModel();
    RectTransform& parent = MakeRect("Canvas");
    RectTransform& child = MakeRect("Button", &parent);
    child.SetLocalPosition({10, 0, 0});
    EXPECT_FLOAT_EQ(child.GetAnchoredPosition().x, 10.0f);
    ExpectRect(child.GetRect(), -50, -50, 100, 100);
    // Anchored at the parent's corner the two positions differ; a move still adds its distance.
    child.SetAnchorMin({0, 0});
    child.SetAnchorMax({0, 0});
    EXPECT_FLOAT_EQ(child.GetLocalPosition().x, -40.0f);
    child.SetLocalPosition({-30, -50, 0});
    EXPECT_FLOAT_EQ(child.GetAnchoredPosition().x, 20.0f);
    EXPECT_FLOAT_EQ(child.GetAnchoredPosition().y, 0.0f);
    child.SetAnchorMin({0.5f, 0.5f});
    child.SetAnchorMax({0.5f, 0.5f});
    child.SetAnchoredPosition({0, 0});
    // Within the tolerance nothing moves.
    child.SetSizeDelta({100.00005f, 100});
    EXPECT_EQ(child.GetSizeDelta().x, 100.0f);
    TestSupport::DestroyGameObjectTree(parent);
}

TEST(RectTransform, ReparentingWithTheWorldPoseKeepsSizeAndPosition) {
    TestSupport::EnsureObjectModel();
    RectTransform& a = MakeRect("A");
    RectTransform& b = MakeRect("B");
    b.SetSizeDelta({300, 300});
    b.SetLocalPosition({40, 0, 0});
    RectTransform& child = MakeRect("Child", &a);
    child.SetAnchorMin({0, 0});
    child.SetAnchorMax({1, 1});
    child.SetSizeDelta({-20, -20});
    const Vector3f before = child.ComputeWorldPosition();
    ASSERT_TRUE(child.SetParent(&b, kWorldPositionStays));
    ExpectRect(child.GetRect(), -40, -40, 80, 80);
    const Vector3f after = child.ComputeWorldPosition();
    EXPECT_NEAR(after.x, before.x, 1e-4f);
    EXPECT_NEAR(after.y, before.y, 1e-4f);
    TestSupport::DestroyGameObjectTree(a);
    TestSupport::DestroyGameObjectTree(b);
}

namespace {
int gRemoved = 0;
void CountRemoved(Object*, int32_t, MessageData&) {
    ++gRemoved;
}
} // namespace

TEST(RectTransform, RemovalFromAnActiveObjectTellsTheSubtree) {
    TestSupport::EnsureObjectModel();
    RectTransform& parent = MakeRect("Parent");
    MakeRect("Child", &parent);
    // Watch the message as a receiver registered for RectTransform would.
    MessageHandler handler;
    handler.Initialize(GetMessageIdentifierList());
    handler.RegisterMessageHandler(RectTransform::kClassID, kOnRectTransformRemoved, &CountRemoved, 0);
    handler.BuildTable();
    MessageHandler* previous = ExchangeMessageHandler(&handler);
    gRemoved = 0;
    parent.Deactivate(1);
    parent.Deactivate(0);
    ExchangeMessageHandler(previous);
    EXPECT_EQ(gRemoved, 2);
    TestSupport::DestroyGameObjectTree(parent);
}
