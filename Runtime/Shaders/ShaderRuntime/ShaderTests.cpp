#include "Runtime/Shaders/ShaderRuntime/Shader.h"

#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Shaders/ShaderRuntime/PassProgram.h"
#include "Runtime/Shaders/ShaderRuntime/RuntimeShader.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/SerializedObject.h"
#include "Tests/Support/ShaderRuntimeFixture.h"
#include "Tests/Support/SubProgramWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using TestSupport::LogCapture;
using TestSupport::ObjectHandle;
using TestSupport::StoredShaderFields;
using TestSupport::SubProgramRecordFields;

// Vertex program from container entry 0, fragment program from entry 1.
const char* kCompiledText = R"(shader "Compiled" { subshader { pass { name "p"
program "vp" { subprogram "gles3 " { gpuprogramindex 0 "text vertex" } }
program "fp" { subprogram "gles3 " { gpuprogramindex 1 "text fragment" } } } } })";

class ShaderAssetTest : public TestSupport::ShaderRuntimeTest {
protected:
    static std::vector<uint8_t> TwoRecordContainer() {
        SubProgramRecordFields vertex, fragment;
        vertex.code = "blob vertex";
        fragment.code = "blob fragment";
        return TestSupport::WriteSubProgramContainer(
            {TestSupport::WriteSubProgramRecord(vertex), TestSupport::WriteSubProgramRecord(fragment)});
    }
    static StoredShaderFields CompressedFields(const std::vector<uint8_t>& container) {
        StoredShaderFields fields;
        fields.name = "Compiled";
        fields.script = kCompiledText;
        fields.decompressedSize = static_cast<uint32_t>(container.size());
        fields.storedBlob = TestSupport::CompressSubProgramContainer(container);
        return fields;
    }
    // Reads the stored fields as loading does (read, loading hook) without the after-load build.
    static bool Read(Shader& shader, const StoredShaderFields& fields) {
        std::vector<uint8_t> stored = TestSupport::WriteStoredShader(fields);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        bytes.assign(stored.data(), stored.data() + stored.size());
        bool read = ReadFromMemory(shader, bytes, 0);
        shader.AfterLoadOnLoadingThread();
        return read;
    }
    static std::string VertexCode(Shader& shader) {
        ProgramVariant* variant =
            shader.GetRuntimeShader()->subShaders.at(0)->passes.at(0)->programs[kParsedProgramVertex]->GetVariants()[0];
        return reinterpret_cast<const char*>(variant->code.data());
    }
};

TEST_F(ShaderAssetTest, ContainerAnswersItsEntriesUntilTheBuild) {
    ObjectHandle<Shader> shader = TestSupport::MakeObject<Shader>(kMemShader);
    std::vector<uint8_t> container = TwoRecordContainer();
    ASSERT_TRUE(Read(*shader, CompressedFields(container)));
    EXPECT_TRUE(shader->NeedsParse());
    ASSERT_EQ(container.size(), shader->GetSubProgramBlob().size());
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    EXPECT_TRUE(shader->GetSubProgramBytes(1, bytes, size));
    EXPECT_EQ(0, std::memcmp(bytes, container.data() + container.size() - size, size));
    EXPECT_FALSE(shader->GetSubProgramBytes(2, bytes, size));
    EXPECT_FALSE(shader->GetSubProgramBytes(-1, bytes, size));

    shader->AfterLoad(kDefaultAwakeFromLoad);
    ASSERT_FALSE(shader->UsesDefaultRuntimeShader());
    EXPECT_STREQ("Compiled", shader->GetName());
    EXPECT_EQ("blob vertex", VertexCode(*shader));
    EXPECT_TRUE(shader->GetSubProgramBlob().empty());
    EXPECT_FALSE(shader->GetSubProgramBytes(0, bytes, size));
}

TEST_F(ShaderAssetTest, ShaderWithoutContainerLoadsWithAnEmptyBlob) {
    for (bool emptyBlob : {false, true}) {
        StoredShaderFields fields = CompressedFields(TwoRecordContainer());
        if (emptyBlob) {
            fields.storedBlob.clear();
        } else {
            fields.decompressedSize = 0;
        }
        ObjectHandle<Shader> shader = TestSupport::MakeObject<Shader>(kMemShader);
        ASSERT_TRUE(Read(*shader, fields));
        EXPECT_TRUE(shader->GetSubProgramBlob().empty());
        const uint8_t* bytes = nullptr;
        size_t size = 0;
        EXPECT_FALSE(shader->GetSubProgramBytes(0, bytes, size));
    }
}

