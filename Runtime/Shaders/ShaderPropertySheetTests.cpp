#include "Runtime/Shaders/ShaderPropertySheet.h"

#include "Tests/Support/AssertCapture.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ShaderTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using ShaderPropertySheets = TestSupport::ShaderTablesTest;

FastPropertyName Name(const char* text) {
    return FastPropertyName(ShaderPropertyName::GetID(text));
}

Vector4f VectorAtOffset(const ShaderPropertySheet& sheet, int32_t offset) {
    Vector4f v;
    std::memcpy(&v, sheet.GetValueAt(offset), sizeof(v));
    return v;
}

TEST_F(ShaderPropertySheets, GammaValuesAreStoredLinearInLinearSpaceAndReadBack) {
    struct Case {
        float in;
        float stored;
    };
    const Case cases[] = {
        {0.04045f, 0.04045f / 12.92f},
        {0.5f, powf((0.5f + 0.055f) / 1.055f, 2.4f)},
        {1.0f, 1.0f},
        {2.0f, powf(2.0f, 2.2f)},
        {-1.0f, -1.0f / 12.92f},
    };
    UseLinearColorSpace();
    ShaderPropertySheet sheet(kMemShader);
    for (const Case& c : cases) {
        sheet.SetFloat(Name("_F"), 1, c.in);
        EXPECT_EQ(*sheet.GetValueAt(sheet.FindFloat(Name("_F"))), c.stored) << c.in;
        sheet.SetVector(Name("_V"), Vector4f(c.in, c.in, c.in, c.in), 1);
        EXPECT_EQ(VectorAtOffset(sheet, sheet.FindVector(Name("_V"))), Vector4f(c.stored, c.stored, c.stored, c.in));
    }
    sheet.SetVector(Name("_V"), Vector4f(0.5f, 2, 0.25f, 0.5f), 1);
    Vector4f back = sheet.GetVectorAt(1);
    EXPECT_NEAR(back.x, 0.5f, 1e-6f);
    EXPECT_NEAR(back.y, 2.0f, 1e-5f);
    EXPECT_NEAR(back.z, 0.25f, 1e-6f);
    EXPECT_EQ(back.w, 0.5f);
    EXPECT_EQ(LinearToGammaSpace(0.0031308f), 0.0031308f * 12.92f);
    EXPECT_EQ(LinearToGammaSpace(0.5f), powf(0.5f, 0.4166667f) * 1.055f - 0.055f);
    EXPECT_EQ(LinearToGammaSpace(-2.0f), 0.0f);
    EXPECT_EQ(LinearToGammaSpace(4.0f), powf(4.0f, 0.45454547f));

    // The gamma flag sticks once given; in gamma space nothing is converted.
    sheet.SetFloat(Name("_G"), 0, 0.5f);
    EXPECT_EQ(*sheet.GetValueAt(sheet.FindFloat(Name("_G"))), 0.5f);
    sheet.SetFloat(Name("_G"), 1, 0.5f);
    sheet.SetFloat(Name("_G"), 0, 0.5f);
    EXPECT_EQ(*sheet.GetValueAt(sheet.FindFloat(Name("_G"))), GammaToLinearSpace(0.5f));
    SetDesiredColorSpaceFunction([] { return int32_t(0); });
    sheet.SetFloat(Name("_G"), 1, 0.5f);
    EXPECT_EQ(*sheet.GetValueAt(sheet.FindFloat(Name("_G"))), 0.5f);
}

