#include "Runtime/ScriptingApi/ScriptSide/ListenerEvents.h"

#include "Platform/ScriptRuntime/ScriptRuntimeTestSupport.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/ScriptingApiFixture.h"
#include "Tests/Support/SerializedObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ScriptingApiTest;
namespace Api = RododOzavud;
namespace Events = RododOzavud::Events;

namespace {

std::vector<std::string> gCalls;

// The events the game's components store: classes derived from the generic ones.
class ValueEvent final : public Events::ListenerEvent<int32_t> {
    SCRIPT_OBJECT(ValueEvent, Events::ListenerEvent<int32_t>)
};
class ClickEvent final : public Events::ListenerEvent<> {
    SCRIPT_OBJECT(ClickEvent, Events::ListenerEvent<>)
};

class ListenerTarget : public Api::VelaBehaviour {
    SCRIPT_OBJECT(ListenerTarget, Api::VelaBehaviour)

public:
    void OnValue(int32_t value) { gCalls.push_back("value " + std::to_string(value)); }
    void OnFixed(int32_t value) { gCalls.push_back("fixed " + std::to_string(value)); }
    void Scale(float value) { gCalls.push_back("scale " + std::to_string(value)); }
    void TakeTransform(Api::Transform* transform) {
        gCalls.push_back(transform == nullptr ? "transform null" : "transform " + Name(transform));
    }
    void BaseOnly() { gCalls.push_back("base private"); }
    void Both() { gCalls.push_back("base both"); }

private:
    static std::string Name(Api::Transform* transform) {
        return System::String::ToUtf8(transform->get_gameObject()->get_name());
    }
};
class DerivedListenerTarget final : public ListenerTarget {
    SCRIPT_OBJECT(DerivedListenerTarget, ListenerTarget)

public:
    void Both() { gCalls.push_back("derived both"); }
};

// A component holding an event with its persistent listeners.
class ClickButton final : public Api::VelaBehaviour {
    SCRIPT_OBJECT(ClickButton, Api::VelaBehaviour)

public:
    ClickEvent* onClick = nullptr;
};

Events::PersistentListener* Listener(Api::Object* target, const char* method, Events::ListenerMode mode) {
    auto* listener = new Events::PersistentListener();
    listener->target = target;
    listener->methodName = Text(method);
    listener->mode = mode;
    return listener;
}

using IntAction = Events::ListenerAction<int32_t>;

IntAction* Recording(const char* label) {
    return IntAction::New(
        [label](int32_t value) { gCalls.push_back(std::string(label) + " " + std::to_string(value)); });
}

ValueEvent* gEvent = nullptr;
IntAction* gSelf = nullptr;
IntAction* gLate = nullptr;

class ListenerEventTest : public ScriptingApiFixture {
protected:
    void RegisterScripts() override {
        static const bool done = [] {
            ScriptImage* game = GameImage();
            ScriptClassBuilder<ValueEvent>(game, "Game", "ValueEvent")
                .Flags(ScriptClassFlags::kSerializable)
                .Method<&Events::ListenerEventBase::Construct>(".ctor");
            ScriptClassBuilder<ClickEvent>(game, "Game", "ClickEvent")
                .Flags(ScriptClassFlags::kSerializable)
                .Method<&Events::ListenerEventBase::Construct>(".ctor");
            ScriptClassBuilder<ListenerTarget>(game, "Game", "ListenerTarget")
                .Method<&ListenerTarget::OnValue>("OnValue")
                .Method<&ListenerTarget::OnFixed>("OnFixed")
                .Method<&ListenerTarget::Scale>("Scale")
                .Method<&ListenerTarget::TakeTransform>("TakeTransform")
                .Method<&ListenerTarget::BaseOnly>("BaseOnly", ScriptMethodFlags::kPrivate)
                .Method<&ListenerTarget::Both>("Both", ScriptMethodFlags::kPrivate);
            ScriptClassBuilder<DerivedListenerTarget>(game, "Game", "DerivedListenerTarget")
                .Method<&DerivedListenerTarget::Both>("Both", ScriptMethodFlags::kPrivate);
            ScriptClassBuilder<ClickButton>(game, "Game", "ClickButton")
                .Field("onClick", SCRIPT_FIELD(ClickButton, onClick));
            return true;
        }();
        (void)done;
        gCalls.clear();
        gEvent = nullptr;
        gSelf = gLate = nullptr;
    }
    template <class T>
    T* AddComponent(GameObject& gameObject) {
        return static_cast<T*>(AddScript(gameObject, T::StaticClass()).GetInstance());
    }
};

TEST_F(ListenerEventTest, PersistentListenersRunBeforeRuntimeListenersEachInItsOrder) {
    auto* receiver = AddComponent<ListenerTarget>(Make("R"));
    auto* event = Events::ListenerEventBase::Make<ValueEvent>();
    event->persistentGroup->listeners->Add(Listener(receiver, "OnValue", Events::ListenerMode::EventArguments));
    Events::PersistentListener* fixed = Listener(receiver, "OnFixed", Events::ListenerMode::IntArgument);
    fixed->arguments->intValue = 7;
    event->persistentGroup->listeners->Add(fixed);
    IntAction* twice = Recording("r1");
    event->AddListener(twice);
    event->AddListener(Recording("r2"));
    event->AddListener(twice);

    event->Invoke(5);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"value 5", "fixed 7", "r1 5", "r2 5", "r1 5"}));

    gCalls.clear();
    event->RemoveListener(Recording("never added"));
    event->RemoveListener(twice); // both calls of it
    event->Invoke(6);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"value 6", "fixed 7", "r2 6"}));

    gCalls.clear();
    event->RemoveAllListeners();
    event->Invoke(1);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"value 1", "fixed 7"}));
    EXPECT_EQ(ScriptRuntimeTestSupport::RaisedBy([&] { event->RemoveListener(nullptr); }),
              "System.NullReferenceException");
}

