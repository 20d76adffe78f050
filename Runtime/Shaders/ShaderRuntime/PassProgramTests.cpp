#include "Runtime/Shaders/ShaderRuntime/PassProgram.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderRuntime/RuntimeShader.h"
#include "Runtime/Shaders/ShaderRuntime/Shader.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ProgramRecordingGfxDevice.h"
#include "Tests/Support/ShaderRuntimeFixture.h"
#include "Tests/Support/SubProgramWriter.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

using TestSupport::LogCapture;
using TestSupport::ObjectHandle;
using TestSupport::ProgramRecordingGfxDevice;
using TestSupport::SubProgramRecordFields;

ShaderKeywordSet Keys(std::initializer_list<const char*> names) {
    ShaderKeywordSet set;
    for (const char* name : names) {
        set.Enable(ShaderKeywordMap::GetIndex(name));
    }
    return set;
}

class PassProgramTest : public TestSupport::ShaderRuntimeTest {
protected:
    // A program of text variants, one per keyword set, in order.
    static ShaderLang::Program* MakeProgram(const std::vector<ShaderKeywordSet>& sets, int32_t slot = 1) {
        auto* program = NewShared<ShaderLang::Program>(kMemShader, slot, -1, sets.size());
        for (const ShaderKeywordSet& set : sets) {
            auto* variant = new ProgramVariant(0, reinterpret_cast<const uint8_t*>("x"), 1, nullptr, "S");
            variant->keywords = set;
            program->AddVariant(variant);
        }
        return program;
    }

    // A shader whose pass has one vertex and one fragment program made from compiled records (type 4),
    // one sub-program per record, each naming its container entry.
    static std::string CompiledShaderText(const std::vector<std::vector<std::string>>& vertexKeywords,
                                          size_t fragmentIndex) {
        std::string vertex;
        for (size_t i = 0; i < vertexKeywords.size(); ++i) {
            std::string keywords;
            for (const std::string& keyword : vertexKeywords[i]) {
                keywords += " \"" + keyword + "\"";
            }
            vertex += "subprogram \"gles3 \" { keywords {" + keywords + " } gpuprogramindex " + std::to_string(i) +
                      " \"\" }\n";
        }
        return "shader \"S\" { subshader { pass { name \"p\"\nprogram \"vp\" {\n" + vertex +
               "}\nprogram \"fp\" { subprogram \"gles3 \" { gpuprogramindex " + std::to_string(fragmentIndex) +
               " \"\" } } } } }";
    }

    static std::vector<uint8_t> Container(const std::vector<std::vector<std::string>>& vertexKeywords,
                                          const std::vector<std::string>& codes) {
        std::vector<std::vector<uint8_t>> records;
        for (size_t i = 0; i < vertexKeywords.size(); ++i) {
            SubProgramRecordFields fields;
            fields.keywords = vertexKeywords[i];
            fields.code = codes[i];
            records.push_back(WriteSubProgramRecord(fields));
        }
        SubProgramRecordFields fragment;
        fragment.code = "fragment";
        records.push_back(WriteSubProgramRecord(fragment));
        return TestSupport::WriteSubProgramContainer(records);
    }

    static ObjectHandle<Shader> MakeCompiledShader(const std::vector<std::vector<std::string>>& vertexKeywords,
                                                   const std::vector<std::string>& codes) {
        ObjectHandle<Shader> shader = TestSupport::MakeObject<Shader>(kMemShader);
        std::vector<uint8_t> container = Container(vertexKeywords, codes);
        EXPECT_TRUE(shader->SetSubProgramContainer(container.data(), container.size()));
        shader->SetScript(CompiledShaderText(vertexKeywords, vertexKeywords.size()).c_str());
        return shader;
    }

    static RuntimePass& FirstPass(Shader& shader) { return *shader.GetRuntimeShader()->subShaders.at(0)->passes.at(0); }
};

