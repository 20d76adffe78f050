#include "Runtime/ScriptingApi/Bindings/DirectorBindings.h"

#include "Platform/ScriptRuntime/ScriptInternalCalls.h"
#include "Platform/ScriptRuntime/System/Collections/Generic/List.h"
#include "Runtime/Director/DirectorManager.h"
#include "Runtime/Director/Playable.h"
#include "Runtime/ScriptingApi/ScriptSide/AndroidJNI.h"
#include "Runtime/ScriptingApi/ScriptSide/InternalCallTable.h"
#include "Tests/Support/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ScriptingApiTest;
namespace Api = RododOzavud;
using ScriptPlayable = Api::Experimental::Director::Playable;

namespace {

std::string Utf8(System::String* text) {
    return text == nullptr ? "(null)" : System::String::ToUtf8(text);
}

class DirectorBindingsTest : public ScriptingApiFixture {
protected:
    void TearDown() override {
        for (ScriptPlayable* playable : m_Playables) {
            playable->Dispose();
        }
        // The director deletes released playables when its next stage starts.
        GetDirectorManager()->RunStage(0);
        ScriptingApiFixture::TearDown();
    }
    ScriptPlayable* Make() {
        auto* playable = new ScriptPlayable();
        playable->Construct();
        m_Playables.push_back(playable);
        return playable;
    }
    static ::Playable& Engine(ScriptPlayable* playable) { return *static_cast<::Playable*>(playable->m_Ptr); }

    std::vector<ScriptPlayable*> m_Playables; // on the test's stack, seen by the collector
};

TEST_F(DirectorBindingsTest, PlayablesGetUniqueIdsAndEnginePlayablesThatReferBack) {
    ScriptPlayable* a = Make();
    ScriptPlayable* b = Make();
    EXPECT_GT(b->GetUniqueId(), a->GetUniqueId());
    ASSERT_NE(a->m_Ptr, nullptr);
    EXPECT_EQ(Engine(a).GetScriptObject(), a);
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(Playable, GetUniqueIDInternal)(a), a->m_Ptr);

    SCRIPT_INTERNAL_CALL(Playable, ReleaseEnginePlayable)(nullptr);
    b->Dispose();
    EXPECT_EQ(b->m_Ptr, nullptr);
    EXPECT_EQ(Raised([&] { b->get_inputCount(); }), "System.NullReferenceException: GetRef");
    b->Dispose();
}

TEST_F(DirectorBindingsTest, ConnectionsAndWeightsStayInsideTheirPorts) {
    ScriptPlayable* target = Make();
    EXPECT_TRUE(ScriptPlayable::Connect(nullptr, target, -1, -1));
    ASSERT_EQ(target->get_inputCount(), 1);
    EXPECT_EQ(target->GetInput(0), nullptr);
    EXPECT_FLOAT_EQ(target->GetInputWeight(0), 1.0f);

    struct WeightCase {
        int32_t index;
        float weight;
        bool changes;
    };
    for (const WeightCase& c : {WeightCase{0, -0.5f, false}, WeightCase{1, 0.5f, false}, WeightCase{-1, 0.5f, false},
                                WeightCase{0, 0.25f, true}}) {
        const float before = target->GetInputWeight(0);
        EXPECT_EQ(target->SetInputWeight(c.index, c.weight), c.changes) << c.index << " " << c.weight;
        EXPECT_FLOAT_EQ(target->GetInputWeight(0), c.changes ? c.weight : before);
    }
    EXPECT_FLOAT_EQ(target->GetInputWeight(target->get_inputCount()), -1.0f);
    EXPECT_FLOAT_EQ(target->GetInputWeight(-1), -1.0f);

    ScriptPlayable* source = Make();
    EXPECT_TRUE(ScriptPlayable::Connect(source, target, -1, 0));
    EXPECT_EQ(target->GetInput(0), source);
    EXPECT_EQ(source->GetOutput(0), target);
    {
        TestSupport::LogCapture log;
        EXPECT_FALSE(ScriptPlayable::Connect(source, Make(), 0, -1));
        EXPECT_TRUE(log.Has("Cannot connect output 0, it is already connected, the tree topology will be invalid. "
                            "Disconnect it first"));
    }
    // Ports other than -1 below 0 are refused on either side.
    const int32_t inputs = target->get_inputCount();
    EXPECT_FALSE(ScriptPlayable::Connect(nullptr, target, -1, -2));
    EXPECT_EQ(target->get_inputCount(), inputs);
    {
        TestSupport::LogCapture log;
        EXPECT_FALSE(ScriptPlayable::Connect(Make(), nullptr, -2, -1));
    }

    ScriptPlayable::Disconnect(target, 0);
    EXPECT_EQ(target->GetInput(0), nullptr);
    EXPECT_EQ(source->GetOutput(0), nullptr);
    ScriptPlayable::Disconnect(nullptr, 0);
}

