#include "Runtime/ScriptingApi/Bindings/TransformBindings.h"
#include "Runtime/ScriptingApi/ScriptSide/RectTransformApi.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/ScriptingApiFixture.h"

#include <gtest/gtest.h>

using namespace ScriptingApiTest;
namespace Api = RododOzavud;

namespace {

class TransformApiTest : public ScriptingApiFixture {
protected:
    Api::Transform* Node(const char* name, Api::Transform* parent = nullptr, bool active = true) {
        GameObject* parentObject =
            parent != nullptr ? &static_cast<::Transform*>(parent->m_CachedPtr)->GetGameObject() : nullptr;
        GameObject& made = Make(name, parentObject, active);
        return Wrap<Api::Transform>(*made.GetTransformComponent());
    }
    static std::string NameOf(Api::Transform* transform) {
        return transform == nullptr ? "null" : System::String::ToUtf8(transform->get_name());
    }
    static void ExpectNear(Api::Vector3 actual, Api::Vector3 expected, float tolerance = 1e-4f) {
        EXPECT_NEAR(actual.x, expected.x, tolerance);
        EXPECT_NEAR(actual.y, expected.y, tolerance);
        EXPECT_NEAR(actual.z, expected.z, tolerance);
    }
};

TEST_F(TransformApiTest, FindResolvesPaths) {
    Api::Transform* root = Node("FindRoot");
    Api::Transform* a = Node("a", root);
    Api::Transform* b = Node("b", root);
    Node("child", a);
    EXPECT_EQ(root->Find(Text("")), root);
    EXPECT_EQ(root->Find(Text("..")), nullptr);
    EXPECT_EQ(root->Find(Text("a/../b")), b);
    EXPECT_EQ(root->Find(Text("a/")), a);
    EXPECT_EQ(NameOf(root->Find(Text("a/child"))), "child");
    EXPECT_EQ(root->Find(Text("a/Child")), nullptr);
    EXPECT_EQ(root->Find(Text("/FindRoot")), root);
    // An empty segment restarts the search among the scene roots.
    EXPECT_EQ(root->Find(Text("a//b")), nullptr);
    EXPECT_EQ(root->Find(Text("a//FindRoot")), root);
    root->get_gameObject()->SetActive(false);
    EXPECT_EQ(a->Find(Text("/FindRoot")), nullptr);
}

TEST_F(TransformApiTest, FindBacktracksToTheNextMatchingSibling) {
    Api::Transform* root = Node("Backtrack");
    Node("a", root);
    Api::Transform* second = Node("a", root);
    Api::Transform* b = Node("b", second);
    EXPECT_EQ(root->Find(Text("a/b")), b);
}

TEST_F(TransformApiTest, SiblingIndexAndChildBounds) {
    Api::Transform* root = Node("Siblings");
    Api::Transform* first = Node("first", root);
    Node("second", root);
    Node("third", root);
    first->SetSiblingIndex(-1);
    EXPECT_EQ(first->GetSiblingIndex(), 2);
    first->SetAsFirstSibling();
    first->SetSiblingIndex(1000);
    EXPECT_EQ(first->GetSiblingIndex(), 2);
    root->SetSiblingIndex(5); // a root: nothing
    EXPECT_EQ(root->GetSiblingIndex(), 0);

    const std::string outOfBounds = "RododOzavud.DirevException: Transform child out of bounds";
    EXPECT_EQ(Raised([&] { root->GetChild(root->get_childCount()); }), outOfBounds);
    EXPECT_EQ(Raised([&] { root->GetChild(-1); }), outOfBounds);
    EXPECT_EQ(root->GetChild(2), first);
}

TEST_F(TransformApiTest, IsChildOf) {
    Api::Transform* root = Node("Ancestry");
    Api::Transform* child = Node("child", root);
    EXPECT_TRUE(child->IsChildOf(child));
    EXPECT_TRUE(child->IsChildOf(root));
    EXPECT_FALSE(root->IsChildOf(child));
    const std::string nullReceiver = Raised([] { TransformBindings::get_childCount(nullptr); });
    EXPECT_NE(nullReceiver, "nothing");
    EXPECT_EQ(Raised([&] { child->IsChildOf(nullptr); }), nullReceiver);
}

TEST_F(TransformApiTest, SetParentKeepsLocalOrWorldValues) {
    Api::Transform* parent = Node("Parent");
    parent->set_position({10.0f, 0.0f, 0.0f});
    Api::Transform* keepLocal = Node("keepLocal");
    keepLocal->set_position({1.0f, 2.0f, 3.0f});
    keepLocal->SetParent(parent, false);
    ExpectNear(keepLocal->get_localPosition(), {1.0f, 2.0f, 3.0f});
    Api::Transform* keepWorld = Node("keepWorld");
    keepWorld->set_position({1.0f, 2.0f, 3.0f});
    keepWorld->SetParent(parent);
    ExpectNear(keepWorld->get_position(), {1.0f, 2.0f, 3.0f});
    EXPECT_EQ(keepWorld->get_parent(), parent);

    // Under its own child: refused without a message.
    TestSupport::LogCapture log;
    parent->SetParent(keepWorld);
    EXPECT_EQ(parent->get_parent(), nullptr);
    EXPECT_TRUE(log.Messages().empty());
}

TEST_F(TransformApiTest, ParentPropertyWarnsOnlyRectTransforms) {
    Api::Transform* parent = Node("Parent");
    Api::Transform* plain = Node("plain");
    TestSupport::LogCapture log;
    plain->set_parent(parent);
    EXPECT_TRUE(log.Messages().empty());
    EXPECT_EQ(plain->get_parent(), parent);

    auto* rect = new Api::RectTransform();
    Api::Transform* other = Node("other");
    rect->m_CachedPtr = other->m_CachedPtr;
    rect->m_InstanceID = other->m_InstanceID;
    rect->set_parent(parent);
    EXPECT_EQ(log.Count("Parent of RectTransform is being set with parent property"), 1u);
    EXPECT_EQ(other->get_parent(), parent);
}

TEST_F(TransformApiTest, EulerAnglesAndRotations) {
    Api::Transform* t = Node("Euler");
    t->set_eulerAngles({0.0f, -90.0f, 0.0f});
    ExpectNear(t->get_eulerAngles(), {0.0f, 270.0f, 0.0f}, 1e-3f);
    ExpectNear(t->get_forward(), {-1.0f, 0.0f, 0.0f});

    const Api::Quaternion before = t->get_localRotation();
    t->RotateAround(Api::Vector3{0.0f, 0.0f, 0.0f}, 1.0f);
    EXPECT_EQ(t->get_localRotation().w, before.w);
    EXPECT_EQ(t->get_localRotation().y, before.y);

    Api::Transform* orbit = Node("Orbit");
    orbit->set_position({1.0f, 0.0f, 0.0f});
    orbit->RotateAround({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 90.0f);
    ExpectNear(orbit->get_position(), {0.0f, 0.0f, -1.0f});
    ExpectNear(orbit->get_eulerAngles(), {0.0f, 90.0f, 0.0f}, 1e-3f);

    Api::Transform* mover = Node("Mover");
    mover->set_eulerAngles({0.0f, 90.0f, 0.0f});
    mover->Translate(0.0f, 0.0f, 2.0f);
    ExpectNear(mover->get_position(), {2.0f, 0.0f, 0.0f});
    mover->Translate({0.0f, 0.0f, 2.0f}, Api::kSpaceWorld);
    ExpectNear(mover->get_position(), {2.0f, 0.0f, 2.0f});
    mover->Rotate(0.0f, -90.0f, 0.0f);
    ExpectNear(mover->get_eulerAngles(), {0.0f, 0.0f, 0.0f}, 1e-3f);

    Api::Transform* looker = Node("Looker");
    looker->LookAt(Api::Vector3{0.0f, 0.0f, -5.0f});
    ExpectNear(looker->get_forward(), {0.0f, 0.0f, -1.0f});
    TestSupport::LogCapture log;
    const Api::Quaternion held = looker->get_rotation();
    looker->LookAt(looker->get_position());
    EXPECT_EQ(looker->get_rotation().y, held.y);
    EXPECT_TRUE(log.Messages().empty());
    looker->LookAt(static_cast<Api::Transform*>(nullptr));
}

TEST_F(TransformApiTest, ChangedFlagFollowsRealChanges) {
    Api::Transform* root = Node("Changed");
    Api::Transform* child = Node("child", root);
    root->set_localPosition({1.0f, 0.0f, 0.0f});
    root->set_hasChanged(false);
    child->set_hasChanged(false);
    root->set_localPosition({1.0f, 0.0f, 0.0f});
    EXPECT_FALSE(root->get_hasChanged());
    root->set_localPosition({2.0f, 0.0f, 0.0f});
    EXPECT_TRUE(root->get_hasChanged());
    EXPECT_TRUE(child->get_hasChanged());
}

TEST_F(TransformApiTest, EnumeratorWalksTheLiveChildren) {
    Api::Transform* root = Node("Walk");
    Api::Transform* children[] = {Node("0", root), Node("1", root), Node("2", root)};
    Api::Transform::Enumerator* walk = root->GetEnumerator();
    for (Api::Transform* expected : children) {
        ASSERT_TRUE(walk->MoveNext());
        EXPECT_EQ(walk->get_Current(), expected);
    }
    EXPECT_FALSE(walk->MoveNext());
    EXPECT_EQ(walk->currentIndex, 3);
    EXPECT_FALSE(walk->MoveNext());
    EXPECT_EQ(walk->currentIndex, 4);
    walk->Reset();
    EXPECT_EQ(walk->currentIndex, -1);
}

TEST_F(TransformApiTest, DetachChildrenKeepsWorldPositions) {
    Api::Transform* root = Node("Detach");
    root->set_position({5.0f, 0.0f, 0.0f});
    Api::Transform* child = Node("child", root);
    child->set_localPosition({1.0f, 0.0f, 0.0f});
    Node("other", root);
    root->DetachChildren();
    EXPECT_EQ(root->get_childCount(), 0);
    EXPECT_EQ(child->get_parent(), nullptr);
    ExpectNear(child->get_position(), {6.0f, 0.0f, 0.0f});
    EXPECT_EQ(child->get_root(), child);
}

TEST_F(TransformApiTest, ConversionsAndMatrices) {
    Api::Transform* t = Node("Convert");
    t->set_position({1.0f, 2.0f, 3.0f});
    t->set_localScale({2.0f, 2.0f, 2.0f});
    ExpectNear(t->TransformPoint(1.0f, 0.0f, 0.0f), {3.0f, 2.0f, 3.0f});
    ExpectNear(t->InverseTransformPoint({3.0f, 2.0f, 3.0f}), {1.0f, 0.0f, 0.0f});
    ExpectNear(t->TransformVector(1.0f, 0.0f, 0.0f), {2.0f, 0.0f, 0.0f});
    ExpectNear(t->TransformDirection(1.0f, 0.0f, 0.0f), {1.0f, 0.0f, 0.0f});
    ExpectNear(t->get_lossyScale(), {2.0f, 2.0f, 2.0f});
    EXPECT_EQ(t->get_localToWorldMatrix().m[12], 1.0f);
    EXPECT_EQ(t->get_worldToLocalMatrix().m[0], 0.5f);
    t->SetLocalEulerAngles({0.0f, 0.0f, 90.0f}, Api::kRotationOrderXYZ);
    ExpectNear(t->GetLocalEulerAngles(Api::kRotationOrderXYZ), {0.0f, 0.0f, 90.0f}, 1e-3f);
}

} // namespace