TEST_F(ShaderPropertySheets, ANewPropertyGoesAtTheEndOfItsKindAndMovesNoOffset) {
    ShaderPropertySheet sheet(kMemShader);
    sheet.SetVector(Name("_V"), Vector4f(1, 2, 3, 4), 0);
    sheet.SetTexture(Name("_T"), nullptr, false);
    float matrix[16] = {};
    matrix[5] = 7;
    sheet.SetMatrix(Name("_M"), matrix);
    std::vector<uint32_t> offsets;
    for (int32_t i = 0; i < sheet.GetPropertyCount(); ++i) {
        offsets.push_back(sheet.GetOffset(i));
    }
    int32_t before[6];
    for (int32_t k = 0; k < 6; ++k) {
        before[k] = sheet.GetKindBound(k);
    }
    sheet.SetFloat(Name("_F"), 0, 3.0f);
    EXPECT_EQ(sheet.GetKindBound(0), 0);
    for (int32_t k = 1; k < 6; ++k) {
        EXPECT_EQ(sheet.GetKindBound(k), before[k] + 1) << k;
    }
    EXPECT_EQ(sheet.GetName(0), Name("_F"));
    for (size_t i = 0; i < offsets.size(); ++i) {
        EXPECT_EQ(sheet.GetOffset(static_cast<int32_t>(i) + 1), offsets[i]);
    }
    EXPECT_EQ(VectorAtOffset(sheet, sheet.FindVector(Name("_V"))), Vector4f(1, 2, 3, 4));
    EXPECT_EQ(sheet.GetValueAt(sheet.FindMatrix(Name("_M")))[5], 7.0f);
    EXPECT_EQ(sheet.FindFloat(Name("_V")), -1);
    EXPECT_TRUE(sheet.HasProperty(Name("_M")));
    EXPECT_FALSE(sheet.HasProperty(Name("_Nothing")));
}

TEST_F(ShaderPropertySheets, ATextureOnANewNameMakesItsThreeVectorsFirst) {
    ShaderPropertySheet sheet(kMemShader);
    ShaderTextureFacts facts;
    facts.storedTextureID = 7;
    facts.queriedTextureID = 9;
    facts.dimension = 2;
    facts.dataWidth = 64;
    facts.dataHeight = 32;
    facts.gpuWidth = 128;
    facts.gpuHeight = 64;
    facts.texelWidth = 1 / 64.0f;
    facts.texelHeight = 1 / 32.0f;
    facts.hdrDecodeKind = 2;
    sheet.SetTexture(Name("_MainTex"), &facts, false);

    ASSERT_EQ(sheet.GetPropertyCount(), 4);
    EXPECT_STREQ(sheet.GetName(0).GetName(), "_MainTex_ST");
    EXPECT_STREQ(sheet.GetName(1).GetName(), "_MainTex_TexelSize");
    EXPECT_STREQ(sheet.GetName(2).GetName(), "_MainTex_HDR");
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(sheet.GetFlags(i), kShaderPropFlagAuxiliary);
    }
    const ShaderTextureEntry& entry = sheet.GetTextureEntryAt(sheet.FindTexture(Name("_MainTex")));
    EXPECT_EQ(entry.textureID, 9);
    EXPECT_EQ(entry.dimension, 2);
    EXPECT_EQ(entry.requiredDimension, 5);
    EXPECT_EQ(entry.defaultTextureName, -1);
    EXPECT_EQ(VectorAtOffset(sheet, entry.scaleOffsetOffset), Vector4f(1, 1, 0, 0));
    EXPECT_EQ(VectorAtOffset(sheet, entry.texelSizeOffset), Vector4f(1 / 64.0f, 1 / 32.0f, 64, 32));
    EXPECT_EQ(VectorAtOffset(sheet, entry.hdrDecodeOffset), Vector4f(5, 1, 0, 0));

    UseLinearColorSpace();
    facts.linearDecode = true;
    sheet.SetTexture(Name("_MainTex"), &facts, true);
    const ShaderTextureEntry& direct = sheet.GetTextureEntryAt(sheet.FindTexture(Name("_MainTex")));
    EXPECT_EQ(direct.textureID, 7);
    EXPECT_EQ(VectorAtOffset(sheet, direct.texelSizeOffset), Vector4f(1 / 64.0f, 1 / 32.0f, 128, 64));
    EXPECT_EQ(VectorAtOffset(sheet, direct.hdrDecodeOffset), Vector4f(34.493242f, 2.2f, 0, 0));

    sheet.SetTexture(Name("_MainTex"), nullptr, false);
    EXPECT_EQ(sheet.GetTextureEntryAt(sheet.FindTexture(Name("_MainTex"))).textureID, 0);
    EXPECT_EQ(VectorAtOffset(sheet, direct.texelSizeOffset), Vector4f(1, 1, 1, 1));
    EXPECT_EQ(VectorAtOffset(sheet, direct.hdrDecodeOffset), Vector4f(1, 0.01f, 0, 0));
    EXPECT_EQ(sheet.GetPropertyCount(), 4);
}