TEST_F(ListenerEventTest, ChangesDuringAnInvocationTakeEffectAtTheNextOne) {
    gEvent = Events::ListenerEventBase::Make<ValueEvent>();
    gSelf = IntAction::New([](int32_t) {
        gCalls.push_back("self");
        gEvent->RemoveListener(gSelf);
        gEvent->AddListener(gLate);
    });
    gLate = Recording("late");
    gEvent->AddListener(gSelf);
    gEvent->AddListener(Recording("after"));

    gEvent->Invoke(1);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"self", "after 1"}));
    gCalls.clear();
    gEvent->Invoke(2);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"after 2", "late 2"}));
}

TEST_F(ListenerEventTest, ANullCallbackIsAcceptedAndRaisesWhenReached) {
    auto* event = Events::ListenerEventBase::Make<ValueEvent>();
    event->AddListener(Recording("before"));
    event->AddListener(nullptr);
    event->AddListener(Recording("after"));
    EXPECT_EQ(ScriptRuntimeTestSupport::RaisedBy([&] { event->Invoke(3); }), "System.NullReferenceException");
    EXPECT_EQ(gCalls, (std::vector<std::string>{"before 3"}));
    EXPECT_EQ(ScriptRuntimeTestSupport::RaisedBy([&] { event->RemoveListener(Recording("after")); }),
              "System.NullReferenceException");
}

TEST_F(ListenerEventTest, PersistentMethodsAreFoundByExactTypesNearestClassFirst) {
    auto* receiver = AddComponent<ListenerTarget>(Make("R"));
    auto* derived = AddComponent<DerivedListenerTarget>(Make("D"));
    auto* event = Events::ListenerEventBase::Make<ClickEvent>();
    Events::PersistentListener* asInt = Listener(receiver, "Scale", Events::ListenerMode::IntArgument);
    Events::PersistentListener* asFloat = Listener(receiver, "Scale", Events::ListenerMode::FloatArgument);
    asFloat->arguments->floatValue = 2.5f;
    Events::PersistentListener* disabled = Listener(receiver, "Scale", Events::ListenerMode::FloatArgument);
    disabled->state = Events::ListenerCallState::Disabled;
    for (Events::PersistentListener* listener :
         {asInt, asFloat, disabled, Listener(derived, "BaseOnly", Events::ListenerMode::NoArgument),
          Listener(derived, "Both", Events::ListenerMode::NoArgument),
          Listener(receiver, "Missing", Events::ListenerMode::NoArgument),
          Listener(receiver, "Scale", static_cast<Events::ListenerMode>(9))}) {
        event->persistentGroup->listeners->Add(listener);
    }
    event->Invoke();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"scale 2.500000", "base private", "derived both"}));
    EXPECT_EQ(event->callList->persistentCalls->get_Count(), 3);

    // A destroyed target keeps its call, which no longer runs; nothing is rebuilt.
    gCalls.clear();
    Api::Object::DestroyImmediate(derived);
    event->Invoke();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"scale 2.500000"}));
}

