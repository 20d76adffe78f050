#include "Runtime/Shaders/Materials/ShaderVariantCollection.h"

#include "Runtime/Serialize/TransferUtility.h"
#include "Tests/Support/ProgramRecordingGfxDevice.h"
#include "Tests/Support/SerializedObject.h"
#include "Tests/Support/ShaderRuntimeFixture.h"
#include "Tests/Support/SubProgramWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using TestSupport::ObjectHandle;
using VariantInfo = ShaderVariantCollection::VariantInfo;

// A dynamic buffer that keeps its chunks and records every draw with the global keywords in force.
class RecordingDynamicVBO final : public DynamicVBO {
public:
    struct Draw {
        ShaderKeywordSet keywords;
        std::vector<uint8_t> vertices;
        std::string vertexProgram;
    };
    bool GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, int32_t topology,
                  DynamicVBOChunk* out) override {
        ++chunksTaken;
        std::vector<uint8_t>& block = m_Blocks[m_NextID];
        block.assign(size_t(stride) * maxVertices, 0xCD);
        out->id = m_NextID++;
        out->vertexData = block.data();
        (void)maxIndices;
        (void)topology;
        return true;
    }
    void ReleaseChunk(DynamicVBOChunk&, uint32_t, uint32_t) override {}
    void DrawChunk(const DynamicVBOChunk& chunk, const ChannelAssigns&, uint32_t, VertexDeclaration*,
                   const DynamicVBOSubMesh*, int32_t) override {
        draws.push_back({GetSharedPassContext().keywords, m_Blocks[chunk.id], *currentVertexProgram});
    }
    void OnNewFrame(uint16_t) override {}

    std::vector<Draw> draws;
    int32_t chunksTaken = 0;
    const std::string* currentVertexProgram = nullptr;

private:
    std::map<int32_t, std::vector<uint8_t>> m_Blocks;
    int32_t m_NextID = 0;
};

class WarmUpDevice : public TestSupport::ProgramRecordingGfxDevice {
public:
    DynamicVBO* CreateDynamicVBO() override {
        vbo = new RecordingDynamicVBO();
        vbo->currentVertexProgram = &vertexProgram;
        return vbo;
    }
    void SetShadersThreadable(GpuProgram* const programs[kShaderStageCount],
                              const GpuProgramParameters* const parameters[kShaderStageCount],
                              const ShaderPropertySheet* properties, const ShaderPropertySheet* globals) override {
        auto* vertex = dynamic_cast<RecordedProgram*>(programs[kShaderStageVertex]);
        vertexProgram = vertex != nullptr ? vertex->source : "";
        TestSupport::ProgramRecordingGfxDevice::SetShadersThreadable(programs, parameters, properties, globals);
    }
    std::string vertexProgram;
    void BeginFrame() override {
        ++framesBegun;
        TestSupport::ProgramRecordingGfxDevice::BeginFrame();
    }
    RecordingDynamicVBO& Vbo() {
        GetDynamicVBO();
        return *vbo;
    }
    RecordingDynamicVBO* vbo = nullptr;
    int32_t framesBegun = 0;
};

// A pass whose vertex program is compiled record `index` of the container, whose code is the pass's name,
// so the created programs tell which pass was drawn; every fragment program is the record after them.
std::string CompiledPass(size_t index, const std::string& lightMode, size_t fragmentIndex) {
    return "pass { tags { \"LightMode\" = \"" + lightMode + "\" } program \"vp\" { subprogram \"gles3 \" { " +
           "gpuprogramindex " + std::to_string(index) + " \"\" } } program \"fp\" { subprogram \"gles3 \" { " +
           "gpuprogramindex " + std::to_string(fragmentIndex) + " \"\" } } }\n";
}

struct WarmPass {
    std::string code, lightMode;
};
struct WarmSubShader {
    int32_t lod;
    std::vector<WarmPass> passes;
};

// A shader of compiled sub-programs made of the given sub-shaders.
ObjectHandle<Shader> MakeCompiledShader(const std::string& name, const std::vector<WarmSubShader>& subShaders) {
    size_t count = 0;
    for (const WarmSubShader& sub : subShaders) {
        count += sub.passes.size();
    }
    std::vector<std::vector<uint8_t>> records;
    std::string text = "shader \"" + name + "\" {\n";
    for (const WarmSubShader& sub : subShaders) {
        text += "subshader { lod " + std::to_string(sub.lod) + " ";
        for (const WarmPass& pass : sub.passes) {
            text += CompiledPass(records.size(), pass.lightMode, count);
            TestSupport::SubProgramRecordFields fields;
            fields.code = pass.code;
            fields.bindings = {{kShaderChannelVertex, 0}};
            records.push_back(TestSupport::WriteSubProgramRecord(fields));
        }
        text += "}\n";
    }
    text += "}\n";
    TestSupport::SubProgramRecordFields fragment;
    fragment.code = "fragment";
    records.push_back(TestSupport::WriteSubProgramRecord(fragment));
    std::vector<uint8_t> container = TestSupport::WriteSubProgramContainer(records);
    ObjectHandle<Shader> shader = TestSupport::MakeObject<Shader>(kMemShader);
    EXPECT_TRUE(shader->SetSubProgramContainer(container.data(), container.size()));
    shader->SetScript(text.c_str());
    EXPECT_FALSE(shader->UsesDefaultRuntimeShader());
    return shader;
}

