#include "Runtime/GameObjects/CloneObject.h"

#include "Runtime/GameObjects/GameObjectUtility.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Serialize/BinaryStreamReader.h"
#include "Runtime/Serialize/BinaryStreamWriter.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"
#include "Tests/Support/GameObjectBuilder.h"
#include "Tests/Support/ObjectModel.h"

#include <gtest/gtest.h>

namespace {

// A component with references and a value, standing in for class 198.
class Linker : public Component {
public:
    using Component::Component;
    int32_t GetClassID() const override { return 198; }
    PPtr<Object> inside;
    PPtr<Object> outside;
    int32_t value = 0;

    template <class K>
    void Transfer(K& t) {
        t.Transfer(inside, "inside");
        t.Transfer(outside, "outside");
        t.Transfer(value, "value");
    }
    void VirtualRedirectTransfer(BinaryStreamWriter& t) override { Transfer(t); }
    void VirtualRedirectTransfer(BinaryStreamReader& t) override { Transfer(t); }
    void VirtualRedirectTransfer(ReferenceRemapper& t) override { Transfer(t); }
};

} // namespace

TEST(CloneObject, CopiesTheHierarchyAndRemapsReferencesIntoIt) {
    TestSupport::ClassFactoryScope factories;
    factories.Add(198, &ProduceObjectOfClass<Linker>);
    Transform& other = TestSupport::MakeGameObject("Other");
    Transform& parent = TestSupport::MakeGameObject("Parent");
    Transform& enemy = TestSupport::MakeGameObject("Enemy", &parent);
    Transform& arm = TestSupport::MakeGameObject("Arm", &enemy);
    arm.SetLocalPosition({1, 2, 3});
    auto* linker = static_cast<Linker*>(AddComponentByClassName(enemy.GetGameObject(), "ParticleSystem"));
    ASSERT_NE(linker, nullptr);
    linker->inside = PPtr<Object>(&arm.GetGameObject());
    linker->outside = PPtr<Object>(&other.GetGameObject());
    linker->value = 42;

    // Cloning a component copies its whole game object and answers the component's copy.
    auto* copy = dynamic_cast<Linker*>(CloneObject(*linker));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, linker);
    GameObject& clone = copy->GetGameObject();
    EXPECT_STREQ(clone.GetName(), "Enemy(Clone)");
    Transform* cloneTransform = clone.GetTransformComponent();
    EXPECT_EQ(cloneTransform->GetParent(), nullptr);
    ASSERT_EQ(cloneTransform->GetChildrenCount(), 1u);
    GameObject& cloneArm = cloneTransform->GetChild(0).GetGameObject();
    EXPECT_NE(&cloneArm, &arm.GetGameObject());
    EXPECT_STREQ(cloneArm.GetName(), "Arm");
    EXPECT_EQ(cloneTransform->GetChild(0).GetLocalPosition().z, 3.0f);
    EXPECT_EQ(copy->inside.GetInstanceID(), cloneArm.GetInstanceID());
    EXPECT_EQ(copy->outside.GetInstanceID(), other.GetGameObject().GetInstanceID());
    EXPECT_EQ(copy->value, 42);
    EXPECT_TRUE(clone.IsActiveInHierarchy());

    Object* again = CloneObject(clone);
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again->GetName(), "Enemy(Clone)(Clone)");

    DestroyObjectChecked(again);
    DestroyObjectChecked(&clone);
    TestSupport::DestroyGameObjectTree(parent);
    TestSupport::DestroyGameObjectTree(other);
}

TEST(CloneObject, InstantiatePlacesTheCloneInTheWorld) {
    TestSupport::EnsureObjectModel();
    Transform& parent = TestSupport::MakeGameObject("Parent");
    parent.SetLocalPosition({100, 0, 0});
    Transform& source = TestSupport::MakeGameObject("Thing", &parent);
    auto* clone =
        static_cast<GameObject*>(InstantiateObject(source.GetGameObject(), Vector3f{1, 2, 3}, Quaternionf::Identity()));
    ASSERT_NE(clone, nullptr);
    EXPECT_STREQ(clone->GetName(), "Thing(Clone)");
    EXPECT_EQ(clone->GetTransformComponent()->ComputeWorldPosition().x, 1.0f);
    DestroyObjectChecked(clone);
    TestSupport::DestroyGameObjectTree(parent);
}

TEST(BlockMemoryCacheWriter, GrowsAndTrimsInBlocks) {
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    uint8_t* begin;
    uint8_t* end;
    writer.AcquireBlock(3, &begin, &end);
    EXPECT_EQ(end - begin, 256);
    writer.ReleaseBlock(3);
    EXPECT_TRUE(writer.FinishWriting(300));
    EXPECT_EQ(writer.StreamLength(), 300u);
    EXPECT_NE(writer.GetBlocks()[1], nullptr);
}
