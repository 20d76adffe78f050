#include "Runtime/Graphics/Procedural/ProceduralMaterial.h"

#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Objects/ScriptingObjectBridge.h"
#include "Tests/Support/ProceduralFixture.h"
#include "Tests/Support/SerializedObject.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using TestSupport::ProceduralFixture;

// The stored form of an old material: version 2, one "m_MaximumSize", no "m_GenerateMipmaps" and no
// "m_LoadingBehavior".
struct OldProceduralMaterial {
    EngineString name{"Rock"};
    int32_t maximumSize = 256;
    uint32_t flags = 0x1;
    EngineString prototypeName;

    static const char* GetTypeString() { return "ProceduralMaterial"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) {
        transfer.SetVersion(2);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(maximumSize, "m_MaximumSize");
        transfer.Transfer(flags, "m_Flags");
        transfer.Transfer(prototypeName, "m_PrototypeName");
    }
};

class ProceduralMaterialTest : public ProceduralFixture {};

TEST_F(ProceduralMaterialTest, OldDataReadsTheMaximumSizeBehaviourAndPrototypeName) {
    OldProceduralMaterial old;
    TestSupport::StoredData stored = TestSupport::StoreStructure(old, "ProceduralMaterial");
    ProceduralMaterial* material = ProceduralMaterial::Create(kMemMaterial);
    material->SetAnimationUpdateRate(42);
    ASSERT_TRUE(TestSupport::ReadObjectTolerant(*material, stored));
    EXPECT_EQ(material->GetWidth(), 256);
    EXPECT_EQ(material->GetHeight(), 256);
    EXPECT_TRUE(material->GetGenerateMipmaps());
    EXPECT_EQ(material->GetState().loadingBehavior, LoadGenerate);
    EXPECT_EQ(material->GetState().flags, kProceduralRegenerateAll);
    EXPECT_STREQ(material->GetState().prototypeName.c_str(), "Rock");
}

TEST_F(ProceduralMaterialTest, AStreamCopyKeepsTheStateAndAppliesTheReadFixUps) {
    ProceduralMaterial* source = MakeMaterial("Rock", {201, 202}, LoadGenerateCached, 0, false);
    ProceduralMaterialState& state = source->GetState();
    state.flags = kProceduralReadable | kProceduralInputsChanged | kProceduralAnimated;
    state.hash.bytes[5] = 77;
    state.inputs[2].value.scalar[0] = 0.25f;
    state.inputs[2].flags = kSubstanceInputHint | kSubstanceInputClamp;
    state.inputs[3].enumValues.push_back({4, EngineString("four")});
    ProceduralMaterial* copy = ProceduralMaterial::Create(kMemMaterial);
    ASSERT_TRUE(TestSupport::CopyThroughStream(*source, *copy));

    EXPECT_FALSE(source->HasFlag(kProceduralInputsChanged)); // cleared by the write
    const ProceduralMaterialState& read = copy->GetState();
    EXPECT_EQ(read.flags, kProceduralReadable | kProceduralAnimated | kProceduralRegenerateAll);
    EXPECT_EQ(read.loadingBehavior, LoadGenerateCached);
    EXPECT_EQ(read.hash, state.hash);
    ASSERT_EQ(read.inputs.size(), state.inputs.size());
    EXPECT_EQ(read.inputs[2].value.scalar[0], 0.25f);
    EXPECT_EQ(read.inputs[2].flags, kSubstanceInputClamp | kSubstanceInputPush);
    EXPECT_EQ(read.inputs[0].alteredTexturesUID, (std::set<uint32_t>{201, 202}));
    ASSERT_EQ(read.inputs[3].enumValues.size(), 1u);
    EXPECT_STREQ(read.inputs[3].enumValues[0].text.c_str(), "four");
    EXPECT_EQ(copy->GetTextures().size(), 2u);
    EXPECT_EQ(copy->GetSubstancePackage().GetInstanceID(), package->GetInstanceID());
}

TEST_F(ProceduralMaterialTest, ACopyRelinksWithItsOwnTexturesAndKeepsTheSharedState) {
    ProceduralMaterial* source =
        MakeMaterial("Rock", {201}, LoadGenerate, kProceduralLinkedConstants | kProceduralCopy | kProceduralReadable);
    ProceduralMaterial* copy = source->Clone();
    EXPECT_NE(copy->GetInstanceID(), source->GetInstanceID());
    EXPECT_EQ(copy->GetState().flags, kProceduralReadable | kProceduralCopy | kProceduralRecreateTextures);
    EXPECT_EQ(copy->GetState().materialID, copy->GetInstanceID());
    EXPECT_EQ(copy->GetTextures()[0], source->GetTextures()[0]);
    EXPECT_EQ(copy->GetState().packageData, source->GetState().packageData);
    EXPECT_EQ(copy->GetState().inputs.size(), source->GetState().inputs.size());

    // The material instancing copies procedural materials through their own copy.
    Direv::Material* instance = Direv::Material::GetInstantiatedMaterial(source, *package);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->GetClassID(), kProceduralMaterialClassID);
    EXPECT_STREQ(instance->GetName(), "Rock (Instance)");
}

