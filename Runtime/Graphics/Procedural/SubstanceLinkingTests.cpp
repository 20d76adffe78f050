#include "Runtime/Graphics/Procedural/SubstanceSystem.h"

#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Tests/Support/ProceduralFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using TestSupport::ProceduralFixture;

bool operator==(const SubstanceChannelEntry& a, const SubstanceChannelEntry& b) {
    return a.sourceUID == b.sourceUID && a.sourceChannel == b.sourceChannel && a.levelLow == b.levelLow &&
           a.levelHigh == b.levelHigh;
}

class SubstanceLinkingTest : public ProceduralFixture {
protected:
    // Links the materials as one batch.
    bool LinkTogether(std::initializer_list<ProceduralMaterial*> materials) {
        for (ProceduralMaterial* material : materials) {
            QueueSubstance(*material, false);
        }
        return Drain();
    }
};

TEST_F(SubstanceLinkingTest, APackageIsPushedOncePerBatchUnlessAPrototypeRepeats) {
    StartSystem();
    const char* push = "substanceLinkerHandlePushAssemblyMemory";
    ProceduralMaterial* rock = MakeMaterial("Rock", {201});
    ProceduralMaterial* rockAgain = MakeMaterial("Rock", {201});
    ASSERT_TRUE(LinkTogether({rock, rockAgain}));
    EXPECT_EQ(substanceTestCallCount(push), 2u);
    EXPECT_TRUE(rock->GetState().IsLinked());
    EXPECT_TRUE(rockAgain->GetState().IsLinked());

    ProceduralMaterial* third = MakeMaterial("Rock", {201});
    ProceduralMaterial* sand = MakeMaterial("Sand", {211});
    ASSERT_TRUE(LinkTogether({third, sand}));
    EXPECT_EQ(substanceTestCallCount(push), 3u);
    EXPECT_TRUE(third->GetState().IsLinked());
    EXPECT_TRUE(sand->GetState().IsLinked());
}

TEST_F(SubstanceLinkingTest, InputsWithoutIdentifiersLearnThemFromALinkOfThePackageAlone) {
    StartSystem();
    ProceduralMaterial* rock = MakeMaterial("Rock", {201}, LoadIdle, 0, false);
    std::vector<SubstanceInput>& inputs = rock->GetState().inputs;
    for (size_t i = 0; i < inputs.size(); ++i) {
        inputs[i].internalIdentifier = 0;
        inputs[i].internalIndex = static_cast<uint32_t>(i);
    }
    ASSERT_TRUE(Link(*rock));
    std::vector<uint32_t> identifiers;
    for (const SubstanceInput& input : rock->GetState().inputs) {
        identifiers.push_back(input.internalIdentifier);
    }
    EXPECT_EQ(identifiers, (std::vector<uint32_t>{101, 102, 103, 104, 105}));
    EXPECT_EQ(substanceTestCallCount("substanceLinkerContextInit"), 2u);
}

TEST_F(SubstanceLinkingTest, ACopyLinkedAloneReusesTheStoredResult) {
    StartSystem();
    ProceduralMaterial* copy = MakeMaterial("Rock", {201}, LoadIdle, kProceduralCopy, false);
    ASSERT_TRUE(Link(*copy));
    EXPECT_EQ(substanceTestCallCount("substanceLinkerHandleLink"), 1u);
    SubstancePackageData* package = SubstanceArchive::GetPackageData(this->package->GetInstanceID());
    ASSERT_NE(package, nullptr);
    EXPECT_TRUE(SubstanceArchive::HasLinkedData(*package, "Rock"));

    copy->ReleaseLinkedData();
    copy->LoadReferences();
    ASSERT_TRUE(Link(*copy));
    EXPECT_EQ(substanceTestCallCount("substanceLinkerHandleLink"), 1u);
    EXPECT_EQ(substanceTestCallCount("substanceHandleInit"), 2u);
    EXPECT_FALSE(copy->HasFlag(kProceduralBroken));
}

TEST_F(SubstanceLinkingTest, AnInputTheHandleLacksBreaksItsMaterialUnlessItIsALinkedConstant) {
    StartSystem();
    ProceduralMaterial* extra = MakeMaterial("Rock", {201}, LoadIdle, 0, false);
    extra->GetState().inputs.push_back(Input("gloss", 0, 999, {201}));
    // As linker constants, the system inputs leave the handle without breaking anything.
    ProceduralMaterial* constants = MakeMaterial("Rock", {202}, LoadIdle, kProceduralLinkedConstants, false);
    ASSERT_TRUE(LinkTogether({extra, constants}));
    EXPECT_TRUE(extra->HasFlag(kProceduralBroken));
    EXPECT_EQ(log.Count("Failed to pack substances (SubstanceInputDesc)"), 1u);
    ASSERT_TRUE(constants->GetState().IsLinked());
    EXPECT_FALSE(constants->HasFlag(kProceduralBroken));
    EXPECT_EQ(constants->GetState().inputs[0].internalIndex, 0xFFFFFFFFu);
}