TEST_F(DirectorBindingsTest, InputListsAreFilledInPortOrder) {
    ScriptPlayable* root = Make();
    ScriptPlayable* first = Make();
    ScriptPlayable::Connect(first, root, -1, -1);
    ScriptPlayable::Connect(nullptr, root, -1, -1);

    auto* list = new System::Collections::Generic::List<ScriptPlayable*>(8);
    const int32_t before = list->get_Capacity();
    root->GetInputs(list);
    EXPECT_EQ(list->get_Count(), 2);
    EXPECT_EQ(list->get_Capacity(), before);
    EXPECT_EQ(list->get_Item(0), first);
    EXPECT_EQ(list->get_Item(1), nullptr);

    auto* small = new System::Collections::Generic::List<ScriptPlayable*>();
    root->GetInputs(small);
    EXPECT_EQ(small->get_Capacity(), 2);
    EXPECT_EQ(small->get_Item(0), first);

    System::Array* array = root->GetInputs();
    EXPECT_EQ(System::Array::GetLength(array), 2u);
    EXPECT_EQ(Raised([&] { root->GetInputs(static_cast<System::Object*>(nullptr)); }),
              "System.ArgumentException: The results list cannot be null");
}

TEST_F(DirectorBindingsTest, TimeReachesTheInputsBelow) {
    ScriptPlayable* root = Make();
    ScriptPlayable* input = Make();
    ScriptPlayable* deeper = Make();
    ScriptPlayable::Connect(input, root, -1, -1);
    ScriptPlayable::Connect(deeper, input, -1, -1);
    root->set_time(2.5);
    EXPECT_DOUBLE_EQ(root->get_time(), 2.5);
    EXPECT_DOUBLE_EQ(deeper->get_time(), 2.5);
    root->set_state(Api::Experimental::Director::Paused);
    EXPECT_EQ(deeper->get_state(), Api::Experimental::Director::Paused);
}

TEST_F(DirectorBindingsTest, ViewIdentifiersPrintAndCompareByTheirThreeFields) {
    EXPECT_EQ(Utf8((Api::NetworkViewID{2, 7, 1}).ToString()), "SceneID: 7 Level Prefix: 2");
    EXPECT_EQ(Utf8((Api::NetworkViewID{2, 7, 0}).ToString()), "AllocatedID: 7");
    const Api::NetworkViewID unassigned = Api::NetworkViewID::get_unassigned();
    EXPECT_EQ(unassigned.a, 0);
    EXPECT_EQ(unassigned.b, 0u);
    EXPECT_EQ(unassigned.c, 0);
    EXPECT_TRUE(Api::NetworkViewID::op_Equality({1, 2, 3}, {1, 2, 3}));
    EXPECT_FALSE(Api::NetworkViewID::op_Equality({1, 2, 3}, {1, 2, 0}));

    Api::NetworkMessageInfo info;
    TestSupport::LogCapture log;
    EXPECT_EQ(info.get_networkView(), nullptr);
    EXPECT_EQ(log.Count("No NetworkView is assigned to this NetworkMessageInfo object"), 1u);
}

// The Java bridge ----------------------------------------------------------------------------------------

struct JavaRow {
    std::string_view registrationName;
};
#define VESPRIN_JAVA_ROW(Id, OwnerType, Method, ...)                                                                   \
    JavaRow{InternalCallOf<InternalCallRows::Id##_##Method>::kRegistrationName},
const JavaRow kJavaRows[] = {VESPRIN_INTERNAL_CALLS_AndroidJNI(VESPRIN_JAVA_ROW)
                                 VESPRIN_INTERNAL_CALLS_AndroidJNIHelper(VESPRIN_JAVA_ROW)};

TEST_F(DirectorBindingsTest, JavaBridgeAnswersZeroEverywhere) {
    EXPECT_EQ(std::size(kJavaRows), 68u);
    for (const JavaRow& row : kJavaRows) {
        EXPECT_NE(ScriptResolveInternalCall(std::string(row.registrationName).c_str()), nullptr)
            << row.registrationName;
    }
    TestSupport::LogCapture log;
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(AndroidJNI, FindClass)(Text("x")), nullptr);
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(AndroidJNI, GetArrayLength)(reinterpret_cast<void*>(0x1234)), 0);
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(AndroidJNI, CallStringMethod)(nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(AndroidJNI, GetStringUTFChars)(nullptr), nullptr);
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(AndroidJNI, ExceptionOccurred)(), nullptr);
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(AndroidJNI, CallBooleanMethod)(nullptr, nullptr, nullptr), kScriptFalse);
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(AndroidJNI, CallStaticDoubleMethod)(nullptr, nullptr, nullptr), 0.0);
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(AndroidJNI, FromIntArray)(nullptr), nullptr);
    SCRIPT_INTERNAL_CALL(AndroidJNI, ExceptionClear)();
    SCRIPT_INTERNAL_CALL(AndroidJNI, DeleteGlobalRef)(reinterpret_cast<void*>(0x1234));
    SCRIPT_INTERNAL_CALL(AndroidJNIHelper, set_debug)(kScriptTrue);
    EXPECT_EQ(log.Count(""), 0u);

    // The script class forwards to the calls.
    ScriptMethod* findClass = Api::AndroidJNI::StaticClass()->FindMethod("FindClass", 1);
    ASSERT_NE(findClass, nullptr);
}

} // namespace