TEST_F(ShaderPropertySheets, ADeclaredDimensionIsCheckedButTheBindingKept) {
    ShaderPropertySheet sheet(kMemShader);
    ShaderTextureDeclaration declaration{4, "white"};
    int32_t offset = sheet.AddTextureProperty(Name("_Cube"), &declaration);
    EXPECT_EQ(static_cast<uint32_t>(sheet.GetTextureEntryAt(offset).defaultTextureName), 0xC0000000u);
    TestSupport::LogCapture log;
    ShaderTextureFacts facts;
    sheet.SetTexture(Name("_Cube"), &facts, false);
    EXPECT_EQ(log.Count("Error assigning 2D texture to cubemap texture property '_Cube': Dimensions must match"), 1u);
    EXPECT_EQ(sheet.GetTextureEntryAt(offset).dimension, 2);
    sheet.SetTexture(Name("_Cube"), nullptr, false);
    EXPECT_EQ(log.Messages().size(), 1u);
}

TEST_F(ShaderPropertySheets, EntriesMadeByIdentifierGetTheirVectorsWhenATextureIsSet) {
    ShaderPropertySheet sheet(kMemShader);
    sheet.SetTextureID(Name("_Block"), 5, 2);
    int32_t offset = sheet.FindTexture(Name("_Block"));
    EXPECT_EQ(sheet.GetTextureScaleOffset(sheet.GetTextureEntryAt(offset).scaleOffsetOffset), Vector4f(1, 1, 0, 0));
    EXPECT_EQ(sheet.GetPropertyCount(), 1);
    sheet.SetRenderTargetTexture(Name("_Block"), 3, 256, 128, 1 / 256.0f, 1 / 128.0f);
    const ShaderTextureEntry& entry = sheet.GetTextureEntryAt(sheet.FindTexture(Name("_Block")));
    EXPECT_EQ(entry.textureID, 3);
    EXPECT_EQ(entry.dimension, 2);
    EXPECT_EQ(entry.scaleOffsetOffset, -1);
    EXPECT_EQ(VectorAtOffset(sheet, entry.texelSizeOffset), Vector4f(1 / 256.0f, 1 / 128.0f, 256, 128));
    sheet.SetTextureScaleOffsetComponent(Name("_Block"), 3, 0.25f);
    const ShaderTextureEntry& later = sheet.GetTextureEntryAt(sheet.FindTexture(Name("_Block")));
    EXPECT_EQ(sheet.GetTextureScaleOffset(later.scaleOffsetOffset), Vector4f(1, 1, 0, 0.25f));

    // A texture set on an entry made by identifier gets all three vectors, its scale-offset one reading
    // as it did before: (1, 1, 0, 0).
    sheet.SetTextureID(Name("_Bound"), 7, 2);
    ShaderTextureFacts boundFacts;
    sheet.SetTexture(Name("_Bound"), &boundFacts, false);
    const ShaderTextureEntry& bound = sheet.GetTextureEntryAt(sheet.FindTexture(Name("_Bound")));
    EXPECT_GE(bound.scaleOffsetOffset, 0);
    EXPECT_GE(bound.texelSizeOffset, 0);
    EXPECT_GE(bound.hdrDecodeOffset, 0);
    EXPECT_GE(sheet.FindVector(Name("_Bound_ST")), 0);
    EXPECT_EQ(VectorAtOffset(sheet, bound.scaleOffsetOffset), Vector4f(1, 1, 0, 0));

    // A whole entry overwrites every field, the vector offsets included.
    ShaderTextureEntry replacement = later;
    replacement.textureID = 11;
    replacement.requiredDimension = 3;
    sheet.SetTextureEntry(Name("_Block"), replacement);
    const ShaderTextureEntry& replaced = sheet.GetTextureEntryAt(sheet.FindTexture(Name("_Block")));
    EXPECT_EQ(replaced.textureID, 11);
    EXPECT_EQ(replaced.requiredDimension, 3);
    EXPECT_EQ(replaced.scaleOffsetOffset, later.scaleOffsetOffset);

    ShaderTextureFacts facts;
    sheet.SetTextureWithScaleOffset(Name("_Other"), &facts, 2, 3, 0.5f, 0.25f, true);
    const ShaderTextureEntry& other = sheet.GetTextureEntryAt(sheet.FindTexture(Name("_Other")));
    EXPECT_EQ(sheet.GetTextureScaleOffset(other.scaleOffsetOffset), Vector4f(2, 3, 0.5f, 0.25f));
}

