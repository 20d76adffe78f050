#include "Runtime/Utilities/dynamic_array.h"

#include "Runtime/Utilities/GrowableBuffer.h"
#include "Runtime/Utilities/LabelAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

TEST(dynamic_array, EmptyArrayGrowsByDoublingFromOne) {
    dynamic_array<int32_t> array;
    std::vector<size_t> capacities;
    for (int32_t i = 0; i < 5; ++i) {
        array.push_back(i * 10);
        capacities.push_back(array.capacity());
    }
    EXPECT_EQ(capacities, (std::vector<size_t>{1, 2, 4, 4, 8}));
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(array[i], i * 10);
    }
}

TEST(dynamic_array, GrowingBorrowedStorageCopiesAndLeavesTheBorrowedMemoryAlone) {
    // Heap storage of our own: freeing it through the array would be a double free.
    std::vector<uint16_t> borrowed = {1, 2, 3};
    dynamic_array<uint16_t> array;
    array.assign_external(borrowed.data(), borrowed.size());
    EXPECT_FALSE(array.owns_data());
    EXPECT_EQ(array.data(), borrowed.data());

    array.push_back(4);
    EXPECT_TRUE(array.owns_data());
    EXPECT_NE(array.data(), borrowed.data());
    EXPECT_EQ(array.capacity(), 6u);
    EXPECT_EQ(std::vector<uint16_t>(array.begin(), array.end()), (std::vector<uint16_t>{1, 2, 3, 4}));
    EXPECT_EQ(borrowed, (std::vector<uint16_t>{1, 2, 3}));
}

TEST(dynamic_array, AssignCopiesRangesIncludingItsOwnElements) {
    const int64_t source[] = {5, 6, 7, 8, 9};
    dynamic_array<int64_t> array(kMemUtility);
    array.assign(source, source + 5);
    EXPECT_EQ(array.size(), 5u);
    array.assign(array.begin() + 1, array.begin() + 3); // overlapping, no growth
    EXPECT_EQ(std::vector<int64_t>(array.begin(), array.end()), (std::vector<int64_t>{6, 7}));
    array.push_back(array[0]); // the value lives in the storage that growth may move
    array.push_back(array[0]);
    EXPECT_EQ(std::vector<int64_t>(array.begin(), array.end()), (std::vector<int64_t>{6, 7, 6, 6}));

    dynamic_array<int64_t> copy(array);
    copy[0] = 0;
    EXPECT_EQ(array[0], 6);
    array.shrink_to_fit();
    EXPECT_EQ(array.capacity(), 4u);
    EXPECT_EQ(array.label(), kMemUtility);
}

TEST(LabelAllocator, StandardContainersAllocateThroughIt) {
    std::vector<uint8_t, LabelAllocator<uint8_t, kMemTempAlloc>> bytes;
    for (int i = 0; i < 100; ++i) {
        bytes.push_back(static_cast<uint8_t>(i));
    }
    EXPECT_EQ(bytes[99], 99);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(bytes.data()) % 16, 0u);
}

TEST(GrowableBuffer, CopiesTakeTheCapacityUsedBytesAndSizeWords) {
    GrowableBuffer buffer;
    const char text[] = "command";
    buffer.Append(text, 7);
    buffer.Reserve(200);
    buffer.SetExtraSize(3);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.Data()) % 64, 0u);

    GrowableBuffer copy(buffer);
    EXPECT_NE(copy.Data(), buffer.Data());
    EXPECT_EQ(copy.Capacity(), 200u);
    EXPECT_EQ(copy.Size(), 7u);
    EXPECT_EQ(copy.ExtraSize(), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(copy.Data()), copy.Size()), "command");
}
