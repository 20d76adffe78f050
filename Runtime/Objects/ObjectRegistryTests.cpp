#include "Runtime/Objects/ObjectRegistry.h"

#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Threads/Mutex.h"
#include "Tests/Support/ObjectModel.h"

#include <gtest/gtest.h>

#include <thread>

TEST(ObjectRegistry, RuntimeIdentifiersAndHandlesShareOneCounter) {
    TestSupport::EnsureObjectModel();
    ResetInstanceIDCounterForTests();
    EXPECT_EQ(NextRuntimeInstanceID(), -12);
    Object* object = ProduceObject(EditorExtension::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    EXPECT_EQ(object->GetInstanceID(), -14);
    EXPECT_EQ(NextRuntimeInstanceID(), -16);
    int32_t fileID = 7;
    int64_t pathID = 7;
    InstanceIDToFileReference(object->GetInstanceID(), fileID, pathID);
    EXPECT_EQ(fileID, 0);
    EXPECT_EQ(pathID, 0);
    DestroySingleObject(object);
}

TEST(ObjectRegistry, TheLockIsRecursiveAndExcludesOtherThreads) {
    LockObjectRegistry();
    LockObjectRegistry();
    bool taken = true;
    std::thread([&] { taken = GetObjectRegistryLock().TryLock(); }).join();
    EXPECT_FALSE(taken);
    UnlockObjectRegistry();
    UnlockObjectRegistry();
    std::thread([&] {
        taken = GetObjectRegistryLock().TryLock();
        if (taken) {
            GetObjectRegistryLock().Unlock();
        }
    }).join();
    EXPECT_TRUE(taken);
}