// The stored form, written by hand so that shaders can repeat and keywords keep their written order.
struct HandVariant {
    EngineString keywords;
    int32_t passType = 0;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) {
        transfer.Transfer(keywords, "keywords");
        transfer.Transfer(passType, "passType");
    }
    static const char* GetTypeString() { return "VariantInfo"; }
};
struct HandReference {
    int32_t fileID = 0;
    int64_t pathID = 0;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) {
        transfer.Transfer(fileID, "m_FileID");
        transfer.Transfer(pathID, "m_PathID");
    }
    static const char* GetTypeString() { return "PPtr<Shader>"; }
};
struct HandCollection {
    EngineString name{"hand"};
    std::vector<std::pair<HandReference, std::vector<HandVariant>>> shaders;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) {
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(shaders, "m_Shaders");
    }
    static const char* GetTypeString() { return "ShaderVariantCollection"; }
};

class ShaderVariantCollectionTest : public TestSupport::ShaderRuntimeTest {
protected:
    static ObjectHandle<ShaderVariantCollection> Read(HandCollection& hand) {
        dynamic_array<uint8_t> bytes = TestSupport::WrittenBytes(hand);
        ObjectHandle<ShaderVariantCollection> collection = TestSupport::MakeObject<ShaderVariantCollection>();
        EXPECT_TRUE(ReadFromMemory(*collection, bytes, 0));
        return collection;
    }
    static ShaderKeywordSet Keywords(const char* text) {
        ShaderKeywordSet set;
        ParseShaderKeywords(text, set);
        return set;
    }
    static void Add(ShaderVariantCollection& collection, Shader& shader, std::vector<VariantInfo> variants) {
        collection.GetShaders()[shader.GetInstanceID()].variants = std::move(variants);
    }
};

TEST_F(ShaderVariantCollectionTest, FirstListingWinsAndKeywordsAreWrittenSorted) {
    HandCollection hand;
    hand.shaders.push_back({{7, 0}, {{"ZED ALPHA", 4}, {"", 12}, {"", -1}}});
    hand.shaders.push_back({{7, 0}, {{"OTHER", 1}}});
    hand.shaders.push_back({{3, 0}, {}});
    ObjectHandle<ShaderVariantCollection> collection = Read(hand);
    const ShaderVariantCollection::ShaderMap& shaders = collection->GetShaders();
    ASSERT_EQ(2u, shaders.size());
    const std::vector<VariantInfo>& variants = shaders.at(7).variants;
    ASSERT_EQ(3u, variants.size());
    EXPECT_EQ(Keywords("ALPHA ZED"), variants[0].keywords);
    EXPECT_EQ(12, variants[1].passType);
    EXPECT_EQ(-1, variants[2].passType);

    HandCollection written;
    dynamic_array<uint8_t> bytes = TestSupport::WrittenBytes(*collection);
    ASSERT_TRUE(ReadFromMemory(written, bytes, 0));
    ASSERT_EQ(2u, written.shaders.size());
    EXPECT_EQ(3, written.shaders[0].first.fileID); // ascending shader identifiers
    ASSERT_EQ(3u, written.shaders[1].second.size());
    EXPECT_EQ("ALPHA ZED", std::string(written.shaders[1].second[0].keywords.c_str()));
    EXPECT_EQ(-1, written.shaders[1].second[2].passType);

    TestSupport::StoredData stored = TestSupport::StoreObject(*collection);
    std::string tree;
    for (TypeTreeIterator node = stored.tree.Root().FirstChild(); node; node = node.NextSibling()) {
        tree += std::string(node.FieldName()) + ":" + node.TypeName() + " ";
    }
    EXPECT_EQ("m_Name:string m_Shaders:map ", tree);
    ObjectHandle<ShaderVariantCollection> tolerant = TestSupport::MakeObject<ShaderVariantCollection>();
    ASSERT_TRUE(TestSupport::ReadObjectTolerant(*tolerant, stored));
    ASSERT_EQ(3u, tolerant->GetShaders().at(7).variants.size());
    EXPECT_EQ(Keywords("ALPHA ZED"), tolerant->GetShaders().at(7).variants[0].keywords);
}

