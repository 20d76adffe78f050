#include "Platform/ScriptRuntime/ScriptRuntime.h"

#include "Platform/ScriptRuntime/ScriptDomain.h"
#include "Platform/ScriptRuntime/System/Threading/Thread.h"

#include <gtest/gtest.h>

namespace {

// Every test of this library runs on a started runtime, as the engine's scripts do.
class RuntimeEnvironment : public testing::Environment {
public:
    void SetUp() override {
        const char* arguments[] = {"vesprin"};
        ScriptRuntime::SetUnhandledExceptionPolicy(0);
        ScriptRuntime::SetArguments(1, arguments);
        ScriptRuntime::SetConfigurationFolder("Data/Managed");
        ScriptRuntime::SetDataFolder("Data/Managed");
        ScriptRuntime::Initialize("QORVEX Root Domain");
    }
    void TearDown() override { ScriptRuntime::Shutdown(); }
};

testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new RuntimeEnvironment());

TEST(ScriptRuntime, StartsOnceWithTheRootDomainAndAttachesTheStartingThread) {
    ScriptDomain* domain = ScriptRuntime::GetRootDomain();
    ASSERT_NE(domain, nullptr);
    EXPECT_EQ(domain->GetName(), "QORVEX Root Domain");
    EXPECT_EQ(ScriptRuntime::Initialize("another"), domain);
    EXPECT_NE(ScriptThreadCurrent(), nullptr);
    ASSERT_EQ(ScriptRuntime::GetArguments().size(), 1u);
    EXPECT_EQ(ScriptRuntime::GetArguments()[0], "vesprin");
    EXPECT_EQ(ScriptRuntime::GetDataFolder(), "Data/Managed");
}

} // namespace
