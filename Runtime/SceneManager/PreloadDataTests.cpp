#include "Runtime/SceneManager/PreloadData.h"

#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/SceneManager/PersistentManager.h"
#include "Tests/Support/ManagerFixture.h"
#include "Tests/Support/SerializedObject.h"

#include <gtest/gtest.h>

namespace {

// The stored form of a preload data object without its dependency list.
struct AssetsOnly {
    EngineString m_Name{"preload"};
    dynamic_array<PPtr<Object>> m_Assets;
    static const char* GetTypeString() { return "PreloadData"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) {
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Assets, "m_Assets");
    }
};

TEST(PreloadData, AStoredFormWithoutDependenciesReadsTheAssetsAndLeavesTheListEmpty) {
    AssetsOnly old;
    old.m_Assets.push_back(PPtr<Object>(10));
    old.m_Assets.push_back(PPtr<Object>(12));
    TestSupport::StoredData stored = TestSupport::StoreStructure(old, "PreloadData");
    auto preload = TestSupport::MakeObject<PreloadData>(kMemBaseObject);
    ASSERT_TRUE(TestSupport::ReadObjectTolerant(*preload, stored));
    dynamic_array<int32_t> ids;
    preload->GetAssetInstanceIDs(ids);
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0], 10);
    EXPECT_EQ(ids[1], 12);
    EXPECT_TRUE(preload->m_Dependencies.empty());
    EXPECT_STREQ(preload->GetName(), "preload");
}

TEST(LoadedObjectQueue, ReturnsToThirtyTwoBucketsWhenEmptied) {
    LoadedObjectQueue queue;
    EXPECT_EQ(queue.BucketCount(), 32u);
    for (int32_t id = 2; id <= 200; id += 2) {
        QueueEntry entry;
        entry.instanceID = id;
        queue.Insert(entry);
    }
    EXPECT_GT(queue.BucketCount(), 200u);
    ASSERT_NE(queue.Find(100), nullptr);
    queue.Erase(100);
    EXPECT_EQ(queue.Find(100), nullptr);
    queue.Clear();
    EXPECT_EQ(queue.Size(), 0u);
    EXPECT_EQ(queue.BucketCount(), 32u);
}

} // namespace
