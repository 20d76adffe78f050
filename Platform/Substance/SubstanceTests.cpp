#include "Platform/Substance/Substance.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

const char kPackage[] = "prototype Rock 2 1\n"
                        "input 10 8 $outputsize\n"
                        "input 11 0 roughness\n"
                        "output 20 diffuse\n"
                        "output 21 height\n";

std::vector<std::pair<uint32_t, uint32_t>> gCollisions[2];
std::map<uint32_t, std::vector<uint8_t>> gDelivered;

void OnCollision(uint32_t kind, uint32_t oldUID, uint32_t newUID) {
    gCollisions[kind].emplace_back(oldUID, newUID);
}

void OnOutput(SubstanceHandle*, uint32_t uid, const SubstanceOutput& output, void*) {
    const auto* bytes = static_cast<const uint8_t*>(output.pixels);
    gDelivered[uid].assign(bytes, bytes + output.size);
    EXPECT_EQ(output.size, substanceOutputSize(output.format, output.width, output.height, output.mipCount));
    std::free(output.pixels);
}

void* Allocate(size_t size, size_t alignment) {
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

SubstanceChannelTable Table(uint32_t uid) {
    SubstanceChannelTable table{};
    for (uint32_t k = 0; k < 4; ++k) {
        table.entries[k] = {uid, k, 0.0f, 1.0f};
    }
    return table;
}

// A linker with the package pushed `pushes` times, one RGBA copy of the first push's diffuse output
// selected and linked into an engine handle.
struct Linked {
    SubstanceLinkerContext* linker = nullptr;
    SubstanceLinkerHandle* link = nullptr;
    SubstanceContext* engine = nullptr;
    SubstanceHandle* handle = nullptr;
    uint32_t copy = 0;

    explicit Linked(int pushes, uint32_t mipCount = 1) {
        gCollisions[0].clear();
        gCollisions[1].clear();
        gDelivered.clear();
        EXPECT_EQ(substanceLinkerContextInit(&linker, kSubstanceLinkerApiVersion, kSubstanceLinkerPlatform), 0u);
        EXPECT_EQ(substanceLinkerContextSetCallback(linker, kSubstanceCallbackUIDCollision,
                                                    reinterpret_cast<void*>(&OnCollision)),
                  0u);
        EXPECT_EQ(substanceLinkerHandleInit(&link, linker), 0u);
        for (int i = 0; i < pushes; ++i) {
            EXPECT_EQ(substanceLinkerHandlePushAssemblyMemory(link, kPackage, std::strlen(kPackage)), 0u);
        }
        SubstanceChannelTable table = Table(20);
        EXPECT_EQ(substanceLinkerHandleCreateOutputCopy(link, &copy, 0, mipCount, 2, &table), 0u);
        EXPECT_EQ(substanceLinkerHandleSelectOutputs(link, 2, 0), 0u);
        EXPECT_EQ(substanceLinkerHandleSelectOutputs(link, 1, 20), 0u);
        const void* data = nullptr;
        size_t size = 0;
        EXPECT_EQ(substanceLinkerHandleLink(link, &data, &size), 0u);
        EXPECT_EQ(substanceContextInit(&engine, &Allocate, &std::free, &OnOutput, nullptr), 0u);
        EXPECT_EQ(substanceHandleInit(&handle, engine, data, size), 0u);
    }
    ~Linked() {
        substanceHandleRelease(handle);
        substanceContextRelease(engine);
        substanceLinkerHandleRelease(link);
        substanceLinkerContextRelease(linker);
    }
    std::vector<uint8_t> Generate() {
        gDelivered.clear();
        EXPECT_EQ(substanceHandlePushOutputs(handle, kSubstancePushOutputs, &copy, 1), 0u);
        EXPECT_EQ(substanceHandleStart(handle, 0), 0u);
        EXPECT_EQ(substanceHandleFlush(handle), 0u);
        return gDelivered[copy];
    }
};

struct SubstanceEngine : ::testing::Test {
    void SetUp() override { substanceTestReset(); }
    void TearDown() override {
        substanceTestReset();
        EXPECT_EQ(substanceTestLiveHandles(), 0);
        EXPECT_EQ(substanceTestLiveLinkerHandles(), 0);
    }
};

TEST_F(SubstanceEngine, APackagePushedTwiceRenamesItsUIDsThroughTheCollisionCallback) {
    Linked once(1);
    EXPECT_TRUE(gCollisions[0].empty());
    EXPECT_TRUE(gCollisions[1].empty());

    Linked twice(2);
    ASSERT_EQ(gCollisions[0].size(), 2u);
    EXPECT_EQ(gCollisions[0][0].first, 20u);
    EXPECT_EQ(gCollisions[0][1].first, 21u);
    ASSERT_EQ(gCollisions[1].size(), 2u);
    EXPECT_EQ(gCollisions[1][0].first, 10u);
    EXPECT_NE(gCollisions[1][0].second, 10u);
    // Only the first push's graph is kept: its inputs alone are on the handle, constants excluded.
    uint32_t uid = 0, type = 0;
    EXPECT_EQ(substanceHandleGetInputDesc(twice.handle, 0, &uid, &type), 0u);
    EXPECT_EQ(uid, 10u);
    EXPECT_EQ(type, 8u);
    EXPECT_EQ(substanceHandleGetInputDesc(twice.handle, 1, &uid, &type), 0u);
    EXPECT_EQ(uid, 11u);
    EXPECT_EQ(substanceHandleGetInputDesc(twice.handle, 2, &uid, &type), kSubstanceErrorIndexOutOfRange);
}

TEST_F(SubstanceEngine, OutputsFollowTheInputsAndTheOutputSize) {
    Linked linked(1, 0);
    std::vector<uint8_t> first = linked.Generate();
    EXPECT_EQ(first.size(), substanceOutputSize(0, 4, 2, 0)); // 4x2 from the prototype, full chain
    EXPECT_EQ(linked.Generate(), first);

    float roughness[4] = {0.5f, 0, 0, 0};
    EXPECT_EQ(substanceHandlePushSetInput(linked.handle, kSubstancePushValue, 1, 0, roughness), 0u);
    std::vector<uint8_t> changed = linked.Generate();
    EXPECT_EQ(changed.size(), first.size());
    EXPECT_NE(changed, first);

    int32_t size[4] = {3, 3, 0, 0};
    EXPECT_EQ(substanceHandlePushSetInput(linked.handle, kSubstancePushValue, 0, 8, size), 0u);
    EXPECT_EQ(linked.Generate().size(), substanceOutputSize(0, 8, 8, 0));
    // A hint carries no value and changes nothing; a wrong type is refused.
    EXPECT_EQ(substanceHandlePushSetInput(linked.handle, kSubstancePushHint, 1, 0, nullptr), 0u);
    EXPECT_EQ(substanceHandlePushSetInput(linked.handle, kSubstancePushValue, 1, 4, roughness),
              kSubstanceErrorInvalidArgument);
}

TEST_F(SubstanceEngine, TheTestSwitchFailsTheNamedCallOnce) {
    substanceTestFailCall("substanceLinkerHandleLink", 42, 1);
    Linked first(1); // the skipped call
    SubstanceLinkerHandle* link = nullptr;
    ASSERT_EQ(substanceLinkerHandleInit(&link, first.linker), 0u);
    ASSERT_EQ(substanceLinkerHandlePushAssemblyMemory(link, kPackage, std::strlen(kPackage)), 0u);
    SubstanceChannelTable table = Table(20);
    uint32_t copy = 0;
    ASSERT_EQ(substanceLinkerHandleCreateOutputCopy(link, &copy, 0, 1, 2, &table), 0u);
    ASSERT_EQ(substanceLinkerHandleSelectOutputs(link, 1, 20), 0u);
    const void* data = nullptr;
    size_t size = 0;
    EXPECT_EQ(substanceLinkerHandleLink(link, &data, &size), 42u);
    EXPECT_EQ(substanceLinkerHandleLink(link, &data, &size), 0u);
    EXPECT_EQ(substanceTestCallCount("substanceLinkerHandleLink"), 3u);
    substanceLinkerHandleRelease(link);
}

TEST_F(SubstanceEngine, DamagedInputIsRefused) {
    SubstanceLinkerContext* linker = nullptr;
    EXPECT_EQ(substanceLinkerContextInit(&linker, 65536, 27), kSubstanceErrorInvalidArgument);
    ASSERT_EQ(substanceLinkerContextInit(&linker, 65537, 27), 0u);
    SubstanceLinkerHandle* link = nullptr;
    ASSERT_EQ(substanceLinkerHandleInit(&link, linker), 0u);
    for (const char* package :
         {"input 1 0 x\n", "prototype A 2\n", "prototype A 2 2\ninput 1 6 x\n", "prototype A 99 2\n", "nonsense\n"}) {
        EXPECT_EQ(substanceLinkerHandlePushAssemblyMemory(link, package, std::strlen(package)),
                  kSubstanceErrorBadPackage)
            << package;
    }
    SubstanceChannelTable table = Table(20);
    uint32_t copy = 0;
    EXPECT_EQ(substanceLinkerHandleCreateOutputCopy(link, &copy, 0, 1, 2, &table), kSubstanceErrorUnknownUID);
    const void* data = nullptr;
    size_t size = 0;
    EXPECT_EQ(substanceLinkerHandleLink(link, &data, &size), kSubstanceErrorState);
    SubstanceContext* engine = nullptr;
    ASSERT_EQ(substanceContextInit(&engine, &Allocate, &std::free, &OnOutput, nullptr), 0u);
    SubstanceHandle* handle = nullptr;
    const char bad[] = "SBSB\x05\0\0\0junk!";
    EXPECT_EQ(substanceHandleInit(&handle, engine, bad, sizeof(bad) - 1), kSubstanceErrorBadLinkData);
    EXPECT_EQ(substanceHandleInit(&handle, engine, bad, 7), kSubstanceErrorBadLinkData);
    substanceContextRelease(engine);
    substanceLinkerHandleRelease(link);
    substanceLinkerContextRelease(linker);
}

} // namespace