TEST_F(ShaderPropertySheets, ScaleAndOffsetSnapOnlyWhenBothComponentsAreClose) {
    struct Case {
        Vector4f in;
        Vector4f stored;
    };
    const Case cases[] = {
        {{1.0000005f, 1, 0, 0}, {1, 1, 0, 0}},
        {{1.0000005f, 2, 0, 0}, {1.0000005f, 2, 0, 0}},
        {{1, 1, 0.0000005f, 0.5f}, {1, 1, 0.0000005f, 0.5f}},
        {{1, 1, 0.0000005f, -0.0000005f}, {1, 1, 0, 0}},
    };
    ShaderPropertySheet sheet(kMemShader);
    for (const Case& c : cases) {
        sheet.SetTextureScaleOffset(Name("_T"), c.in.x, c.in.y, c.in.z, c.in.w);
        int32_t st = sheet.GetTextureEntryAt(sheet.FindTexture(Name("_T"))).scaleOffsetOffset;
        EXPECT_EQ(sheet.GetTextureScaleOffset(st), c.stored);
    }
}

TEST_F(ShaderPropertySheets, VectorComponentsStartFromTheInitialVector) {
    UseLinearColorSpace();
    ShaderPropertySheet sheet(kMemShader);
    sheet.SetVectorComponent(Name("_C"), 3, Vector4f(0.5f, 0.5f, 0.5f, 0.5f), 1, 0.25f);
    EXPECT_EQ(VectorAtOffset(sheet, sheet.FindVector(Name("_C"))),
              Vector4f(GammaToLinearSpace(0.5f), GammaToLinearSpace(0.5f), GammaToLinearSpace(0.5f),
                       GammaToLinearSpace(0.25f)));
    // An existing vector keeps its components; a later gamma flag converts from then on.
    sheet.SetVectorComponent(Name("_D"), 0, Vector4f(0.5f, 0.5f, 0.5f, 0.5f), 0, 0.5f);
    sheet.SetVectorComponent(Name("_D"), 1, Vector4f(9, 9, 9, 9), 1, 0.5f);
    EXPECT_EQ(VectorAtOffset(sheet, sheet.FindVector(Name("_D"))),
              Vector4f(0.5f, GammaToLinearSpace(0.5f), 0.5f, 0.5f));
    sheet.SetFloat(Name("_F"), 1, 0.5f);
    EXPECT_NEAR(sheet.GetFloatAt(0), 0.5f, 1e-6f);
}