TEST_F(PassProgramTest, BestVariantScoresMatchesAgainstSixteenPerUnrequestedKeyword) {
    struct Case {
        std::vector<std::vector<const char*>> variants;
        std::vector<const char*> request;
        int32_t expected;
    };
    const Case cases[] = {
        {{{}, {"A"}}, {"A", "B"}, 1},    // scores 0 and 1
        {{{"A", "C"}, {}}, {"A"}, 1},    // scores -15 and 0
        {{{"A"}, {"B"}}, {"A", "B"}, 0}, // a tie keeps the earlier
        {{}, {"A"}, -1},
    };
    for (const Case& c : cases) {
        std::vector<ShaderKeywordSet> sets;
        for (const auto& variant : c.variants) {
            ShaderKeywordSet set;
            for (const char* name : variant) {
                set.Enable(ShaderKeywordMap::GetIndex(name));
            }
            sets.push_back(set);
        }
        ShaderKeywordSet request;
        for (const char* name : c.request) {
            request.Enable(ShaderKeywordMap::GetIndex(name));
        }
        ShaderLang::Program* program = MakeProgram(sets);
        EXPECT_EQ(c.expected, program->FindBestVariant(request, {}));
        ThreadSharedObject::Release(program);
    }
}

TEST_F(PassProgramTest, FailedKeywordSetIsNeverChosenAgainAndAnswersAreRemembered) {
    ShaderLang::Program* program = MakeProgram({Keys({}), Keys({"A"})});
    program->AddKeywordSet(Keys({"A"}));
    program->AddKeywordSet(Keys({"A"}));
    EXPECT_EQ(1u, program->GetFailedKeywordSets().size());
    EXPECT_EQ(0, program->FindBestVariant(Keys({"A"}), program->GetFailedKeywordSets()));

    ShaderKeywordSet chosen;
    int32_t status = -1;
    ProgramVariant* variant = program->GetVariant(Keys({"A", "B"}), chosen, status);
    ASSERT_NE(nullptr, variant);
    EXPECT_EQ(0, status);
    EXPECT_TRUE(chosen == Keys({}));
    EXPECT_EQ(1u, program->GetCache().Size());
    EXPECT_EQ(variant, program->GetVariant(Keys({"A", "B"}), chosen, status));

    program->RemoveVariants({Keys({})});
    EXPECT_EQ(0u, program->GetCache().Size());
    EXPECT_EQ(1u, program->GetVariants().size());
    EXPECT_TRUE(program->GetVariantKeywords()[0] == Keys({"A"}));
    ThreadSharedObject::Release(program);
}

TEST_F(PassProgramTest, RefusedProgramTakesTheNextBestVariantAndQueuesNothing) {
    ProgramRecordingGfxDevice device;
    device.refusedCode = "with A";
    ObjectHandle<Shader> shader = MakeCompiledShader({{}, {"A"}}, {"plain", "with A"});
    ASSERT_FALSE(shader->UsesDefaultRuntimeShader());
    RuntimePass& pass = FirstPass(*shader);

    PassPrograms programs = SelectPassPrograms(pass, shader.get(), Keys({"A"}));
    ASSERT_NE(nullptr, programs.variants[kParsedProgramVertex]);
    EXPECT_TRUE(programs.variants[kParsedProgramVertex]->keywords == Keys({}));
    EXPECT_FALSE(programs.usedErrorShader);
    EXPECT_FALSE(pass.broken);
    EXPECT_TRUE(Shader::GetRebuildQueueForTests().empty());
    EXPECT_TRUE(Shader::GetResetQueueForTests().empty());
    // The refused set stays refused: asking again gives the same working variant.
    programs = SelectPassPrograms(pass, shader.get(), Keys({"A"}));
    EXPECT_TRUE(programs.variants[kParsedProgramVertex]->keywords == Keys({}));
}

