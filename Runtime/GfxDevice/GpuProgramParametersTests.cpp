#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include "Runtime/Shaders/ShaderPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include "Tests/Support/RecordingGfxDevice.h"
#include "Tests/Support/ShaderTables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Parameters = GpuProgramParameters;

// Reads a prepared stream word by word.
struct StreamReader {
    const dynamic_array<uint8_t>& stream;
    size_t at = 0;
    int32_t Int() {
        int32_t v;
        std::memcpy(&v, stream.data() + at, 4);
        at += 4;
        return v;
    }
    float Float() {
        float v;
        std::memcpy(&v, stream.data() + at, 4);
        at += 4;
        return v;
    }
    bool AtEnd() const { return at == stream.size(); }
};

class GpuProgramParametersTest : public TestSupport::ShaderTablesTest {
protected:
    FastPropertyName Name(const char* text) { return FastPropertyName(text); }
    TestSupport::RecordingGfxDevice device;
};

} // namespace

TEST_F(GpuProgramParametersTest, ValuesAreWrittenByKindInNameOrder) {
    const FastPropertyName color = Name("_Color");   // 0
    const FastPropertyName glossy = Name("_Glossy"); // 1
    Name("_Bones");                                  // 2
    const FastPropertyName world = Name("_Mine");    // 3
    Parameters params;
    params.AddMatrixParam("_Mine", 40, Parameters::kTypeFloat, 4, -1, nullptr);
    params.AddVectorParam("_Glossy", 20, Parameters::kTypeFloat, 1, -1, nullptr);
    params.AddVectorParam("_Color", 10, Parameters::kTypeFloat, 4, -1, nullptr);
    params.AddVectorParam("_Bones", 30, Parameters::kTypeFloat, 4, -1, nullptr);
    params.SetLastArraySize(-1, 8);
    ShaderPropertySheet sheet(kMemShader);
    sheet.SetVector(color, Vector4f(1, 2, 3, 4), 0);
    sheet.SetFloat(glossy, 0, 0.5f);
    float matrix[16];
    for (int32_t i = 0; i < 16; ++i) {
        matrix[i] = float(i);
    }
    sheet.SetMatrix(world, matrix);

    dynamic_array<uint8_t> stream;
    params.PrepareValues(&sheet, nullptr, stream, 0, nullptr, nullptr);
    EXPECT_EQ(params.GetStatus(), Parameters::kStatusReady);
    StreamReader r{stream};
    EXPECT_EQ(r.Int(), 0); // _Color
    EXPECT_EQ(r.Float(), 1.0f);
    r.at += 12;
    EXPECT_EQ(r.Int(), 1); // _Glossy: the float and three zero words
    EXPECT_EQ(r.Float(), 0.5f);
    EXPECT_EQ(r.Int(), 0);
    EXPECT_EQ(r.Int(), 0);
    EXPECT_EQ(r.Int(), 0);
    EXPECT_EQ(r.Int(), 2); // _Bones, an array: a missing matrix is the identity
    EXPECT_EQ(r.Float(), 1.0f);
    EXPECT_EQ(r.Float(), 0.0f);
    r.at += 56;
    EXPECT_EQ(r.Int(), 3); // _Mine
    r.at += 4 * 13;
    EXPECT_EQ(r.Float(), 13.0f);
    r.at += 8;
    EXPECT_EQ(r.Int(), -1);
    EXPECT_EQ(r.Int(), 0); // textures
    EXPECT_EQ(r.Int(), -1);
    EXPECT_TRUE(r.AtEnd());
}

TEST_F(GpuProgramParametersTest, AProgramWithoutValuesPreparesToItsTerminators) {
    Parameters params;
    dynamic_array<uint8_t> stream;
    params.PrepareValues(nullptr, nullptr, stream, 0, nullptr, nullptr);
    StreamReader r{stream};
    EXPECT_EQ(r.Int(), -1);
    EXPECT_EQ(r.Int(), 0);
    EXPECT_EQ(r.Int(), -1);
    EXPECT_TRUE(r.AtEnd());
}

