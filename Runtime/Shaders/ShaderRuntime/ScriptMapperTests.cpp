#include "Runtime/Shaders/ShaderRuntime/ScriptMapper.h"

#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Shaders/ShaderLang/ShaderParser.h"
#include "Runtime/Shaders/ShaderRuntime/RuntimeShader.h"
#include "Runtime/Shaders/ShaderRuntime/Shader.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ShaderRuntimeFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

using TestSupport::ObjectHandle;

class ScriptMapperTest : public TestSupport::ShaderRuntimeTest {
protected:
    void SetUp() override {
        ShaderRuntimeTest::SetUp();
        mapper = TestSupport::MakeManagerInSlot<ScriptMapper>(kScriptMapper);
    }
    void TearDown() override {
        SetManagerInTable(kScriptMapper, nullptr);
        mapper.reset();
        ShaderRuntimeTest::TearDown();
    }
    ObjectHandle<Shader> Registered(const std::string& name) {
        ObjectHandle<Shader> shader = MakeShader(ShaderText(name, "subshader { " + Pass(name) + "}"));
        mapper->m_Shaders.Add(shader.get(), name.c_str());
        return shader;
    }

    ObjectHandle<ScriptMapper> mapper;
};

TEST_F(ScriptMapperTest, OldNamesAreLookedUpUnderTheirNewNames) {
    ObjectHandle<Shader> legacy = Registered("Legacy Shaders/Diffuse");
    ObjectHandle<Shader> specular = Registered("Legacy Shaders/Specular");
    EXPECT_EQ(legacy.get(), mapper->LookUpShaderByName("Diffuse"));
    EXPECT_EQ(specular.get(), mapper->LookUpShaderByName(" Glossy"));
    EXPECT_EQ(nullptr, mapper->LookUpShaderByName("Glossy"));
    ObjectHandle<Shader> plain = Registered("Diffuse");
    EXPECT_EQ(plain.get(), mapper->LookUpShaderByName("Diffuse"));
    EXPECT_STREQ("Hidden/TerrainEngine/Splatmap/Diffuse-AddPass",
                 GetLegacyShaderName("Hidden/TerrainEngine/Splatmap/Lightmap-AddPass"));
}

TEST_F(ScriptMapperTest, LaterLiveShaderWinsUnlessItIsAHiddenEngineObject) {
    ObjectHandle<Shader> first = Registered("Same");
    ObjectHandle<Shader> second = Registered("Same");
    // Entries are in identifier order (run-time identifiers count down).
    if (second->GetInstanceID() < first->GetInstanceID()) {
        std::swap(first, second);
    }
    EXPECT_EQ(second.get(), mapper->LookUpShaderByName("Same"));
    second->SetHideFlags(61);
    EXPECT_EQ(first.get(), mapper->LookUpShaderByName("Same"));
    first.reset();
    EXPECT_EQ(second.get(), mapper->LookUpShaderByName("Same"));
}

TEST_F(ScriptMapperTest, BakedShadersSearchOnlyTheirDependencies) {
    ObjectHandle<Shader> fallback = Registered("Fallback");
    const std::string text = ShaderText("S", "subshader { " + Pass("p") + "}", "fallback \"Fallback\"\n");

    ObjectHandle<Shader> baked = TestSupport::MakeObject<Shader>(kMemShader);
    baked->SetBaked(true);
    baked->SetScript(text.c_str());
    EXPECT_EQ(1u, baked->GetRuntimeShader()->subShaders.size());
    EXPECT_TRUE(baked->GetDependencies().empty());

    baked->GetDependencies().push_back(PPtr<Shader>(fallback.get()));
    baked->SetScript(text.c_str());
    EXPECT_EQ(2u, baked->GetRuntimeShader()->subShaders.size());
    EXPECT_EQ(1u, baked->GetDependencies().size());

    ObjectHandle<Shader> unbaked = MakeShader(ShaderText("U", "subshader { usepass \"Fallback/FALLBACK\" }",
                                                         "fallback \"Fallback\"\ndependency \"x\" = \"Fallback\"\n"));
    EXPECT_EQ(2u, unbaked->GetRuntimeShader()->subShaders.size());
    ASSERT_EQ(1u, unbaked->GetDependencies().size());
    EXPECT_EQ(fallback->GetInstanceID(), unbaked->GetDependencies()[0].GetInstanceID());
}

TEST_F(ScriptMapperTest, ShadersThatNameEachOtherBuildOnce) {
    ObjectHandle<Shader> a = TestSupport::MakeObject<Shader>(kMemShader);
    ObjectHandle<Shader> b = TestSupport::MakeObject<Shader>(kMemShader);
    mapper->m_Shaders.Add(a.get(), "A");
    mapper->m_Shaders.Add(b.get(), "B");
    b->SetScriptText(ShaderText("B", "subshader { usepass \"A/P\" }", "fallback \"A\"\n").c_str());
    // A's build looks up B, whose build looks up A while A is still being built.
    EXPECT_TRUE(a->SetScript(ShaderText("A", "subshader { " + Pass("p") + "}", "fallback \"B\"\n").c_str()));
    EXPECT_EQ(1u, a->GetRuntimeShader()->subShaders.size());
    EXPECT_STREQ("B", b->GetName());
}

TEST_F(ScriptMapperTest, LookupKeepsTheParsersCurrentName) {
    ObjectHandle<Shader> target = Registered("Target");
    const std::string text = ShaderText("Target", "subshader { " + Pass("p") + "}");
    target->GetDependencies().clear();
    target->SetScript(text.c_str());
    ShaderLang::SetCurrentShaderName("Caller");
    std::vector<PPtr<Shader>> list{PPtr<Shader>(target.get())};
    EXPECT_EQ(target.get(), FindShaderForShaderLang("Target", list, true));
    EXPECT_EQ("Caller", ShaderLang::GetCurrentShaderName());
    EXPECT_EQ(nullptr, FindShaderForShaderLang("Missing", list, true));
    EXPECT_EQ("Caller", ShaderLang::GetCurrentShaderName());
    std::vector<PPtr<Shader>> unbaked;
    EXPECT_EQ(target.get(), FindShaderForShaderLang("Target", unbaked, false));
    EXPECT_EQ(target.get(), FindShaderForShaderLang("Target", unbaked, false));
    EXPECT_EQ(1u, unbaked.size());
    EXPECT_EQ("Caller", ShaderLang::GetCurrentShaderName());
}

TEST_F(ScriptMapperTest, ShadersAreTransferredUnlessSkippedAndNotPreloaded) {
    ObjectHandle<Shader> shader = Registered("One");
    struct Case {
        uint32_t flags;
        bool preload;
        bool expectShaders;
    };
    for (const Case& c : {Case{0, false, true}, Case{ScriptMapper::kSkipShadersOption, false, false},
                          Case{ScriptMapper::kSkipShadersOption, true, true}}) {
        mapper->m_PreloadShaders = c.preload;
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        ASSERT_TRUE(WriteToMemory(*mapper, bytes, c.flags));
        ObjectHandle<ScriptMapper> copy = TestSupport::MakeObject<ScriptMapper>();
        copy->m_PreloadShaders = c.preload;
        ASSERT_TRUE(ReadFromMemory(*copy, bytes, c.flags));
        EXPECT_EQ(c.preload, copy->m_PreloadShaders);
        EXPECT_EQ(c.expectShaders ? shader.get() : nullptr, copy->m_Shaders.Find("One")) << c.flags;
    }
}

} // namespace
