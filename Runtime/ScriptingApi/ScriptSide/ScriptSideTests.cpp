#include "Runtime/ScriptingApi/ScriptSide/Attributes.h"
#include "Runtime/ScriptingApi/ScriptSide/EngineObjects.h"

#include "Platform/ScriptRuntime/ScriptImage.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Vela/ScriptingBridge.h"

#include <gtest/gtest.h>

namespace {

ScriptClass* Engine(const char* nameSpace, const char* name) {
    ScriptImage* image = ScriptImage::Find("RododOzavud");
    return image != nullptr ? image->FindClass(nameSpace, name) : nullptr;
}

class ScriptSideTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* arguments[] = {"vesprin"};
        ASSERT_TRUE(StartScriptingRuntime("Managed", "Managed", 1, arguments));
    }
};

TEST_F(ScriptSideTest, StartUpRegistersTheEngineClassesWhereTheGlueLooks) {
    ASSERT_NE(Engine("RododOzavud", "Object"), nullptr);
    EXPECT_EQ(Engine("RododOzavud", "Object"), RododOzavud::Object::StaticClass());
    EXPECT_EQ(GetEngineObjectScriptClass(), RododOzavud::Object::StaticClass());
    EXPECT_TRUE(RododOzavud::VelaBehaviour::StaticClass()->HasParent(RododOzavud::Behaviour::StaticClass()));
    EXPECT_TRUE(RododOzavud::Behaviour::StaticClass()->HasParent(RododOzavud::Component::StaticClass()));
    EXPECT_TRUE(
        RododOzavud::StateMachineBehaviour::StaticClass()->HasParent(RododOzavud::ScriptableObject::StaticClass()));
    EXPECT_EQ(Engine("RododOzavud.Serialization", "FormerlySerializedAsAttribute"),
              RododOzavud::Serialization::FormerlySerializedAsAttribute::StaticClass());
    for (const char* name :
         {"SerializeField", "SerializePrivateVariables", "HideInInspector", "SharedBetweenAnimatorsAttribute",
          "ImageEffectTransformsToLDR", "ImageEffectOpaque", "RPC"}) {
        ScriptClass* attribute = Engine("RododOzavud", name);
        ASSERT_NE(attribute, nullptr) << name;
        EXPECT_TRUE(attribute->IsSubclassOf(System::Attribute::StaticClass())) << name;
    }
    ScriptClass* receiver = Engine("RododOzavud", "ISerializationCallbackReceiver");
    ASSERT_NE(receiver, nullptr);
    EXPECT_TRUE(receiver->IsInterface());
    EXPECT_NE(receiver->FindMethod("OnAfterDeserialize", 0), nullptr);
}

TEST_F(ScriptSideTest, TheGlueWritesTheFieldsTheScriptSideReads) {
    auto* wrapper = static_cast<RododOzavud::Component*>(RododOzavud::Component::StaticClass()->NewObject());
    ASSERT_NE(wrapper, nullptr);
    auto* native = reinterpret_cast<Object*>(0x1230);
    ScriptingObjectSetInstanceID(wrapper, -77);
    ScriptingObjectSetCachedPtr(wrapper, native);
    EXPECT_EQ(wrapper->m_InstanceID, -77);
    EXPECT_EQ(wrapper->m_CachedPtr, native);
    EXPECT_EQ(ScriptingObjectGetInstanceID(wrapper), -77);
    EXPECT_EQ(ScriptingObjectGetCachedPtr(wrapper), native);
}

} // namespace