TEST_F(ProceduralMaterialTest, UnresolvedReferencesBreakTheMaterial) {
    ProceduralMaterial* material = MakeMaterial("Rock", {201, 202, 211}, LoadIdle, 0, false);
    EXPECT_FALSE(material->HasFlag(kProceduralBroken));
    EXPECT_EQ(material->GetState().outputs[2].PackageUID(), 211u);

    // The second texture goes: its reference is cleared, and the third is not looked at again.
    DestroySingleObject(material->GetTextures()[1].Dereference());
    material->GetState().outputs[2] = ProceduralOutputDesc();
    material->LoadReferences();
    EXPECT_TRUE(material->HasFlag(kProceduralBroken));
    EXPECT_EQ(material->GetTextures()[1].GetInstanceID(), 0);
    EXPECT_TRUE(material->GetState().outputs[1].alphaSourceIsGrayscale);
    EXPECT_EQ(material->GetState().outputs[1].PackageUID(), 0u);
    EXPECT_EQ(material->GetState().outputs[2].PackageUID(), 0u);

    ProceduralMaterial* empty = MakeMaterial("Rock", {}, LoadIdle, 0, false);
    EXPECT_TRUE(empty->HasFlag(kProceduralBroken));

    // Without its package only a bake-and-discard material stays usable.
    for (int32_t behavior : {LoadGenerate, BakeAndDiscard}) {
        ProceduralMaterial* orphan = MakeMaterial("Rock", {201}, behavior, 0, false);
        orphan->GetSubstancePackage() = PPtr<Object>(123456);
        orphan->LoadReferences();
        EXPECT_EQ(orphan->HasFlag(kProceduralBroken), behavior != BakeAndDiscard) << behavior;
        EXPECT_EQ(orphan->GetSubstancePackage().GetInstanceID(), 0);
    }
}

TEST_F(ProceduralMaterialTest, AlphaSourcesTakeThePackageUIDOfTheOutputOfTheirType) {
    ProceduralMaterial* material = MakeMaterial("Rock", {201, 202}, LoadIdle, 0, false);
    ProceduralOutputDesc& diffuse = material->GetState().outputs[0];
    diffuse.alphaSource = 202; // the height output's "Type"
    diffuse.alphaSourceUID = 7;
    material->FixAlphaSourceUIDs();
    EXPECT_EQ(diffuse.alphaSourceUID, (uint64_t(202) << 32) | 7);
}

TEST_F(ProceduralMaterialTest, InputsAreFoundByNameThenByLabel) {
    ProceduralMaterial* material = MakeMaterial("Rock", {201}, LoadIdle, 0, false);
    material->GetState().inputs[3].label = "roughness";
    EXPECT_EQ(material->FindInput("roughness"), &material->GetState().inputs[2]);
    EXPECT_EQ(material->FindInput("Label $time"), &material->GetState().inputs[4]);
    EXPECT_EQ(material->FindInput("missing"), nullptr);
}

TEST_F(ProceduralMaterialTest, AFrozenMaterialRaisesInvalidOperation) {
    struct Raised : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    ScriptingObjectBridge saved = GetScriptingObjectBridge();
    ScriptingObjectBridge bridge = saved;
    bridge.raiseInvalidOperation = [](const char* message) { throw Raised(message); };
    SetScriptingObjectBridge(bridge);
    StartSystem();
    ProceduralMaterial* material = MakeMaterial("Rock", {201}, LoadIdle, kProceduralFrozen, false);
    try {
        QueueSubstance(*material, false);
        ADD_FAILURE() << "no exception";
    } catch (const Raised& raised) {
        EXPECT_STREQ(raised.what(), "ProceduralMaterial Rock has been frozen with FreezeAndReleaseSourceData() and "
                                    "QueueSubstance() cannot be used anymore.");
    }
    EXPECT_TRUE(GetSubstanceSystem()->GetQueue().size() <= 1); // only the enabling command
    SetScriptingObjectBridge(saved);

    // Without the scripting glue the refusal is reported.
    QueueSubstance(*material, false);
    EXPECT_TRUE(log.Has("QueueSubstance() cannot be used anymore."));
}

} // namespace