TEST_F(ShaderAssetTest, DamagedContainersAreLoggedAndTheShaderBuildsFromItsText) {
    std::vector<uint8_t> container = TwoRecordContainer();
    struct Case {
        const char* what;
        void (*damage)(StoredShaderFields&, std::vector<uint8_t>&);
        const char* message;
    };
    const Case cases[] = {
        {"a huge claimed size", [](StoredShaderFields& s, std::vector<uint8_t>&) { s.decompressedSize = 1u << 31; },
         "claims 2147483648 bytes"},
        {"more than 255 times the stored bytes",
         [](StoredShaderFields& s, std::vector<uint8_t>&) { s.decompressedSize = 255 * s.storedBlob.size() + 1; },
         "claims"},
        {"a short decode", [](StoredShaderFields& s, std::vector<uint8_t>&) { s.decompressedSize += 100; },
         "decoded to"},
        {"undecodable bytes",
         [](StoredShaderFields& s, std::vector<uint8_t>&) { s.storedBlob.assign(s.storedBlob.size(), 0xFF); },
         "decoded to"},
        {"a table past the end",
         [](StoredShaderFields& s, std::vector<uint8_t>& c) {
             c[0] = 0xFF;
             s = CompressedFields(c);
         },
         "table past its end"},
        {"an entry past the end",
         [](StoredShaderFields& s, std::vector<uint8_t>& c) {
             c[12] = 0xFF; // offset of entry 1
             s = CompressedFields(c);
         },
         "Failed to find expected binary shader data in 'Compiled'."},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> copy = container;
        StoredShaderFields fields = CompressedFields(copy);
        c.damage(fields, copy);
        ObjectHandle<Shader> shader = TestSupport::MakeObject<Shader>(kMemShader);
        LogCapture log;
        Read(*shader, fields);
        shader->AfterLoad(kDefaultAwakeFromLoad);
        EXPECT_TRUE(log.Has(c.message)) << c.what;
        ASSERT_FALSE(shader->UsesDefaultRuntimeShader()) << c.what;
        EXPECT_FALSE(shader->GetRuntimeShader()->subShaders.empty()) << c.what;
    }
}