TEST_F(GpuProgramParametersTest, BuiltinInstanceMatricesAreRecordedApart) {
    Parameters params;
    const int32_t cb = params.AddConstantBuffer("UnityPerDraw", 128, 0);
    params.AddMatrixParam("glstate_matrix_mvp", 7, Parameters::kTypeFloat, 4, -1, nullptr);
    params.AddMatrixParam("_Object2World", 64, Parameters::kTypeFloat, 3, cb, nullptr);
    EXPECT_EQ(params.GetBuiltinMatrixParam(0).index, 7);
    EXPECT_EQ(params.GetBuiltinMatrixParam(0).columnCount, 4);
    EXPECT_EQ(params.GetBuiltinMatrixParam(0).constantBufferWord, 0);
    EXPECT_EQ(params.GetBuiltinMatrixParam(2).index, 64);
    EXPECT_EQ(params.GetBuiltinMatrixParam(2).rowCount, 3);
    const int32_t cbName = Name("UnityPerDraw").index;
    EXPECT_EQ(params.GetBuiltinMatrixParam(2).constantBufferWord, int32_t(uint32_t(cbName) | (128u << 16)));
    EXPECT_EQ(params.GetBuiltinMatrixParam(1).index, -1);
    EXPECT_TRUE(params.GetValueParams().empty());
    dynamic_array<uint8_t> stream;
    params.PrepareValues(nullptr, nullptr, stream, 0, nullptr, nullptr);
    StreamReader r{stream};
    EXPECT_EQ(r.Int(), -1); // own list
    EXPECT_EQ(r.Int(), -1); // the constant buffer
    EXPECT_EQ(r.Int(), 0);
    EXPECT_EQ(r.Int(), -1);
}

TEST_F(GpuProgramParametersTest, TheNameIndexKeepsEachListsEntriesWithTheirBufferNumbers) {
    const int32_t shared = Name("_Shared").index;
    const int32_t early = Name("_Early").index;
    Parameters params;
    const int32_t a = params.AddConstantBuffer("A", 16, 0);
    const int32_t b = params.AddConstantBuffer("B", 32, 1);
    params.AddVectorParam("_Shared", 0, 0, 4, b, nullptr);
    params.AddVectorParam("_Shared", 0, 0, 4, a, nullptr);
    params.AddVectorParam("_Early", 16, 0, 4, b, nullptr);
    params.AddVectorParam("_Own", 3, 0, 2, -1, nullptr);
    params.MakeReady();
    const std::vector<uint64_t>& index = params.GetNameIndex();
    ASSERT_EQ(index.size(), 4u);
    std::vector<uint32_t> buffersOfShared;
    for (uint64_t entry : index) {
        if (int32_t(entry & 0xFFFFFFFFu) == shared) {
            buffersOfShared.push_back(uint32_t(entry >> 32) & 0xFFFF);
        }
    }
    std::sort(buffersOfShared.begin(), buffersOfShared.end());
    EXPECT_EQ(buffersOfShared, (std::vector<uint32_t>{uint32_t(a), uint32_t(b)}));
    for (size_t i = 1; i < index.size(); ++i) {
        EXPECT_LE(int32_t(index[i - 1]), int32_t(index[i]));
    }
    const uint64_t* own = params.FindNameIndexEntry(Name("_Own").index);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ((*own >> 32) & 0xFFFF, Parameters::kOwnList);
    // _Shared (0) sorts before _Early (1) in buffer B.
    const uint64_t* e = params.FindNameIndexEntry(early);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(*e >> 48, 1u);
    EXPECT_EQ(params.FindNameIndexEntry(9999), nullptr);
}

TEST_F(GpuProgramParametersTest, OverridingValuesTakeOnlyWhatTheSheetHoldsInAFittingDimension) {
    Parameters params;
    params.AddVectorParam("_Tint", 0, 0, 4, -1, nullptr);
    params.AddVectorParam("_Absent", 1, 0, 4, -1, nullptr);
    params.AddTextureParam("_AnyTex", 0, 0, 5, nullptr);
    params.AddTextureParam("_FlatTex", 1, 1, 2, nullptr);
    params.AddTextureParam("_EmptyTex", 2, 2, 2, nullptr);
    ShaderPropertySheet sheet(kMemShader);
    sheet.SetVector(Name("_Tint"), Vector4f(1, 1, 0, 1), 0);
    sheet.SetTextureID(Name("_AnyTex"), 11, 4);
    sheet.SetTextureID(Name("_FlatTex"), 12, 4);
    sheet.SetTextureID(Name("_EmptyTex"), 0, 2);
    dynamic_array<uint8_t> stream;
    params.PrepareOverridingValues(sheet, stream);
    StreamReader r{stream};
    EXPECT_EQ(r.Int(), 0); // _Tint only
    r.at += 16;
    EXPECT_EQ(r.Int(), -1);
    EXPECT_EQ(r.Int(), 1); // one texture: the any-dimension one
    EXPECT_EQ(r.Int(), 0);
    EXPECT_EQ(r.Int(), 0);
    EXPECT_EQ(r.Int(), 11);
    EXPECT_EQ(r.Int(), -1);
    EXPECT_TRUE(r.AtEnd());

    const uint8_t* after = ApplyTextureSection(stream.data() + 24, device, kShaderStageFragment);
    EXPECT_EQ(after, stream.data() + stream.size() - 4);
    EXPECT_EQ(device.log.back(), "SetTextures 1 0:11");
}