TEST_F(ListenerEventTest, StoredListenersAreLoadedTrimmedAndPassObjectsOfTheStoredType) {
    GameObject& target = Make("Target");
    auto* receiver = AddComponent<ListenerTarget>(target);
    VelaBehaviour& source = AddScript(Make("B"), ClickButton::StaticClass());
    auto* button = static_cast<ClickButton*>(source.GetInstance());
    button->onClick = Events::ListenerEventBase::Make<ClickEvent>();
    const char* qualified = "RododOzavud.Transform, RododOzavud, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
    for (Api::Object* value : {static_cast<Api::Object*>(Wrap<Api::Transform>(*target.GetTransformComponent())),
                               static_cast<Api::Object*>(Wrap<Api::GameObject>(target))}) {
        Events::PersistentListener* listener =
            Listener(receiver, "TakeTransform", Events::ListenerMode::ObjectArgument);
        listener->arguments->objectValue = value;
        listener->arguments->objectTypeName = Text(qualified);
        button->onClick->persistentGroup->listeners->Add(listener);
    }

    VelaBehaviour& loaded = AddScript(Make("Loaded"), ClickButton::StaticClass());
    ASSERT_TRUE(TestSupport::CopyThroughStream(source, loaded));
    ClickEvent* event = static_cast<ClickButton*>(loaded.GetInstance())->onClick;
    ASSERT_EQ(event->persistentGroup->listeners->get_Count(), 2);
    Events::ListenerArguments* arguments = (*event->persistentGroup->listeners)[1]->arguments;
    EXPECT_EQ(System::String::ToUtf8(arguments->objectTypeName), "RododOzavud.Transform, RododOzavud");
    EXPECT_EQ(System::String::ToUtf8(event->eventTypeName),
              "Game.ClickEvent, ScriptingApiTestGame, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
    event->Invoke();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"transform Target", "transform null"}));
}

TEST_F(ListenerEventTest, LoadingAgainRebuildsThePersistentCallsAndKeepsRuntimeOnes) {
    auto* receiver = AddComponent<ListenerTarget>(Make("R"));
    auto* event = Events::ListenerEventBase::Make<ValueEvent>();
    event->persistentGroup->listeners->Add(Listener(receiver, "OnValue", Events::ListenerMode::EventArguments));
    event->AddListener(Recording("runtime"));
    event->Invoke(1);
    event->persistentGroup->listeners->Clear();
    event->persistentGroup->listeners->Add(Listener(receiver, "OnFixed", Events::ListenerMode::IntArgument));
    event->OnAfterDeserialize();
    gCalls.clear();
    event->Invoke(2);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"fixed 0", "runtime 2"}));
}

TEST_F(ListenerEventTest, CallsCheckTheirArgumentsBeforeCalling) {
    Events::ListenerCall<int32_t>* call = Events::ListenerCall<int32_t>::New(Recording("call"));
    auto arguments = [](std::initializer_list<System::Object*> values) {
        auto* array = System::ArrayOf<System::Object*>::New(static_cast<int64_t>(values.size()));
        int32_t i = 0;
        for (System::Object* value : values) {
            (*array)[i++] = value;
        }
        return array;
    };
    struct Case {
        System::ArrayOf<System::Object*>* arguments;
        const char* raised;
    };
    for (const Case& each :
         {Case{arguments({System::Box<int32_t>::New(1), System::Box<int32_t>::New(2)}), "System.ArgumentException"},
          Case{arguments({}), "System.ArgumentException"}, Case{arguments({Text("one")}), "System.ArgumentException"},
          Case{arguments({nullptr}), "System.NullReferenceException"}}) {
        EXPECT_EQ(ScriptRuntimeTestSupport::RaisedBy([&] { call->Invoke(each.arguments); }), each.raised);
    }
    EXPECT_TRUE(gCalls.empty());
    call->Invoke(arguments({System::Box<int32_t>::New(4)}));
    EXPECT_EQ(gCalls, (std::vector<std::string>{"call 4"}));

    EXPECT_EQ(ScriptRuntimeTestSupport::RaisedBy([] { Events::ListenerCall<>::New(nullptr, nullptr); }),
              "System.ArgumentNullException");
}

} // namespace
