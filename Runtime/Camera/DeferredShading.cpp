// The deferred shading path's passes around the lights: the G-buffer pass writes albedo, specular,
// normals and emission of every capable object with the stencil layout the light passes test against;
// the final pass turns the LDR light buffer into the camera's colours; the depth copy, leftover depth and
// depth-normals passes give the later stages the textures they read.

#include "Runtime/Camera/DeferredShading.h"

#include "Runtime/Camera/BatchRenderer.h"
#include "Runtime/Camera/Blit.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraSetup.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/DeferredLighting.h"
#include "Runtime/Camera/DeferredMaterials.h"
#include "Runtime/Camera/LightLayerStencilTable.h"
#include "Runtime/Camera/LightingServices.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/ReplacementPass.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Drawing/ScreenDrawing.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TemporaryTexturePool.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderRuntime/RuntimeShader.h"
#include "Runtime/Shaders/ShaderRuntime/Shader.h"
#include "Runtime/Utilities/StringUtility.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr int32_t kFormatARGB32 = 0;
constexpr int32_t kFormatDepth = 1;
constexpr int32_t kFormatARGB2101010 = 8;

RenderSurfaceBase* CameraDepthSurface(RenderTexture* cameraTarget) {
    return cameraTarget != nullptr ? cameraTarget->GetDepthSurface() : GetGfxDevice().GetBackBufferDepthSurface();
}

bool ClearsColor(const Camera& camera) {
    const uint32_t flags = camera.GetClearFlags();
    return flags == Camera::kSkybox || flags == Camera::kSolidColor;
}

// The subshader an entry draws with on a path: its replacement sub-shader, else the shader's default
// for the path slot; -1 when none.
int32_t PathSubShader(const RenderQueueEntry& entry, int32_t slot) {
    const int32_t own = entry.subShaderWord & RenderQueueEntry::kOwnSubShader;
    if (own != RenderQueueEntry::kOwnSubShader) {
        return own;
    }
    const RuntimeShader* runtime = entry.shader != nullptr ? entry.shader->GetRuntimeShader() : nullptr;
    return runtime != nullptr ? runtime->perPathSubShader[slot] : -1;
}

void ReportTextureFailure(int32_t format) {
    ReportError(FormatString("Failed to create RenderTexture with format %d", format).c_str());
}

Vector3f CameraForward(Camera& camera) {
    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
    return Vector3f(-cameraToWorld.Get(0, 2), -cameraToWorld.Get(1, 2), -cameraToWorld.Get(2, 2));
}

} // namespace

