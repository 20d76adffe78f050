#include "Runtime/Serialize/BasicValueConverters.h"
#include "Runtime/Serialize/SerializeTestTypes.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <random>

using namespace SerializeTest;

namespace {

void Mutate(std::mt19937& random, dynamic_array<uint8_t>& bytes) {
    int edits = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < edits && !bytes.empty(); ++i) {
        size_t at = random() % bytes.size();
        switch (random() % 4) {
            case 0:
                bytes[at] = static_cast<uint8_t>(random());
                break;
            case 1:
                bytes[at] ^= static_cast<uint8_t>(1u << (random() % 8));
                break;
            case 2:
                bytes[at] = random() % 2 ? 0xFF : 0x7F;
                break;
            default:
                bytes.resize_uninitialized(at); // truncated
                break;
        }
    }
}

} // namespace

TEST(DamagedStreams, MutatedStreamsAndBlobsNeverOverrunOrOverAllocate) {
    TestSupport::LogCapture log;
    RegisterBasicConverters();
    Everything source = MakeEverything();
    dynamic_array<uint8_t> stream;
    ASSERT_TRUE(WriteToMemory(source, stream, 0));
    TypeTree tree;
    BuildTypeTree(source, tree, "Everything", 0);
    dynamic_array<uint8_t> blob;
    tree.WriteBlob(blob);

    std::mt19937 random(20240611);
    int failedReads = 0;
    for (int round = 0; round < 10000; ++round) {
        dynamic_array<uint8_t> bytes = stream;
        Mutate(random, bytes);
        // Each container is held to the bytes left after its count, so what a read sizes stays a small
        // multiple of the input.
        size_t bound = 4 * bytes.size() + StoredElements(Everything());

        Everything plain, swapped, tolerant;
        failedReads += ReadFromMemory(plain, bytes, 0) ? 0 : 1;
        ReadFromMemorySwapped(swapped, bytes, TransferFlags::SwapByteOrder);
        ASSERT_LE(StoredElements(plain), bound) << round;
        ASSERT_LE(StoredElements(swapped), bound) << round;

        // Every other round the stored tree is damaged too; a refused tree falls back to the intact one.
        TypeTree stored;
        const TypeTree* layout = &tree;
        if (round % 2 == 1) {
            dynamic_array<uint8_t> damagedBlob = blob;
            Mutate(random, damagedBlob);
            const uint8_t* cursor = damagedBlob.data();
            if (stored.ReadBlob(cursor, damagedBlob.data() + damagedBlob.size(), false)) {
                layout = &stored;
            }
        }
        ReadTolerantFromMemory(tolerant, *layout, bytes, round % 3 == 0 ? uint32_t(TransferFlags::SwapByteOrder) : 0u,
                               "Everything");
        ASSERT_LE(StoredElements(tolerant), bound) << round;
    }
    EXPECT_GT(failedReads, 1000);
    UnregisterBasicConverters();
}
