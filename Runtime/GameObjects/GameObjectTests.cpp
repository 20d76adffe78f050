#include "Runtime/Objects/GameObject.h"

#include "Runtime/Transform/RectTransform.h"
#include "Tests/Support/GameObjectBuilder.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ObjectModel.h"

#include <gtest/gtest.h>

#include <vector>

using TestSupport::DestroyGameObjectTree;
using TestSupport::MakeGameObject;

namespace {

// A component that records its activation calls into a shared log.
std::vector<std::string> gCalls;

class Probe : public Component {
public:
    explicit Probe(const char* tag) : Component(kMemBaseObject, kCreateObjectDefault), m_Tag(tag) {}
    void AfterLoad(AwakeFromLoadMode mode) override {
        if (mode == kActivateAwakeFromLoad) {
            gCalls.push_back(std::string("awake ") + m_Tag);
        }
    }
    void Deactivate(int32_t) override { gCalls.push_back(std::string("deactivate ") + m_Tag); }

    static Probe* Make(const char* tag) {
        void* memory = EngineAllocate(sizeof(Probe), kMemBaseObject, 16, "", __LINE__);
        return static_cast<Probe*>(RegisterRuntimeObject(new (memory) Probe(tag)));
    }

private:
    const char* m_Tag;
};

size_t ListPosition(int32_t list, const GameObject& gameObject) {
    size_t position = 0;
    GameObject::ActiveLink& sentinel = GetActiveGameObjectList(list);
    for (GameObject::ActiveLink* link = sentinel.next; link != &sentinel; link = link->next, ++position) {
        if (link->owner == &gameObject) {
            return position;
        }
    }
    return static_cast<size_t>(-1);
}

TEST(GameObject, ChildrenAreVisitedBeforeTheParentsOwnComponents) {
    Transform& parent = MakeGameObject("parent", nullptr, 4, false);
    Transform& child = MakeGameObject("child", &parent, 4, true);
    Transform& off = MakeGameObject("off", &parent, 4, false);
    parent.GetGameObject().AddComponentInternal(Probe::Make("parent"));
    child.GetGameObject().AddComponentInternal(Probe::Make("child"));
    off.GetGameObject().AddComponentInternal(Probe::Make("off"));
    gCalls.clear();
    parent.GetGameObject().Activate();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"awake child", "awake parent"}));
    EXPECT_FALSE(off.GetGameObject().IsActiveInHierarchy());
    EXPECT_EQ(ListPosition(1, off.GetGameObject()), static_cast<size_t>(-1));
    EXPECT_NE(ListPosition(1, child.GetGameObject()), static_cast<size_t>(-1));
    gCalls.clear();
    parent.GetGameObject().Deactivate(0);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"deactivate child", "deactivate parent"}));
    EXPECT_EQ(ListPosition(1, child.GetGameObject()), static_cast<size_t>(-1));
    DestroyGameObjectTree(parent);
}

TEST(GameObject, PersistentGameObjectsAreNeverActiveAndTagsMoveBetweenLists) {
    Transform& stored = MakeGameObject("stored", nullptr, 4, false);
    stored.GetGameObject().SetPersistent(true);
    stored.GetGameObject().SetActive(true);
    EXPECT_TRUE(stored.GetGameObject().IsSelfActive());
    EXPECT_FALSE(stored.GetGameObject().IsActiveInHierarchy());

    Transform& other = MakeGameObject("other");
    Transform& tagged = MakeGameObject("tagged");
    EXPECT_EQ(ListPosition(1, tagged.GetGameObject()), 0u);
    tagged.GetGameObject().SetTag(5);
    EXPECT_EQ(ListPosition(0, tagged.GetGameObject()), 0u);
    EXPECT_EQ(ListPosition(1, tagged.GetGameObject()), static_cast<size_t>(-1));
    EXPECT_EQ(ListPosition(1, other.GetGameObject()), 0u);
    stored.GetGameObject().SetPersistent(false);
    for (Transform* t : {&stored, &other, &tagged}) {
        DestroyGameObjectTree(*t);
    }
}

TEST(GameObject, LayersOutsideTheRangeAreRefused) {
    Transform& t = MakeGameObject("layered");
    TestSupport::LogCapture log;
    t.GetGameObject().SetLayer(31);
    t.GetGameObject().SetLayer(32);
    EXPECT_EQ(t.GetGameObject().GetLayer(), 31u);
    EXPECT_EQ(log.Count("A game object can only be in one layer. The layer needs to be in the range [0...31]"), 1u);
    DestroyGameObjectTree(t);
}

class Reactivator : public Component {
public:
    Reactivator() : Component(kMemBaseObject, kCreateObjectDefault) {}
    void Deactivate(int32_t) override { GetGameObject().Activate(); }
};

TEST(GameObject, ReentrantActivationIsRefused) {
    Transform& t = MakeGameObject("loop");
    void* memory = EngineAllocate(sizeof(Reactivator), kMemBaseObject, 16, "", __LINE__);
    auto* component = static_cast<Reactivator*>(RegisterRuntimeObject(new (memory) Reactivator()));
    t.GetGameObject().AddComponentInternal(component);
    TestSupport::LogCapture log;
    t.GetGameObject().Deactivate(0);
    EXPECT_TRUE(log.Has("GameObject is already being activated or deactivated."));
    EXPECT_FALSE(t.GetGameObject().IsActiveInHierarchy());
    DestroyGameObjectTree(t);
}

