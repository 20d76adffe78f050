// Rendering the scene around a camera into the faces of a cube map, and the reflection probes' two cube
// filters. The blurred chain alternates between the source S and the scratch D: odd mips are blurred
// from S into D, even mips from D into S, so each blur reads the mip its predecessor wrote; finishing
// copies the missing mips so that D holds the whole chain, and S's mips then sample D at the level that
// approximates their roughness.

#include "Runtime/Camera/CubemapRendering.h"

#include "Runtime/Camera/Blit.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/CameraRenderHooks.h"
#include "Runtime/Camera/CameraSetup.h"
#include "Runtime/Camera/CameraStateSnapshot.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Drawing/ScreenDrawing.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TemporaryTexturePool.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderRuntime/ScriptMapper.h"
#include "Runtime/Shaders/ShaderRuntime/Shader.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

namespace {

constexpr int32_t kTextureFormatRGB24 = 3;
constexpr int32_t kTextureFormatARGB32 = 5;
constexpr uint32_t kFilterMaterialHideFlags = 61;

// Rows of the rotation part of each face's world-to-camera matrix.
constexpr float kFaceRotation[6][3][3] = {
    {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},  {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},   {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
};

// Corner directions per face for the quad corners (0,0), (1,0), (1,1), (0,1).
constexpr float kFaceCorners[6][4][3] = {
    {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}}, {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}},
    {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}}, {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}},
    {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}}, {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}},
};

Matrix4x4f FaceWorldToCamera(int32_t face, const Vector3f& position) {
    Matrix4x4f m;
    m.SetIdentity();
    for (int32_t row = 0; row < 3; ++row) {
        const float* r = kFaceRotation[face][row];
        m.Get(row, 0) = r[0];
        m.Get(row, 1) = r[1];
        m.Get(row, 2) = r[2];
        m.Get(row, 3) = -(r[0] * position.x + r[1] * position.y + r[2] * position.z);
    }
    return m;
}

std::unordered_map<std::string, PPtr<Direv::Material>>& FilterMaterials() {
    static std::unordered_map<std::string, PPtr<Direv::Material>> materials;
    return materials;
}

// A material per shader name, kept for the process; remade when the shader under that name changed.
Direv::Material* MaterialForShader(const char* name) {
    auto& materials = FilterMaterials();
    ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->LookUpShaderByName(name) : nullptr;
    if (shader == nullptr) {
        return nullptr;
    }
    PPtr<Direv::Material>& slot = materials[name];
    Direv::Material* material = slot.Dereference();
    if (material == nullptr || material->GetShaderInstanceID() != shader->GetInstanceID()) {
        material = Direv::Material::CreateForShader(shader, kFilterMaterialHideFlags);
        slot = PPtr<Direv::Material>(material);
    }
    return material;
}

int32_t MipCount(int32_t width) {
    int32_t count = 0;
    while ((width >> count) >= 1) {
        ++count;
    }
    return count;
}

// Draws each face of the mask with the material into mip `mip` of target, moving the depth on per face.
void DrawFaces(GfxDevice& device, Direv::Material& material, RenderTexture& target, int32_t mip, int32_t faceMask,
               float& depth) {
    for (int32_t face = 0; face < 6; ++face) {
        if ((faceMask & (1 << face)) == 0) {
            continue;
        }
        DrawCubeFace(device, material, 0, target, mip, face, depth);
        depth -= 1.0f / 65536.0f;
    }
}

void CopyMip(GfxDevice& device, Direv::Material& copy, RenderTexture& from, RenderTexture& to, int32_t mip, float level,
             int32_t faceMask, float& depth) {
    copy.SetTexture(FastPropertyName("_MainTex"), &from);
    copy.SetFloat(FastPropertyName("_Level"), level);
    DrawFaces(device, copy, to, mip, faceMask, depth);
}

} // namespace

Direv::Material* GetCubemapFilterMaterial(const char* shaderName) {
    return MaterialForShader(shaderName);
}