TEST_F(GpuProgramParametersTest, PreparedValuesComeFromTheSheetsTheDeviceOrDefaultsAndNoteWhereTheyLanded) {
    const FastPropertyName mine = Name("_Mine");
    const FastPropertyName theirs = Name("_Theirs");
    const FastPropertyName lod("direv_LODFade");
    ASSERT_TRUE(lod.IsBuiltinVector());
    device.SetLODFade(0.5f);
    GfxTextureHooks hooks = {};
    hooks.defaultTextureForDimension = [](int32_t dimension) { return uint32_t(100 + dimension); };
    SetGfxTextureHooks(hooks);

    Parameters params;
    dynamic_array<int32_t> used;
    params.AddVectorParam("_Mine", 0, 0, 4, -1, &used);
    params.AddVectorParam("_Theirs", 1, 0, 4, -1, &used);
    params.AddVectorParam("direv_LODFade", 2, 0, 4, -1, &used);
    params.AddVectorParam("_Nobody", 3, 0, 1, -1, &used);
    params.AddTextureParam("_Mine", 4, 5, 2, &used);
    params.AddTextureParam("_MissingTex", 6, 7, 4, &used);
    params.AddBufferParam(0, "_Data", &used);
    EXPECT_EQ(std::vector<int32_t>(used.begin(), used.end()),
              (std::vector<int32_t>{mine.index, theirs.index, Name("_Nobody").index, Name("_MissingTex").index,
                                    Name("_Data").index}));

    ShaderPropertySheet first(kMemShader);
    ShaderPropertySheet second(kMemShader);
    first.SetVector(mine, Vector4f(1, 0, 0, 0), 0);
    second.SetVector(mine, Vector4f(2, 0, 0, 0), 0);
    second.SetVector(theirs, Vector4f(3, 0, 0, 0), 0);
    first.SetTextureID(mine, 55, 2);

    dynamic_array<uint8_t> stream;
    Parameters::Dependencies dependencies;
    bool usesDefault = false;
    params.PrepareValues(&first, &second, stream, 1000, &dependencies, &usesDefault);
    EXPECT_TRUE(usesDefault);
    StreamReader r{stream};
    EXPECT_EQ(r.Int(), 0);
    EXPECT_EQ(r.Float(), 1.0f); // the first sheet wins
    r.at += 12;
    EXPECT_EQ(r.Int(), 1);
    EXPECT_EQ(r.Float(), 3.0f);
    r.at += 12;
    EXPECT_EQ(r.Int(), 2); // _Nobody: default
    EXPECT_EQ(r.Float(), 0.0f);
    r.at += 12;
    EXPECT_EQ(r.Int(), 3);      // built-in identifiers sort after ordinary ones
    EXPECT_EQ(r.Float(), 0.5f); // the device's built-in value
    EXPECT_EQ(r.Float(), 0.5f);
    r.at += 8;
    EXPECT_EQ(r.Int(), -1);
    EXPECT_EQ(r.Int(), 2);
    EXPECT_EQ(r.Int(), 4);
    EXPECT_EQ(r.Int(), 5);
    EXPECT_EQ(r.Int(), 55);
    EXPECT_EQ(r.Int(), 6);
    EXPECT_EQ(r.Int(), 7);
    EXPECT_EQ(r.Int(), 104); // the default cube texture
    EXPECT_EQ(r.Int(), 0);   // buffer position, then its identifier
    EXPECT_EQ(r.Int(), 0);
    EXPECT_EQ(r.Int(), -1);
    EXPECT_TRUE(r.AtEnd());

    // The first sheet's values are not noted; the second sheet's, the device's and defaults are.
    ASSERT_EQ(dependencies.vectors.size(), 2u);
    EXPECT_EQ(dependencies.vectors[0].property, theirs.index);
    EXPECT_EQ(dependencies.vectors[0].offset, 1000u + 24u);
    EXPECT_EQ(dependencies.vectors[1].sourceIndex, lod.BuiltinIndex());
    ASSERT_EQ(dependencies.floats.size(), 1u);
    EXPECT_EQ(dependencies.floats[0].sourceIndex, -1);
    EXPECT_TRUE(dependencies.textures.empty());
    ASSERT_EQ(dependencies.buffers.size(), 1u);
    SetGfxTextureHooks({});
}

