#include "Platform/ScriptRuntime/System/Delegate.h"

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptRuntimeTestSupport.h"
#include "Platform/ScriptRuntime/System/Action.h"
#include "Platform/ScriptRuntime/System/Exception.h"
#include "Platform/ScriptRuntime/System/Func.h"
#include "Platform/ScriptRuntime/System/Reflection/MethodInfo.h"
#include "Platform/ScriptRuntime/System/String.h"
#include "Platform/ScriptRuntime/System/Type.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using System::Action;
using System::Func;

// Records calls into a script string, so the record itself lives on the collector's heap.
class Recorder : public System::Object {
    SCRIPT_OBJECT(Recorder, System::Object)

public:
    void Note(int32_t value) { calls = System::String::NewUtf8(System::String::ToUtf8(calls) + std::to_string(value)); }
    int32_t Twice(int32_t value) { return value * 2; }

    System::String* calls = nullptr;
};

ScriptClass* RegisterRecorder() {
    static ScriptClass* klass = ScriptClassBuilder<Recorder>(ScriptImage::Load("Assembly-Test"), "Game", "Recorder")
                                    .Field("calls", SCRIPT_FIELD(Recorder, calls))
                                    .Get();
    return klass;
}

std::string Calls(Recorder* recorder) {
    return System::String::ToUtf8(recorder->calls);
}

TEST(Delegate, CombineThenRemoveTakesTheLastMatchAndKeepsOrder) {
    RegisterRecorder();
    auto* recorder = new Recorder();
    using Handler = Action<int32_t>;
    Handler* a = Handler::Bind<&Recorder::Note>(recorder);
    Handler* b = Handler::New([recorder](int32_t value) { recorder->Note(value + 10); });
    Handler* chain = Handler::Combine(Handler::Combine(a, b), Handler::Bind<&Recorder::Note>(recorder));
    chain->Invoke(1);
    EXPECT_EQ(Calls(recorder), "1111");

    recorder->calls = nullptr;
    Handler* removed = Handler::Remove(chain, a); // a fresh binding of the same method equals a
    removed->Invoke(2);
    EXPECT_EQ(Calls(recorder), "212");
    EXPECT_EQ(removed->GetInvocationList()->GetLength(), 2u);

    EXPECT_EQ(Handler::Remove(Handler::Remove(removed, b), a), nullptr);
    EXPECT_EQ(Handler::Remove(a, b), a);
    EXPECT_EQ(Handler::Combine(nullptr, a), a);
    EXPECT_EQ(Handler::Remove(nullptr, a), nullptr);
    // A run of parts is removed only as a whole run.
    Handler* ab = Handler::Combine(a, b);
    Handler* aba = Handler::Combine(ab, a);
    EXPECT_TRUE(Handler::Remove(aba, ab)->Equals(a));
    EXPECT_TRUE(Handler::Remove(aba, Handler::Combine(b, b))->Equals(aba));
}

TEST(Delegate, EqualityFollowsTargetAndFunction) {
    RegisterRecorder();
    auto* first = new Recorder();
    auto* second = new Recorder();
    using Handler = Action<int32_t>;
    EXPECT_TRUE(Handler::Bind<&Recorder::Note>(first)->Equals(Handler::Bind<&Recorder::Note>(first)));
    EXPECT_FALSE(Handler::Bind<&Recorder::Note>(first)->Equals(Handler::Bind<&Recorder::Note>(second)));
    Handler* lambda = Handler::New([](int32_t) {});
    EXPECT_FALSE(lambda->Equals(Handler::New([](int32_t) {})));
    EXPECT_TRUE(lambda->Equals(lambda));
}

TEST(Delegate, FuncReturnsTheLastResultAndNamesItsGenericClass) {
    RegisterRecorder();
    auto* recorder = new Recorder();
    using Doubler = Func<int32_t, int32_t>;
    Doubler* both = Doubler::Combine(Doubler::New([](int32_t value) { return value + 1; }),
                                     Doubler::Bind<&Recorder::Twice>(recorder));
    EXPECT_EQ(both->Invoke(5), 10);
    EXPECT_EQ((*both)(6), 12);
    EXPECT_EQ(Doubler::StaticClass()->GetFullName(), "System.Func`2<System.Int32,System.Int32>");
    EXPECT_EQ(Doubler::StaticClass()->GetParent(), System::MulticastDelegate::StaticClass());
    EXPECT_EQ(both->get_Target(), recorder);
}

TEST(Delegate, MixingTypesOrANullTargetRaisesArgumentException) {
    RegisterRecorder();
    auto* a = Action<int32_t>::New([](int32_t) {});
    auto* b = Action<int64_t>::New([](int64_t) {});
    using ScriptRuntimeTestSupport::RaisedBy;
    EXPECT_EQ(RaisedBy([&] { System::Delegate::Combine(a, b); }), "System.ArgumentException");
    EXPECT_EQ(RaisedBy([] { Action<int32_t>::Bind<&Recorder::Note>(static_cast<Recorder*>(nullptr)); }),
              "System.ArgumentException");
    EXPECT_EQ(System::Delegate::Remove(a, b), a);
}

[[gnu::noinline]] Action<>* MakeHeldOnlyByTheClosure(bool* ran) {
    auto* recorder = new Recorder();
    return Action<>::New([recorder, ran] {
        recorder->Note(7);
        *ran = Calls(recorder) == "7";
    });
}

TEST(Delegate, LambdaCapturesSurviveCollections) {
    RegisterRecorder();
    bool ran = false;
    Action<>* action = MakeHeldOnlyByTheClosure(&ran);
    for (int i = 0; i < 3; ++i) {
        ScriptRuntimeTestSupport::ClearStack();
        ScriptRuntime::Collect();
        for (int j = 0; j < 10000; ++j) {
            new Recorder();
        }
    }
    action->Invoke();
    EXPECT_TRUE(ran);
}

} // namespace

