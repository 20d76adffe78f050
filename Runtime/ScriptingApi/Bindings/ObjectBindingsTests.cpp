#include "Runtime/ScriptingApi/Bindings/ObjectBindings.h"

#include "Runtime/GameObjects/GameObjectUtility.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/ScriptingApi/ScriptSide/EngineObjects.h"
#include "Tests/Support/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ScriptingApiTest;
namespace Api = RododOzavud;

namespace {

std::vector<Vector3f> gAwakePositions;

// A script that notes where its game object is when it wakes.
class PlacedScript : public Api::VelaBehaviour {
    SCRIPT_OBJECT(PlacedScript, Api::VelaBehaviour)

public:
    void Awake() {
        Transform* transform = static_cast<::Component*>(m_CachedPtr)->GetGameObject().GetTransformComponent();
        gAwakePositions.push_back(transform->ComputeWorldPosition());
    }
};
class NamedScript : public Api::VelaBehaviour {
    SCRIPT_OBJECT(NamedScript, Api::VelaBehaviour)
};
class PlainScript : public Api::VelaBehaviour {
    SCRIPT_OBJECT(PlainScript, Api::VelaBehaviour)
};

class ObjectApiTest : public ScriptingApiFixture {
protected:
    void RegisterScripts() override {
        static const bool done = [] {
            ScriptClassBuilder<PlacedScript>(GameImage(), "Game", "PlacedScript").Method<&PlacedScript::Awake>("Awake");
            ScriptClassBuilder<NamedScript>(GameImage(), "N", "C");
            ScriptClassBuilder<PlainScript>(GameImage(), "", "C2");
            return true;
        }();
        (void)done;
        gAwakePositions.clear();
    }
    // A game object made through the script constructor.
    Api::GameObject* NewGameObject(const char* name) {
        Api::GameObject* wrapper = Api::GameObject::New();
        Keep(*wrapper->m_CachedPtr);
        wrapper->set_name(Text(name));
        return wrapper;
    }
    std::string Name(Api::Object* object) { return System::String::ToUtf8(object->get_name()); }
};

TEST_F(ObjectApiTest, DestroyedWrappersCompareEqualToNullAndRaiseOnUse) {
    Api::GameObject* first = NewGameObject("First");
    Api::GameObject* second = NewGameObject("Second");
    EXPECT_TRUE(Api::Object::op_Implicit(first));
    EXPECT_TRUE(Api::Object::op_Inequality(first, nullptr));
    EXPECT_FALSE(Api::Object::op_Equality(first, second));
    EXPECT_EQ(Wrap<Api::GameObject>(*first->m_CachedPtr), first) << "one wrapper per engine object";

    Api::Object::DestroyImmediate(first);
    Api::Object::DestroyImmediate(second);
    EXPECT_EQ(first->m_InstanceID, 0);
    EXPECT_TRUE(Api::Object::op_Equality(first, nullptr));
    EXPECT_TRUE(Api::Object::op_Equality(nullptr, first));
    EXPECT_FALSE(Api::Object::op_Implicit(first));
    EXPECT_TRUE(Api::Object::op_Equality(first, second)) << "two destroyed wrappers";
    EXPECT_TRUE(first->Equals(Text("a string counts as null")));
    EXPECT_EQ(Raised([&] { first->get_name(); }), "System.NullReferenceException: ");
    EXPECT_EQ(Raised([&] { first->set_hideFlags(Api::kHideFlagsDontSave); }), "System.NullReferenceException: ");
    // Destroying what is gone does nothing.
    EXPECT_EQ(Raised([&] { Api::Object::DestroyImmediate(first); }), "nothing");
    EXPECT_EQ(Raised([&] { Api::Object::Destroy(first, 0.0f); }), "nothing");
}

TEST_F(ObjectApiTest, AWrapperMadeByItsConstructorAndNeverBoundEqualsNull) {
    Api::Object* unbound = Api::Object::New();
    EXPECT_EQ(unbound->m_InstanceID, 0);
    EXPECT_EQ(unbound->m_CachedPtr, nullptr);
    EXPECT_TRUE(Api::Object::op_Equality(unbound, nullptr));
    EXPECT_FALSE(Api::Object::op_Implicit(unbound));
    EXPECT_EQ(System::String::ToUtf8(unbound->ToString()), "null");
}

TEST_F(ObjectApiTest, ClonesAreNamedAfterTheirSourceAndWakeWhereTheyArePut) {
    Api::GameObject* source = NewGameObject("N");
    Api::Object* clone = Api::Object::Instantiate(source);
    ASSERT_TRUE(Api::Object::op_Implicit(clone));
    Keep(*clone->m_CachedPtr);
    EXPECT_EQ(Name(clone), "N(Clone)");
    Api::Object* cloneOfClone = Api::Object::Instantiate<Api::GameObject>(static_cast<Api::GameObject*>(clone));
    Keep(*cloneOfClone->m_CachedPtr);
    EXPECT_EQ(Name(cloneOfClone), "N(Clone)(Clone)");

    AddScript(*static_cast<::GameObject*>(source->m_CachedPtr), PlacedScript::StaticClass());
    gAwakePositions.clear();
    Api::Object* placed = Api::Object::Instantiate(source, Api::Vector3{1, 2, 3}, Api::Quaternion{0, 0, 0, 1});
    Keep(*placed->m_CachedPtr);
    ASSERT_EQ(gAwakePositions.size(), 1u);
    EXPECT_EQ(gAwakePositions[0], Vector3f(1, 2, 3));

    EXPECT_EQ(Raised([] { Api::Object::Instantiate(nullptr); }),
              "System.ArgumentException: The Object you want to instantiate is null.");
    Api::Object::DestroyImmediate(source);
    EXPECT_EQ(Raised([&] { Api::Object::Instantiate<Api::GameObject>(static_cast<Api::GameObject*>(source)); }),
              "System.ArgumentException: The Object you want to instantiate is null.");
    auto cloneSingle = SCRIPT_INTERNAL_CALL(Object, Internal_CloneSingle);
    EXPECT_EQ(Raised([&] { cloneSingle(source); }), "System.NullReferenceException: ");
}

TEST_F(ObjectApiTest, DestroyWithoutDelayDisablesTheBehavioursOfTheObjectAndItsChildrenOnly) {
    GameObject& root = Make("Root");
    GameObject& child = Make("Child", &root);
    GameObject& grandchild = Make("Grandchild", &child);
    VelaBehaviour& own = AddScript(root, PlainScript::StaticClass());
    VelaBehaviour& childs = AddScript(child, PlainScript::StaticClass());
    VelaBehaviour& grandchilds = AddScript(grandchild, PlainScript::StaticClass());
    const int32_t rootID = root.GetInstanceID();

    Api::Object::Destroy(Wrap<Api::GameObject>(root), 0.0f);
    EXPECT_FALSE(own.GetEnabled());
    EXPECT_FALSE(childs.GetEnabled());
    EXPECT_TRUE(grandchilds.GetEnabled());
    EXPECT_NE(FindObjectByInstanceID(rootID), nullptr) << "still there until the queued call runs";
    EXPECT_TRUE(Api::Object::DoesObjectWithInstanceIDExist(rootID));
    m_Delayed->Update(DelayedCallManager::kRunUpdatePass);
    EXPECT_EQ(FindObjectByInstanceID(rootID), nullptr);
    EXPECT_FALSE(Api::Object::DoesObjectWithInstanceIDExist(rootID));
    EXPECT_FALSE(Api::Object::DoesObjectWithInstanceIDExist(0));
}

TEST_F(ObjectApiTest, SearchesByTypeSkipWhatIsInactiveOrHidden) {
    GameObject& active = Make("Active");
    GameObject& inactive = Make("Inactive", nullptr, false);
    GameObject& hidden = Make("Hidden");
    hidden.SetHideFlags(4);
    auto names = [](System::Array* found) {
        std::vector<std::string> out;
        for (size_t i = 0; i < System::Array::GetLength(found); ++i) {
            out.push_back(
                System::String::ToUtf8((*static_cast<Api::Object**>(found->GetElementAddress(i)))->get_name()));
        }
        return out;
    };
    System::Type* type = TypeOf<Api::GameObject>();
    using Names = std::vector<std::string>;
    // Run-time identifiers are negative and fall as objects are made: ascending order is newest first.
    EXPECT_EQ(names(Api::Object::FindObjectsOfType(type)), (Names{"Active"}));
    EXPECT_EQ(names(Api::Object::FindSceneObjectsOfType(type)), (Names{"Active"}));
    EXPECT_EQ(names(Api::Object::FindObjectsOfTypeIncludingAssets(type)), (Names{"Inactive", "Active"}));
    EXPECT_EQ(Api::Object::FindObjectOfType<Api::GameObject>(), Wrap<Api::GameObject>(active));
    (void)inactive;

    TestSupport::LogCapture log;
    EXPECT_EQ(Api::Object::FindObjectsOfType(nullptr), nullptr);
    EXPECT_TRUE(log.Has("FindAllObjectsOfType: Invalid Type"));
    EXPECT_EQ(Api::Object::FindObjectOfType(TypeOf<System::String>()), nullptr) << "a refused type gives null";
}

TEST_F(ObjectApiTest, TextFormsNameTheClass) {
    GameObject& main = Make("Main");
    GameObject& p = Make("P");
    GameObject& q = Make("Q");
    auto text = [](Api::Object* object) { return System::String::ToUtf8(object->ToString()); };
    EXPECT_EQ(text(Wrap<Api::GameObject>(main)), "Main (RododOzavud.GameObject)");
    EXPECT_EQ(text(static_cast<Api::Object*>(AddScript(p, NamedScript::StaticClass()).GetInstance())), "P (N.C)");
    EXPECT_EQ(text(static_cast<Api::Object*>(AddScript(q, PlainScript::StaticClass()).GetInstance())), "Q (C2)");
    Api::GameObject* wrapper = Wrap<Api::GameObject>(main);
    Api::Object::DestroyImmediate(wrapper);
    EXPECT_EQ(text(wrapper), "null");
}

TEST_F(ObjectApiTest, NamesAndHideFlagsReachTheEngineObject) {
    Api::GameObject* wrapper = NewGameObject("Before");
    wrapper->set_name(nullptr);
    EXPECT_EQ(Name(wrapper), "");
    wrapper->set_name(Text("After"));
    EXPECT_EQ(std::string(wrapper->m_CachedPtr->GetName()), "After");
    wrapper->set_hideFlags(static_cast<Api::HideFlags>(64 + 61));
    EXPECT_EQ(wrapper->get_hideFlags(), Api::kHideFlagsHideAndDontSave);
}

TEST_F(ObjectApiTest, OnlyRootGameObjectsAreKeptAcrossLoads) {
    GameObject& root = Make("Root");
    GameObject& child = Make("Child", &root);
    const size_t before = GetRuntimeSceneManager().GetKeptObjects().size();
    TestSupport::LogCapture log;
    Api::Object::DontDestroyOnLoad(Wrap<Api::GameObject>(child));
    EXPECT_TRUE(log.Has("DontDestroyOnLoad only work for root GameObjects or components on root GameObjects."));
    EXPECT_EQ(GetRuntimeSceneManager().GetKeptObjects().size(), before);
    Api::Object::DontDestroyOnLoad(Wrap<Api::Transform>(*root.GetTransformComponent()));
    ASSERT_EQ(GetRuntimeSceneManager().GetKeptObjects().size(), before + 1);
    EXPECT_EQ(GetRuntimeSceneManager().GetKeptObjects().back(), root.GetInstanceID());
    Api::Object::DontDestroyOnLoad(nullptr);
    GetRuntimeSceneManager().ClearDontDestroyOnLoad();
}

} // namespace