TEST_F(ShaderVariantCollectionTest, WarmUpDrawsEachEligibleVariantOnceAndLeavesNoState) {
    WarmUpDevice device;
    ObjectHandle<Shader> shader =
        MakeCompiledShader("Warm", {{500, {{"high", "ForwardBase"}}},
                                    {100, {{"always", "Always"}}},
                                    {100, {{"low", "ForwardBase"}, {"caster", "ShadowCaster"}}}});
    SetGlobalMaximumShaderLOD(200);
    ObjectHandle<ShaderVariantCollection> collection = TestSupport::MakeObject<ShaderVariantCollection>();
    Add(*collection, *shader,
        {{Keywords(""), kLightModeForwardBase},
         {Keywords("FOG_ON"), kLightModeShadowCaster},
         {Keywords(""), 12},
         {Keywords(""), -1},
         {Keywords(""), kLightModeMeta}});
    collection->GetShaders()[-987655].variants.push_back({}); // a shader that is gone

    ShaderKeywordSet global = Keywords("GLOBAL_KW");
    GetSharedPassContext().keywords = global;
    Matrix4x4f view;
    view.SetIdentity();
    view.m_Data[12] = 5.0f;
    device.SetViewMatrix(view);
    const Matrix4x4f projection = device.GetProjectionMatrix();

    collection->WarmUp();
    EXPECT_TRUE(collection->IsWarmedUp());
    RecordingDynamicVBO& vbo = device.Vbo();
    EXPECT_EQ(1, vbo.chunksTaken);
    ASSERT_EQ(2u, vbo.draws.size());
    EXPECT_TRUE(vbo.draws[0].keywords.IsEmpty());
    EXPECT_EQ(Keywords("FOG_ON"), vbo.draws[1].keywords);
    EXPECT_EQ(std::vector<uint8_t>(180, 0), vbo.draws[0].vertices);
    // The sub-shader above the LOD limit and the one without the pass type were passed over.
    EXPECT_EQ("low", vbo.draws[0].vertexProgram);
    EXPECT_EQ("caster", vbo.draws[1].vertexProgram);
    EXPECT_EQ(1, device.framesBegun);
    EXPECT_FALSE(device.IsInsideFrame());
    EXPECT_EQ(global, GetSharedPassContext().keywords);
    EXPECT_EQ(view.m_Data[12], device.GetViewMatrix().m_Data[12]);
    EXPECT_EQ(0, std::memcmp(&projection, &device.GetProjectionMatrix(), sizeof(Matrix4x4f)));

    collection->WarmUp();
    EXPECT_EQ(2u, vbo.draws.size());
    EXPECT_EQ(1, vbo.chunksTaken);
    GetSharedPassContext().keywords.Reset();
    SetGlobalMaximumShaderLOD(INT_MAX);
}

TEST_F(ShaderVariantCollectionTest, DeviceWithoutGraphicsOrInvalidStateDrawsNothing) {
    TestSupport::RecordingGfxDevice device; // renderer 4
    ObjectHandle<Shader> shader = MakeShader(ShaderText("Null", "subshader { " + Pass("p") + "}"));
    ObjectHandle<ShaderVariantCollection> collection = TestSupport::MakeObject<ShaderVariantCollection>();
    Add(*collection, *shader, {{Keywords(""), kLightModeAlways}});
    collection->WarmUp();
    EXPECT_TRUE(collection->IsWarmedUp());
    EXPECT_TRUE(device.draws.empty());

    WarmUpDevice lost;
    lost.validState = false;
    ObjectHandle<ShaderVariantCollection> other = TestSupport::MakeObject<ShaderVariantCollection>();
    Add(*other, *shader, {{Keywords(""), kLightModeAlways}});
    other->WarmUp();
    EXPECT_TRUE(other->IsWarmedUp());
    EXPECT_EQ(0, lost.Vbo().chunksTaken);
    EXPECT_FALSE(lost.IsInsideFrame());
}

TEST_F(ShaderVariantCollectionTest, PreloadedCollectionsAreWarmedUpInListOrder) {
    WarmUpDevice device;
    ObjectHandle<Shader> shader = MakeCompiledShader("Pre", {{100, {{"pre", "Always"}}}});
    ObjectHandle<ShaderVariantCollection> collection = TestSupport::MakeObject<ShaderVariantCollection>();
    Add(*collection, *shader, {{Keywords(""), kLightModeAlways}});
    const int32_t ids[] = {-987654, collection->GetInstanceID()}; // the missing one is skipped
    WarmUpShaderVariantCollections(ids, 2);
    EXPECT_TRUE(collection->IsWarmedUp());
    EXPECT_EQ(1u, device.Vbo().draws.size());
}

} // namespace
