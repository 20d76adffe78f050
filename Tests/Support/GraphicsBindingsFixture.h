#pragma once

// The graphics bindings' test world: the script-facing API's, with a device that records clears,
// immediate shapes and render-target bindings, render-to-texture support, the temporary texture pool, an
// empty shader registry and shaders made from text. Engine objects made through Own are destroyed before
// the managers go.

#include "Runtime/Camera/Blit.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TemporaryTexturePool.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/ScriptingApi/ScriptSide/GraphicsObjects.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertyName.h"
#include "Runtime/Shaders/ShaderRuntime/ScriptMapper.h"
#include "Runtime/Shaders/ShaderRuntime/Shader.h"
#include "Runtime/Utilities/StaticInitialize.h"
#include "Tests/Support/CameraFixture.h"
#include "Tests/Support/ScriptingApiFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace ScriptingApiTest {

class GraphicsBindingsFixture : public ScriptingApiFixture {
protected:
    void SetUp() override {
        ScriptingApiFixture::SetUp();
        RunStaticInitializers();
        if (!ShaderPropertyName::IsTableInitialized()) {
            ShaderPropertyName::InitializeTable();
        }
        // Only the built-in keywords, so a repeated test finds its keywords new again.
        ShaderKeywordMap::Cleanup();
        ShaderKeywordMap::Initialize();
        Shader::ResetStaticStateForTests();
        SetDesiredColorSpaceFunction([] { return int32_t(0); });
        ResetCachedActiveColorSpaceForTests();
        m_Caps = GetGraphicsCaps();
        GetGraphicsCaps().hasRenderToTexture = true;
        GetGraphicsCaps().npotRT = 2;
        GetGraphicsCaps().maxRenderTargetSize = 4096;
        for (bool& supported : GetGraphicsCaps().renderTextureFormatSupported) {
            supported = true;
        }
        CreateTemporaryTexturePool();
        m_Mapper = TestSupport::MakeManagerInSlot<ScriptMapper>(kScriptMapper);
    }
    void TearDown() override {
        RenderTexture::SetActive(nullptr);
        GetTemporaryTexturePool()->ReleaseAll();
        DestroyTemporaryTexturePool();
        Graphics::CleanupBlitCopyMaterial();
        Direv::Material::CleanupClass();
        m_Owned.clear();
        m_Mapper.reset();
        Shader::ResetStaticStateForTests();
        GetGraphicsCaps() = m_Caps;
        SetDesiredColorSpaceFunction(nullptr);
        ResetCachedActiveColorSpaceForTests();
        ScriptingApiFixture::TearDown();
    }

    template <class T>
    T& Own(T* object) {
        m_Owned.emplace_back(object);
        return *object;
    }
    // A shader from text (not in the registry unless `registered`).
    Shader& MakeShader(const std::string& name, const std::string& body, bool registered = false) {
        auto* shader = static_cast<Shader*>(ProduceObject(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
        Own(shader).SetScript(("shader \"" + name + "\" {\n" + body + "\n}\n").c_str());
        if (registered) {
            m_Mapper->m_Shaders.Add(shader, name.c_str());
        }
        return *shader;
    }
    // A text pass usable without a device.
    static std::string Pass() {
        return "pass { program \"vp\" { subprogram \"gles3 \" { \"vertex\" } }"
               " program \"fp\" { subprogram \"gles3 \" { \"fragment\" } } }\n";
    }
    static void UseLinearColorSpace() {
        SetDesiredColorSpaceFunction([] { return int32_t(1); });
        ResetCachedActiveColorSpaceForTests();
    }

    TestSupport::ClearRecordingDevice m_Device;
    TestSupport::ObjectHandle<ScriptMapper> m_Mapper;

private:
    std::vector<TestSupport::ObjectHandle<Object>> m_Owned;
    GraphicsCaps m_Caps;
};

} // namespace ScriptingApiTest