TEST_F(SubstanceLinkingTest, OutputCopiesMapTheChannelsOfTheirUsage) {
    SubstanceLinkerContext* context = nullptr;
    SubstanceLinkerHandle* linker = nullptr;
    ASSERT_EQ(substanceLinkerContextInit(&context, kSubstanceLinkerApiVersion, kSubstanceLinkerPlatform), 0u);
    ASSERT_EQ(substanceLinkerHandleInit(&linker, context), 0u);
    ASSERT_EQ(substanceLinkerHandlePushAssemblyMemory(linker, TestSupport::kProceduralPackage,
                                                      std::strlen(TestSupport::kProceduralPackage)),
              0u);

    struct Case {
        const char* what;
        int32_t usageMode, textureFormat;
        bool alphaFromHeight, inverted;
        SubstanceChannelEntry entries[4];
        uint32_t levelsUsed;
    };
    const uint32_t u = 201;
    const uint32_t h = 202;
    const Case cases[] = {
        {"normal map in ARGB32",
         3,
         kTexFormatARGB32,
         false,
         false,
         {{u, 0, 0.0f, 1.0f}, {u, 1, 1.0f, 0.0f}, {u, 1, 1.0f, 0.0f}, {u, 1, 1.0f, 0.0f}},
         1},
        {"normal map with green flipped",
         4,
         kTexFormatRGBA32,
         false,
         false,
         {{u, 0, 0.0f, 1.0f}, {u, 1, 1.0f, 0.0f}, {u, 2, 0.0f, 1.0f}, {u, 3, 0.0f, 1.0f}},
         1},
        {"alpha from the height's grey, inverted",
         0,
         kTexFormatRGBA32,
         true,
         true,
         {{u, 0, 0.0f, 1.0f}, {u, 1, 0.0f, 1.0f}, {u, 2, 0.0f, 1.0f}, {h, 0, 1.0f, 0.0f}},
         1},
        {"plain colour",
         0,
         kTexFormatRGBA32,
         false,
         false,
         {{u, 0, 0.0f, 1.0f}, {u, 1, 0.0f, 1.0f}, {u, 2, 0.0f, 1.0f}, {u, 0, 0.0f, 1.0f}},
         0},
    };
    for (const Case& c : cases) {
        ProceduralOutputDesc output;
        output.substanceTextureUID = (uint64_t(u) << 32) | u;
        output.usageMode = c.usageMode;
        output.textureFormat = c.textureFormat;
        output.mipmaps = 1;
        output.alphaSourceIsInverted = c.inverted;
        if (c.alphaFromHeight) {
            output.alphaSource = 2;
            output.alphaSourceUID = (uint64_t(h) << 32) | h;
        }
        std::vector<ProceduralOutputDesc> outputs{output};
        std::vector<SubstanceInput> inputs{Input("height", 0, 103, {h})};
        ASSERT_EQ(ShuffleOutputs(linker, outputs, inputs), 0u) << c.what;
        const SubstanceTestOutputCopy made = substanceTestOutputCopies().back();
        EXPECT_EQ(made.uid, outputs[0].LinkUID()) << c.what;
        EXPECT_EQ(outputs[0].sourceUID, u) << c.what;
        EXPECT_EQ(made.format, 0u) << c.what;
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(made.table.entries[i] == c.entries[i]) << c.what << " entry " << i;
        }
        EXPECT_EQ(made.table.levelsUsed, c.levelsUsed) << c.what;
        // An input that alters the alpha's source now alters this output too.
        EXPECT_EQ(inputs[0].alteredTexturesUID.count(u), c.alphaFromHeight ? 1u : 0u) << c.what;
    }
    substanceLinkerHandleRelease(linker);
    substanceLinkerContextRelease(context);
}

TEST_F(SubstanceLinkingTest, AFailingLinkerBreaksEveryWaitingMaterial) {
    StartSystem();
    ProceduralMaterial* rock = MakeMaterial("Rock", {201}, LoadIdle, 0, false);
    ProceduralMaterial* sand = MakeMaterial("Sand", {211}, LoadIdle, 0, false);
    substanceTestFailCall("substanceLinkerContextInit", 3);
    ASSERT_TRUE(LinkTogether({rock, sand}));
    EXPECT_TRUE(log.Has("Failed to initialize substance linker"));
    EXPECT_TRUE(rock->HasFlag(kProceduralBroken));
    EXPECT_TRUE(sand->HasFlag(kProceduralBroken));
    EXPECT_FALSE(rock->GetState().IsLinked());
}

} // namespace
