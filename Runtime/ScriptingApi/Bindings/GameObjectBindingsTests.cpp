#include "Runtime/ScriptingApi/Bindings/GameObjectBindings.h"

#include "Platform/ScriptRuntime/System/Collections/Generic/List.h"
#include "Runtime/ScriptingApi/ScriptSide/UIFrontEnds.h"
#include "Tests/Support/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ScriptingApiTest;
namespace Api = RododOzavud;

namespace {

std::vector<std::string> gReceived;
int32_t gDestroyOnPing = 0;

// Notes each message with its game object's name; may destroy a game object when it gets one.
class Receiver : public Api::VelaBehaviour {
    SCRIPT_OBJECT(Receiver, Api::VelaBehaviour)

public:
    void Ping() {
        gReceived.push_back(static_cast<::Component*>(m_CachedPtr)->GetGameObject().GetName());
        if (gDestroyOnPing != 0) {
            const int32_t target = gDestroyOnPing;
            gDestroyOnPing = 0;
            DestroyObjectChecked(FindObjectByInstanceID(target));
        }
    }
};
class OtherScript : public Api::VelaBehaviour {
    SCRIPT_OBJECT(OtherScript, Api::VelaBehaviour)
};

class GameObjectApiTest : public ScriptingApiFixture {
protected:
    void RegisterScripts() override {
        static const bool done = [] {
            ScriptClassBuilder<Receiver>(GameImage(), "Game", "Receiver").Method<&Receiver::Ping>("Ping");
            ScriptClassBuilder<OtherScript>(GameImage(), "Game", "OtherScript");
            return true;
        }();
        (void)done;
        gReceived.clear();
        gDestroyOnPing = 0;
    }
    Api::GameObject* W(GameObject& gameObject) { return Wrap<Api::GameObject>(gameObject); }
    Receiver* AddReceiver(GameObject& gameObject) {
        return static_cast<Receiver*>(AddScript(gameObject, Receiver::StaticClass()).GetInstance());
    }
};

TEST_F(GameObjectApiTest, TheScriptConstructorMakesAndBindsANewGameObject) {
    Api::GameObject* made = Api::GameObject::New();
    ASSERT_NE(made->m_CachedPtr, nullptr);
    auto& gameObject = *static_cast<GameObject*>(made->m_CachedPtr);
    Keep(gameObject);
    EXPECT_EQ(std::string(gameObject.GetName()), "New Game Object");
    ASSERT_EQ(gameObject.GetComponentCount(), 1u);
    EXPECT_EQ(gameObject.GetComponentClassIDAtIndex(0), Transform::kClassID);
    EXPECT_EQ(W(gameObject), made);
    EXPECT_EQ(made->m_InstanceID, gameObject.GetInstanceID());
    Api::Transform* transform = made->get_transform();
    EXPECT_EQ(transform->m_CachedPtr, &gameObject.GetComponentAtIndex(0));
    EXPECT_EQ(transform->get_gameObject(), made);
    EXPECT_EQ(made->get_gameObject(), made);
    EXPECT_EQ(Api::GameObject::Find(Text("New Game Object")), made);
    EXPECT_EQ(Api::GameObject::Find(nullptr), nullptr);
}

TEST_F(GameObjectApiTest, LayersOutsideTheRangeAreReportedAndKept) {
    Api::GameObject* gameObject = W(Make("L"));
    gameObject->set_layer(5);
    for (int32_t layer : {32, -1}) {
        TestSupport::LogCapture log;
        gameObject->set_layer(layer);
        EXPECT_TRUE(log.Has("A game object can only be in one layer. The layer needs to be in the range [0...31]"));
        EXPECT_EQ(gameObject->get_layer(), 5);
    }
    gameObject->set_layer(31);
    EXPECT_EQ(gameObject->get_layer(), 31);
}

TEST_F(GameObjectApiTest, TagsAreLookedUpByName) {
    GameObject& native = Make("T");
    Api::GameObject* gameObject = W(native);
    Api::Transform* transform = gameObject->get_transform();
    EXPECT_EQ(System::String::ToUtf8(gameObject->get_tag()), "Untagged");
    gameObject->set_tag(Text("Player"));
    EXPECT_EQ(native.GetTag(), 6);
    EXPECT_TRUE(transform->CompareTag(Text("Player")));
    EXPECT_FALSE(transform->CompareTag(Text("Finish")));
    EXPECT_EQ(Raised([&] { transform->CompareTag(Text("nope")); }),
              "RododOzavud.DirevException: Tag: nope is not defined.");
    EXPECT_EQ(Raised([&] { transform->CompareTag(nullptr); }), "System.NullReferenceException: Tag: tag name is null.");
    EXPECT_EQ(Raised([&] { gameObject->set_tag(Text("nope")); }),
              "RododOzavud.DirevException: Tag: nope is not defined.");
    EXPECT_EQ(native.GetTag(), 6);
    native.SetTag(40);
    EXPECT_EQ(Raised([&] { gameObject->get_tag(); }), "RododOzavud.DirevException: GameObject has undefined tag!");
}

TEST_F(GameObjectApiTest, ActivationSetsTheOwnFlag) {
    GameObject& parent = Make("P", nullptr, false);
    Api::GameObject* child = W(Make("C", &parent, false));
    child->SetActive(true);
    EXPECT_TRUE(child->get_activeSelf());
    EXPECT_FALSE(child->get_activeInHierarchy());
    W(parent)->SetActive(true);
    EXPECT_TRUE(child->get_activeInHierarchy());
}

TEST_F(GameObjectApiTest, TheFastLookupAnswersThroughItsSlotAndClearsItForADeadReceiver) {
    GameObject& native = Make("F");
    Receiver* receiver = AddReceiver(native);
    Api::GameObject* gameObject = W(native);
    Api::Transform* transform = gameObject->get_transform();
    EXPECT_EQ(gameObject->GetComponent<Receiver>(), receiver);
    EXPECT_EQ(gameObject->GetComponent<Api::Transform>(), transform);
    EXPECT_EQ(transform->GetComponent<Receiver>(), receiver);
    EXPECT_EQ(transform->GetComponent<OtherScript>(), nullptr);
    EXPECT_EQ(gameObject->GetComponent(TypeOf<Receiver>()), receiver);
    EXPECT_EQ(transform->GetComponent(Text("Game.Receiver")), receiver);
    EXPECT_EQ(transform->GetComponent(Text("Transform")), transform);

    Api::Object::DestroyImmediate(gameObject);
    Api::ComponentOutSlot slot{receiver, nullptr};
    EXPECT_EQ(Raised([&] {
                  SCRIPT_INTERNAL_CALL(GameObject, GetComponentFastPath)(gameObject, TypeOf<Receiver>(), &slot.end);
              }),
              "System.NullReferenceException: ");
    EXPECT_EQ(slot.result, nullptr);
    slot.result = receiver;
    EXPECT_EQ(Raised([&] { transform->GetComponent<Receiver>(); }), "System.NullReferenceException: ");
    EXPECT_EQ(Raised([&] {
                  SCRIPT_INTERNAL_CALL(Component, GetComponentFastPath)(transform, TypeOf<Receiver>(), &slot.end);
              }),
              "System.NullReferenceException: ");
    EXPECT_EQ(slot.result, nullptr);
}

TEST_F(GameObjectApiTest, SearchesDownAndUpFollowTheActiveFlags) {
    GameObject& top = Make("Top", nullptr, false);
    GameObject& middle = Make("Middle", &top);
    GameObject& lower = Make("Lower", &middle);
    GameObject& off = Make("Off", &middle, false);
    Receiver* lowers = AddReceiver(lower);
    Receiver* offs = AddReceiver(off);
    Receiver* tops = AddReceiver(top);
    Api::GameObject* from = W(middle);
    // Below an inactive parent: descendants whose own flag is set still count.
    EXPECT_EQ(from->GetComponentInChildren<Receiver>(), lowers);
    EXPECT_EQ(W(off)->GetComponentInChildren<Receiver>(), offs) << "the object itself, whatever its activity";
    auto* all = from->GetComponentsInChildren(TypeOf<Receiver>(), true);
    ASSERT_EQ(System::Array::GetLength(all), 2u);
    EXPECT_EQ(System::Array::GetLength(from->GetComponentsInChildren(TypeOf<Receiver>())), 1u);
    // Upwards, ancestors inactive in the hierarchy are skipped unless asked.
    EXPECT_EQ(W(lower)->GetComponentInParent<OtherScript>(), nullptr);
    EXPECT_EQ(W(lower)->get_transform()->GetComponentInParent<Receiver>(), lowers);
    EXPECT_EQ(System::Array::GetLength(W(lower)->GetComponentsInParent(TypeOf<Receiver>(), true)), 2u);
    EXPECT_EQ(System::Array::GetLength(W(lower)->GetComponentsInParent(TypeOf<Receiver>())), 1u);
    EXPECT_EQ(System::Array::GetLength(W(top)->GetComponents(TypeOf<Api::Component>())), 2u);
    (void)tops;
    EXPECT_EQ(Raised([&] { from->GetComponentInChildren(nullptr); }), "System.ArgumentException: Type cannot be null.");
}

TEST_F(GameObjectApiTest, AListWithRoomIsFilledInPlace) {
    GameObject& native = Make("List");
    Receiver* first = AddReceiver(native);
    Receiver* second = AddReceiver(native);
    AddScript(native, OtherScript::StaticClass());
    using List = System::Collections::Generic::List<Api::Component*>;
    auto* list = new List(8);
    for (int i = 0; i < 5; ++i) {
        list->Add(first);
    }
    auto* items = list->m_Items;
    const int32_t version = list->m_Version;
    W(native)->get_transform()->GetComponents(TypeOf<Receiver>(), list);
    EXPECT_EQ(list->m_Items, items);
    EXPECT_EQ(list->get_Count(), 2);
    EXPECT_EQ(list->m_Version, version + 1);
    EXPECT_EQ((*list)[0], first);
    EXPECT_EQ((*list)[1], second);
    for (int32_t i = 2; i < 8; ++i) {
        EXPECT_EQ(items->Data()[i], nullptr) << i;
    }
}

TEST_F(GameObjectApiTest, AddingComponentsByType) {
    GameObject& native = Make("Add");
    Api::GameObject* gameObject = W(native);
    Receiver* added = gameObject->AddComponent<Receiver>();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(native.GetComponentCount(), 2u);
    EXPECT_EQ(Api::GetComponentOrAdd<Receiver>(gameObject), added);
    EXPECT_NE(Api::GetComponentOrAdd<OtherScript>(gameObject), nullptr);
    EXPECT_EQ(native.GetComponentCount(), 3u);

    TestSupport::LogCapture log;
    EXPECT_EQ(gameObject->AddComponent(TypeOf<Api::ControllerColliderHit>()), nullptr);
    EXPECT_TRUE(log.Has("AddComponent asking for \"ControllerColliderHit\" which is not a Direv engine type."));
    EXPECT_EQ(native.GetComponentCount(), 3u);
}

TEST_F(GameObjectApiTest, MessagesReachScriptsOfActiveGameObjectsOnly) {
    GameObject& native = Make("M");
    AddReceiver(native);
    VelaBehaviour& disabled = AddScript(native, Receiver::StaticClass());
    disabled.SetEnabled(false);
    Api::GameObject* gameObject = W(native);
    gameObject->SendMessage(Text("Ping"));
    EXPECT_EQ(gReceived, (std::vector<std::string>{"M", "M"})) << "disabled script components too";
    gReceived.clear();
    gameObject->SetActive(false);
    gameObject->SendMessage(Text("Ping"));
    gameObject->get_transform()->SendMessage(Text("Ping"), Api::kSendMessageDontRequireReceiver);
    EXPECT_TRUE(gReceived.empty());
    gameObject->SetActive(true);
    gameObject->SendMessage(Text("NoSuchMethod"));
}

TEST_F(GameObjectApiTest, AReceiverThatDestroysItsGameObjectEndsTheDelivery) {
    GameObject& native = Make("D");
    AddReceiver(native);
    AddReceiver(native);
    gDestroyOnPing = native.GetInstanceID();
    Api::GameObject* gameObject = W(native);
    gameObject->SendMessage(Text("Ping"));
    EXPECT_EQ(gReceived, (std::vector<std::string>{"D"}));
    EXPECT_FALSE(Api::Object::op_Implicit(gameObject));
}

TEST_F(GameObjectApiTest, BroadcastsGoDownAndUpwardMessagesGoUp) {
    GameObject& root = Make("R");
    GameObject& first = Make("A", &root);
    GameObject& second = Make("B", &root);
    GameObject& grandchild = Make("G", &second);
    Receiver* rootReceiver = AddReceiver(root);
    AddReceiver(first);
    AddReceiver(second);
    Receiver* lowest = AddReceiver(grandchild);
    gDestroyOnPing = first.GetInstanceID();
    rootReceiver->BroadcastMessage(Text("Ping"));
    EXPECT_EQ(gReceived, (std::vector<std::string>{"R", "B", "G"}));
    gReceived.clear();
    lowest->SendMessageUpwards(Text("Ping"), nullptr);
    EXPECT_EQ(gReceived, (std::vector<std::string>{"G", "B", "R"}));
}

TEST_F(GameObjectApiTest, ADetachedComponentHasNoTransform) {
    auto* loose = static_cast<Transform*>(ProduceObject(Transform::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    Keep(*loose);
    Api::Transform* wrapper = Wrap<Api::Transform>(*loose);
    EXPECT_EQ(Raised([&] { wrapper->get_transform(); }),
              "RododOzavud.DirevException: The component is not attached to any game object!");
    EXPECT_EQ(wrapper->get_gameObject(), nullptr);
    EXPECT_EQ(Raised([&] { wrapper->get_tag(); }).rfind("System.NullReferenceException", 0), 0u);
}

TEST_F(GameObjectApiTest, TypedEventDataIsCheckedAgainstItsClass) {
    Api::GameObject* gameObject = W(Make("E"));
    EXPECT_EQ(Api::EventDataAs<Api::GameObject>(gameObject), gameObject);
    EXPECT_EQ(Raised([&] { Api::EventDataAs<Api::Component>(gameObject); }),
              "System.ArgumentException: Invalid type: RododOzavud.GameObject passed to event expecting "
              "RododOzavud.Component");
    EXPECT_EQ(Raised([] { Api::EventDataAs<Api::Component>(nullptr); }).rfind("System.NullReferenceException", 0), 0u);
}

} // namespace

namespace {

TEST_F(GameObjectApiTest, AControllerHitReachesItsColliderThroughTheComponentCalls) {
    GameObject& native = Make("Hit");
    auto* hit = new Api::ControllerColliderHit();
    Api::Transform* collider = W(native)->get_transform();
    hit->m_Collider = collider;
    hit->m_MoveLength = 2.5f;
    EXPECT_EQ(hit->get_collider(), collider);
    EXPECT_EQ(hit->get_gameObject(), W(native));
    EXPECT_EQ(hit->get_transform(), collider);
    EXPECT_EQ(hit->get_moveLength(), 2.5f);
    hit->set_push(true);
    EXPECT_EQ(hit->m_Push, 1);
    EXPECT_TRUE(hit->get_push());
    // The collider's own call comes with the physics bindings.
    EXPECT_EQ(Raised([&] { hit->get_rigidbody(); }),
              "System.MissingMethodException: RododOzavud.Collider::get_attachedRigidbody()");
    hit->m_Collider = nullptr;
    EXPECT_EQ(Raised([&] { hit->get_gameObject(); }).rfind("System.NullReferenceException", 0), 0u);
}

} // namespace
