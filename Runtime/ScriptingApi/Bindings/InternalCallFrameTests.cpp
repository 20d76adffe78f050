#include "Runtime/ScriptingApi/Bindings/InternalCallRegistration.h"

#include "Platform/ScriptRuntime/ScriptInternalCalls.h"
#include "Runtime/Player/InternalCalls.h"
#include "Runtime/ScriptingApi/ScriptSide/DebugLogging.h"
#include "Runtime/ScriptingApi/ScriptSide/EngineObjects.h"
#include "Runtime/Utilities/StringUtility.h"
#include "Tests/Support/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace ScriptingApiTest;

namespace {

template <class Row>
std::string LookupName() {
    return std::string(InternalCallOf<Row>::kLookupName);
}

TEST(InternalCallFrame, NamesComeFromTheSignatures) {
    using namespace InternalCallRows;
    EXPECT_EQ(LookupName<GameObject_SetActive>(), "RododOzavud.GameObject::SetActive(System.Boolean)");
    EXPECT_EQ(LookupName<Object_INTERNAL_CALL_Internal_InstantiateSingle>(),
              "RododOzavud.Object::INTERNAL_CALL_Internal_InstantiateSingle(RododOzavud.Object,RododOzavud.Vector3&,"
              "RododOzavud.Quaternion&)");
    EXPECT_EQ(LookupName<GameObject_GetComponentsInternal>(),
              "RododOzavud.GameObject::GetComponentsInternal(System.Type,System.Boolean,System.Boolean,System.Boolean,"
              "System.Boolean,System.Object)");
    EXPECT_EQ(LookupName<GameObject_GetComponentFastPath>(),
              "RododOzavud.GameObject::GetComponentFastPath(System.Type,System.IntPtr)");
    EXPECT_EQ(LookupName<Object_get_name>(), "RododOzavud.Object::get_name()");
    EXPECT_EQ(LookupName<DebugLogHandler_Internal_Log>(),
              "RododOzavud.DebugLogHandler::Internal_Log(RododOzavud.LogType,System.String,RododOzavud.Object)");
    EXPECT_EQ(LookupName<Debug_Break>(), "RododOzavud.Debug::Break()");
    EXPECT_EQ(std::string(InternalCallOf<Object_Internal_CloneSingle>::kRegistrationName),
              "RododOzavud.Object::Internal_CloneSingle");
    EXPECT_EQ((std::string(ScriptTypeName<System::ArrayOf<uint8_t>*>::value)), "System.Byte[]");
    EXPECT_EQ((std::string(ScriptTypeName<RododOzavud::Application::LogMessageCallback*&>::value)),
              "RododOzavud.Application/LogMessageCallback&");
}

TEST(InternalCallFrame, ClassesRegisterInCaseInsensitiveOrderOfTheirFullNames) {
    std::vector<InternalCallClassRegistrar> order(GetInternalCallClassCount());
    ASSERT_EQ(GetInternalCallClassRegistrars(order.data(), order.size()), order.size());
    std::vector<std::string> names;
    for (const InternalCallClassRegistrar& entry : order) {
        names.emplace_back(entry.fullName);
    }
    for (size_t i = 1; i < names.size(); ++i) {
        EXPECT_LT(StrICmp(names[i - 1].c_str(), names[i].c_str()), 0) << names[i - 1] << " / " << names[i];
    }
    // "RododOzavud.DebugLogHandler" sorts after "RododOzavud.Debug", and case does not count.
    auto at = [&](const char* name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
    EXPECT_LT(at("RododOzavud.Debug"), at("RododOzavud.DebugLogHandler"));
    EXPECT_LT(at("RododOzavud.DebugLogHandler"), at("RododOzavud.GameObject"));
}

class InternalCallTableTest : public ScriptingApiFixture {};

TEST_F(InternalCallTableTest, EveryWrapperResolvesAndEveryRegistrationNameIsDistinct) {
    std::set<std::string> names;
    for (size_t i = 0; i < GetInternalCallWrapperCount(); ++i) {
        const InternalCallWrapperEntry& entry = GetInternalCallWrappers()[i];
        EXPECT_TRUE(names.insert(std::string(entry.registrationName)).second) << entry.registrationName;
        EXPECT_NE(ScriptResolveInternalCall(entry.slot->GetLookupName()), nullptr) << entry.slot->GetLookupName();
        EXPECT_EQ(ScriptResolveInternalCall(std::string(entry.registrationName).c_str()),
                  ScriptResolveInternalCall(entry.slot->GetLookupName()));
    }
}

TEST_F(InternalCallTableTest, BooleansAreTestedAgainstZeroAndAnsweredAsOneOrZero) {
    GameObject& gameObject = Make("B");
    auto* wrapper = Wrap<RododOzavud::GameObject>(gameObject);
    SCRIPT_INTERNAL_CALL(GameObject, SetActive)(wrapper, static_cast<ScriptBool>(0));
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(GameObject, get_activeSelf)(wrapper), kScriptFalse);
    SCRIPT_INTERNAL_CALL(GameObject, SetActive)(wrapper, static_cast<ScriptBool>(2));
    EXPECT_EQ(static_cast<int32_t>(SCRIPT_INTERNAL_CALL(GameObject, get_activeSelf)(wrapper)), 1);
}

} // namespace
