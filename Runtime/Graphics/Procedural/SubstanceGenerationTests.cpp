#include "Runtime/Graphics/Procedural/SubstanceSystem.h"

#include "Runtime/Memory/MemoryManager.h"
#include "Tests/Support/ProceduralFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using TestSupport::ProceduralFixture;

class SubstanceGenerationTest : public ProceduralFixture {
protected:
    static size_t Queued(uint32_t kind, int32_t materialID) {
        const SubstanceCommandList& queue = GetSubstanceSystem()->GetQueue();
        return static_cast<size_t>(std::count_if(queue.begin(), queue.end(), [&](const SubstanceCommand& command) {
            return command.kind == kind && command.snapshot != nullptr && command.snapshot->materialID == materialID;
        }));
    }
    size_t UploadCount(ProceduralMaterial& material) {
        size_t count = 0;
        for (const PPtr<ProceduralTexture>& texture : material.GetTextures()) {
            count += UploadsOf(*texture.Dereference()).size();
        }
        return count;
    }
    static SubstanceInputValue Value(float value) {
        SubstanceInputValue result;
        result.scalar[0] = value;
        return result;
    }
};

TEST_F(SubstanceGenerationTest, RebuildsBeforeTheHandOverMergeIntoOneGeneration) {
    SubstanceSystem& system = StartSystem();
    ProceduralMaterial* rock = MakeMaterial("Rock", {201}, LoadIdle, 0, false);
    ASSERT_TRUE(Link(*rock));
    rock->SetPendingGenerations(0);
    rock->Rebuild();
    rock->Rebuild();
    EXPECT_EQ(Queued(kSubstanceGenerate, rock->GetInstanceID()), 1u);
    EXPECT_EQ(rock->GetPendingGenerations(), 1);
    system.Update(true);
    ASSERT_TRUE(Drain());
    EXPECT_EQ(rock->GetPendingGenerations(), 0);
}

TEST_F(SubstanceGenerationTest, SetValuesAreRoundedClampedAndCheckedAgainstTheEnumeration) {
    ProceduralMaterial* rock = MakeMaterial("Rock", {201}, LoadIdle, 0, false);
    auto integer = [](bool clamp) {
        SubstanceInput input = Input("count", 4, 150);
        input.flags = clamp ? uint32_t(kSubstanceInputClamp) : 0u;
        input.minimum = 0.0f;
        input.maximum = 10.0f;
        return input;
    };
    SubstanceInput enumeration = Input("mode", 4, 151);
    enumeration.type = 7;
    enumeration.flags = 0;
    enumeration.enumValues = {{1, "one"}, {2, "two"}, {4, "four"}};
    SubstanceInput scalar = Input("level", 0, 152);
    scalar.flags = kSubstanceInputClamp;
    scalar.minimum = 0.0f;
    scalar.maximum = 1.0f;

    struct Case {
        const char* what;
        SubstanceInput input;
        float given, stored;
    };
    const Case cases[] = {
        {"clamped integer above", integer(true), 12.7f, 10.0f},
        {"clamped integer below", integer(true), -0.7f, 0.0f},
        {"integer rounds toward zero from -0.7", integer(false), -0.7f, 0.0f},
        {"integer rounds half up", integer(false), 2.5f, 3.0f},
        {"enumeration value not listed", enumeration, 3.9f, 1.0f},
        {"enumeration value listed", enumeration, 4.2f, 4.2f},
        {"clamped float", scalar, 1.5f, 1.0f},
    };
    for (Case c : cases) {
        c.input.value.scalar[0] = 99.0f;
        rock->SetInputValue(c.input, Value(c.given));
        EXPECT_EQ(c.input.value.scalar[0], c.stored) << c.what;
        EXPECT_FALSE(std::signbit(c.input.value.scalar[0])) << c.what;
        EXPECT_NE(c.input.flags & kSubstanceInputChanged, 0u) << c.what;
    }
    // The same value again changes nothing.
    SubstanceInput input = integer(false);
    rock->SetInputValue(input, Value(3.0f));
    input.flags = 0;
    rock->SetInputValue(input, Value(3.2f));
    EXPECT_EQ(input.flags & kSubstanceInputChanged, 0u);
}

