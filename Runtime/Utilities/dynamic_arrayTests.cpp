#include "Runtime/Utilities/dynamic_array.h"

#include "Runtime/Utilities/GrowableBuffer.h"
#include "Runtime/Utilities/LabelAllocator.h"
#include "Tests/Support/AssertCapture.h"
#include "Tests/Support/LogCapture.h"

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

TEST(dynamic_array, AGrowthThatCannotBeHadLeavesTheArrayAsItWas) {
    TestSupport::LogCapture log;
    std::vector<uint16_t> borrowed = {7, 8};
    for (bool owned : {true, false}) {
        SCOPED_TRACE(owned ? "owned" : "borrowed");
        dynamic_array<uint16_t> array;
        if (owned) {
            array.push_back(7);
            array.push_back(8);
        } else {
            array.assign_external(borrowed.data(), borrowed.size());
        }
        const uint16_t* before = array.data();
        const size_t capacity = array.capacity();
        // More elements than bytes exist, and a count whose bytes overflow.
        EXPECT_FALSE(array.try_reserve(size_t(1) << 62));
        EXPECT_FALSE(array.try_resize_uninitialized(SIZE_MAX / 2 + 5));
        EXPECT_FALSE(array.try_resize_initialized(size_t(1) << 61, 3));
        EXPECT_EQ(array.data(), before);
        EXPECT_EQ(array.capacity(), capacity);
        ASSERT_EQ(array.size(), 2u);
        EXPECT_EQ(array[0], 7);
        EXPECT_EQ(array[1], 8);
        EXPECT_TRUE(array.try_resize_initialized(4, 9));
        EXPECT_EQ(array[3], 9);
    }
    EXPECT_TRUE(log.Has("Overflow in memory allocator."));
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

TEST(dynamic_array, ElementAccessPastTheEndAsserts) {
    if (!kAssertsEnabled) {
        GTEST_SKIP() << "asserts are compiled out";
    }
    // Spare capacity: an unchecked access would read owned memory and go unnoticed.
    dynamic_array<int32_t> array;
    array.reserve(8);
    array.push_back(1);
    array.push_back(2);
    dynamic_array<int32_t> empty;
    using Capture = TestSupport::AssertCapture;
    struct Case {
        const char* name;
        void (*access)(dynamic_array<int32_t>& array, dynamic_array<int32_t>& empty);
        const char* message;
    };
    const Case cases[] = {
        {"index", [](auto& a, auto&) { (void)a[2]; }, "dynamic_array index 2 out of range (size 2)"},
        {"const index",
         [](auto& a, auto&) {
             const auto& readOnly = a;
             (void)readOnly[5];
         },
         "dynamic_array index 5 out of range (size 2)"},
        {"back", [](auto&, auto& e) { (void)e.back(); }, "dynamic_array::back on an empty array"},
        {"pop_back", [](auto&, auto& e) { e.pop_back(); }, "dynamic_array::pop_back on an empty array"},
    };
    for (const Case& c : cases) {
        Capture capture(Capture::kThrow);
        EXPECT_THROW(c.access(array, empty), Capture::Thrown) << c.name;
        ASSERT_EQ(capture.Count(), 1u) << c.name;
        Capture::Failure failure = capture.Failures()[0];
        EXPECT_EQ(failure.message, c.message) << c.name;
        EXPECT_TRUE(failure.file.ends_with("Runtime/Utilities/dynamic_array.h")) << failure.file;
        EXPECT_GT(failure.line, 0) << c.name;
    }
    Capture capture;
    EXPECT_EQ(array[1], 2);
    EXPECT_EQ(array.back(), 2);
    EXPECT_EQ(capture.Count(), 0u);
}

TEST(dynamic_array, PopBackOnAnEmptyArrayLeavesItEmpty) {
    TestSupport::AssertCapture capture;
    dynamic_array<int32_t> array;
    array.pop_back();
    EXPECT_EQ(array.size(), 0u);
    array.push_back(7);
    EXPECT_EQ(array.size(), 1u);
    EXPECT_EQ(array[0], 7);
    EXPECT_EQ(capture.Count(), kAssertsEnabled ? 1u : 0u);
}
