#include "Runtime/Objects/ClassRegistry.h"

#include "Runtime/Objects/MessageHandler.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ObjectModel.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class ClassRegistryTest : public testing::Test {
protected:
    void SetUp() override { TestSupport::EnsureObjectModel(); }
};

TEST_F(ClassRegistryTest, DerivationAnswersFromTheMatrix) {
    struct Case {
        int32_t derived, base;
        bool expected;
    };
    const Case cases[] = {
        {4, 2, true},    {224, 4, true}, {224, 2, true},  {2, 4, false},    {95, 8, true},
        {95, 320, true}, {1, 0, true},   {89, 27, true},  {20, 25, false},  {3, 6, false},
        {-1, 0, false},  {0, -1, false}, {327, 0, false}, {4000, 2, false}, {7, 7, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsDerivedFrom(c.derived, c.base), c.expected) << c.derived << " from " << c.base;
    }
    for (int32_t id = 0; id < kClassCount; ++id) {
        EXPECT_EQ(IsDerivedFrom(id, id), FindClassRecord(id) != nullptr) << id;
    }
}

TEST_F(ClassRegistryTest, ListsTheEngineClassesWithNamesAndBases) {
    int32_t count = 0;
    for (int32_t id = 0; id < kClassCount; ++id) {
        count += FindClassRecord(id) != nullptr;
    }
    EXPECT_EQ(count, 78);
    EXPECT_EQ(ClassIDFromName("RectTransform"), 224);
    EXPECT_EQ(ClassIDFromName("AudioManager"), -1);
    EXPECT_EQ(ClassIDFromName(EngineString("VelaBehaviour")), 114);
    EXPECT_STREQ(ClassNameOf(141), "BuildSettings");
    EXPECT_STREQ(ClassNameOf(7), "");
    EXPECT_EQ(BaseClassID(95), 320);
    EXPECT_EQ(BaseClassID(0), 0);
    EXPECT_TRUE(FindClassRecord(130)->isAbstract);
    EXPECT_EQ(FindClassRecord(0)->base, nullptr);
}

TEST_F(ClassRegistryTest, ConcreteBehaviourClassesSkipAbstractOnes) {
    dynamic_array<int32_t> ids;
    FindAllDerivedClasses(8, ids, true);
    auto has = [&](int32_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
    EXPECT_TRUE(has(95));
    EXPECT_TRUE(has(114));
    for (int32_t absent : {8, 320, 53, 133, 4}) {
        EXPECT_FALSE(has(absent)) << absent;
    }
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    dynamic_array<int32_t> all;
    FindAllDerivedClasses(8, all, false);
    EXPECT_EQ(all[0], 8);
    EXPECT_EQ(all.size(), ids.size() + 4);
}

TEST_F(ClassRegistryTest, SecondCallbackRegistrationIsReportedAndReplacesTheFirst) {
    // Initialising runs every class's callback, so the object model is shut down first and started again
    // around it: what the classes make is not made twice.
    CleanupAllClasses();
    RegisterAllClasses();
    TestSupport::LogCapture log;
    static int calls;
    calls = 0;
    RegisterClassCallbacks(
        310, nullptr, [] { calls += 1; }, nullptr, nullptr);
    RegisterClassCallbacks(
        310, nullptr, [] { calls += 10; }, nullptr, nullptr);
    EXPECT_TRUE(log.Has("ClassID: 310 is already registered. ClassID's have to be unique"));
    CreateMessageHandler();
    CallInitializeClass();
    BuildMessageHandlerTable();
    EXPECT_EQ(calls, 10);
    RegisterClassCallbacks(310, nullptr, nullptr, nullptr, nullptr);
}

TEST_F(ClassRegistryTest, RegisteringAKnownIdentifierAnswersTheExistingRecord) {
    const ClassRecord* record = FindClassRecord(4);
    EXPECT_EQ(RegisterObjectClass(4, 0, "Other", 1, nullptr, true), record);
    EXPECT_STREQ(record->name, "Transform");
    EXPECT_EQ(ClassIDFromName("Other"), -1);
}

} // namespace
