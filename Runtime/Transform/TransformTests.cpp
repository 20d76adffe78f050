#include "Runtime/Transform/Transform.h"

#include "Runtime/Math/MathTestUtilities.h"
#include "Tests/Support/AssertCapture.h"
#include "Tests/Support/GameObjectBuilder.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ObjectModel.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using TestSupport::DestroyGameObjectTree;
using TestSupport::MakeGameObject;

namespace {

bool Near(const Vector3f& a, const Vector3f& b, float tolerance) {
    return SqrMagnitude(a - b) <= tolerance * tolerance;
}

// A component that listens to "OnTransformChanged" and records each mask by game object name.
std::map<std::string, std::vector<int32_t>> gMasks;

class Listener : public Component {
public:
    static constexpr int32_t kListenerClassID = 33; // borrows a class this engine lists but does not build
    Listener() : Component(kMemBaseObject, kCreateObjectDefault) {}
    int32_t GetClassID() const override { return kListenerClassID; }
};

void OnChanged(Object* receiver, int32_t, MessageData& data) {
    gMasks[static_cast<Listener*>(receiver)->GetName()].push_back(data.GetInt());
}

class TransformTest : public testing::Test {
protected:
    void SetUp() override {
        TestSupport::EnsureObjectModel();
        handler.Initialize(GetMessageIdentifierList());
        handler.RegisterMessageHandler(Listener::kListenerClassID, kOnTransformChanged, OnChanged,
                                       MessageIdentifier::kIntParameter);
        handler.BuildTable();
        previous = ExchangeMessageHandler(&handler);
        gMasks.clear();
    }
    void TearDown() override { ExchangeMessageHandler(previous); }

    static void Listen(Transform& transform) {
        void* memory = EngineAllocate(sizeof(Listener), kMemBaseObject, 16, "", __LINE__);
        transform.GetGameObject().AddComponentInternal(
            static_cast<Listener*>(RegisterRuntimeObject(new (memory) Listener())));
    }