TEST_F(GpuProgramParametersTest, TextureLookupsFallBackToTheDevicesTextureOfTheDefaultName) {
    const FastPropertyName tex = Name("_MainTex");
    const FastPropertyName builtin("white");
    ASSERT_TRUE(builtin.IsBuiltinTexture());
    BuiltinTextureSlot& slot = device.GetBuiltinParamValues().textures[builtin.BuiltinIndex()];
    slot.textureID = 77;
    slot.dimension = 2;
    ShaderPropertySheet sheet(kMemShader);
    ShaderTextureEntry entry = {0, 2, 2, builtin.index, -1, -1, -1};
    sheet.SetTextureEntry(tex, entry);
    PropertySource source = 0;
    ShaderTextureValue value = FindPropertyTexture(&sheet, nullptr, tex, 2, &source);
    EXPECT_EQ(value.textureID, 77);
    EXPECT_EQ(PropertySourceCode(source), 2);
    value = FindPropertyTexture(&sheet, nullptr, tex, 4, &source);
    EXPECT_EQ(value.textureID, 0);
    EXPECT_EQ(PropertySourceCode(source), 4);
    value = FindPropertyTexture(nullptr, nullptr, FastPropertyName(), 2, &source);
    EXPECT_EQ(PropertySourceCode(source), 3);
    EXPECT_EQ(FindPropertyFloat(&sheet, nullptr, FastPropertyName(), &source), 0.0f);
    EXPECT_EQ(PropertySourceCode(source), 3);
    EXPECT_EQ(FindPropertyMatrix(nullptr, nullptr, Name("_None"), &source)[0], 1.0f);
    EXPECT_EQ(PropertySourceCode(source), 4);
}

TEST_F(GpuProgramParametersTest, OpenGLBuffersSitAtTheirIndex) {
    Parameters appended;
    appended.AddBufferParam(3, "_B", nullptr);
    ASSERT_EQ(appended.GetBufferParams().size(), 1u); // renderer 4 appends

    struct GLDevice : GfxDeviceNull {
        GLDevice() { SetRenderer(kGfxRendererOpenGLES3x); }
    } gl;
    SetGfxDevice(&gl);
    Parameters placed;
    placed.AddBufferParam(2, "_B", nullptr, 7, 8);
    ASSERT_EQ(placed.GetBufferParams().size(), 3u);
    EXPECT_EQ(placed.GetBufferParams()[0].name, -1);
    EXPECT_EQ(placed.GetBufferParams()[0].word3, -1);
    EXPECT_EQ(placed.GetBufferParams()[2].name, Name("_B").index);
    EXPECT_EQ(placed.GetBufferParams()[2].word2, 7);
    SetGfxDevice(&device);
}

TEST_F(GpuProgramParametersTest, OverridingSheetsFillTheScratchBufferForEveryBoundStage) {
    Parameters vertex;
    vertex.AddVectorParam("_Wind", 0, 0, 4, -1, nullptr);
    Parameters fragment;
    fragment.AddVectorParam("_Tint", 0, 0, 4, -1, nullptr);
    const GpuProgramParameters* parameters[kShaderStageCount] = {&vertex, &fragment, nullptr, nullptr, nullptr};
    device.SetShadersThreadable(nullptr, parameters, nullptr, nullptr);
    ShaderPropertySheet block(kMemShader);
    block.SetVector(Name("_Tint"), Vector4f(0.25f, 0, 0, 1), 0);
    device.SetShaderPropertiesShared(block);
    const dynamic_array<uint8_t>& scratch = device.GetParamsScratchBuffer();
    StreamReader r{scratch};
    EXPECT_EQ(r.Int(), -1); // vertex stage: nothing overridden
    EXPECT_EQ(r.Int(), 0);  // its texture count
    EXPECT_EQ(r.Int(), -1);
    EXPECT_EQ(r.Int(), 0); // fragment stage: _Tint
    EXPECT_EQ(r.Float(), 0.25f);
    r.at += 12;
    EXPECT_EQ(r.Int(), -1);
    EXPECT_EQ(r.Int(), 0);
    EXPECT_EQ(r.Int(), -1);
    EXPECT_TRUE(r.AtEnd());
}
