#include "Runtime/Player/EngineCleanup.h"

#include "Runtime/AssetBundles/BackgroundJobQueue.h"
#include "Runtime/GameObjects/GameObjectUtility.h"
#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Player/ModuleLifecycle.h"
#include "Tests/Support/GameObjectBuilder.h"
#include "Tests/Support/ObjectModel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

std::string gCalls;

void RegisterModuleA(ModuleLifecycleCallbacks& record) {
    gCalls += "regA ";
    CallbackArray_Register(record.list1, [] { gCalls += "A1 "; });
    CallbackArray_Register(record.initialize, [] { gCalls += "A0 "; });
    CallbackArray_Register(record.cleanup, [] { gCalls += "A2 "; });
}
void RegisterModuleB(ModuleLifecycleCallbacks& record) {
    gCalls += "regB ";
    CallbackArray_Register(record.list1, [] { gCalls += "B1 "; });
    CallbackArray_Register(record.initialize, [] { gCalls += "B0 "; });
    CallbackArray_Register(record.cleanup, [] { gCalls += "B2 "; });
    CallbackArray_Register(record.prepare, [](ModuleLifecycleCallbacks&, void*) { gCalls += "prepared "; });
}

TEST(ModuleLifecycle, RegistrationsRunOnceAndEachListRunsInRegistrationOrder) {
    const ModuleRegistration modules[] = {&RegisterModuleA, &RegisterModuleB};
    SetModuleRegistrations(modules, 2);
    gCalls.clear();
    ModuleLifecycleCallbacks record;
    RunModuleInitializeHooks(record);
    RunModuleCleanupHooks(record);
    EnsureModulesInitialized(record, nullptr);
    SetModuleRegistrations(nullptr, 0);
    EXPECT_EQ(gCalls, "regA regB prepared A0 B0 A2 B2 ");
    EXPECT_TRUE(record.done);
}

// Ends the process's engine, so it runs in a child process of its own.
TEST(EngineCleanupDeathTest, UnloadsEverythingAndStopsTheWorkers) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TestSupport::EnsureObjectModel();
            InitManagerTableClassIDs();
            StartBatchDeleteThread();
            GetBackgroundJobQueue().Start();
            TestSupport::MakeGameObject("scene");
            SetManagerInTable(kTimeManager,
                              ProduceObject(kTimeManagerClassID, 0, kMemBaseObject, kCreateObjectDefault));
            SetEngineGraphicsInitialized(true);
            CleanupEngine();
            size_t live;
            {
                Mutex::AutoLock lock(GetObjectRegistryLock());
                live = GetInstanceIDMap().Size();
            }
            bool ok = live == 0 && GetManagerFromTable(kTimeManager) == nullptr && !IsBatchDeleteThreadRunning() &&
                      !GetBackgroundJobQueue().IsRunning() && !IsEngineGraphicsInitialized();
            std::_Exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
