#include "Runtime/Utilities/StaticInitialize.h"

#include "Runtime/Logging/Assert.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

std::string gTrace;

void Append(void* text) {
    gTrace += static_cast<const char*>(text);
}

} // namespace

TEST(StaticInitRegistry, InitialisesByAscendingOrderAndCleansUpInReverse) {
    auto registry = std::make_unique<StaticInitRegistry>();
    gTrace.clear();
    const char* names[] = {"[1]", "[0]", "[-1]", "[0b]"};
    registry->Register(&Append, &Append, 1, const_cast<char*>(names[0]));
    registry->Register(&Append, &Append, 0, const_cast<char*>(names[1]));
    registry->Register(&Append, &Append, -1, const_cast<char*>(names[2]));
    registry->Register(&Append, &Append, 0, const_cast<char*>(names[3]));
    registry->RunInitializers();
    EXPECT_EQ(gTrace, "[-1][0][0b][1]");
    gTrace.clear();
    registry->RunCleanup();
    EXPECT_EQ(gTrace, "[1][0b][0][-1]");
    // A runtime start-up after the clean-up makes everything again.
    gTrace.clear();
    registry->RunInitializers();
    EXPECT_EQ(gTrace, "[-1][0][0b][1]");
}

TEST(StaticInitRegistry, EachInitialiserRunsOnceAcrossPassesIncludingLateOnes) {
    static StaticInitRegistry* registry;
    auto owned = std::make_unique<StaticInitRegistry>();
    registry = owned.get();
    gTrace.clear();
    registry->Register(&Append, nullptr, 0, const_cast<char*>("a"));
    // An initialiser that registers another: that one runs in the same pass.
    registry->Register([](void*) { registry->Register(&Append, nullptr, -5, const_cast<char*>("late")); }, nullptr, 0,
                       nullptr);
    registry->Register(nullptr, &Append, 0, const_cast<char*>("cleanup-only"));
    registry->RunInitializers();
    EXPECT_EQ(gTrace, "alate");
    registry->Register(&Append, nullptr, 3, const_cast<char*>("b"));
    registry->RunInitializers();
    EXPECT_EQ(gTrace, "alateb");
    gTrace.clear();
    registry->RunCleanup();
    EXPECT_EQ(gTrace, "cleanup-only");
}

TEST(StaticInitRegistryDeathTest, RegisteringPastTheCapacityReportsAnAssertAndEndsTheProcess) {
    // Asserts are reported before the stop in every build; this handler makes the report visible to the
    // death test, which only sees standard error.
    EXPECT_DEATH(
        {
            SetAssertHandler([](const AssertFailure& failure) {
                std::fprintf(stderr, "assert: %s [%s]\n", failure.message, failure.condition);
            });
            auto registry = std::make_unique<StaticInitRegistry>();
            for (int i = 0; i <= StaticInitRegistry::kMaxEntries; ++i) {
                registry->Register(nullptr, nullptr, 0, nullptr);
            }
        },
        "assert: static initialisation registry is full \\(350 entries\\) \\[m_Count < kMaxEntries\\]");
}

namespace {
struct Counted {
    Counted() { ++alive; }
    ~Counted() { --alive; }
    static inline int alive = 0;
    alignas(64) char payload[8];
};
} // namespace

TEST(RegisteredStaticObject, CreationModesDecideWhoMakesTheObject) {
    auto registry = std::make_unique<StaticInitRegistry>();
    RegisteredStaticObject<Counted> atOnce(kMemUtility, 64, "AssetBundle", "AssetBundleManager", kCreateAtRegistration,
                                           0, *registry);
    RegisteredStaticObject<Counted> inPass(kMemUtility, 16, "LogMessagesWithAVeryLongNameIndeed", nullptr,
                                           kCreateInInitPass, 0, *registry);
    RegisteredStaticObject<Counted> byOwner(kMemUtility, 16, "GUIEventManager", "", kCreatedByOwner, 0, *registry);
    EXPECT_NE(atOnce.Get(), nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(atOnce.Get()) % 64, 0u);
    EXPECT_EQ(inPass.Get(), nullptr);
    EXPECT_STREQ(atOnce.GetRecord().secondName, "AssetBundleManager");
    EXPECT_STREQ(inPass.GetRecord().firstName, "LogMessagesWithAVeryLongNameInd"); // 31 characters kept
    EXPECT_STREQ(inPass.GetRecord().secondName, "");

    registry->RunInitializers();
    EXPECT_NE(inPass.Get(), nullptr);
    EXPECT_EQ(byOwner.Get(), nullptr);
    EXPECT_EQ(Counted::alive, 2);

    registry->RunCleanup(); // the owner never made its object: skipped
    EXPECT_EQ(atOnce.Get(), nullptr);
    EXPECT_EQ(inPass.Get(), nullptr);
    EXPECT_EQ(Counted::alive, 0);

    byOwner.GetOrCreate();
    EXPECT_EQ(Counted::alive, 1);
    registry->RunCleanup();
    EXPECT_EQ(Counted::alive, 0);
}