    MessageHandler handler;
    MessageHandler* previous = nullptr;
};

TEST_F(TransformTest, ReparentingAnnouncesParentAndPoseBitsDownTheTree) {
    Transform& root = MakeGameObject("root");
    Transform& moved = MakeGameObject("moved");
    Transform& below = MakeGameObject("below", &moved);
    Listen(moved);
    Listen(below);
    EXPECT_TRUE(moved.HandlesTransformChanged());
    gMasks.clear();
    ASSERT_TRUE(moved.SetParent(&root));
    EXPECT_EQ(gMasks["moved"], (std::vector<int32_t>{0x2B}));
    EXPECT_EQ(gMasks["below"], (std::vector<int32_t>{0x12B}));
    gMasks.clear();
    ASSERT_TRUE(moved.SetParent(nullptr, kWorldPositionStays));
    EXPECT_EQ(gMasks["moved"], (std::vector<int32_t>{0x20}));
    EXPECT_EQ(gMasks["below"], (std::vector<int32_t>{0x121}));

    gMasks.clear();
    EXPECT_TRUE(moved.SetParent(nullptr)); // already there: nothing sent
    EXPECT_FALSE(moved.SetParent(&below)); // own descendant
    EXPECT_EQ(below.GetParent(), &moved);
    moved.SetLocalPosition(moved.GetLocalPosition());
    EXPECT_TRUE(gMasks.empty());
    DestroyGameObjectTree(root);
    DestroyGameObjectTree(moved);
}

TEST_F(TransformTest, ReparentingKeepsTheWorldPoseWhenAsked) {
    Transform& from = MakeGameObject("from");
    Transform& to = MakeGameObject("to");
    Transform& t = MakeGameObject("t", &from);
    from.SetLocalPosition({1, 2, 3});
    from.SetLocalRotation(EulerToQuaternion({0, 1.0f, 0}, kOrderDefault));
    to.SetLocalPosition({-4, 0, 1});
    to.SetLocalScale({2, 2, 2});
    t.SetLocalPosition({0, 1, 0});
    Vector3f before = t.ComputeWorldPosition();
    Quaternionf rotationBefore = t.ComputeWorldRotation();
    ASSERT_TRUE(t.SetParent(&to, kWorldPositionStays));
    EXPECT_TRUE(Near(t.ComputeWorldPosition(), before, 1e-5f));
    EXPECT_NEAR(std::fabs(Dot(t.ComputeWorldRotation(), rotationBefore)), 1.0f, 1e-5f);
    EXPECT_TRUE(Near(t.ComputeLossyScale(), Vector3f{1, 1, 1}, 1e-5f));
    DestroyGameObjectTree(from);
    DestroyGameObjectTree(to);
}

TEST(Transform, ScaleTypesFollowTheLocalScale) {
    Transform& t = MakeGameObject("scaled");
    struct Case {
        Vector3f scale;
        TransformType type;
    };
    const Case cases[] = {
        {{-2, -2, -2}, 6}, {{2, 2, 2}, 1}, {{1, 1, 1.00005f}, 0}, {{1, 2, 1}, 2}, {{1, -2, 1}, 6}, {{1, 1, 1}, 0},
    };
    for (const Case& c : cases) {
        t.SetLocalScale(c.scale);
        EXPECT_EQ(t.GetLocalType(), c.type) << c.scale.x << " " << c.scale.y << " " << c.scale.z;
    }
    DestroyGameObjectTree(t);
}

TEST(Transform, CombinedTypesCancelMirrorsAndDropUniformUnderNonUniform) {
    Transform& a = MakeGameObject("a");
    Transform& b = MakeGameObject("b", &a);
    Transform& c = MakeGameObject("c", &b);
    a.SetLocalScale({2, 2, 2});
    b.SetLocalScale({0.5f, 0.5f, 0.5f});
    Matrix4x4f m;
    EXPECT_EQ(b.ComputeLocalToWorldMatrix(m), 1);
    a.SetLocalScale({-1, -1, -1});
    b.SetLocalScale({-2, -2, -2});
    EXPECT_EQ(c.ComputeLocalToWorldMatrix(m), 2);
    Vector3f p;
    Quaternionf q;
    EXPECT_EQ(c.ComputeWorldPositionRotationAndType(p, q), 2);
    DestroyGameObjectTree(a);
}

TEST(Transform, PathsFindSiblingsRestartAtRootsAndMatchWholeSegments) {
    Transform& board = MakeGameObject("Board");
    Transform& a = MakeGameObject("a", &board);
    Transform& s = MakeGameObject("S", &board);
    Transform& x = MakeGameObject("x", &a);
    Transform& b = MakeGameObject("b");
    Transform& bo = MakeGameObject("Bo");
    Transform& hidden = MakeGameObject("h", &board, 4, false);
    EXPECT_EQ(a.Find("../S", false), &s);
    EXPECT_EQ(a.Find("..", false), &board);
    EXPECT_EQ(board.Find("a//b", false), &b);
    EXPECT_EQ(board.Find("a/x", false), &x);
    EXPECT_EQ(board.Find("", false), &board);
    EXPECT_EQ(board.Find("h", false), &hidden);
    EXPECT_EQ(board.Find("h", true), nullptr);
    EXPECT_EQ(board.Find("A", false), nullptr);
    EXPECT_EQ(FindActiveTransformByPath("Board/a/x"), &x);
    EXPECT_EQ(FindActiveTransformByPath("/Board/S"), &s);
    EXPECT_EQ(FindActiveTransformByPath("/a"), nullptr); // not a root
    EXPECT_EQ(FindActiveTransformByPath("Bo"), &bo);
    EXPECT_EQ(FindActiveTransformByPath("Board"), &board);
    EXPECT_EQ(FindActiveTransformByPath("Boar"), nullptr);
    EXPECT_EQ(FindActiveTransformByPath(""), nullptr);
    EXPECT_STREQ(x.GetPathRelativeTo(&board).c_str(), "a/x");
    EXPECT_STREQ(x.GetPathRelativeTo(nullptr).c_str(), "Board/a/x");
    EXPECT_STREQ(x.GetPathRelativeTo(&x).c_str(), "");
    for (Transform* t : {&board, &b, &bo}) {
        DestroyGameObjectTree(*t);
    }
}

TEST(Transform, SiblingOrderMovesWithinTheFather) {
    Transform& p = MakeGameObject("p");
    Transform& a = MakeGameObject("a", &p);
    Transform& b = MakeGameObject("b", &p);
    Transform& c = MakeGameObject("c", &p);
    a.SetSiblingIndex(-1, true);
    EXPECT_EQ(a.GetSiblingIndex(), 2);
    EXPECT_EQ(&p.GetChild(0), &b);
    c.SetSiblingIndex(0, true);
    EXPECT_EQ(&p.GetChild(0), &c);
    EXPECT_EQ(&p.GetChild(1), &b);
    EXPECT_EQ(p.GetSiblingIndex(), 0);
    DestroyGameObjectTree(p);
}

TEST(Transform, ChildIndexOutOfRangeAsserts) {
    if (!kAssertsEnabled) {
        GTEST_SKIP() << "asserts are compiled out";
    }
    Transform& p = MakeGameObject("p");
    Transform& a = MakeGameObject("a", &p);
    {
        TestSupport::AssertCapture capture(TestSupport::AssertCapture::kThrow);
        EXPECT_THROW(p.GetChild(1), TestSupport::AssertCapture::Thrown);
        EXPECT_THROW(a.GetChild(0), TestSupport::AssertCapture::Thrown);
        std::vector<TestSupport::AssertCapture::Failure> failures = capture.Failures();
        ASSERT_EQ(failures.size(), 2u); // one report each, not a second from the array below
        EXPECT_EQ(failures[0].message, "child index 1 out of range (1 children)");
        EXPECT_EQ(failures[1].message, "child index 0 out of range (0 children)");
        EXPECT_TRUE(failures[0].file.ends_with("Runtime/Transform/Transform.h")) << failures[0].file;
    }
    EXPECT_EQ(&p.GetChild(0), &a);
    DestroyGameObjectTree(p);
}

TEST(Transform, ConsistencyRepairDropsDuplicateAndForeignChildren) {
    Transform& parent = MakeGameObject("parent");
    Transform& a = MakeGameObject("a", &parent);
    Transform& other = MakeGameObject("other");
    Transform& b = MakeGameObject("b", &other);
    parent.GetChildrenInternal().push_back(&a);
    parent.GetChildrenInternal().push_back(&b);
    TestSupport::LogCapture log;
    parent.CheckConsistency();
    ASSERT_EQ(parent.GetChildrenCount(), 1u);
    EXPECT_EQ(&parent.GetChild(0), &a);
    EXPECT_EQ(log.Count("CheckConsistency: Transform child is linked multiple times to parent; removed extraneous "
                        "links from parent"),
              1u);
    EXPECT_EQ(log.Count("CheckConsistency: Transform child has another parent"), 1u);
    DestroyGameObjectTree(parent);
    DestroyGameObjectTree(other);
}

TEST(Transform, DeferredRotationToTheNegatedQuaternionIsIgnored) {
    Transform& t = MakeGameObject("t");
    Quaternionf q = Normalize(Quaternionf{0.1f, 0.2f, 0.3f, 0.9f});
    t.SetLocalRotation(q);
    q = t.GetLocalRotation();
    Matrix4x4f m;
    t.ComputeLocalToWorldMatrix(m);
    t.SetLocalRotationDeferred(-q);
    EXPECT_EQ(t.GetLocalRotation(), q);
    EXPECT_EQ(t.GetPendingChanges(), 0);
    t.SetLocalPositionDeferred({1, 0, 0});
    EXPECT_EQ(t.GetPendingChanges(), kPositionChanged);
    EXPECT_TRUE(t.IsWorldCacheValid());
    t.FlushDeferredChanges();
    EXPECT_EQ(t.GetPendingChanges(), 0);
    EXPECT_FALSE(t.IsWorldCacheValid());
    DestroyGameObjectTree(t);
}

TEST(Transform, DeepHierarchiesFillTheCachesTheWalkReaches) {
    std::vector<Transform*> chain;
    chain.push_back(&MakeGameObject("0"));
    for (int i = 1; i < 40; ++i) {
        chain.push_back(&MakeGameObject("n", chain.back()));
        chain.back()->SetLocalPosition({1, 0, 0});
        chain.back()->SetLocalRotation(EulerToQuaternion({0, 0, 0.05f}, kOrderDefault));
    }
    Transform& deepest = *chain.back();
    Matrix4x4f expected;
    for (Transform* t : chain) {
        Matrix4x4f local;
        t->ComputeLocalMatrix(local);
        MultiplyMatrices4x4(expected, local, expected);
    }
    Matrix4x4f m;
    deepest.ComputeLocalToWorldMatrix(m);
    EXPECT_TRUE(CompareApproximately(m, expected, 1e-4f));
    EXPECT_TRUE(Near(m.GetPosition(), deepest.ComputeWorldPosition(), 1e-4f));
    // The walk fills the deepest 31 levels and the continuation fills the 32nd ancestor; 8 stay as they were.
    for (int level = 0; level < 40; ++level) {
        EXPECT_EQ(chain[level]->IsWorldCacheValid(), level >= 39 - 31) << level;
    }
    chain[0]->SetLocalPosition({0, 5, 0});
    EXPECT_FALSE(deepest.IsWorldCacheValid());
    deepest.ComputeLocalToWorldMatrix(m);
    EXPECT_NEAR(m.GetPosition().y, deepest.ComputeWorldPosition().y, 1e-4f);
    DestroyGameObjectTree(*chain[0]);
}

TEST(Transform, TinyScalesInvertToZeroAndLocalTypeZeroIgnoresNearOneScale) {
    Transform& t = MakeGameObject("t");
    t.SetLocalScale({1e-6f, 2, 2});
    EXPECT_EQ(t.InverseTransformPoint({1, 2, 2}), (Vector3f{0, 1, 1}));
    EXPECT_EQ(t.ComputeWorldToLocalMatrix()[0], 0.0f);
    t.SetLocalScale({1.00005f, 1.00005f, 1.00005f});
    EXPECT_EQ(t.InverseTransformPoint({2, 0, 0}), (Vector3f{2, 0, 0}));
    EXPECT_EQ(t.TransformPoint({2, 0, 0}).x, 2.0001f);
    Quaternionf before = t.GetLocalRotation();
    t.RotateAroundLocal({0, 0, 0}, 1.0f);
    EXPECT_EQ(t.GetLocalRotation(), before);
    DestroyGameObjectTree(t);
}

} // namespace