TEST_F(ShaderPropertySheets, TheFlatFormViewsBackEqualAndDamagedBlocksGiveAnEmptySheet) {
    ShaderPropertySheet empty(kMemShader);
    empty.UpdateHash();
    EXPECT_EQ(empty.GetHash(), 0);
    ASSERT_EQ(empty.GetSerializedSize(), 28u);
    alignas(16) uint8_t emptyBlock[28];
    std::memset(emptyBlock, 0xAB, sizeof(emptyBlock));
    empty.SerializeTo(emptyBlock);
    for (uint8_t b : emptyBlock) {
        EXPECT_EQ(b, 0);
    }

    ShaderPropertySheet sheet(kMemShader);
    sheet.SetFloat(Name("_F"), 1, 0.5f);
    sheet.SetVector(Name("_V"), Vector4f(1, 2, 3, 4), 0);
    sheet.SetTexture(Name("_T"), nullptr, false);
    sheet.UpdateHash();
    EXPECT_NE(sheet.GetHash(), 0);
    size_t n = static_cast<size_t>(sheet.GetPropertyCount());
    ASSERT_EQ(n, 6u);
    EXPECT_EQ(sheet.GetSerializedSize(), sheet.GetValuesSize() + 8 + 8 * n + 28);
    std::vector<uint32_t> block((sheet.GetSerializedSize() + 3) / 4);
    sheet.SerializeTo(block.data());

    ShaderPropertySheet view(kMemShader);
    view.DeserializeView(block.data(), sheet.GetSerializedSize());
    ASSERT_EQ(view.GetPropertyCount(), 6);
    EXPECT_EQ(view.GetHash(), sheet.GetHash());
    view.UpdateHash();
    EXPECT_EQ(view.GetHash(), sheet.GetHash());
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(view.GetName(i), sheet.GetName(i));
        EXPECT_EQ(view.GetFlags(i), sheet.GetFlags(i));
        EXPECT_EQ(view.GetOffset(i), sheet.GetOffset(i));
    }
    EXPECT_EQ(VectorAtOffset(view, view.FindVector(Name("_V"))), Vector4f(1, 2, 3, 4));

    // Growing the view copies the borrowed storage first; the block stays as it was.
    std::vector<uint32_t> original = block;
    view.SetFloat(Name("_New"), 0, 1.0f);
    EXPECT_EQ(block, original);
    view.Clear(true);
    view.SetFloat(Name("_Other"), 0, 1.0f);
    EXPECT_EQ(block, original);

    int line = 0;
    auto damaged = [&](auto change) {
        SCOPED_TRACE(++line);
        std::vector<uint32_t> copy = original;
        size_t size = change(copy);
        TestSupport::AssertCapture asserts;
        ShaderPropertySheet broken(kMemShader);
        broken.SetFloat(Name("_Was"), 0, 1.0f);
        broken.DeserializeView(copy.data(), size);
        EXPECT_EQ(broken.GetPropertyCount(), 0);
        EXPECT_EQ(broken.GetValuesSize(), 0u);
        EXPECT_EQ(asserts.Count(), kAssertsEnabled ? 1u : 0u);
    };
    size_t size = sheet.GetSerializedSize();
    damaged([&](std::vector<uint32_t>&) { return size_t(20); });
    damaged([&](std::vector<uint32_t>& b) {
        b[0] = 1;
        return size;
    });
    damaged([&](std::vector<uint32_t>& b) {
        b[2] = 0;
        return size;
    }); // B2 below B1
    damaged([&](std::vector<uint32_t>& b) {
        b[5] = 100000;
        return size;
    });
    damaged([&](std::vector<uint32_t>& b) {
        b[6 + 6 + 1] = 0x7FFFFFF0u;
        return size;
    }); // an offset
    damaged([&](std::vector<uint32_t>&) { return size - 8; });
}

TEST_F(ShaderPropertySheets, CopiesAndPassContextsHoldTheirOwnValues) {
    ShaderPropertySheet sheet(kMemShader);
    sheet.SetFloat(Name("_F"), 0, 2.0f);
    ShaderPropertySheet copy(kMemMaterial, sheet);
    copy.SetFloat(Name("_F"), 0, 3.0f);
    EXPECT_EQ(*sheet.GetValueAt(sheet.FindFloat(Name("_F"))), 2.0f);
    EXPECT_EQ(copy.GetLabel(), kMemMaterial);

    ShaderPassContext& shared = GetSharedPassContext();
    EXPECT_EQ(&shared, &GetSharedPassContext());
    shared.properties.Clear(false);
    shared.keywords.Enable(5);
    shared.properties.SetFloat(Name("_Global"), 0, 1.0f);
    ShaderPassContext context(shared);
    context.properties.SetFloat(Name("_Global"), 0, 4.0f);
    EXPECT_TRUE(context.keywords.IsEnabled(5));
    EXPECT_EQ(*shared.properties.GetValueAt(shared.properties.FindFloat(Name("_Global"))), 1.0f);
    shared.properties.Clear(false);
    shared.keywords.Reset();
}

} // namespace