void CleanupCubemapFilterMaterials() {
    for (auto& [name, material] : FilterMaterials()) {
        if (Direv::Material* live = material.Dereference()) {
            DestroySingleObject(live);
        }
    }
    FilterMaterials().clear();
}

void DrawCubeFace(GfxDevice& device, Direv::Material& material, int32_t pass, RenderTexture& target, int32_t mip,
                  int32_t face, float depth) {
    RenderTexture::SetActive(&target, mip, face);
    const float clearColor[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    device.Clear(1, clearColor, 1.0f, 0);
    LoadFullScreenOrthoMatrix(device, -1.0f, 100.0f);
    Shader* shader = material.GetShader();
    const ChannelAssigns* channels =
        material.SetPass(pass, GetSharedPassContext(), shader != nullptr ? shader->GetActiveSubShaderIndex() : 0);
    if (channels == nullptr) {
        return;
    }
    // The quad's corners (0,0), (0,1), (1,1), (1,0) carry the table's corners 0, 3, 2 and 1.
    static constexpr int32_t kCorner[4] = {0, 3, 2, 1};
    static constexpr float kVertex[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    device.ImmediateBegin(kPrimitiveQuads, channels);
    for (int32_t v = 0; v < 4; ++v) {
        const float* direction = kFaceCorners[face][kCorner[v]];
        device.ImmediateTexCoordAll(direction[0], direction[1], direction[2]);
        device.ImmediateVertex(kVertex[v][0], kVertex[v][1], depth);
    }
    device.ImmediateEnd();
}

int32_t CubemapBlend(Texture* a, Texture* b, RenderTexture* destination, float factor) {
    Direv::Material* material = GetCubemapFilterMaterial("Hidden/CubeBlend");
    if (material == nullptr || a == nullptr || b == nullptr || destination == nullptr) {
        return 0;
    }
    GfxDevice& device = GetGfxDevice();
    material->SetTexture(FastPropertyName("_TexA"), a);
    material->SetTexture(FastPropertyName("_TexB"), b);
    material->SetFloat(FastPropertyName("_value"), std::clamp(factor, 0.0f, 1.0f));
    const int32_t mips = MipCount(destination->GetWidth());
    for (int32_t mip = 0; mip < mips; ++mip) {
        material->SetFloat(FastPropertyName("_Level"), float(mip));
        for (int32_t face = 0; face < 6; ++face) {
            DrawCubeFace(device, *material, 0, *destination, mip, face, 1.0f);
        }
    }
    RenderTexture::SetActive(nullptr);
    return 1;
}

float CubemapMipSampleLevel(int32_t mip, int32_t width) {
    if (mip >= MipCount(width) - 1) {
        return 7.0f;
    }
    const float roughness = float(mip) / 6.0f;
    const float p = std::pow(roughness, 1.9f) * 2.0f * float(width);
    for (int32_t k = 8; k >= 0; --k) {
        const float low = std::ldexp(1.0f, k);
        if (low <= p) {
            return float(k - 1) + (p - low) / (2.0f * low - low);
        }
    }
    // Below 1 there is no such k: level 0 samples the first blurred mip.
    return 0.0f;
}

int32_t CubemapFilterMips(RenderTexture* source, RenderTexture* scratch, bool keepScratch, int32_t faceMask,
                          int32_t firstMip, int32_t lastMip, bool finalize) {
    Direv::Material* blur = GetCubemapFilterMaterial("Hidden/CubeBlur");
    Direv::Material* copy = GetCubemapFilterMaterial("Hidden/CubeCopy");
    if (source == nullptr || scratch == nullptr || blur == nullptr || copy == nullptr) {
        return -1;
    }
    RenderTexture& S = *source;
    RenderTexture& D = *scratch;
    const bool distinct = &S != &D;
    const int32_t w = S.GetWidth();
    const int32_t smallest = MipCount(w) - 1;
    const int32_t last = lastMip < 0 ? smallest : std::min(lastMip, smallest);
    GfxDevice& device = GetGfxDevice();
    S.SetFilterMode(0);
    D.SetFilterMode(0);
    DeviceMatrixSnapshot matrices(device);
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame) {
        device.BeginFrame();
    }
    float depth = 0.99998474f;

    int32_t lastProcessed = -1;
    for (int32_t i = 1; (w >> i) >= 1; ++i) {
        if (i >= firstMip && i <= last) {
            const bool odd = (i & 1) != 0;
            blur->SetFloat(FastPropertyName("_Texel"), 1.0f / float(w >> i));
            blur->SetFloat(FastPropertyName("_Scale"), 1.0f);
            blur->SetFloat(FastPropertyName("_Radius"), 3.0f);
            blur->SetFloat(FastPropertyName("_Level"), float(i - 1));
            blur->SetTexture(FastPropertyName("_MainTex"), odd ? &S : &D);
            DrawFaces(device, *blur, odd ? D : S, i, faceMask, depth);
            lastProcessed = i;
        } else if (i == firstMip - 1 && (i & 1) != 0 && distinct && !keepScratch) {
            CopyMip(device, *copy, S, D, i, float(i), faceMask, depth);
        }
    }
    const bool complete = lastProcessed == smallest && smallest >= 1;

    int32_t result = 0;
    if (complete && finalize) {
        for (int32_t j = 0; j <= smallest; ++j) {
            if (j < firstMip || (j & 1) == 0) {
                CopyMip(device, *copy, S, D, j, float(j), faceMask, depth);
            }
        }
        D.SetFilterMode(2);
        for (int32_t t = 1; t <= smallest; ++t) {
            CopyMip(device, *copy, D, S, t, CubemapMipSampleLevel(t, w), faceMask, depth);
        }
        result = (faceMask & 32) != 0 ? 1 : 0;
    } else if (distinct && w >= 2) {
        for (int32_t i = std::max(firstMip, 1); i <= last; ++i) {
            if ((i & 1) == 0) {
                continue;
            }
            CopyMip(device, *copy, D, S, i, float(i), faceMask, depth);
            if (i == smallest && (faceMask & 32) != 0) {
                result = 1;
            }
        }
    }
    RenderTexture::SetActive(nullptr);
    if (result == 1) {
        S.SetFilterMode(2);
    }
    if (beganFrame) {
        device.EndFrame();
    }
    matrices.Restore();
    return result;
}

bool Camera::RenderToCubemap(Camera& camera, Texture* target, int32_t faceMask, CustomCullFunction cull,
                             void* cullData) {
    auto* cubemap = dynamic_cast<Cubemap*>(target);
    RenderTexture* cubeTexture = nullptr;
    if (cubemap != nullptr) {
        if (!cubemap->IsReadable()) {
            ReportError("Unable to render to cubemap, make sure it's marked as'Readable'");
            return false;
        }
        const int32_t format = cubemap->GetTextureFormat();
        if (format != 0 && format != kTextureFormatARGB32 && format != kTextureFormatRGB24) {
            ReportError("Unsupported cubemap format - needs to be ARGB32 or RGB24", camera.GetInstanceID());
            return false;
        }
    } else {
        cubeTexture = dynamic_cast<RenderTexture*>(target);
        if (cubeTexture == nullptr) {
            ReportError("A valid Cubemap texture or render texture must be provided", camera.GetInstanceID());
            return false;
        }
        if (cubeTexture->GetDimension() != kTexDimCube) {
            ReportError("Render texture must be a cubemap", camera.GetInstanceID());
            return false;
        }
    }
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.hasRenderToTexture || !caps.hasCubeRenderTextures) {
        return false;
    }
    GfxDevice& device = GetGfxDevice();
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame) {
        device.BeginFrame();
        if (!device.IsValidState()) {
            device.EndFrame();
            return false;
        }
    }
    struct EndFrame {
        GfxDevice& device;
        bool began;
        ~EndFrame() {
            if (began) {
                device.EndFrame();
            }
        }
    } endFrame{device, beganFrame};

    if (GetCameraRenderHooks().processPendingRendererRefreshes != nullptr) {
        GetCameraRenderHooks().processPendingRendererRefreshes(true);
    }
    GetGlobalCallbacks().cameraRenderOnRequest.Invoke(camera);

    const int32_t width = cubemap != nullptr ? cubemap->GetDataWidth() : cubeTexture->GetWidth();
    const int32_t format =
        cubeTexture != nullptr ? cubeTexture->GetColorFormat() : device.GetDefaultRenderTextureFormat();
    const int32_t antiAliasing = cubeTexture != nullptr ? cubeTexture->GetAntiAliasing() : 1;
    TemporaryTexturePool* pool = GetTemporaryTexturePool();
    RenderTexture* temporary =
        pool != nullptr ? pool->GetTemporary(width, width, 2, format, 0, 0, antiAliasing) : nullptr;
    if (temporary == nullptr) {
        ReportError("Error while rendering to cubemap - failed to get temporary render texture",
                    camera.GetInstanceID());
        return false;
    }

    ShaderPassContext& context = GetSharedPassContext();
    CameraStateSnapshot snapshot;
    CameraStateSnapshot::Save(snapshot, context);
    GetCameraRegistry().SetCurrentCamera(&camera);
    const int32_t path = camera.m_RenderingPath;
    const float fieldOfView = camera.m_FieldOfView;
    const float aspect = camera.m_Aspect;
    const bool implicitFieldOfView = camera.m_ImplicitFieldOfView;
    const bool implicitAspect = camera.m_ImplicitAspect;
    const PPtr<RenderTexture> targetTexture = camera.m_TargetTexture;
    camera.m_FieldOfView = 90.0f;
    camera.m_Aspect = 1.0f;
    camera.m_ImplicitFieldOfView = false;
    camera.m_ImplicitAspect = false;
    camera.m_TargetTexture = PPtr<RenderTexture>(temporary);
    camera.MarkProjectionDirty();
    if (camera.CalculateRenderingPath() > kPathForward) {
        camera.m_RenderingPath = kPathForward;
    }
    device.SetUserBackfaceMode(true);

    const Vector3f position = camera.GetPosition();
    for (int32_t face = 0; face < 6; ++face) {
        if ((faceMask & (1 << face)) == 0) {
            continue;
        }
        RenderTexture::SetActive(temporary, 0, -1);
        camera.SetWorldToCameraMatrix(FaceWorldToCamera(face, position));
        CullResults results;
        results.parameters.customCull = cull;
        results.parameters.customCullUserData = cullData;
        CullForRequest(camera, nullptr, "", results);
        Render(camera, results, context, nullptr, kRenderOnRequest | kRenderSetupTarget);
        if (cubemap != nullptr) {
            cubemap->ReadPixels(face, 0, 0, width, width, 0, 0, device.GetProjectionFlipY(), false);
        } else {
            Graphics::BlitMaterial(temporary, cubeTexture, Graphics::GetBlitCopyMaterial(), -1, true, face,
                                   Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
        }
        results.WaitForJobs();
    }

    camera.m_RenderingPath = path;
    camera.m_FieldOfView = fieldOfView;
    camera.m_Aspect = aspect;
    camera.m_ImplicitFieldOfView = implicitFieldOfView;
    camera.m_ImplicitAspect = implicitAspect;
    camera.m_TargetTexture = targetTexture;
    camera.m_ImplicitWorldToCamera = true;
    camera.m_DirtyWorldToCamera = true;
    camera.MarkProjectionDirty();
    CameraStateSnapshot::Restore(snapshot, context);
    device.SetUserBackfaceMode(false);
    pool->ReleaseTemporary(temporary);
    if (cubemap != nullptr) {
        cubemap->Apply(true, false);
    }
    return true;
}