TEST_F(PassProgramTest, TenFailuresDrawWithTheErrorShaderAndQueueARebuild) {
    ProgramRecordingGfxDevice device;
    ObjectHandle<Shader> error = MakeCompiledShader({{}}, {"error vertex"});
    ASSERT_FALSE(error->UsesDefaultRuntimeShader());
    Shader::SetErrorShaderForTests(error.get());

    device.refusedCode = "bad";
    std::vector<std::vector<std::string>> keywords;
    for (int i = 0; i < 11; ++i) {
        keywords.push_back({"K" + std::to_string(i)});
    }
    ObjectHandle<Shader> shader = MakeCompiledShader(keywords, std::vector<std::string>(11, "bad"));
    RuntimePass& pass = FirstPass(*shader);
    ShaderKeywordSet request;
    for (int i = 0; i < 11; ++i) {
        request.Enable(ShaderKeywordMap::GetIndex(("K" + std::to_string(i)).c_str()));
    }
    PassPrograms programs = SelectPassPrograms(pass, shader.get(), request);
    EXPECT_TRUE(programs.usedErrorShader);
    RuntimePass& errorPass = FirstPass(*error);
    EXPECT_EQ(errorPass.programs[kParsedProgramVertex]->GetVariants()[0], programs.variants[kParsedProgramVertex]);
    EXPECT_EQ(errorPass.programs[kParsedProgramFragment]->GetVariants()[0], programs.variants[kParsedProgramFragment]);
    ASSERT_EQ(1u, Shader::GetRebuildQueueForTests().size());
    EXPECT_EQ(shader->GetInstanceID(), Shader::GetRebuildQueueForTests()[0]);
    Shader::ProcessShaderQueues();
}

TEST_F(PassProgramTest, RecordHeaderNeedsEightBytesAndTheMagic) {
    std::vector<uint8_t> record = TestSupport::WriteSubProgramRecord(SubProgramRecordFields{});
    EXPECT_EQ(4, ReadSubProgramHeader(record.data(), record.data() + 8));
    EXPECT_EQ(0, ReadSubProgramHeader(record.data(), record.data() + 7));
    record[0] ^= 1;
    EXPECT_EQ(0, ReadSubProgramHeader(record.data(), record.data() + record.size()));
}

TEST_F(PassProgramTest, RecordFieldsAreReadIntoTheParsedSubProgram) {
    SubProgramRecordFields fields;
    fields.keywords = {"SHADOWS_DEPTH", "MY_KEY"};
    fields.code = "abcde";
    fields.extraSourceMask = 0x10;
    fields.bindings = {{1, 2}};
    fields.constantBuffers = {{"$Globals", 64, {{"_Color", 0, 1, 4, false, 0}, {"_M", 0, 4, 4, true, 16}}},
                              {"PerDraw", 48, {{"_Offset", 0, 1, 3, false, 0}}}};
    fields.resources = {{"_MainTex", 0, 3, 0xFFFFFF02u}, {"PerDraw", 1, 5, 0}, {"_Buffer", 2, 7, 0}, {"x", 9, 0, 0}};
    std::vector<uint8_t> record = TestSupport::WriteSubProgramRecord(fields);
    std::unique_ptr<ParsedSubProgram> sub = ReadSubProgram(record.data(), record.data() + record.size());
    ASSERT_NE(nullptr, sub);
    EXPECT_EQ(4, sub->gpuProgramType);
    EXPECT_TRUE(sub->keywords == Keys({"SHADOWS_DEPTH", "MY_KEY"}));
    EXPECT_EQ("abcde", std::string(reinterpret_cast<const char*>(sub->text.data()), sub->text.size()));
    EXPECT_EQ(1, sub->channels.GetSourceForTarget(2));
    EXPECT_EQ((1u << 1) | 0x10u, sub->channels.sourceMap);
    ASSERT_EQ(1u, sub->valueParams.size());
    EXPECT_EQ(4, sub->valueParams[0].componentCount);
    ASSERT_EQ(1u, sub->matrixParams.size());
    EXPECT_EQ(16, sub->matrixParams[0].index);
    ASSERT_EQ(1u, sub->constantBuffers.size());
    EXPECT_STREQ("PerDraw", sub->constantBuffers[0].name.c_str());
    EXPECT_EQ(48, sub->constantBuffers[0].size);
    ASSERT_EQ(1u, sub->textureParams.size());
    EXPECT_EQ(2, sub->textureParams[0].dimension);
    EXPECT_EQ(-1, sub->textureParams[0].samplerIndex);
    EXPECT_EQ(3, sub->textureParams[0].textureIndex);
    ASSERT_EQ(1u, sub->constantBufferBindings.size());
    EXPECT_EQ(5, sub->constantBufferBindings[0].index);
    ASSERT_EQ(1u, sub->bufferParams.size());
    EXPECT_EQ(7, sub->bufferParams[0].index);

    // Cut anywhere, the record gives nothing.
    for (size_t cut = 0; cut < record.size(); cut += 3) {
        EXPECT_EQ(nullptr, ReadSubProgram(record.data(), record.data() + cut)) << cut;
    }
}