namespace DeferredShading {

bool IsBeyondShadowDistance(float viewDepth, const AABB& bounds, const Vector3f& forward, float shadowDistance) {
    const Vector3f& e = bounds.m_Extent;
    const float along = std::fabs(forward.x) * e.x + std::fabs(forward.y) * e.y + std::fabs(forward.z) * e.z;
    return viewDepth > shadowDistance && viewDepth - along > shadowDistance;
}

int32_t GetGBufferStencilReference(bool lightmapped, bool beyondShadowDistance, int32_t layerBit) {
    int32_t reference = lightmapped ? kStencilNonBackground : kStencilNonBackground | kStencilNotLightmapped;
    if (beyondShadowDistance) {
        reference |= kStencilBeyondShadowDistance;
    }
    if (layerBit >= 0) {
        reference |= 1 << layerBit;
    }
    return reference;
}

void WidenReceiverBounds(MinMaxBox& bounds) {
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    const bool minSet = bounds.m_Min.x != kInfinity || bounds.m_Min.y != kInfinity || bounds.m_Min.z != kInfinity;
    const bool maxSet = bounds.m_Max.x != -kInfinity || bounds.m_Max.y != -kInfinity || bounds.m_Max.z != -kInfinity;
    if (minSet && maxSet) {
        const Vector3f margin(0.01f, 0.01f, 0.01f);
        bounds.m_Min = bounds.m_Min - margin;
        bounds.m_Max = bounds.m_Max + margin;
    }
}

AABB ReceiverBoundsToAABB(const MinMaxBox& bounds) {
    if (!(bounds.m_Min.x <= bounds.m_Max.x && bounds.m_Min.y <= bounds.m_Max.y && bounds.m_Min.z <= bounds.m_Max.z)) {
        return AABB::zero;
    }
    return AABB((bounds.m_Min + bounds.m_Max) * 0.5f, (bounds.m_Max - bounds.m_Min) * 0.5f);
}

int32_t GetGBufferFormat(int32_t target) {
    if (target < 2) {
        return kFormatARGB32;
    }
    return GetGraphicsCaps().renderTextureFormatSupported[kFormatARGB2101010] ? kFormatARGB2101010 : kFormatARGB32;
}

RenderTexture* AcquireTarget(RenderLoop& loop, int32_t width, int32_t height, int32_t depthFormat, int32_t format,
                             uint32_t flags, int32_t readWrite, const char* name, int32_t kind) {
    TemporaryTexturePool* pool = GetTemporaryTexturePool();
    RenderTexture* texture =
        pool != nullptr ? pool->GetTemporary(width, height, depthFormat, format, flags, readWrite, 1) : nullptr;
    if (texture != nullptr) {
        texture->SetName(name);
        texture->SetFilterMode(0);
        // Registered before Create, so even a texture that fails goes back to the pool.
        loop.SetBuiltinTexture(kind, texture);
    }
    if (texture == nullptr || !texture->Create()) {
        ReportTextureFailure(format);
        return nullptr;
    }
    return texture;
}

bool GetGBufferTargets(RenderLoop& state, RenderTexture* cameraTarget, bool hdr, RenderTexture* gbuffer[4]) {
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int32_t created = hdr ? 3 : 4;
    for (int32_t i = 0; i < 4; ++i) {
        gbuffer[i] = nullptr;
    }
    for (int32_t i = 0; i < created; ++i) {
        const int32_t format = GetGBufferFormat(i);
        const int32_t readWrite = i >= 2 || caps.hasLinearGBufferTargets ? 1 : 0;
        RenderTexture* texture =
            AcquireTarget(state, -1, -1, 0, format, 0, readWrite, "Deferred GBuffer", kDeferredTargetGBuffer0 + i);
        if (texture == nullptr) {
            return false;
        }
        gbuffer[i] = texture;
    }
    if (hdr) {
        gbuffer[3] = cameraTarget;
    }
    return true;
}

const DeviceStencilState* CreateGBufferStencilState(GfxDevice& device) {
    GfxStencilState desc;
    desc.stencilEnable = 1;
    desc.readMask = 0xFF;
    desc.writeMask = kStencilGBufferWriteMask;
    desc.stencilFuncFront = desc.stencilFuncBack = 8;     // Always
    desc.stencilPassOpFront = desc.stencilPassOpBack = 2; // Replace
    return device.CreateStencilState(desc);
}

ReflectionProbeState DefaultProbeState() {
    const DefaultReflectionData sky = GetLightingServices().getDefaultReflection();
    ReflectionProbeState probes;
    for (ReflectionProbeState::Probe& probe : probes.probes) {
        probe.textureID = sky.texture.textureID;
        probe.hdrDecode = sky.hdrDecode;
    }
    return probes;
}

void DrawEntries(RenderLoop& state, dynamic_array<RenderQueueEntry>& entries, const EntryPassOptions& options,
                 BatchRenderer& batcher) {
    GfxDevice& device = GetGfxDevice();
    Camera& camera = state.GetCamera();
    ShaderPassContext& context = GetSharedPassContext();
    const LightingServices& lighting = GetLightingServices();
    const LightmapSettingsData& lightmaps = lighting.getLightmapSettings();
    BuiltinShaderParamValues& builtins = device.GetBuiltinParamValues();
    // Probe evaluation is the lighting system's: without one every object has the ambient probe and the
    // scene's default reflection pair, so neither is re-sent per object.
    float sh[27] = {};
    lighting.getAmbientProbe(sh);
    float currentSH[27];
    std::memcpy(currentSH, sh, sizeof(currentSH));
    const Vector4f identityST(1.0f, 1.0f, 0.0f, 0.0f);
    bool identityLightmapST = true;
    if (options.lightmaps) {
        ApplySphericalHarmonics(builtins, currentSH);
        SetBuiltinShaderVector(builtins, "direv_LightmapST", identityST);
        SetBuiltinShaderVector(builtins, "direv_DynamicLightmapST", identityST);
    }
    if (options.leftovers != nullptr) {
        options.leftovers->reserve(options.leftovers->size() + entries.size() / 16);
    }
    if (options.forwardReceivers != nullptr) {
        *options.forwardReceivers = false;
    }
    const Vector3f forward = CameraForward(camera);
    const float shadowDistance = camera.GetShadowDistance();
    auto growReceivers = [&options](const VisibleNode& node) {
        if (options.receiverBounds != nullptr) {
            options.receiverBounds->Encapsulate(node.worldBounds.GetMin());
            options.receiverBounds->Encapsulate(node.worldBounds.GetMax());
        }
    };
    bool haveKey = false;
    DrawBatchKey stateKey;
    int32_t lastPass = -1;
    int32_t lastReference = -1;
    const ChannelAssigns* channels = nullptr;
    for (RenderQueueEntry& entry : entries) {
        VisibleNode& node = *entry.visibleNode;
        BaseRenderer& renderer = *node.renderer;
        const int32_t subShader = PathSubShader(entry, options.subShaderSlot);
        const bool beyond = IsBeyondShadowDistance(entry.viewDepth, node.worldBounds, forward, shadowDistance);
        const bool receiver = !beyond && renderer.GetReceiveShadows();
        const RuntimeShader* runtime = entry.shader != nullptr ? entry.shader->GetRuntimeShader() : nullptr;
        if (subShader < 0 || runtime == nullptr || size_t(subShader) >= runtime->subShaders.size()) {
            if (options.leftovers != nullptr) {
                if (receiver) {
                    growReceivers(node);
                    *options.forwardReceivers = true;
                }
                options.leftovers->push_back(entry);
            }
            continue;
        }
        const bool lightmapped = renderer.GetLightmapIndex() < 0xFFFE || renderer.GetDynamicLightmapIndex() < 0xFFFE;

        DrawBatchKey key;
        DrawBatchKey::Set(key, entry);
        bool flushed = false;
        const bool keyChanged = !haveKey || DrawBatchKey::Differs(key, stateKey);
        if (keyChanged) {
            batcher.Flush();
            flushed = true;
            haveKey = true;
            stateKey = key;
            ApplyLODFade(device, context, node.lodFade);
            SetOddNegativeScale(device, entry.IsMirrored());
        } else if (entry.shader->IsBatchingDisabled(node.lodFade)) {
            batcher.Flush();
            flushed = true;
        }
        if (options.lightmaps) {
            if (entry.staticBatchIndex == 0 && lightmapped) {
                batcher.Flush();
                flushed = true;
                SetBuiltinShaderVector(builtins, "direv_LightmapST", renderer.GetLightmapST());
                SetBuiltinShaderVector(builtins, "direv_DynamicLightmapST", renderer.GetDynamicLightmapST());
                identityLightmapST = false;
            } else if (!identityLightmapST) {
                batcher.Flush();
                flushed = true;
                SetBuiltinShaderVector(builtins, "direv_LightmapST", identityST);
                SetBuiltinShaderVector(builtins, "direv_DynamicLightmapST", identityST);
                identityLightmapST = true;
            }
            if (std::memcmp(sh, currentSH, sizeof(currentSH)) != 0) {
                batcher.Flush();
                flushed = true;
                std::memcpy(currentSH, sh, sizeof(currentSH));
                ApplySphericalHarmonics(builtins, currentSH);
            }
        }

        int32_t reference = -1;
        if (options.stencil != nullptr) {
            const int32_t layer = renderer.GetLayer();
            const int32_t layerBit = layer >= 0 && layer < 32 ? options.table->bits[layer] : -1;
            reference = GetGBufferStencilReference(lightmapped, beyond, layerBit);
        }
        const RuntimeSubShader& sub = *runtime->subShaders[size_t(subShader)];
        for (size_t k = 0; k < sub.passes.size(); ++k) {
            RuntimePass& pass = *sub.passes[k];
            if (pass.lightMode != options.lightMode) {
                continue;
            }
            if (int32_t(k) != lastPass || reference != lastReference) {
                batcher.Flush();
                flushed = true;
            }
            if (flushed || keyChanged) {
                if (options.lightmaps) {
                    LightmapIndices indices;
                    indices.staticIndex = renderer.GetLightmapIndex();
                    indices.dynamicIndex = renderer.GetDynamicLightmapIndex() == kNoLightmap
                                               ? int16_t(-1)
                                               : int16_t(renderer.GetDynamicLightmapIndex());
                    BindLightmaps(lightmaps, indices, context);
                }
                channels = entry.material->SetPassWithShader(pass, context, entry.shader, int32_t(k));
                if (options.stencil != nullptr) {
                    device.SetStencilState(options.stencil, reference | device.GetStencilRefBits());
                }
                lastPass = int32_t(k);
                lastReference = reference;
                flushed = false;
            }
            if (receiver) {
                growReceivers(node);
            }
            if (channels != nullptr) {
                batcher.Add(renderer, node, entry.subMeshIndex, *channels);
            }
        }
    }
    batcher.Flush();
}

bool RenderGBuffer(RenderLoop& state, dynamic_array<RenderQueueEntry>& entries, RenderTexture* cameraTarget,
                   const LightLayerStencilTable& table, dynamic_array<RenderQueueEntry>& leftovers,
                   bool& forwardReceivers, MinMaxBox& receiverBounds, RenderTexture* gbuffer[4], bool hdr,
                   bool reflections) {
    GfxDevice& device = GetGfxDevice();
    Camera& camera = state.GetCamera();
    ShaderPassContext& context = GetSharedPassContext();
    const LightingServices& lighting = GetLightingServices();
    device.SetWorldNegativeScale(false);
    const DeviceStencilState* stencil = CreateGBufferStencilState(device);

    if (!GetGBufferTargets(state, cameraTarget, hdr, gbuffer)) {
        return false;
    }
    if (hdr) {
        RenderTexture::SetActive(cameraTarget, 0, -1, 1);
        if (ClearsColor(camera)) {
            camera.Clear(true);
        }
    }
    const bool clearNothing = camera.GetClearFlags() == Camera::kDontClear;
    const uint32_t flags =
        RenderTexture::kDontLoadColor | (clearNothing ? 0u : RenderTexture::kDontLoadDepth) | (hdr ? 1u : 0u);
    RenderSurfaceBase* depth = CameraDepthSurface(cameraTarget);
    RenderSurfaceBase* colors[4] = {};
    const int32_t created = hdr ? 3 : 4;
    for (int32_t i = 0; i < created; ++i) {
        colors[i] = gbuffer[i]->GetColorSurface();
    }
    RenderTexture::SetActiveTargets(created, colors, depth, gbuffer[0], 0, -1, flags);
    const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    ClearRenderTarget(clearNothing ? 1u : 7u, black, 1.0f, 0);
    if (hdr) {
        // The camera target joins as target 3 only now, so its background colour survives the clear.
        colors[3] = cameraTarget != nullptr ? cameraTarget->GetColorSurface() : device.GetBackBufferColorSurface();
        RenderTexture::SetActiveTargets(4, colors, depth, gbuffer[0], 0, -1, flags);
    }
    device.SetViewMatrix(state.GetWorldToCamera());
    Camera::ExecuteCommandBuffers(camera, 4);

    SetLightmapDecodeParameters(lighting.getLightmapSettings(), context);
    BatchRenderer batcher;
    // With the reflections pass the G-buffer must hold no probe reflection: black cubes for both slots.
    ReflectionProbeState probes;
    if (reflections) {
        for (ReflectionProbeState::Probe& probe : probes.probes) {
            probe.textureID = GetBuiltinBlackCubeTextureID();
            probe.hdrDecode = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
        }
    } else {
        probes = DefaultProbeState();
    }
    ReflectionProbeState::Apply(batcher, probes);
    EntryPassOptions options;
    options.subShaderSlot = kSubShaderSlotDeferredShading;
    options.lightMode = kLightModeDeferred;
    options.lightmaps = true;
    options.stencil = stencil;
    options.table = &table;
    options.leftovers = &leftovers;
    options.forwardReceivers = &forwardReceivers;
    options.receiverBounds = &receiverBounds;
    DrawEntries(state, entries, options, batcher);
    batcher.Flush();
    Camera::ExecuteCommandBuffers(camera, 5);
    return true;
}

void RenderFinalPass(RenderLoop& state, RenderTexture* cameraTarget, RenderTexture* lightBuffer) {
    GfxDevice& device = GetGfxDevice();
    Camera& camera = state.GetCamera();
    ShaderPassContext& context = GetSharedPassContext();
    device.SetWorldNegativeScale(false);
    RenderTexture::SetActive(cameraTarget, 0, -1);
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    context.properties.SetFloat(FastPropertyName("_StencilNonBackground"), 0, float(kStencilNonBackground));
    if (ClearsColor(camera)) {
        camera.Clear(true);
    }
    Texture* light = lightBuffer;
    if (light == nullptr) {
        light = GetBuiltinWhiteTexture();
    }
    if (light != nullptr) {
        const ShaderTextureFacts facts = GetShaderTextureFacts(*light);
        context.properties.SetTextureWithScaleOffset(FastPropertyName("_LightBuffer"), &facts, 1.0f, 1.0f, 0.0f, 0.0f,
                                                     false);
    }
    Camera::ExecuteCommandBuffers(camera, 8);
    Graphics::BlitMaterial(nullptr, cameraTarget, GetLightingMaterial(), 1, false, -1, Vector2f(1.0f, 1.0f),
                           Vector2f(0.0f, 0.0f));
    Camera::ExecuteCommandBuffers(camera, 9);
    device.SetWireframe(wireframe);
}

RenderTexture* CombineDepthNormals(RenderLoop& loop) {
    Direv::Material* material = GetCombineDepthNormalsMaterial();
    TemporaryTexturePool* pool = GetTemporaryTexturePool();
    if (material == nullptr || pool == nullptr) {
        return nullptr;
    }
    RenderTexture* texture = pool->GetTemporary(-1, -1, 0, kFormatARGB32, 0, 1, 1);
    if (texture == nullptr) {
        ReportTextureFailure(kFormatARGB32);
        return nullptr;
    }
    texture->SetName("Camera DepthNormals");
    texture->SetFilterMode(0);
    loop.SetBuiltinTexture(kDeferredTargetDepthNormals, texture);
    RenderTexture::SetActive(texture, 0, -1);
    const float flat[4] = {0.5f, 0.5f, 1.0f, 1.0f};
    ClearRenderTarget(1, flat, 1.0f, 0);
    Graphics::BlitMaterial(nullptr, texture, material, 0, false, -1, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
    ShaderPassContext& context = GetSharedPassContext();
    const ShaderTextureFacts facts = GetShaderTextureFacts(*texture);
    static const FastPropertyName kDepthNormals("_CameraDepthNormalsTexture");
    static const FastPropertyName kLastDepthNormals("_LastCameraDepthNormalsTexture");
    context.properties.SetTexture(kDepthNormals, &facts, false);
    context.properties.SetTexture(kLastDepthNormals, &facts, false);
    return texture;
}

RenderTexture* GetDepthCopyTarget(GfxDevice& device, RenderLoop& loop, int32_t depthFormat) {
    const int32_t renderer = device.GetRenderer();
    if (renderer != kGfxRendererOpenGLES3x && renderer != kGfxRendererOpenGLCore) {
        return nullptr;
    }
    if (RenderTexture* existing = loop.GetBuiltinTexture(kDeferredTargetDepthCopy)) {
        return existing;
    }
    return AcquireTarget(loop, -1, -1, depthFormat, kFormatDepth, TemporaryTexturePool::kRandomWrite, 1,
                         "Deferred Depth", kDeferredTargetDepthCopy);
}

void CopyDepthTexture(GfxDevice& device, RenderLoop& loop, int32_t depthFormat, RenderTexture*& texture,
                      uint32_t& textureID, bool& copied) {
    RenderTexture* copy = GetDepthCopyTarget(device, loop, depthFormat);
    if (copy == nullptr) {
        return;
    }
    device.ResolveDepthIntoTexture(copy->GetColorSurface(), copy->GetDepthSurface());
    texture = copy;
    textureID = copy->GetTextureID();
    copied = true;
}

void RenderLeftoverDepth(RenderLoop& loop, RenderTexture* /*cameraTarget*/,
                         const dynamic_array<RenderQueueEntry>& leftovers, RenderSurfaceBase* color,
                         RenderSurfaceBase* depth, int32_t /*width*/, int32_t /*height*/, bool depthTextureRequested) {
    if (leftovers.empty()) {
        return;
    }
    const dynamic_array<RenderQueueEntry>* drawn = &leftovers;
    dynamic_array<RenderQueueEntry> kept(kMemTempAlloc);
    if (!depthTextureRequested) {
        // Only the forward shadow receivers need depth then: the screen-space shadows read it.
        kept.reserve(leftovers.size() / 4);
        for (const RenderQueueEntry& entry : leftovers) {
            const RuntimeShader* runtime = entry.shader != nullptr ? entry.shader->GetRuntimeShader() : nullptr;
            if (entry.visibleNode->renderer->GetReceiveShadows() && runtime != nullptr &&
                runtime->perPathSubShader[kSubShaderSlotForward] >= 0) {
                kept.push_back(entry);
            }
        }
        if (kept.empty()) {
            return;
        }
        drawn = &kept;
    }
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceBase* colors[1] = {color};
    RenderTexture::SetActiveTargets(1, colors, depth, RenderTexture::FindBySurface(color), 0, -1, 0);
    if (GetGraphicsCaps().wantsDepthPassGlobalBias) {
        device.SetGlobalDepthBias(1.0f, 0.0f);
    }
    CullResults* results = loop.GetCullResults();
    DepthPass::RenderEntries(*drawn, results != nullptr ? results->replacementShader : nullptr,
                             results != nullptr ? results->replacementTag : -1, false, GetSharedPassContext());
    device.SetGlobalDepthBias(0.0f, 0.0f);
}

} // namespace DeferredShading