TEST_F(ShaderAssetTest, WrittenShaderCarriesNoProgramsAndIsBaked) {
    ObjectHandle<Shader> used = MakeShader(ShaderText("Used", "subshader { " + Pass("p") + "}"));
    ObjectHandle<Shader> shader = TestSupport::MakeObject<Shader>(kMemShader);
    StoredShaderFields fields = CompressedFields(TwoRecordContainer());
    fields.dependencies = {{used->GetInstanceID(), 0}};
    ASSERT_TRUE(Read(*shader, fields));
    ASSERT_FALSE(shader->GetSubProgramBlob().empty());

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ASSERT_TRUE(WriteToMemory(*shader, bytes, 0));
    ObjectHandle<Shader> copy = TestSupport::MakeObject<Shader>(kMemShader);
    ASSERT_TRUE(ReadFromMemory(*copy, bytes, 0));
    EXPECT_TRUE(copy->GetSubProgramBlob().empty());
    EXPECT_TRUE(copy->IsBaked());
    ASSERT_EQ(1u, copy->GetDependencies().size());
    EXPECT_EQ(used->GetInstanceID(), copy->GetDependencies()[0].GetInstanceID());
    // The stored size word after the text fields is 0 and the stored blob empty.
    std::vector<uint8_t> expected =
        TestSupport::WriteStoredShader({"Compiled", kCompiledText, "", 0, {}, {{used->GetInstanceID(), 0}}, true});
    EXPECT_EQ(expected, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

TEST_F(ShaderAssetTest, StoredFieldsFollowTheTextAssetsInOrder) {
    ObjectHandle<Shader> shader = TestSupport::MakeObject<Shader>(kMemShader);
    TestSupport::StoredData stored = TestSupport::StoreObject(*shader);
    const std::pair<const char*, const char*> fields[] = {
        {"m_Name", "string"},           {"m_Script", "string"},
        {"m_PathName", "string"},       {"decompressedSize", "unsigned int"},
        {"m_SubProgramBlob", "vector"}, {"m_Dependencies", "vector"},
        {"m_ShaderIsBaked", "bool"},
    };
    TypeTreeIterator child = stored.tree.Root().FirstChild();
    for (const auto& [name, type] : fields) {
        ASSERT_TRUE(child) << name;
        EXPECT_STREQ(name, child.FieldName());
        EXPECT_STREQ(type, child.TypeName());
        child = child.NextSibling();
    }
    EXPECT_FALSE(child);
    EXPECT_STREQ("UInt8", FindTypeTreeNode(stored.tree.Root(), "m_SubProgramBlob.Array.data").TypeName());
    EXPECT_STREQ("PPtr<Shader>", FindTypeTreeNode(stored.tree.Root(), "m_Dependencies.Array.data").TypeName());
}

TEST_F(ShaderAssetTest, TagsAndBatchingQueries) {
    ObjectHandle<Shader> shader = MakeShader(
        ShaderText("S", "subshader { tags { \"RenderType\" = \"Opaque\" \"DisableBatching\" = \"LodFading\" } " +
                            Pass("p") + "}\nsubshader { tags { \"RenderType\" = \"Transparent\" } " + Pass("q") + "}"));
    const int32_t renderType = GetShaderTagID("RenderType");
    EXPECT_EQ(1, shader->FindSubShaderWithTag(renderType, GetShaderTagID("transparent")));
    EXPECT_EQ(-1, shader->FindSubShaderWithTag(renderType, GetShaderTagID("Cutout")));
    EXPECT_EQ(0, shader->GetActiveSubShaderIndex());
    EXPECT_FALSE(shader->IsBatchingDisabled(0));
    EXPECT_TRUE(shader->IsBatchingDisabled(0.5f));
    EXPECT_EQ(INT32_MAX, Shader::GetGlobalMaximumLOD());
}

TEST_F(ShaderAssetTest, TextThatDoesNotBuildLeavesTheDefaultRuntimeShader) {
    ObjectHandle<Shader> error = MakeShader(ShaderText("Error", "subshader { " + Pass("p") + "}"));
    Shader::SetErrorShaderForTests(error.get());
    ObjectHandle<Shader> shader = MakeShader(ShaderText("Good", "subshader { " + Pass("p") + "}"));
    EXPECT_FALSE(shader->UsesDefaultRuntimeShader());
    LogCapture log;
    EXPECT_FALSE(shader->SetScript("shader \"Broken\" { subshader { pass { "));
    EXPECT_TRUE(shader->UsesDefaultRuntimeShader());
    EXPECT_EQ(error->GetRuntimeShader(), shader->GetRuntimeShader());
    EXPECT_TRUE(shader->SetScript(ShaderText("Good", "subshader { " + Pass("p") + "}").c_str()));
    EXPECT_FALSE(shader->UsesDefaultRuntimeShader());
    shader.reset();
}

TEST_F(ShaderAssetTest, RebuildWithNothingSupportedEndsOnTheDefaultInTheSameProcessing) {
    ObjectHandle<Shader> error = MakeShader(ShaderText("Error", "subshader { " + Pass("p") + "}"));
    Shader::SetErrorShaderForTests(error.get());
    ObjectHandle<Shader> shader =
        MakeShader(ShaderText("S", "subshader { " + Pass("a") + "}\nsubshader { " + Pass("b") + "}"));
    ASSERT_EQ(2u, shader->GetRuntimeShader()->subShaders.size());
    for (RuntimeSubShader* sub : shader->GetRuntimeShader()->subShaders) {
        sub->passes[0]->broken = true;
    }
    Shader::QueueRebuild(shader.get());
    Shader::QueueRebuild(nullptr);
    Shader::ProcessShaderQueues();
    EXPECT_TRUE(shader->UsesDefaultRuntimeShader());
    EXPECT_TRUE(Shader::GetRebuildQueueForTests().empty());
    EXPECT_TRUE(Shader::GetResetQueueForTests().empty());
    shader.reset();
}

TEST_F(ShaderAssetTest, MutatedRecordsAndContainersNeverCrash) {
    SubProgramRecordFields fields;
    fields.keywords = {"A", "B"};
    fields.code = "some program code";
    fields.bindings = {{0, 0}, {3, 4}};
    fields.constantBuffers = {{"$Globals", 32, {{"_Color", 0, 1, 4, false, 0}}},
                              {"CB", 16, {{"_X", 0, 1, 1, false, 0}}}};
    fields.resources = {{"_MainTex", 0, 0, 0x0102}, {"CB", 1, 0, 0}};
    const std::vector<uint8_t> record = TestSupport::WriteSubProgramRecord(fields);
    const std::vector<uint8_t> container = TestSupport::WriteSubProgramContainer({record, record});
    uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    LogCapture log;
    for (int round = 0; round < 10000; ++round) {
        std::vector<uint8_t> bytes = round % 2 == 0 ? record : container;
        const int changes = 1 + static_cast<int>(next() % 4);
        for (int i = 0; i < changes; ++i) {
            uint32_t at = next() % bytes.size();
            bytes[at] = static_cast<uint8_t>(next() % 3 == 0 ? 0xFF : next());
        }
        if (round % 2 == 0) {
            std::unique_ptr<ParsedSubProgram> sub = ReadSubProgram(bytes.data(), bytes.data() + bytes.size());
            if (sub != nullptr) {
                ASSERT_LE(sub->text.size(), bytes.size());
            }
            continue;
        }
        ObjectHandle<Shader> shader = TestSupport::MakeObject<Shader>(kMemShader);
        StoredShaderFields stored = CompressedFields(bytes);
        if (round % 4 == 1) {
            stored.decompressedSize ^= next();
        }
        Read(*shader, stored);
        shader->AfterLoad(kDefaultAwakeFromLoad);
        ASSERT_FALSE(shader->UsesDefaultRuntimeShader()) << round;
    }
}

} // namespace