TEST_F(PassProgramTest, UnreadableOrMissingBlobEntryBuildsFromTheParsedSubProgram) {
    SubProgramRecordFields fields;
    fields.code = "code";
    std::vector<uint8_t> record = TestSupport::WriteSubProgramRecord(fields);
    // The code length word (after magic, type, three reserved words, keyword count) claims too much.
    record[24] = 0xFF;
    std::vector<uint8_t> container = TestSupport::WriteSubProgramContainer({record});
    ObjectHandle<Shader> shader = TestSupport::MakeObject<Shader>(kMemShader);
    ASSERT_TRUE(shader->SetSubProgramContainer(container.data(), container.size()));
    ShaderLang::SetCurrentShaderName("S");

    ParsedSubProgram parsed;
    parsed.text.assign(reinterpret_cast<const uint8_t*>("text"), reinterpret_cast<const uint8_t*>("text") + 4);
    struct Case {
        int32_t index;
        const char* message;
    };
    for (const Case& c : {Case{0, "Failed to load GpuProgram from binary shader data in 'S'."},
                          Case{1, "Failed to find expected binary shader data in 'S'."}}) {
        parsed.gpuProgramIndex = c.index;
        LogCapture log;
        ProgramVariant* variant = CreateGpuProgramFromBlob(parsed, nullptr, shader.get());
        EXPECT_TRUE(log.Has(c.message)) << c.message;
        ASSERT_NE(nullptr, variant);
        EXPECT_STREQ("text", reinterpret_cast<const char*>(variant->code.data()));
        delete variant;
    }
}

TEST_F(PassProgramTest, NativeShadowSubProgramIsSkippedWithoutNativeShadowComparison) {
    ProgramRecordingGfxDevice device;
    GetGraphicsCaps().hasNativeShadowMap = false;
    ParsedProgram parsed;
    parsed.subPrograms.resize(2);
    parsed.subPrograms[0].keywords = Keys({"SHADOWS_NATIVE"});
    parsed.subPrograms[0].gpuProgramType = kGpuProgramGLES3;
    parsed.subPrograms[1].gpuProgramType = kGpuProgramGLES3;
    ShaderLang::Program* program = ShaderLang::Program::BuildVariants(parsed, 1, -1, nullptr, nullptr);
    ASSERT_EQ(1u, program->GetVariants().size());
    EXPECT_TRUE(program->GetVariantKeywords()[0] == Keys({}));
    // Only the first variant's GPU program is made at once.
    EXPECT_EQ(1u, device.created.size());
    ThreadSharedObject::Release(program);

    GetGraphicsCaps().hasNativeShadowMap = true;
    program = ShaderLang::Program::BuildVariants(parsed, 1, -1, nullptr, nullptr);
    EXPECT_EQ(2u, program->GetVariants().size());
    ThreadSharedObject::Release(program);
}

} // namespace