TEST_F(SubstanceGenerationTest, ALinkedConstantRelinksEvenWhenItsValueIsUnchanged) {
    StartSystem();
    ProceduralMaterial* rock = MakeMaterial("Rock", {201}, LoadGenerate, kProceduralLinkedConstants);
    ASSERT_TRUE(Drain());
    ASSERT_TRUE(rock->GetState().IsLinked());
    rock->SetInputValueByName("$randomseed", Value(rock->GetState().inputs[1].value.scalar[0]));
    EXPECT_FALSE(rock->GetState().IsLinked());
    EXPECT_FALSE(rock->HasFlag(kProceduralLinkedConstants));
    EXPECT_EQ(Queued(kSubstanceWaitForLink, rock->GetInstanceID()), 1u);
    ASSERT_TRUE(Drain());
    EXPECT_TRUE(rock->GetState().IsLinked());
    EXPECT_EQ(substanceTestCallCount("substanceLinkerContextInit"), 2u);
}

TEST_F(SubstanceGenerationTest, TheTimeInputFollowsTheUpdateRate) {
    ProceduralMaterial* rock = MakeMaterial("Rock", {201}, LoadIdle, 0, false);
    ASSERT_EQ(rock->GetAnimationUpdateRate(), 42);
    struct Step {
        float t, time;
    };
    for (Step s : {Step{1.000f, 1.000f}, Step{1.030f, 1.000f}, Step{1.050f, 1.050f}, Step{0.5f, 0.5f}}) {
        rock->UpdateAnimation(s.t);
        EXPECT_EQ(rock->FindInput("$time")->value.scalar[0], s.time) << s.t;
        EXPECT_EQ(rock->GetLastTime(), s.time) << s.t;
    }
}

TEST_F(SubstanceGenerationTest, OnlyAReadableMaterialGeneratesEveryOutputOnEveryRequest) {
    StartSystem();
    ProceduralMaterial* plain = MakeMaterial("Rock", {201, 202}, LoadIdle, 0, false);
    ProceduralMaterial* readable = MakeMaterial("Rock", {201, 202}, LoadIdle, kProceduralReadable, false);
    ASSERT_TRUE(Link(*plain));
    ASSERT_TRUE(Link(*readable));
    const size_t plainUploads = UploadCount(*plain);
    const size_t readableUploads = UploadCount(*readable);
    EXPECT_EQ(plainUploads, 2u);
    for (ProceduralMaterial* material : {plain, readable}) {
        material->SetPendingGenerations(0);
        material->Rebuild();
    }
    ASSERT_TRUE(Drain());
    EXPECT_EQ(UploadCount(*plain), plainUploads);
    EXPECT_EQ(UploadCount(*readable), readableUploads + 2);
    // Both requests ended, with or without anything to compute.
    EXPECT_EQ(plain->GetPendingGenerations(), 0);
    EXPECT_EQ(readable->GetPendingGenerations(), 0);
}

