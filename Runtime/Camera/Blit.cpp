#include "Runtime/Camera/Blit.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/CameraSetup.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Drawing/ScreenDrawing.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/SceneManager/BuiltinResources.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderRuntime/RuntimeShader.h"
#include "Runtime/Shaders/ShaderRuntime/ScriptMapper.h"
#include "Runtime/Shaders/ShaderRuntime/Shader.h"

#include <algorithm>
#include <cstdio>

namespace {

int32_t gCopyMaterial = 0; // instance ID of the copy material, 0 before the first use

// Looked up at each use: a rebuilt name table (tests) would leave a cached index naming another property.
FastPropertyName MainTexName() {
    return FastPropertyName("_MainTex");
}

bool ActiveIsAntiAliased() {
    RenderTexture* active = RenderTexture::GetActive(0);
    return active != nullptr && active->GetAntiAliasing() > 1;
}

void SetBlitTargetWithFlags(RenderTexture* destination, int32_t face, uint32_t flags) {
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    if (ImageFilters::GetRenderSurfaces(destination, color, depth)) {
        RenderTexture::SetActiveTargets(1, &color, depth, destination, 0, face, flags);
    }
}

} // namespace

Shader* FindEngineShader(const char* name, const char* builtinFile) {
    if (ScriptMapper* mapper = GetScriptMapper()) {
        if (Shader* shader = mapper->LookUpShaderByName(name)) {
            return shader;
        }
    }
    BuiltinResources& builtins = GetBuiltinResources();
    if (!builtins.IsFilled() || builtins.GetResourceInstanceID(kShaderClassID, builtinFile) == 0) {
        return nullptr;
    }
    return dynamic_cast<Shader*>(builtins.GetResource(kShaderClassID, builtinFile));
}

namespace Graphics {

Direv::Material* GetBlitCopyMaterial() {
    if (gCopyMaterial != 0) {
        if (auto* material = dynamic_cast<Direv::Material*>(FindObjectByInstanceID(gCopyMaterial))) {
            return material;
        }
        gCopyMaterial = 0;
    }
    Shader* shader = FindEngineShader("Hidden/BlitCopy", "Internal-BlitCopy.shader");
    if (shader == nullptr) {
        ReportError("Unable to use Blit. Shader is not yet initialized!");
        return nullptr;
    }
    Direv::Material* material = Direv::Material::CreateForShader(shader, 61);
    gCopyMaterial = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}

void CleanupBlitCopyMaterial() {
    if (Object* material = gCopyMaterial != 0 ? FindObjectByInstanceID(gCopyMaterial) : nullptr) {
        DestroySingleObject(material);
    }
    gCopyMaterial = 0;
}

void SetBlitTarget(RenderTexture* destination, int32_t face) {
    SetBlitTargetWithFlags(destination, face, ActiveIsAntiAliased() ? 2u : 0u);
}

void Blit(Texture* source, RenderTexture* destination) {
    if (source == nullptr && destination != nullptr) {
        Camera* camera = GetCameraRegistry().GetCurrentCamera();
        const Rectf rect = camera != nullptr
                               ? camera->GetCurrentTargetRect()
                               : Rectf(0.0f, 0.0f, float(destination->GetWidth()), float(destination->GetHeight()));
        RectInt pixels = RoundRectToPixels(rect);
        pixels.width = std::min(pixels.width, destination->GetWidth());
        pixels.height = std::min(pixels.height, destination->GetHeight());
        destination->GrabPixels(pixels.x, pixels.y, pixels.width, pixels.height);
        return;
    }
    Direv::Material* material = GetBlitCopyMaterial();
    if (material != nullptr) {
        BlitMaterial(source, destination, material, -1, true, -1, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
    }
}

void BlitMaterial(Texture* source, RenderTexture* destination, Direv::Material* material, int32_t pass, bool setTarget,
                  int32_t face, const Vector2f& scale, const Vector2f& offset) {
    if (material == nullptr) {
        return;
    }
    GfxDevice& device = GetGfxDevice();
    const bool antiAliased = ActiveIsAntiAliased();
    if (antiAliased || setTarget || device.HasRandomWriteTargets()) {
        SetBlitTargetWithFlags(destination, face, antiAliased ? 2u : 0u);
    }
    float u = 1.0f;
    float v = 1.0f;
    bool flip = false;
    bool setMainTex = false;
    if (source != nullptr) {
        if (material->HasProperty(MainTexName())) {
            material->SetTexture(MainTexName(), source);
            material->SetTextureScaleAndOffset(MainTexName(), scale, offset);
            setMainTex = true;
        }
        if (source->GetLightmapFormat() == 6 && source->GetGLWidth() > 0 && source->GetGLHeight() > 0) {
            u = float(source->GetDataWidth()) / float(source->GetGLWidth());
            v = float(source->GetDataHeight()) / float(source->GetGLHeight());
        }
        flip = source->GetTexelSizeY() < 0.0f;
    }
    {
        DeviceMatrixSnapshot matrices(device);
        LoadFullScreenOrthoMatrix(device, -1.0f, 100.0f);
        Shader* shader = material->GetShader();
        RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
        const int32_t subShader = runtime != nullptr ? runtime->activeSubShader : 0;
        const int32_t passCount = material->GetPassCount();
        ShaderPassContext& context = GetSharedPassContext();
        if (pass == -1) {
            for (int32_t i = 0; i < passCount; ++i) {
                const ChannelAssigns* channels = material->SetPass(i, context, subShader);
                DrawScreenQuad(device, channels, flip, u, v);
            }
        } else if (pass < -1 || pass >= passCount) {
            char text[512];
            std::snprintf(text, sizeof(text), "Invalid pass number (%d) for Graphics.Blit. Material=%s, npasses=%d",
                          pass, material->GetName(), passCount);
            ReportError(text);
        } else {
            const ChannelAssigns* channels = material->SetPass(pass, context, subShader);
            DrawScreenQuad(device, channels, flip, u, v);
        }
    }
    if (setMainTex) {
        material->SetTexture(MainTexName(), nullptr);
    }
}

} // namespace Graphics
