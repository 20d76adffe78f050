#pragma once

// Cameras over the recording device with render-texture support, the temporary texture pool, and
// fixture shaders registered by name (the copy shader among them).

#include "Runtime/Camera/Blit.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TemporaryTexturePool.h"
#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderRuntime/ScriptMapper.h"
#include "Runtime/Shaders/ShaderRuntime/Shader.h"
#include "Tests/Support/CameraFixture.h"
#include "Tests/Support/ManagerFixture.h"

#include <string>
#include <vector>

namespace FilterTesting {

// A behaviour that only owns filters.
class FilterOwner : public Behaviour {
public:
    static constexpr int32_t kFilterOwnerClassID = 33; // a class this engine lists but does not build
    FilterOwner() : Behaviour(kMemBaseObject, kCreateObjectDefault) {}
    int32_t GetClassID() const override { return kFilterOwnerClassID; }
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

class FilterFixture : public TestSupport::CameraFixture {
protected:
    void SetUp() override {
        TestSupport::CameraFixture::SetUp();
        GetGraphicsCaps().hasRenderToTexture = true;
        GetGraphicsCaps().npotRT = 2;
        GetGraphicsCaps().maxRenderTargetSize = 4096;
        for (bool& supported : GetGraphicsCaps().renderTextureFormatSupported) {
            supported = true;
        }
        CreateTemporaryTexturePool();
        m_Mapper = TestSupport::MakeManagerInSlot<ScriptMapper>(kScriptMapper);
        Graphics::CleanupBlitCopyMaterial();
    }
    void TearDown() override {
        Graphics::CleanupBlitCopyMaterial();
        RenderTexture::SetActive(nullptr);
        Pool().ReleaseAll();
        DestroyTemporaryTexturePool();
        m_Shaders.clear();
        m_Mapper.reset();
        SetManagerInTable(kScriptMapper, nullptr);
        TestSupport::CameraFixture::TearDown();
    }

    // A shader of `passes` passes with a "_MainTex" property, registered under its name.
    Shader& AddShader(const std::string& name, int32_t passes = 1, bool mainTex = true) {
        std::string text = "shader \"" + name + "\" {\n";
        if (mainTex) {
            text += "properties { _MainTex (\"Texture\", 2D) = \"white\" {} }\n";
        }
        text += "subshader {\n";
        for (int32_t i = 0; i < passes; ++i) {
            text += "pass { program \"vp\" { subprogram \"gles3 \" { \"vertex\" } }"
                    " program \"fp\" { subprogram \"gles3 \" { \"fragment\" } } }\n";
        }
        text += "}\n}\n";
        m_Shaders.push_back(TestSupport::MakeObject<Shader>(kMemShader));
        Shader& shader = *m_Shaders.back();
        shader.SetScript(text.c_str());
        m_Mapper->m_Shaders.Add(&shader, name.c_str());
        return shader;
    }
    static TemporaryTexturePool& Pool() { return *GetTemporaryTexturePool(); }

    TestSupport::ObjectHandle<ScriptMapper> m_Mapper;
    std::vector<TestSupport::ObjectHandle<Shader>> m_Shaders;
};

} // namespace FilterTesting