TEST(GameObject, TransformAndRectTransformAreMergedIntoOneRectTransformAtTheFront) {
    for (bool rectFirst : {false, true}) {
        Transform& parent = MakeGameObject("parent");
        Transform& first = MakeGameObject("holder", &parent, rectFirst ? 224 : 4);
        GameObject& holder = first.GetGameObject();
        Transform& child = MakeGameObject("child");
        auto* second =
            static_cast<Transform*>(ProduceObject(rectFirst ? 4 : 224, 0, kMemBaseObject, kCreateObjectDefault));
        second->Reset();
        holder.AttachComponentWithoutAwake(second);
        Transform* plain = rectFirst ? second : &first;
        plain->SetLocalPosition({1, 2, 3});
        plain->SetLocalScale({2, 2, 2});
        // The child hangs below the plain transform.
        plain->GetChildrenInternal().push_back(&child);
        child.SetParentInternal(plain);
        if (rectFirst) {
            parent.RemoveChild(&first);
            first.SetParentInternal(nullptr);
            second->SetParentInternal(&parent);
            parent.GetChildrenInternal().push_back(second);
        }
        Probe* probe = Probe::Make("x");
        holder.AttachComponentWithoutAwake(probe);
        // Put the probe first so that the kept transform has to move to index 0.
        auto& list = holder.GetComponentContainerInternal();
        std::swap(list[0], list[2]);

        TestSupport::LogCapture log;
        holder.CheckConsistency();
        EXPECT_EQ(log.Count("GameObject has multiple Transform components! Merged into single one."), 1u);
        ASSERT_EQ(holder.GetComponentCount(), 2u);
        EXPECT_EQ(holder.GetComponentClassIDAtIndex(0), RectTransform::kClassID);
        auto& rect = static_cast<RectTransform&>(holder.GetComponentAtIndex(0));
        EXPECT_EQ(rect.GetLocalPosition(), (Vector3f{1, 2, 3}));
        EXPECT_EQ(rect.GetLocalScale(), (Vector3f{2, 2, 2}));
        EXPECT_EQ(rect.GetAnchoredPosition(), (Vector2f{1, 2}));
        ASSERT_EQ(rect.GetChildrenCount(), 1u);
        EXPECT_EQ(&rect.GetChild(0), &child);
        EXPECT_EQ(child.GetParent(), &rect);
        EXPECT_EQ(rect.GetParent(), &parent);
        EXPECT_EQ(parent.GetChildrenCount(), 1u);
        EXPECT_EQ(&parent.GetChild(0), &rect);
        DestroyGameObjectTree(parent);
    }
}

TEST(GameObject, RepairAddsAMissingTransformAndKeepsTwoOnAPrefab) {
    TestSupport::EnsureObjectModel();
    auto* bare = static_cast<GameObject*>(ProduceObject(1, 0, kMemBaseObject, kCreateObjectDefault));
    bare->AttachComponentWithoutAwake(Probe::Make("p"));
    {
        TestSupport::LogCapture log;
        bare->CheckConsistency();
        EXPECT_TRUE(log.Has("Transform component could not be found on game object. Adding one!"));
        EXPECT_EQ(log.Messages().size(), 1u);
    }
    EXPECT_EQ(bare->GetComponentClassIDAtIndex(0), Transform::kClassID);
    DestroyGameObjectTree(*bare->GetTransformComponent());

    Transform& prefab = MakeGameObject("prefab", nullptr, 4, false);
    auto* extra = static_cast<Transform*>(ProduceObject(4, 0, kMemBaseObject, kCreateObjectDefault));
    prefab.GetGameObject().AttachComponentWithoutAwake(extra);
    prefab.GetGameObject().SetPersistent(true);
    TestSupport::LogCapture log;
    prefab.GetGameObject().CheckConsistency();
    EXPECT_TRUE(log.Has("Prefab has multiple Transform components! Removing them automatically would not be safe."));
    EXPECT_EQ(prefab.GetGameObject().GetComponentCount(), 2u);
    prefab.GetGameObject().SetPersistent(false);
    DestroyGameObjectTree(prefab);
}

TEST(GameObject, DuplicateAndForeignEntriesAreRemovedWithTheirReports) {
    Transform& a = MakeGameObject("a");
    Transform& b = MakeGameObject("b");
    GameObject& go = a.GetGameObject();
    Probe* own = Probe::Make("own");
    go.AddComponentInternal(own);
    go.GetComponentContainerInternal().push_back({2, own}); // duplicate
    go.GetComponentContainerInternal().push_back({2, &b});  // belongs to b
    Probe* loose = Probe::Make("loose");
    go.GetComponentContainerInternal().push_back({2, loose}); // no game object yet
    TestSupport::LogCapture log;
    go.CheckConsistency();
    EXPECT_TRUE(
        log.Has("Object GameObject (named 'a') has multiple entries of the same Component component. Removing it!"));
    EXPECT_TRUE(log.Has("Failed to load component (Transform)! Removing it!"));
    EXPECT_TRUE(log.Has("Component (Component) has a broken GameObject reference. Fixing!"));
    EXPECT_EQ(go.GetComponentCount(), 3u);
    EXPECT_EQ(loose->GetGameObjectPtr(), &go);
    EXPECT_EQ(b.GetHideFlags(), kHideFlagHiddenHelper);
    DestroyGameObjectTree(a);
    DestroyGameObjectTree(b);
}

} // namespace
