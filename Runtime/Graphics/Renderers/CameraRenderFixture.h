#pragma once

// A forward camera over mesh renderers with materials from test shaders, on the recording device.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Renderers/RendererFixture.h"
#include "Runtime/Graphics/Texture/TemporaryTexturePool.h"
#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Shaders/ShaderRuntime/ScriptMapper.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/CameraFixture.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace RendererTesting {

class CameraRenderFixture : public RendererFixture {
protected:
    void SetUp() override {
        RendererFixture::SetUp();
        Transform& transform = MakeObject("Camera");
        camera = static_cast<Camera*>(AddComponentByClassName(transform.GetGameObject(), "Camera"));
        ASSERT_NE(camera, nullptr);
        camera->SetClearFlags(Camera::kSolidColor);
        camera->SetRenderingPath(Camera::kPathForward);
    }
    void TearDown() override {
        GetCameraRegistry().SetCurrentCamera(nullptr);
        RendererFixture::TearDown();
        for (Direv::Material* material : materials) {
            DestroySingleObject(material);
        }
        materials.clear();
        shaders.clear();
    }
    Shader* MakeShaderFromText(const std::string& body, const std::string& name = "Test") {
        shaders.push_back(MakeShader(ShaderText(name, body)));
        return shaders.back().get();
    }
    static std::string LitPass(const std::string& name, const std::string& mode, const std::string& extra = "") {
        return Pass(name, "tags { \"LightMode\" = \"" + mode + "\" " + extra + "}");
    }
    Direv::Material* MaterialFor(Shader* shader) {
        Direv::Material* material = Direv::Material::CreateForShader(shader, 0);
        materials.push_back(material);
        return material;
    }
    // A mesh renderer at a position with one sub-mesh per slot (null: an empty slot).
    MeshRenderer& Renderer(const Vector3f& position, std::initializer_list<Direv::Material*> slots) {
        MeshRenderer& renderer = MakeMeshRenderer(false);
        renderer.GetGameObject().GetTransformComponent()->SetLocalPosition(position);
        renderer.SetMesh(MakeMesh(int32_t(slots.size()))->GetInstanceID());
        renderer.SetMaterialCount(int32_t(slots.size()));
        int32_t slot = 0;
        for (Direv::Material* material : slots) {
            renderer.SetMaterialID(material != nullptr ? material->GetInstanceID() : 0, slot++);
        }
        ProcessPendingRendererRefreshes(true);
        return renderer;
    }

    // Culls and renders the camera as the registry does; the loop's lists stay for inspection.
    RenderLoop& Render() {
        device.drawPositions.clear();
        CullResults results;
        Camera::StandardCull(*camera, results);
        EXPECT_TRUE(results.valid);
        Camera::StandardRender(*camera, results, GetSharedPassContext(), kRenderSetupTarget);
        return camera->GetRenderLoop();
    }
    // The z of every mesh draw since the last Render.
    std::vector<float> DrawnDepths() const {
        std::vector<float> depths;
        for (const Vector3f& p : device.drawPositions) {
            depths.push_back(p.z);
        }
        return depths;
    }

    Camera* camera = nullptr;
    std::vector<TestSupport::ObjectHandle<Shader>> shaders;
    std::vector<Direv::Material*> materials;
};

// The same with render textures (2D, cube, mip-mapped, every format), the temporary pool, a 400 x 200
// screen and a script mapper that tests register shaders in.
class RenderTextureCameraFixture : public CameraRenderFixture {
protected:
    void SetUp() override {
        CameraRenderFixture::SetUp();
        m_SavedCaps = GetGraphicsCaps();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.hasRenderToTexture = true;
        caps.hasCubeRenderTextures = true;
        caps.hasMipMappedRenderTextures = true;
        caps.maxRenderTargetSize = 4096;
        caps.maxCubemapSize = 4096;
        caps.npotRT = 2;
        for (bool& supported : caps.renderTextureFormatSupported) {
            supported = true;
        }
        CreateTemporaryTexturePool();
        TestSupport::SizedScreen::width = 400;
        TestSupport::SizedScreen::height = 200;
        SetScreenManagerFactory([]() -> ScreenManager* { return new TestSupport::SizedScreen(); });
        DestroyScreenManager();
        CreateScreenManager();
        mapper = TestSupport::MakeManagerInSlot<ScriptMapper>(kScriptMapper);
    }
    void TearDown() override {
        GetTemporaryTexturePool()->ReleaseAll();
        DestroyScreenManager();
        SetScreenManagerFactory(nullptr);
        SetManagerInTable(kScriptMapper, nullptr);
        mapper.reset();
        GetGraphicsCaps() = m_SavedCaps;
        CameraRenderFixture::TearDown();
    }
    // A shader made from the body and registered under its name.
    Shader* RegisterShader(const char* name, const std::string& body) {
        Shader* shader = MakeShaderFromText(body, name);
        mapper->m_Shaders.Add(shader, name);
        return shader;
    }

    TestSupport::ObjectHandle<ScriptMapper> mapper;

private:
    GraphicsCaps m_SavedCaps;
};

} // namespace RendererTesting
