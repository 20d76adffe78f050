#include "Tests/Support/ObjectModel.h"

#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/PersistentManagerServices.h"
#include "Runtime/Utilities/StaticInitialize.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// What the object model's tests share through the process. A test that leaves any of it changed makes
// later tests depend on running after it (or not), so each test must end with it as it found it.
struct SharedState {
    size_t liveObjects = 0;
    std::array<ObjectFactory, kClassCount> factories{};
    PersistentManagerServices* services = nullptr;

    static SharedState Take() {
        SharedState state;
        state.liveObjects = GetInstanceIDMap().Size();
        for (int32_t id = 0; id < kClassCount; ++id) {
            const ClassRecord* record = FindClassRecord(id);
            state.factories[static_cast<size_t>(id)] = record != nullptr ? record->factory : nullptr;
        }
        state.services = GetPersistentManagerServices();
        return state;
    }
};

// Fails the test that changed the shared state, where the change was made rather than in whichever
// test happens to run next.
class SharedStateCheck : public testing::EmptyTestEventListener {
public:
    explicit SharedStateCheck(const SharedState& now) : m_Before(now) {}

    void OnTestStart(const testing::TestInfo&) override { m_Before = SharedState::Take(); }
    // Listeners hear the end of a test before the result printer, so a failure added here counts.
    void OnTestEnd(const testing::TestInfo&) override {
        SharedState after = SharedState::Take();
        EXPECT_EQ(after.liveObjects, m_Before.liveObjects) << "the test left objects alive, or destroyed others'";
        for (int32_t id = 0; id < kClassCount; ++id) {
            EXPECT_EQ(after.factories[static_cast<size_t>(id)], m_Before.factories[static_cast<size_t>(id)])
                << "the test left the factory of class " << id << " changed";
        }
        EXPECT_EQ(after.services, m_Before.services) << "the test left other persistent manager services";
    }

private:
    SharedState m_Before;
};

} // namespace

namespace TestSupport {

void EnsureObjectModel() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    RunStaticInitializers();
    RegisterAllClasses();
    InitializeAllClasses();
    CreateMessageHandler();
    CallInitializeClass();
    BuildMessageHandlerTable();
    // The test that brought the model up is checked from here on; every later one from its start.
    testing::UnitTest::GetInstance()->listeners().Append(new SharedStateCheck(SharedState::Take()));
}

ClassFactoryScope::~ClassFactoryScope() {
    for (const auto& [classID, factory] : m_Given) {
        RemoveClassFactoryForTests(classID, factory);
    }
}

void ClassFactoryScope::Add(int32_t classID, ObjectFactory factory) {
    EnsureObjectModel();
    if (SetClassFactoryForTests(classID, factory)) {
        m_Given.emplace_back(classID, factory);
    } else {
        ADD_FAILURE() << "class " << classID << " cannot take a test factory (unknown, abstract or built already)";
    }
}

} // namespace TestSupport
