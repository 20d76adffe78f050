#include "Runtime/SceneManager/IntegrationQueue.h"

#include "Tests/Support/ObjectModel.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(IntegrationQueue, EveryRecordArrivesOnceAndInOrderWhileTheProducerRuns) {
    TestSupport::EnsureObjectModel();
    constexpr int32_t kIDs = 1000000;
    constexpr int32_t kUploads = 100000;
    IntegrationQueue queue;
    std::thread producer([&] {
        for (int32_t i = 0; i < kIDs; ++i) {
            queue.ids.Push(i);
            if (i % 10 == 0) {
                int32_t n = i / 10;
                queue.uploads.Push(UploadRecord{reinterpret_cast<void*>(static_cast<intptr_t>(n) + 1), n * 3LL, n});
            }
        }
    });
    int32_t nextID = 0;
    int32_t nextUpload = 0;
    bool inOrder = true;
    while (nextID < kIDs || nextUpload < kUploads) {
        int32_t id;
        if (queue.ids.Peek(id)) {
            inOrder = inOrder && id == nextID;
            ++nextID;
            queue.ids.Consume();
        }
        UploadRecord upload;
        if (queue.uploads.Peek(upload)) {
            inOrder = inOrder && upload.instanceID == nextUpload && upload.fenceValue == nextUpload * 3LL &&
                      upload.fence == reinterpret_cast<void*>(static_cast<intptr_t>(nextUpload) + 1);
            ++nextUpload;
            queue.uploads.Consume();
        }
    }
    producer.join();
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(nextID, kIDs);
    EXPECT_EQ(nextUpload, kUploads);
    int32_t extra;
    EXPECT_FALSE(queue.ids.Peek(extra));
    EXPECT_TRUE(queue.Empty());
}

TEST(IntegrationQueue, CapacityDoublesFromTheFirstBlockWhileTheReaderLags) {
    TestSupport::EnsureObjectModel();
    IntegrationQueue queue;
    EXPECT_EQ(queue.ids.Raw().Capacity(), 0u);
    queue.ids.Push(1);
    EXPECT_EQ(queue.ids.Raw().Capacity(), IntegrationQueue::kIDBlockSize);
    // 1024 records fill the first block exactly; the write that does so links the next block.
    for (int32_t i = 1; i < 1024; ++i) {
        queue.ids.Push(i + 1);
    }
    EXPECT_EQ(queue.ids.Raw().Capacity(), 2 * IntegrationQueue::kIDBlockSize);
    for (int32_t i = 0; i < 2048; ++i) {
        queue.ids.Push(0);
    }
    EXPECT_EQ(queue.ids.Raw().Capacity(), 4 * IntegrationQueue::kIDBlockSize);
    EXPECT_EQ(queue.ids.Raw().BlockCount(), 3u);

    // 24-byte upload records leave 8 bytes at the end of a 32 KiB ring: they are skipped, not split.
    queue.uploads.Push(UploadRecord{nullptr, 0, 0});
    EXPECT_EQ(queue.uploads.Raw().Capacity(), IntegrationQueue::kUploadBlockSize);
    for (int32_t i = 1; i < 1365; ++i) {
        queue.uploads.Push(UploadRecord{nullptr, i, i});
    }
    EXPECT_EQ(queue.uploads.Raw().BlockCount(), 1u); // 1365 x 24 = 32760: fits with 8 bytes left
    queue.uploads.Push(UploadRecord{nullptr, 1365, 1365});
    EXPECT_EQ(queue.uploads.Raw().BlockCount(), 2u);
    EXPECT_EQ(queue.uploads.Raw().Capacity(), 2 * IntegrationQueue::kUploadBlockSize);
    for (int32_t i = 0; i <= 1365; ++i) {
        UploadRecord record;
        ASSERT_TRUE(queue.uploads.Peek(record));
        ASSERT_EQ(record.instanceID, i);
        queue.uploads.Consume();
    }
    EXPECT_EQ(queue.uploads.Raw().BlockCount(), 1u); // the read-out first block was freed
}

TEST(IntegrationQueue, ARingThatWrapsSkipsTheBytesBeforeItsEndOnBothSides) {
    TestSupport::EnsureObjectModel();
    // A 64-byte ring of 24-byte records: two fit before the end, the third would straddle it.
    RingBlockQueue queue(24, 64);
    uint8_t record[24] = {};
    uint8_t got = 0;
    for (uint8_t round = 0; round < 20; ++round) {
        record[0] = round;
        queue.Push(record);
        const void* next = queue.Peek();
        ASSERT_NE(next, nullptr);
        std::memcpy(&got, next, 1);
        EXPECT_EQ(got, round);
        queue.Consume();
    }
    EXPECT_EQ(queue.BlockCount(), 1u); // reading kept pace: the ring was reused, never outgrown
}

} // namespace