// What the engine makes of the Rock package's output 201 for given input values, run directly.
std::vector<uint8_t> EngineBytesOf201(const std::vector<SubstanceInput>& inputs) {
    SubstanceLinkerContext* linkerContext = nullptr;
    SubstanceLinkerHandle* linker = nullptr;
    substanceLinkerContextInit(&linkerContext, kSubstanceLinkerApiVersion, kSubstanceLinkerPlatform);
    substanceLinkerHandleInit(&linker, linkerContext);
    substanceLinkerHandlePushAssemblyMemory(linker, TestSupport::kProceduralPackage,
                                            std::strlen(TestSupport::kProceduralPackage));
    SubstanceChannelTable table{};
    for (uint32_t k = 0; k < 4; ++k) {
        table.entries[k] = {201, k == 3 ? 0 : k, 0.0f, 1.0f};
    }
    uint32_t copy = 0;
    substanceLinkerHandleCreateOutputCopy(linker, &copy, 0, 1, 2, &table);
    substanceLinkerHandleSelectOutputs(linker, 2, 0);
    substanceLinkerHandleSelectOutputs(linker, 1, 201);
    const void* data = nullptr;
    size_t size = 0;
    substanceLinkerHandleLink(linker, &data, &size);

    static std::vector<uint8_t> delivered;
    delivered.clear();
    SubstanceContext* engine = nullptr;
    substanceContextInit(
        &engine, [](size_t bytes, size_t) { return EngineAllocate(bytes, kMemSubstance, 16, "", __LINE__); },
        [](void* block) { EngineFree(block, kMemSubstance); },
        [](SubstanceHandle*, uint32_t, const SubstanceOutput& output, void*) {
            delivered.assign(static_cast<uint8_t*>(output.pixels), static_cast<uint8_t*>(output.pixels) + output.size);
            EngineFree(output.pixels, kMemSubstance);
        },
        nullptr);
    SubstanceHandle* handle = nullptr;
    substanceHandleInit(&handle, engine, data, size);
    for (uint32_t index = 0;; ++index) {
        uint32_t uid = 0;
        uint32_t type = 0;
        if (substanceHandleGetInputDesc(handle, index, &uid, &type) != 0) {
            break;
        }
        auto input = std::find_if(inputs.begin(), inputs.end(),
                                  [&](const SubstanceInput& i) { return i.internalIdentifier == uid; });
        int32_t integers[4];
        for (int k = 0; k < 4; ++k) {
            integers[k] = static_cast<int32_t>(input->value.scalar[k]);
        }
        substanceHandlePushSetInput(handle, 0, index, type,
                                    IsSubstanceIntegerType(int32_t(type)) ? static_cast<const void*>(integers)
                                                                          : input->value.scalar);
    }
    substanceHandlePushOutputs(handle, 2, &copy, 1);
    substanceHandleStart(handle, 0);
    substanceHandleRelease(handle);
    substanceContextRelease(engine);
    substanceLinkerHandleRelease(linker);
    substanceLinkerContextRelease(linkerContext);
    return delivered;
}

TEST_F(SubstanceGenerationTest, GeneratedOutputsReachTheDeviceAsTheEngineMadeThem) {
    StartSystem();
    ProceduralMaterial* rock = MakeMaterial("Rock", {201, 202}, LoadIdle, 0, false);
    std::vector<SubstanceInput>& inputs = rock->GetState().inputs;
    inputs[0].value.scalar[0] = 2; // 4x4
    inputs[0].value.scalar[1] = 2;
    inputs[2].value.scalar[0] = 0.25f;
    ASSERT_TRUE(Link(*rock));
    ProceduralTexture* texture = rock->GetTextures()[0].Dereference();
    auto uploads = UploadsOf(*texture);
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].width, 4);
    EXPECT_EQ(uploads[0].height, 4);
    const std::vector<uint8_t> expected = EngineBytesOf201(inputs);
    ASSERT_EQ(expected.size(), 64u);
    EXPECT_EQ(uploads[0].bytes, expected);

    // A changed input that alters 201 only brings new bytes for 201 only.
    ProceduralTexture* height = rock->GetTextures()[1].Dereference();
    const size_t heightUploads = UploadsOf(*height).size();
    rock->SetInputValueByName("roughness", Value(0.75f));
    rock->Rebuild();
    ASSERT_TRUE(Drain());
    uploads = UploadsOf(*texture);
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[1].bytes, EngineBytesOf201(rock->GetState().inputs));
    EXPECT_NE(uploads[1].bytes, expected);
    EXPECT_EQ(UploadsOf(*height).size(), heightUploads);
}

} // namespace