namespace {

// Methods reached through their metadata, as the engine UI library's event bindings reach them.
class Listener : public System::Object {
    SCRIPT_OBJECT(Listener, System::Object)

public:
    int32_t Twice(int32_t value) { return value * 2 + bias; }
    int32_t Thrice(int32_t value) { return value * 3; }
    System::String* Echo(System::Object* value) { return value ? value->ToString() : nullptr; }
    static int32_t Negate(int32_t value) { return -value; }
    void Fail(int32_t) { ScriptThrow<System::InvalidOperationException>("listener failed"); }

    int32_t bias = 0;
};

ScriptClass* RegisterListener() {
    static ScriptClass* klass = ScriptClassBuilder<Listener>(ScriptImage::Load("Assembly-Test"), "Game", "Listener")
                                    .Method<&Listener::Twice>("Twice")
                                    .Method<&Listener::Thrice>("Thrice")
                                    .Method<&Listener::Echo>("Echo")
                                    .Method<&Listener::Negate>("Negate")
                                    .Method<&Listener::Fail>("Fail")
                                    .Get();
    return klass;
}

System::Reflection::MethodInfo* MethodOf(const char* name) {
    return RegisterListener()->GetTypeObject()->GetMethod(System::String::NewUtf8(name));
}

template <class D>
System::Type* TypeOfDelegate() {
    return D::StaticClass()->GetTypeObject();
}

std::string RaisedClass(void (*call)()) {
    try {
        call();
    } catch (const ScriptException& error) {
        return error.GetException()->GetClass()->GetFullName();
    }
    return "nothing";
}

TEST(DelegateFromMethod, CallsTheMethodOnItsTargetAndKnowsItsMethod) {
    auto* listener = new Listener();
    listener->bias = 1;
    using Handler = Func<int32_t, int32_t>;
    auto* twice =
        static_cast<Handler*>(System::Delegate::CreateDelegate(TypeOfDelegate<Handler>(), listener, MethodOf("Twice")));
    EXPECT_EQ(twice->Invoke(20), 41);
    EXPECT_TRUE(twice->get_Method()->Equals(MethodOf("Twice")));
    EXPECT_EQ(System::String::ToUtf8(twice->get_Method()->get_Name()), "Twice");

    auto* negate =
        static_cast<Handler*>(System::Delegate::CreateDelegate(TypeOfDelegate<Handler>(), nullptr, MethodOf("Negate")));
    EXPECT_EQ(negate->Invoke(5), -5);
    EXPECT_TRUE(negate->get_Method()->get_IsStatic());

    // Parts made from different methods of one target are different parts.
    auto* thrice = System::Delegate::CreateDelegate(TypeOfDelegate<Handler>(), listener, MethodOf("Thrice"));
    EXPECT_FALSE(twice->Equals(thrice));
    EXPECT_TRUE(
        twice->Equals(System::Delegate::CreateDelegate(TypeOfDelegate<Handler>(), listener, MethodOf("Twice"))));
    EXPECT_EQ(Handler::Bind<&Listener::Twice>(listener)->get_Method(), nullptr);

    // A reference argument and result pass as the references they are.
    using Printer = Func<System::Object*, System::String*>;
    auto* echo =
        static_cast<Printer*>(System::Delegate::CreateDelegate(TypeOfDelegate<Printer>(), listener, MethodOf("Echo")));
    EXPECT_EQ(System::String::ToUtf8(echo->Invoke(System::String::NewUtf8("hi"))), "hi");

    // The method's exception reaches the caller.
    auto* fail = static_cast<Action<int32_t>*>(
        System::Delegate::CreateDelegate(TypeOfDelegate<Action<int32_t>>(), listener, MethodOf("Fail")));
    EXPECT_THROW(fail->Invoke(1), ScriptException);
}

TEST(DelegateFromMethod, AMismatchOfTypeTargetOrSignatureRaises) {
    RegisterListener();
    EXPECT_EQ(RaisedClass([] {
                  System::Delegate::CreateDelegate(TypeOfDelegate<Action<int32_t>>(), new Listener(),
                                                   MethodOf("Twice"));
              }),
              "System.ArgumentException");
    EXPECT_EQ(RaisedClass([] {
                  System::Delegate::CreateDelegate(TypeOfDelegate<Func<System::String*, int32_t>>(), new Listener(),
                                                   MethodOf("Twice"));
              }),
              "System.ArgumentException");
    EXPECT_EQ(RaisedClass([] {
                  System::Delegate::CreateDelegate(TypeOfDelegate<Func<int32_t, int32_t>>(), nullptr,
                                                   MethodOf("Twice"));
              }),
              "System.ArgumentException");
    EXPECT_EQ(RaisedClass([] {
                  System::Delegate::CreateDelegate(TypeOfDelegate<Func<int32_t, int32_t>>(),
                                                   System::String::NewUtf8("x"), MethodOf("Twice"));
              }),
              "System.ArgumentException");
    EXPECT_EQ(RaisedClass([] {
                  System::Delegate::CreateDelegate(System::String::StaticClass()->GetTypeObject(), nullptr,
                                                   MethodOf("Negate"));
              }),
              "System.ArgumentException");
    EXPECT_EQ(RaisedClass(
                  [] { System::Delegate::CreateDelegate(TypeOfDelegate<Func<int32_t, int32_t>>(), nullptr, nullptr); }),
              "System.ArgumentNullException");
    EXPECT_EQ(MethodOf("Missing"), nullptr);
}

} // namespace
