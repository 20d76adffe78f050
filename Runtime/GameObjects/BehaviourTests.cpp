#include "Runtime/Objects/Behaviour.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Tests/Support/GameObjectBuilder.h"
#include "Tests/Support/ObjectModel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

std::vector<std::string> gCalls;

class Recorder : public Behaviour {
public:
    using Behaviour::Behaviour;
    std::string label;
    int32_t key = 0;
    std::function<void(Recorder&)> onUpdate;
    BehaviourListNode updateNode{nullptr, nullptr, this};
    BehaviourListNode lateNode{nullptr, nullptr, this};

    void Update() override {
        gCalls.push_back(label);
        if (onUpdate) {
            onUpdate(*this);
        }
    }
    void LateUpdate() override { gCalls.push_back(label + ".late"); }
    void AddToManager() override {
        GetBehaviourManager().AddBehaviour(updateNode, key);
        GetLateBehaviourManager().AddBehaviour(lateNode, key);
    }
    void RemoveFromManager() override {
        updateNode.Unlink();
        lateNode.Unlink();
    }
};

class BehaviourTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestSupport::EnsureObjectModel();
        gCalls.clear();
        root = &TestSupport::MakeGameObject("Holder");
    }
    void TearDown() override { TestSupport::DestroyGameObjectTree(*root); }

    Recorder& Add(const char* label, int32_t key, Transform* on = nullptr) {
        auto* behaviour = static_cast<Recorder*>(
            RegisterRuntimeObject(ProduceObjectOfClass<Recorder>(kMemBaseObject, kCreateObjectDefault)));
        behaviour->label = label;
        behaviour->key = key;
        (on != nullptr ? on : root)->GetGameObject().AddComponentInternal(behaviour);
        return *behaviour;
    }
    static void Frame() {
        GetBehaviourManager().Update();
        GetLateBehaviourManager().Update();
    }

    Transform* root = nullptr;
};

} // namespace

TEST_F(BehaviourTest, UpdatesByExecutionKeyThenByOrderOfAdding) {
    Add("five", 5);
    Add("zero", 0);
    Add("minus", -100);
    Add("zero2", 0);
    GetBehaviourManager().Update();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"minus", "zero", "zero2", "five"}));
}

TEST_F(BehaviourTest, RegisteredExactlyWhileEnabledAndActive) {
    Transform& child = TestSupport::MakeGameObject("Child", root, 4, false);
    Recorder& inactive = Add("inactive", 0, &child);
    Recorder& disabled = Add("disabled", 0);
    disabled.SetEnabled(false);
    EXPECT_FALSE(disabled.IsAddedToManager());
    EXPECT_FALSE(inactive.IsAddedToManager());
    GetBehaviourManager().Update();
    EXPECT_TRUE(gCalls.empty());

    // Enabling while inactive only stores the flag; activation adds it later.
    inactive.SetEnabled(false);
    inactive.SetEnabled(true);
    EXPECT_FALSE(inactive.IsAddedToManager());
    child.GetGameObject().Activate();
    EXPECT_TRUE(inactive.IsAddedToManager());
    root->GetGameObject().Deactivate(0);
    EXPECT_FALSE(inactive.IsAddedToManager());
    root->GetGameObject().Activate();
    GetBehaviourManager().Update();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"inactive"}));
}

TEST_F(BehaviourTest, ChangesDuringAPassFollowTheListRules) {
    Recorder& a = Add("a", 0);
    Recorder& b = Add("b", 0);
    Recorder& c = Add("c", 0);
    Recorder& late = Add("late", 1);
    late.SetEnabled(false);
    // a disables itself, b removes c before c's turn and enables a behaviour of another key.
    a.onUpdate = [](Recorder& self) { self.SetEnabled(false); };
    b.onUpdate = [&](Recorder&) {
        c.SetEnabled(false);
        late.SetEnabled(true);
    };
    Frame();
    // "late" joined during the update pass: not updated in it, but its late update runs in the same frame.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a", "b", "b.late", "late.late"}));
    gCalls.clear();
    b.onUpdate = nullptr;
    GetBehaviourManager().Update();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"b", "late"}));
}

TEST_F(BehaviourTest, ReaddedDuringThePassIsNotCalledAgain) {
    Recorder& a = Add("a", 0);
    Add("b", 0);
    a.onUpdate = [](Recorder& self) {
        self.SetEnabled(false);
        self.SetEnabled(true);
    };
    GetBehaviourManager().Update();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a", "b"}));
    gCalls.clear();
    GetBehaviourManager().Update();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"b", "a"}));
}

TEST(BehaviourClass, IsAbstract) {
    TestSupport::EnsureObjectModel();
    EXPECT_EQ(ProduceObject(Behaviour::kClassID, 0, kMemBaseObject, kCreateObjectDefault), nullptr);
    EXPECT_TRUE(IsDerivedFrom(Behaviour::kClassID, Component::kClassID));
}
